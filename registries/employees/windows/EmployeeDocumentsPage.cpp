// The employee registry's "Documentos" page: the employee's documents, his default
// folder and the folder panel, the scanning window ("Obter") and the viewer.
#include "registries/employees/windows/EmployeeRegistryWindow.h"

#include "registries/employees/windows/EmployeeRegistryParts.h"

#include "data/module/Dataset.h"
#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "registries/widgets/BoundFields.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/Helpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

using employeewin::makeGrid;

// Creates the page's widgets and wires their signals to the methods below. Most are also entered
// in m_controls under their object names. The page tab is added last, once the hidden folder panel
// is in place. refreshDocuments and applyDocLock test pointers set here and return early while the
// page does not exist.
void EmployeeRegistryWindow::buildDocumentsPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *who = new QHBoxLayout;
    for (const auto &[name, label] : {std::pair{QStringLiteral("DocMatricula"), QStringLiteral("Matrícula")},
                                      std::pair{QStringLiteral("DocNome"), QStringLiteral("Nome")}}) {
        auto *e = new QLineEdit(page);
        e->setObjectName(name);
        e->setReadOnly(true);
        m_controls.insert(name, e);
        who->addWidget(new QLabel(label, page));
        who->addWidget(e, name == QLatin1String("DocNome") ? 1 : 0);
    }
    v->addLayout(who);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Local padrão para documentos do empregado (caso não exista será criada)"), page));
    m_folder = new QLineEdit(page);
    m_folder->setObjectName(QStringLiteral("PastaDocumentos"));
    fields::limitToColumn(m_folder, *m_emp, QStringLiteral("PastaDocumentos"));
    m_controls.insert(m_folder->objectName(), m_folder);
    m_folder->installEventFilter(this);
    folderRow->addWidget(m_folder, 1);
    // The helper captures the local page by reference, so it is usable only while this method
    // runs. The slots passed to it capture just the window, which outlives the call. It returns
    // the button so that a caller can set further properties on it.
    auto smallButton = [&](const QString &caption, const QString &name, const QString &tip, QBoxLayout *into, auto slot,
                           bool locked) {
        auto *b = new QPushButton(caption, page);
        b->setObjectName(name);
        b->setToolTip(tip);
        grid::fitSmallButton(b);
        m_controls.insert(name, b);
        // Buttons passed with locked set join the list that applyDocLock switches. Nova, Grava,
        // Exclui and Visualiza pass false and stay outside it.
        if (locked)
            m_docLocked << b;
        connect(b, &QPushButton::clicked, this, slot);
        into->addWidget(b);
        return b;
    };
    smallButton(QStringLiteral("..."), QStringLiteral("BtnPasta"), QStringLiteral("Escolhe a pasta"), folderRow,
                [this] { chooseFolder(); }, true);
    smallButton(QStringLiteral("Arquivos"), QStringLiteral("BtnListaPasta"),
                QStringLiteral("Mostra arquivos na pasta padrão de documento do empregado."), folderRow,
                [this] { showFolderFiles(); }, true)
        ->setProperty("tavSideButton", true); // beside the folder field
    v->addLayout(folderRow);

    // The column order must match refreshDocuments, which fills each row as description first,
    // then path.
    m_docModel = new RowsModel({QStringLiteral("Descrição do documento"), QStringLiteral("Caminho do documento")}, this);
    m_docGrid = makeGrid(m_docModel, page, 1);
    m_docGrid->setObjectName(QStringLiteral("GridDocumentos"));
    m_controls.insert(m_docGrid->objectName(), m_docGrid);
    // The grid's row number is used directly as an index into m_docRows, so the model has to keep
    // the order in which refreshDocuments filled it.
    connect(m_docGrid, &QTableView::clicked, this, [this](const QModelIndex &i) { docSelect(i.row()); });
    // docVisualiza opens whatever path stands in m_docPath, so the row must be selected first to
    // put its path there.
    connect(m_docGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        docSelect(i.row());
        docVisualiza();
    });
    v->addWidget(m_docGrid, 1);

    auto *g = new QGridLayout;
    m_docDesc = new QLineEdit(page);
    m_docDesc->setObjectName(QStringLiteral("DocDescricao"));
    fieldrules::limitToColumn(m_docDesc, m_db, QStringLiteral("bancoimagens"), QStringLiteral("Descricao"));
    m_controls.insert(m_docDesc->objectName(), m_docDesc);
    m_docPath = new QLineEdit(page);
    m_docPath->setObjectName(QStringLiteral("DocCaminho"));
    fieldrules::limitToColumn(m_docPath, m_db, QStringLiteral("bancoimagens"), QStringLiteral("Caminho"));
    m_controls.insert(m_docPath->objectName(), m_docPath);
    g->addWidget(new QLabel(QStringLiteral("Descrição do documento"), page), 0, 0);
    g->addWidget(m_docDesc, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Caminho do documento"), page), 1, 0);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_docPath, 1);
    smallButton(QStringLiteral("..."), QStringLiteral("BtnArquivo"), QStringLiteral("Escolhe o arquivo"), pathRow,
                [this] { docChooseFile(); }, true);
    smallButton(QStringLiteral("X"), QStringLiteral("BtnLimpaCaminho"), QStringLiteral("Limpa o caminho"), pathRow,
                [this] { docClearPath(); }, true);
    g->addLayout(pathRow, 1, 1);
    v->addLayout(g);

    auto *bar = new QHBoxLayout;
    smallButton(QStringLiteral("Nova"), QStringLiteral("BtnDocNova"), {}, bar, [this] { docNova(); }, false);
    smallButton(QStringLiteral("Grava"), QStringLiteral("BtnDocGrava"), {}, bar, [this] { docGrava(); }, false);
    smallButton(QStringLiteral("Exclui"), QStringLiteral("BtnDocExclui"), {}, bar, [this] { docExclui(); }, false);
    auto *scan = smallButton(QStringLiteral("Obter"), QStringLiteral("BtnObter"), QStringLiteral("Digitaliza um documento"),
                             bar, [this] { docObter(); }, true);
    // This is the same window key that docObter looks for in the registry and then opens.
    scan->setProperty("registry", QStringLiteral("TForm124"));
    smallButton(QStringLiteral("Visualiza"), QStringLiteral("BtnVisualiza"), {}, bar, [this] { docVisualiza(); }, false);
    bar->addStretch();
    v->addLayout(bar);

    // The folder panel.
    m_folderPanel = new QFrame(page);
    m_folderPanel->setObjectName(QStringLiteral("PnPasta"));
    m_controls.insert(m_folderPanel->objectName(), m_folderPanel);
    panelFrame(m_folderPanel, QStringLiteral("ARQUIVOS NA PASTA PADRÃO DO EMPREGADO"), false);
    // The unchecked cast relies on panelFrame having given the panel a QVBoxLayout. Another layout
    // type there would break the code that follows.
    auto *fv = static_cast<QVBoxLayout *>(m_folderPanel->layout());
    m_folderLabel = new QLabel(m_folderPanel);
    m_folderLabel->setObjectName(QStringLiteral("LblPasta"));
    fv->addWidget(m_folderLabel);
    m_folderList = new QListWidget(m_folderPanel);
    m_folderList->setObjectName(QStringLiteral("FileListBox1"));
    m_controls.insert(m_folderList->objectName(), m_folderList);
    // The item is null when the list has no current entry, and nothing is looked up then. The
    // item's text is just a file name, so the full path is taken from its user data.
    connect(m_folderList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            folderFileSelected(item->data(Qt::UserRole).toString());
    });
    fv->addWidget(m_folderList, 1);
    auto *fh = new QHBoxLayout;
    m_folderDesc = new QLineEdit(m_folderPanel);
    m_folderDesc->setObjectName(QStringLiteral("PastaDescricao"));
    // Limited by the same column as m_docDesc, because both fields end up as a document's
    // description.
    fieldrules::limitToColumn(m_folderDesc, m_db, QStringLiteral("bancoimagens"), QStringLiteral("Descricao"));
    // The enabled state carries meaning: folderDescriptionLeft saves nothing while this field is
    // disabled. It is enabled for a file that already has a row, or after Insere.
    m_folderDesc->setEnabled(false);
    m_folderDesc->installEventFilter(this);
    m_controls.insert(m_folderDesc->objectName(), m_folderDesc);
    fh->addWidget(new QLabel(QStringLiteral("Descrição"), m_folderPanel));
    fh->addWidget(m_folderDesc, 1);
    auto *insere = new QPushButton(QStringLiteral("Insere"), m_folderPanel);
    insere->setObjectName(QStringLiteral("BtnInsere"));
    insere->setEnabled(false);
    m_controls.insert(insere->objectName(), insere);
    connect(insere, &QPushButton::clicked, this, [this] { docInsere(); });
    fh->addWidget(insere);
    auto *close = new QPushButton(QStringLiteral("Fecha"), m_folderPanel);
    close->setObjectName(QStringLiteral("BtnFechaPasta"));
    // Closing just hides the panel. Its contents stay until showFolderFiles fills the list again.
    connect(close, &QPushButton::clicked, m_folderPanel, &QWidget::hide);
    fh->addWidget(close);
    fv->addLayout(fh);
    v->addWidget(m_folderPanel, 1);
    m_folderPanel->hide();

    m_pages->addTab(page, QStringLiteral("Documentos"));
}

