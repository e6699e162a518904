/*
 * Builds and drives the window of a barcode delivery, from the employee's number through the item
 * reads to the recording. The rules sit in m_list: a handler passes it the field texts, shows the
 * outcomes it returns and calls m_model->reload once rows came, went or changed, because the
 * grid's model reads that list directly. m_busy is shared by the exit handlers and stops one from
 * starting inside another when a message box or a focus change makes a field lose the focus. Keys
 * reach handleKey by two ways, the event filter set on the child widgets at the end of build and
 * the window's own keyPressEvent. The constructor runs build and then formCreate; formShow resets
 * the window when it is first shown.
 */
#include "deliveries/barcode/BarcodeDeliveryWindow.h"

#include "data/locations/LocationFilter.h"
#include "data/module/DataModule3.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "deliveries/windows/EntryParts.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "shell/formats/Formats.h"
#include "shell/helpers/Biometric.h"
#include "shell/helpers/FieldExit.h"
#include "shell/windows/WindowRegistry.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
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
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace tav::deliveries {
using entry::parseNumber;
using entry::tell;
namespace {

// Shown in the program's number format ("1,234.56"); what a clerk types over takes no
// thousands, and a typed "," is the decimal separator as "." is.
QString number(double v) { return fmt::number(v, 2); }
// For text that is parsed again later: 1234.5 gives "1234.50" here and "1,234.50" from number(),
// where parsing would meet the comma as a decimal separator.
QString editNumber(double v) { return fmt::number(v, 2, false); }

// Gives the word for the title of the asset number prompt. A letter other than E or I, a null one
// included, falls through to "Ferramenta".
QString kindWord(QChar letter)
{
    if (letter == QChar('E'))
        return QStringLiteral("EPI");
    if (letter == QChar('I'))
        return QStringLiteral("Itens diversos");
    return QStringLiteral("Ferramenta");
}

// Text fields keep Home, End and Delete for editing; elsewhere they are the window's.
bool isTextField(QObject *o)
{
    // An editable combo box has to be tested itself, since it holds the focus on behalf of its
    // inner line edit. A combo box that is not editable leaves these keys to the window.
    return qobject_cast<QLineEdit *>(o) || qobject_cast<QAbstractSpinBox *>(o)
        || (qobject_cast<QComboBox *>(o) && static_cast<QComboBox *>(o)->isEditable());
}

} // namespace

// --- the list as the grid shows it ---

QVariant CaptadoModel::data(const QModelIndex &index, int role) const
{
    // The rows are read live from m_list, so a view that still asks for a row just removed, before
    // reload has run, gets an empty value instead of an index out of range.
    if (!index.isValid() || index.row() >= m_list->rows().size())
        return {};
    const CaptadoRow &r = m_list->rows().at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case Codigo: return r.codigo;
        case Patrimonio: return r.patrimonio;
        case Nome: return r.nome;
        case Tipo: return QString(r.tipo);
        case Data: return shownDate(r.data);
        case Hora: return r.hora.toString(QStringLiteral("HH:mm"));
        // The cell shows 1234.5 as "1,234.50" but opens its editor with "1234.50", the form that
        // setData can parse back.
        case Quantidade: return role == Qt::EditRole ? QVariant(editNumber(r.quantidade)) : QVariant(number(r.quantidade));
        }
    }
    // The quantity is the one column that can be edited in place, and bold type, a green ground
    // and right alignment set it apart.
    if (index.column() == Quantidade) {
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        if (role == Qt::BackgroundRole)
            return QColor(0xC0, 0xDC, 0xC0);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant CaptadoModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    // Taken by position, so the order here must match the column values that data() switches on.
    static const QStringList names{QStringLiteral("Código"), QStringLiteral("Patrimônio"), QStringLiteral("Nome"),
                                   QStringLiteral("Tipo"), QStringLiteral("Data"), QStringLiteral("Hora"),
                                   QStringLiteral("Qtdade")};
    return names.value(section);
}

Qt::ItemFlags CaptadoModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Goes together with the column test in setData: a column made editable here also needs a
    // branch there, or its edits are refused.
    if (index.column() == Quantidade)
        f |= Qt::ItemIsEditable;
    return f;
}

// Writes a quantity typed in the grid through alteraQuantidade, which owns the rule. The row is
// addressed by its id rather than its position, and false tells the view that nothing was stored.
bool CaptadoModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != Quantidade || index.row() >= m_list->rows().size())
        return false;
    double q = 0;
    // Text that is not a number becomes 0, which alteraQuantidade refuses like any quantity not
    // above 0. "abc" and "0" therefore end in the same message.
    if (!parseNumber(value.toString(), &q))
        q = 0;
    const Outcome o = m_list->alteraQuantidade(m_list->rows().at(index.row()).id, q);
    if (o.refused()) {
        warn(o.text);
        return false;
    }
    // One cell is enough here: the rows are ordered by Nome, so a new quantity moves no row and
    // needs no reload.
    emit dataChanged(index, index);
    return true;
}

// --- the window ---

BarcodeDeliveryWindow::BarcodeDeliveryWindow(QSqlDatabase db, QWidget *parent)
    : QWidget(parent), m_db(std::move(db)), m_list(m_db)
{
    setObjectName(QStringLiteral("TForm143"));
    setWindowTitle(QStringLiteral("Entrega de itens - leitura de código de barras"));
    // Must come before formCreate, which enables, hides and colours the widgets made here.
    build();
    formCreate();
}

BarcodeDeliveryWindow::~BarcodeDeliveryWindow()
{
    // Done while the members still exist. The child widgets, which have this window as their event
    // filter, are deleted later, in the destructor of QWidget.
    entry::unhook(this);
}

