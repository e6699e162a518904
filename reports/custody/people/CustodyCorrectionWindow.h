#pragma once
// TForm31, "Acerto de vida útil e data de devolução para itens enviados": the
// custody rows of each kind in a grid whose white columns a clerk corrects (saved
// when the row is left), and "Grava campo selecionado" carrying the current row to
// the delivery history. The window reads its own rows, the employee number bound;
// no shared dataset stays filtered. The statements are in CustodyCorrection.
#include "reports/custody/people/CustodyCorrection.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tav::custody {

// One kind's rows, read a page at a time; the corrections of one row wait in a
// buffer until the row is left.
class AcertoModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPagina = 100;

    AcertoModel(QSqlDatabase db, const ItemKind &kind, QObject *parent = nullptr);
    const ItemKind &kind() const { return m_kind; }

    void setMatricula(const QString &matricula); // empty: every employee; reloads
    void primeira();                             // back to the first page
    void ultima();                               // the last page only
    const LinhaAcerto *linha(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr; }
    Acerto colunaAcerto(int column, bool *editavel) const;
    int colunaDe(Acerto a) const;

    // The waiting corrections of a row left, stored; false (said) when refused, the
    // row then shows what is stored.
    bool salvaPendente();
    bool temPendente() const { return m_pendente >= 0; }
    // "Grava campo selecionado" on a row: its waiting corrections and its history row.
    bool grava(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    struct Coluna {
        QString titulo;
        std::function<QVariant(const LinhaAcerto &)> valor;
        std::optional<Acerto> acerto;
    };
    void carrega(int base);
    void descartaPendente();
    // A recording's outcome on row r: stored, the row shows it; refused, said, and
    // the waiting corrections dropped.
    bool aplica(int r, const ResultadoAcerto &res);

    QSqlDatabase m_db;
    const ItemKind &m_kind;
    QVector<Coluna> m_colunas;
    QString m_matricula;
    QVector<LinhaAcerto> m_rows;
    int m_base = 0;
    bool m_fim = true;
    int m_pendente = -1;
    Acertos m_acertos;
    LinhaAcerto m_original;
};

class CustodyCorrectionWindow : public QDialog {
    Q_OBJECT
public:
    explicit CustodyCorrectionWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QLineEdit *matricula() const { return m_edit; }
    QTabWidget *abas() const { return m_tabs; }
    QTableView *grade(int aba) const { return m_grids[aba]; }
    AcertoModel *modelo(int aba) const { return m_models[aba]; }
    QPushButton *botaoGrava(int aba) const { return m_grava[aba]; }
    int falhasLimpeza() const { return m_falhasLimpeza; }

    // Leaving the number field.
    void saiMatricula();
    void filtraMatricula();
    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void escolheEmpregado();
    void navega(int aba, int onde);
    void salvaTodos();

    QSqlDatabase m_db;
    QLineEdit *m_edit = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableView *m_grids[3] = {};
    AcertoModel *m_models[3] = {};
    QPushButton *m_grava[3] = {};
    int m_abaAnterior = -1;
    int m_falhasLimpeza = 0;
};

} // namespace tav::custody
