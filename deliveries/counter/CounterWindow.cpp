/*
 * Runs the delivery counter, where an operator identifies an employee, picks items and hands them
 * over one by one. Leaving the employee field loads the employee, leaving the item field loads the
 * item with its stock, units and CA choices, and confirming sends an entry to the CounterList,
 * which takes the stock at once. Finishing moves the listed rows into the pending tables. While
 * rows are held, the employee field is kept to their employee and the window refuses to close. The
 * flag m_busy silences the field handlers while code changes the fields, and the session carries
 * choices between windows.
 */
#include "deliveries/counter/CounterWindow.h"

#include "data/Db.h"
#include "data/locations/LocationFilter.h"
#include "data/module/DataModule3.h"
#include "data/module/Dataset.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "deliveries/counter/CounterKit.h"
#include "deliveries/rules/AvailableUnits.h"
#include "deliveries/rules/HeldItems.h"
#include "deliveries/windows/EntryParts.h"
#include "deliveries/windows/WindowParts.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "shell/formats/Formats.h"
#include "shell/helpers/Biometric.h"
#include "shell/helpers/FieldExit.h"
#include "shell/login/Login.h"
#include "shell/windows/WindowRegistry.h"
#include "stock/core/StockService.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

namespace tav::deliveries {
using namespace counter;
using entry::tell;
namespace {

// The reason box: its drop-down opens only after the window's check has passed.
class ReasonBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Left unset, the list opens freely.
    std::function<bool()> mayOpen;
    void showPopup() override
    {
        if (!mayOpen || mayOpen())
            QComboBox::showPopup();
    }
};

// Not owned. It points at a counter's list only while sBitBtn7Click() has the return window open,
// and is null otherwise.
CounterList *g_emUso = nullptr;

QTableWidget *grid(const QStringList &headers, QWidget *parent)
{
    auto *t = new QTableWidget(0, headers.size(), parent);
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return t;
}

// Cells beyond the table's columns are ignored. A row shorter than the table would leave the old
// text in its last cells, because setRowCount keeps existing items, so callers pass rows of full
// width.
void fill(QTableWidget *t, const QVector<QStringList> &rows)
{
    t->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < t->columnCount(); ++c)
            t->setItem(r, c, new QTableWidgetItem(rows[r][c]));
}

// Whole quantities show no decimals and the rest show three, so 2 stays whole while 2.5 is
// formatted with three places. The tolerance absorbs floating-point noise from summed values.
QString qty(double v) { return fmt::number(v, std::fabs(v - std::round(v)) > 1e-9 ? 3 : 0); }

} // namespace

CounterList *CounterWindow::listaEmUso() { return g_emUso; }

CounterWindow::CounterWindow(QSqlDatabase db, QWidget *parent, const QString &estacao)
    : QWidget(parent), m_db(std::move(db)), m_list(std::make_unique<CounterList>(m_db, estacao))
{
    setObjectName(QStringLiteral("TForm70"));
    setWindowTitle(QStringLiteral("Entrega de ferramentas / EPI / Itens diversos"));
    // Closing destroys the window and with it m_list, whose destructor releases the run's lock.
    setAttribute(Qt::WA_DeleteOnClose);
    // Hides the large photo one second after showEmployeePhoto() starts the timer; showing another
    // photo restarts the second.
    m_timer1.setSingleShot(true);
    m_timer1.setInterval(1000);
    connect(&m_timer1, &QTimer::timeout, this, [this] { m_panel1->hide(); });
    build();
    formCreate();
}

CounterWindow::~CounterWindow()
{
    // The pointer is cleared only if it is this window's list, so that another counter's list in
    // use is left alone.
    if (g_emUso == m_list.get())
        g_emUso = nullptr;
    entry::unhook(this);
}

QPushButton *CounterWindow::button(const QString &name, const QString &text, void (CounterWindow::*slot)())
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // Clicking a button leaves the focus in the field being edited, so the click itself does not
    // set off that field's exit handler.
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
}

