/*
 * Delivers items of one kind to an employee through an entry tab, and lists the pending rows in a
 * second tab for filtering, correction and printing. Leaving the employee number loads m_emp;
 * leaving the code loads m_item, m_cas and m_limits, which the quantity rules then use. F3 runs
 * the checks named in m_spec, reads employee and item again and passes a DeliveryEntry to the
 * recorder. m_modo is "A" while an entry is open, and m_busy keeps the exit handlers from running
 * inside each other. The session carries employee, code and kind to and from the windows opened
 * here.
 */
#include "deliveries/windows/EmployeeDeliveryWindow.h"

#include "data/locations/LocationFilter.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "deliveries/rules/AvailableUnits.h"
#include "deliveries/windows/DeliveryReport.h"
#include "deliveries/windows/EntryParts.h"
#include "deliveries/windows/WindowParts.h"
#include "platform/Clock.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "shell/formats/FieldRules.h"
#include "shell/formats/Formats.h"
#include "shell/helpers/Biometric.h"
#include "shell/helpers/FieldExit.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/StockRefusalLog.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tav::deliveries {
using entry::parseNumber;
using entry::tell;
namespace {

// Quantities and values shown in the program's number format ("1,234.56").
QString moneyText(double v) { return fmt::number(v, 2); }

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    return l;
}

} // namespace

// desc.kind is dereferenced here and must not be null. m_pending is built from m_db, since the db
// parameter has already been moved from; m_db must therefore stay declared before m_pending in the
// class. build() comes before formCreate(), which already works on the widgets.
EmployeeDeliveryWindow::EmployeeDeliveryWindow(QSqlDatabase db, const DeliveryWindowSpec &desc, QWidget *parent)
    : QWidget(parent), m_db(std::move(db)), m_spec(desc), m_kind(*desc.kind), m_pending(m_db, *desc.kind)
{
    setObjectName(desc.name);
    setWindowTitle(desc.title);
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    formCreate();
}

EmployeeDeliveryWindow::~EmployeeDeliveryWindow()
{
    // Done in the destructor's body, while the members still exist. The child widgets go later, in
    // QWidget's destructor, when the members that the exit handlers use are already gone.
    entry::unhook(this);
}

// The slot is given by name and looked up at run time, so a misspelled one still compiles and the
// button then does nothing. With autoDefault off, QPushButton does not treat Enter as a click by
// itself, which leaves Enter to keyPressEvent for moving to the next field.
QPushButton *EmployeeDeliveryWindow::button(const QString &text, const char *slot)
{
    auto *b = new QPushButton(text, this);
    b->setAutoDefault(false);
    connect(b, SIGNAL(clicked()), this, slot);
    return b;
}