void BarcodeDeliveryWindow::build()
{
    auto *root = new QVBoxLayout(this);
    auto *head = new QLabel(QStringLiteral("ENTREGA DE ITENS - LEITURA CÓDIGO DE BARRAS "), this);
    QFont hf = head->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() + 3);
    head->setFont(hf);
    head->setAlignment(Qt::AlignCenter);
    root->addWidget(head);

    // Small buttons take no focus, so a click on one leaves the cursor in its field and does not
    // set off that field's exit handler. They are no default buttons either, so Enter does not
    // press them.
    auto small = [this](const QString &text, const QString &name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        grid::fitSmallButton(b);
        return b;
    };

    // Employee
    auto *emp = new QGroupBox(QStringLiteral("Empregado"), this);
    auto *eg = new QGridLayout(emp);
    m_matricula = new QLineEdit(emp);
    m_matricula->setObjectName(QStringLiteral("Edit3"));
    // Eight characters is the width of the padded number: "42" becomes "00000042" in edit3Exit.
    m_matricula->setMaxLength(8);
    m_matricula->setMaximumWidth(110);
    m_btPicker = small(QStringLiteral("..."), QStringLiteral("SpeedButton1"));
    m_btLeitor = small(QStringLiteral("F2"), QStringLiteral("sBitBtn1"));
    auto *mrow = new QHBoxLayout;
    mrow->addWidget(m_matricula);
    mrow->addWidget(m_btPicker);
    mrow->addWidget(m_btLeitor);
    mrow->addStretch(1);
    eg->addWidget(new QLabel(QStringLiteral("Matricula"), emp), 0, 0);
    eg->addLayout(mrow, 0, 1);
    auto label = [emp](const QString &name) {
        auto *l = new QLabel(emp);
        l->setObjectName(name);
        l->setMinimumWidth(160);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    m_nome = label(QStringLiteral("Label6"));
    m_setor = label(QStringLiteral("Label7"));
    m_supervisor = label(QStringLiteral("Label8"));
    m_cargo = label(QStringLiteral("Label9"));
    m_encarregado = label(QStringLiteral("Label10"));
    const std::pair<const char *, QLabel *> rows[] = {{"Nome", m_nome}, {"Setor/Unidade", m_setor},
                                                     {"Supervisor", m_supervisor}, {"Cargo", m_cargo},
                                                     {"Encarregado", m_encarregado}};
    int r = 1;
    for (const auto &[caption, l] : rows) {
        eg->addWidget(new QLabel(QString::fromUtf8(caption), emp), r, 0);
        eg->addWidget(l, r++, 1);
    }
    m_foto = new QLabel(emp);
    m_foto->setObjectName(QStringLiteral("DBImage1"));
    m_foto->setFixedSize(96, 112);
    m_foto->setFrameShape(QFrame::Box);
    m_foto->setAlignment(Qt::AlignCenter);
    eg->addWidget(m_foto, 0, 2, 5, 1);
    m_sizes = new QLabel(emp);
    m_sizes->setObjectName(QStringLiteral("Tamanhos"));
    eg->addWidget(m_sizes, 6, 0, 1, 3);
    eg->setColumnStretch(1, 1);

    // Item
    auto *item = new QGroupBox(QStringLiteral("Item"), this);
    auto *ig = new QGridLayout(item);
    auto *kinds = new QHBoxLayout;
    // Index 0 is F, 1 is E and 2 is I. setKind repeats this order and tickedKind relies on it by
    // index, so the three must change together.
    const QChar letters[3] = {QChar('F'), QChar('E'), QChar('I')};
    for (int i = 0; i < 3; ++i) {
        m_kinds[i] = new QCheckBox(i == 0 ? QStringLiteral("Ferramenta") : i == 1 ? QStringLiteral("EPI")
                                                                                    : QStringLiteral("Itens diversos"),
                                   item);
        m_kinds[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        m_kinds[i]->setFocusPolicy(Qt::NoFocus);
        const QChar letter = letters[i];
        // Connected to clicked, which setChecked does not emit, so setKind can tick and untick the
        // boxes without coming back here. Clicking the ticked box again leaves no kind ticked, and
        // reads are then ignored because tickedKind returns null.
        connect(m_kinds[i], &QCheckBox::clicked, this, [this, letter, i](bool on) {
            if (on)
                setKind(letter);
            else
                m_kinds[i]->setChecked(false);
            // A code typed for one kind must not be read as a code of another.
            m_item->clear();
        });
        kinds->addWidget(m_kinds[i]);
    }
    kinds->addStretch(1);
    auto *mode = new QGroupBox(QStringLiteral("Entrada por "), item);
    mode->setObjectName(QStringLiteral("RadioGroup1"));
    auto *ml = new QHBoxLayout(mode);
    m_porCodigo = new QRadioButton(QStringLiteral("Código"), mode);
    m_porPatrimonio = new QRadioButton(QStringLiteral("Patrimônio"), mode);
    m_porCodigo->setChecked(true);
    m_porCodigo->setFocusPolicy(Qt::NoFocus);
    m_porPatrimonio->setFocusPolicy(Qt::NoFocus);
    ml->addWidget(m_porCodigo);
    ml->addWidget(m_porPatrimonio);
    // One connection serves both directions, as the two radio buttons exclude each other:
    // Patrimônio reports true when chosen and false when Código takes over.
    connect(m_porPatrimonio, &QRadioButton::toggled, this, [this](bool on) { setReadMode(on); });
    ig->addLayout(kinds, 0, 0, 1, 3);
    ig->addWidget(mode, 0, 3);

    m_itemLabel = new QLabel(QStringLiteral("Código"), item);
    m_item = new QLineEdit(item);
    m_item->setObjectName(QStringLiteral("Edit2"));
    m_item->setMaxLength(8);
    QFont big = m_item->font();
    big.setPointSizeF(big.pointSizeF() + 4);
    big.setBold(true);
    m_item->setFont(big);
    auto *itemPicker = small(QStringLiteral("..."), QStringLiteral("SpeedButton4"));
    m_btV = small(QStringLiteral("V"), QStringLiteral("SpeedButton6"));
    m_btVencidos = small(QStringLiteral("Vencidos"), QStringLiteral("SpeedButton2"));
    m_btVencidos->setToolTip(QStringLiteral("Consulta itens vencidos"));
    auto *irow = new QHBoxLayout;
    irow->addWidget(m_item, 1);
    irow->addWidget(itemPicker);
    irow->addWidget(m_btV);
    irow->addWidget(m_btVencidos);
    ig->addWidget(m_itemLabel, 1, 0);
    ig->addLayout(irow, 1, 1, 1, 3);

    m_local = new QComboBox(item);
    m_local->setObjectName(QStringLiteral("XDBLookUp2"));
    m_local->setMaxVisibleItems(14);
    m_local->setMinimumContentsLength(14);
    // Focus by click only keeps this box, like the reason box, out of the tab order. Enter moves
    // on with focusNextChild and so passes them by.
    m_local->setFocusPolicy(Qt::ClickFocus);
    m_btLocal = small(QStringLiteral("..."), QStringLiteral("SpeedButton5"));
    m_motivo = new QComboBox(item);
    m_motivo->setObjectName(QStringLiteral("RxLookupEdit3"));
    m_motivo->setEditable(true);
    // Enter in the box must not add the typed text as a new entry; motivoExit deals with it
    // instead.
    m_motivo->setInsertPolicy(QComboBox::NoInsert);
    m_motivo->setMinimumContentsLength(14);
    m_motivo->setFocusPolicy(Qt::ClickFocus);
    m_btMotivo = small(QStringLiteral("..."), QStringLiteral("SpeedButton12"));
    auto *lrow = new QHBoxLayout;
    lrow->addWidget(m_local, 1);
    lrow->addWidget(m_btLocal);
    auto *morow = new QHBoxLayout;
    morow->addWidget(m_motivo, 1);
    morow->addWidget(m_btMotivo);
    ig->addWidget(new QLabel(QStringLiteral("Local da armazenagem"), item), 2, 0);
    ig->addLayout(lrow, 2, 1);
    ig->addWidget(new QLabel(QStringLiteral("Motivo"), item), 2, 2);
    ig->addLayout(morow, 2, 3);

    auto counter = [item](const QString &name) {
        auto *l = new QLabel(number(0), item);
        l->setObjectName(name);
        QFont f = l->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() + 2);
        l->setFont(f);
        l->setMinimumWidth(90);
        return l;
    };
    m_qtEstoque = counter(QStringLiteral("Label18"));
    m_neste = counter(QStringLiteral("Label19"));
    m_saldo = counter(QStringLiteral("Label27"));
    auto *crow = new QHBoxLayout;
    crow->addWidget(new QLabel(QStringLiteral("Qt Estoque"), item));
    crow->addWidget(m_qtEstoque);
    crow->addWidget(new QLabel(QStringLiteral("Neste envio"), item));
    crow->addWidget(m_neste);
    crow->addWidget(new QLabel(QStringLiteral("Saldo"), item));
    crow->addWidget(m_saldo);
    crow->addStretch(1);
    ig->addLayout(crow, 3, 0, 1, 4);
    ig->setColumnStretch(1, 1);
    ig->setColumnStretch(3, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(emp, 1);
    top->addWidget(item, 1);
    root->addLayout(top);

    // Row panel, hidden until a row is double-clicked
    m_panelFrame = new QFrame(this);
    m_panelFrame->setObjectName(QStringLiteral("SMFramePanel1"));
    m_panelFrame->setFrameShape(QFrame::StyledPanel);
    auto *pg = new QGridLayout(m_panelFrame);
    m_pCodigo = new QLabel(m_panelFrame);
    m_pNome = new QLabel(m_panelFrame);
    m_qtd = new QLineEdit(m_panelFrame);
    m_qtd->setObjectName(QStringLiteral("XDBNumEdit1"));
    m_qtd->setMaximumWidth(120);
    m_pUnit = new QComboBox(m_panelFrame);
    m_pUnit->setObjectName(QStringLiteral("LMDComboBox1"));
    m_pUnit->setEditable(true);
    m_pUnit->setInsertPolicy(QComboBox::NoInsert);
    m_pUnit->setMinimumContentsLength(12);
    auto *check = small(QStringLiteral("?"), QStringLiteral("SpeedButton3"));
    m_pDevolucao = new QDateEdit(m_panelFrame);
    m_pDevolucao->setObjectName(QStringLiteral("DateEdit1"));
    m_pDevolucao->setCalendarPopup(true);
    m_pDevolucao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // A QDateEdit cannot hold a null date, so the minimum date stands for "none given" and is
    // shown as blank by the special text below. abrePainel and fechaPainel convert between the
    // two, and all three places must use the same date.
    m_pDevolucao->setMinimumDate(dataVazia());
    m_pDevolucao->setSpecialValueText(QStringLiteral("  /  /    "));
    m_pCaLabel = new QLabel(QStringLiteral("C.A "), m_panelFrame);
    m_pCa = new QComboBox(m_panelFrame);
    m_pCa->setObjectName(QStringLiteral("ComboBox1"));
    m_pCa->setMinimumContentsLength(24);
    // Unlike the small X button, this one can take the focus, so a click may already run the
    // quantity field's exit. fechaPainel runs that check itself as well and does not depend on it.
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), m_panelFrame);
    fecha->setObjectName(QStringLiteral("sButton3"));
    fecha->setAutoDefault(false);
    auto *closeFrame = small(QStringLiteral("X"), QStringLiteral("SMFramePanel1Close"));
    closeFrame->setToolTip(QStringLiteral("Fecha o painel"));
    pg->addWidget(new QLabel(QStringLiteral("Código"), m_panelFrame), 0, 0);
    pg->addWidget(m_pCodigo, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("Nome"), m_panelFrame), 0, 2);
    pg->addWidget(m_pNome, 0, 3, 1, 3);
    pg->addWidget(closeFrame, 0, 6, Qt::AlignRight);
    pg->addWidget(new QLabel(QStringLiteral("Quantidade"), m_panelFrame), 1, 0);
    pg->addWidget(m_qtd, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("Patrimônio"), m_panelFrame), 1, 2);
    auto *urow = new QHBoxLayout;
    urow->addWidget(m_pUnit, 1);
    urow->addWidget(check);
    pg->addLayout(urow, 1, 3);
    pg->addWidget(new QLabel(QStringLiteral("Dt devolução (opcional)"), m_panelFrame), 1, 4);
    pg->addWidget(m_pDevolucao, 1, 5);
    pg->addWidget(m_pCaLabel, 2, 0);
    pg->addWidget(m_pCa, 2, 1, 1, 3);
    pg->addWidget(fecha, 2, 5);
    pg->setColumnStretch(3, 1);
    m_panelFrame->hide();
    root->addWidget(m_panelFrame);

    // The list
    m_model = new CaptadoModel(&m_list, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("SMDBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setFocusPolicy(Qt::ClickFocus);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double click is left out on purpose of the triggers, because it opens the row panel. A
    // second click on a selected row's quantity opens the editor in the cell.
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    grid::apply(m_grid, {.stretchColumn = CaptadoModel::Nome});
    root->addWidget(m_grid, 1);

    auto *hints = new QLabel(QStringLiteral("Duplo clique para alterar a quantidade e informar patrimônio.<DELETE> Exclui o "
                                            "item da relação. Padrão para local de armazenagem está definido na tela de "
                                            "cadastramento do item.\nNo caso de EPI, será registrado o CA que está cadastrado "
                                            "como padrrão na tela de cadastramento do EPI.\nEsta opção não está configurada "
                                            "para entregas de itens da composição  do mesmo."),
                             this);
    hints->setWordWrap(true);
    hints->setStyleSheet(QStringLiteral("color: #800000"));
    root->addWidget(hints);

    auto *bar = new QHBoxLayout;
    // As with the small buttons, no focus is taken, so pressing one of these does not first run
    // the exit handler of the field being typed in.
    auto button = [this, bar](const QString &text, const QString &name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
        return b;
    };
    auto *registra = button(QStringLiteral("Registrar <F3>"), QStringLiteral("sButton1"));
    m_btTermo = button(QStringLiteral("Emissão Termo (Registrar) <HOME>"), QStringLiteral("sButton5"));
    auto *finaliza = button(QStringLiteral("Finaliza Entrega Empregado"), QStringLiteral("sButton6"));
    auto *seleciona = button(QStringLiteral("Seleciona Empregado <INSERT>"), QStringLiteral("sButton2"));
    bar->addStretch(1);
    auto *fechaJanela = button(QStringLiteral("Fecha <END>"), QStringLiteral("sButton4"));
    root->addLayout(bar);

    connect(m_btPicker, &QPushButton::clicked, this, &BarcodeDeliveryWindow::escolheEmpregado);
    connect(m_btLeitor, &QPushButton::clicked, this, &BarcodeDeliveryWindow::leitor);
    connect(itemPicker, &QPushButton::clicked, this, &BarcodeDeliveryWindow::escolheItem);
    connect(m_btV, &QPushButton::clicked, this, &BarcodeDeliveryWindow::estoquePorLocal);
    connect(m_btVencidos, &QPushButton::clicked, this, &BarcodeDeliveryWindow::consultaVencidos);
    // The box is filled again after the call, and loadLocations puts the current choice back if it
    // is still listed.
    connect(m_btLocal, &QPushButton::clicked, this, [this] {
        openWindow(QStringLiteral("TForm125"));
        loadLocations();
    });
    connect(m_btMotivo, &QPushButton::clicked, this, [this] {
        openWindow(QStringLiteral("TForm14"));
        entry::refillReasons(m_motivo, motivos(m_db));
    });
    connect(registra, &QPushButton::clicked, this, &BarcodeDeliveryWindow::registrar);
    connect(m_btTermo, &QPushButton::clicked, this, &BarcodeDeliveryWindow::emissaoTermo);
    connect(finaliza, &QPushButton::clicked, this, &BarcodeDeliveryWindow::finalizaEntrega);
    connect(seleciona, &QPushButton::clicked, this, &BarcodeDeliveryWindow::selecionaEmpregado);
    connect(fechaJanela, &QPushButton::clicked, this, &QWidget::close);
    // handleKey consumes Enter in the employee and item fields, so for these two editingFinished
    // comes from losing the focus, and a read ended with Enter runs once.
    connect(m_matricula, &QLineEdit::editingFinished, this, &BarcodeDeliveryWindow::edit3Exit);
    connect(m_item, &QLineEdit::editingFinished, this, &BarcodeDeliveryWindow::edit2Exit);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        // The quantity column is edited in the cell itself, so a double click there must not open
        // the panel over it.
        if (i.column() != CaptadoModel::Quantidade)
            abrePainel(i.row());
    });
    connect(m_qtd, &QLineEdit::editingFinished, this, &BarcodeDeliveryWindow::quantidadePainelExit);
    connect(check, &QPushButton::clicked, this, &BarcodeDeliveryWindow::verificaPatrimonio);
    connect(fecha, &QPushButton::clicked, this, &BarcodeDeliveryWindow::fechaPainel);
    connect(closeFrame, &QPushButton::clicked, this, &BarcodeDeliveryWindow::fechaMoldura);
    // activated is emitted for a choice by the user, not for setCurrentIndex. The property thus
    // tells a CA really picked from a text that abrePainel merely put in the box, which the
    // current index could not.
    connect(m_pCa, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { m_pCa->setProperty("picked", i); });

    m_matricula->installEventFilter(this);
    helpers::onFieldExit(m_motivo, [this] { motivoExit(); });
    // Kept last, since only widgets that exist by now get the filter. A field created further
    // down, or later on, would miss the window's keys. Installing the filter twice on m_matricula
    // does no harm: Qt keeps one entry.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// Applies the session's settings once, before the window is shown, and enables the buttons whose
