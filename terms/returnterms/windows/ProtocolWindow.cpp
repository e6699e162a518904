/*
 * Registers terms under a numbered protocol, edits their dates and notes one at a time or in a
 * batch, imports a period's terms, and lists and prints the registered entries. The first tab
 * works on one current protocol, m_protocolo: monta() re-reads its entries into m_entries and the
 * grid, and busca() turns the mode, type and term number on screen into m_found, which
 * protocolar() needs before it can register anything. Opening the entry, batch or import panel
 * hides the other two. The second tab turns its filter boxes into a statement that is counted and
 * handed to a paged model. Protocol data is written through m_protocols, and the handlers that
 * write re-read the list afterwards, except alterar(), which leaves that to the panel's close
 * button.
 */
#include "terms/returnterms/windows/ProtocolWindow.h"
#include "terms/returnterms/windows/ReturnTermOptions.h"
#include "terms/returnterms/windows/WindowGuard.h"
#include "terms/windows/TermWidgets.h"

#include "data/view/GridLook.h"
#include "deliveries/windows/PagedQueryModel.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "shell/formats/FieldRules.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/session/Session.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

namespace tav::terms {

namespace {

// These captions are also the keys of m_entryFields. loadEntry() and salvaEntrada() look the
// fields up by the same spelling and use the pointer unchecked, so a caption changed only here
// would make them dereference null. The order matters too: 1 and 3 are the free-text fields, and
// alterar() passes the batch fields on by position.
const char *kEntryNames[7] = {"Dt Emissão", "Referência", "Dt Entrega", "Entregue para...", "Dt Assinatura",
                              "Dt Devolução", "Dt Arquivamento"};

// An invalid date gives an empty string, so a date that was never set shows as a blank field.
QString dmy(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Builds one grid line. The 13 cells must stay in the order of the headings set in the
// constructor, because nothing but position ties a value to its heading.
QList<QStandardItem *> entryRow(const ProtocolEntry &e, bool filtered)
{
    // The value is stored as a variant and not as text, so numbers and dates keep their type
    // inside the model.
    auto item = [](const QVariant &v) {
        auto *i = new QStandardItem;
        i->setData(v, Qt::DisplayRole);
        return i;
    };
    // An unset date becomes an empty variant, so the cell holds no value instead of an invalid
    // date.
    auto date = [&](const QDate &d) { return item(d.isValid() ? QVariant(d) : QVariant()); };
    QList<QStandardItem *> row{item(e.protocolo), item(e.termo), item(e.referencia), item(e.matricula), item(e.nome),
                               item(e.modo), item(e.tipo), date(e.dtEmite), date(e.dtEntrega), date(e.dtAssina),
                               date(e.dtDevolve), date(e.dtArquiva), item(e.entreguePara)};
    Q_UNUSED(filtered);
    return row;
}

} // namespace

// Builds both tabs and wires them, but reads no protocol yet: that waits for formShow(). The three
// panels are created hidden in the same page as the list.
ProtocolWindow::ProtocolWindow(QSqlDatabase db, QWidget *parent) : QWidget(parent), m_db(db), m_protocols(db)
{
    auto *root = bannerFrame(this, QStringLiteral("TForm134"), QStringLiteral("Protocolo de entregas de termos"),
                             QStringLiteral("PROTOCOLO DE ENTREGA DE ITENS"));
    // Closing the window deletes it, so a pointer kept by a caller is dangling after "Fecha".
    setAttribute(Qt::WA_DeleteOnClose);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(m_pages, 1);

    // ---- "Protocolar"
    auto *page = new QWidget;
    auto *pl = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    auto *novo = new QPushButton(QStringLiteral("Novo protocolo"), page);
    novo->setObjectName(QStringLiteral("sButton1"));
    auto *buscar = new QPushButton(QStringLiteral("Buscar protocolo"), page);
    buscar->setObjectName(QStringLiteral("sButton7"));
    top->addWidget(novo);
    top->addWidget(buscar);
    top->addWidget(new QLabel(QStringLiteral("Nº protocolo"), page));
    m_numero = new QLineEdit(page);
    m_numero->setObjectName(QStringLiteral("Edit1"));
    m_numero->setReadOnly(true);
    m_numero->setMaximumWidth(100);
    top->addWidget(m_numero);
    top->addStretch(1);
    pl->addLayout(top);
    connect(novo, &QPushButton::clicked, this, &ProtocolWindow::novoProtocolo);
    connect(buscar, &QPushButton::clicked, this, &ProtocolWindow::buscarProtocolo);

    auto *termRow = new QHBoxLayout;
    termRow->addWidget(new QLabel(QStringLiteral("Nº do termo"), page));
    m_termo = new QLineEdit(page);
    m_termo->setObjectName(QStringLiteral("Edit2"));
    m_termo->setMaximumWidth(100);
    termRow->addWidget(m_termo);
    // Fires on Enter and when the field loses focus, so the found term follows the typed number
    // without a search button.
    connect(m_termo, &QLineEdit::editingFinished, this, &ProtocolWindow::busca);
    auto *modoBox = new QGroupBox(QStringLiteral("Modo"), page);
    modoBox->setObjectName(QStringLiteral("RadioGroup1"));
    auto *ml = new QHBoxLayout(modoBox);
    const QString modos[2] = {QStringLiteral("Entrega"), QStringLiteral("Devolução")};
    for (int i = 0; i < 2; ++i) {
        m_modo[i] = new QRadioButton(modos[i], modoBox);
        ml->addWidget(m_modo[i]);
        // The signal is clicked and not toggled on purpose of order: code that sets the buttons
        // with setChecked() starts no search, so selecionaLinha() and buscarProtocolo() can set
        // mode, type and term first and then call busca() once.
        connect(m_modo[i], &QRadioButton::clicked, this, &ProtocolWindow::busca);
    }
    termRow->addWidget(modoBox);
    auto *tipoBox = new QGroupBox(QStringLiteral("Tipo"), page);
    tipoBox->setObjectName(QStringLiteral("RadioGroup2"));
    auto *tl = new QHBoxLayout(tipoBox);
    const QString tipos[3] = {QStringLiteral("EPI"), QStringLiteral("Ferramenta"), QStringLiteral("Itens Diversos")};
    for (int i = 0; i < 3; ++i) {
        m_tipo[i] = new QRadioButton(tipos[i], tipoBox);
        tl->addWidget(m_tipo[i]);
        connect(m_tipo[i], &QRadioButton::clicked, this, &ProtocolWindow::busca);
    }
    termRow->addWidget(tipoBox);
    auto *novoTermo = new QPushButton(QStringLiteral("Novo termo"), page);
    novoTermo->setObjectName(QStringLiteral("sButton2"));
    // Clearing by code does not emit editingFinished, so no search runs here; the next one comes
    // when the user leaves the field.
    connect(novoTermo, &QPushButton::clicked, this, [this] {
        m_termo->clear();
        m_termo->setFocus();
    });
    termRow->addWidget(novoTermo);
    termRow->addStretch(1);
    pl->addLayout(termRow);
    auto *foundRow = new QHBoxLayout;
    m_foundData = new QLabel(page);
    m_foundMatricula = new QLabel(page);
    m_foundNome = new QLabel(page);
    foundRow->addWidget(new QLabel(QStringLiteral("Data"), page));
    foundRow->addWidget(m_foundData);
    foundRow->addWidget(new QLabel(QStringLiteral("Matrícula"), page));
    foundRow->addWidget(m_foundMatricula);
    foundRow->addWidget(new QLabel(QStringLiteral("Nome"), page));
    foundRow->addWidget(m_foundNome, 1);
    pl->addLayout(foundRow);

    const QStringList heads{QStringLiteral("Protocolo"), QStringLiteral("Termo"), QStringLiteral("Referência"),
                            QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("M"), QStringLiteral("T"),
                            QStringLiteral("Dt Emissão"), QStringLiteral("Dt Entrega"), QStringLiteral("Dt Assinado"),
                            QStringLiteral("Dt Devolv"), QStringLiteral("Dt Arquiv"), QStringLiteral("Entregue para")};
    m_list = new QStandardItemModel(this);
    m_list->setHorizontalHeaderLabels(heads);
    m_listView = kindGrid(m_list, QStringLiteral("DBGrid1"), page, 4);
    pl->addWidget(m_listView, 1);
    pl->addWidget(new QLabel(QStringLiteral("Duplo clique para  alterar informações do protocolo do termo"), page));
    connect(m_listView, &QTableView::clicked, this, [this](const QModelIndex &i) { selecionaLinha(i.row()); });
    // The keys that move through the list select the line they land on, as a click does.
    m_listView->installEventFilter(this);
    // protocolar() reads the radio buttons, the term field and m_found, not the grid, so the line
    // must be selected first or the wrong term would be handled.
    connect(m_listView, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        selecionaLinha(i.row());
        protocolar();
    });

