/*
 * Imports and exports database tables as spreadsheets, and imports employee photos from a folder,
 * for the choice made with the radio buttons. The first show loads the connection settings and the
 * skin; choose() then sets m_choice, fills the field list and enables the import and export
 * buttons. Both actions reconnect with the settings as they stand in the edits, and for tables
 * they pass on the list's ticks by position as the choice of columns. openDatabase() leaves its
 * failure in m_connectError for the action to show. m_fixing keeps bulk changes to the ticks from
 * re-entering keepKeysChecked().
 */
#include "importer/ImporterWindow.h"

#include "data/Db.h"
#include "data/WaitWindow.h"
#include "importer/core/Exporter.h"
#include "importer/core/Photos.h"
#include "platform/IniFile.h"
#include "platform/Installation.h"
#include "platform/Paths.h"
#include "platform/camera/ResizeBitmap.h"
#include "platform/Prompt.h"
#include "platform/spreadsheet/Export.h"
#include "platform/spreadsheet/Opener.h"
#include "shell/connection/Connection.h"
#include "shell/formats/DialogTexts.h"
#include "shell/formats/FieldRules.h"
#include "shell/settings/ZodiSettings.h"
#include "shell/skins/Skins.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

using namespace importer;

namespace {

// The password edit shows "#" for each character.
class HashStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override
    {
        // Only the masking character is replaced; other hints go to the base style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// One entry per label in the notes area. The line breaks are part of the texts and the labels do
// not wrap, so the longest line sets the width that showEvent() gives the area.
const QStringList &instructionLines()
{
    static const QStringList lines{
        QStringLiteral("1. Os campos do arquivo formatado gerado pela planilha do Excel devem\n"
                       "estar na mesma posição dos campos que deseja importar (checados)  na\n"
                       "lista à direita."),
        QStringLiteral("2. A PRIMEIRA LINHA DA TABELA EXCEL COLOQUE O NOME DA COLUNA."),
        QStringLiteral("3. Utilize planilha no formato Excel 97-2003. A coluna na planilha deve estar\n"
                       "na mesma sequência dos campos que deseja importar (checados) na lista\n"
                       "à direita."),
        QStringLiteral("4. Campo matrícula e código de itens possui 8 caracteres. O campo\n"
                       "código de fornecedores possui 5 caracteres. NÃO UTILIZE caracteres\n"
                       "especiais nos campos de matrícula e código, como exemplo barras,\n"
                       "acentos e outros sinais."),
        QStringLiteral("5. Os registros serão criados ou sobreescritos dependendo da seleção\n"
                       "na lista de campos à direita."),
        QStringLiteral("6. Periodicidade se refere a tempo para nova entrega do limite, podendo\n"
                       "ser: sem limite, diária, semanal, quinzenal, mensal, bimensal, trimestral,\n"
                       "semestral, anual ou bi-anual."),
        QStringLiteral("7. Para o campo turno utilize  uma letra para identificar e em seguida\n"
                       "a descrição da mesma, por exemplo: MManhã, TTarde, NNoite"),
        QStringLiteral("8.Campos inciados com asterisco (*) SÃO CAMPOS CHAVE. Se este\n"
                       "campo estiver vazio a partir da linha do mesmo não será importado."),
        QStringLiteral("9.Campos inciados com asterisco (##) são importados somente se exportados\n"
                       "de um banco de dados."),
        QStringLiteral("10. Para a importação de imagens dos empregados comsidere arquivos .jpg\n"
                       "o arquivo deverá ter o nome formado pela matrícula (8 caracteres). Por\n"
                       "ex.  00000001.jpg"),
    };
    return lines;
}

const QString kImportLabel = QStringLiteral("Caminho da planilha para importação");
// Serves both as the label over the folder edit and as the caption of the folder dialog.
const QString kPhotoLabel = QStringLiteral("Caminho das imagens dos empregados");
const QString kNoExcel = QStringLiteral("Não foi possível criar planilha Excel.");

} // namespace

// Members are initialized in the order the class declares them, so m_panel must be declared before
// m_grid, m_panelExport and m_panelClose, which take it as their parent.
ImporterWindow::ImporterWindow(QWidget *parent)
    : QWidget(parent)
    , m_host(new QLineEdit(this))
    , m_database(new QLineEdit(this))
    , m_port(new QLineEdit(this))
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_fields(new QListWidget(this))
    , m_checkAll(new QPushButton(QStringLiteral("M"), this))
    , m_uncheckAll(new QPushButton(QStringLiteral("D"), this))
    , m_pathLabel(new QLabel(kImportLabel, this))
    , m_pathEdit(new QLineEdit(this))
    , m_pathButton(new QPushButton(QStringLiteral("..."), this))
    , m_folderEdit(new QLineEdit(this))
    , m_folderButton(new QPushButton(QStringLiteral("..."), this))
    , m_protect(new QCheckBox(QStringLiteral("Não sobreescrever registros na importação"), this))
    , m_template(new QPushButton(QStringLiteral("Monta planliha\nmodelo para importação"), this))
    , m_import(new QPushButton(QStringLiteral("Dozireve"), this))
    , m_export(new QPushButton(QStringLiteral("Exportar"), this))
    , m_close(new QPushButton(QStringLiteral("Encerra"), this))
    , m_image(new QLabel(this))
    , m_panel(new QFrame(this))
    , m_notInserted(new QStandardItemModel(0, 3, this))
    , m_grid(new QTableView(m_panel))
    , m_panelExport(new QPushButton(QStringLiteral("Exporta para Planilha"), m_panel))
    , m_panelClose(new QPushButton(QStringLiteral("Fecha"), m_panel))
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Dozireve registros de tabela Excel"));

