#pragma once
// "Protocolo de entregas de termos" (TForm134): a protocol's terms, the dates of each
// term's life one entry or many at a time, the import of a period's terms, and the
// state of every protocol with its filters. Holds no SQL.
#include "shell/helpers/FirstShow.h"
#include "terms/returnterms/core/Protocols.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QAbstractItemModel;

namespace tav::deliveries {
class PagedQueryModel;
}

namespace tav::terms {

class ProtocolWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProtocolWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~ProtocolWindow() override;

    void formShow();
    void novoProtocolo();
    void buscarProtocolo();
    void busca();                 // the term search
    void protocolar();            // "Protocolar e/ou modificar"
    void gravaEntrada();          // "Grava" of the entry panel
    void excluiEntrada();         // "Exclui" of the entry panel
    void alterarEmLote();         // opens the batch panel
    void alterar();               // "Alterar"
    void abreImportacao();
    void verificaImportacao();
    void importa();
    void imprimirProtocolo();
    void excluiProtocolo();
    void filtrar();
    void imprimirFiltrados();
    void selecionaLinha(int row); // a click in the protocol list

    int protocolo() const { return m_protocolo; }
    QLineEdit *termo() const { return m_termo; }
    QRadioButton *modo(int i) const { return m_modo[i]; }
    QRadioButton *tipo(int i) const { return m_tipo[i]; }
    QStandardItemModel *lista() const { return m_list; }
    // The filtered grid (its first pages) and the count of every row the filters pass.
    QAbstractItemModel *filtrados() const;
    int totalFiltrados() const { return m_total; }
    QListWidget *lote() const { return m_batchList; }
    QLineEdit *loteCampo(int i) const { return m_batch[i]; }
    QLineEdit *filtro(int i) const { return m_filters[i]; }
    QCheckBox *semData(int i) const { return m_noDate[i]; }
    QGroupBox *painelEntrada() const { return m_entryPanel; }
    QPushButton *botaoImporta() const { return m_importButton; }
    QDateEdit *periodo(int i) const { return i ? m_ate : m_de; }
    QLineEdit *entradaCampo(const QString &name) const;
    const QVector<FoundTerm> &encontrado() const { return m_found; }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void monta();
    bool salvaEntrada(); // the entry panel's fields into its entry
    void showProtocol();
    QChar modoLetra() const;
    QChar tipoLetra() const;
    int termoDigitado() const;
    void loadEntry(const ProtocolEntry &e);
    ProtocolFilter filtro() const;

    QSqlDatabase m_db;
    Protocols m_protocols;
    int m_protocolo = 0;
    helpers::FirstShow m_firstShow;
    QVector<FoundTerm> m_found;
    bool m_searchOpen = false;
    QVector<ProtocolEntry> m_entries;
    QVector<ProtocolEntry> m_batchEntries;
    QVector<FoundTerm> m_period;
    bool m_periodOpen = false;
    ProtocolEntry m_editing;
    QMetaObject::Connection m_focusWatch;

    QTabWidget *m_pages = nullptr;
    QLineEdit *m_numero = nullptr, *m_termo = nullptr;
    QRadioButton *m_modo[2] = {}, *m_tipo[3] = {};
    QLabel *m_foundData = nullptr, *m_foundMatricula = nullptr, *m_foundNome = nullptr;
    QStandardItemModel *m_list = nullptr;
    deliveries::PagedQueryModel *m_filtered = nullptr;
    QLabel *m_filteredCount = nullptr;
    int m_total = 0;
    QTableView *m_listView = nullptr, *m_filteredView = nullptr;
    QGroupBox *m_entryPanel = nullptr, *m_batchPanel = nullptr, *m_importPanel = nullptr;
    QLabel *m_entryHead = nullptr;
    QHash<QString, QLineEdit *> m_entryFields;
    QListWidget *m_batchList = nullptr;
    QLineEdit *m_batch[7] = {};
    QDateEdit *m_de = nullptr, *m_ate = nullptr;
    QPushButton *m_importButton = nullptr;
    QLineEdit *m_filters[4] = {};
    QCheckBox *m_noDate[4] = {};
};

} // namespace tav::terms