    // The entry panel.
    m_entryPanel = new QGroupBox(QStringLiteral("Informações sobre o termo"), page);
    m_entryPanel->setObjectName(QStringLiteral("Panel3"));
    auto *el = new QVBoxLayout(m_entryPanel);
    m_entryHead = new QLabel(m_entryPanel);
    el->addWidget(m_entryHead);
    auto *eg = new QGridLayout;
    for (int i = 0; i < 7; ++i) {
        auto *f = new QLineEdit(m_entryPanel);
        const QString name = QString::fromUtf8(kEntryNames[i]);
        f->setObjectName(QStringLiteral("Entrada%1").arg(i));
        // Fields 1 and 3, "Referência" and "Entregue para...", take free text; the other five take
        // dates.
        if (i != 1 && i != 3)
            f->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
        // Four fields to a line, each label one grid row above its field. Field 5, for example,
        // has 5 / 4 * 2 = 2, so its label sits in row 2, column 1 and its edit in row 3, column 1.
        eg->addWidget(new QLabel(name, m_entryPanel), i / 4 * 2, i % 4);
        eg->addWidget(f, i / 4 * 2 + 1, i % 4);
        m_entryFields.insert(name, f);
    }
    el->addLayout(eg);
    auto *eb = new QHBoxLayout;
    auto *grava = new QPushButton(QStringLiteral("Grava"), m_entryPanel);
    auto *exclui = new QPushButton(QStringLiteral("Exclui"), m_entryPanel);
    auto *fechaE = new QPushButton(QStringLiteral("Fecha"), m_entryPanel);
    eb->addStretch(1);
    for (QPushButton *b : {grava, exclui, fechaE})
        eb->addWidget(b);
    el->addLayout(eb);
    connect(grava, &QPushButton::clicked, this, &ProtocolWindow::gravaEntrada);
    connect(exclui, &QPushButton::clicked, this, &ProtocolWindow::excluiEntrada);
    // Closes without saving: what was typed is dropped and the list is read again.
    connect(fechaE, &QPushButton::clicked, this, [this] {
        m_entryPanel->hide();
        monta();
    });
    m_entryPanel->hide();
    pl->addWidget(m_entryPanel);
    // Leaving the open entry panel for another control of the window saves the entry;
    // its own buttons and hiding it do not count as leaving.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // A null old or now means the focus came from or went outside the application, and a
        // different top-level window is typically a message box or the preview. What passes these
        // tests is a move from inside the panel to a control beside it in this same window.
        if (!m_entryPanel->isVisible() || !old || !now || now->window() != window()
            || !m_entryPanel->isAncestorOf(old) || m_entryPanel->isAncestorOf(now))
            return;
        // When a date is refused, salvaEntrada() puts the focus back into the bad field. That move
        // starts outside the panel, so the test above stops it and the save is not entered again.
        // The panel stays open in either case.
        salvaEntrada();
        monta();
    });

    // The batch panel.
    m_batchPanel = new QGroupBox(QStringLiteral("ALTERAÇÃO DE INFORMAÇÕES DO LOTE"), page);
    m_batchPanel->setObjectName(QStringLiteral("Panel4"));
    auto *bl = new QHBoxLayout(m_batchPanel);
    m_batchList = new QListWidget(m_batchPanel);
    m_batchList->setObjectName(QStringLiteral("CheckListBox1"));
    bl->addWidget(m_batchList, 1);
    auto *bf2 = new QVBoxLayout;
    auto *note = new QLabel(QStringLiteral("Somente campos com preenchimento serão alterados. Preenchendo com 99  irá limpar "
                                           "o campo na tabela."),
                            m_batchPanel);
    note->setWordWrap(true);
    bf2->addWidget(note);
    auto *bform = new QFormLayout;
    // The fields follow the order of kEntryNames, which is also the order in which alterar() fills
    // BatchInput; a new field has to be added in the same place in both.
    for (int i = 0; i < 7; ++i) {
        m_batch[i] = new QLineEdit(m_batchPanel);
        m_batch[i]->setObjectName(QStringLiteral("Lote%1").arg(i));
        bform->addRow(QString::fromUtf8(kEntryNames[i]), m_batch[i]);
    }
    bf2->addLayout(bform);
    auto *bb = new QHBoxLayout;
    auto *alterarB = new QPushButton(QStringLiteral("Alterar"), m_batchPanel);
    auto *fechaB = new QPushButton(QStringLiteral("Fecha"), m_batchPanel);
    bb->addWidget(alterarB);
    bb->addWidget(fechaB);
    bf2->addLayout(bb);
    bl->addLayout(bf2, 1);
    connect(alterarB, &QPushButton::clicked, this, &ProtocolWindow::alterar);
    connect(fechaB, &QPushButton::clicked, this, [this] {
        m_batchPanel->hide();
        monta();
    });
    m_batchPanel->hide();
    pl->addWidget(m_batchPanel);

    // The import panel.
    m_importPanel = new QGroupBox(QStringLiteral("Dozireve Termos Impressos"), page);
    m_importPanel->setObjectName(QStringLiteral("Panel5"));
    auto *il = new QHBoxLayout(m_importPanel);
    il->addWidget(new QLabel(QStringLiteral("Período"), m_importPanel));
    m_de = new QDateEdit(m_importPanel);
    m_ate = new QDateEdit(m_importPanel);
    for (QDateEdit *d : {m_de, m_ate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setDate(QDate::currentDate());
    }
    il->addWidget(m_de);
    il->addWidget(new QLabel(QStringLiteral("a"), m_importPanel));
    il->addWidget(m_ate);
    auto *verificar = new QPushButton(QStringLiteral("Verificar"), m_importPanel);
    m_importButton = new QPushButton(QStringLiteral("Dozireve"), m_importPanel);
    // Room is reserved for a count of five digits, so the row does not shift when
    // verificaImportacao() adds the number to the caption.
    m_importButton->setMinimumWidth(m_importButton->fontMetrics().horizontalAdvance(QStringLiteral("Dozireve (00000)")) + 24);
    auto *fechaI = new QPushButton(QStringLiteral("Fecha"), m_importPanel);
    il->addWidget(verificar);
    il->addWidget(m_importButton);
    il->addWidget(fechaI);
    il->addStretch(1);
    connect(verificar, &QPushButton::clicked, this, &ProtocolWindow::verificaImportacao);
    connect(m_importButton, &QPushButton::clicked, this, &ProtocolWindow::importa);
    connect(fechaI, &QPushButton::clicked, this, [this] {
        m_importPanel->hide();
        monta();
    });
    m_importPanel->hide();
    pl->addWidget(m_importPanel);

    auto *buttons = new QHBoxLayout;
    auto *protocolarB = new QPushButton(QStringLiteral("Protocolar e/ou modificar"), page);
    protocolarB->setObjectName(QStringLiteral("sButton3"));
    auto *lote = new QPushButton(QStringLiteral("Alterar em lote"), page);
    lote->setObjectName(QStringLiteral("sButton8"));
    auto *dozireve = new QPushButton(QStringLiteral("Dozireve"), page);
    dozireve->setObjectName(QStringLiteral("sButton9"));
    auto *imprimir = new QPushButton(QStringLiteral("Imprimir protocolo"), page);
    imprimir->setObjectName(QStringLiteral("sButton4"));
    auto *excluiP = new QPushButton(QStringLiteral("Exclui Protocolo"), page);
    excluiP->setObjectName(QStringLiteral("sButton10"));
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), page);
    fecha->setObjectName(QStringLiteral("sButton5"));
    for (QPushButton *b : {protocolarB, lote, dozireve, imprimir, excluiP, fecha})
        buttons->addWidget(b);
    pl->addLayout(buttons);
    connect(protocolarB, &QPushButton::clicked, this, &ProtocolWindow::protocolar);
    connect(lote, &QPushButton::clicked, this, &ProtocolWindow::alterarEmLote);
    connect(dozireve, &QPushButton::clicked, this, &ProtocolWindow::abreImportacao);
    connect(imprimir, &QPushButton::clicked, this, &ProtocolWindow::imprimirProtocolo);
    connect(excluiP, &QPushButton::clicked, this, &ProtocolWindow::excluiProtocolo);
    connect(fecha, &QPushButton::clicked, this, &QWidget::close);
    m_pages->addTab(page, QStringLiteral("Protocolar"));

    // ---- "Protocolos registrados"
    auto *page2 = new QWidget;
    auto *p2 = new QVBoxLayout(page2);
    auto *fl = new QGridLayout;
    const QString fnames[4] = {QStringLiteral("Protocolo"), QStringLiteral("Matrícula "), QStringLiteral("Referência"),
                               QStringLiteral("Entregue para...")};
    const QString fdefaults[4] = {QStringLiteral("Todos"), QStringLiteral("Todas"), QStringLiteral("Todas"),
                                  QStringLiteral("Todos")};
    for (int i = 0; i < 4; ++i) {
        // The default word is passed to the constructor, before textChanged is connected, so
        // filling the four boxes runs no query.
        m_filters[i] = new QLineEdit(fdefaults[i], page2);
        m_filters[i]->setObjectName(QStringLiteral("Filtro%1").arg(i));
        fl->addWidget(new QLabel(fnames[i], page2), 0, i);
        fl->addWidget(m_filters[i], 1, i);
        connect(m_filters[i], &QLineEdit::textChanged, this, &ProtocolWindow::filtrar);
        const QString back = fdefaults[i];
        // A box left empty gets its default word back. Both i and back are captured by value
        // because the handler outlives the loop that creates it.
        connect(m_filters[i], &QLineEdit::editingFinished, this, [this, i, back] {
            if (m_filters[i]->text().isEmpty())
                m_filters[i]->setText(back);
            filtrar();
        });
    }
    const QString cnames[4] = {QStringLiteral("Dt de entrega não registrada"), QStringLiteral("Dt de assinatura não registrada"),
                               QStringLiteral("Dt de devolução não registrada"),
                               QStringLiteral("Dt de arquivamento não registrada")};
    for (int i = 0; i < 4; ++i) {
        m_noDate[i] = new QCheckBox(cnames[i], page2);
        m_noDate[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        // Two check boxes to a line below the filters, each spanning two of the four columns. Box
        // 3, for example, lands in row 2 + 3 / 2 = 3, column (3 % 2) * 2 = 2.
        fl->addWidget(m_noDate[i], 2 + i / 2, (i % 2) * 2, 1, 2);
        connect(m_noDate[i], &QCheckBox::toggled, this, &ProtocolWindow::filtrar);
    }
    p2->addLayout(fl);
    // The second grid has the same columns in the same order with a few longer headings. They are
    // attached by position, so the filter statement has to select its columns in this order.
    QStringList heads2 = heads;
    heads2[5] = QStringLiteral("Modo");
    heads2[6] = QStringLiteral("Tipo");
    heads2[9] = QStringLiteral("Dt Assinado");
    heads2[10] = QStringLiteral("Dt Devolvido");
    heads2[11] = QStringLiteral("Dt Arquivado");
    // Read a page at a time: a keystroke reads the rows the grid shows and their count.
    m_filtered = new deliveries::PagedQueryModel(db, 100, this);
    for (int i = 0; i < heads2.size(); ++i)
        m_filtered->setHeaderData(i, Qt::Horizontal, heads2.at(i));
    m_filteredView = kindGrid(m_filtered, QStringLiteral("DBGrid2"), page2, 4);
    p2->addWidget(m_filteredView, 1);
    auto *b2 = new QHBoxLayout;
    m_filteredCount = new QLabel(page2);
    m_filteredCount->setObjectName(QStringLiteral("LabelFiltrados"));
    b2->addWidget(m_filteredCount);
    b2->addStretch(1);
    auto *imp2 = new QPushButton(QStringLiteral("Imprimir"), page2);
    imp2->setObjectName(QStringLiteral("sButton11"));
    auto *fecha2 = new QPushButton(QStringLiteral("Fecha"), page2);
    fecha2->setObjectName(QStringLiteral("sButton12"));
    b2->addWidget(imp2);
    b2->addWidget(fecha2);
    p2->addLayout(b2);
    connect(imp2, &QPushButton::clicked, this, &ProtocolWindow::imprimirFiltrados);
    connect(fecha2, &QPushButton::clicked, this, &QWidget::close);
    m_pages->addTab(page2, QStringLiteral("Protocolos registrados"));
    // Page 1 is the list of registered protocols. It is queried again each time it comes to the
    // front, so changes made on the first tab show there.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1)
            filtrar();
    });
    // The window starts on "Entrega" and "EPI". setChecked() does not emit clicked, so no search
    // runs before the window is shown.
    m_modo[0]->setChecked(true);
    m_tipo[0]->setChecked(true);
    resize(1100, 680);
}