    const QList<QPair<QLineEdit *, const char *>> edits{
        {m_host, "Edit2"}, {m_database, "Edit3"}, {m_port, "Edit4"}, {m_user, "Edit5"}, {m_password, "Edit6"}};
    for (const auto &e : edits)
        e.first->setObjectName(QString::fromLatin1(e.second));
    // setStyle() does not take ownership, so the style is made a child of the edit and is deleted
    // with it.
    auto *hashStyle = new HashStyle;
    hashStyle->setParent(m_password);
    m_password->setStyle(hashStyle);
    m_password->setEchoMode(QLineEdit::Password);

    auto *connectionBox = new QGroupBox(QStringLiteral("Conexão a base de dados"), this);
    connectionBox->setObjectName(QStringLiteral("GroupBox1"));
    auto *form = new QGridLayout(connectionBox);
    const QList<QPair<QString, QLineEdit *>> rows{{QStringLiteral("Host"), m_host},
                                                  {QStringLiteral("Database"), m_database},
                                                  {QStringLiteral("Porta"), m_port},
                                                  {QStringLiteral("Usuário"), m_user},
                                                  {QStringLiteral("Senha"), m_password}};
    for (int i = 0; i < rows.size(); ++i) {
        auto *l = new QLabel(rows.at(i).first, connectionBox);
        l->setBuddy(rows.at(i).second);
        form->addWidget(l, i, 0);
        form->addWidget(rows.at(i).second, i, 1);
    }

    auto *choiceBox = new QGroupBox(QStringLiteral("Tabelas para exportar/importar"), this);
    choiceBox->setObjectName(QStringLiteral("GroupBox2"));
    auto *choiceLay = new QVBoxLayout(choiceBox);
    const QStringList titles{QStringLiteral("Empregados"),   QStringLiteral("Ferramentas"),
                             QStringLiteral("EPI´s"),        QStringLiteral("Itens diversos"),
                             QStringLiteral("Fornecedores"), QStringLiteral("Contratos"),
                             QStringLiteral("Patrimônio (ref)"), QStringLiteral("Imagem dos empregados")};
    // The position of a title is the value of its Choice, so titles must follow the order of that
    // enum. Object names count from one: position 0 is RadioButton1.
    for (int i = 0; i < titles.size(); ++i) {
        auto *rb = new QRadioButton(titles.at(i), choiceBox);
        rb->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        choiceLay->addWidget(rb);
        m_choices.append(rb);
        connect(rb, &QRadioButton::clicked, this, [this, i] { choose(Choice(i)); });
    }

