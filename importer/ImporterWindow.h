#pragma once
// The one window of Dozireve (TForm1): the connection typed for this session, the
// choice of table and fields, the workbook or photo folder, and the four actions
// (import, export, template, photos). It holds no SQL: the field tables, the import,
// the export and the photos are in importer/core.
#include "importer/core/Fields.h"
#include "importer/core/Importer.h"
#include "shell/helpers/FirstShow.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class QFrame;

namespace tav {

// The program's name and message boxes, before its window: the window bar shows the
// window's caption alone, and the boxes are the main program's.
void setUpImporterProgram();

class ImporterWindow : public QWidget {
    Q_OBJECT
public:
    explicit ImporterWindow(QWidget *parent = nullptr);
    ~ImporterWindow() override;

    static inline const QString kConnection = QStringLiteral("dozireve");

    // CarregaConfiguracao: Zodi.ini's connection keys (defaults written back) into the
    // edits, and the skin.
    void loadConfiguration();
    // AbreDatabase: connects with the five edits and checks the tables; a failure
    // is told by the next database operation.
    void openDatabase();
    void choose(importer::Choice choice);
    importer::Choice choice() const { return m_choice; }

    void importClicked();   // Button3
    void exportClicked();   // Button5
    void templateClicked(); // SpeedButton1
    void chooseFile();      // SpeedButton2
    void checkAll();        // SpeedButton3 "M"
    void uncheckAll();      // SpeedButton4 "D"

    QVector<bool> checkedFields() const;
    QString workbookPath() const { return m_path; }
    const importer::Result &lastResult() const { return m_last; }

    // Tests answer the file and folder dialogs and point at the server's socket.
    void setFileChooser(std::function<QString()> f) { m_fileChooser = std::move(f); }
    void setFolderChooser(std::function<QString()> f) { m_folderChooser = std::move(f); }
    void setSocket(const QString &socket) { m_socket = socket; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillFields();        // VerCampos
    void keepKeysChecked();
    void fillPhotoList();     // DirectoryEdit1Change
    void importPhotos();
    void showNotInserted();
    QSqlDatabase database() const;

    importer::Choice m_choice = importer::Choice::Empregados;
    bool m_haveChoice = false;
    helpers::FirstShow m_firstShow;
    bool m_fixing = false;
    QString m_path;
    QString m_socket;
    QString m_connectError;
    importer::Result m_last;
    std::function<QString()> m_fileChooser;
    std::function<QString()> m_folderChooser;

    QLineEdit *m_host, *m_database, *m_port, *m_user, *m_password;
    QVector<QRadioButton *> m_choices;
    QListWidget *m_fields;
    QPushButton *m_checkAll, *m_uncheckAll;
    QLabel *m_pathLabel;
    QLineEdit *m_pathEdit;
    QPushButton *m_pathButton;
    QLineEdit *m_folderEdit;
    QPushButton *m_folderButton;
    QCheckBox *m_protect;
    QPushButton *m_template, *m_import, *m_export, *m_close;
    QLabel *m_image;
    QFrame *m_panel;
    QStandardItemModel *m_notInserted;
    QTableView *m_grid;
    QPushButton *m_panelExport, *m_panelClose;
};

} // namespace tav