// Returns null for a name that is not one of kEntryNames.
QLineEdit *ProtocolWindow::entradaCampo(const QString &name) const { return m_entryFields.value(name); }

QAbstractItemModel *ProtocolWindow::filtrados() const { return m_filtered; }

// Loading waits for the first show. A later show event, as after hiding the window, must not jump
// back to the latest protocol and lose the one being worked on.
void ProtocolWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_firstShow.once()) {
        formShow();
    }
}

// Starts on the number given by ultimoProtocolo(). It has to be stored before showProtocol() and
// monta(), since both read m_protocolo.
void ProtocolWindow::formShow()
{
    m_pages->setCurrentIndex(0);
    m_protocolo = m_protocols.ultimoProtocolo();
    showProtocol();
    monta();
    filtrar();
}

// The box only mirrors m_protocolo. Code that changes the current protocol must call this, or the
// screen shows one number while writes go to another.
void ProtocolWindow::showProtocol() { m_numero->setText(QString::number(m_protocolo)); }

// Anything but a checked "Devolução" counts as E, so there is a letter even when neither button is
// checked.
QChar ProtocolWindow::modoLetra() const { return m_modo[1]->isChecked() ? QLatin1Char('D') : QLatin1Char('E'); }

QChar ProtocolWindow::tipoLetra() const
{
    return m_tipo[1]->isChecked() ? QLatin1Char('F') : m_tipo[2]->isChecked() ? QLatin1Char('I') : QLatin1Char('E');
}