void CounterWindow::build()
{
    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    root->addLayout(left, 1);
    auto *head = parts::heading(QStringLiteral("ENTREGA DE FERRAMENTAS, EPIs E ITENS DIVERSOS"), this, 3);
    head->setAlignment(Qt::AlignCenter);
    const QFont hf = head->font(); // the big labels below share the title's font
    left->addWidget(head);

    // Employee
    auto *emp = new QGroupBox(QStringLiteral("Empregado"), this);
    auto *el = new QGridLayout(emp);
    m_edit3 = new QLineEdit(emp);
    m_edit3->setObjectName(QStringLiteral("Edit3"));
    // Eight characters is the full length of a code; edit3Exit() compares the padded text with
    // eight zeros.
    m_edit3->setMaxLength(8);
    m_btEmpPicker = button(QStringLiteral("SpeedButton1"), QStringLiteral("..."), &CounterWindow::speedButton1Click);
    m_btEmpPicker->setToolTip(QStringLiteral("Seleciona empregado"));
    m_btVencidos = button(QStringLiteral("SpeedButton3"), QStringLiteral("Vencidos"), &CounterWindow::speedButton3Click);
    m_btVencidos->setToolTip(QStringLiteral("Consulta itens vencidos"));
    m_nome = new QLabel(emp);
    m_nome->setObjectName(QStringLiteral("Label6"));
    m_setor = new QLabel(emp);
    m_setor->setObjectName(QStringLiteral("Label2"));
    m_cargo = new QLabel(emp);
    m_cargo->setObjectName(QStringLiteral("Label3"));
    QFont bold = m_nome->font();
    bold.setBold(true);
    m_nome->setFont(bold);
    m_foto = new QLabel(emp);
    m_foto->setObjectName(QStringLiteral("DBImage1"));
    m_foto->setFixedSize(96, 110);
    m_foto->setScaledContents(true);
    m_foto->setFrameShape(QFrame::StyledPanel);
    el->addWidget(new QLabel(QStringLiteral("Matricula"), emp), 0, 0);
    auto *mrow = new QHBoxLayout;
    mrow->addWidget(m_edit3);
    mrow->addWidget(m_btEmpPicker);
    mrow->addWidget(m_btVencidos);
    el->addLayout(mrow, 0, 1);
    el->addWidget(new QLabel(QStringLiteral("Nome"), emp), 1, 0);
    el->addWidget(m_nome, 1, 1);
    el->addWidget(new QLabel(QStringLiteral("Setor/Unidade"), emp), 2, 0);
    el->addWidget(m_setor, 2, 1);
    el->addWidget(new QLabel(QStringLiteral("Cargo"), emp), 3, 0);
    el->addWidget(m_cargo, 3, 1);
    el->addWidget(m_foto, 0, 2, 4, 1);
    m_sizesPanel = new QFrame(emp);
    m_sizesPanel->setObjectName(QStringLiteral("sPanel4"));
    auto *sl = new QVBoxLayout(m_sizesPanel);
    sl->setContentsMargins(0, 0, 0, 0);
    m_sizes = new QLabel(m_sizesPanel);
    sl->addWidget(m_sizes);
    el->addWidget(m_sizesPanel, 4, 0, 1, 3);
    el->setColumnStretch(1, 1);
    left->addWidget(emp);

    // Item
    auto *item = new QGroupBox(QStringLiteral("Item"), this);
    auto *il = new QGridLayout(item);
    int row = 0;
    auto *kinds = new QHBoxLayout;
    m_cbEpi = new QCheckBox(QStringLiteral("EPI"), item);
    m_cbEpi->setObjectName(QStringLiteral("CheckBox2"));
    m_cbEpi->setChecked(true);
    m_cbFer = new QCheckBox(QStringLiteral("Ferramenta"), item);
    m_cbFer->setObjectName(QStringLiteral("CheckBox1"));
    m_cbIns = new QCheckBox(QStringLiteral("Itens diversos"), item);
    m_cbIns->setObjectName(QStringLiteral("CheckBox3"));
    // The clicked signal comes only from the user, so when kindClicked() unticks the other boxes
    // it is not called again for them.
    for (QCheckBox *b : {m_cbEpi, m_cbFer, m_cbIns}) {
        kinds->addWidget(b);
        connect(b, &QCheckBox::clicked, this, [this, b] { kindClicked(b); });
    }
    kinds->addStretch();
    il->addLayout(kinds, row++, 0, 1, 4);
    m_edit2 = new QLineEdit(item);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_edit2->setMaxLength(8);
    m_edit2->setMinimumWidth(m_edit2->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 24);
    // textEdited is not emitted for text set by code, so only typing or a keyboard-like scanner
    // gets here. The eighth character fills the field and loads the item without waiting for the
    // focus to leave.
    connect(m_edit2, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t.size() > 7)
            edit2Exit(); // a scanned code is taken as soon as it is complete
    });
    m_btItemPicker = button(QStringLiteral("SpeedButton2"), QStringLiteral("..."), &CounterWindow::speedButton2Click);
    auto *crow = new QHBoxLayout;
    crow->addWidget(m_edit2);
    crow->addWidget(m_btItemPicker);
    il->addWidget(new QLabel(QStringLiteral("Código"), item), row, 0);
    il->addLayout(crow, row, 1);
    m_itemNome = new QLabel(item);
    m_itemNome->setObjectName(QStringLiteral("Label12"));
    m_itemNome->setFont(bold);
    il->addWidget(new QLabel(QStringLiteral("Descrição"), item), row, 2);
    il->addWidget(m_itemNome, row++, 3);
    m_estoque = new QLabel(item);
    m_estoque->setObjectName(QStringLiteral("Label17"));
    m_unidade = new QLabel(item);
    m_unidade->setObjectName(QStringLiteral("Label31"));
    il->addWidget(new QLabel(QStringLiteral("Total em estoque (geral)"), item), row, 0);
    auto *srow = new QHBoxLayout;
    srow->addWidget(m_estoque);
    srow->addWidget(m_unidade);
    srow->addStretch();
    il->addLayout(srow, row, 1);
    m_local = new QComboBox(item);
    m_local->setObjectName(QStringLiteral("XDBLookUp1"));
    m_btV = button(QStringLiteral("SpeedButton6"), QStringLiteral("V"), &CounterWindow::speedButton6Click);
    il->addWidget(new QLabel(QStringLiteral("Local de armazenagem"), item), row, 2);
    auto *lrow = new QHBoxLayout;
    lrow->addWidget(m_local, 1);
    lrow->addWidget(m_btV);
    il->addLayout(lrow, row++, 3);
    m_patrimonio = new QComboBox(item);
    m_patrimonio->setObjectName(QStringLiteral("LMDComboBox1"));
    // Editable so that a unit can be typed or scanned; NoInsert keeps typed text out of the list,
    // whose count sBitBtn5Click() uses to tell whether units were on offer.
    m_patrimonio->setEditable(true);
    m_patrimonio->setInsertPolicy(QComboBox::NoInsert);
    il->addWidget(new QLabel(QStringLiteral("Patrimônio/Referência"), item), row, 0);
    il->addWidget(m_patrimonio, row, 1);
    m_caLabel = new QLabel(QStringLiteral("CA "), item);
    m_caLabel->setObjectName(QStringLiteral("Label13"));
    m_ca = new QComboBox(item);
    m_ca->setObjectName(QStringLiteral("ComboBox1"));
    m_ca->setEditable(true);
    m_ca->setInsertPolicy(QComboBox::NoInsert);
    m_ca->setMinimumContentsLength(28);
    m_ca->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    il->addWidget(m_caLabel, row, 2);
    il->addWidget(m_ca, row++, 3);
    // Kept as a local variable because mayOpen exists only on ReasonBox, while m_motivo, set
    // further down, is a plain combo box pointer.
    auto *reason = new ReasonBox(item);
    // The drop-down button checks a typed reason before it opens the list.
    reason->mayOpen = [this] {
        const QString text = m_motivo->currentText();
        if (text.isEmpty() || motivos(m_db).contains(text))
            return true;
        notify(QStringLiteral("Motivo não está na lista"), 3000);
        m_motivo->setFocus();
        return false;
    };
    m_motivo = reason;
    m_motivo->setObjectName(QStringLiteral("RxLookupEdit2"));
    m_motivo->setEditable(true);
    m_motivo->setInsertPolicy(QComboBox::NoInsert);
    il->addWidget(new QLabel(QStringLiteral("Motivo"), item), row, 0);
    il->addWidget(m_motivo, row, 1);
    m_vdLabel = new QLabel(QStringLiteral("Vl diária"), item);
    m_vdLabel->setObjectName(QStringLiteral("Label18"));
    m_edit5 = new QLineEdit(item);
    m_edit5->setObjectName(QStringLiteral("Edit5"));
    m_edit5->setReadOnly(true);
    il->addWidget(m_vdLabel, row, 2);
    il->addWidget(m_edit5, row++, 3);
    m_devolver = entry::returnDate(QStringLiteral("DateEdit1"), QStringLiteral(" "), item);
    il->addWidget(new QLabel(QStringLiteral("Data para devolução (opcional)"), item), row, 0);
    il->addWidget(m_devolver, row, 1);
    m_edit1 = new QLineEdit(item);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setReadOnly(true);
    il->addWidget(new QLabel(QStringLiteral("Vida Útil"), item), row, 2);
    il->addWidget(m_edit1, row++, 3);
    m_data = new QDateEdit(item);
    m_data->setObjectName(QStringLiteral("DateEdit2"));
    m_data->setCalendarPopup(true);
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    il->addWidget(new QLabel(QStringLiteral("Data da entrega"), item), row, 0);
    il->addWidget(m_data, row, 1);
    // Starts at 1, the value that the field also returns to after a confirmation or an unreadable
    // number.
    m_edit4 = new QLineEdit(QStringLiteral("1"), item);
    m_edit4->setObjectName(QStringLiteral("Edit4"));
    m_edit4->setMaxLength(8);
    il->addWidget(new QLabel(QStringLiteral("Qtdade entregue"), item), row, 2);
    il->addWidget(m_edit4, row++, 3);
    m_contrato = new QComboBox(item);
    m_contrato->setObjectName(QStringLiteral("XDBLookUp2"));
    il->addWidget(new QLabel(QStringLiteral("Contrato"), item), row, 0);
    il->addWidget(m_contrato, row, 1);
    m_itemFoto = new QLabel(item);
    m_itemFoto->setObjectName(QStringLiteral("DBImage3"));
    m_itemFoto->setFixedSize(96, 96);
    m_itemFoto->setScaledContents(true);
    il->addWidget(m_itemFoto, row++, 3);
    il->setColumnStretch(1, 1);
    il->setColumnStretch(3, 2);
    left->addWidget(item);
    left->addStretch();

    // The right-hand column of buttons.
    auto *right = new QVBoxLayout;
    root->addLayout(right);
    m_btLeitor = button(QStringLiteral("BitBtn1"), QStringLiteral("F2"), &CounterWindow::bitBtn1Click);
    m_btSeleciona = button(QStringLiteral("sBitBtn4"), QStringLiteral("Seleciona Empregado <SHIFT>"), &CounterWindow::sBitBtn4Click);
    m_btNova = button(QStringLiteral("sBitBtn1"), QStringLiteral("Nova Entrega <INSERT>"), &CounterWindow::sBitBtn1Click);
    m_btConfirma = button(QStringLiteral("sBitBtn5"), QStringLiteral("Confirma Entrega <CTRL>"), &CounterWindow::sBitBtn5Click);
    m_btFinaliza = button(QStringLiteral("sBitBtn6"), QStringLiteral("FINALIZA ENTREGA <ESC>"), &CounterWindow::sBitBtn6Click);
    m_btTermo = button(QStringLiteral("sBitBtn2"), QStringLiteral("Termo Responsabilidade F4"), &CounterWindow::sBitBtn2Click);
    m_btRetorna = button(QStringLiteral("sBitBtn7"), QStringLiteral("Retorna p/ Estoque"), &CounterWindow::sBitBtn7Click);
    m_btFecha = button(QStringLiteral("sBitBtn3"), QStringLiteral("FECHA TELA <END>"), &CounterWindow::sBitBtn3Click);
    m_btPainel = button(QStringLiteral("BitBtn2"), QStringLiteral("ENTREGAS, EM PODER E KIT"), &CounterWindow::bitBtn2Click);
    for (QPushButton *b : {m_btLeitor, m_btSeleciona, m_btNova, m_btConfirma, m_btFinaliza, m_btTermo, m_btRetorna,
                           m_btPainel, m_btFecha}) {
        b->setMinimumHeight(52);
        right->addWidget(b);
    }
    right->addStretch();

    // The large photo shown for a second after identification.
    m_panel1 = new QFrame(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFrameShape(QFrame::Box);
    m_panel1->setAutoFillBackground(true);
    auto *pl = new QVBoxLayout(m_panel1);
    auto *pt = new QLabel(QStringLiteral("EMPREGADO"), m_panel1);
    pt->setAlignment(Qt::AlignCenter);
    pt->setFont(hf);
    m_bigFoto = new QLabel(m_panel1);
    m_bigFoto->setFixedSize(240, 280);
    m_bigFoto->setScaledContents(true);
    m_bigNome = new QLabel(m_panel1);
    m_bigNome->setAlignment(Qt::AlignCenter);
    m_bigNome->setFont(hf);
    pl->addWidget(pt);
    pl->addWidget(m_bigFoto, 0, Qt::AlignCenter);
    pl->addWidget(m_bigNome);
    m_panel1->adjustSize();
    m_panel1->hide();

    // The panel of what is delivered, held and in the kit.
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel2"));
    m_panel->setFrameShape(QFrame::Box);
    m_panel->setAutoFillBackground(true);
    auto *vl = new QVBoxLayout(m_panel);
    auto *ptitle = new QLabel(QStringLiteral("ITENS ENTREGUES, EM PODER E KIT DO EMPREGADO"), m_panel);
    ptitle->setFont(hf);
    ptitle->setAlignment(Qt::AlignCenter);
    vl->addWidget(ptitle);
    m_panelTabs = new QTabWidget(m_panel);
    vl->addWidget(m_panelTabs, 1);
    // The order of these tabs, EPIs, tools, miscellaneous items, is relied on by index in
    // formCreate(), resetAbas() and atualizaAbas(), so the four must change together.
    m_listTabs = new QTabWidget;
    m_listTabs->setTabPosition(QTabWidget::West);
    const QStringList common{QStringLiteral("Dt Entrega"), QStringLiteral("Hora"), QStringLiteral("Código"),
                             QStringLiteral("Patrimônio"), QStringLiteral("nome"), QStringLiteral("Qtdade"),
                             QStringLiteral("Dt Devolver")};
    // The headers must match the cell order built in atualizaAbas(): seven shared columns, then
    // the location, with the contract before it for miscellaneous items.
    m_tblEPIs = grid(common + QStringList{QStringLiteral("Local")}, m_listTabs);
    m_tblEPIs->setObjectName(QStringLiteral("TblEPIs"));
    m_tblFerramentas = grid(common + QStringList{QStringLiteral("Local")}, m_listTabs);
    m_tblFerramentas->setObjectName(QStringLiteral("TblFerramentas"));
    m_tblInsumos = grid(common + QStringList{QStringLiteral("Contrato"), QStringLiteral("Local")}, m_listTabs);
    m_tblInsumos->setObjectName(QStringLiteral("TblInsumos"));
    m_listTabs->addTab(m_tblEPIs, QStringLiteral("EPIs"));
    m_listTabs->addTab(m_tblFerramentas, QStringLiteral("Ferramentas"));
    m_listTabs->addTab(m_tblInsumos, QStringLiteral("Itens diversos"));
    m_panelTabs->addTab(m_listTabs, QStringLiteral("Itens nessa entrega"));
    m_tblTrocas = grid({QStringLiteral("T"), QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Qtd"),
                        QStringLiteral("Dt Entrega"), QStringLiteral("Nº Resp"), QStringLiteral("CA"),
                        QStringLiteral("Dt Vcto CA"), QStringLiteral("Dt Devolver"), QStringLiteral("Dt Venc VU")},
                       m_panelTabs);
    m_tblTrocas->setObjectName(QStringLiteral("Tbltrocas"));
    m_panelTabs->addTab(m_tblTrocas, QStringLiteral("Itens em poder"));
    m_kitTabs = new QTabWidget;
    m_kitTabs->setTabPosition(QTabWidget::West);
    const QStringList kitCols{QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Qtd Kit"),
                              QStringLiteral("Qt Poder")};
    m_kitEPI = grid(kitCols, m_kitTabs);
    m_kitEPI->setObjectName(QStringLiteral("qKitEPI"));
    m_kitFer = grid(kitCols, m_kitTabs);
    m_kitFer->setObjectName(QStringLiteral("qKitFerramenta"));
    m_kitIns = grid(kitCols, m_kitTabs);
    m_kitIns->setObjectName(QStringLiteral("qKitItens"));
    m_kitTabs->addTab(m_kitEPI, QStringLiteral("EPIs"));
    m_kitTabs->addTab(m_kitFer, QStringLiteral("Ferramentas"));
    m_kitTabs->addTab(m_kitIns, QStringLiteral("Itens diversos"));
    m_panelTabs->addTab(m_kitTabs, QStringLiteral("Kit do empregado"));
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), m_panel);
    fechar->setObjectName(QStringLiteral("BitBtn3"));
    fechar->setAutoDefault(false);
    connect(fechar, &QPushButton::clicked, m_panel, &QWidget::hide);
    vl->addWidget(fechar, 0, Qt::AlignRight);
    m_panel->hide();

    // Done once everything is built, because findChildren sees only widgets that exist at this
    // point. A field added later would miss the shortcut keys and the enter handlers unless the
    // filter is installed on it too.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    installEventFilter(this);

    helpers::onFieldExit(m_edit3, [this] { edit3Exit(); });
    helpers::onFieldExit(m_edit2, [this] { edit2Exit(); });
    helpers::onFieldExit(m_local, [this] { localExit(); });
    helpers::onFieldExit(m_patrimonio, [this] { patrimonioExit(); });
    helpers::onFieldExit(m_ca, [this] { caExit(); });
    helpers::onFieldExit(m_motivo, [this] { motivoExit(); });
    helpers::onFieldExit(m_edit4, [this] { quantidadeExit(); });
}

