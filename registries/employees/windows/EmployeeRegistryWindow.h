#pragma once
// The employee registry (TForm2000): the record of the data module's employee dataset
// (its current row is the current employee of every window), what he holds, received
// and should hold by his kit, the number change panel and the guarded deletion. It
// calls the employee domain classes for every reading and recording; no SQL here.
// This class's file keeps the frame, the bar, the navigation and the wiring; each page
// or panel has a file of its own beside it: EmployeeDataPages, EmployeeListPage,
// EmployeeItemPages, EmployeeNumberPanel, EmployeeIdentity, EmployeeDocumentsPage.
#include "registries/employees/EmployeeCustody.h"
#include "registries/employees/EmployeeDocuments.h"
#include "registries/employees/EmployeeRecords.h"
#include "registries/employees/EmployeeRegistry.h"
#include "registries/widgets/RecordWindow.h"

#include <QHash>
#include <QSqlDatabase>

class QButtonGroup;
class QGroupBox;
class QListWidget;

namespace tav {
class BiometricReader;
class CodeBarcodeView;
class RowsModel;
namespace dm {
class Dataset;
class DatasetModel;
}

class EmployeeRegistryWindow : public RecordWindow {
    Q_OBJECT
public:
    explicit EmployeeRegistryWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~EmployeeRegistryWindow() override;

    dm::Dataset *employees() const { return m_emp; }
    QString currentNumber() const;

    // The window's actions, one per button (tests call them as a user clicks).
    void novo();
    void toggleLock();
    void exclui();
    void mostra();
    void localizar();
    void toggleOrder();          // "Ordem NOME" / "Ordem MATRÍCULA"
    void setSituation(int which); // 0 all, 1 active, 2 dismissed
    void grava();                // the navigator's post
    void cancela();              // the navigator's cancel
    void navigate(int step);     // -2 first, -1 prior, 1 next, 2 last
    void numberEntered();        // entering the number edit
    void numberLeft();           // leaving it
    void signatureLeft();        // leaving the signature edit
    void openNumberChange();     // "T"
    void applyNumberChange();    // "Altera"
    void unbindKit();
    void clearPhoto();
    void takePhoto();
    void sendMail();
    void enrol();                // "Skelvano (INSERT)"
    void identify();             // "Consulta"
    // VerItens: every item tab for the current employee.
    void verItens();
    bool moveToNumber(const QString &matricula);

    // "Documentos".
    void docNova();
    void docGrava();
    void docExclui();
    void docObter();           // scanning (TForm124)
    void docVisualiza();
    void docSelect(int row);
    void docChooseFile();
    void docClearPath();
    void folderLeft();          // leaving the folder edit: saved, created
    void chooseFolder();
    void showFolderFiles();     // the folder panel
    void folderFileSelected(const QString &path);
    void docInsere();
    void folderDescriptionLeft();
    RowsModel *documentsModel() const { return m_docModel; }
    const QList<employees::Document> &documents() const { return m_docRows; }

    // The reader the biometric buttons use (tests hand a stand-in); not owned.
    void setReader(BiometricReader *reader) { m_reader = reader; }

    QTabWidget *itemPages() const { return m_itemPages; }
    QTabWidget *heldPages() const { return m_heldPages; }
    RowsModel *heldModel(QChar kind) const;
    RowsModel *kitModel(QChar kind) const;
    RowsModel *historyModel() const { return m_historyModel; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void buildRecordPages();
    void buildListPage();
    void buildItemPages();
    void buildBar();
    void buildNumberPanel();
    void buildDocumentsPage();
    void refreshDocuments();
    void applyDocLock();

    void loadEmployee();
    bool writeFieldsToDataset() override;
    bool postPending();
    void applyLock();
    void lockWindow();
    void fillLookups();
    void verKit();
    void openRegistry(const QString &name) override;
    void setOrder(bool byName);

    QSqlDatabase m_db;
    employees::EmployeeRegistry m_reg;
    employees::EmployeeRecords m_records;
    employees::EmployeeCustody m_custody;
    dm::Dataset *m_emp = nullptr;
    dm::DatasetModel *m_listModel = nullptr;
    BiometricReader *m_reader = nullptr;

    QTabWidget *m_itemPages = nullptr, *m_heldPages = nullptr;
    QString m_numberOnEntry;
    bool m_inNumberRule = false;
    bool m_byName = false;

    CodeBarcodeView *m_barcode = nullptr;
    QLabel *m_photo = nullptr;
    QLineEdit *m_signature = nullptr;
    QGroupBox *m_companyBox = nullptr;
    QFrame *m_numberPanel = nullptr;
    QPushButton *m_lockButton = nullptr, *m_orderButton = nullptr;
    QButtonGroup *m_situation = nullptr;
    QHash<QChar, RowsModel *> m_heldModels, m_kitModels;
    RowsModel *m_historyModel = nullptr;

    employees::EmployeeDocuments m_docs;
    QList<employees::Document> m_docRows;
    employees::Document m_doc; // the row being edited (numero 0: new)
    bool m_docEditing = false;
    RowsModel *m_docModel = nullptr;
    QTableView *m_docGrid = nullptr;
    QLineEdit *m_docDesc = nullptr, *m_docPath = nullptr, *m_folder = nullptr, *m_folderDesc = nullptr;
    QFrame *m_folderPanel = nullptr;
    QListWidget *m_folderList = nullptr;
    QLabel *m_folderLabel = nullptr;
    QString m_folderFile; // the file chosen in the folder panel
    QList<QWidget *> m_docLocked; // file, clear, folder, folder-list and scanning buttons
};

} // namespace tav