// target window is in the registry.
void BarcodeDeliveryWindow::formCreate()
{
    Parametros &p = session().parametros;
    const bool locked = p.trav_barra == QLatin1String("S");
    // Writes the setting back in a clean form: whatever is not "S", blank included, becomes "N"
    // for the rest of the session.
    p.trav_barra = locked ? QStringLiteral("S") : QStringLiteral("N");
    // Locked, the number cannot be typed or picked, but the code can still fill the field:
    // read-only blocks the keyboard, not setText, so the number from the reader gets in.
    m_matricula->setReadOnly(locked);
    m_matricula->setStyleSheet(locked ? QStringLiteral("background: yellow") : QStringLiteral("background: silver"));
    m_btPicker->setEnabled(!locked);
    // The visibility decides more than the look: handleKey lets F2 start the reader only while
    // this button is visible.
    m_btLeitor->setVisible(session().leitorBiometrico());
    const WindowRegistry &r = windowRegistry();
    m_btTermo->setEnabled(r.contains(QStringLiteral("TForm154")));
    m_btVencidos->setEnabled(r.contains(QStringLiteral("TForm121")));
    m_btV->setEnabled(r.contains(QStringLiteral("TForm155")));
    m_btLocal->setEnabled(r.contains(QStringLiteral("TForm125")));
    m_btMotivo->setEnabled(r.contains(QStringLiteral("TForm14")));
}

void BarcodeDeliveryWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A window can receive show events again, for example when it is restored. formShow empties
    // the list, so running it a second time would lose a delivery in progress.
    if (m_firstShow.once()) {
        formShow();
    }
}

void BarcodeDeliveryWindow::formShow()
{
    // Brings the label, length and width of the item field in line with the radio button, which
    // was ticked in build before its signal was connected.
    setReadMode(m_porPatrimonio->isChecked());
    m_list.clear();
    m_model->reload();
    m_matricula->clear();
    for (QLabel *l : {m_qtEstoque, m_neste, m_saldo})
        l->setText(number(0));
    limpaEmpregado(false);
    setKind(QChar('E'));
    loadReasons();
    // Kept before loadLocations, which fills the box once: a change to the permitted locations
    // made afterwards would not show in it until the next load.
    FiltraLocaisPermitidos(m_db);
    loadLocations();
    m_matricula->setFocus();
}

void BarcodeDeliveryWindow::closeEvent(QCloseEvent *e)
{
    // Rows not yet recorded are dropped without a question. They exist in memory only and reading
    // reserves no stock, so there is nothing to undo in the database.
    m_list.clear();
    m_model->reload();
    QWidget::closeEvent(e);
}

void BarcodeDeliveryWindow::loadReasons()
{
    const QStringList reasons = motivos(m_db);
    // When fillReasons returns false, the first reason is taken instead. With no reasons at all
    // there is no index 0 to choose, hence the second test.
    if (!entry::fillReasons(m_motivo, reasons, session().parametros.MotivoPadrao) && !reasons.isEmpty())
        m_motivo->setCurrentIndex(0);
}