void CounterWindow::formCreate()
{
    Session &s = session();
    if (s.telaEmbutida()) {
        setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
    }
    // A value other than S is stored back as N, so later comparisons meet just those two. When
    // locked, the employee cannot be typed or picked from the list and must come from a reader or
    // badge.
    const bool trava = s.parametros.TravaMatricula == QLatin1String("S");
    s.parametros.TravaMatricula = trava ? QStringLiteral("S") : QStringLiteral("N");
    m_edit3->setReadOnly(trava);
    m_edit3->setStyleSheet(trava ? QStringLiteral("background: yellow") : QStringLiteral("background: silver"));
    m_btEmpPicker->setEnabled(!trava);
    const bool dataLivre = s.parametros.LiberaDataEnt == QLatin1String("S");
    m_data->setReadOnly(!dataLivre);
    m_data->setStyleSheet(dataLivre ? QStringLiteral("background: silver") : QStringLiteral("background: yellow"));
    // Listed in tab order, since the loop uses one index for both the box and its tab.
    const std::pair<QCheckBox *, QString> rights[] = {
        {m_cbEpi, QStringLiteral("HabEPI")}, {m_cbFer, QStringLiteral("HabFerr")}, {m_cbIns, QStringLiteral("HabInsumos")}};
    for (int i = 0; i < 3; ++i) {
        // Only an explicit N takes the right away; a right absent from the session counts as
        // granted. The disabled state matters later, because tickedKind() ignores a box that is
        // disabled.
        const bool on = s.direitos.value(rights[i].second) != QLatin1String("N");
        rights[i].first->setEnabled(on);
        m_listTabs->setTabVisible(i, on);
    }
    m_btLeitor->setVisible(s.leitorBiometrico());
    // Later windows open by name; their buttons wait until they exist.
    m_btVencidos->setEnabled(windowRegistry().contains(QStringLiteral("TForm121")));
    m_btRetorna->setEnabled(windowRegistry().contains(QStringLiteral("TForm100")));
    m_btTermo->setEnabled(windowRegistry().contains(QStringLiteral("TForm154")));
    m_btV->setEnabled(windowRegistry().contains(QStringLiteral("TForm155")));
}

void CounterWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Hiding and showing the window again must not reset a delivery in progress, so formShow()
    // runs for the first show only.
    if (!m_firstShow.once())
        return;
    formShow();
}

void CounterWindow::formShow()
{
    m_data->setDate(tav::today());
    m_devolver->setDate(dataVazia()); // none: shown blank
    m_edit4->setText(QStringLiteral("1"));
    m_edit3->clear();
    m_patrimonio->clear();
    m_itemFoto->hide();
    resetMotivo();
    m_contrato->clear();
    // The blank first entry lets a delivery go without a contract; its data is an empty string.
    m_contrato->addItem(QString(), QString());
    // The visible text joins the key and the description, while the key alone is kept as item
    // data, which is what adiciona() stores.
    for (const auto &[k, desc] : contratos(m_db))
        m_contrato->addItem(k + QStringLiteral("  ") + desc, k);
    // "EPI" comes ticked, but not for a user without the EPI right.
    m_cbEpi->setChecked(m_cbEpi->isEnabled());
    // No box was clicked, so nothing is unticked; the call just clears the item fields and shows
    // or hides the CA field to suit the ticked kind.
    kindClicked(nullptr);
    m_sizesPanel->hide();
    m_btRetorna->setText(session().direitos.value(QStringLiteral("HabilitaRet")) == QLatin1String("S")
                             ? QStringLiteral("Retorna p/ Estoque")
                             : QStringLiteral("Retorna p/ Estoque (somente admin)"));
    m_caLabel->show();
    m_ca->show();
    // The permitted locations are set before the visible ones are read into the box.
    FiltraLocaisPermitidos(m_db);
    m_local->clear();
    m_local->addItems(LocationFilter::visibleLocations(m_db));
    // Rows an ended run of this workstation left (a crash, a killed program) come back.
    QString error;
    const int taken = m_list->retomaPendentes(&error);
    if (taken < 0)
        errorWithDetail(QStringLiteral("A lista de entregas em andamento não pôde ser lida."), error);
    else if (taken > 0)
        notify(QStringLiteral("Entrega em andamento retomada: %1 item(ns) já baixado(s) do estoque.").arg(taken), 3000);
    atualizaAbas();
    // True means that no rows are held. Otherwise edit3Exit() loads the employee of the rows,
    // whether they were just taken over or not, so the operator continues where the delivery
    // stopped.
    if (!empregadoDaEntrega()) {
        m_busy = true;
        m_edit3->setText(m_list->empregado());
        m_busy = false;
        edit3Exit();
    }
    m_edit3->setFocus();
}