// Creates the widgets of both tabs and the two floating panels. The CA widgets and the Mv
// Pendências button exist only where the spec asks for them, so other methods test m_ca, m_eCA and
// m_btMv before use. Signals that run a query are connected after the widgets got their first
// values, which keeps building the window from reading the list.
void EmployeeDeliveryWindow::build()
{
    auto *root = new QVBoxLayout(this);
    auto *head = parts::heading(m_spec.header, this, 3);
    head->setAlignment(Qt::AlignCenter);
    root->addWidget(head);

    auto *bar = new QGroupBox(QStringLiteral("Botões de Acesso"), this);
    auto *barLay = new QGridLayout(bar);
    QList<QPushButton *> bs;
    bs << button(QStringLiteral("Nova matrícula (Shift)"), SLOT(novaMatricula()));
    bs << (m_btNovoItem = button(m_spec.newItemButton, SLOT(novoItem())));
    bs << (m_btEntrega = button(QStringLiteral("Entrega (F3)"), SLOT(entrega())));
    bs << (m_btRetorna = button(m_spec.returnButton, SLOT(retornaEstoque())));
    bs << button(QStringLiteral("Cancela (F7)"), SLOT(cancela()));
    bs << button(QStringLiteral("Procurar (F8)"), SLOT(procurar()));
    if (m_spec.hasMvPendencias)
        bs << (m_btMv = button(QStringLiteral("Mv Pendências (F9)"), SLOT(mvPendencias())));
    bs << (m_btTermo = button(QStringLiteral("Emite termo (F4)"), SLOT(emiteTermo())));
    bs << (m_btLeitor = button(QStringLiteral("F2"), SLOT(leitor())));
    bs << button(QStringLiteral("Fecha (F5)"), SLOT(close()));
    m_btLeitor->setObjectName(QStringLiteral("BitBtn1"));
    // Five buttons to a row: the eighth one (i = 7) lands in row 1, column 2.
    for (int i = 0; i < bs.size(); ++i)
        barLay->addWidget(bs[i], i / 5, i % 5);
    root->addWidget(bar);

    m_tabs = new QTabWidget(this);
    root->addWidget(m_tabs, 1);

    // Entry tab
    auto *entry = new QWidget;
    auto *entryLay = new QVBoxLayout(entry);
    auto *group = new QGroupBox(m_spec.entryGroup, entry);
    auto *gl = new QVBoxLayout(group);
    m_panel = new QFrame(group);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    auto *form = new QGridLayout(m_panel);
    int row = 0;
    m_matricula = new QLineEdit(m_panel);
    m_matricula->setObjectName(QStringLiteral("MaskEdit1"));
    m_matricula->setMaxLength(8);
    m_btEmpPicker = button(QStringLiteral("..."), SLOT(identificaEmpregado()));
    // button() needs a slot, so the one given above is a placeholder that is dropped again here.
    // The order matters: this call removes every connection from the button to this window, and
    // would take the lambda below with it if it came second. The same pair of steps is repeated
    // for the other buttons with a lambda.
    disconnect(m_btEmpPicker, nullptr, this, nullptr);
    // The picker receives the current number and hands back the chosen one through MatriculaAtual.
    // setText does not emit editingFinished, so identificaEmpregado has to be called by hand.
    connect(m_btEmpPicker, &QPushButton::clicked, this, [this] {
        session().MatriculaAtual = m_matricula->text();
        pickers::chooseEmployee(m_db, this);
        m_matricula->setText(session().MatriculaAtual);
        m_empGroup->show();
        identificaEmpregado();
    });
    m_btVencidos = button(QStringLiteral("Consulta itens vencidos"), SLOT(close()));
    disconnect(m_btVencidos, nullptr, this, nullptr);
    // The code is taken back from CodigoItemAtual as soon as openWindow returns, then loaded as if
    // it had been typed. An empty code makes edit2Exit return without doing anything.
    connect(m_btVencidos, &QPushButton::clicked, this, [this] {
        session().MatriculaAtual = m_matricula->text();
        session().TipoItemAtual = QString(m_kind.letter);
        openWindow(QStringLiteral("TForm121"));
        m_codigo->setText(session().CodigoItemAtual);
        edit2Exit();
    });
    m_nome = new QLabel(m_panel);
    m_nome->setObjectName(QStringLiteral("Label6"));
    form->addWidget(caption(QStringLiteral("Matricula"), m_panel), row, 0);
    auto *mrow = new QHBoxLayout;
    mrow->addWidget(m_matricula);
    mrow->addWidget(m_btEmpPicker);
    mrow->addWidget(m_btVencidos);
    mrow->addWidget(m_nome, 1);
    form->addLayout(mrow, row++, 1, 1, 3);

    m_codigo = new QLineEdit(m_panel);
    m_codigo->setObjectName(QStringLiteral("Edit2"));
    m_codigo->setMaxLength(8);
    auto *itemPicker = button(QStringLiteral("..."), SLOT(close()));
    disconnect(itemPicker, nullptr, this, nullptr);
    // The current code is saved in the session before preparaNovoItem clears the field, so the
    // picker can still start from it. The result is looked up in the catalogue first: when it is
    // not found, the code field stays empty and the entry stays open for another try.
    connect(itemPicker, &QPushButton::clicked, this, [this] {
        session().TipoItemAtual = QString(m_kind.letter);
        session().CodigoItemAtual = m_codigo->text();
        preparaNovoItem();
        pickers::chooseItem(m_db, QString(m_kind.letter), session().CodigoItemAtual, false, this);
        const ItemInfo it = carregaItem(m_db, m_kind, session().CodigoItemAtual);
        if (!it.found) {
            info(m_spec.pickerNotFound);
            return;
        }
        m_codigo->setText(it.codigo);
        m_itemNome->setText(it.nome);
        m_itemGroup->show();
        edit2Exit();
    });
    m_itemNome = new QLabel(m_panel);
    m_itemNome->setObjectName(QStringLiteral("Label12"));
    // The released quantity sits beside the item's name, where the row has room: in
    // the asset-number row it widened the form past a 1,100-px window.
    m_liberado = new QLabel(QStringLiteral("Status de liberado"), m_panel);
    m_liberado->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold"));
    m_liberado->hide();
    // Long names are cut at the window's edge rather than widening the form.
    for (QLabel *l : {m_nome, m_itemNome})
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    form->addWidget(caption(m_spec.codeCaption, m_panel), row, 0);
    auto *crow = new QHBoxLayout;
    crow->addWidget(m_codigo);
    crow->addWidget(itemPicker);
    crow->addWidget(m_itemNome, 1);
    crow->addWidget(m_liberado);
    form->addLayout(crow, row++, 1, 1, 3);

    m_local = new QComboBox(m_panel);
    m_local->setObjectName(QStringLiteral("DBLookupComboBox10"));
    m_local->setMinimumContentsLength(14);
    auto *locReg = button(QStringLiteral("..."), SLOT(close()));
    disconnect(locReg, nullptr, this, nullptr);
    connect(locReg, &QPushButton::clicked, this, [this] {
        openWindow(QStringLiteral("TForm125"));
        loadLocations();
    });
    // The registry is read once, while the window is being built, so the target window must be
    // registered before this one is created for its button to be usable.
    locReg->setEnabled(windowRegistry().contains(QStringLiteral("TForm125")));
    auto *locV = button(QStringLiteral("V"), SLOT(close()));
    disconnect(locV, nullptr, this, nullptr);
    connect(locV, &QPushButton::clicked, this, [this] {
        if (m_codigo->text().trimmed().isEmpty()) {
            info(QStringLiteral("Item não informado!"));
            return;
        }
        session().CodigoItemAtual = m_codigo->text();
        session().TipoItemAtual = QString(m_kind.letter);
        openWindow(QStringLiteral("TForm155"));
    });
    locV->setEnabled(windowRegistry().contains(QStringLiteral("TForm155")));
    // activated comes from a choice made by the user, not from setCurrentText. Code that changes
    // the location has to refresh the units itself, as edit2Exit does.
    connect(m_local, QOverload<int>::of(&QComboBox::activated), this, &EmployeeDeliveryWindow::localChanged);
    form->addWidget(caption(QStringLiteral("Local da armazenagem"), m_panel), row, 0);
    auto *lrow = new QHBoxLayout;
    lrow->addWidget(m_local, 1);
    lrow->addWidget(locReg);
    lrow->addWidget(locV);
    form->addLayout(lrow, row, 1);

    m_patrimonio = new QComboBox(m_panel);
    m_patrimonio->setObjectName(QStringLiteral("LMDComboBox1"));
    m_patrimonio->setEditable(true);
    m_patrimonio->setMinimumContentsLength(12);
    auto *assetSearch = button(QStringLiteral("?"), SLOT(procuraPatrimonio()));
    form->addWidget(caption(QStringLiteral("Patrimônio"), m_panel), row, 2);
    auto *prow = new QHBoxLayout;
    prow->addWidget(m_patrimonio, 1);
    prow->addWidget(assetSearch);
    form->addLayout(prow, row++, 3);
    helpers::onFieldExit(m_patrimonio, [this] { patrimonioExit(); });

    m_quantidade = new QLineEdit(QStringLiteral("1"), m_panel);
    m_quantidade->setObjectName(m_kind.letter == QChar('E') ? QStringLiteral("Edit7")
                                : m_kind.letter == QChar('F') ? QStringLiteral("Edit6") : QStringLiteral("Edit1"));
    connect(m_quantidade, &QLineEdit::editingFinished, this, &EmployeeDeliveryWindow::quantidadeExit);
    m_motivo = new QComboBox(m_panel);
    m_motivo->setObjectName(QStringLiteral("RxLookupEdit3"));
    m_motivo->setEditable(true);
    m_motivo->setInsertPolicy(QComboBox::NoInsert);
    m_motivo->setMinimumContentsLength(14);
    helpers::onFieldExit(m_motivo, [this] { motivoExit(); });
    m_btMotivo = button(QStringLiteral("..."), SLOT(close()));
    disconnect(m_btMotivo, nullptr, this, nullptr);
    connect(m_btMotivo, &QPushButton::clicked, this, [this] {
        openWindow(QStringLiteral("TForm14"));
        entry::refillReasons(m_motivo, motivos(m_db));
    });
    form->addWidget(caption(QStringLiteral("Qtdade entregue"), m_panel), row, 0);
    form->addWidget(m_quantidade, row, 1);
    form->addWidget(caption(QStringLiteral("Motivo"), m_panel), row, 2);
    auto *morow = new QHBoxLayout;
    morow->addWidget(m_motivo, 1);
    morow->addWidget(m_btMotivo);
    form->addLayout(morow, row++, 3);

    if (m_spec.hasCA) {
        m_ca = new QComboBox(m_panel);
        m_ca->setObjectName(QStringLiteral("ComboBox1"));
        m_ca->setEditable(true);
        m_ca->setInsertPolicy(QComboBox::NoInsert);
        m_ca->setMinimumContentsLength(22);
        m_ca->lineEdit()->installEventFilter(this); // the CA completion's keys
        helpers::onFieldExit(m_ca, [this] { caExit(); });
        form->addWidget(caption(QStringLiteral("C.A "), m_panel), row, 0);
        form->addWidget(m_ca, row++, 1, 1, 3);
    }
    // A typed date, as the clerk keys it: it may be left blank or hold a day that does
    // not exist, and the F3 checks say which.
    m_data = new QLineEdit(m_panel);
    m_data->setObjectName(QStringLiteral("DateEdit1"));
    // The character after the semicolon is the mask's blank, here a space. An untouched date
    // therefore shows a leading space, which is what the DataBranca check in entrega looks for.
    m_data->setInputMask(QStringLiteral("99/99/9999; "));
    m_data->setFixedWidth(m_data->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    m_hora = new QLineEdit(m_panel);
    m_hora->setObjectName(QStringLiteral("MaskEdit3"));
    m_hora->setInputMask(QStringLiteral("90:00;_"));
    form->addWidget(caption(QStringLiteral("Data da entrega"), m_panel), row, 0);
    form->addWidget(m_data, row, 1);
    form->addWidget(caption(QStringLiteral("Hora"), m_panel), row, 2);
    form->addWidget(m_hora, row++, 3);

    m_vida = new QLineEdit(m_panel);
    m_vida->setObjectName(QStringLiteral("Edit1"));
    m_vida->setValidator(nullptr);
    m_valordia = new QLineEdit(m_panel);
    m_valordiaLabel = caption(QStringLiteral("Vl diária"), m_panel);
    form->addWidget(caption(QStringLiteral("Vida útil"), m_panel), row, 0);
    form->addWidget(m_vida, row, 1);
    form->addWidget(m_valordiaLabel, row, 2);
    form->addWidget(m_valordia, row++, 3);

    m_devolver = entry::returnDate(QStringLiteral("DateEdit4"), QStringLiteral("  /  /    "), m_panel);
    // 30/12/1899 stands for "no return date". entrega passes the date on only when it is later
    // than this one.
    m_devolver->setDate(dataVazia());
    m_recibo = new QLineEdit(m_panel);
    m_recibo->setObjectName(QStringLiteral("Edit5"));
    fieldrules::limitToColumn(m_recibo, m_db, itemkind::delivery(m_kind).pendingTable, QStringLiteral("Recibo"));
    form->addWidget(caption(m_spec.returnCaption, m_panel), row, 0);
    form->addWidget(m_devolver, row, 1);
    form->addWidget(caption(QStringLiteral("Nº do Recibo de entrega"), m_panel), row, 2);
    form->addWidget(m_recibo, row++, 3);

    m_contrato = new QComboBox(m_panel);
    m_contrato->setObjectName(QStringLiteral("DBLookupComboBox2"));
    m_contrato->setMinimumContentsLength(20);
    m_btContrato = button(QStringLiteral("..."), SLOT(close()));
    disconnect(m_btContrato, nullptr, this, nullptr);
    connect(m_btContrato, &QPushButton::clicked, this, [this] {
        openWindow(QStringLiteral("TForm62"));
        fillContracts();
    });
    form->addWidget(caption(QStringLiteral("Contrato"), m_panel), row, 0);
    auto *ktrow = new QHBoxLayout;
    ktrow->addWidget(m_contrato, 1);
    ktrow->addWidget(m_btContrato);
    form->addLayout(ktrow, row++, 1, 1, 3);
    auto *note = new QLabel(m_spec.note, m_panel);
    note->setStyleSheet(QStringLiteral("color: red"));
    form->addWidget(note, row++, 0, 1, 4);
    // At its own height from the top: stretched, its rows spread out while the groups
    // below are hidden and closed up when they appear, moving every field.
    gl->addWidget(m_panel, 0, Qt::AlignTop);

    auto *infoRow = new QHBoxLayout;
    m_itemGroup = new QGroupBox(m_spec.itemGroup, group);
    m_itemGroup->setObjectName(QStringLiteral("GroupBox4"));
    auto *ig = new QFormLayout(m_itemGroup);
    m_estoque = new QLabel(m_itemGroup);
    m_itemCodigo = new QLabel(m_itemGroup);
    m_uso = new QLabel(m_itemGroup);
    m_unidade = new QLabel(m_itemGroup);
    m_limite = new QLabel(m_itemGroup);
    m_periodo = new QLabel(m_itemGroup);
    m_entregas = new QLabel(m_itemGroup);
    ig->addRow(m_spec.stockCaption, m_estoque);
    ig->addRow(QStringLiteral("Código"), m_itemCodigo);
    ig->addRow(QStringLiteral("Uso"), m_uso);
    ig->addRow(QStringLiteral("Unidade"), m_unidade);
    ig->addRow(QStringLiteral("Limite"), m_limite);
    ig->addRow(QStringLiteral("Periodicidade"), m_periodo);
    ig->addRow(QStringLiteral("Entregas"), m_entregas);
    m_empGroup = new QGroupBox(QStringLiteral("Informações do empregado"), group);
    m_empGroup->setObjectName(QStringLiteral("GroupBox5"));
    auto *eg = new QVBoxLayout(m_empGroup);
    m_empInfo = new QLabel(m_empGroup);
    m_empInfo->setTextFormat(Qt::PlainText);
    m_empInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    eg->addWidget(m_empInfo);
    m_histGroup = new QGroupBox(QStringLiteral("Histórico do item para o empregado"), group);
    m_histGroup->setObjectName(QStringLiteral("GroupBox6"));
    auto *hg = new QVBoxLayout(m_histGroup);
    // Six columns with CA, four without; verHistorico builds its cells by the same flag and in the
    // same order, so both places change together.
    m_hist = new QTableWidget(0, m_spec.hasCA ? 6 : 4, m_histGroup);
    QStringList hh{QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Qtd"), QStringLiteral("Descrição")};
    if (m_spec.hasCA)
        hh << QStringLiteral("CA") << QStringLiteral("Dt Vcto CA");
    m_hist->setHorizontalHeaderLabels(hh);
    m_hist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_hist->verticalHeader()->hide();
    m_hist->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    hg->addWidget(m_hist);
    infoRow->addWidget(m_itemGroup);
    infoRow->addWidget(m_empGroup);
    infoRow->addWidget(m_histGroup, 1);
    gl->addLayout(infoRow);
    entryLay->addWidget(group);
    // In a short embedded area the entry scrolls instead of squeezing its fields.
    auto *entryScroll = new QScrollArea;
    entryScroll->setWidget(entry);
    entryScroll->setWidgetResizable(true);
    entryScroll->setFrameShape(QFrame::NoFrame);
    m_tabs->addTab(entryScroll, QStringLiteral("Entregas"));

    // List tab
    auto *list = new QWidget;
    auto *ll = new QVBoxLayout(list);
    auto *lg = new QGroupBox(m_spec.listGroup, list);
    auto *lgl = new QVBoxLayout(lg);
    auto *filters = new QGridLayout;
    m_de = new QDateEdit(lg);
    m_ate = new QDateEdit(lg);
    for (QDateEdit *d : {m_de, m_ate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setDate(tav::today());
    }
    m_todas = new QCheckBox(QStringLiteral("Todas"), lg);
    m_todas->setChecked(true);
    m_fMatricula = new QLineEdit(lg);
    m_fCodigo = new QLineEdit(lg);
    m_fPatrimonio = new QLineEdit(lg);
    m_fLocal = new QLineEdit(lg);
    m_fMatricula->setObjectName(QStringLiteral("Edit3"));
    m_fCodigo->setObjectName(QStringLiteral("Edit4"));
    filters->addWidget(caption(QStringLiteral("Período de entrega"), lg), 0, 0);
    auto *per = new QHBoxLayout;
    per->addWidget(m_de);
    per->addWidget(new QLabel(QStringLiteral("a"), lg));
    per->addWidget(m_ate);
    per->addWidget(m_todas);
    filters->addLayout(per, 0, 1);
    filters->addWidget(caption(QStringLiteral("Matrícula"), lg), 0, 2);
    filters->addWidget(m_fMatricula, 0, 3);
    filters->addWidget(caption(QStringLiteral("Código item"), lg), 0, 4);
    filters->addWidget(m_fCodigo, 0, 5);
    filters->addWidget(caption(QStringLiteral("Patrimônio"), lg), 1, 2);
    filters->addWidget(m_fPatrimonio, 1, 3);
    filters->addWidget(caption(QStringLiteral("Local de armazenagem"), lg), 1, 4);
    filters->addWidget(m_fLocal, 1, 5);
    auto *lb = new QHBoxLayout;
    lb->addWidget(button(QStringLiteral("Limpa filtro"), SLOT(limpaFiltro())));
    lb->addWidget(button(QStringLiteral("Relação de entregas"), SLOT(relacaoDeEntregas())));
    lb->addStretch();
    filters->addLayout(lb, 1, 0, 1, 2);
    lgl->addLayout(filters);
    auto *hint = new QLabel(m_spec.hint, lg);
    hint->setStyleSheet(QStringLiteral("color: navy"));
    lgl->addWidget(hint);
    m_grid = new QTableView(lg);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new PagedQueryModel(m_db, 100, this);
    m_grid->setModel(m_model);
    // Column 6 is the item's description in the order of the headers set by filtro; it takes the
    // spare width.
    grid::apply(m_grid, {.stretchColumn = 6});
    lgl->addWidget(m_grid, 1);
    ll->addWidget(lg);
    m_tabs->addTab(list, m_spec.listTab);

    // The dates can be edited only while "Todas" is off. Without liveFilter the switch changes no
    // rows at once; the list is read again by the other actions that call filtro or limpaFiltro.
    connect(m_todas, &QCheckBox::toggled, this, [this](bool on) {
        m_de->setEnabled(!on);
        m_ate->setEnabled(!on);
        if (m_spec.liveFilter)
            filtro();
    });
    // With a live filter the text fields read the list again at each change, while the dates wait
    // until their editing is finished, so a half-typed date starts no query.
    if (m_spec.liveFilter) {
        for (QLineEdit *e : {m_fMatricula, m_fCodigo, m_fPatrimonio, m_fLocal})
            connect(e, &QLineEdit::textChanged, this, &EmployeeDeliveryWindow::filtro);
        for (QDateEdit *d : {m_de, m_ate})
            connect(d, &QDateEdit::editingFinished, this, &EmployeeDeliveryWindow::filtro);
    }
    // A double click opens the CA correction for that row. The row is read again by its contador,
    // so the panel shows what the database holds now and not what the list showed. The narrowest
    // scope is preselected each time, so a wider choice made earlier does not carry over.
    if (m_spec.hasCA)
        connect(m_grid, &QTableView::doubleClicked, this, [this] {
            const int n = selectedContador();
            if (n <= 0)
                return;
            const PendingRow r = m_pending.linha(n);
            m_caEdit->setText(r.ca);
            m_caDate->setDate(r.dtVenceCA.isValid() ? r.dtVenceCA : dataVazia());
            m_caSel->setChecked(true);
            m_caPanel->show();
            m_caPanel->raise();
        });

    // CA correction panel
    if (m_spec.hasCA) {
        m_caPanel = new QFrame(this);
        m_caPanel->setFrameShape(QFrame::Box);
        m_caPanel->setAutoFillBackground(true);
        auto *cl = new QGridLayout(m_caPanel);
        cl->addWidget(new QLabel(QStringLiteral("ALTERA CA E DATA DE VALIDADE"), m_caPanel), 0, 0, 1, 2);
        m_caEdit = new QLineEdit(m_caPanel);
        m_caEdit->setObjectName(QStringLiteral("Edit6"));
        m_caDate = new QDateEdit(m_caPanel);
        m_caDate->setCalendarPopup(true);
        m_caDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // QDateEdit shows its special text when the date equals the minimum. With the minimum at
        // 30/12/1899, a row without validity appears blank although the editor holds a date.
        m_caDate->setMinimumDate(dataVazia());
        m_caDate->setSpecialValueText(QStringLiteral("  /  /    ")); // no validity: blank
        cl->addWidget(new QLabel(QStringLiteral("CA"), m_caPanel), 1, 0);
        cl->addWidget(m_caEdit, 1, 1);
        cl->addWidget(new QLabel(QStringLiteral("Validade"), m_caPanel), 2, 0);
        cl->addWidget(m_caDate, 2, 1);
        m_caSel = new QRadioButton(QStringLiteral("Alterar somente no selecionado"), m_caPanel);
        m_caSem = new QRadioButton(QStringLiteral("Alterar em todos do mesmo código que estão sem CA"), m_caPanel);
        m_caTodos = new QRadioButton(QStringLiteral("Alterar em todos do mesmo código que estão com e sem CA"), m_caPanel);
        m_caSel->setChecked(true);
        cl->addWidget(m_caSel, 3, 0, 1, 2);
        cl->addWidget(m_caSem, 4, 0, 1, 2);
        cl->addWidget(m_caTodos, 5, 0, 1, 2);
        auto *cb = new QHBoxLayout;
        auto *aceitar = button(QStringLiteral("Aceitar"), SLOT(corrigeCA()));
        auto *fecha = button(QStringLiteral("Fecha sem gravar"), SLOT(close()));
        disconnect(fecha, nullptr, this, nullptr);
        connect(fecha, &QPushButton::clicked, m_caPanel, &QWidget::hide);
        cb->addWidget(aceitar);
        cb->addWidget(fecha);
        cl->addLayout(cb, 6, 0, 1, 2);
        // The panel belongs to no layout: it floats over the tabs at a fixed place, so it must be
        // given its size here.
        m_caPanel->adjustSize();
        m_caPanel->move(60, 160);
        m_caPanel->hide();
    }

    // Edit of a pending row (F12)
    m_editPanel = new QFrame(this);
    m_editPanel->setFrameShape(QFrame::Box);
    m_editPanel->setAutoFillBackground(true);
    auto *el = new QGridLayout(m_editPanel);
    el->addWidget(new QLabel(m_kind.letter == QChar('E') ? QStringLiteral("ALTERA INFORAMÇÕES DE REGISTRO")
                                                         : QStringLiteral("ALTERA INFORMAÇÕES DE REGISTRO"),
                             m_editPanel),
                  0, 0, 1, 2);
    m_eTitulo = new QLabel(m_editPanel);
    el->addWidget(m_eTitulo, 1, 0, 1, 2);
    m_eData = new QDateEdit(m_editPanel);
    m_eDevolver = new QDateEdit(m_editPanel);
    for (QDateEdit *d : {m_eData, m_eDevolver}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setMinimumDate(dataVazia());
    }
    m_eDevolver->setSpecialValueText(QStringLiteral("  /  /    "));
    m_eHora = new QLineEdit(m_editPanel);
    m_eHora->setInputMask(QStringLiteral("90:00;_"));
    m_eRecibo = new QLineEdit(m_editPanel);
    m_ePatrimonio = new QComboBox(m_editPanel);
    m_ePatrimonio->setMinimumContentsLength(12);
    int er = 2;
    el->addWidget(new QLabel(QStringLiteral("Data da entrega"), m_editPanel), er, 0);
    el->addWidget(m_eData, er++, 1);
    el->addWidget(new QLabel(QStringLiteral("Hora"), m_editPanel), er, 0);
    el->addWidget(m_eHora, er++, 1);
    el->addWidget(new QLabel(QStringLiteral("Recibo"), m_editPanel), er, 0);
    el->addWidget(m_eRecibo, er++, 1);
    el->addWidget(new QLabel(QStringLiteral("Data p/ devolver"), m_editPanel), er, 0);
    el->addWidget(m_eDevolver, er++, 1);
    el->addWidget(new QLabel(QStringLiteral("Patrimônio"), m_editPanel), er, 0);
    el->addWidget(m_ePatrimonio, er++, 1);
    if (m_spec.hasCA) {
        m_eCA = new QLineEdit(m_editPanel);
        m_eDtCA = new QDateEdit(m_editPanel);
        m_eDtCA->setCalendarPopup(true);
        m_eDtCA->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        m_eDtCA->setMinimumDate(dataVazia());
        m_eDtCA->setSpecialValueText(QStringLiteral("  /  /    "));
        el->addWidget(new QLabel(QStringLiteral("CA"), m_editPanel), er, 0);
        el->addWidget(m_eCA, er++, 1);
        el->addWidget(new QLabel(QStringLiteral("Dt validade CA"), m_editPanel), er, 0);
        el->addWidget(m_eDtCA, er++, 1);
    }
    auto *efecha = new QPushButton(QStringLiteral("Fecha"), m_editPanel);
    efecha->setAutoDefault(false);
    // "Fecha" in this panel also saves. It starts from m_editing, the row as alteraRegistro read
    // it, so columns the panel does not show keep their values when the whole row is written back.
    connect(efecha, &QPushButton::clicked, this, [this] {
        PendingRow r = m_editing;
        r.data = m_eData->date();
        // The mask gives hours and minutes; the seconds are added to fit the format, "14:30"
        // becoming "14:30:00". A blank or impossible time falls back to the one the row had, so
        // the time cannot be removed here.
        r.hora = QTime::fromString(m_eHora->text() + QStringLiteral(":00"), QStringLiteral("hh:mm:ss"));
        if (!r.hora.isValid())
            r.hora = m_editing.hora;
        r.recibo = m_eRecibo->text();
        // The blank date becomes null, except for kind E, where the next step turns it back into
        // 30/12/1899. A blank return date is thus written as that day for E and as null for the
        // other kinds.
        r.dtDevolver = m_eDevolver->date() > dataVazia() ? m_eDevolver->date() : QDate();
        if (m_kind.letter == QChar('E') && !r.dtDevolver.isValid())
            r.dtDevolver = dataVazia();
        r.patrimonio = m_ePatrimonio->currentText().trimmed();
        // The CA editors exist only with hasCA. Unlike the return date, a blank validity is passed
        // on as 30/12/1899 and not as null.
        if (m_eCA) {
            r.ca = m_eCA->text().trimmed();
            r.dtVenceCA = m_eDtCA->date();
        }
        const RecordResult res = m_pending.alteraLinha(r);
        if (!res.ok())
            warn(res.message);
        m_editPanel->hide();
        if (m_spec.liveFilter || !res.ok())
            filtro();
    });
    el->addWidget(efecha, er, 0, 1, 2);
    m_editPanel->adjustSize();
    m_editPanel->move(80, 140);
    m_editPanel->hide();

    connect(m_matricula, &QLineEdit::editingFinished, this, &EmployeeDeliveryWindow::identificaEmpregado);
    connect(m_codigo, &QLineEdit::editingFinished, this, &EmployeeDeliveryWindow::edit2Exit);
    // The filter catches the focus entering the code field, for which QLineEdit has no signal;
    // eventFilter then runs edit2Enter.
    m_codigo->installEventFilter(this);
    helpers::onFieldExit(m_local, [this] { localChanged(); });

    m_btTermo->setEnabled(windowRegistry().contains(QStringLiteral("TForm67")));
    m_btRetorna->setEnabled(windowRegistry().contains(QStringLiteral("TForm100")));
    if (m_btMv)
        m_btMv->setEnabled(windowRegistry().contains(QStringLiteral("TForm75")));
    m_btVencidos->setEnabled(windowRegistry().contains(QStringLiteral("TForm121")));
    m_btMotivo->setEnabled(windowRegistry().contains(QStringLiteral("TForm14")));
    resize(1100, 720);
}

// Applies the session's lock and reader settings to the widgets; it runs at construction and again
// after the term window, so it must stay repeatable. Any value of trav_entr other than "S", an
// empty one included, is written back as "N". When locked, the number field is yellow and
// read-only and the picker is off, which leaves the biometric reader as the source of the
// employee.
void EmployeeDeliveryWindow::formCreate()
{
    Session &s = session();
    if (s.parametros.trav_entr != QLatin1String("S"))
        s.parametros.trav_entr = QStringLiteral("N");
    const bool locked = s.parametros.trav_entr == QLatin1String("S");
    m_matricula->setReadOnly(locked);
    m_matricula->setStyleSheet(locked ? QStringLiteral("background: yellow") : QStringLiteral("background: silver"));
    m_btEmpPicker->setEnabled(!locked);
    m_btLeitor->setVisible(s.leitorBiometrico());
}

// The first showing sets the starting state and fills the lists; later ones, such as a restore
// after minimising, return early so that an open entry is not lost. limpaFiltro comes last because
// it runs the list's first query.
void EmployeeDeliveryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_firstShow.once())
        return;
    m_itemGroup->hide();
    m_empGroup->hide();
    m_histGroup->hide();
    m_panel->hide();
    m_btEntrega->setEnabled(false);
    // Opens on the pending list; "Nova matrícula" brings the entry tab forward.
    m_tabs->setCurrentIndex(1);
    m_btContrato->setEnabled(session().direitos.granted(QStringLiteral("VerCadastC"))
                             && windowRegistry().contains(QStringLiteral("TForm62")));
    m_btNovoItem->setFocus();
    const QStringList reasons = motivos(m_db);
    entry::fillReasons(m_motivo, reasons, session().parametros.MotivoPadrao);
    fillContracts();
    FiltraLocaisPermitidos(m_db);
    loadLocations();
    limpaFiltro();
}

// Refills the box and keeps the current choice where it still exists. Filling an empty box selects
// its first entry, and setCurrentText ignores an unknown text in a box that is not editable, so a
// location that has disappeared ends as the first of the list and not as a blank.
void EmployeeDeliveryWindow::loadLocations()
{
    const QString cur = m_local->currentText();
    m_local->clear();
    m_local->addItems(LocationFilter::visibleLocations(m_db));
    if (!cur.isEmpty())
        m_local->setCurrentText(cur);
}

// The text shows code and description, while the item data holds the bare code, which is what
// entrega records. The first entry is empty and means no contract; it is also the fallback when
// the earlier choice is no longer in the list.
void EmployeeDeliveryWindow::fillContracts()
{
    const QString cur = m_contrato->currentData().toString();
    m_contrato->clear();
    m_contrato->addItem(QString(), QString());
    for (const auto &[k, d] : contratos(m_db))
        m_contrato->addItem(k + QStringLiteral("  ") + d, k);
    const int i = m_contrato->findData(cur);
    m_contrato->setCurrentIndex(i < 0 ? 0 : i);
}

void EmployeeDeliveryWindow::keyPressEvent(QKeyEvent *event)
{
    const bool misc = m_kind.letter == QChar('I');
    switch (event->key()) {
    case Qt::Key_Shift: {
        // Not while typing: a capital letter in a field would drop the entry.
        QWidget *f = focusWidget();
        const bool typing = qobject_cast<QLineEdit *>(f) || (qobject_cast<QComboBox *>(f) && static_cast<QComboBox *>(f)->isEditable());
        if (!misc && !typing)
            novaMatricula();
        return;
    }
    case Qt::Key_Insert: novoItem(); return;
    case Qt::Key_F2:
        // The key follows the button, which formCreate hides when the session has no reader.
        if (m_btLeitor->isVisible()) {
            if (misc)
                novaMatricula();
            else
                leitor();
        }
        return;
    case Qt::Key_F3: entrega(); return;
    case Qt::Key_F4: emiteTermo(); return;
    case Qt::Key_F5: close(); return;
    case Qt::Key_F6: retornaEstoque(); return;
    case Qt::Key_F7: cancela(); return;
    case Qt::Key_F8: procurar(); return;
    case Qt::Key_F9:
        if (!misc)
            mvPendencias();
        return;
    case Qt::Key_F12: alteraRegistro(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Watches the code field and the CA box's line edit. The focus event is observed and passed on; a
// key that the CA completion has handled is swallowed with true, otherwise the line edit would
// insert it a second time. m_ca is tested first because kinds without CA have no such box.
bool EmployeeDeliveryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == m_codigo)
        edit2Enter();
    if (m_ca && watched == m_ca->lineEdit() && event->type() == QEvent::KeyPress
        && entry::completeCa(m_ca, m_cas, static_cast<QKeyEvent *>(event), false))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Opens an entry for another employee, with number and code both empty. Clearing m_identificado
// matters in locked mode: until the reader identifies someone, identificaEmpregado accepts no
// number. Kind F keeps its date here; edit2Exit sets it once an item is loaded.
void EmployeeDeliveryWindow::novaMatricula()
{
    m_modo = QStringLiteral("A");
    m_tabs->setCurrentIndex(0);
    m_panel->show();
    m_codigo->setEnabled(true);
    m_itemGroup->hide();
    m_empGroup->hide();
    m_btEntrega->setEnabled(true);
    m_codigo->clear();
    if (m_kind.letter == QChar('E'))
        m_recibo->clear();
    m_itemNome->clear();
    m_entregas->clear();
    m_nome->clear();
    m_matricula->clear();
    m_identificado.clear();
    if (m_kind.letter != QChar('F'))
        m_data->setText(fmt::date(tav::today()));
    m_valordia->hide();
    m_valordiaLabel->hide();
    m_matricula->setFocus();
}

// The mode is set here and not in preparaNovoItem because cancela calls that method too, right
// after resetEntry has closed the entry; setting "A" there would open it again.
void EmployeeDeliveryWindow::novoItem()
{
    m_modo = QStringLiteral("A");
    preparaNovoItem();
    m_codigo->setFocus();
}

// Clears the item and keeps the employee, so several items can go to one person in a row. The
// number is put back from the session, or from m_identificado in locked mode, and then identified
// again.
void EmployeeDeliveryWindow::preparaNovoItem()
{
    m_tabs->setCurrentIndex(0);
    m_panel->show();
    m_codigo->setEnabled(true);
    m_itemGroup->hide();
    m_empGroup->show();
    m_patrimonio->clearEditText();
    m_btEntrega->setEnabled(true);
    // In locked mode the employee is the one this window's reader identified, never
    // one another window left in MatriculaAtual.
    const bool locked = session().parametros.trav_entr == QLatin1String("S");
    // The code goes first: the item being dropped is not checked again for the employee.
    m_codigo->clear();
    m_matricula->setText(locked ? m_identificado : session().MatriculaAtual);
    // Eight zeros count as no employee, as they do in entrega's Matricula check. The emptied field
    // makes identificaEmpregado return at once, without a "not found" message.
    if (m_matricula->text() == QLatin1String("00000000"))
        m_matricula->clear();
    identificaEmpregado();
    if (m_kind.letter == QChar('E'))
        m_recibo->clear();
    m_entregas->clear();
    m_data->setText(fmt::date(tav::today()));
    m_valordia->hide();
    m_valordiaLabel->hide();
    m_hora->setText(tav::now().time().toString(QStringLiteral("hh:mm")));
}

// Takes over the employee found by the reader. m_identificado must be set before
// identificaEmpregado runs, in the padded form it compares with: in locked mode a number that
// differs from it is cleared. "42" is stored as "00000042".
void EmployeeDeliveryWindow::aceitaEmpregadoDoLeitor(const QString &matricula)
{
    session().MatriculaAtual = matricula;
    m_identificado = padCode(matricula);
    m_matricula->setText(matricula);
    identificaEmpregado();
}

// novaMatricula comes first because it clears the previous employee and m_identificado. The reader
// leaves the number it found in MatriculaAtual, which is read only when the identification returns
// true.
void EmployeeDeliveryWindow::leitor()
{
    novaMatricula();
    if (m_kind.letter == QChar('E'))
        session().MatriculaAtual.clear();
    if (!session().leitorBiometrico())
        return;
    if (IdentificacaoBiometrica(m_db, m_spec.biometricNotFound, m_reader))
        aceitaEmpregadoDoLeitor(session().MatriculaAtual);
}

// Pads the number, loads the employee into m_emp and fills the labels. m_busy is set and released
// by hand rather than with entry::Busy, because it must be down again before edit2Exit at the end:
// that method returns at once while it is set. A new return path in between has to release it too,
// or the exit handlers stop working.
void EmployeeDeliveryWindow::identificaEmpregado()
{
    if (m_busy || m_matricula->text().trimmed().isEmpty())
        return;
    m_busy = true;
    const QString mat = padCode(m_matricula->text());
    const bool locked = session().parametros.trav_entr == QLatin1String("S");
    if (locked && mat != m_identificado) {
        // Only the reader sets the employee here.
        m_matricula->clear();
        m_busy = false;
        return;
    }
    session().MatriculaAtual = mat;
    m_matricula->setText(mat);
    m_emp = carregaEmpregado(m_db, mat);
    if (m_emp.found) {
        // Also kept while unlocked, so a later preparaNovoItem in locked mode puts back the last
        // employee accepted in this window.
        m_identificado = mat;
        m_nome->setText(m_emp.nome);
        // The employee's own contract is only a proposal; entrega records whatever the box holds
        // by then.
        entry::selectContract(m_contrato, m_emp.contrato);
        // The call with nine strings fills %1 to %9 and leaves %10, the position, to the second
        // call.
        m_empInfo->setText(QStringLiteral("Nº Calça: %1   Nº Camisa: %2   Nº Bota: %3\nJaleco/Guarda pó: %4   Macacão: %5\n"
                                          "Altura: %6 m   Peso: %7 Kg\n%8: %9\nCargo: %10")
                               .arg(m_emp.ncalca, m_emp.ncamisa, m_emp.nbota, m_emp.guardapo, m_emp.macacao,
                                    fmt::number(m_emp.altura, 2), fmt::number(m_emp.peso, 1),
                                    m_spec.sectorCaption, m_emp.setor)
                               .arg(m_emp.cargo));
        m_empGroup->show();
        // A dismissed employee brings a warning and the entry goes on; the result is not tested
        // here.
        tell(empregadoDemitido(m_emp));
        verHistorico();
    } else {
        error(QStringLiteral("Empregado não encontrado"));
        m_empGroup->hide();
        m_histGroup->hide();
        m_busy = false;
        novaMatricula();
        return;
    }
    m_busy = false;
    // Blocks, kit membership and limits depend on the employee, so a code already in the field is
    // checked again when the number changes. preparaNovoItem avoids this by emptying the code
    // first.
    if (!m_codigo->text().trimmed().isEmpty())
        edit2Exit();
}

// Runs as the code field gets the focus and drops what belonged to the former item: units, CA
// choices and the released quantity. m_cas is reset together with the box because entrega uses the
// box's index to look into it. Without an employee the focus goes back to the number, since the
// item's rules need one.
void EmployeeDeliveryWindow::edit2Enter()
{
    if (m_busy)
        return;
    m_histGroup->hide();
    m_itemGroup->hide();
    if (m_ca) {
        m_ca->clear();
        m_cas = CaList();
    }
    if (m_kind.letter == QChar('E'))
        m_motivo->setCurrentIndex(-1);
    m_liberado->hide();
    m_patrimonio->clear();
    if (m_kind.letter != QChar('F'))
        m_itemNome->clear();
    m_valordia->hide();
    m_valordiaLabel->hide();
    if (m_matricula->text().trimmed().isEmpty())
        m_matricula->setFocus();
}

// Used after a refused code. Resetting m_item also resets its found flag, on which quantidadeExit
// and listaPatrimonios return early, so no quantity is checked and no units are listed for the
// refused item.
void EmployeeDeliveryWindow::clearItem(bool focusCode)
{
    m_itemGroup->hide();
    m_histGroup->hide();
    m_codigo->clear();
    m_itemNome->clear();
    if (m_kind.letter == QChar('E'))
        m_recibo->clear();
    if (m_kind.letter != QChar('E'))
        m_liberado->hide();
    m_valordia->hide();
    m_valordiaLabel->hide();
    m_item = ItemInfo();
    if (focusCode)
        m_codigo->setFocus();
}

// Loads and checks the item, then fills what depends on it in order: location, labels, history, CA
// choices, units and limits. It uses m_emp, so the employee should be identified first. Code that
// sets the field calls this method itself, because setText does not emit editingFinished.
void EmployeeDeliveryWindow::edit2Exit()
{
    if (m_busy || m_codigo->text().trimmed().isEmpty())
        return;
    // Holds m_busy until the method returns. A message box takes the focus from the code field,
    // which can emit editingFinished again and would start this method inside itself; clearItem's
    // setFocus would likewise run edit2Enter.
    const entry::Busy done(m_busy);
    m_valordia->hide();
    m_valordiaLabel->hide();
    // From here on the field holds the padded code, "123" becoming "00000123"; the catalogue read
    // and verHistorico rely on it.
    m_codigo->setText(padCode(m_codigo->text()));
    session().CodigoItemAtual = m_codigo->text();
    m_item = carregaItem(m_db, m_kind, m_codigo->text());
    // The list is built in full before the loop starts, so all three entries are evaluated even
    // when the first refuses. That is why the last two test found themselves: without it they
    // would query for an item that does not exist. The first refusal is shown, the item is cleared
    // and the rest of the method is skipped.
    for (const Outcome &o : {itemCadastrado(m_kind, m_item),
                             m_item.found ? itemBloqueado(m_db, m_kind, m_item.codigo, m_matricula->text()) : Outcome::pass(),
                             m_item.found ? somenteKit(m_db, m_kind, m_emp, m_item.codigo) : Outcome::pass()}) {
        if (o.refused()) {
            tell(o);
            clearItem(true);
            return;
        }
    }
    m_itemNome->setText(m_item.nome);
    // The item's usual location is chosen before listaPatrimonios runs, since the units are listed
    // for the location in the box. A location that is not in the box changes nothing.
    if (!m_item.localizacao.isEmpty())
        m_local->setCurrentText(m_item.localizacao);
    m_itemGroup->show();
    // Date and time start afresh with each item, so a value typed before the code is replaced.
    m_data->setText(fmt::date(tav::today()));
    m_hora->setText(tav::now().time().toString(QStringLiteral("hh:mm")));
    m_estoque->setText(moneyText(m_item.quantidade));
    m_itemCodigo->setText(m_item.codigo);
    m_uso->setText(m_item.uso);
    m_unidade->setText(m_item.unidade);
    if (m_spec.hasDailyValue && m_item.valordia > 0) {
        m_valordia->setText(fmt::number(m_item.valordia, 2, false)); // typed over: no thousands
        m_valordia->show();
        m_valordiaLabel->show();
    }
    verHistorico();
    m_entregas->clear();
    if (m_ca) {
        m_cas = listaCA(m_db, m_item);
        m_ca->clear();
        for (const CaChoice &c : m_cas.choices)
            m_ca->addItem(c.text);
        // The edit text is set after the index, because selecting an entry overwrites the text.
        // With no default the index is -1 and the text empty.
        m_ca->setCurrentIndex(m_cas.defaultIndex);
        m_ca->setEditText(m_cas.boxText);
    }
    listaPatrimonios();
    session().GrupoCargoAtual.clear();
    // The limits come from the catalogue unless the group of the employee's position has its own.
    // The life is shown in an editable field and recorded from there, while limit and period are
    // used straight from m_limits by quantidadeExit.
    m_limits = limiteGrupoCargo(m_db, m_kind, m_item, m_emp.cargo);
    session().GrupoCargoAtual = m_limits.grupo;
    m_vida->setText(QString::number(m_limits.vidaUtil));
    m_limite->setText(moneyText(m_limits.limite));
    m_periodo->setText(m_limits.periodo);
}

// Shows what the employee already received of this item, plus the open releases. It is called when
// either half of the pair changes, so one may still be empty: without a code there is no query and
// both the table and the label are hidden. An empty number leaves the session's employee as it
// was.
void EmployeeDeliveryWindow::verHistorico()
{
    const QString mat = m_matricula->text();
    const QString code = m_codigo->text();
    session().MatriculaAtual = mat.isEmpty() ? session().MatriculaAtual : mat;
    QString err;
    const QVector<HistoryRow> rows = code.isEmpty() ? QVector<HistoryRow>() : m_pending.historico(mat, code, &err);
    if (!err.isEmpty())
        error(err);
    m_hist->setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const HistoryRow &h = rows[i];
        QStringList cells{shownDate(h.data), h.hora.toString(QStringLiteral("hh:mm")),
                          moneyText(h.quantidade), h.tipo.trimmed()};
        if (m_spec.hasCA)
            cells << h.ca << shownDate(h.dtVenceCA);
        for (int c = 0; c < cells.size(); ++c)
            m_hist->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    m_histGroup->setVisible(!rows.isEmpty());
    // textoLiberado gives an empty text for zero and for a failed read, and an empty text hides
    // the label; 3 gives "Liberado 3 para o empregado".
    const QString lib = code.isEmpty() ? QString() : textoLiberado(quantidadeLiberada(m_db, m_kind, mat, code));
    m_liberado->setText(lib);
    m_liberado->setVisible(!lib.isEmpty());
}

// Offers the free units of the item at the chosen location. Filling an empty box selects its first
// entry, so the index is put back to -1: a unit must be picked and never goes out by default. The
// number of entries also matters later, as entrega asks about a missing asset number according to
// it.
void EmployeeDeliveryWindow::listaPatrimonios()
{
    m_patrimonio->clear();
    if (!m_item.found)
        return;
    m_patrimonio->addItems(patrimoniosDisponiveis(m_db, m_kind, UnitFilter(m_item.codigo, m_local->currentText())));
    m_patrimonio->setCurrentIndex(-1);
    m_patrimonio->clearEditText();
}

void EmployeeDeliveryWindow::localChanged()
{
    if (m_kind.letter != QChar('I') || !m_local->hasFocus())
        listaPatrimonios();
}

// Applies the stock and limit rules to the typed quantity. saldoTotal decides and this method
// carries out its flags in a fixed order: refocus and an invalid text end it, the individual-asset
// notice may come in addition, and the limit check comes last. Without a loaded item there is
// nothing to compare with.
void EmployeeDeliveryWindow::quantidadeExit()
{
    if (m_busy || !m_item.found)
        return;
    const entry::Busy done(m_busy);
    const QuantityCheck c = saldoTotal(m_kind, m_quantidade->text(), !m_patrimonio->currentText().trimmed().isEmpty(),
                                       m_item.quantidade);
    if (c.refocus) {
        tell(c.outcome);
        m_quantidade->setText(c.fieldText);
        m_quantidade->setFocus();
        return;
    }
    if (!c.valid) {
        tell(c.outcome);
        m_quantidade->setText(c.fieldText);
        return;
    }
    if (c.individual) {
        error(textoPatrimonioIndividual());
        if (c.clearAsset)
            m_patrimonio->clearEditText();
    }
    // Above the total stock the entry is taken down. The refusal is logged before the fields are
    // cleared because the log reads employee, item and quantity from them; a quantity that cannot
    // be read is logged as 0.
    if (c.resetEntry) {
        tell(c.outcome);
        reporting::registraSemSaldo(tav::today(), tav::now().time().toString(QStringLiteral("hh:mm:ss")),
                                    m_matricula->text(), m_nome->text(), m_codigo->text(), m_itemNome->text(),
                                    [this] { double v = 0; parseNumber(m_quantidade->text(), &v); return v; }());
        m_btEntrega->setEnabled(false);
        m_panel->hide();
        m_matricula->clear();
        m_nome->clear();
        if (m_kind.letter != QChar('I'))
            m_vida->clear();
        m_quantidade->setText(c.fieldText);
        m_btNovoItem->setFocus();
    }
    // A limit of 0 means none. With a limit of 2 and 1 already received, a quantity of 1 passes (2
    // is not above 2) and a quantity of 2 brings the warning. It is shown only; the entry goes on.
    if (c.runLimit && m_limits.limite > 0) {
        // The number field may have just been emptied by the reset above, so the session's
        // employee takes its place.
        m_entregue = verQtTem(m_db, m_kind, m_item.codigo, padCode(m_matricula->text().isEmpty() ? session().MatriculaAtual : m_matricula->text()),
                              inicioDoPeriodo(m_limits.periodo, tav::today()));
        m_entregas->setText(fmt::number(m_entregue, 0));
        tell(limitePeriodo(m_limits.limite, c.quantidade, m_entregue));
    }
}

void EmployeeDeliveryWindow::caExit()
{
    if (!m_ca || m_busy)
        return;
    entry::checkCa(m_cas, m_ca);
}

void EmployeeDeliveryWindow::motivoExit()
{
    entry::reasonExit(m_db, m_motivo, m_busy);
}

// Lets the asset number lead to the item. When it belongs to another code, edit2Exit loads that
// item, which empties the unit box; pat is kept aside for this reason and put back at the end.
// Availability is tested after that step because loading the item may also change the location.
void EmployeeDeliveryWindow::patrimonioExit()
{
    const QString pat = m_patrimonio->currentText().trimmed();
    if (m_busy || pat.isEmpty())
        return;
    const PendingDeliveries::AssetSearch r = m_pending.codigoDoPatrimonio(pat);
    if (r.result == PendingDeliveries::AssetFound::NotFound) {
        info(m_spec.exitNotFound);
        return;
    }
    if (r.codigo != m_codigo->text()) {
        m_codigo->setText(r.codigo);
        edit2Exit();
    }
    if (!patrimoniosDisponiveis(m_db, m_kind, UnitFilter(r.codigo, m_local->currentText())).contains(pat)) {
        info(m_spec.exitNotAvailable);
        m_patrimonio->clearEditText();
    } else {
        m_patrimonio->setCurrentText(pat);
    }
}

// Searches an asset number from a prompt, at the current location. Cancelling or a blank answer
// leaves the entry untouched. An unknown number clears code, unit and CA, while a known but
// unavailable one clears the unit and the CA text and leaves the code.
void EmployeeDeliveryWindow::procuraPatrimonio()
{
    QString pat;
    if (!Prompt::current().getText(m_spec.searchTitle, QStringLiteral("Informe o número do patrimônio"), &pat, false)
        || pat.trimmed().isEmpty())
        return;
    pat = pat.trimmed();
    const PendingDeliveries::AssetSearch r = m_pending.procuraPatrimonio(pat, m_local->currentText());
    if (r.result == PendingDeliveries::AssetFound::NotFound) {
        info(m_spec.searchNotFound);
        m_codigo->clear();
        m_patrimonio->clear();
        if (m_ca)
            m_ca->clear();
        return;
    }
    if (r.result == PendingDeliveries::AssetFound::NotAvailable) {
        info(m_spec.searchNotAvailable);
        m_patrimonio->clear();
        if (m_ca)
            m_ca->clearEditText();
        return;
    }
    m_codigo->setText(r.codigo);
    // Must come before the unit is set, since loading the item rebuilds the unit box. For kind E
    // the search stops at the item and the unit is left to be picked.
    edit2Exit();
    if (m_kind.letter != QChar('E')) {
        m_patrimonio->setCurrentText(pat);
        m_quantidade->setFocus();
    }
}

// Checks the entry, builds the DeliveryEntry and has it recorded. Outside entry mode it only
// resets, so pressing F3 again after a delivery records nothing. A failed check returns with the
// fields intact for correction.
void EmployeeDeliveryWindow::entrega()
{
    if (m_modo != QLatin1String("A")) {
        resetEntry();
        return;
    }
    const Session &s = session();
    const QString mat = padCode(m_matricula->text());
    double qty = 0;
    QTime hora;
    const QString pat = m_patrimonio->currentText().trimmed();
    // The spec gives both the choice and the order of the checks, and the order carries data: qty
    // stays 0 until QuantidadeConverte has run and hora stays invalid until Hora has.
    // PatrimonioObrigatorio and QuantidadePositiva read qty, so a list must name them after
    // QuantidadeConverte.
    for (const Check c : m_spec.checks) {
        switch (c) {
        case Check::Matricula:
            if (mat.isEmpty() || mat == QLatin1String("00000000"))
                return warn(QStringLiteral("Verifique a matrícula!"));
            break;
        case Check::Codigo:
            if (m_codigo->text().trimmed().isEmpty())
                return warn(QStringLiteral("Verifique o item!"));
            break;
        case Check::Motivo:
            if (m_motivo->currentText().trimmed().isEmpty())
                return warn(QStringLiteral("Motivo não informado!"));
            break;
        case Check::QuantidadeVazia:
            if (m_quantidade->text().trimmed().isEmpty())
                return warn(QStringLiteral("Quantidade não informada!"));
            break;
        case Check::QuantidadeConverte:
            if (!parseNumber(m_quantidade->text(), &qty))
                return warn(m_spec.invalidQuantity);
            if (qty <= 0)
                return warn(QStringLiteral("Quantidade deve ser maior que 0!"));
            break;
        case Check::Local:
            if (m_local->currentText().trimmed().isEmpty())
                return warn(m_spec.noLocation);
            break;
        case Check::PatrimonioObrigatorio:
            // A false from tell ends the delivery; the rule itself only decides what is to be
            // said.
            if (!tell(patrimonioObrigatorio(s.parametros.sopatri == QLatin1String("S"),
                                            temUnidades(m_db, m_kind, padCode(m_codigo->text())), qty, pat)))
                return;
            break;
        case Check::Hora: {
            // An untouched time is just ":", so the colon is removed before testing for blank. A
            // blank time becomes the current one, except for kind F, where it goes on to the
            // conversion and is refused there.
            QString t = m_hora->text();
            if (QString(t).remove(QChar(':')).trimmed().isEmpty() && m_kind.letter != QChar('F')) {
                t = tav::now().time().toString(QStringLiteral("hh:mm"));
                m_hora->setText(t);
            }
            hora = QTime::fromString(t + QStringLiteral(":00"), QStringLiteral("hh:mm:ss"));
            if (!hora.isValid())
                return error(QStringLiteral("'%1:00' não é um horário válido").arg(t));
            if (m_spec.storesHoraAtual)
                session().HoraAtual = hora.toString(QStringLiteral("hh:mm:ss"));
            break;
        }
        case Check::QuantidadePositiva:
            if (qty <= 0)
                return warn(QStringLiteral("Verifique a quantidade!"));
            break;
        case Check::DataBranca:
            // Looks at the displayed text because text() leaves out the mask's blanks, and the
            // leading space would not be seen.
            if (m_data->displayText().startsWith(QLatin1Char(' ')))
                return warn(m_spec.blankDate);
            break;
        case Check::DataConverte:
            // Refuses a complete date that does not exist, such as 31/02/2024.
            if (!fmt::parseDate(m_data->text()).isValid())
                return warn(m_spec.badDate);
            break;
        case Check::PatrimonioNaoInformado:
            // The number of units offered by listaPatrimonios decides whether a missing asset
            // number needs an answer.
            if (!tell(patrimonioNaoInformado(m_patrimonio->count(), pat)))
                return;
            break;
        }
    }
    // Both are read again and not taken from m_emp and m_item, which date from the field exits and
    // may no longer match the fields or the database. A missing employee keeps the entry for
    // correction; a missing item resets it.
    const EmployeeInfo emp = carregaEmpregado(m_db, mat);
    if (!emp.found)
        return warn(QStringLiteral("Empregado não cadastrado"));
    const ItemInfo item = carregaItem(m_db, m_kind, m_codigo->text());
    if (!item.found) {
        resetEntry();
        return;
    }
    session().CodigoItemAtual = item.codigo;

    DeliveryEntry e;
    e.kind = &m_kind;
    e.matricula = mat;
    e.codigo = item.codigo;
    e.quantidade = qty;
    e.motivo = m_motivo->currentText();
    e.patrimonio = pat;
    e.recibo = m_recibo->text();
    e.local = m_local->currentText();
    // Takes the bare code from the item data; the visible text also holds the description.
    e.contrato = m_contrato->currentData().toString();
    e.usuario = s.UsuarioAtual;
    e.data = fmt::parseDate(m_data->text());
    e.hora = hora;
    if (m_devolver->date() > dataVazia())
        e.dtDevolver = m_devolver->date();
    bool ok = false;
    // A life that is not a whole number leaves the entry's own default in place and does not stop
    // the delivery.
    const int vida = m_vida->text().trimmed().toInt(&ok);
    if (ok)
        e.vidaUtil = vida;
    double vd = 0;
    if (m_spec.hasDailyValue && parseNumber(QString(m_valordia->text()).remove(QChar('.')), &vd))
        e.valordia = vd;
    if (m_ca) {
        // Typing over an editable box leaves its index where it was, so the index counts only if
        // that choice's text is still the one shown. Otherwise the default choice is used, and
        // without a default the CA stays empty. A CA typed by hand that is not in the list is
        // therefore not recorded.
        int idx = m_ca->currentIndex();
        if (idx < 0 || idx >= m_cas.choices.size() || m_cas.choices[idx].text != m_ca->currentText().trimmed())
            idx = m_cas.defaultIndex;
        if (idx >= 0 && idx < m_cas.choices.size()) {
            e.ca = m_cas.choices[idx].ca;
            // The validity is kept only when it passes the window's rule against today; otherwise
            // 30/12/1899 is recorded.
            e.dtVenceCA = dtVenceCA(m_cas.choices[idx].data, tav::today(), m_spec.caRule);
        }
    }
    RecordOptions opts;
    // Components are recorded only with the session's setting at "S", and not for kind E.
    opts.components = s.parametros.composai == QLatin1String("S") && m_kind.letter != QChar('E');
    const RecordResult r = DeliveryRecorder(m_db).record(e, opts);
    switch (r.status) {
    case RecordResult::Recorded: {
        const QString nome = emp.nome;
        if (m_kind.letter == QChar('E'))
            info(QStringLiteral("O EPI código: %1 foi registrado com sucesso \npara o funcionário %2\n"
                                "Faça a emissão do Termo de Responsabilidade.").arg(item.codigo, nome));
        else if (m_kind.letter == QChar('F'))
            info(QStringLiteral("A ferramenta Código: %1 foi registrada com sucesso \npara o funcionário %2\n"
                                "Faça a emissão do Termo de Responsabilidade.").arg(item.codigo, nome));
        else
            info(QStringLiteral("O item código: %1 foi registrado com sucesso \npara o funcionário %2\n"
                                "Faça a emissão do relatório de envio.").arg(item.codigo, nome));
        resetEntry();
        return;
    }
    // What happens to the entry depends on the reason. A unit taken meanwhile keeps it open with a
    // fresh unit list, and a missing employee keeps it open as it is. The other reasons end it, a
    // duplicate with a brief notice instead of a warning box.
    case RecordResult::Refused:
        if (r.reason == RecordResult::Duplicate) {
            notify(r.message, 1000);
        } else if (r.reason == RecordResult::UnitTaken) {
            warn(r.message);
            listaPatrimonios();
            return;
        } else {
            warn(r.message);
            if (r.reason == RecordResult::EmployeeMissing)
                return;
        }
        m_modo = QStringLiteral("OK");
        resetEntry();
        return;
    // The entry is kept as typed, with m_modo still "A", so F3 can try again.
    case RecordResult::Failed:
        error(QStringLiteral("A entrega não foi registrada: %1").arg(r.message));
        return;
    }
}

// Closes the entry and prepares the window for the next one. m_modo and not the button marks the
// entry as over: cancela, called last, goes through preparaNovoItem, which enables the button
// again and puts the employee back from the session.
void EmployeeDeliveryWindow::resetEntry()
{
    const bool epi = m_kind.letter == QChar('E');
    m_modo = QStringLiteral("OK");
    m_matricula->clear();
    m_quantidade->setText(m_spec.resetQuantity);
    if (m_kind.letter != QChar('I'))
        m_vida->clear();
    if (epi)
        m_recibo->clear();
    m_itemGroup->hide();
    m_nome->clear();
    m_itemNome->clear();
    m_panel->hide();
    m_liberado->hide();
    m_btEntrega->setEnabled(false);
    if (epi) {
        m_btNovoItem->setFocus();
        if (m_ca)
            m_ca->clearEditText();
        m_motivo->setCurrentIndex(-1);
        m_patrimonio->clearEditText();
    }
    m_valordia->hide();
    m_valordiaLabel->hide();
    m_devolver->setDate(dataVazia());
    // Without a live filter the list is read here with the filter still in force, before cancela
    // may clear it.
    if (!m_spec.liveFilter)
        filtro();
    cancela();
}

void EmployeeDeliveryWindow::cancela()
{
    preparaNovoItem();
    m_tabs->setCurrentIndex(0);
    m_panel->hide();
    if (m_kind.letter != QChar('I'))
        limpaFiltro();
}

// Selects the first listed row delivered on the typed date, within the current filter. The mode
// leaves "A" before the prompt appears, so F3 afterwards resets instead of recording.
void EmployeeDeliveryWindow::procurar()
{
    m_modo = QStringLiteral("OK");
    QString typed;
    if (!Prompt::current().getText(QStringLiteral("Busca Por Data"), QStringLiteral("Digite a data:"), &typed, false)
        || typed.trimmed().isEmpty())
        return;
    const QDate d = QDate::fromString(typed.trimmed(), QStringLiteral("dd/MM/yyyy"));
    const int col = m_model->fieldIndex(QStringLiteral("DataEntrega"));
    // The model loads its rows in pages and rowCount covers only those loaded, so the rest is
    // fetched first; otherwise a date further down would be reported as not found.
    while (m_model->canFetchMore())
        m_model->fetchMore();
    // A date not typed as dd/MM/yyyy is invalid, the loop does not run and the user gets the same
    // "not found" message.
    for (int r = 0; d.isValid() && r < m_model->rowCount(); ++r) {
        if (m_model->index(r, col).data().toDate() == d) {
            m_tabs->setCurrentIndex(1);
            m_grid->selectRow(r);
            info(QStringLiteral("Arquivo posicionado"));
            return;
        }
    }
    info(QStringLiteral("Data não encontrada"));
}

void EmployeeDeliveryWindow::emiteTermo()
{
    if (!windowRegistry().contains(QStringLiteral("TForm67")))
        return;
    openWindow(QStringLiteral("TForm67"));
    // Applies the session's lock and reader settings once more after the other window, then the
    // list is read again.
    formCreate();
    limpaFiltro();
}

// Opens the stock return for the employee in the entry, or for the one of the selected list row
// when the number is empty. The target reads kind, employee and origin from the session, so these
// are set before openWindow.
void EmployeeDeliveryWindow::retornaEstoque()
{
    if (!windowRegistry().contains(QStringLiteral("TForm100")))
        return;
    Session &s = session();
    s.TipoItemAtual = m_spec.tipoRetorno;
    QString mat = m_matricula->text();
    if (mat.isEmpty() && m_grid->currentIndex().isValid())
        mat = m_model->index(m_grid->currentIndex().row(), m_model->fieldIndex(QStringLiteral("Matricula")))
                  .data()
                  .toString();
    s.MatriculaAtual = mat;
    s.TelaOrigem = m_spec.telaOrigem;
    openWindow(QStringLiteral("TForm100"));
    if (m_kind.letter != QChar('I'))
        limpaFiltro();
}

void EmployeeDeliveryWindow::mvPendencias()
{
    if (!windowRegistry().contains(QStringLiteral("TForm75")))
        return;
    openWindow(QStringLiteral("TForm75"));
    limpaFiltro();
}

// Empties the text filters and reads the list once. The blockers hold back textChanged, which with
// a live filter would run a query for each field cleared. "Todas" and the two dates keep their
// values; only their enabled state is brought in line.
void EmployeeDeliveryWindow::limpaFiltro()
{
    const QSignalBlocker b1(m_fMatricula), b2(m_fCodigo), b3(m_fPatrimonio), b4(m_fLocal), b5(m_todas);
    m_fMatricula->clear();
    m_fCodigo->clear();
    m_fPatrimonio->clear();
    m_fLocal->clear();
    m_de->setEnabled(!m_todas->isChecked());
    m_ate->setEnabled(!m_todas->isChecked());
    if (m_kind.letter == QChar('F')) {
        m_valordia->hide();
        m_valordiaLabel->hide();
    }
    filtro();
}

// Both the list and the printed report take their filter from here, which keeps them on the same
// rows. The dates are filled in even when todas is set.
PendingFilter EmployeeDeliveryWindow::currentFilter() const
{
    PendingFilter f;
    f.matricula = m_fMatricula->text();
    f.codigo = m_fCodigo->text();
    f.patrimonio = m_fPatrimonio->text();
    f.local = m_fLocal->text();
    f.todas = m_todas->isChecked();
    f.de = m_de->date();
    f.ate = m_ate->date();
    return f;
}

// Runs the list's statement and labels its columns. The titles go by position, so their order must
// follow the columns of filtroSql; the loop stops at the shorter of the two.
void EmployeeDeliveryWindow::filtro()
{
    m_model->setQuery(m_pending.filtroSql(currentFilter()));
    static const QStringList headers{QStringLiteral("contador"), QStringLiteral("Dt Entrega"), QStringLiteral("Hora"),
                                     QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Código"),
                                     QStringLiteral("Descrição"), QStringLiteral("Recibo"), QStringLiteral("Qtd"),
                                     QStringLiteral("CA"), QStringLiteral("Dt Vcto CA"), QStringLiteral("Patrimônio"),
                                     QStringLiteral("Dt Devolver"), QStringLiteral("Local"), QStringLiteral("Contrato"),
                                     QStringLiteral("Motivo")};
    for (int i = 0; i < headers.size() && i < m_model->columnCount(); ++i)
        m_model->setHeaderData(i, Qt::Horizontal, headers[i]);
    m_grid->setColumnHidden(0, true);
    m_grid->setColumnHidden(9, !m_spec.hasCA);
    m_grid->setColumnHidden(10, !m_spec.hasCA);
    m_grid->setColumnHidden(14, m_kind.letter != QChar('I'));
    m_grid->setColumnHidden(15, m_kind.letter != QChar('I'));
}

// Counts the rows loaded so far; pages the model has not fetched yet are not included.
int EmployeeDeliveryWindow::pendingRows() const
{
    return m_model->rowCount();
}

// Gives 0 when no row is current; callers that need a row treat 0 or less as nothing selected.
int EmployeeDeliveryWindow::selectedContador() const
{
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid())
        return 0;
    return m_model->index(i.row(), 0).data().toInt();
}

// Prints the rows of the current filter, including pages the grid has not loaded, as the report
// runs its own read. The period line repeats the dates as shown, for example "Período: 01/03/2024
// a 31/03/2024". After a failed read the message appears and no preview opens.
void EmployeeDeliveryWindow::relacaoDeEntregas()
{
    const QString periodo = m_todas->isChecked()
        ? QStringLiteral("Período: Todos")
        : QStringLiteral("Período: %1 a %2").arg(m_de->text(), m_ate->text());
    reporting::ReportKey key;
    key.numero = m_spec.numero;
    key.nome = QStringLiteral("Relato");
    key.tituloPadrao = QStringLiteral("RELAÇÃO DE ENTREGAS");
    QString err;
    // The namespace is needed: inside the class the plain name finds this slot and not the report
    // function.
    report::Report r = deliveries::relacaoDeEntregas(m_db, m_kind, currentFilter(), periodo, &err);
    if (!err.isEmpty()) {
        error(err);
        return;
    }
    reporting::previewRelatorio(m_db, session(), key, std::move(r), this);
}

// Fills the floating panel from the selected row, read again by its key. When the row has gone
// meanwhile, a message appears and the list is refreshed. m_editing keeps the row for the "Fecha"
// button, which writes it back with the panel's changes.
void EmployeeDeliveryWindow::alteraRegistro()
{
    const int n = selectedContador();
    if (n <= 0)
        return;
    const PendingRow row = m_pending.linha(n);
    if (!row.found) {
        warn(PendingDeliveries::rowGoneMessage());
        filtro();
        return;
    }
    m_editing = row;
    UnitFilter f(row.codigo, m_local->currentText().isEmpty() ? row.local : m_local->currentText());
    // The row's own unit is already in use by this row, so it is named to keep it among the
    // choices.
    f.keepPatrimonio = row.patrimonio;
    m_ePatrimonio->clear();
    m_ePatrimonio->addItem(QString());
    m_ePatrimonio->addItems(patrimoniosDisponiveis(m_db, m_kind, f));
    // If the unit is still not offered it is added by hand: the box is not editable, and
    // setCurrentText would otherwise leave the blank entry selected, which would remove the asset
    // number on saving.
    if (!row.patrimonio.isEmpty() && m_ePatrimonio->findText(row.patrimonio) < 0)
        m_ePatrimonio->addItem(row.patrimonio);
    m_ePatrimonio->setCurrentText(row.patrimonio);
    m_eTitulo->setText(row.matricula + QStringLiteral(" - ") + carregaEmpregado(m_db, row.matricula).nome
                       + QStringLiteral("\n") + row.codigo + QStringLiteral(" - ") + carregaItem(m_db, m_kind, row.codigo).nome);
    // A row without a date shows today, and closing the panel with "Fecha" then writes that date.
    m_eData->setDate(row.data.isValid() ? row.data : tav::today());
    m_eHora->setText(row.hora.toString(QStringLiteral("hh:mm")));
    m_eRecibo->setText(row.recibo);
    // A missing return date is shown through the editor's minimum, which appears as blank.
    m_eDevolver->setDate(row.dtDevolver.isValid() ? row.dtDevolver : dataVazia());
    if (m_eCA) {
        m_eCA->setText(row.ca);
        m_eDtCA->setDate(row.dtVenceCA.isValid() ? row.dtVenceCA : dataVazia());
    }
    m_editPanel->adjustSize();
    m_editPanel->show();
    m_editPanel->raise();
}

// Writes the new CA and validity in the scope chosen on the panel. The row is read again because
// the wider scopes work by its code. For the single-row scope a vanished row brings a message
// instead of a write; the list is refreshed in both cases.
void EmployeeDeliveryWindow::corrigeCA()
{
    const int n = selectedContador();
    const PendingRow row = m_pending.linha(n);
    const auto scope = m_caSel->isChecked() ? PendingDeliveries::CaScope::Selected
        : m_caSem->isChecked()              ? PendingDeliveries::CaScope::SameCodeWithoutCA
                                            : PendingDeliveries::CaScope::SameCodeAll;
    if (!row.found && scope == PendingDeliveries::CaScope::Selected)
        warn(PendingDeliveries::rowGoneMessage());
    else
        m_pending.corrigeCA(scope, n, row.codigo, m_caEdit->text(), m_caDate->date());
    filtro();
    m_caPanel->hide();
}

// Asks about saving only when an entry is open and both code and employee are filled; after a
// delivery or a cancel the code is empty, so there is no question. Answering yes runs the same
// checks and recording as F3.
void EmployeeDeliveryWindow::closeEvent(QCloseEvent *event)
{
    if (m_modo == QLatin1String("A") && !m_codigo->text().trimmed().isEmpty()
        && !m_matricula->text().trimmed().isEmpty()) {
        if (ask(QStringLiteral("Ainda não foi salvo, Deseja salvar ?")))
            entrega();
    }
    event->accept();
}

void EmployeeDeliveryWindow::openRegistered(const QString &name, bool refilter)
{
    if (!windowRegistry().contains(name))
        return;
    openWindow(name);
    if (refilter)
        limpaFiltro();
}

} // namespace tav::deliveries