    m_fields->setObjectName(QStringLiteral("CheckListBox1"));
    m_fields->setMinimumWidth(230);
    m_checkAll->setObjectName(QStringLiteral("SpeedButton3"));
    m_uncheckAll->setObjectName(QStringLiteral("SpeedButton4"));
    // The buttons carry a single letter, so the width is taken from two letters plus 24 pixels to
    // keep them from shrinking to a sliver.
    for (QPushButton *b : {m_checkAll, m_uncheckAll})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 24);
    auto *fieldsBox = new QGroupBox(QStringLiteral("Campos da tabela"), this);
    fieldsBox->setMinimumWidth(250);
    fieldsBox->setObjectName(QStringLiteral("GroupBox3"));
    auto *fieldsLay = new QVBoxLayout(fieldsBox);
    fieldsLay->addWidget(m_fields, 1);
    auto *mdRow = new QHBoxLayout;
    mdRow->addWidget(m_checkAll);
    mdRow->addWidget(m_uncheckAll);
    mdRow->addStretch();
    fieldsLay->addLayout(mdRow);

    m_pathLabel->setObjectName(QStringLiteral("Label7"));
    m_pathEdit->setObjectName(QStringLiteral("Edit1"));
    m_pathEdit->setReadOnly(true);
    m_pathButton->setObjectName(QStringLiteral("SpeedButton2"));
    m_folderEdit->setObjectName(QStringLiteral("DirectoryEdit1"));
    m_folderButton->setObjectName(QStringLiteral("DirectoryEdit1Button"));
    m_protect->setObjectName(QStringLiteral("CheckBox1"));
    m_protect->setChecked(true);
    m_template->setObjectName(QStringLiteral("SpeedButton1"));
    // Two lines of caption, whatever the skin says of a button's height.
    m_template->setStyleSheet(QStringLiteral("min-height: %1px;").arg(2 * m_template->fontMetrics().lineSpacing() + 6));
    m_import->setObjectName(QStringLiteral("Button3"));
    m_export->setObjectName(QStringLiteral("Button5"));
    m_close->setObjectName(QStringLiteral("Button2"));
    // Both stay disabled until choose() has made a choice; the template button stays enabled and
    // checks for itself in templateClicked().
    m_import->setEnabled(false);
    m_export->setEnabled(false);
    m_image->setObjectName(QStringLiteral("Image1"));
    // Four pixels more than the photo each way leave room for the box frame, and the fixed size
    // keeps the layout from moving when a photo is shown.
    m_image->setFixedSize(kPhotoWidth + 4, kPhotoHeight + 4);
    m_image->setFrameShape(QFrame::Box);
    m_image->setAlignment(Qt::AlignCenter);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_pathEdit, 1);
    pathRow->addWidget(m_pathButton);
    pathRow->addWidget(m_folderEdit, 1);
    pathRow->addWidget(m_folderButton);

    auto *notesArea = new QScrollArea(this);
    notesArea->setFrameShape(QFrame::NoFrame);
    // Resizable, so the notes follow the width of the area instead of keeping their own.
    notesArea->setWidgetResizable(true);
    auto *notes = new QWidget(notesArea);
    notes->setObjectName(QStringLiteral("Observacoes"));
    auto *notesLay = new QVBoxLayout(notes);
    notesLay->setContentsMargins(0, 0, 0, 0);
    notesLay->setSpacing(2);
    auto *notesTitle = new QLabel(QStringLiteral("Observações para importação:"), notes);
    QFont bold = notesTitle->font();
    bold.setBold(true);
    notesTitle->setFont(bold);
    notesLay->addWidget(notesTitle);
    int n = 0;
    for (const QString &text : instructionLines()) {
        auto *l = new QLabel(text, notes);
        l->setObjectName(QStringLiteral("Observacao%1").arg(++n));
        notesLay->addWidget(l);
    }
    notesLay->addStretch();
    notesArea->setWidget(notes);
    // With no sideways bar, text wider than the area would be cut off; showEvent() widens the area
    // to fit the longest line.
    notesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // showEvent() finds the area by this name, so the two must change together.
    notesArea->setObjectName(QStringLiteral("ScrollBox1"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_protect);
    buttons->addStretch();
    buttons->addWidget(m_template);
    buttons->addWidget(m_import);
    buttons->addWidget(m_export);
    buttons->addWidget(m_close);

    auto *left = new QVBoxLayout;
    left->addWidget(connectionBox);
    left->addWidget(notesArea, 1);
    auto *middle = new QVBoxLayout;
    middle->addWidget(choiceBox);
    middle->addWidget(m_image, 0, Qt::AlignHCenter);
    middle->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addLayout(middle, 1);
    top->addWidget(fieldsBox, 2);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top, 1);
    lay->addWidget(m_pathLabel);
    lay->addLayout(pathRow);
    lay->addLayout(buttons);

    // Panel1: the records not inserted, over the window.
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Raised);
    m_panel->setAutoFillBackground(true);
    auto *panelLay = new QVBoxLayout(m_panel);
    auto *panelTitle = new QLabel(QStringLiteral("REGISTROS NÃO INSERIDOS (OPÇÃO NÃO SOBREESCREVER MARCADA)"), m_panel);
    // The same bold font as the notes title, copied there before any skin is applied.
    panelTitle->setFont(bold);
    panelTitle->setWordWrap(true);
    panelTitle->setAlignment(Qt::AlignCenter);
    panelLay->addWidget(panelTitle);
    // Three captions for the three columns the model was created with; showNotInserted() appends
    // its items in this order.
    m_notInserted->setHorizontalHeaderLabels({QStringLiteral("Registro"), QStringLiteral("Tipo"), QStringLiteral("Descrição")});
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_notInserted);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    panelLay->addWidget(m_grid, 1);
    auto *panelButtons = new QHBoxLayout;
    m_panelExport->setObjectName(QStringLiteral("Button1"));
    m_panelClose->setObjectName(QStringLiteral("Button4"));
    panelButtons->addStretch();
    panelButtons->addWidget(m_panelExport);
    panelButtons->addWidget(m_panelClose);
    panelLay->addLayout(panelButtons);
    // The panel is in no layout, so its place is set by hand and it lies over the other controls
    // without moving them.
    m_panel->setGeometry(24, 104, 529, 393);
    m_panel->hide();

    // FormShow: the workbook path shows once a table is chosen.
    m_folderEdit->hide();
    m_folderButton->hide();
    m_pathEdit->hide();
    m_pathButton->hide();

    connect(m_checkAll, &QPushButton::clicked, this, &ImporterWindow::checkAll);
    connect(m_uncheckAll, &QPushButton::clicked, this, &ImporterWindow::uncheckAll);
    connect(m_pathButton, &QPushButton::clicked, this, &ImporterWindow::chooseFile);
    connect(m_folderButton, &QPushButton::clicked, this, [this] {
        // A chooser set in m_folderChooser stands in for the dialog. Cancelling returns an empty
        // string, which leaves the folder as it was.
        const QString folder = m_folderChooser ? m_folderChooser()
                                               : QFileDialog::getExistingDirectory(this, kPhotoLabel, m_folderEdit->text());
        if (!folder.isEmpty())
            m_folderEdit->setText(folder);
    });
    // Covers a folder typed by hand as well as one picked; fillPhotoList() itself ignores the
    // change while another choice is active.
    connect(m_folderEdit, &QLineEdit::textChanged, this, &ImporterWindow::fillPhotoList);
    connect(m_template, &QPushButton::clicked, this, &ImporterWindow::templateClicked);
    connect(m_import, &QPushButton::clicked, this, &ImporterWindow::importClicked);
    connect(m_export, &QPushButton::clicked, this, &ImporterWindow::exportClicked);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_panelClose, &QPushButton::clicked, m_panel, &QWidget::hide);
    connect(m_panelExport, &QPushButton::clicked, this, [this] {
        sheet::exportModel(*m_notInserted, QStringLiteral("Registros"), QStringLiteral("Registros não inseridos"));
    });
    // Fires for changes made by code as well as by the user, which is why the bulk changes raise
    // m_fixing first.
    connect(m_fields, &QListWidget::itemChanged, this, [this] { keepKeysChecked(); });

    // Enter moves to the next control (the window previews every key).
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void setUpImporterProgram()
{
    QApplication::setApplicationName(QStringLiteral("Dozireve"));
    // No display name: the desktop would add it to the window's title.
    dialogs::install();
    // Static because the prompt is installed by address and must outlive this function.
    static dialogs::PortuguesePrompt prompt;
    Prompt::install(&prompt);
}

