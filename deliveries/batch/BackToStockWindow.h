#pragma once
// "Seleciona itens para excluir da relação de entregas e devolver ao estoque"
// (TForm100), modal: the untermed deliveries of MatriculaAtual of the kind
// TipoItemAtual (by word only), ticked lines back to stock. TelaOrigem "70": the
// counter's list in progress, the employee fixed.
#include "deliveries/backtostock/BackToStock.h"
#include "deliveries/windows/WidgetDeclarations.h"
#include "deliveries/windows/WindowParts.h"

#include <QSqlDatabase>

namespace tav::deliveries {

class BackToStockWindow : public parts::EnterDialog {
    Q_OBJECT
public:
    // counter: the counter's list for TelaOrigem "70" (nullptr: the counter window's own).
    explicit BackToStockWindow(QSqlDatabase db, QWidget *parent = nullptr, CounterList *counter = nullptr);

    void formShow();
    void maskEdit1Exit();
    void speedButton1Click();
    void monta();
    void sButton1Click(); // "Retorna ao estoque"

    QListWidget *lista() const { return m_list; }
    QLineEdit *matricula() const { return m_matricula; }
    QLabel *nome() const { return m_nome; }
    QPushButton *retorna() const { return m_retorna; }
    const QVector<BackToStockLine> &linhas() const { return m_lines; }
    bool counterMode() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    CounterList *counter() const;

    QSqlDatabase m_db;
    BackToStock m_bts;
    CounterList *m_counter;
    const ItemKind *m_kind = nullptr;
    QString m_empregado; // the employee the list shows
    QVector<BackToStockLine> m_lines;
    QListWidget *m_list = nullptr;
    QLineEdit *m_matricula = nullptr;
    QToolButton *m_picker = nullptr;
    QLabel *m_nome = nullptr;
    QPushButton *m_retorna = nullptr, *m_fecha = nullptr;
};

} // namespace tav::deliveries