// ---- keys ------------------------------------------------------------------

void CounterWindow::keyAction(int key)
{
    switch (key) {
    case Qt::Key_Shift: sBitBtn4Click(); break;
    case Qt::Key_Control: sBitBtn5Click(); break;
    case Qt::Key_Escape: sBitBtn6Click(); break;
    case Qt::Key_End: sBitBtn3Click(); break;
    case Qt::Key_Insert: sBitBtn1Click(); break;
    case Qt::Key_F2:
        // Without a fingerprint reader formCreate() hides this button, and F2 then does nothing.
        if (m_btLeitor->isVisible())
            bitBtn1Click();
        break;
    case Qt::Key_F4: sBitBtn2Click(); break;
    default: break;
    }
}

bool CounterWindow::eventFilter(QObject *watched, QEvent *event)
{
    // isAncestorOf looks only within the same window, so a child that is a window of its own, such
    // as a combo box's drop-down, keeps its keys.
    const bool ours = watched == this || (watched->isWidgetType() && isAncestorOf(static_cast<QWidget *>(watched)));
    if (ours && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const int key = ke->key();
        // Shift and Ctrl act on release and only if nothing else happened in between, so the press
        // is just remembered. It is not consumed, which leaves capitals and Ctrl shortcuts working
        // in the fields.
        if (key == Qt::Key_Shift || key == Qt::Key_Control) {
            if (!ke->isAutoRepeat())
                m_loneModifier = key;
            return false;
        }
        // Another key makes it a chord. For Shift+A, Shift is remembered, A clears it, and the
        // release of Shift finds 0 and does nothing.
        m_loneModifier = 0;
        // While the panel covers the form the shortcuts are off, so Escape closes the panel
        // instead of finishing the delivery underneath.
        if (m_panel->isVisible()) {
            if (key == Qt::Key_Escape) {
                m_panel->hide();
                return true;
            }
            return false;
        }
        switch (key) {
        case Qt::Key_Escape:
        case Qt::Key_End:
        case Qt::Key_Insert:
        case Qt::Key_F2:
        case Qt::Key_F4:
            keyAction(key);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter works like Tab, and leaving the field is what runs its exit handler.
            focusNextChild();
            return true;
        default: break;
        }
        if (watched == m_ca->lineEdit() && entry::completeCa(m_ca, m_cas, ke, true))
            return true;
        // A comma or a point is entered as a point, and a second one is swallowed: typing 1,5
        // gives 1.5, and a further comma changes nothing.
        if (watched == m_edit4 && (ke->text() == QLatin1String(",") || ke->text() == QLatin1String("."))) {
            if (!m_edit4->text().contains(QChar('.')))
                m_edit4->insert(QStringLiteral("."));
            return true;
        }
    } else if (ours && event->type() == QEvent::KeyRelease) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (!ke->isAutoRepeat() && ke->key() == m_loneModifier && m_loneModifier != 0) {
            // A lone press and release: a capital letter or a chord never gets here.
            const int key = m_loneModifier;
            // Cleared before the action, because the action may open a dialog and handle more key
            // events before it returns.
            m_loneModifier = 0;
            if (!m_panel->isVisible())
                keyAction(key);
            return true;
        }
    } else if (ours && event->type() == QEvent::MouseButtonPress) {
        // A click while the key is down cancels it, so Ctrl with a click does not confirm a
        // delivery.
        m_loneModifier = 0;
    }
    // Only observed: the event still goes on to the field, so focus handling stays normal.
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_edit3)
            edit3Enter();
        else if (watched == m_edit2)
            edit2Enter();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the employee ------------------------------------------------------------

bool CounterWindow::empregadoDaEntrega()
{
    // Writes the employee of the held rows into the field and returns true when there are none, in
    // which case the field is left empty. Callers that still need the typed code must read it
    // before calling.
    const QString mat = m_list->empregado();
    // Saved and put back rather than simply cleared, because edit3Exit() calls this while its own
    // guard is up.
    const bool wasBusy = m_busy;
    m_busy = true;
    m_edit3->setText(mat);
    m_busy = wasBusy;
    return mat.isEmpty();
}

// The gate for actions that would change the employee or leave the delivery. It passes when no
// rows are held; otherwise it shows the guard text and the caller must stop.
bool CounterWindow::guarda()
{
    if (empregadoDaEntrega())
        return true;
    const QString text = textoGuarda(m_edit3->text());
    if (text.isEmpty())
        return true;
    notify(text, 1000);
    return false;
}

// Clears the screen and m_emp only. The held rows stay in the list, so callers that may still have
// some follow with empregadoDaEntrega() to bring the code back.
void CounterWindow::clearEmployee()
{
    m_nome->clear();
    m_setor->clear();
    m_cargo->clear();
    m_unidade->clear();
    const bool wasBusy = m_busy;
    m_busy = true;
    m_edit3->clear();
    m_busy = wasBusy;
    m_vdLabel->hide();
    m_edit5->hide();
    m_foto->clear();
    m_foto->hide();
    m_sizesPanel->hide();
    m_emp = EmployeeInfo();
}

void CounterWindow::showEmployeePhoto(const QByteArray &photo)
{
    QPixmap pm;
    // A missing photo and one that cannot be decoded are treated alike: the small frame is shown
    // empty and the large panel is not raised.
    if (!photo.isEmpty() && pm.loadFromData(photo)) {
        m_foto->setPixmap(pm);
        m_bigFoto->setPixmap(pm);
        m_bigNome->setText(m_emp.nome);
        m_foto->show();
        m_panel1->adjustSize();
        m_panel1->move((width() - m_panel1->width()) / 2, (height() - m_panel1->height()) / 2);
        m_panel1->raise();
        m_panel1->show();
        m_timer1.start();
    } else {
        m_foto->clear();
        m_foto->show();
    }
}

void CounterWindow::edit3Enter()
{
    if (m_busy)
        return;
    // The employee of the rows held comes back into the field (with a word); with no
    // rows the field empties and the identification is given again.
    const bool vazia = empregadoDaEntrega();
    if (!vazia) {
        notify(textoGuarda(m_edit3->text()), 1000);
        return;
    }
    // No rows are held, so the field has just been emptied and the last employee's photo goes with
    // it.
    m_foto->hide();
}

void CounterWindow::posicionaEmpregado(const QString &matricula)
{
    // The term window reads the employee from the data module's current row.
    dm::DataModule3 *m = dm::DataModule3::current();
    if (!m || matricula.isEmpty())
        return;
    dm::Dataset *ds = m->dataset(QStringLiteral("TblEmpregados"));
    if (!ds)
        return;
    if (!ds->isOpen() && !ds->open())
        return;
    // If the employee is not found at first, the dataset is refreshed and searched once more,
    // which covers an employee added since it was opened. Without an open data module the function
    // does nothing.
    if (!ds->locate({QStringLiteral("Matricula")}, {matricula}) && ds->refresh())
        ds->locate({QStringLiteral("Matricula")}, {matricula});
}