// The connection is registered under a name for the whole program, not owned by the window, so it
// has to be dropped here.
ImporterWindow::~ImporterWindow()
{
    db::disconnect(kConnection);
}

void ImporterWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // loadConfiguration() applies the skin, so it must run before the measuring below; widths
    // taken earlier would belong to another font.
    if (m_firstShow.once()) {
        loadConfiguration();
        // The notes are read whole across: as wide as their longest line in the skin's font.
        if (auto *area = findChild<QScrollArea *>(QStringLiteral("ScrollBox1"))) {
            int widest = 0;
            for (QLabel *l : area->widget()->findChildren<QLabel *>()) {
                // Polishing applies the style's font, without which sizeHint() could still answer
                // for the old one.
                l->ensurePolished();
                widest = qMax(widest, l->sizeHint().width());
            }
            // The vertical bar takes its width from the text, so it is added: a widest line of 420
            // with a bar of 14 gives 420 + 14 + 12 = 446.
            area->setMinimumWidth(widest + area->verticalScrollBar()->sizeHint().width() + 12);
        }
        // The field list never scrolls sideways: as wide as the longest caption of
        // any table, with its check box, in the skin's font.
        m_fields->ensurePolished();
        int longest = 0;
        // Fotos is left out because its list holds file names rather than captions; names that are
        // too long are elided instead.
        for (Choice c : {Choice::Empregados, Choice::Ferramentas, Choice::Epis, Choice::Diversos,
                         Choice::Fornecedores, Choice::Contratos, Choice::Patrimonio})
            for (const QString &caption : captions(tableLayout(c)))
                longest = qMax(longest, m_fields->fontMetrics().horizontalAdvance(caption));
        QStyleOptionViewItem opt;
        opt.initFrom(m_fields);
        // Room for the check box beside the caption: an indicator of 13 and a margin of 2 give 13
        // + 2 * 2 + 8 = 25 pixels.
        const int check = m_fields->style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, m_fields)
            + 2 * m_fields->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, m_fields) + 8;
        m_fields->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_fields->setTextElideMode(Qt::ElideRight); // a long photo file name
        m_fields->setMinimumWidth(qMax(m_fields->minimumWidth(), longest + check + 2 * m_fields->frameWidth()
                                                                       + m_fields->verticalScrollBar()->sizeHint().width() + 8));
        // A group box does not widen for its title by itself in every style. A title of 200 pixels
        // asks for at least 240, while qMax keeps a larger minimum set before, such as the 250 of
        // the field box.
        for (QGroupBox *box : findChildren<QGroupBox *>()) {
            box->ensurePolished();
            box->setMinimumWidth(qMax(box->minimumWidth(), box->fontMetrics().horizontalAdvance(box->title()) + 40));
        }
    }
}