// Gives 0 for an empty field, for text that is no whole number and for a number too large for an
// int. Blanks around the number are ignored, so " 123 " gives 123.
int ProtocolWindow::termoDigitado() const
{
    bool ok = false;
    const int n = m_termo->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Reloads the current protocol's entries. m_entries and the grid are filled in the same order, and
// selecionaLinha() relies on it: grid row n is m_entries[n]. Change one only together with the
// other.
void ProtocolWindow::monta()
{
    bool ok = false;
    m_entries = m_protocols.monta(m_protocolo, &ok);
    // Removing the rows keeps the column headings, which clear() on the model would drop.
    m_list->removeRows(0, m_list->rowCount());
    for (const ProtocolEntry &e : m_entries)
        m_list->appendRow(entryRow(e, false));
    grid::refit(m_listView);
}

// Switches to a newly obtained number. On failure, seen as a number of 0 or less, the window stays
// on the protocol it had.
void ProtocolWindow::novoProtocolo()
{
    QString error;
    const int n = m_protocols.novoProtocolo(&error);
    if (n <= 0) {
        tav::warn(error.isEmpty() ? QStringLiteral("Não foi possível obter um novo número de protocolo.") : error);
        return;
    }
    m_protocolo = n;
    showProtocol();
    monta();
    m_termo->setFocus();
}

// Goes to a protocol typed by the user. A cancelled prompt and text that is no number end the same
// way, with the warning and the current protocol unchanged. A number without entries is accepted:
// it shows an empty list and term 0.
void ProtocolWindow::buscarProtocolo()
{
    QString text;
    const bool answered = Prompt::current().getText(QStringLiteral("Tavelmor - Protocolo"),
                                                    QStringLiteral("Informe o nº do protocolo:"), &text, false);
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!answered || !ok) {
        tav::warn(QStringLiteral("Número não é válido!"));
        return;
    }
    m_protocolo = n;
    showProtocol();
    monta();
    if (m_entries.isEmpty()) {
        m_termo->setText(QStringLiteral("0"));
    } else {
        // The first entry sets mode, type and term together before busca() runs, because the
        // search reads all three from the screen.
        const ProtocolEntry &e = m_entries.first();
        m_modo[e.modo == QLatin1String("D") ? 1 : 0]->setChecked(true);
        m_tipo[e.tipo == QLatin1String("F") ? 1 : e.tipo == QLatin1String("I") ? 2 : 0]->setChecked(true);
        m_termo->setText(QString::number(e.termo));
    }
    busca();
}