// Fills the location box again and keeps the choice by its text, since the positions may have
// shifted.
void BarcodeDeliveryWindow::loadLocations()
{
    const QString cur = m_local->currentText();
    m_local->clear();
    m_local->addItems(LocationFilter::visibleLocations(m_db));
    // Adding entries to an empty combo box selects the first one, so "nothing chosen" has to be
    // restored with -1. A location that has left the list also gives -1, from findText, and is not
    // replaced by another.
    m_local->setCurrentIndex(cur.isEmpty() ? -1 : m_local->findText(cur));
}

// Null means that no box is ticked. The reading and picking handlers then stop, while those that
// only open another window pass an empty kind.
const ItemKind *BarcodeDeliveryWindow::tickedKind() const
{
    // Tested in the order E, F, I, as the callers of the held-items window do.
    if (m_kinds[1]->isChecked())
        return &itemkind::epis();
    if (m_kinds[0]->isChecked())
        return &itemkind::tools();
    if (m_kinds[2]->isChecked())
        return &itemkind::miscellaneous();
    return nullptr;
}

void BarcodeDeliveryWindow::setKind(QChar letter)
{
    const QChar letters[3] = {QChar('F'), QChar('E'), QChar('I')};
    for (int i = 0; i < 3; ++i)
        m_kinds[i]->setChecked(letters[i] == letter);
    m_item->clear();
}

void BarcodeDeliveryWindow::setReadMode(bool patrimonio)
{
    // For calls that do not come from the radio buttons. setChecked re-enters this method through
    // the toggled signal with the same value; the nested call finds the button already right, so
    // it goes no deeper, and the outer call sets the same label and sizes again.
    if (m_porPatrimonio->isChecked() != patrimonio)
        (patrimonio ? m_porPatrimonio : m_porCodigo)->setChecked(true);
    m_itemLabel->setText(patrimonio ? QStringLiteral("Patrimônio") : QStringLiteral("Código"));
    // QLineEdit cuts text beyond the new limit: a 12-character asset number left in the field
    // keeps its first 8 characters when the mode returns to code.
    m_item->setMaxLength(patrimonio ? 20 : 8);
    m_item->setMinimumWidth(patrimonio ? 260 : 140);
}

// Forgets the employee shown, m_emp included, so that no later read is weighed with the earlier
// person's data. clearField false leaves the number in its field.
void BarcodeDeliveryWindow::limpaEmpregado(bool clearField)
{
    for (QLabel *l : {m_nome, m_setor, m_supervisor, m_cargo, m_encarregado})
        l->clear();
    m_foto->clear();
    m_foto->hide();
    m_sizes->hide();
    m_emp = EmployeeInfo();
    if (clearField)
        m_matricula->clear();
}