void CounterWindow::edit3Exit()
{
    if (m_busy)
        return;
    // Holds m_busy until the function returns, so the focus changes and texts set below do not run
    // the other field handlers halfway through.
    const entry::Busy done(m_busy);
    m_sizesPanel->hide();
    QString mat = m_edit3->text().trimmed();
    if (mat.isEmpty())
        return;
    // Padded before it is compared with the held code, since a short typed code would otherwise
    // look like a different employee.
    mat = padCode(mat);
    // While rows are held the employee stays theirs, whatever was typed.
    const QString held = m_list->empregado();
    if (!held.isEmpty() && held != mat) {
        m_edit3->setText(held);
        notify(textoGuarda(held), 1000);
        mat = held;
    }
    // Other windows and the pickers read the employee from the session, so it is set as soon as
    // the code is settled, before the employee is known to exist.
    session().MatriculaAtual = mat;
    m_edit3->setText(mat);
    // A code of zeros counts as no employee and ends here without a lookup or a message.
    if (mat == QLatin1String("00000000"))
        return;
    m_emp = carregaEmpregado(m_db, mat);
    if (!m_emp.error.isEmpty()) {
        error(m_emp.error); // not "not found": the employee may well be there
        return;
    }
    // After the screen is cleared, empregadoDaEntrega() puts back the employee of any held rows,
    // so a failed lookup does not separate the field from the list.
    if (!m_emp.found) {
        m_panel1->hide();
        m_sizesPanel->hide();
        notify(QStringLiteral("Empregado não encontrado!"), 3000);
        clearEmployee();
        atualizaAbas();
        empregadoDaEntrega();
    } else {
        m_nome->setText(m_emp.nome);
        m_setor->setText(m_emp.setor);
        m_cargo->setText(m_emp.cargo);
        // Preselects the employee's own contract; the operator can still choose another before
        // confirming.
        entry::selectContract(m_contrato, m_emp.contrato);
        m_sizes->setText(QStringLiteral("Nº Calça: %1   Nº Camisa: %2   Nº Bota: %3   Jaleco/Guarda pó: %4   "
                                        "Macacão: %5   Altura: %6 m   Peso: %7 Kg")
                             .arg(m_emp.ncalca, m_emp.ncamisa, m_emp.nbota, m_emp.guardapo, m_emp.macacao,
                                  fmt::number(m_emp.altura, 2), fmt::number(m_emp.peso, 1)));
        m_sizesPanel->show();
        showEmployeePhoto(fotoEmpregado(m_db, mat));
        posicionaEmpregado(mat);
        if (m_emp.demitido) {
            // A dismissed employee is not served here.
            notify(QStringLiteral("Este empregado está registrado como DEMITIDO."), 3000);
            // The held employee is noted, the screen cleared and the code put back. m_emp is then
            // loaded again for that employee, because edit2Exit() passes it on when it checks an
            // item.
            const QString keep = m_list->empregado();
            clearEmployee();
            empregadoDaEntrega();
            if (!keep.isEmpty())
                m_emp = carregaEmpregado(m_db, keep);
        }
        // The previous item is dropped because what was shown for it, such as its useful life, was
        // worked out for whoever was selected before.
        m_edit2->clear();
        m_itemNome->clear();
        m_estoque->clear();
        m_edit1->clear();
        atualizaAbas();
        m_edit2->setFocus();
    }
    if (!m_edit2->text().trimmed().isEmpty()) {
        // edit2Exit() returns at once while m_busy is set, so the flag is lowered by hand before
        // the call.
        m_busy = false;
        edit2Exit();
    }
}

void CounterWindow::sBitBtn4Click()
{
    if (!guarda())
        return;
    m_vdLabel->hide();
    m_edit5->hide();
    clearEmployee();
    // Tab titles go back to plain names, since the counts belonged to the employee just cleared.
    resetAbas();
    const Session &s = session();
    // The session parameter decides whether this button asks for a badge or a signature, or reads
    // nothing and leaves the code to be typed.
    const Leitura leitura = leituraDoBotao(s.parametros.UtilizaBarras);
    if (leitura != Leitura::Nenhuma) {
        QString text;
        if (Prompt::current().getText(QStringLiteral("Identificação"),
                                      leitura == Leitura::Cracha ? QStringLiteral("Passe o crachá")
                                                                 : QStringLiteral("Assinatura digital"),
                                      &text, true)
            && !text.isEmpty()) {
            QString message;
            const QString mat = empregadoDaLeitura(m_db, leitura, text, &message);
            if (!message.isEmpty())
                notify(message, 3000);
            // The code is set with the handlers silenced and edit3Exit() is then called directly,
            // so the employee loads once and in a known order. The other ways of filling this
            // field from code follow the same pattern.
            m_busy = true;
            m_edit3->setText(mat);
            m_busy = false;
            edit3Exit();
            return;
        }
    }
    m_sizesPanel->hide();
    // The focus goes to the field only where typing is the way to identify: the field is not
    // locked and the session uses no reading.
    if (s.parametros.TravaMatricula != QLatin1String("S") && s.parametros.UtilizaBarras == QLatin1String("N"))
        m_edit3->setFocus();
}

void CounterWindow::speedButton1Click()
{
    if (!guarda())
        return;
    // The picker gets and gives the code through MatriculaAtual, which is why it is written before
    // the call and read back after it.
    session().MatriculaAtual = m_edit3->text();
    pickers::chooseEmployee(m_db, this);
    m_busy = true;
    m_edit3->setText(session().MatriculaAtual);
    m_busy = false;
    edit3Exit();
}

void CounterWindow::bitBtn1Click()
{
    // The reader changes the employee like any other way: not while rows are held.
    if (!guarda())
        return;
    Session &s = session();
    // Emptied first, so that the code read after the fingerprint check is the one it supplied and
    // not the previous employee's.
    s.MatriculaAtual.clear();
    clearEmployee();
    resetAbas();
    atualizaAbas();
    if (!s.leitorBiometrico())
        return;
    if (IdentificacaoBiometrica(m_db, QStringLiteral("Empregado não cadastrado!"), m_reader)) {
        m_busy = true;
        m_edit3->setText(s.MatriculaAtual);
        m_busy = false;
        edit3Exit();
    }
}

// ---- the item ----------------------------------------------------------------

const ItemKind *CounterWindow::tickedKind() const
{
    // A kind the user has no right to is never delivered, ticked or not.
    if (m_cbEpi->isChecked() && m_cbEpi->isEnabled())
        return &itemkind::epis();
    if (m_cbFer->isChecked() && m_cbFer->isEnabled())
        return &itemkind::tools();
    if (m_cbIns->isChecked() && m_cbIns->isEnabled())
        return &itemkind::miscellaneous();
    // Null when no permitted kind is ticked; callers test for it before they use a table name of
    // the kind.
    return nullptr;
}

// The kind as a letter, the form used for the pickers and most windows opened from here. A later
// ticked box overrides an earlier one, but kindClicked() keeps at most one ticked, so the order
// seldom matters. With none ticked, the session's last kind stands.
QString CounterWindow::tipoPorLetra(bool epiFirst) const
{
    QString t = session().TipoItemAtual;
    const QList<std::pair<QCheckBox *, QString>> order =
        epiFirst ? QList<std::pair<QCheckBox *, QString>>{{m_cbEpi, "E"}, {m_cbFer, "F"}, {m_cbIns, "I"}}
                 : QList<std::pair<QCheckBox *, QString>>{{m_cbFer, "F"}, {m_cbEpi, "E"}, {m_cbIns, "I"}};
    for (const auto &[box, letter] : order)
        if (box->isChecked())
            t = letter;
    return t;
}

// The same choice spelt as a word, used when the return window is opened; the letters of
// tipoPorLetra() are a separate set of values and the two are not interchangeable.
QString CounterWindow::tipoPorPalavra() const
{
    QString t = session().TipoItemAtual;
    if (m_cbFer->isChecked())
        t = QStringLiteral("Ferramenta");
    if (m_cbEpi->isChecked())
        t = QStringLiteral("EPI");
    if (m_cbIns->isChecked())
        t = QStringLiteral("Insumo");
    return t;
}

void CounterWindow::kindClicked(QCheckBox *box)
{
    // Ticking one box unticks the others. Unticking the only one leaves none, and tickedKind()
    // then gives null. A null box means a refresh without a click.
    if (box && box->isChecked())
        for (QCheckBox *other : {m_cbEpi, m_cbFer, m_cbIns})
            if (other != box)
                other->setChecked(false);
    m_edit1->setEnabled(true);
    m_busy = true;
    m_edit2->clear();
    m_busy = false;
    m_itemNome->clear();
    m_estoque->clear();
    const bool epi = m_cbEpi->isChecked();
    m_caLabel->setVisible(epi);
    m_ca->setVisible(epi);
    m_vdLabel->hide();
    m_edit5->hide();
    m_itemFoto->hide();
    // The loaded item belonged to the former kind. With found false again, the stock, unit and CA
    // handlers do nothing until a new code is entered.
    m_item = ItemInfo();
}

void CounterWindow::edit2Enter()
{
    if (m_busy)
        return;
    // Entering the code field starts a new item, so the former item's CA choices and units go. The
    // box and m_cas are emptied together because adiciona() uses the position in one as an index
    // into the other.
    m_ca->clear();
    m_cas = CaList();
    m_patrimonio->clear();
}

void CounterWindow::clearItem()
{
    m_busy = true;
    m_edit2->clear();
    m_busy = false;
    m_itemNome->clear();
    m_estoque->clear();
    m_unidade->clear();
    m_itemFoto->hide();
    m_item = ItemInfo();
    // m_busy is already down here, so if this moves the focus, edit2Enter() runs and empties the
    // CA and unit boxes as well.
    m_edit2->setFocus();
}