// Looks up the term described by the screen and keeps the outcome in m_found and m_searchOpen,
// which protocolar() checks before writing. Call it after any change to mode, type or term made by
// code.
void ProtocolWindow::busca()
{
    m_found = m_protocols.busca(modoLetra(), tipoLetra(), termoDigitado(), &m_searchOpen);
    // On an empty result value(0) gives a default FoundTerm instead of reading past the end, so
    // the labels of the previous term are cleared.
    const FoundTerm first = m_found.value(0);
    m_foundData->setText(m_found.isEmpty() ? QString() : dmy(first.data));
    m_foundMatricula->setText(first.matricula);
    m_foundNome->setText(first.nome);
}

// Copies a grid line's mode, type and term to the controls and searches once at the end. An entry
// with mode D, type F and term 12 checks "Devolução" and "Ferramenta" and puts 12 in the field. A
// row outside m_entries is ignored.
void ProtocolWindow::selecionaLinha(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    const ProtocolEntry &e = m_entries.at(row);
    m_modo[e.modo == QLatin1String("D") ? 1 : 0]->setChecked(true);
    m_tipo[e.tipo == QLatin1String("F") ? 1 : e.tipo == QLatin1String("I") ? 2 : 0]->setChecked(true);
    m_termo->setText(QString::number(e.termo));
    busca();
}