void EmployeeRegistryWindow::applyDocLock()
{
    // The panel is created after the page's locked buttons, so once it exists the list of buttons
    // is filled too.
    if (!m_folderPanel)
        return;
    enableLocked(m_docLocked, !m_lock.locked());
}

// Reloads the employee's documents, drops any unsaved edit and selects the first row. A caller
// that wants another row selected must do so after this call, as docObter and
// folderDescriptionLeft do.
void EmployeeRegistryWindow::refreshDocuments()
{
    if (!m_docModel)
        return;
    const QString number = currentNumber();
    // An employee still being inserted shows an empty list, even if a number is already present,
    // and m_docs is not queried.
    m_docRows = number.isEmpty() || m_emp->state() == dm::State::Insert ? QList<employees::Document>()
                                                                       : m_docs.list(number);
    QVector<QVector<QVariant>> rows;
    for (const employees::Document &d : std::as_const(m_docRows))
        rows.append({d.descricao, d.caminho});
    m_docModel->setRows(rows);
    // Cleared before the selection below, so that with an empty list no document of the previous
    // employee stays current for Grava or Exclui to act on.
    m_doc = employees::Document();
    m_docEditing = false;
    m_docDesc->clear();
    m_docPath->clear();
    if (!m_docRows.isEmpty())
        docSelect(0);
}