void CounterWindow::resetMotivo()
{
    const QStringList reasons = motivos(m_db);
    // When the configured default is not selected, the first reason is taken, or none if the list
    // is empty.
    if (!entry::fillReasons(m_motivo, reasons, session().parametros.MotivoPadrao))
        m_motivo->setCurrentIndex(reasons.isEmpty() ? -1 : 0);
}

void CounterWindow::edit2Exit()
{
    if (m_busy)
        return;
    // Keeps handlers quiet while the location, unit, CA and reason boxes are refilled below.
    const entry::Busy done(m_busy);
    m_vdLabel->hide();
    m_edit5->hide();
    if (m_edit2->text().trimmed().isEmpty())
        return;
    m_edit2->setText(padCode(m_edit2->text()));
    const ItemKind *kind = tickedKind();
    if (kind) {
        // The employee goes in with the item because the check and its limits depend on both. A
        // refusal is shown, the item cleared and the focus returned to the code field for another
        // try.
        const ItemEntry e = entradaDoItem(m_db, *kind, m_edit2->text(), m_emp);
        if (e.refusal.refused()) {
            tell(e.refusal);
            clearItem();
            return;
        }
        m_item = e.item;
        if (e.showDailyValue) {
            m_edit5->setText(fmt::number(m_item.valordia, 2));
            m_vdLabel->show();
            m_edit5->show();
        }
        // The box is not editable, so setCurrentText can select only an entry that exists. A
        // location outside the list is added first, or the former location would stay selected.
        if (m_local->findText(e.local) < 0)
            m_local->addItem(e.local);
        m_local->setCurrentText(e.local);
        m_itemNome->setText(m_item.nome);
        m_unidade->setText(m_item.unidade);
        // Comes after the location is set, since the quantity shown is the one at the selected
        // location; the same holds for listaPatrimonios() below.
        atualizaEstoque();
        m_edit1->setText(e.vida);
        session().GrupoCargoAtual = e.limits.grupo;
        QPixmap pm;
        const QByteArray foto = fotoItem(m_db, *kind, m_item.codigo);
        if (!foto.isEmpty() && pm.loadFromData(foto)) {
            m_itemFoto->setPixmap(pm);
            m_itemFoto->show();
        }
        listaPatrimonios();
        if (kind->letter == QChar('E')) {
            listaCA();
            m_ca->setEnabled(true);
        } else {
            // Only EPIs carry a CA, so the box is disabled for the other kinds.
            m_ca->setEnabled(false);
        }
    }
    resetMotivo();
}

void CounterWindow::atualizaEstoque()
{
    const ItemKind *kind = tickedKind();
    if (!kind || !m_item.found)
        return;
    // Left unset when the item has no stock row at this location or the query fails, so
    // textoEstoque() can tell that from a stored quantity of 0.
    std::optional<double> noLocal;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = :c AND Local = :l").arg(db::quoteIdentifier(kind->stockTable)),
              {{QStringLiteral("c"), m_item.codigo}, {QStringLiteral("l"), m_local->currentText()}})
        && q.next())
        noLocal = q.value(0).toDouble();
    // The total is read afresh because a confirmation may have changed it; if the item is not
    // found, the quantity loaded with it is used.
    const StockItem si = StockService(m_db).item(*kind, m_item.codigo);
    m_estoque->setText(textoEstoque(noLocal, si.found ? si.quantidade : m_item.quantidade));
}

void CounterWindow::listaPatrimonios()
{
    m_patrimonio->clear();
    const ItemKind *kind = tickedKind();
    if (!kind || !m_item.found)
        return;
    m_patrimonio->addItems(patrimoniosDisponiveis(m_db, *kind, UnitFilter(m_item.codigo, m_local->currentText())));
    // No unit is preselected, so the operator has to name the one handed over; sBitBtn5Click()
    // looks at the count and the empty text to notice a missing choice.
    m_patrimonio->setCurrentIndex(-1);
    m_patrimonio->clearEditText();
}

void CounterWindow::listaCA()
{
    m_cas = deliveries::listaCA(m_db, m_item);
    m_ca->clear();
    // Added in the order of m_cas.choices, so a box index is also an index into the choices;
    // adiciona() depends on that.
    for (const CaChoice &c : m_cas.choices)
        m_ca->addItem(c.text);
    m_ca->setCurrentIndex(m_cas.defaultIndex);
    // Set after the index, because choosing an index overwrites the text in the edit line.
    m_ca->setEditText(m_cas.boxText);
}

void CounterWindow::localExit()
{
    if (m_busy)
        return;
    // Both the stock shown and the units on offer depend on the location.
    atualizaEstoque();
    listaPatrimonios();
}

void CounterWindow::patrimonioExit()
{
    if (m_busy)
        return;
    const QString pat = m_patrimonio->currentText().trimmed();
    const ItemKind *kind = tickedKind();
    if (pat.isEmpty() || !kind)
        return;
    const QString what = kind->letter == QChar('F') ? QStringLiteral("Ferramenta")
                         : kind->letter == QChar('E') ? QStringLiteral("EPI")
                                                      : QStringLiteral("Item");
    // Works from the unit back to the item: a scanned unit number alone finds the code and loads
    // the item, provided the right kind is ticked, because only that kind's units table is
    // searched.
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Patrimonio = :p").arg(db::quoteIdentifier(kind->unitsTable)),
               {{QStringLiteral("p"), pat}})
        || !q.next()) {
        warn(what + QStringLiteral(" com este patrimônio não encontrada"));
        return;
    }
    const QString codigo = q.value(0).toString();
    m_busy = true;
    m_edit2->setText(codigo);
    m_busy = false;
    // Loading is skipped when the item is already on screen. When it does run, it refills the unit
    // box and blanks its text, which is why the unit is written back at the end.
    if (m_item.codigo != codigo)
        edit2Exit();
    // Held units are accepted here; the confirmation's claim refuses them.
    db::Query u(m_db);
    if (!u.run(QStringLiteral("SELECT 1 FROM %1 WHERE Codigo = :c AND Patrimonio = :p").arg(db::quoteIdentifier(kind->unitsTable)),
               {{QStringLiteral("c"), codigo}, {QStringLiteral("p"), pat}})
        || !u.next()) {
        notify(what + QStringLiteral(" com este patrimônio não está disponível"), 3000);
        m_patrimonio->clearEditText();
        return;
    }
    m_patrimonio->setEditText(pat);
    m_motivo->setFocus();
}

void CounterWindow::caExit()
{
    // Applies only to a loaded EPI; for other kinds, or with no item, there are no choices to
    // check against.
    if (m_busy || !m_cbEpi->isChecked() || !m_item.found)
        return;
    entry::checkCa(m_cas, m_ca);
}

void CounterWindow::motivoExit()
{
    if (m_busy)
        return;
    QString filled;
    // The rule may hand back a text for the box, which is put in before a refusal is shown. On a
    // refusal the focus returns here, so a wrong reason is met at once and not first at
    // confirmation.
    const Outcome o = motivoValido(m_db, m_motivo->currentText(), session().parametros.MotivoPadrao, &filled);
    if (!filled.isEmpty())
        m_motivo->setCurrentText(filled);
    if (o.refused()) {
        tell(o);
        m_motivo->setFocus();
    }
}

void CounterWindow::quantidadeExit()
{
    if (m_busy)
        return;
    double q = 0;
    // Unreadable text is replaced by 1, so the field is left holding a number.
    if (!entry::parseNumber(m_edit4->text(), &q)) {
        warn(QStringLiteral("Quantidade não é um valor válido!"));
        m_edit4->setText(QStringLiteral("1"));
        return;
    }
    // A warning only: the stock at the location is tested at confirmation.
    if (tickedKind() && m_item.found) {
        const StockItem si = StockService(m_db).item(*tickedKind(), m_item.codigo);
        // Compared with the item's total over all locations. With 10 in total and 3 at the chosen
        // location, asking for 5 gives no warning here but can still be refused at confirmation.
        if (si.found && q > si.quantidade)
            warn(QStringLiteral("Quantidade insuficiente no estoque!"));
    }
}

// ---- lists -------------------------------------------------------------------

void CounterWindow::resetAbas()
{
    // Plain titles without counts. The grids are not touched; atualizaAbas() is what reads the
    // rows again and puts the counts back.
    m_listTabs->setTabText(0, QStringLiteral("EPIs"));
    m_listTabs->setTabText(1, QStringLiteral("Ferramentas"));
    m_listTabs->setTabText(2, QStringLiteral("Itens diversos"));
}

