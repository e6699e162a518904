#pragma once
// TForm136, "Histórico de entregas e devoluções de EPIs no período": one employee's
// EPI deliveries with the return that closed each, the expected exchange and the
// days of use, and its signed history sheet. The statements, the matching and the
// printout are in EpiHistory.
#include "reports/custody/core/EpiHistory.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QToolButton;

namespace tav::reporting {
class CampoData;
}

namespace tav::custody {

class RowsModel;

class EpiHistoryWindow : public QDialog {
    Q_OBJECT
public:
    explicit EpiHistoryWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~EpiHistoryWindow() override;

    void saiMatricula();
    void pesquisa();
    bool filtra();
    void novo();
    bool imprime();
    bool gravaRodape(); // leaving the footer memo; a refusal is said and the text stays
    void done(int r) override; // a refused footer keeps the window open

    QLineEdit *matricula() const { return m_matricula; }
    QLabel *nome() const { return m_nome; }
    QCheckBox *todo() const { return m_todo; }
    reporting::CampoData *de() const { return m_de; }
    reporting::CampoData *ate() const { return m_ate; }
    RowsModel *modelo() const { return m_model; }
    QPlainTextEdit *rodape() const { return m_rodape; }
    const QVector<EpiDelivery> &entregas() const { return m_rows; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The period when "Todo" is cleared: a day that does not exist is said, with the
    // focus on its field.
    bool periodoValido();
    void mostra();

    QSqlDatabase m_db;
    QVector<EpiDelivery> m_rows;
    bool m_avisando = false; // a date's refusal on screen
    bool m_gravandoRodape = false;
    QLineEdit *m_matricula = nullptr;
    QToolButton *m_pick = nullptr;
    QLabel *m_nome = nullptr, *m_foto = nullptr;
    reporting::CampoData *m_de = nullptr, *m_ate = nullptr;
    QCheckBox *m_todo = nullptr;
    QTableView *m_grid = nullptr;
    RowsModel *m_model = nullptr;
    QPlainTextEdit *m_rodape = nullptr;
};

} // namespace tav::custody