// Makes a row of m_docRows the current document and shows it in both fields. A row outside the
// list, such as -1, is ignored. Selecting the grid row at the end does not call back here, since
// the grid is connected by its click signals.
void EmployeeRegistryWindow::docSelect(int row)
{
    if (row < 0 || row >= m_docRows.size())
        return;
    // m_doc is a copy, so changing it leaves m_docRows as loaded until the next refresh.
    m_doc = m_docRows.at(row);
    m_docEditing = false;
    m_docDesc->setText(m_doc.descricao);
    m_docPath->setText(m_doc.caminho);
    m_docGrid->selectRow(row);
}

// Starts a new document without writing anything. The fresh m_doc has numero 0, which makes the
// next docGrava add a row instead of updating one.
void EmployeeRegistryWindow::docNova()
{
    if (currentNumber().isEmpty())
        return;
    m_doc = employees::Document();
    m_doc.matricula = currentNumber();
    m_docEditing = true;
    m_docDesc->clear();
    m_docPath->clear();
    m_docDesc->setFocus();
}

// Saves the two fields as the current document, choosing between add and update by numero, then
// reloads the list. The reload moves the selection to the first row.
void EmployeeRegistryWindow::docGrava()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    QString err;
    m_doc.descricao = m_docDesc->text();
    m_doc.caminho = m_docPath->text().trimmed();
    bool ok = true;
    if (m_doc.numero == 0) {
        // Stops an empty row from being added by accident. With no documents, nothing typed and
        // Nova not pressed, Grava returns here; typing just a description is enough to go on and
        // add a row.
        if (!m_docEditing && m_doc.caminho.isEmpty() && m_doc.descricao.isEmpty())
            return;
        // add gives a number above 0 on success, so 0 counts as failure here and in docObter.
        ok = m_docs.add(number, m_doc.descricao, m_doc.caminho, &err) > 0;
    } else {
        ok = m_docs.update(m_doc, &err);
    }
    if (!ok)
        error(err);
    refreshDocuments();
}