// Fills the entry panel and keeps the whole entry in m_editing, so that salvaEntrada() can start
// from it and excluiEntrada() knows which record is meant.
void ProtocolWindow::loadEntry(const ProtocolEntry &e)
{
    m_editing = e;
    // Matrícula and name go through a single arg() call, which replaces both at once. With
    // separate calls, a "%" and digit inside the first text could be taken for a place marker.
    m_entryHead->setText(QStringLiteral("Protocolo %1   Termo %2   Matrícula %3   Nome %4")
                             .arg(e.protocolo)
                             .arg(e.termo)
                             .arg(e.matricula, e.nome));
    m_entryFields.value(QStringLiteral("Dt Emissão"))->setText(dmy(e.dtEmite));
    m_entryFields.value(QStringLiteral("Referência"))->setText(e.referencia);
    m_entryFields.value(QStringLiteral("Dt Entrega"))->setText(dmy(e.dtEntrega));
    m_entryFields.value(QStringLiteral("Entregue para..."))->setText(e.entreguePara);
    m_entryFields.value(QStringLiteral("Dt Assinatura"))->setText(dmy(e.dtAssina));
    m_entryFields.value(QStringLiteral("Dt Devolução"))->setText(dmy(e.dtDevolve));
    m_entryFields.value(QStringLiteral("Dt Arquivamento"))->setText(dmy(e.dtArquiva));
}

// Registers the found term under the current protocol and opens its entry for editing. A double
// click on an existing line also comes here, so protocola() is called for terms already in the
// list too, and the panel opens only when it succeeds.
void ProtocolWindow::protocolar()
{
    const QString text = m_numero->text();
    if (text.isEmpty() || text.startsWith(QLatin1Char(' '))) {
        tav::warn(QStringLiteral("Nº do protocolo não definido!"));
        return;
    }
    bool ok = false;
    text.toInt(&ok);
    if (!ok)
        return;
    // Zero means that there is no current protocol to register under, although the box then holds
    // a readable "0" and passes the checks above.
    if (m_protocolo == 0) {
        tav::warn(QStringLiteral("Clique em novo protocolo!"));
        return;
    }
    if (!m_searchOpen || m_found.isEmpty()) {
        tav::warn(QStringLiteral("Nenhum termo para protocolar!"));
        return;
    }
    QString error;
    // Only the first found term is registered, the same one whose data the labels show.
    if (!m_protocols.protocola(m_protocolo, termoDigitado(), modoLetra(), tipoLetra(), m_found.first(), &error)) {
        tav::warn(error);
        return;
    }
    // The entry is read back instead of being built from the screen, so the panel starts from what
    // is stored. If it cannot be read, no panel opens and only the list is refreshed.
    ProtocolEntry e;
    if (m_protocols.entrada(m_protocolo, termoDigitado(), QString(modoLetra()), QString(tipoLetra()), &e)) {
        loadEntry(e);
        // One panel at a time: the grid keeps its room.
        m_batchPanel->hide();
        m_importPanel->hide();
        m_entryPanel->show();
    }
    monta();
}

