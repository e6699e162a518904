#pragma once
// "Impressão de código de barras" (the label queue) and "Impressão de etiquetas -
// Patrimônio" (asset tags), with the sheet-geometry panel they share.
#include "registries/labels/AssetTags.h"
#include "registries/labels/LabelGeometry.h"
#include "registries/labels/LabelQueue.h"

#include <QDialog>
#include <QGroupBox>
#include <QSqlDatabase>
#include <functional>

class QAbstractListModel;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace tav {
class RowsModel;
class WindowRegistry;
}

namespace tav::labels {

class CheckListModel;

// "Configurações": the geometry columns of the parameter row. The edits change the
// copy held here; the window decides when it is written.
class GeometryPanel : public QGroupBox {
    Q_OBJECT
public:
    // tabSkipsDerived: Width, rows and the right and bottom margins take no Tab.
    explicit GeometryPanel(bool tabSkipsDerived, QWidget *parent = nullptr);
    void setGeometryValues(const Geometry &g);
    Geometry geometryValues() const;
    // The stored geometry into the edits; false (and a message) when it cannot be read.
    bool load(QSqlDatabase db);
    // The edits into the parameter row's geometry columns; a failure is shown.
    void save(QSqlDatabase db);
    // "Configura": the stored geometry shown (the panel stays closed when unreadable).
    void open(QSqlDatabase db);
    // The panel's "Fecha": the edits written, the panel hidden.
    void saveAndHide(QSqlDatabase db);
    // "Padrão": g into the edits and written.
    void reset(QSqlDatabase db, const Geometry &g);
    QPushButton *standardButton() const { return m_padrao; }
    QPushButton *closeButton() const { return m_fecha; }
    QDoubleSpinBox *heightField() const { return m_height; }
    QSpinBox *columnsField() const { return m_colCount; }

private:
    QSpinBox *m_pWidht, *m_pHeight, *m_colCount, *m_etqLinhas;
    QDoubleSpinBox *m_height, *m_width, *m_colSpacing, *m_linSpacing, *m_pTop, *m_pLeft, *m_pRight, *m_pBottom;
    QCheckBox *m_codi, *m_nome;
    QPushButton *m_padrao, *m_fecha;
    QString m_codiOther, m_nomeOther; // a stored value other than "S"/"N" is kept as it was
};

class BarcodeLabelsWindow : public QDialog {
    Q_OBJECT
public:
    explicit BarcodeLabelsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QRadioButton *kindButton(LabelKind k) const { return m_kinds[int(k)]; }
    QLineEdit *codeField() const { return m_codigo; }
    QLineEdit *nameField() const { return m_nome; }
    QSpinBox *quantityField() const { return m_quantidade; }
    QPushButton *addButton() const { return m_adiciona; }
    QTableView *queueView() const { return m_grid; }
    GeometryPanel *geometryPanel() const { return m_config; }
    QGroupBox *multiplePanel() const { return m_multi; }
    QAbstractListModel *multipleModel() const;
    QSpinBox *multipleQuantityField() const { return m_multiQtd; }
    bool codeFound() const { return m_codigoEncontrado; }

public slots:
    void lookUpCode();      // leaving "Código/Matrícula"
    void search();          // the search button
    void add();             // "Adiciona"
    void openMultiple();    // "Múltiplas"
    void addMultiple();     // the panel's "Adiciona"
    void removeSelected();  // "Exclui selecionado"
    void clearAll();        // "Limpar"
    void openConfiguration();
    void closeConfiguration();
    void standard();        // "Padrão"
    void print();           // "Imprimir"

private:
    LabelKind kind() const;
    void refresh();
    void updateAddButton();

    QSqlDatabase m_db;
    QRadioButton *m_kinds[5];
    QLineEdit *m_codigo, *m_nome;
    QSpinBox *m_quantidade, *m_multiQtd;
    QPushButton *m_adiciona;
    QTableView *m_grid;
    RowsModel *m_model;
    QVector<Label> m_queue;
    GeometryPanel *m_config;
    QGroupBox *m_multi;
    QListView *m_multiList;
    CheckListModel *m_multiModel;
    QVector<Label> m_multiEntries;
    bool m_codigoEncontrado = false;
};

class AssetTagsWindow : public QDialog {
    Q_OBJECT
public:
    explicit AssetTagsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QRadioButton *kindButton(TagKind k) const { return m_kinds[int(k)]; }
    QLineEdit *codeField() const { return m_codigo; }
    QLineEdit *quantityField() const { return m_quantidade; }
    QCheckBox *digitsOnlyBox() const { return m_soNumeros; }
    QLabel *nameLabel() const { return m_nomeItem; }
    QGroupBox *selectionPanel() const { return m_selecao; }
    QAbstractListModel *selectionModel() const;
    GeometryPanel *geometryPanel() const { return m_config; }
    const TagList &tags() const { return m_tags; }
    QTableView *tagView() const { return m_grid; }

public slots:
    void lookUpCode();     // leaving "Código" with text
    void search();         // the search button
    void readQuantity();   // leaving "Qtdade etiqueta"
    void openSelection();  // "Selecionar Patrimônio"
    void toggleAll();      // "Marca/Desmarca"
    void saveSelection();  // "Grava"
    void clearItem();      // "Nova"
    void removeSelected(); // "Excluir selecionada"
    void clearList();      // "Limpa lista"
    void openConfiguration();
    void closeConfiguration();
    void standard();       // "Padrão"
    void print();          // "Imprime Etiqueta"

private:
    TagKind kind() const;
    void refresh();

    QSqlDatabase m_db;
    QRadioButton *m_kinds[3];
    QLineEdit *m_codigo, *m_quantidade;
    QLabel *m_nomeItem;
    QCheckBox *m_soNumeros;
    QTableView *m_grid;
    RowsModel *m_model;
    GeometryPanel *m_config;
    QGroupBox *m_selecao;
    QListView *m_selecaoList;
    CheckListModel *m_selecaoModel;
    TagList m_tags;
    QString m_codigoAtual; // CodigoItemAtual of the last look-up
    QString m_nomeAtual;   // NomeItem
    int m_quantidadeEtiquetas = 1;
};

void registerLabelWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});

} // namespace tav::labels