// Installed on the children that existed at the end of the constructor, so a control added later
// needs its own installEventFilter(). Returning true consumes the key, so the focused control
// never sees Enter; the grid is exempt and handles it itself.
bool ImporterWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && watched != m_grid) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ImporterWindow::loadConfiguration()
{
    IniFile ini(paths::dataFile(QStringLiteral("Zodi.ini")));
    ini.load();
    const zodi::ConnectionSettings s = zodi::readConnection(ini, installation::defaultDatabasePassword());
    // Written back only when reading the settings left the file object changed, so an ordinary
    // start does not touch the file.
    if (ini.isModified())
        ini.save(true);
    m_host->setText(s.server);
    m_database->setText(s.database);
    m_port->setText(s.port);
    m_user->setText(s.user);
    m_password->setText(s.password);
    const QString folder = ini.value(zodi::kPlanilha, zodi::kPasta).trimmed();
    // A blank folder in the file leaves the export folder at whatever it already was.
    if (!folder.isEmpty())
        sheet::setExportFolder(folder);
    // The skin is only read here, never written.
    skins::apply(ini.value(zodi::kSkin, zodi::kSkin));
}

// Replaces the connection with one made from the edits. It shows no message: m_connectError is
// cleared first and set on failure, and the actions test database().isOpen() before they go on.
void ImporterWindow::openDatabase()
{
    db::disconnect(kConnection);
    m_connectError.clear();
    bool portOk = false;
    const int port = m_port->text().trimmed().toInt(&portOk);
    // toInt() refuses blank text and trailing letters alike, so "3306x" stops here. The old
    // connection is already dropped by then, so an action cannot go on with the earlier settings.
    if (!portOk) {
        m_connectError = fieldrules::invalidNumberMessage(m_port->text());
        return;
    }
    db::Params p;
    p.host = m_host->text();
    p.port = port;
    p.database = m_database->text();
    p.user = m_user->text();
    p.password = m_password->text();
    p.socket = m_socket;
    QString error;
    QSqlDatabase db = db::connect(kConnection, p, &error);
    if (!db.isOpen()) {
        m_connectError = error;
        return;
    }
    // A table that cannot be opened is told by the first statement on it.
    QStringList tables;
    // Collects each table once: the one a layout writes to and those its lookups read. lookupOrder
    // holds indexes into layout.fields, so an entry of 2 means the lookupTable of the third field.
    // The bound is Fotos, so a Choice added after it would not be covered.
    for (int c = 0; c <= int(Choice::Fotos); ++c) {
        const TableLayout &layout = tableLayout(Choice(c));
        if (!layout.table.isEmpty() && !tables.contains(layout.table))
            tables << layout.table;
        for (int fi : layout.lookupOrder)
            if (!tables.contains(layout.fields.at(fi).lookupTable))
                tables << layout.fields.at(fi).lookupTable;
    }
    tables << QStringLiteral("indiepi") << QStringLiteral("indifer") << QStringLiteral("indiidi");
    connection::checkTables(db, tables);
}