void ProtocolWindow::gravaEntrada()
{
    if (!salvaEntrada())
        return; // the panel stays with what was typed
    m_entryPanel->hide();
    monta();
}

// Checks and stores the entry panel. It returns true only after the write succeeded; on false the
// fields keep what was typed, and callers must not close the panel.
bool ProtocolWindow::salvaEntrada()
{
    // Works on a copy, so a refused date or a failed write leaves m_editing as it was. Values
    // without a field in the panel are carried over from it.
    ProtocolEntry e = m_editing;
    // A date that is no real day is refused (never stored empty); the panel keeps it.
    QDate dates[5];
    // The position here fixes the position in dates[]: index 2 is "Dt Assinatura" and goes to
    // dtAssina, index 3 is "Dt Devolução" and goes to dtDevolve. All five are read before anything
    // is written, and the first bad one ends the save.
    const char *dateFields[5] = {"Dt Emissão", "Dt Entrega", "Dt Assinatura", "Dt Devolução", "Dt Arquivamento"};
    for (int i = 0; i < 5; ++i) {
        QLineEdit *field = m_entryFields.value(QString::fromUtf8(dateFields[i]));
        const fieldrules::DateRead d = fieldrules::readDate(field->text());
        if (!d.ok) {
            tav::warn(d.message);
            field->setFocus();
            return false;
        }
        dates[i] = d.date;
    }
    e.dtEmite = dates[0];
    e.referencia = m_entryFields.value(QStringLiteral("Referência"))->text();
    e.dtEntrega = dates[1];
    e.entreguePara = m_entryFields.value(QStringLiteral("Entregue para..."))->text();
    e.dtAssina = dates[2];
    e.dtDevolve = dates[3];
    e.dtArquiva = dates[4];
    QString error;
    if (!m_protocols.grava(e, &error)) {
        tav::warn(error);
        return false;
    }
    // A later save or "Exclui" in the still open panel works from the values just stored.
    m_editing = e;
    return true;
}

// Acts on the key's release because by then the view has moved its current line; on the press it
// would still be the old one. The event is passed on, so the grid's own key handling is
// unaffected.
bool ProtocolWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_listView && e->type() == QEvent::KeyRelease && m_listView->currentIndex().isValid())
        selecionaLinha(m_listView->currentIndex().row());
    return QWidget::eventFilter(watched, e);
}

// The panel closes whatever the answer is, so answering no also drops unsaved text in it.
void ProtocolWindow::excluiEntrada()
{
    if (tav::ask(QStringLiteral("Deseja realmente excluir este registro ?"))) {
        QString error;
        if (!m_protocols.exclui(m_editing, &error))
            tav::warn(error);
    }
    m_entryPanel->hide();
    monta();
}