void BarcodeDeliveryWindow::mostraEmpregado(const EmployeeInfo &e)
{
    m_nome->setText(e.nome);
    m_setor->setText(e.setor);
    m_supervisor->setText(e.supervisores);
    m_cargo->setText(e.cargo);
    m_encarregado->setText(m_list.encarregado(e.matricula));
    // The seven values go in with a single arg call, which replaces all markers in one pass.
    // Chained calls could replace a "%" marker that happens to be part of a value.
    m_sizes->setText(QStringLiteral("Nº Calça: %1    Nº Camisa: %2    Jaleco/G pó: %3    Nº Bota: %4\n"
                                    "Macacão: %5    Peso: %6 Kg    Altura: %7 m")
                         .arg(e.ncalca, e.ncamisa, e.guardapo, e.nbota, e.macacao, number(e.peso), number(e.altura)));
    m_sizes->show();
    QPixmap pm;
    const QByteArray foto = m_list.foto(e.matricula);
    // Missing photo data and data that cannot be decoded are treated alike: the frame is hidden.
    if (!foto.isEmpty() && pm.loadFromData(foto)) {
        // Fits the photo into the 96 x 112 label and keeps its proportions: 300 x 400 is scaled by
        // 0.28, the smaller of 0.32 and 0.28, to 84 x 112.
        m_foto->setPixmap(pm.scaled(m_foto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_foto->show();
    } else {
        m_foto->clear();
        m_foto->hide();
    }
}

// Called when the number field gets the focus: photo and sizes are hidden while another number may
// be typed, and mostraEmpregado brings them back once an employee is accepted.
void BarcodeDeliveryWindow::edit3Enter()
{
    m_foto->hide();
    m_sizes->hide();
}

// Looks up the typed number and takes one of three ways: stop leaves the window as it is, an
// accepted employee is shown and the focus goes to the item field, and a refused one clears the
// employee part and gets a message.
void BarcodeDeliveryWindow::edit3Exit()
{
    if (m_busy)
        return;
    // Moving the focus to m_item and opening a message box both make this field emit
    // editingFinished, which would start the lookup again from inside itself.
    m_busy = true;
    const EmployeeLookup e = m_list.identifica(m_matricula->text());
    // The session takes the padded number even when the employee is refused below.
    session().MatriculaAtual = e.matricula;
    m_matricula->setText(e.matricula);
    if (e.stop) {
        m_busy = false;
        return;
    }
    if (e.accepted) {
        m_emp = e.employee;
        mostraEmpregado(e.employee);
        m_item->clear();
        m_item->setFocus();
        m_busy = false;
        return;
    }
    limpaEmpregado(true);
    if (e.message)
        tell(*e.message);
    // Must be reset before the call below, because edit2Exit returns at once while m_busy is set.
    m_busy = false;
    // Only after an unknown number: the item field may still hold a read.
    if (!e.employee.found && !m_item->text().isEmpty())
        edit2Exit();
}

// The picker and this window exchange the number through session().MatriculaAtual. If the picker
// leaves it unchanged, the employee already there is looked up again.
void BarcodeDeliveryWindow::escolheEmpregado()
{
    m_matricula->setText(session().MatriculaAtual);
    pickers::chooseEmployee(m_db, this);
    m_matricula->setText(session().MatriculaAtual);
    edit3Exit();
}

void BarcodeDeliveryWindow::leitor()
{
    session().MatriculaAtual.clear();
    // List and employee are cleared before the reader is asked. A failed identification then
    // leaves an empty window, and rows read for one person cannot end up with the next.
    m_list.clear();
    m_model->reload();
    limpaEmpregado(true);
    if (!session().leitorBiometrico())
        return;
    if (IdentificacaoBiometrica(m_db, QStringLiteral("Empregado não cadastrado!"), m_reader)) {
        m_matricula->setText(session().MatriculaAtual);
        edit3Exit();
    }
}

void BarcodeDeliveryWindow::selecionaEmpregado()
{
    // An empty list skips the question. Otherwise a yes drops the pending rows unrecorded, and a
    // no keeps them and returns to the item field.
    if (m_list.isEmpty()
        || ask(QStringLiteral("Entrega ainda pendentes. Deseja realmente fazer entrega para outro empregado ?"), QString(),
               false)) {
        m_list.clear();
        m_model->reload();
        limpaEmpregado(false);
        m_matricula->setFocus();
        return;
    }
    m_item->clear();
    m_item->setFocus();
}

// Ends the delivery without asking: rows still in the list are dropped unrecorded. registrar and
// emissaoTermo also come here when the employee's number is empty or not found.
void BarcodeDeliveryWindow::finalizaEntrega()
{
    m_list.clear();
    m_model->reload();
    limpaEmpregado(true);
}

void BarcodeDeliveryWindow::showCounters(const ReadResult &r)
{
    // A read that worked out no stock leaves the figures of the previous one standing instead of
    // setting them to zero.
    if (!r.countersChanged)
        return;
    m_qtEstoque->setText(number(r.qtEstoque));
    m_neste->setText(number(r.nesteEnvio));
    m_saldo->setText(number(r.saldo));
}

// Runs one read: the text goes to m_list by code or by asset number, and the result says what to
// do with the counters, the location, the grid and the field. An empty field or no ticked kind
// ends it silently.
void BarcodeDeliveryWindow::edit2Exit()
{
    if (m_busy || m_item->text().isEmpty())
        return;
    const ItemKind *kind = tickedKind();
    if (!kind)
        return;
    m_busy = true;
    EmployeeInfo emp = m_emp;
    // leCodigo expects the number as it stands in the field, which can differ from the employee
    // last accepted, so it is set on a copy and m_emp stays as it was.
    emp.matricula = m_matricula->text();
    const ReadResult r = m_porPatrimonio->isChecked() ? m_list.lePatrimonio(*kind, m_item->text(), m_local->currentText())
                                                      : m_list.leCodigo(*kind, m_item->text(), m_local->currentText(), emp);
    if (r.local) {
        const int i = m_local->findText(*r.local);
        // A location that the box does not offer is skipped and the current choice stays.
        if (i >= 0)
            m_local->setCurrentIndex(i);
    }
    showCounters(r);
    // Before the messages, so that the new row is already visible behind a message box.
    if (r.added)
        m_model->reload();
    for (const Outcome &o : r.messages)
        tell(o);
    if (r.clearField)
        m_item->clear();
    else
        m_item->setText(r.fieldText);
    m_busy = false;
    // Puts the cursor back for the next read, also when this one was started by a picker or
    // another window.
    m_item->setFocus();
}

void BarcodeDeliveryWindow::escolheItem()
{
    const ItemKind *kind = tickedKind();
    if (!kind)
        return;
    session().TipoItemAtual = QString(kind->letter);
    session().CodigoItemAtual = m_item->text();
    // The code goes out and comes back through session().CodigoItemAtual. If the picker leaves it
    // as it was, the text already in the field is read as though Enter had been pressed.
    pickers::chooseItem(m_db, QString(kind->letter), session().CodigoItemAtual, false, this);
    m_item->setText(session().CodigoItemAtual);
    edit2Exit();
}

void BarcodeDeliveryWindow::consultaVencidos()
{
    const ItemKind *kind = tickedKind();
    session().MatriculaAtual = m_matricula->text();
    session().TipoItemAtual = kind ? QString(kind->letter) : QString();
    openWindow(QStringLiteral("TForm121"));
    // Closed without a double click, CodigoItemAtual still holds its earlier code.
    m_item->setText(session().CodigoItemAtual);
    // With no kind ticked this returns at once, and the code stays in the field unread.
    edit2Exit();
}

// Shows the stock of the code still in the field. The button takes no focus, so edit2Exit has not
// read and cleared that text beforehand.
void BarcodeDeliveryWindow::estoquePorLocal()
{
    if (m_item->text().isEmpty()) {
        info(QStringLiteral("Item não informado!"));
        return;
    }
    const ItemKind *kind = tickedKind();
    session().CodigoItemAtual = m_item->text();
    session().TipoItemAtual = kind ? QString(kind->letter) : QString();
    openWindow(QStringLiteral("TForm155"));
}

void BarcodeDeliveryWindow::motivoExit()
{
    // What was typed is checked against the reasons as they are now.
    if (!m_busy && !m_motivo->currentText().isEmpty())
        entry::refillReasons(m_motivo, motivos(m_db));
    entry::reasonExit(m_db, m_motivo, m_busy);
}

// Records the rows of the ticked kind and then either frees the window for the next employee or
// reports what is left. Rows of the other kinds stay in the list until their box is ticked and
// this runs again.
void BarcodeDeliveryWindow::registrar()
{
    // Loaded again from the database instead of using m_emp, since the field may have changed
    // since the last lookup.
    const EmployeeInfo emp = carregaEmpregado(m_db, m_matricula->text().trimmed());
    if (m_matricula->text().trimmed().isEmpty() || !emp.found) {
        finalizaEntrega();
        return;
    }
    m_lastRecorded = 0;
    if (const ItemKind *kind = tickedKind()) {
        RecordContext c;
        c.matricula = m_matricula->text().trimmed();
        c.motivo = m_motivo->currentText();
        c.usuario = session().UsuarioAtual;
        c.sopatri = session().parametros.sopatri == QLatin1String("S");
        const PassResult p = m_list.registra(*kind, c);
        m_model->reload();
        // Shown before the employeeMissing test, so the messages of a pass that ended that way are
        // not lost.
        for (const Outcome &o : p.messages)
            tell(o);
        m_lastRecorded = p.recorded;
        if (p.employeeMissing) {
            finalizaEntrega();
            return;
        }
    }
    if (m_lastRecorded > 0)
        info(BarcodeDelivery::textoEntregas(m_lastRecorded));
    // Looks at the whole list, not just the ticked kind. With two EPIs and one tool read and EPI
    // ticked, the tool is still there after both EPIs are recorded, so the pending notice appears
    // and the employee stays on screen.
    if (m_list.isEmpty()) {
        limpaEmpregado(false);
        m_matricula->setFocus();
    } else {
        info(BarcodeDelivery::textoPendencia());
    }
}

// Records first and then opens the term window, which also opens when the pass recorded nothing or
// left rows pending.
void BarcodeDeliveryWindow::emissaoTermo()
{
    const QString matricula = m_matricula->text().trimmed();
    // Taken before registrar, which may clear the number field; the lines after it use this copy.
    const EmployeeInfo emp = carregaEmpregado(m_db, matricula);
    if (matricula.isEmpty() || !emp.found) {
        finalizaEntrega();
        return;
    }
    registrar();
    const ItemKind *kind = tickedKind();
    session().TipoItemAtual = kind ? QString(kind->letter) : QString();
    // The term window reads the employee from the data module's current employee row.
    session().MatriculaAtual = emp.matricula;
    // Without a data module or with the table closed, this step is skipped and the window still
    // opens.
    if (dm::DataModule3 *m = dm::DataModule3::current())
        if (dm::Dataset *ds = m->dataset(QStringLiteral("TblEmpregados")); ds && ds->isOpen())
            ds->locate({QStringLiteral("Matricula")}, {emp.matricula});
    openWindow(QStringLiteral("TForm154"));
}

// Gives the id of the selected row, or 0 for none. 0 cannot be a real row, as the list numbers its
// rows from 1.
int BarcodeDeliveryWindow::currentRowId() const
{
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid() || i.row() >= m_list.rows().size())
        return 0;
    return m_list.rows().at(i.row()).id;
}

// Removes the selected row from memory without asking; with nothing selected it does nothing.
void BarcodeDeliveryWindow::excluiLinha()
{
    if (const int id = currentRowId()) {
        m_list.removeRow(id);
        m_model->reload();
    }
}

bool BarcodeDeliveryWindow::panelVisible() const { return m_panelFrame->isVisible(); }

// The three figures as displayed, joined in the order stock, this delivery, balance, such as
// "10.00|2.00|8.00".
QString BarcodeDeliveryWindow::counters() const
{
    return m_qtEstoque->text() + QChar('|') + m_neste->text() + QChar('|') + m_saldo->text();
}

// Fills the row panel from a snapshot that m_list builds and shows it. A failed query returns
// before m_panel is replaced.
void BarcodeDeliveryWindow::abrePainel(int row)
{
    if (row < 0 || row >= m_list.rows().size())
        return;
    bool ok = true;
    QString err;
    const RowPanel p = m_list.abrePainel(m_list.rows().at(row).id, m_local->currentText(), &ok, &err);
    if (!ok) {
        if (!err.isEmpty())
            error(err);
        return;
    }
    // The panel's handlers find the row through the id kept here, not through its place in the
    // grid, which changes as rows are added or removed.
    m_panel = p;
    // Refers into the list's own storage, so it is good only while the list is unchanged. The
    // focus calls at the end can set off exit handlers and therefore come after its last use.
    const CaptadoRow &r = m_list.rows().at(row);
    m_pCodigo->setText(r.codigo);
    m_pNome->setText(r.nome);
    m_qtd->setText(editNumber(r.quantidade));
    const bool epi = r.tipo == QChar('E');
    m_pCa->setVisible(epi);
    m_pCaLabel->setVisible(epi);
    m_pCa->clear();
    // -1 means that the user has picked no CA, and fechaPainel then passes that on.
    m_pCa->setProperty("picked", -1);
    for (const CaChoice &c : p.cas.choices)
        m_pCa->addItem(c.text);
    if (!p.cas.choices.isEmpty()) {
        // The box shows the row's own CA text, which need not be one of the entries.
        m_pCa->setEditable(true);
        // Has to precede setEditText: choosing index -1 empties the text of an editable box.
        m_pCa->setCurrentIndex(-1);
        m_pCa->setEditText(p.caBoxText);
    } else {
        m_pCa->setEditable(false);
    }
    m_pUnit->clear();
    m_pUnit->addItems(p.units);
    // Comes after addItems, because filling an empty box selects its first entry and would
    // overwrite this text with the first free unit.
    m_pUnit->setEditText(p.unitText);
    m_pDevolucao->setDate(r.dataDevolucao.isValid() ? r.dataDevolucao : dataVazia());
    m_panelFrame->show();
    m_qtd->setFocus();
    m_qtd->selectAll();
}

// Checks the panel's quantity when its field loses the focus or the panel is closed, and
// afterwards shows what the row really holds.
void BarcodeDeliveryWindow::quantidadePainelExit()
{
    // Once the panel is hidden, a late editingFinished from its field must not touch the row.
    if (!m_panelFrame->isVisible() || m_busy)
        return;
    m_busy = true;
    double q = 0;
    // Unreadable text counts as 0 and is refused as a quantity not above 0.
    if (!parseNumber(m_qtd->text(), &q))
        q = 0;
    const Outcome o = m_list.verificaQuantidade(m_panel, q);
    tell(o);
    const int i = m_list.indexOf(m_panel.rowId);
    // The row may have been deleted from the grid while the panel was open; indexOf then finds
    // nothing.
    if (i >= 0) {
        // Moves the fallback along with the row. After 1 is changed to 3 and accepted, a refused 0
        // goes back to 3 and not to 1.
        m_panel.previous = m_list.rows().at(i).quantidade;
        m_qtd->setText(editNumber(m_panel.previous));
    }
    m_model->reload();
    m_busy = false;
}

void BarcodeDeliveryWindow::verificaPatrimonio()
{
    const ItemKind *kind = tickedKind();
    if (!kind)
        return;
    const QString title = QStringLiteral("Tavelmor - Entregas de ") + kindWord(kind->letter);
    QString answer;
    // Cancelling or an empty answer leaves the unit box as it was; only a number that was checked
    // empties it.
    if (!Prompt::current().getText(title, QStringLiteral("Informe o número do patrimônio"), &answer, false)
        || answer.isEmpty())
        return;
    tell(m_list.verificaPatrimonioDigitado(*kind, answer));
    // The number typed is not put into the row: the unit box ends empty.
    m_pUnit->clear();
    m_pUnit->setEditText(QString());
}

void BarcodeDeliveryWindow::fechaPainel()
{
    if (!m_panelFrame->isVisible())
        return;
    // Settles the quantity first, while the panel is visible: after hide() the same call would
    // return at once and the typed value would be lost.
    quantidadePainelExit();
    // Turns the blank date of the field back into a null date, so that "none given" is not stored
    // as a real day.
    const QDate d = m_pDevolucao->date() == m_pDevolucao->minimumDate() ? QDate() : m_pDevolucao->date();
    m_list.fechaPainel(m_panel, m_pUnit->currentText(), d, m_pCa->property("picked").toInt());
    m_panelFrame->hide();
    m_model->reload();
    m_item->setFocus();
}

// Closing by the X passes on the asset number alone. The quantity check, the return date and the
// CA belong to fechaPainel.
void BarcodeDeliveryWindow::fechaMoldura()
{
    m_list.fechaMoldura(m_panel, m_pUnit->currentText());
    m_panelFrame->hide();
    m_model->reload();
}

// Maps the window's keys to its actions. True means the key is used up and the focused widget will
// not see it. watched is the widget the key was meant for, or null when it comes from
// keyPressEvent.
bool BarcodeDeliveryWindow::handleKey(QKeyEvent *e, QObject *watched)
{
    switch (e->key()) {
    case Qt::Key_F3:
        registrar();
        return true;
    case Qt::Key_F2:
        if (m_btLeitor->isVisible()) {
            leitor();
            return true;
        }
        // Without a visible reader button F2 goes on to the focused widget, so the grid can still
        // use it where it is the edit key.
        return false;
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Delete:
        // In a text field these keys move the cursor or delete a character; taking them here would
        // close the window or remove a row in the middle of typing.
        if (watched && isTextField(watched))
            return false;
        if (e->key() == Qt::Key_End)
            close();
        else if (e->key() == Qt::Key_Home)
            emissaoTermo();
        else
            excluiLinha();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A reader ends each read with Enter: the read runs and the field keeps the focus.
        if (watched == m_item) {
            // Using up the key matters when the text is kept after a read: the line edit would
            // otherwise emit editingFinished on the same Enter and read it again.
            edit2Exit();
            return true;
        }
        if (watched == m_matricula) {
            edit3Exit();
            return true;
        }
        // The grid and its parts get Enter themselves instead of losing the focus to the next
        // field.
        if (watched == m_grid || (watched && m_grid->isAncestorOf(qobject_cast<QWidget *>(watched))))
            return false;
        // Leaving a field this way runs its exit handler through the loss of focus, as for the
        // quantity in the panel.
        focusNextChild();
        return true;
    default:
        return false;
    }
}

// Receives keys that no child has used or that reach the window itself. With no widget to spare,
// Home, End and Delete act on the window here.
void BarcodeDeliveryWindow::keyPressEvent(QKeyEvent *e)
{
    if (!handleKey(e, nullptr))
        QWidget::keyPressEvent(e);
}

// Sees the key presses of the child widgets before they do, which lets the function keys work
// whichever field has the focus.
bool BarcodeDeliveryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // An editor open in the grid keeps its keys.
        QWidget *w = qobject_cast<QWidget *>(watched);
        // The grid and its viewport are excluded from the test, because there Delete must still
        // reach excluiLinha. In a cell editor it has to delete text.
        const bool gridEditor = w && m_grid->isAncestorOf(w) && w != m_grid && w != m_grid->viewport();
        if (!gridEditor && handleKey(k, watched))
            return true;
    } else if (event->type() == QEvent::FocusIn && watched == m_matricula) {
        // The event is not used up: the field still gets its focus through the base call below.
        edit3Enter();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tav::deliveries