// The false argument keeps Qt from opening the connection as a side effect. Callers get a handle
// that is not open when openDatabase() failed, and must test it.
QSqlDatabase ImporterWindow::database() const
{
    return QSqlDatabase::database(kConnection, false);
}

void ImporterWindow::choose(Choice choice)
{
    m_choice = choice;
    m_haveChoice = true;
    // setChecked() does not emit clicked(), so this does not call choose() again; it matters when
    // the choice comes from code rather than from the button.
    m_choices.at(int(choice))->setChecked(true);
    // Disabled first, then enabled again by the photo branch below or by fillFields() when the
    // list has entries.
    m_import->setEnabled(false);
    m_export->setEnabled(false);
    if (choice == Choice::Fotos) {
        m_pathLabel->setText(kPhotoLabel);
        m_folderEdit->show();
        m_folderButton->show();
        m_pathEdit->hide();
        m_pathButton->hide();
        m_fields->clear();
        m_import->setEnabled(true);
        m_export->setEnabled(true);
        // m_choice is already Fotos here, which fillPhotoList() requires. The list is filled
        // directly because an unchanged folder edit sends no textChanged().
        openDatabase();
        fillPhotoList();
        return;
    }
    m_pathLabel->setText(kImportLabel);
    m_folderEdit->hide();
    m_folderButton->hide();
    m_pathEdit->show();
    m_pathButton->show();
    // Choices from Diversos on connect as soon as they are picked, the earlier ones only when an
    // import or export starts. The test relies on the order of the Choice values.
    if (int(choice) >= int(Choice::Diversos))
        openDatabase();
    fillFields();
}