void CounterWindow::atualizaAbas()
{
    // One reading of the list fills the three grids and their counts, so titles and rows agree
    // with each other.
    const QVector<CounterRow> rows = m_list->linhas();
    QVector<QStringList> epis, tools, misc;
    for (const CounterRow &r : rows) {
        QStringList cells{fmt::date(r.data), fmt::time(r.hora), r.codigo, r.patrimonio, r.nome, qty(r.quantidade),
                          fmt::date(r.dtDevolver)};
        if (r.kind->letter == QChar('I'))
            cells << r.contrato;
        // The location is added last, after the contract of a miscellaneous item, to match the
        // headers set in build().
        cells << r.local;
        (r.kind->letter == QChar('E') ? epis : r.kind->letter == QChar('F') ? tools : misc).push_back(cells);
    }
    fill(m_tblEPIs, epis);
    fill(m_tblFerramentas, tools);
    fill(m_tblInsumos, misc);
    m_listTabs->setTabText(0, tituloAba(itemkind::epis(), int(epis.size())));
    m_listTabs->setTabText(1, tituloAba(itemkind::tools(), int(tools.size())));
    m_listTabs->setTabText(2, tituloAba(itemkind::miscellaneous(), int(misc.size())));
    m_listTabs->setCurrentIndex(0);
}

void CounterWindow::sBitBtn1Click()
{
    if (!carregaEmpregado(m_db, padCode(m_edit3->text().trimmed())).found || m_edit3->text().trimmed().isEmpty()) {
        sBitBtn6Click();
        return;
    }
    atualizaAbas();
    // Prepares for another item of the same employee: the rows already confirmed, the contract and
    // the dates stay as they are.
    m_busy = true;
    m_itemNome->clear();
    m_estoque->clear();
    m_edit2->clear();
    m_edit1->clear();
    m_edit4->setText(QStringLiteral("1"));
    m_busy = false;
    m_edit2->setFocus();
}

// Empties what belongs to the single item and resets the quantity to 1. The employee, location,
// contract and dates stay, so the next item of the same delivery needs only its code and its
// reason.
void CounterWindow::clearAfterConfirm()
{
    m_busy = true;
    m_itemNome->clear();
    m_estoque->clear();
    m_unidade->clear();
    m_edit2->clear();
    m_edit1->clear();
    m_motivo->setCurrentIndex(-1);
    m_motivo->clearEditText();
    m_patrimonio->clear();
    m_edit4->setText(QStringLiteral("1"));
    m_vdLabel->hide();
    m_edit5->hide();
    m_itemFoto->hide();
    m_item = ItemInfo();
    m_busy = false;
    resetAbas();
}

void CounterWindow::sBitBtn5Click()
{
    const QString mat = padCode(m_edit3->text().trimmed());
    // Read again from the database instead of trusting m_emp, which may be older than the
    // employee's current record.
    const EmployeeInfo emp = m_edit3->text().trimmed().isEmpty() ? EmployeeInfo() : carregaEmpregado(m_db, mat);
    // A failed read is not the same as an unknown employee: the operator gets an error and the
    // item stays on screen for another try.
    if (!emp.error.isEmpty()) {
        errorWithDetail(QStringLiteral("Entrega do item não pode ser realizada. Tente novamente!"), emp.error);
        return;
    }
    if (!emp.found) {
        sBitBtn6Click();
        return;
    }
    const ItemKind *kind = tickedKind();
    Confirmacao c{m_motivo->currentText(), m_edit4->text(), m_local->currentText(), m_patrimonio->currentText().trimmed(),
                  session().parametros.sopatri == QLatin1String("S")};
    double q = 0;
    // The checks that can be made before a transaction; the location's stock and the unit are
    // settled again by the recorder, which works under locks.
    if (const Outcome o = verificaConfirmacao(m_db, kind, padCode(m_edit2->text()), c, &q); o.refused()) {
        tell(o);
        return;
    }
    // Compares the number of units on offer with the text given. A false answer from tell() stops
    // the confirmation with the screen left as it is.
    if (!tell(patrimonioNaoInformado(m_patrimonio->count(), c.patrimonio)))
        return;
    if (kind)
        adiciona(*kind);
    // Clearing comes before edit3Exit(), which reloads the employee and the list and so restores
    // the tab counts that clearAfterConfirm() just removed.
    clearAfterConfirm();
    edit3Exit();
    m_edit2->setFocus();
}

void CounterWindow::adiciona(const ItemKind &kind)
{
    const QString mat = m_edit3->text().trimmed();
    const QString codigo = m_edit2->text().trimmed();
    if (mat.isEmpty() || codigo.isEmpty())
        return;
    // Employee and item are loaded again so that the entry carries the codes as stored in the
    // database, not the text of the fields.
    const EmployeeInfo emp = carregaEmpregado(m_db, mat);
    if (!emp.found) {
        notify(QStringLiteral("Empregado não cadastrado"), 3000);
        return;
    }
    const ItemInfo item = carregaItem(m_db, kind, codigo);
    if (!item.found) {
        notify(textoNaoCadastrado(kind), 3000);
        return;
    }
    DeliveryEntry e;
    e.kind = &kind;
    e.matricula = emp.matricula;
    e.codigo = item.codigo;
    entry::parseNumber(m_edit4->text(), &e.quantidade);
    e.motivo = m_motivo->currentText();
    e.patrimonio = m_patrimonio->currentText().trimmed();
    e.local = m_local->currentText();
    // The contract key kept as item data, not the visible text with its description.
    e.contrato = m_contrato->currentData().toString();
    e.usuario = session().UsuarioAtual;
    e.data = m_data->date().isValid() ? m_data->date() : tav::today();
    e.hora = tav::now().time();
    // The field shows blank at dataVazia(), so only a later date counts as a return date;
    // otherwise dtDevolver stays invalid and is stored as NULL.
    if (m_devolver->date() > dataVazia())
        e.dtDevolver = m_devolver->date();
    bool ok = false;
    // Text that is not a whole number leaves vidaUtil unset, which is stored as NULL rather than
    // as 0.
    const int vida = m_edit1->text().toInt(&ok);
    if (ok)
        e.vidaUtil = vida;
    // Visibility is the signal here: edit2Exit() shows this field only when the item has a daily
    // value to charge.
    if (kind.letter == QChar('F') && m_edit5->isVisible()) {
        QString v = m_edit5->text();
        v.remove(QChar(','));
        const double vd = v.toDouble(&ok);
        if (ok)
            e.valordia = vd;
    }
    if (kind.letter == QChar('E')) {
        // The choice picked, or the default of ListaCA when none was.
        int idx = m_ca->currentIndex();
        if (idx < 0 || idx >= m_cas.choices.size() || m_ca->currentText() != m_cas.choices[idx].text)
            idx = m_ca->currentText().isEmpty() ? m_cas.defaultIndex : m_ca->findText(m_ca->currentText());
        // The index can lag behind typed text, so it counts only when its choice matches the text.
        // If the index says 1 but the text is that of choice 2, findText gives 2. Empty or unknown
        // text falls back to the default choice.
        if (idx < 0)
            idx = m_cas.defaultIndex;
        // With no choices the index fits nothing, and the entry goes without a CA and without an
        // expiry date.
        if (idx >= 0 && idx < m_cas.choices.size()) {
            e.ca = m_cas.choices[idx].ca;
            e.dtVenceCA = dtVenceCA(m_cas.choices[idx].data, tav::today(), CaValidity::TodayOrLater);
        }
    }
    const RecordResult r = m_list->confirma(e, session().parametros.composai == QLatin1String("S"));
    if (r.ok()) {
        notify(textoSucesso(kind, item.codigo, m_nome->text()), 3000);
        return;
    }
    // Known reasons get the counter's own wording. Database trouble is shown as an error with its
    // detail, and the remaining refusals show the recorder's message.
    switch (r.reason) {
    case RecordResult::NotEnoughStock:
        notify(textoRecusaEstoque(kind), msecRecusaEstoque(kind));
        break;
    case RecordResult::EmployeeMissing: notify(QStringLiteral("Empregado não cadastrado"), 3000); break;
    case RecordResult::ItemMissing: notify(textoNaoCadastrado(kind), 3000); break;
    case RecordResult::Database:
        errorWithDetail(QStringLiteral("Entrega do item não pode ser realizada. Tente novamente!"), r.message);
        break;
    default: warn(r.message); break;
    }
}

void CounterWindow::gravaPendentes()
{
    const FinishResult f = m_list->finaliza();
    // Rows written before the failure stay written. The refresh below shows what is left, and
    // finishing again goes on from there.
    if (!f.ok)
        errorWithDetail(QStringLiteral("A entrega não foi finalizada por completo: os itens restantes continuam na lista."),
                        f.error);
    atualizaAbas();
}

