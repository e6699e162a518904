/*
 * Runs the dialog for moves of stock between storage locations on three stacked pages: the list
 * with its filters, a new move, and the correction of a recorded one. A new move goes from the
 * code, which proposes origin and balance, through a quantity check to the recording; a double
 * click in the list loads the stored row into the edit page. The window keeps the balances it has
 * read for its own early checks, while the writing is left to LocationTransfers. Returning from
 * either panel reads the list again, so it shows what was just recorded.
 */
#include "stock/locations/TransferWindow.h"

#include "data/StoredValues.h"
#include "data/locations/LocationFilter.h"
#include "data/module/Dataset.h"
#include "data/view/GridLook.h"
#include "data/pickers/Pickers.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/report/Report.h"
#include "platform/spreadsheet/Export.h"
#include "shell/formats/FieldRules.h"
#include "shell/formats/Formats.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/session/Session.h"
#include "stock/core/LocationRegistry.h"
#include "stock/windows/LocationRegistryWindow.h"
#include "stock/windows/WindowSupport.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav {
namespace {

// These texts serve the new-move page and the edit page alike. kInsufficient blocks a new move but
// is a mere warning during a correction.
const QString kNoCode = QStringLiteral("´Código do item tem que ser informado!");
const QString kNoOrigin = QStringLiteral("Estoque de origem tem que ser informado!");
const QString kNoDestination = QStringLiteral("Estoque de destino tem que ser informado!");
const QString kInsufficient = QStringLiteral("Quantidade insuficiente no estoque!");
const QString kInvalid = QStringLiteral("Qtdade não é válida!");

// A letter other than E or F falls through to the general item text, so a further kind would be
// announced as "Item" until it gets its own branch.
QString notRegistered(const ItemKind &k)
{
    if (k.letter == QLatin1Char('E'))
        return QStringLiteral("EPI não cadastrado!");
    if (k.letter == QLatin1Char('F'))
        return QStringLiteral("Ferramenta não cadastrada!");
    return QStringLiteral("Item não cadastrado!");
}

// Used after the picker closes without a code that the catalogue knows; a typed code gets the text
// of notRegistered instead. The fallback for other letters is the same.
QString notFoundByPicker(const ItemKind &k)
{
    if (k.letter == QLatin1Char('E'))
        return QStringLiteral("Código de epi não encontrado");
    if (k.letter == QLatin1Char('F'))
        return QStringLiteral("Código de ferramenta não encontrado");
    return QStringLiteral("Código de item não encontrado");
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // In a QDialog push buttons are auto-default, so Enter in a field would press one of them.
    // Here Enter is meant to move the focus between fields, hence the switch is turned off.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *lineEdit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QComboBox *locationCombo(const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumContentsLength(24);
    return c;
}

// With index -1 nothing is chosen and the result is empty, which TransferFilter reads as "any
// location".
QString comboText(const QComboBox *c) { return c->currentIndex() < 0 ? QString() : c->currentText(); }

// Selects a location by name and makes sure the combo can show it. Empty text means no choice
// (index -1); a name that is not in the list is appended and selected, so a stored row can be
// shown and saved without losing its location.
void setComboText(QComboBox *c, const QString &text)
{
    // MatchFixedString ignores case, so a stored "sala 2" selects a registered "Sala 2" instead of
    // adding a second entry. What is read back from the combo then has the registered spelling.
    int i = text.isEmpty() ? -1 : c->findText(text, Qt::MatchFixedString);
    if (i < 0 && !text.isEmpty()) {
        c->addItem(text); // a location no longer registered, as the row holds it
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

// An empty date field means today; a typed day that does not exist is refused with
// its message (false), never recorded as today.
bool dateOr(const QString &text, const QDate &fallback, QDate *out)
{
    // The result has three cases: an impossible day gives ok false and stops the caller, an empty
    // field gives ok with an invalid date and takes the fallback, and a real day is used as typed.
    const fieldrules::DateRead d = fieldrules::readDate(text);
    if (!d.ok) {
        warn(d.message);
        return false;
    }
    *out = d.date.isValid() ? d.date : fallback;
    return true;
}

} // namespace

// Builds the three pages, connects them, and only then fills the combos and reads the list. Both
// m_db and m_transfers work on the connection given here.
TransferWindow::TransferWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_transfers(db)
{
    setObjectName(QStringLiteral("TForm158"));
    setWindowTitle(QStringLiteral("Transferência de itens entre locais de armazenagem"));
    auto *enter = new stockwin::EnterMovesFocus(this);
    auto *main = new QVBoxLayout(this);
    main->addWidget(heading(QStringLiteral("Transferência entre locais de armazenagem"), this));
    // The order in which the pages are added fixes their numbers: 0 the list, 1 the new move, 2
    // the edit. newPanelShown, editPanelShown and the setCurrentIndex calls rely on these numbers,
    // so a page inserted between them means changing those too.
    m_pages = new QStackedWidget(this);
    main->addWidget(m_pages, 1);

    // The list and its filters.
    auto *listPage = new QWidget(m_pages);
    auto *lv = new QVBoxLayout(listPage);
    lv->setContentsMargins(0, 0, 0, 0);
    auto *filters = new QHBoxLayout;
    auto *periodo = new QGroupBox(QStringLiteral("Período"), listPage);
    auto *pl = new QHBoxLayout(periodo);
    m_de = lineEdit("edDe", periodo);
    m_ate = lineEdit("edAte", periodo);
    for (QLineEdit *e : {m_de, m_ate}) {
        // The mask leaves its slashes in text() even when no digit is typed, so testing the text
        // for emptiness would not detect a blank date; the date readers have to do that.
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        // The measured text has one digit more than a date, which leaves some air, and the 16
        // pixels make room for frame and margins.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
        enter->watch(e);
        connect(e, &QLineEdit::editingFinished, this, &TransferWindow::filtraTransferencias);
    }
    pl->addWidget(m_de);
    pl->addWidget(new QLabel(QStringLiteral("a"), periodo));
    pl->addWidget(m_ate);
    filters->addWidget(periodo);
    auto *tipoBox = new QGroupBox(QStringLiteral("Tipo do item"), listPage);
    auto *tl = new QHBoxLayout(tipoBox);
    m_filtroTipo = new QComboBox(tipoBox);
    m_filtroTipo->setObjectName(QStringLiteral("cbFiltroTipo"));
    m_filtroTipo->addItems({QStringLiteral("Todos os tipos"), QStringLiteral("EPI"), QStringLiteral("Ferramenta"),
                            QStringLiteral("Item diverso")});
    tl->addWidget(m_filtroTipo);
    filters->addWidget(tipoBox);
    // activated is emitted for a choice made by the user, not for one made by code. Refilling the
    // combos or restoring a selection therefore does not start a query for each change.
    connect(m_filtroTipo, &QComboBox::activated, this, &TransferWindow::filtraTransferencias);
    // Builds one location filter with its clear button. The combo comes in as a reference to the
    // member pointer, which is assigned here; the lambda captures by reference and so must not be
    // kept beyond the constructor.
    auto locationFilter = [&](const QString &caption, QComboBox *&combo, const char *name, const char *clearName) {
        auto *box = new QGroupBox(caption, listPage);
        auto *bl = new QHBoxLayout(box);
        combo = locationCombo(name, box);
        bl->addWidget(combo, 1);
        auto *clear = button(QStringLiteral("X"), clearName, box);
        clear->setToolTip(QStringLiteral("Limpa o local"));
        grid::fitSmallButton(clear);
        bl->addWidget(clear);
        QComboBox *c = combo;
        // Setting the index by code does not emit activated, so the handler has to filter by
        // itself. It holds the combo pointer by value because it lives longer than this call.
        connect(clear, &QPushButton::clicked, this, [this, c] {
            c->setCurrentIndex(-1);
            filtraTransferencias();
        });
        connect(combo, &QComboBox::activated, this, &TransferWindow::filtraTransferencias);
        filters->addWidget(box, 1);
    };
    locationFilter(QStringLiteral("Local de armazenagem (origem)"), m_filtroOrigem, "cbFiltroOrigem", "btnLimpaOrigem");
    locationFilter(QStringLiteral("Local de armazenagem (destino)"), m_filtroDestino, "cbFiltroDestino", "btnLimpaDestino");
    lv->addLayout(filters);

    m_grid = new QTableView(listPage);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setToolTip(QStringLiteral("Para editar dê duplo clique na linha correspondente"));
    // The row of the model index is handed on unchanged as the row of the dataset. A sorting proxy
    // between grid and model would break this unless the index were mapped back first.
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { editaLinha(i.row()); });
    lv->addWidget(m_grid, 1);
    auto *hint = new QLabel(QStringLiteral("Para editar dê duplo clique na linha correspondente"), listPage);
    lv->addWidget(hint);
    auto *buttons = new QHBoxLayout;
    auto *btTransferir = button(QStringLiteral("Transferir Item"), "btnTransferir", listPage);
    auto *btImprimir = button(QStringLiteral("Imprimir"), "btnImprimir", listPage);
    auto *btExportar = button(QStringLiteral("Exportar Excel"), "btnExportar", listPage);
    auto *btFecha = button(QStringLiteral("Fecha"), "btnFecha", listPage);
    buttons->addWidget(btTransferir);
    buttons->addWidget(btImprimir);
    buttons->addWidget(btExportar);
    buttons->addStretch();
    buttons->addWidget(btFecha);
    lv->addLayout(buttons);
    connect(btTransferir, &QPushButton::clicked, this, &TransferWindow::transferirItem);
    connect(btImprimir, &QPushButton::clicked, this, &TransferWindow::imprimir);
    connect(btExportar, &QPushButton::clicked, this, &TransferWindow::exportarExcel);
    connect(btFecha, &QPushButton::clicked, this, &QDialog::reject);
    m_pages->addWidget(listPage);

    // The new-move panel.
    auto *newPage = new QWidget(m_pages);
    auto *nv = new QVBoxLayout(newPage);
    auto *ng = new QGridLayout;
    int r = 0;
    ng->addWidget(new QLabel(QStringLiteral("Tipo do item"), newPage), r, 0);
    m_tipo = new QComboBox(newPage);
    m_tipo->setObjectName(QStringLiteral("cbTipo"));
    m_tipo->addItems({QStringLiteral("EPI"), QStringLiteral("Ferramenta"), QStringLiteral("Item diverso")});
    ng->addWidget(m_tipo, r++, 1);
    ng->addWidget(new QLabel(QStringLiteral("Código"), newPage), r, 0);
    auto *codeRow = new QHBoxLayout;
    m_codigo = lineEdit("edCodigo", newPage);
    // Eight characters is also the width to which codigoSaiu pads the code with zeros; the two
    // numbers must stay equal.
    m_codigo->setMaxLength(8);
    m_codigo->setFixedWidth(m_codigo->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    // QLineEdit has no signal for gaining the focus, so codigoEntrou is reached through
    // eventFilter. Leaving the field is covered by editingFinished in the next connection.
    m_codigo->installEventFilter(this);
    connect(m_codigo, &QLineEdit::editingFinished, this, &TransferWindow::codigoSaiu);
    auto *picker = button(QStringLiteral("..."), "btnItem", newPage);
    picker->setToolTip(QStringLiteral("Consulta item"));
    grid::fitSmallButton(picker);
    connect(picker, &QPushButton::clicked, this, &TransferWindow::escolheItem);
    m_descricao = new QLabel(newPage);
    m_descricao->setObjectName(QStringLiteral("lbDescricao"));
    codeRow->addWidget(m_codigo);
    codeRow->addWidget(picker);
    codeRow->addWidget(m_descricao, 1);
    ng->addLayout(codeRow, r++, 1);
    ng->addWidget(new QLabel(QStringLiteral("Data"), newPage), r, 0);
    auto *dtRow = new QHBoxLayout;
    m_data = lineEdit("edData", newPage);
    m_data->setInputMask(QStringLiteral("99/99/9999;_"));
    m_data->setFixedWidth(m_data->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    m_hora = lineEdit("edHora", newPage);
    m_hora->setInputMask(QStringLiteral("99:99;_"));
    m_hora->setFixedWidth(m_hora->fontMetrics().horizontalAdvance(QStringLiteral("00:000")) + 16);
    dtRow->addWidget(m_data);
    dtRow->addWidget(new QLabel(QStringLiteral("Hora"), newPage));
    dtRow->addWidget(m_hora);
    dtRow->addStretch();
    ng->addLayout(dtRow, r++, 1);
    ng->addWidget(new QLabel(QStringLiteral("Local de armazenagem (origem)"), newPage), r, 0);
    auto *orRow = new QHBoxLayout;
    m_origem = locationCombo("cbOrigem", newPage);
    auto *reg = button(QStringLiteral("..."), "btnLocais", newPage);
    reg->setToolTip(QStringLiteral("Cadastramento de locais de armazenagem"));
    grid::fitSmallButton(reg);
    connect(reg, &QPushButton::clicked, this, &TransferWindow::abreCadastroLocais);
    m_qtdOrigem = new QLabel(newPage);
    m_qtdOrigem->setObjectName(QStringLiteral("lbQtdOrigem"));
    orRow->addWidget(m_origem, 1);
    orRow->addWidget(reg);
    orRow->addWidget(new QLabel(QStringLiteral("Qtdade "), newPage));
    orRow->addWidget(m_qtdOrigem);
    ng->addLayout(orRow, r++, 1);
    ng->addWidget(new QLabel(QStringLiteral("Local de armazenagem (destino)"), newPage), r, 0);
    auto *deRow = new QHBoxLayout;
    m_destino = locationCombo("cbDestino", newPage);
    m_qtdDestino = new QLabel(newPage);
    m_qtdDestino->setObjectName(QStringLiteral("lbQtdDestino"));
    deRow->addWidget(m_destino, 1);
    deRow->addWidget(new QLabel(QStringLiteral("Qtdade "), newPage));
    deRow->addWidget(m_qtdDestino);
    ng->addLayout(deRow, r++, 1);
    ng->addWidget(new QLabel(QStringLiteral("Qtdade "), newPage), r, 0);
    m_qtd = lineEdit("edQtdade", newPage);
    m_qtd->setMaxLength(8);
    m_qtd->setFixedWidth(m_qtd->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    stockwin::decimalCommaToPoint(m_qtd);
    // The quantity uses the filter in both directions: gaining the focus withdraws an earlier
    // acceptance, losing it runs the check.
    m_qtd->installEventFilter(this);
    ng->addWidget(m_qtd, r++, 1, Qt::AlignLeft);
    ng->addWidget(new QLabel(QStringLiteral("Motivo"), newPage), r, 0, Qt::AlignTop);
    m_motivo = new QPlainTextEdit(newPage);
    m_motivo->setObjectName(QStringLiteral("edMotivo"));
    // Tab leaves the memo instead of writing a tab character into the reason.
    m_motivo->setTabChangesFocus(true);
    m_motivo->setFixedHeight(70);
    ng->addWidget(m_motivo, r++, 1);
    auto *nh = new QHBoxLayout;
    nh->addLayout(ng, 1);
    m_foto = new QLabel(newPage);
    m_foto->setObjectName(QStringLiteral("imFoto"));
    m_foto->setFixedSize(160, 160);
    m_foto->setAlignment(Qt::AlignCenter);
    nh->addWidget(m_foto, 0, Qt::AlignTop);
    nv->addLayout(nh);
    nv->addStretch();
    auto *nb = new QHBoxLayout;
    auto *btTransfere = button(QStringLiteral("Transfere e fecha"), "btnTransfere", newPage);
    auto *btCancela = button(QStringLiteral("Cancela e Fecha"), "btnCancela", newPage);
    nb->addStretch();
    nb->addWidget(btTransfere);
    nb->addWidget(btCancela);
    nv->addLayout(nb);
    connect(btTransfere, &QPushButton::clicked, this, &TransferWindow::transfereEFecha);
    connect(btCancela, &QPushButton::clicked, this, &TransferWindow::cancelaEFecha);
    connect(m_origem, &QComboBox::activated, this, &TransferWindow::origemEscolhida);
    connect(m_destino, &QComboBox::activated, this, &TransferWindow::destinoEscolhido);
    // The list type is spelled out because the widgets are of different classes and the compiler
    // could not deduce a common pointer type. The memo is left out, so Enter still starts a new
    // line there.
    for (QWidget *w : std::initializer_list<QWidget *>{m_tipo, m_codigo, m_data, m_hora, m_origem, m_destino, m_qtd})
        enter->watch(w);
    m_pages->addWidget(newPage);

    // The edit panel.
    auto *editPage = new QWidget(m_pages);
    auto *ev = new QVBoxLayout(editPage);
    ev->addWidget(heading(QStringLiteral("Transferência entre locais de armazenagem - modificação"), editPage));
    auto *eg = new QGridLayout;
    r = 0;
    // Framed labels for what a correction cannot change: kind, code and description. alteraInterno
    // takes kind and code from the loaded record, not from these labels.
    auto roLabel = [&](const char *name) {
        auto *l = new QLabel(editPage);
        l->setObjectName(QLatin1String(name));
        l->setFrameShape(QFrame::StyledPanel);
        return l;
    };
    eg->addWidget(new QLabel(QStringLiteral("Tipo de item"), editPage), r, 0);
    m_eTipo = roLabel("lbETipo");
    eg->addWidget(m_eTipo, r++, 1);
    eg->addWidget(new QLabel(QStringLiteral("Código"), editPage), r, 0);
    m_eCodigo = roLabel("lbECodigo");
    eg->addWidget(m_eCodigo, r++, 1);
    eg->addWidget(new QLabel(QStringLiteral("Descrição do item"), editPage), r, 0);
    m_eDescricao = roLabel("lbEDescricao");
    eg->addWidget(m_eDescricao, r++, 1);
    eg->addWidget(new QLabel(QStringLiteral("Data"), editPage), r, 0);
    auto *edt = new QHBoxLayout;
    m_eData = lineEdit("edEData", editPage);
    m_eData->setInputMask(QStringLiteral("99/99/9999;_"));
    m_eData->setFixedWidth(m_eData->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    m_eHora = lineEdit("edEHora", editPage);
    m_eHora->setInputMask(QStringLiteral("99:99;_"));
    m_eHora->setFixedWidth(m_eHora->fontMetrics().horizontalAdvance(QStringLiteral("00:000")) + 16);
    edt->addWidget(m_eData);
    edt->addWidget(new QLabel(QStringLiteral("Hora"), editPage));
    edt->addWidget(m_eHora);
    edt->addStretch();
    eg->addLayout(edt, r++, 1);
    eg->addWidget(new QLabel(QStringLiteral("Local de armazenagem (origem)"), editPage), r, 0);
    auto *eor = new QHBoxLayout;
    m_eOrigem = locationCombo("cbEOrigem", editPage);
    auto *ereg = button(QStringLiteral("..."), "btnELocais", editPage);
    ereg->setToolTip(QStringLiteral("Cadastramento de locais de armazenagem"));
    grid::fitSmallButton(ereg);
    connect(ereg, &QPushButton::clicked, this, &TransferWindow::abreCadastroLocais);
    m_eQtdOrigem = new QLabel(editPage);
    m_eQtdOrigem->setObjectName(QStringLiteral("lbEQtdOrigem"));
    eor->addWidget(m_eOrigem, 1);
    eor->addWidget(ereg);
    eor->addWidget(m_eQtdOrigem);
    eg->addLayout(eor, r++, 1);
    eg->addWidget(new QLabel(QStringLiteral("Local de armazenagem (destino)"), editPage), r, 0);
    auto *ede = new QHBoxLayout;
    m_eDestino = locationCombo("cbEDestino", editPage);
    m_eQtdDestino = new QLabel(editPage);
    m_eQtdDestino->setObjectName(QStringLiteral("lbEQtdDestino"));
    ede->addWidget(m_eDestino, 1);
    ede->addWidget(m_eQtdDestino);
    eg->addLayout(ede, r++, 1);
    eg->addWidget(new QLabel(QStringLiteral("Qtdade "), editPage), r, 0);
    auto *eq = new QHBoxLayout;
    m_eQtd = lineEdit("edEQtdade", editPage);
    m_eQtd->setMaxLength(8);
    m_eQtd->setFixedWidth(m_eQtd->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    stockwin::decimalCommaToPoint(m_eQtd);
    // Unlike the quantity of a new move, this field sets no acceptance flag; leaving it can warn,
    // but does not block "Altera e fecha".
    connect(m_eQtd, &QLineEdit::editingFinished, this, &TransferWindow::edicaoQuantidadeSaiu);
    m_eUnidade = new QLabel(editPage);
    m_eUnidade->setObjectName(QStringLiteral("lbEUnidade"));
    eq->addWidget(m_eQtd);
    eq->addWidget(m_eUnidade);
    eq->addStretch();
    eg->addLayout(eq, r++, 1);
    eg->addWidget(new QLabel(QStringLiteral("Motivo"), editPage), r, 0, Qt::AlignTop);
    m_eMotivo = new QPlainTextEdit(editPage);
    m_eMotivo->setObjectName(QStringLiteral("edEMotivo"));
    m_eMotivo->setTabChangesFocus(true);
    m_eMotivo->setFixedHeight(70);
    eg->addWidget(m_eMotivo, r++, 1);
    auto *eh = new QHBoxLayout;
    eh->addLayout(eg, 1);
    m_eFoto = new QLabel(editPage);
    m_eFoto->setObjectName(QStringLiteral("imEFoto"));
    m_eFoto->setFixedSize(160, 160);
    m_eFoto->setAlignment(Qt::AlignCenter);
    eh->addWidget(m_eFoto, 0, Qt::AlignTop);
    ev->addLayout(eh);
    ev->addStretch();
    auto *eb = new QHBoxLayout;
    auto *btExcluir = button(QStringLiteral("Excluir"), "btnExcluir", editPage);
    auto *btAltera = button(QStringLiteral("Altera e fecha"), "btnAltera", editPage);
    eb->addStretch();
    eb->addWidget(btExcluir);
    eb->addWidget(btAltera);
    ev->addLayout(eb);
    connect(btExcluir, &QPushButton::clicked, this, &TransferWindow::excluir);
    connect(btAltera, &QPushButton::clicked, this, &TransferWindow::alteraEFecha);
    connect(m_eOrigem, &QComboBox::activated, this, &TransferWindow::edicaoOrigemEscolhida);
    connect(m_eDestino, &QComboBox::activated, this, &TransferWindow::edicaoDestinoEscolhido);
    for (QWidget *w : std::initializer_list<QWidget *>{m_eData, m_eHora, m_eOrigem, m_eDestino, m_eQtd})
        enter->watch(w);
    m_pages->addWidget(editPage);

    // Needs the combos of all three pages to exist, since it goes through the six of them. It also
    // has to come before the first filtering, because adding names to an empty combo selects the
    // first one until fillLocations puts the empty choice back.
    fillLocations();
    // The model is a child of the window, but the dataset it reads belongs to m_transfers. Their
    // different lifetimes are dealt with in the destructor.
    m_model = new dm::DatasetModel(m_transfers.list(), this);
    filtraTransferencias();
    m_model->setColumns({QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("codigo"), QStringLiteral("tipo"),
                         QStringLiteral("Nome"), QStringLiteral("Quantidade"), QStringLiteral("Unidade"),
                         QStringLiteral("LOrigem"), QStringLiteral("LDestino")});
    m_grid->setModel(m_model);
    // Counted from 0, column 4 is Nome in the list set above; moving the columns means changing
    // this number as well.
    grid::apply(m_grid, {.stretchColumn = 4});
    resize(1000, 600);
}

// Members are destroyed before the child widgets, so the dataset inside m_transfers is gone while
// grid and model still exist. Taking the model off the grid first keeps the view from reading rows
// through a dataset that has been deleted.
TransferWindow::~TransferWindow()
{
    if (m_grid)
        m_grid->setModel(nullptr);
}

bool TransferWindow::newPanelShown() const { return m_pages->currentIndex() == 1; }
bool TransferWindow::editPanelShown() const { return m_pages->currentIndex() == 2; }

// Loads the registered names into the six location combos and keeps what was chosen in each. It
// runs at the start and after the registry window closes, when names may have been added or
// removed.
void TransferWindow::fillLocations()
{
    const QStringList names = stockwin::visibleLocations(m_db, LocationRegistry(m_db).locais());
    for (QComboBox *c : {m_filtroOrigem, m_filtroDestino, m_origem, m_destino, m_eOrigem, m_eDestino}) {
        // The choice has to be read before clear() drops it. If its name has left the registry,
        // setComboText appends it again, so neither a filter nor an open record changes its
        // location unnoticed.
        const QString keep = comboText(c);
        QSignalBlocker b(c);
        c->clear();
        c->addItems(names);
        // Also needed when nothing was chosen: addItems on an empty combo makes entry 0 current,
        // which would turn an open filter into one on the first location. Setting the empty text
        // brings it back to -1.
        setComboText(c, keep);
    }
}

// Collects the filter fields and has the list read again. It is called after a change to a filter
// and on the return from either panel.
void TransferWindow::filtraTransferencias()
{
    // With an impossible day in one of the fields the list and its filter stay as they were,
    // instead of the day being treated as no limit.
    if (fieldrules::refusesImpossibleDate({m_de, m_ate}))
        return;
    TransferFilter f;
    f.de = fmt::parseDate(m_de->text());
    f.ate = fmt::parseDate(m_ate->text());
    f.tipo = m_filtroTipo->currentText();
    f.origem = comboText(m_filtroOrigem);
    f.destino = comboText(m_filtroDestino);
    QString error;
    // A failure without a text ends silently; the user sees a message when the database gave one.
    if (!m_transfers.filtra(f, &error) && !error.isEmpty())
        warn(error);
}

// May be nullptr when the text names no kind, so the callers test it before they use it.
const ItemKind *TransferWindow::novoTipo() const { return transferkinds::fromText(m_tipo->currentText()); }

// Shows the stored picture scaled to fit the label, or empties the label when there are no bytes
// or they cannot be decoded. In the 160 by 160 label a picture of 640 by 480 appears as 160 by
// 120.
void TransferWindow::showPhoto(QLabel *label, const QByteArray &bytes)
{
    QPixmap p;
    if (!bytes.isEmpty() && p.loadFromData(bytes)) {
        label->setPixmap(p.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        label->show();
    } else {
        label->clear();
    }
}

// Opens the new-move page with blank fields and the current date and time. The kind is left as
// last chosen, which helps when several items of one kind are moved in a row.
void TransferWindow::transferirItem()
{
    m_codigo->clear();
    m_descricao->clear();
    m_qtdOrigem->clear();
    m_qtdDestino->clear();
    // The balances go back to 0 together with their labels; a value left from the previous move
    // would let checaQuantidade accept a quantity against the wrong item.
    m_saldoOrigem = m_saldoDestino = 0;
    const QDateTime now = Clock::current().now();
    m_data->setText(fmt::date(now.date()));
    m_hora->setText(now.time().toString(QStringLiteral("HH:mm")));
    m_origem->setCurrentIndex(-1);
    m_destino->setCurrentIndex(-1);
    m_qtd->clear();
    m_motivo->clear();
    m_foto->clear();
    m_aceita = false;
    m_pages->setCurrentIndex(1);
    m_tipo->setFocus();
}

// Turns focus changes of the code and quantity fields into the handlers below. The event is passed
// on to the base class afterwards, so the fields still get it and behave as usual.
bool TransferWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_codigo)
            codigoEntrou();
        else if (watched == m_qtd)
            quantidadeEntrou();
    } else if (event->type() == QEvent::FocusOut && watched == m_qtd) {
        quantidadeSaiu();
    }
    return QDialog::eventFilter(watched, event);
}

// Blanks what belongs to the previous code while another one is typed. codigoSaiu fills the
// description and the origin's balance again after a successful lookup.
void TransferWindow::codigoEntrou()
{
    m_descricao->clear();
    m_qtdOrigem->clear();
    m_qtdDestino->clear();
}

void TransferWindow::mostraSaldoOrigem() { m_qtdOrigem->setText(transferQuantityText(m_saldoOrigem)); }

// Completes the typed code, looks the item up and prepares the move: origin, balance, photo,
// description, date and time. An empty code is let through without a message, so the user can
// leave the field; transfereEFecha asks for it later.
void TransferWindow::codigoSaiu()
{
    const ItemKind *k = novoTipo();
    if (m_codigo->text().trimmed().isEmpty() || !k)
        return;
    m_saldoOrigem = 0;
    // Codes are looked up with eight digits, padded on the left: "123" becomes "00000123".
    const QString codigo = m_codigo->text().trimmed().rightJustified(8, QLatin1Char('0'));
    {
        QSignalBlocker b(m_codigo);
        m_codigo->setText(codigo);
    }
    // This is more than a note for other windows: transfereEFecha takes the code to record from
    // the session, so the padded code has to be stored here before a move can be made.
    session().CodigoItemAtual = codigo;
    const TransferItem it = m_transfers.item(*k, codigo);
    // For an unknown code the field is emptied and gets the focus back. The empty field also stops
    // transfereEFecha at its first test, although the session still holds the rejected code.
    if (!it.found) {
        warn(notRegistered(*k));
        {
            QSignalBlocker b(m_codigo);
            m_codigo->clear();
        }
        m_descricao->clear();
        m_qtdOrigem->clear();
        m_qtdDestino->clear();
        m_foto->clear();
        m_codigo->setFocus();
        return;
    }
    // Proposes the location from the item's catalogue entry as the origin. Without one the combo
    // is left with no choice and the balance stays at 0, so the user has to choose an origin
    // before a quantity can pass.
    setComboText(m_origem, it.localizacao);
    if (!it.localizacao.isEmpty()) {
        m_saldoOrigem = m_transfers.saldo(*k, codigo, it.localizacao);
        mostraSaldoOrigem();
    }
    showPhoto(m_foto, it.foto);
    m_descricao->setText(it.nome);
    // The move is stamped when the item is identified, not when the panel opened. A date or time
    // typed before the code is replaced, so these fields have to be edited after it.
    const QDateTime now = Clock::current().now();
    m_data->setText(fmt::date(now.date()));
    m_hora->setText(now.time().toString(QStringLiteral("HH:mm")));
}

// Lets the user pick the item from a list and then follows the same path as a typed code.
void TransferWindow::escolheItem()
{
    const ItemKind *k = novoTipo();
    if (!k)
        return;
    pickers::chooseItem(m_db, QString(k->letter), m_codigo->text(), false, this);
    // The picker's choice is read from the session, not from a return value. The catalogue lookup
    // that follows decides whether it is a usable code of the chosen kind.
    const QString chosen = session().CodigoItemAtual;
    const TransferItem it = m_transfers.item(*k, chosen);
    if (!it.found) {
        warn(notFoundByPicker(*k));
        m_foto->clear();
        return;
    }
    {
        QSignalBlocker b(m_codigo);
        m_codigo->setText(it.codigo);
    }
    m_descricao->setText(it.nome);
    showPhoto(m_foto, it.foto);
    // setText does not emit editingFinished, so the handler is called directly; without it origin,
    // balance and date would not be filled in.
    codigoSaiu();
}

// Reads the balance of the newly chosen origin. It starts from 0, so with no code or no origin the
// panel shows 0 and a quantity above 0 is refused.
void TransferWindow::origemEscolhida()
{
    m_saldoOrigem = 0;
    const ItemKind *k = novoTipo();
    if (k && !m_codigo->text().isEmpty() && m_origem->currentIndex() >= 0)
        m_saldoOrigem = m_transfers.saldo(*k, m_codigo->text(), m_origem->currentText());
    mostraSaldoOrigem();
}

// Works like origemEscolhida for the other side, but its balance is for display: checaQuantidade
// compares with the origin alone.
void TransferWindow::destinoEscolhido()
{
    m_saldoDestino = 0;
    const ItemKind *k = novoTipo();
    if (k && !m_codigo->text().isEmpty() && m_destino->currentIndex() >= 0)
        m_saldoDestino = m_transfers.saldo(*k, m_codigo->text(), m_destino->currentText());
    m_qtdDestino->setText(transferQuantityText(m_saldoDestino));
}

// An acceptance given earlier ends as soon as the field is entered again, since the number may now
// change.
void TransferWindow::quantidadeEntrou() { m_aceita = false; }

// Decides whether the typed quantity may leave the origin and stores the answer in m_aceita. The
// flag is cleared first, so each early return leaves it false. An empty field is refused without a
// message, because it is normal while the user moves through the form.
bool TransferWindow::checaQuantidade()
{
    m_aceita = false;
    const QString text = m_qtd->text().trimmed();
    if (text.isEmpty())
        return false;
    double q = 0;
    if (!stockwin::parseQuantity(text, &q) || !values::isQuantity(q)) {
        warn(kInvalid);
        return false;
    }
    // Taking the whole balance is allowed: with 5 in the origin, 5 passes and 5.5 is refused. The
    // balance is the one read when the origin was set, so transfere checks again against the
    // stored row.
    if (q > m_saldoOrigem) {
        warn(kInsufficient);
        return false;
    }
    m_aceita = true;
    return true;
}

void TransferWindow::quantidadeSaiu()
{
    // The field can also lose the focus because the page is being switched; outside the new-move
    // page there is nothing to check and a warning would be out of place.
    if (newPanelShown())
        checaQuantidade();
}

// Tests code, quantity, destination and origin in that order, then records the move and returns to
// the list. Until the move is recorded the panel stays open with the input intact.
void TransferWindow::transfereEFecha()
{
    const ItemKind *k = novoTipo();
    if (m_codigo->text().trimmed().isEmpty() || !k) {
        warn(kNoCode);
        m_aceita = false;
        return;
    }
    // The check is repeated because the origin may have changed since the field was left: 8
    // accepted against a balance of 10 must be refused once an origin holding 5 is chosen. Its
    // result is looked at after the location tests, so a missing location is reported as well.
    checaQuantidade();
    if (m_destino->currentIndex() < 0) {
        warn(kNoDestination);
        m_aceita = false;
        return;
    }
    if (m_origem->currentIndex() < 0) {
        warn(kNoOrigin);
        m_aceita = false;
        return;
    }
    // Stops a refused quantity here. The message, if there is one, has already come from
    // checaQuantidade.
    if (!m_aceita)
        return;
    double q = 0;
    // The text has just passed checaQuantidade, so it is parsed again merely to get the number.
    stockwin::parseQuantity(m_qtd->text(), &q);
    const QDateTime now = Clock::current().now();
    QDate data;
    if (!dateOr(m_data->text(), now.date(), &data)) {
        m_data->setFocus();
        return;
    }
    // The field holds hours and minutes, so "14:05" is read as 14:05:00. A blank field gives
    // "::00" and an impossible time such as 25:10 does not parse either; both take the current
    // time without a message.
    QTime hora = QTime::fromString(m_hora->text().trimmed() + QStringLiteral(":00"), QStringLiteral("HH:mm:ss"));
    if (!hora.isValid())
        hora = now.time();
    // The code comes from the session, where codigoSaiu left the padded form, and not from the
    // field.
    const TransferOutcome out = m_transfers.transfere(*k, session().CodigoItemAtual, m_origem->currentText(),
                                                      m_destino->currentText(), q, data, hora,
                                                      m_motivo->toPlainText());
    if (!out) {
        warn(out.message);
        // Someone else may have taken stock since the balance was read. If 10 was shown, 8 is
        // asked for and 4 are left, the label and the next check now work with 4 and the user can
        // correct the quantity at once.
        if (out.insufficient) {
            // What the origin holds now, as the check found it.
            m_saldoOrigem = out.saldo;
            mostraSaldoOrigem();
            m_aceita = false;
        }
        return;
    }
    voltaParaLista();
}

void TransferWindow::cancelaEFecha() { voltaParaLista(); }

// The common way out of both panels. Dropping m_lido marks that no record is being edited, which
// the edit handlers test before they do anything.
void TransferWindow::voltaParaLista()
{
    m_lido.reset();
    m_pages->setCurrentIndex(0);
    filtraTransferencias();
}

// Loads a recorded move into the edit page. The fields are filled after the record, its kind and
// its catalogue item have been found; if one is missing, the list simply stays in view.
void TransferWindow::editaLinha(int row)
{
    dm::Dataset *ds = m_transfers.list();
    const int f = ds->fieldIndex(QStringLiteral("Contador"));
    // The list is read page by page, so a row counts as valid only when it is already loaded.
    // Without the Contador field the record could not be identified.
    if (row < 0 || row >= ds->loadedCount() || f < 0)
        return;
    // The record is read again by its number instead of being taken from the grid, whose row may
    // be older. This fresh copy is later compared with the stored row before a change is written.
    const auto rec = m_transfers.registro(ds->valueAt(row, f).toInt());
    if (!rec)
        return;
    const ItemKind *k = itemkind::fromLetter(rec->tipo);
    if (!k)
        return;
    const TransferItem it = m_transfers.item(*k, rec->codigo);
    if (!it.found)
        return;
    // Kept exactly as read, since altera and exclui use it to notice a change made meanwhile.
    // Edits go into a separate copy.
    m_lido = rec;
    m_eTipo->setText(transferkinds::textOf(rec->tipo));
    m_eCodigo->setText(rec->codigo);
    m_eDescricao->setText(it.nome);
    m_eUnidade->setText(it.unidade);
    showPhoto(m_eFoto, it.foto);
    m_eData->setText(fmt::date(rec->data));
    m_eHora->setText(rec->hora.isValid() ? rec->hora.toString(QStringLiteral("HH:mm")) : QString());
    setComboText(m_eOrigem, rec->origem);
    setComboText(m_eDestino, rec->destino);
    m_eQtd->setText(stockwin::quantityText(rec->quantidade));
    m_eMotivo->setPlainText(rec->motivo);
    // The stock already contains this move, so it is taken back first. If 3 were moved and the
    // origin now holds 7, it held 10 before; that 10 is kept as the limit for the edited quantity.
    m_eSaldoOrigem = LocationTransfers::antesDaTransferencia(m_transfers.saldo(*k, rec->codigo, rec->origem), *rec,
                                                             rec->origem);
    // Shows what the origin holds with the move applied: 10 before, less 3, gives 7.
    m_eQtdOrigem->setText(transferQuantityText(m_eSaldoOrigem - rec->quantidade));
    // The destination goes the other way: holding 5 now, it had 2 before the 3 arrived, and the
    // label shows 2 + 3 = 5.
    const double antesDestino = LocationTransfers::antesDaTransferencia(
        m_transfers.saldo(*k, rec->codigo, rec->destino), *rec, rec->destino);
    m_eQtdDestino->setText(transferQuantityText(antesDestino + rec->quantidade));
    m_pages->setCurrentIndex(2);
}

// Works out both labels for the locations and quantity now on the edit page, as if the recorded
// move were undone and the edited one applied. Nothing is written.
void TransferWindow::refreshEditLabels()
{
    if (!m_lido)
        return;
    // Used below without a test for nullptr: editaLinha sets m_lido only after it has found the
    // kind for this same letter.
    const ItemKind *k = itemkind::fromLetter(m_lido->tipo);
    double q = 0;
    stockwin::parseQuantity(m_eQtd->text(), &q);
    if (m_eOrigem->currentIndex() >= 0) {
        // antesDaTransferencia adjusts a location only if it took part in the recorded move.
        // Changing the origin from one that held 10 before to an uninvolved one holding 4 gives 4
        // as the new limit, and with a quantity of 3 the label shows 1.
        m_eSaldoOrigem = LocationTransfers::antesDaTransferencia(
            m_transfers.saldo(*k, m_lido->codigo, m_eOrigem->currentText()), *m_lido, m_eOrigem->currentText());
        m_eQtdOrigem->setText(transferQuantityText(m_eSaldoOrigem - q));
    }
    if (m_eDestino->currentIndex() >= 0) {
        const double antes = LocationTransfers::antesDaTransferencia(
            m_transfers.saldo(*k, m_lido->codigo, m_eDestino->currentText()), *m_lido, m_eDestino->currentText());
        m_eQtdDestino->setText(transferQuantityText(antes + q));
    }
}

void TransferWindow::edicaoOrigemEscolhida() { refreshEditLabels(); }
void TransferWindow::edicaoDestinoEscolhido() { refreshEditLabels(); }

void TransferWindow::edicaoQuantidadeSaiu()
{
    double q = 0;
    // The limit is the origin's balance before the recorded move, not the present one. With 10
    // before and 3 moved, raising the quantity to 10 gives no warning, 11 does.
    if (editPanelShown() && stockwin::parseQuantity(m_eQtd->text(), &q) && q > m_eSaldoOrigem)
        warn(kInsufficient); // only a warning: a correction may leave the origin below 0
}

// Checks the edit page and writes the correction. The result tells whether the panel may close,
// which is not the same as success: it is also true when the stored row had been changed or
// deleted and nothing was written.
bool TransferWindow::alteraInterno()
{
    if (!m_lido)
        return false;
    if (m_eOrigem->currentIndex() < 0) {
        warn(kNoOrigin);
        return false;
    }
    if (m_eDestino->currentIndex() < 0) {
        warn(kNoDestination);
        return false;
    }
    // Starting from the loaded record keeps its number, kind and code, for which the page has no
    // input fields.
    TransferRecord ed = *m_lido;
    if (!stockwin::parseQuantity(m_eQtd->text(), &ed.quantidade) || !values::isQuantity(ed.quantidade)) {
        warn(kInvalid);
        return false;
    }
    const QDateTime now = Clock::current().now();
    // A blank date becomes today here as well, not the date the record had before.
    if (!dateOr(m_eData->text(), now.date(), &ed.data)) {
        m_eData->setFocus();
        return false;
    }
    // The page shows no seconds, so a corrected row is stored with :00. A blank or impossible time
    // is replaced by the current one, as for a new move.
    ed.hora = QTime::fromString(m_eHora->text().trimmed() + QStringLiteral(":00"), QStringLiteral("HH:mm:ss"));
    if (!ed.hora.isValid())
        ed.hora = now.time();
    ed.origem = m_eOrigem->currentText();
    ed.destino = m_eDestino->currentText();
    ed.motivo = m_eMotivo->toPlainText();
    // Both versions are handed over: the loaded one to verify and undo the stored row, the edited
    // one to replace it.
    const TransferOutcome out = m_transfers.altera(*m_lido, ed);
    if (!out) {
        warn(out.message);
        return out.changed; // a row changed meanwhile closes the panel; a database error keeps it
    }
    return true;
}

void TransferWindow::alteraEFecha()
{
    if (alteraInterno())
        voltaParaLista();
}

// Deletes the recorded move after a question, handing over the loaded record so that a row changed
// meanwhile is left alone and reported.
void TransferWindow::excluir()
{
    if (!m_lido)
        return;
    if (ask(QStringLiteral("Deseja realmente apagar esta transferência ?"))) {
        const TransferOutcome out = m_transfers.exclui(*m_lido);
        if (!out)
            warn(out.message);
    } else {
        // Answering no is not a cancel: the fields are saved as with "Altera e fecha". The result
        // is not used, so the panel closes after a refused correction too.
        alteraInterno();
    }
    voltaParaLista();
}

void TransferWindow::imprimir()
{
    QString err;
    // Uses the filter held by m_transfers rather than the fields on the page, so a date that was
    // typed but refused does not affect the print.
    report::Report r = m_transfers.relatorio(m_transfers.filter(), &err);
    // A failed read returns an empty list, which would look like a period without moves. The text
    // is therefore tested before a preview opens.
    if (!err.isEmpty()) {
        error(err);
        return;
    }
    reporting::previewRelatorio(m_db, session(), LocationTransfers::chaveRelatorio(), std::move(r), this);
}

void TransferWindow::exportarExcel()
{
    // Hands over the same model that feeds the grid, so the columns are those set in the
    // constructor.
    sheet::exportModel(*m_model, QStringLiteral("Transferências"),
                       QStringLiteral("Transferências entre locais de armazenagem"));
}

// Opened from the new-move page and from the edit page. exec() returns when the registry window
// closes, and the combos are then refilled with the current selections kept.
void TransferWindow::abreCadastroLocais()
{
    LocationRegistryWindow w(m_db, this);
    w.exec();
    fillLocations();
}

} // namespace tav