void ImporterWindow::fillFields()
{
    // Ticking each new item sends itemChanged(); the flag keeps keepKeysChecked() from running
    // over a list that is still being built.
    m_fixing = true;
    m_fields->clear();
    for (const QString &caption : captions(tableLayout(m_choice))) {
        auto *item = new QListWidgetItem(caption, m_fields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    m_fixing = false;
    const bool any = m_fields->count() > 0;
    m_import->setEnabled(any);
    m_export->setEnabled(any);
}

// The key fields are the first keyFields entries of a layout and cannot stay unticked. With
// keyFields at 1, unticking row 0 ticks it again at once, while row 1 stays as the user left it.
void ImporterWindow::keepKeysChecked()
{
    if (m_fixing || !m_haveChoice || m_choice == Choice::Fotos)
        return;
    // setCheckState() sends itemChanged() back into this method; the flag makes that inner call
    // return at once.
    m_fixing = true;
    const int keys = tableLayout(m_choice).keyFields;
    for (int i = 0; i < keys && i < m_fields->count(); ++i)
        m_fields->item(i)->setCheckState(Qt::Checked);
    m_fixing = false;
}

void ImporterWindow::checkAll()
{
    for (int i = 0; i < m_fields->count(); ++i)
        m_fields->item(i)->setCheckState(Qt::Checked);
}

void ImporterWindow::uncheckAll()
{
    // Held over the whole loop, or each key would be ticked again as soon as it was cleared. The
    // call after it then restores the keys in one pass, so they end up ticked and the rest clear.
    m_fixing = true;
    for (int i = 0; i < m_fields->count(); ++i)
        m_fields->item(i)->setCheckState(Qt::Unchecked);
    m_fixing = false;
    keepKeysChecked();
}

// One flag per list row, in list order. The rows come from captions(), so the result must be used
// with the layout of the same m_choice.
QVector<bool> ImporterWindow::checkedFields() const
{
    QVector<bool> out(m_fields->count());
    for (int i = 0; i < m_fields->count(); ++i)
        out[i] = m_fields->item(i)->checkState() == Qt::Checked;
    return out;
}

void ImporterWindow::chooseFile()
{
    if (m_choice == Choice::Fotos)
        return;
    // Cancelling the dialog therefore leaves no file chosen, unlike the folder button, which keeps
    // the earlier folder.
    m_path.clear();
    m_path = m_fileChooser ? m_fileChooser()
                           : QFileDialog::getOpenFileName(this, QStringLiteral("Abrir"), QString(),
                                                          QStringLiteral("Arquivo Excel (*.xls *.xlsx)"));
    m_pathEdit->setText(m_path);
}

void ImporterWindow::fillPhotoList()
{
    if (m_choice != Choice::Fotos)
        return;
    m_fields->clear();
    for (const QString &name : photoFiles(m_folderEdit->text())) {
        auto *item = new QListWidgetItem(name, m_fields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Photos start unticked, since here a tick reports a result: importPhotos() sets it once
        // the photo is stored.
        item->setCheckState(Qt::Unchecked);
    }
}

void ImporterWindow::importClicked()
{
    // Connects anew on every import, so changes made in the connection edits since the last run
    // take effect.
    openDatabase();
    // The last result and its rows are cleared before any early return, so a run that fails does
    // not leave the records of the one before.
    m_last = Result();
    m_notInserted->removeRows(0, m_notInserted->rowCount());
    if (m_choice == Choice::Fotos) {
        importPhotos();
        return;
    }
    const TableLayout &layout = tableLayout(m_choice);
    const QVector<bool> checked = checkedFields();
    // The whole sheet is read and checked before the database is touched.
    QVector<SheetRow> rows;
    QString readError;
    if (!readRows(m_path, layout, checked, &rows, &readError)) {
        error(readError);
        return;
    }
    QSqlDatabase db = database();
    if (!db.isOpen()) {
        // The specific reason comes first; the general message is used when openDatabase() left
        // none.
        error(m_connectError.isEmpty() ? connection::cannotOpenMessage() : m_connectError);
        return;
    }
    {
        // The inner block destroys the wait window before the result is reported, so it does not
        // stand beside the message.
        WaitWindow wait(this);
        wait.showMessage(QStringLiteral("Aguarde, IMPORTANDO ..."));
        Options o;
        o.protect = m_protect->isChecked();
        // Override cursors are stacked, so this call and restoreOverrideCursor() must stay paired.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_last = importRows(db, layout, checked, rows, o);
        QApplication::restoreOverrideCursor();
    }
    if (!m_last.ok) {
        error(m_last.error);
        return;
    }
    info(finishedMessage(m_last));
    // Only a protected import lists records it left alone; the panel then opens even when the list
    // is empty.
    if (m_protect->isChecked())
        showNotInserted();
}

void ImporterWindow::showNotInserted()
{
    // appendRow() hands the items to the model, which deletes them when importClicked() removes
    // the rows.
    for (const Listed &l : std::as_const(m_last.listed))
        m_notInserted->appendRow({new QStandardItem(l.registro), new QStandardItem(l.tipo), new QStandardItem(l.descricao)});
    m_grid->resizeColumnsToContents();
    m_panel->setGeometry(24, 104, 529, 393);
    m_panel->show();
    // Raised over its siblings, as the panel shares the window with the controls it covers.
    m_panel->raise();
}

void ImporterWindow::importPhotos()
{
    QSqlDatabase db = database();
    if (!db.isOpen()) {
        error(m_connectError.isEmpty() ? connection::cannotOpenMessage() : m_connectError);
        return;
    }
    // The namespace is spelled out because this method hides the function of the same name. The
    // callback shows the photo it is given, and ticks its row in the list only when stored is
    // true.
    const PhotoResult r = importer::importPhotos(db, m_folderEdit->text(), [this](const QString &name, const QImage &photo,
                                                                                  bool stored) {
        m_image->setPixmap(QPixmap::fromImage(photo));
        if (stored)
            for (auto *item : m_fields->findItems(name, Qt::MatchExactly))
                item->setCheckState(Qt::Checked);
        // Lets the image repaint while the import is still running. User input is held back, so a
        // click cannot start a second import or change the choice halfway.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (!r.ok)
        error(r.error);
}

void ImporterWindow::exportClicked()
{
    if (m_choice == Choice::Fotos)
        return; // no table for the photos
    openDatabase();
    QSqlDatabase db = database();
    if (!db.isOpen()) {
        error(m_connectError.isEmpty() ? connection::cannotOpenMessage() : m_connectError);
        return;
    }
    const TableLayout &layout = tableLayout(m_choice);
    const QString path = sheet::exportFileName(sheet::exportFolder(), layout.title);
    ExportOutcome out;
    {
        WaitWindow wait(this);
        wait.showMessage(QStringLiteral("Aguarde, EXPORTANDO ..."));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The ticks choose the columns, as in the import. out is declared outside the block so
        // that it can be read after the wait window is gone.
        out = exportTable(db, layout, checkedFields(), path);
        QApplication::restoreOverrideCursor();
    }
    if (!out.ok) {
        // An outcome without a text of its own falls back to the general spreadsheet message.
        error(out.error.isEmpty() ? kNoExcel : out.error);
        return;
    }
    // A successful export can come back without a path, and then there is nothing to open.
    if (!out.path.isEmpty())
        sheet::Opener::current().openDefault(out.path);
}

void ImporterWindow::templateClicked()
{
    // An empty list means that no table has been chosen yet, and photos have no columns to make a
    // template from.
    if (m_fields->count() == 0 || m_choice == Choice::Fotos) {
        warn(QStringLiteral("Selecione a planilha do item para criar!"));
        return;
    }
    const TableLayout &layout = tableLayout(m_choice);
    // Needs no connection: the template is made from the layout and the ticks alone. The "Modelo "
    // prefix gives it a different title from the table's export, which goes to the same folder.
    const QString path = sheet::exportFileName(sheet::exportFolder(), QStringLiteral("Modelo ") + layout.title);
    QString why;
    if (!writeTemplate(layout, checkedFields(), path, &why)) {
        error(kNoExcel);
        return;
    }
    sheet::Opener::current().openDefault(path);
}

} // namespace tav