// Deletes the document held in m_doc, whatever has been typed in the fields since. With numero 0,
// for example just after Nova, there is no stored row and nothing happens.
void EmployeeRegistryWindow::docExclui()
{
    if (m_doc.numero == 0)
        return;
    if (!ask(QStringLiteral("Deseja excluir realmente \"\n") + m_doc.descricao + QStringLiteral("\" ?")))
        return;
    QString err;
    if (!m_docs.remove(m_doc.numero, &err))
        error(err);
    refreshDocuments();
}

// Scans a document through the TForm124 window. The session's ArquivoDigitalizado carries the
// suggested path into that window and the result back, so the code after openWindow depends on
// that call returning once scanning has ended.
void EmployeeRegistryWindow::docObter()
{
    const QString number = currentNumber();
    if (number.isEmpty() || !windowRegistry().contains(QStringLiteral("TForm124")))
        return;
    // Pending changes to the employee are posted before a document is attached to him. If the post
    // fails, no scan starts.
    if (!postPending())
        return;
    const QString folder = m_folder->text().trimmed();
    employees::EmployeeDocuments::ensureFolder(folder);
    const QString preset = employees::EmployeeDocuments::scanPreset(folder, number);
    // Must be set before the window opens. The local copy is kept because the session value may
    // differ afterwards, and scannedFile needs both to tell whether a file was saved.
    session().ArquivoDigitalizado = preset;
    openWindow(QStringLiteral("TForm124"));
    // A row only for a file the scanning window saved; the current row is left as it was.
    const QString saved = employees::EmployeeDocuments::scannedFile(preset, session().ArquivoDigitalizado);
    // numero 0 from findByPath means that no row has this path yet, so scanning again to a
    // registered path adds no second row. For employee 123 the new description is "Doc_123".
    if (!saved.isEmpty() && m_docs.findByPath(number, saved).numero == 0) {
        QString err;
        if (m_docs.add(number, QStringLiteral("Doc_") + number, saved, &err) == 0)
            error(err);
    }
    refreshDocuments();
    // refreshDocuments has selected the first row, so the scanned file's row is found by path and
    // selected, whether it was added now or existed before.
    for (int i = 0; i < m_docRows.size(); ++i)
        if (!saved.isEmpty() && m_docRows.at(i).caminho == saved)
            docSelect(i);
}

// Opens the path as it stands in the field, saved or not. An empty message means there is nothing
// to tell the user.
void EmployeeRegistryWindow::docVisualiza()
{
    const QString msg = employees::EmployeeDocuments::viewMessage(employees::EmployeeDocuments::view(m_docPath->text()));
    if (!msg.isEmpty())
        info(msg);
}

// Puts a chosen file in the path field, starting the dialog in the employee's folder. Nothing is
// stored until Grava; cancelling gives an empty name and changes nothing.
void EmployeeRegistryWindow::docChooseFile()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Documento"), m_folder->text().trimmed());
    if (file.isEmpty())
        return;
    // Qt returns paths with forward slashes. They are stored in native form, on Windows
    // C:/docs/a.pdf as C:\docs\a.pdf, the form showFolderFiles also uses for its lookups.
    m_docPath->setText(QDir::toNativeSeparators(file));
    m_docEditing = true;
}

// Empties the field but leaves m_doc in place, so for a stored document the next Grava updates the
// same row with an empty path.
void EmployeeRegistryWindow::docClearPath()
{
    m_docPath->clear();
    m_docEditing = true;
}

// Saves the folder to the employee's record if it changed, then makes sure it exists on disk.
// chooseFolder and showFolderFiles rely on it to do both.
void EmployeeRegistryWindow::folderLeft()
{
    if (m_emp->isEmpty())
        return;
    const QString folder = m_folder->text().trimmed();
    if (folder != m_emp->value(QStringLiteral("PastaDocumentos")).toString()) {
        writeFieldsToDataset();
        // A dataset in Browse must enter edit before it takes a value, and if edit() fails the
        // value is not set. One already being edited or inserted keeps its state.
        if (m_emp->state() != dm::State::Browse || m_emp->edit())
            m_emp->setValue(QStringLiteral("PastaDocumentos"), folder);
        // A failed post ends here, so no directory is created for a folder that was not saved.
        if (!postPending())
            return;
    }
    if (!folder.isEmpty())
        employees::EmployeeDocuments::ensureFolder(folder);
}