void ProtocolWindow::alterarEmLote()
{
    m_batchList->clear();
    for (QLineEdit *f : m_batch)
        f->clear();
    // The check list is built from this copy, line for line. alterar() finds the ticked entries by
    // index, so it must not use m_entries, which monta() may replace while the panel is open.
    m_batchEntries = m_entries;
    for (const ProtocolEntry &e : m_batchEntries) {
        auto *item = new QListWidgetItem(QStringLiteral("%1 (%2) %3").arg(e.termo).arg(e.tipo, e.nome), m_batchList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_entryPanel->hide();
    m_importPanel->hide();
    m_batchPanel->show();
}

// Applies the filled batch fields to the ticked entries. The panel and its ticks stay, so another
// change can follow; the main list shows the result once the panel's "Fecha" calls monta().
void ProtocolWindow::alterar()
{
    QVector<ProtocolEntry> ticked;
    for (int i = 0; i < m_batchList->count() && i < m_batchEntries.size(); ++i)
        if (m_batchList->item(i)->checkState() == Qt::Checked)
            ticked.push_back(m_batchEntries.at(i));
    // The values go in by position, in the order of kEntryNames.
    BatchInput in{m_batch[0]->text(), m_batch[1]->text(), m_batch[2]->text(), m_batch[3]->text(),
                  m_batch[4]->text(), m_batch[5]->text(), m_batch[6]->text()};
    QString error;
    if (!m_protocols.alteraLote(m_protocolo, ticked, in, &error))
        tav::warn(error);
}

// Opens the import panel with no result: the button stays disabled until verificaImportacao() has
// found terms for a period.
void ProtocolWindow::abreImportacao()
{
    m_importButton->setText(QStringLiteral("Dozireve"));
    m_importButton->setEnabled(false);
    m_periodOpen = false;
    m_entryPanel->hide();
    m_batchPanel->hide();
    m_importPanel->show();
}

void ProtocolWindow::verificaImportacao()
{
    bool isInt = false;
    m_numero->text().toInt(&isInt);
    if (!isInt || !m_de->date().isValid() || !m_ate->date().isValid())
        return;
    bool ok = false;
    const QVector<FoundTerm> rows = m_protocols.verificaImportacao(modoLetra(), tipoLetra(), m_de->date(), m_ate->date(), &ok);
    if (!ok || rows.isEmpty())
        return;
    // The rows found are kept, and importa() later writes exactly these without searching again.
    // With 37 rows the button reads "Dozireve (37)".
    m_period = rows;
    m_periodOpen = true;
    m_importButton->setText(QStringLiteral("Dozireve (%1)").arg(rows.size()));
    m_importButton->setEnabled(true);
}

void ProtocolWindow::importa()
{
    // The period's result is closed by an import: a second press without "Verificar"
    // meets the closed result, is refused and writes nothing.
    if (!m_periodOpen) {
        tav::warn(QStringLiteral("Não é possível executar esta operação com o conjunto de dados fechado."));
        return;
    }
    QString error;
    if (!m_protocols.importa(m_protocolo, modoLetra(), tipoLetra(), m_period, &error))
        tav::warn(error);
    // The result is closed after a failed import as well, so another attempt has to begin with
    // "Verificar".
    m_periodOpen = false;
    m_period.clear();
    monta();
}

void ProtocolWindow::imprimirProtocolo()
{
    // The list is read again first, so the printed protocol shows the stored entries and not those
    // of the last refresh.
    monta();
    reporting::ReportKey key;
    key.numero = 134;
    key.nome = QStringLiteral("Relato");
    key.tituloPadrao = QStringLiteral("PROTOCOLO DE ENCAMINHAMENTO DE TERMOS");
    report::Report r = Protocols::relato(m_protocolo, m_entries);
    // montaCabecalho() supplies a whole new header, so the caption set by relato() is saved before
    // the replacement and put back after it.
    const QString caption = r.header.caption;
    r.header = reporting::montaCabecalho(m_db, key, session());
    r.header.caption = caption;
    report::showPreview(report::PreparedReport(std::move(r)), this);
}

// Works on the whole current protocol, not on the selected line. m_protocolo is kept, so the
// window stays on the same number and shows what is left.
void ProtocolWindow::excluiProtocolo()
{
    if (!tav::ask(QStringLiteral("Deseja realmente excluir registros do protocolo nº %1 ?").arg(m_protocolo)))
        return;
    QString error;
    if (!m_protocols.excluiProtocolo(m_protocolo, &error))
        tav::warn(error);
    monta();
}

ProtocolFilter ProtocolWindow::filtro() const
{
    ProtocolFilter f;
    f.protocolo = m_filters[0]->text();
    f.matricula = m_filters[1]->text();
    f.referencia = m_filters[2]->text();
    f.entreguePara = m_filters[3]->text();
    f.semEntrega = m_noDate[0]->isChecked();
    f.semAssina = m_noDate[1]->isChecked();
    f.semDevolve = m_noDate[2]->isChecked();
    f.semArquiva = m_noDate[3]->isChecked();
    return f;
}

// Runs on each keystroke in a filter box, so a bad filter opens no message box: its text is kept
// in the model's "erro" property instead.
void ProtocolWindow::filtrar()
{
    FilterStatement st;
    QString error;
    // A bad protocol number leaves the list empty until the box holds a valid one.
    const bool valid = Protocols::filtroGrade(filtro(), &st, &error);
    m_filtered->setProperty("erro", valid ? QString() : error);
    bool counted = false;
    m_total = valid ? m_protocols.contaFiltrados(st, &counted) : 0;
    m_filtered->setQuery({st.sql, st.binds});
    // The count is blank when the filter is invalid or the count failed, so a failure is not shown
    // as "0 registro(s)".
    m_filteredCount->setText(valid && counted ? QStringLiteral("%1 registro(s)").arg(m_total) : QString());
    grid::refit(m_filteredView);
}

void ProtocolWindow::imprimirFiltrados()
{
    bool ok = false;
    QString error;
    // The report reads the filtered rows with a call of its own, since the paged model need not
    // hold them all. Here an error is shown, as the user asked for the print.
    const QVector<ProtocolEntry> rows = m_protocols.filtrar(filtro(), &ok, &error);
    if (!ok) {
        tav::warn(error);
        return;
    }
    reporting::ReportKey key;
    key.numero = 134;
    key.nome = QStringLiteral("filtrados");
    key.tituloPadrao = QStringLiteral("SITUAÇÃO DOS PROTOCOLOS");
    reporting::previewRelatorio(m_db, session(), key, Protocols::filtrados(rows), this);
}

// The child widgets are destroyed by the base class, after this class's members are gone, so a
// handler running then would touch dead members. The focus connection is cut separately because
// its sender is the application and not a child of the window.
ProtocolWindow::~ProtocolWindow()
{
    // A field losing its focus while the window goes must not call back into it.
    disconnect(m_focusWatch);
    disconnectChildren(this);
}

} // namespace tav::terms