void CounterWindow::sBitBtn6Click()
{
    const QString mat = m_edit3->text().trimmed();
    if (mat.isEmpty() || !carregaEmpregado(m_db, padCode(mat)).found)
        return;
    // Kept aside because clearEmployee() empties the field, and the data module still has to be
    // placed on the employee just served.
    const QString served = padCode(mat);
    auto clear = [this] {
        clearEmployee();
        resetAbas();
    };
    // Without a signature at the end the rows are written straight away. The employee is then
    // cleared, and empregadoDaEntrega() brings the code back if a failure left rows in the list.
    if (!assinaNoFim(session().parametros.UtilizaBarras)) {
        gravaPendentes();
        clear();
        posicionaEmpregado(served);
        empregadoDaEntrega();
        atualizaAbas();
        return;
    }
    QString code;
    // Cancelling or giving nothing leaves the delivery as it was, rows and employee included.
    if (!Prompt::current().getText(QStringLiteral("Finaliza entrega"), QStringLiteral("Assinatura digital"), &code, true)
        || code.isEmpty())
        return;
    // The signature must belong to the employee being served; another person's is refused before
    // any row is moved.
    if (!assinaturaDoEmpregado(m_db, served, code)) {
        notify(QStringLiteral("Senha não correta. A tela não foi liberada!"), 1000);
        return;
    }
    gravaPendentes();
    clear();
    posicionaEmpregado(served);
    empregadoDaEntrega();
    atualizaAbas();
    notify(QStringLiteral("Matrícula liberada!"), 1000);
}

void CounterWindow::sBitBtn2Click()
{
    // Rows not yet finished block the term window, since they are still in the work table and not
    // among the pending deliveries.
    if (!guarda())
        return;
    session().TipoItemAtual = tipoPorLetra(true);
    if (!windowRegistry().contains(QStringLiteral("TForm154")))
        return;
    if (!assinaNoFim(session().parametros.UtilizaBarras)) {
        openWindow(QStringLiteral("TForm154"));
        return;
    }
    QString code;
    if (!Prompt::current().getText(QStringLiteral("Termo de responsabilidade"), QStringLiteral("Assinatura digital"), &code,
                                   true)
        || code.isEmpty())
        return;
    // Here the signature itself names the employee, and the term window opens on that person
    // through the data module's current row.
    const QString mat = empregadoDaLeitura(m_db, Leitura::Assinatura, code);
    if (mat.isEmpty()) {
        notify(QStringLiteral("Senha não correta. A tela não foi liberada!"), 1000);
        return;
    }
    posicionaEmpregado(mat);
    openWindow(QStringLiteral("TForm154"));
}

void CounterWindow::sBitBtn7Click()
{
    // Copied now because clearAfterConfirm() and empregadoDaEntrega() run before the code is
    // needed again at the end.
    const QString mat = m_edit3->text().trimmed();
    if (mat.isEmpty() || !carregaEmpregado(m_db, padCode(mat)).found) {
        warn(QStringLiteral("Empregado não selecionado!"));
        sBitBtn6Click();
        return;
    }
    // Only an explicit N asks for an administrator; with another value the return window opens
    // directly.
    if (session().direitos.value(QStringLiteral("HabilitaRet")) == QLatin1String("N") && !login::DideduzovAdmin(m_db))
        return;
    if (!windowRegistry().contains(QStringLiteral("TForm100")))
        return;
    Session &s = session();
    s.MatriculaAtual = padCode(mat);
    s.TipoItemAtual = tipoPorPalavra();
    s.TelaOrigem = QStringLiteral("70");
    // Lends the list to the return window through listaEmUso() for as long as openWindow() runs,
    // so both work on the same rows and the same run lock. It is taken back straight afterwards.
    g_emUso = m_list.get();
    openWindow(QStringLiteral("TForm100"));
    g_emUso = nullptr;
    clearAfterConfirm();
    // Rows are still held, so their employee stays in the field and the operator is reminded. With
    // none left the call has emptied the field, and the code saved above is put back and loaded.
    if (!empregadoDaEntrega()) {
        notify(textoGuarda(m_edit3->text()), 1000);
        return;
    }
    m_busy = true;
    m_edit3->setText(padCode(mat));
    m_busy = false;
    edit3Exit();
    m_edit2->setFocus();
}

void CounterWindow::speedButton2Click()
{
    const QString t = tipoPorLetra(false);
    session().TipoItemAtual = t;
    // The chosen code comes back through CodigoItemAtual and is read only when the picker reports
    // a choice.
    if (pickers::chooseItem(m_db, t, m_edit2->text(), false, this)) {
        m_busy = true;
        m_edit2->setText(session().CodigoItemAtual);
        m_busy = false;
        edit2Exit();
    }
}

void CounterWindow::speedButton3Click()
{
    if (m_edit3->text().trimmed().isEmpty()) {
        warn(QStringLiteral("Não foi identificado o empregado!"));
        return;
    }
    if (!windowRegistry().contains(QStringLiteral("TForm121")))
        return;
    // Sent out through the session; after the window of expired items returns, CodigoItemAtual is
    // read back and loaded as though the code had been typed.
    session().MatriculaAtual = m_edit3->text();
    session().TipoItemAtual = tipoPorLetra(true);
    openWindow(QStringLiteral("TForm121"));
    m_busy = true;
    m_edit2->setText(session().CodigoItemAtual);
    m_busy = false;
    edit2Exit();
}

void CounterWindow::speedButton6Click()
{
    if (m_edit3->text().trimmed().isEmpty()) {
        warn(QStringLiteral("Não foi identificado o empregado!"));
        return;
    }
    if (m_edit2->text().trimmed().isEmpty()) {
        warn(QStringLiteral("Item não informado!"));
        return;
    }
    if (!windowRegistry().contains(QStringLiteral("TForm155")))
        return;
    // This window is only told the item and kind; nothing is read back from it.
    session().CodigoItemAtual = m_edit2->text();
    session().TipoItemAtual = tipoPorLetra(false);
    openWindow(QStringLiteral("TForm155"));
}

void CounterWindow::sBitBtn3Click()
{
    if (!guarda())
        return;
    close();
}

void CounterWindow::closeEvent(QCloseEvent *event)
{
    // Covers the ways of closing that do not pass through sBitBtn3Click(), such as the title bar.
    // The event is ignored while rows are held, because their stock is already taken and they
    // still need finishing or returning.
    if (!empregadoDaEntrega()) {
        notify(textoGuarda(m_edit3->text()), 1000);
        event->ignore();
        return;
    }
    event->accept();
}

// ---- the panel ---------------------------------------------------------------

void CounterWindow::bitBtn2Click()
{
    if (m_edit3->text().trimmed().isEmpty()) {
        warn(QStringLiteral("Não foi identificado o empregado!"));
        return;
    }
    // Must come before the two loaders, which take the employee from the session and not from the
    // field.
    session().MatriculaAtual = padCode(m_edit3->text().trimmed());
    carregaKitEmpregado();
    carregaItensEmPoder();
    atualizaAbas();
    // Sized to the window each time it opens, as it belongs to no layout. While it is visible,
    // eventFilter() turns the shortcut keys off.
    m_panel->setGeometry(rect());
    m_panel->raise();
    m_panel->show();
}

void CounterWindow::carregaItensEmPoder()
{
    const QVector<HeldItem> held = itensEmPoder(m_db, session().MatriculaAtual);
    QVector<QStringList> rows;
    for (const HeldItem &h : held)
        rows.push_back({QString(h.tipo), h.codigo, h.nome, qty(h.quantidade), fmt::date(h.data),
                        QString::number(h.numeroResp), h.ca, h.tipo == QChar('E') ? fmt::date(h.dtVenceCA) : QString(),
                        fmt::date(h.dtDevolver), fmt::date(h.dtVenceVU)});
    fill(m_tblTrocas, rows);
}

void CounterWindow::carregaKitEmpregado()
{
    const std::pair<const ItemKind *, QTableWidget *> kits[] = {
        {&itemkind::epis(), m_kitEPI}, {&itemkind::tools(), m_kitFer}, {&itemkind::miscellaneous(), m_kitIns}};
    // One query per kind, each filling the tab of that kind; a kind with no kit lines empties its
    // table, so nothing remains from the employee shown before.
    for (const auto &[kind, table] : kits) {
        QVector<QStringList> rows;
        for (const KitLine &l : kitDoEmpregado(m_db, *kind, session().MatriculaAtual))
            rows.push_back({l.codigo, l.nome, qty(l.qtKit), QString::number(l.qtPoder)});
        fill(table, rows);
    }
}

void registerCounterWindow(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // The connection is asked for each time a window is created, not at registration, so the
    // database may be opened after this call. Without a supplied function, Qt's default connection
    // is used.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm70"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new CounterWindow(connection(), p); });
}

} // namespace tav::deliveries