// Setting the text from code does not amount to leaving the field, so folderLeft is called
// directly to save the choice.
void EmployeeRegistryWindow::chooseFolder()
{
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Pasta"), m_folder->text().trimmed());
    if (dir.isEmpty())
        return;
    m_folder->setText(QDir::toNativeSeparators(dir));
    folderLeft();
}

// Fills and shows the folder panel. folderLeft runs first so that a folder just typed is saved and
// created before its files are listed.
void EmployeeRegistryWindow::showFolderFiles()
{
    folderLeft();
    const QString folder = m_folder->text().trimmed();
    m_folderLabel->setText(QStringLiteral("Pasta: ") + folder);
    // Signals are held back so that clearing and filling the list cannot run folderFileSelected
    // before the user picks a file.
    m_folderList->blockSignals(true);
    m_folderList->clear();
    for (const QString &f : employees::EmployeeDocuments::folderFiles(folder)) {
        auto *item = new QListWidgetItem(QFileInfo(f).fileName(), m_folderList);
        item->setData(Qt::UserRole, QDir::toNativeSeparators(f));
    }
    m_folderList->blockSignals(false);
    // No file is picked yet, so both the description and Insere start disabled; folderFileSelected
    // then enables one of them.
    m_folderFile.clear();
    m_folderDesc->clear();
    m_folderDesc->setEnabled(false);
    control(QStringLiteral("BtnInsere"))->setEnabled(false);
    m_folderPanel->show();
}

// Decides what can be done with the picked file. A file that already has a row gets its
// description opened for editing; one without a row gets Insere enabled instead.
void EmployeeRegistryWindow::folderFileSelected(const QString &path)
{
    m_folderFile = path;
    const employees::Document d = m_docs.findByPath(currentNumber(), path);
    if (d.numero != 0) {
        // docSelect puts the stored row in m_doc, which makes folderDescriptionLeft update that
        // row rather than add another.
        for (int i = 0; i < m_docRows.size(); ++i)
            if (m_docRows.at(i).numero == d.numero)
                docSelect(i);
        m_folderDesc->setText(d.descricao);
        m_folderDesc->setEnabled(true);
        control(QStringLiteral("BtnInsere"))->setEnabled(false);
    } else {
        // Drops the previously current document, so its row cannot be overwritten with this file's
        // path.
        m_doc = employees::Document();
        m_folderDesc->clear();
        m_folderDesc->setEnabled(false);
        control(QStringLiteral("BtnInsere"))->setEnabled(true);
    }
}

// Prepares a row for the picked file but stores nothing. The add happens in folderDescriptionLeft,
// which acts because the description is now enabled.
void EmployeeRegistryWindow::docInsere()
{
    m_doc = employees::Document();
    m_doc.matricula = currentNumber();
    m_docEditing = true;
    m_folderDesc->clear();
    m_folderDesc->setEnabled(true);
    m_folderDesc->setFocus();
}

// Saves the description typed in the folder panel together with the picked file, adding a row when
// numero is 0 and updating it otherwise.
void EmployeeRegistryWindow::folderDescriptionLeft()
{
    if (!m_folderDesc->isEnabled())
        return;
    const QString number = currentNumber();
    if (m_folderFile.isEmpty() || number.isEmpty()) {
        m_doc = employees::Document(); // no file: the row is dropped
        m_docEditing = false;
        return;
    }
    QString err;
    // A description of blanks alone becomes "N/D". Any other text is stored as typed, outer spaces
    // included.
    m_doc.descricao = m_folderDesc->text().trimmed().isEmpty() ? QStringLiteral("N/D") : m_folderDesc->text();
    m_doc.caminho = m_folderFile;
    const bool ok = m_doc.numero == 0 ? m_docs.add(number, m_doc.descricao, m_doc.caminho, &err) > 0
                                      : m_docs.update(m_doc, &err);
    if (!ok)
        error(err);
    m_folderDesc->setText(m_doc.descricao);
    refreshDocuments();
    // The refresh has moved the selection to the first row, so the file is looked up again to make
    // its own row current and set the panel's controls to match.
    folderFileSelected(m_folderFile);
}

} // namespace tav
