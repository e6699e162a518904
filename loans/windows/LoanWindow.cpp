/*
 * Builds the modal loans dialog and its four tabs: lending an item, cancelling a loan back to
 * stock, returning it, and browsing the movements. Field-exit handlers load the holder or item
 * into the form; lend(), cancelSelected() and devolver() then pass what was entered to m_recorder
 * and act on the LoanOutcome that comes back, while m_queries feeds the lists. The three item
 * kinds share one index, 0 to 2, across button groups, tab pages and grid arrays. Loans in state
 * Lent fill the cancel lists for every holder, and those in state Termed fill the return lists for
 * the holder served. The session carries the current holder, entity and item to and from the
 * pickers and other windows, so it is set before they open and read after they close.
 */
#include "loans/windows/LoanWindow.h"
#include "loans/widgets/LoanWidgets.h"

#include "data/locations/LocationFilter.h"
#include "data/module/Calculated.h"
#include "data/module/ColumnLimits.h"
#include "data/pickers/Pickers.h"
#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "deliveries/rules/AvailableUnits.h"
#include "deliveries/rules/DeliveryRules.h"
#include "loans/windows/LoanPickers.h"
#include "platform/Clock.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/Biometric.h"
#include "shell/helpers/FieldExit.h"
#include "shell/reporting/ReportWindow.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/formats/Formats.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::loans {

namespace {

const ItemKind &kindAt(int i) { return i == 0 ? itemkind::epis() : i == 1 ? itemkind::tools() : itemkind::miscellaneous(); }

// The dataset names given to orgwin::refreshDatasets() after a recording and when the window
// closes. If a recording comes to change another table, its name belongs here too, or this call
// will not refresh it.
const QStringList kLoanTables = {QStringLiteral("emprestimos"), QStringLiteral("irrecuperavel"),
                                 QStringLiteral("epi"), QStringLiteral("itens"), QStringLiteral("insumos"),
                                 QStringLiteral("estoquee"), QStringLiteral("estoquef"), QStringLiteral("estoquei"),
                                 QStringLiteral("indiepi"), QStringLiteral("indifer"), QStringLiteral("indiidi")};

QPushButton *smallButton(QWidget *parent, const QString &text, const QString &name, const QString &tip = QString())
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    // Push buttons inside a QDialog are auto-default, so without this Enter in a field could press
    // a picker button. With no focus policy, a click also leaves the keyboard focus in the field
    // that had it.
    b->setAutoDefault(false);
    // Clicked, never reached by Enter or Tab.
    b->setFocusPolicy(Qt::NoFocus);
    grid::fitSmallButton(b);
    return b;
}

// The program's date field: typed as digits into "dd/mm/yyyy".
QLineEdit *makeDateEdit(QWidget *parent, const QString &name)
{
    // The real type is CampoData, although callers hold a QLineEdit pointer; dateBlank() and
    // dateOf() rely on that.
    auto *e = new reporting::CampoData(reporting::CampoData::Mascara, parent);
    e->setObjectName(name);
    return e;
}

// The static_cast is unchecked, so this and dateOf() may be given only fields made by
// makeDateEdit(). Another QLineEdit would be undefined behaviour.
bool dateBlank(const QLineEdit *e) { return static_cast<const reporting::CampoData *>(e)->vazio(); }
fieldrules::DateRead dateOf(const QLineEdit *e) { return static_cast<const reporting::CampoData *>(e)->leitura(); }

QLineEdit *makeTimeEdit(QWidget *parent, const QString &name)
{
    QLineEdit *e = fieldFor(name, QStringLiteral("00:000"), parent);
    // With a mask the separator stays in the text, so an empty field reads back as ":" and not as
    // an empty string.
    e->setInputMask(QStringLiteral("99:99"));
    return e;
}

// An editable combo whose typed text is not added to its list. currentText() can therefore be
// something the list does not hold, and the field-exit handlers decide whether that is accepted.
QComboBox *lookupCombo(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumContentsLength(20);
    return c;
}

// The holder number fields take 5 typed characters, as the counters always did; the
// padded number shown after leaving takes 8.
void holderNumberField(QLineEdit *e)
{
    // The limit of 8 is for the padded number put in by code. textEdited is emitted for typing and
    // not for setText(), so the padded number passes whole and the cut to 5 does not call itself
    // again: typing "123456" leaves "12345".
    e->setMaxLength(8);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
        if (t.size() > 5)
            e->setText(t.left(5));
    });
}

QString hhmm(const QTime &t) { return t.toString(QStringLiteral("hh:mm")); }
QString ddmmyyyy(const QDate &d) { return shownDate(d); }

// Compares without regard to case but otherwise exactly, so callers trim the text first. "quebra"
// matches an entry "QUEBRA"; "quebra " with a trailing space does not.
bool inList(const QComboBox *c, const QString &text)
{
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Shown quantities and money in the program's format; the voucher value, typed over, without thousands.
QString number(double v, int decimals = 2) { return fmt::number(v, decimals); }
QString typedNumber(double v, int decimals = 2) { return fmt::number(v, decimals, false); }

} // namespace

// The movements grid reads its rows a page at a time: the first page when the filter
// changes, the next ones as the clerk scrolls down.
class MovementsModel : public QAbstractTableModel {
public:
    // Keeps a reference to the queries object, not a copy, so that object must be alive whenever a
    // page is read.
    MovementsModel(const LoanQueries &queries, QObject *parent) : QAbstractTableModel(parent), m_queries(queries) {}
    // Rows asked for per query. A page shorter than this is how the model knows that it has
    // reached the end.
    static constexpr int kPage = 500;

    // Replaces the whole content, inside a model reset, so the view drops its selection and
    // current row. It also serves to read the same filter again after data has changed.
    void setFilter(const MovementFilter &f)
    {
        beginResetModel();
        m_filter = f;
        QString err;
        m_rows = m_queries.movements(f, &err, kPage, 0); // an error leaves the grid empty
        // With 1200 matching rows the first page brings 500, so more can be fetched; with 320 rows
        // the list is already complete.
        m_done = m_rows.size() < kPage;
        endResetModel();
    }
    int loaded() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 13; }
    // The view asks this as it scrolls and calls fetchMore() while it answers true. The rows form
    // a flat table, so a valid parent has nothing to fetch.
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && !m_done; }
    // Appends the next page, using the number of rows already held as the offset. For 1200 rows
    // the offsets are 500 and 1000, and the last page of 200 sets m_done.
    void fetchMore(const QModelIndex &parent) override
    {
        if (parent.isValid() || m_done)
            return;
        QString err;
        const QList<LoanLine> more = m_queries.movements(m_filter, &err, kPage, int(m_rows.size()));
        // When the total is an exact multiple of the page, say 1000, the last read returns no
        // rows. m_done must be set before the early return below, or the view would keep asking.
        m_done = more.size() < kPage;
        if (more.isEmpty())
            return;
        // The range is inclusive, hence the -1: with 500 rows held and 200 new ones it is 500 to
        // 699. An empty page would give an inverted range, which is why it has returned already.
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + more.size()) - 1);
        m_rows += more;
        endInsertRows();
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        // Also covers the column switch below, which must stay in step with the 13 columns of
        // columnCount() and the order of the headers.
        if (!i.isValid() || i.row() >= m_rows.size())
            return {};
        // Column 8 is the quantity; the other columns keep the view's default alignment.
        if (role == Qt::TextAlignmentRole && i.column() == 8)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const LoanLine &l = m_rows[i.row()];
        switch (i.column()) {
        case 0: return l.empresa;
        case 1: return l.matricula;
        case 2: return l.nomeTitular;
        case 3: return l.contrato;
        case 4: return l.tipo;
        case 5: return l.codigo;
        case 6: return l.patrimonio;
        case 7: return l.nomeItem;
        case 8: return l.quantidade;
        case 9: return l.dataEntrega;
        case 10: return l.numResp;
        // A loan not yet returned has no valid return date; an empty QVariant leaves the cell
        // blank.
        case 11: return l.dataDevol.isValid() ? QVariant(l.dataDevol) : QVariant();
        case 12: return l.numDevol;
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // "Nº Termo" appears twice on purpose of position: column 10 is the number for the
        // delivery and column 12 the one for the return.
        static const QStringList headers{QStringLiteral("Ent"), QStringLiteral("Matrícula"), QStringLiteral("Nome"),
                                         QStringLiteral("Contrato"), QStringLiteral("Tipo"), QStringLiteral("Código"),
                                         QStringLiteral("Patrimônio"), QStringLiteral("Descrição"), QStringLiteral("Qtd"),
                                         QStringLiteral("Dt Entrega"), QStringLiteral("Nº Termo"), QStringLiteral("Dt Devol"),
                                         QStringLiteral("Nº Termo")};
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return headers.value(section);
        return QAbstractTableModel::headerData(section, o, role);
    }

private:
    const LoanQueries &m_queries;
    MovementFilter m_filter;
    QList<LoanLine> m_rows;
    // Starts true so that the view has nothing to fetch until setFilter() has given the model a
    // filter.
    bool m_done = true;
};

// Makes widgets and connections; the contracts, places, reasons and loan lists are filled at the
// first showEvent(). The recorder, queries and registry all work on the connection passed in.
LoanWindow::LoanWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_recorder(db), m_queries(db), m_registry(db)
{
    setObjectName(QStringLiteral("TForm105"));
    setWindowTitle(QStringLiteral("Empréstimos - Movimentação"));
    setModal(true);
    auto *main = new QVBoxLayout(this);
    main->addWidget(orgwin::heading(QStringLiteral("Empréstimos - Movimentação"), this));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    main->addWidget(m_pages, 1);
    const QStringList tabs{QStringLiteral("Empréstimo"), QStringLiteral("Retorno ao estoque"),
                           QStringLiteral("Devolução"), QStringLiteral("Movimentações")};
    QWidget *pages[4];
    for (int i = 0; i < 4; ++i) {
        pages[i] = new QWidget(m_pages);
        pages[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        m_pages->addTab(pages[i], tabs[i]);
    }
    // Page order matters: the currentChanged handler below knows the return tab by its index, 2.
    buildLendTab(pages[0]);
    buildCancelTab(pages[1]);
    buildReturnTab(pages[2]);
    buildMovementsTab(pages[3]);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *fecha = orgwin::button(QStringLiteral("Fecha"), "sButtonFecha", this, buttons);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
    main->addLayout(buttons);
    // Connected after the tabs are built, because adding the first page already emits
    // currentChanged and the grids would not exist yet. Going to the return tab leaves its lists
    // and the loan chosen there alone; going to another tab reads them again, which selects a
    // first row anew.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) {
        refreshCancelLists();
        if (i != 2)
            refreshReturnLists();
    });
    // 1100 is the floor and 1440 the ceiling for the width. A screen with 1366 available gives
    // 1286, one with 1920 gives 1840 cut to 1440, and one with 1024 keeps 1100.
    resize(1100, 760);
    // Wider where the screen has room, so the lists read whole.
    if (const QScreen *sc = screen())
        resize(qBound(width(), sc->availableGeometry().width() - 80, 1440), height());
}

// Turns a kind's letter into the shared index: E is 0, F is 1, and another letter falls to 2, the
// place of miscellaneous items.
int LoanWindow::kindIndex(QChar letter) { return letter == QLatin1Char('E') ? 0 : letter == QLatin1Char('F') ? 1 : 2; }

// An empty list shows the bare name, a filled one its count: 0 gives "EPIs", 7 gives "EPIs (7)".
// The kind indexes the array unchecked, so it must be 0 to 2.
QString LoanWindow::pageCaption(int kind, int count)
{
    static const QString names[] = {QStringLiteral("EPIs"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")};
    return count > 0 ? QStringLiteral("%1 (%2)").arg(names[kind]).arg(count) : names[kind];
}

// Works because the ids in m_tipo are the shared kind indexes.
QRadioButton *LoanWindow::kindButton(QChar letter) const
{
    return qobject_cast<QRadioButton *>(m_tipo->button(kindIndex(letter)));
}
QTableView *LoanWindow::untermedGrid(QChar letter) const { return m_untermed[kindIndex(letter)].view; }
QTableView *LoanWindow::cancelGrid(QChar letter) const { return m_cancel[kindIndex(letter)].view; }
QTableView *LoanWindow::returnGrid(QChar letter) const { return m_return[kindIndex(letter)].view; }

// checkedId() is -1 when no button is checked; qMax turns that into 0, so EPIs are the fallback.
const ItemKind &LoanWindow::currentKind() const { return kindAt(qMax(0, m_tipo->checkedId())); }

// ---- Empréstimo -------------------------------------------------------------

void LoanWindow::buildLendTab(QWidget *page)
{
    auto *lay = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    lay->addLayout(left, 1);
    auto *form = new QGridLayout;
    left->addLayout(form);
    int row = 0;
    // Puts a caption in column c and its field in column c + 1, the field taking span columns.
    // Fields with extra buttons are wrapped in a box widget first, so they still count as one
    // cell.
    auto label = [&](const QString &text, QWidget *field, int r, int c, int span = 1) {
        auto *l = new QLabel(text, page);
        l->setBuddy(field);
        form->addWidget(l, r, c);
        form->addWidget(field, r, c + 1, 1, span);
    };

    m_matricula = new QLineEdit(page);
    m_matricula->setObjectName(QStringLiteral("edMatricula"));
    holderNumberField(m_matricula);
    auto *holderBox = new QWidget(page);
    auto *hb = new QHBoxLayout(holderBox);
    hb->setContentsMargins(0, 0, 0, 0);
    hb->addWidget(m_matricula, 1);
    auto *picker = smallButton(holderBox, QStringLiteral("..."), QStringLiteral("btTitulares"),
                               QStringLiteral("Visualiza titulares"));
    hb->addWidget(picker);
    m_f2 = smallButton(holderBox, QStringLiteral("F2"), QStringLiteral("btBiometria"), QStringLiteral("Leitor biométrico"));
    // Hiding the button also switches off the F2 key, since the shortcut further down tests
    // whether the button is visible.
    m_f2->setVisible(session().leitorBiometrico());
    hb->addWidget(m_f2);
    m_nomeTitular = new QLabel(holderBox);
    m_nomeTitular->setObjectName(QStringLiteral("lbNomeTitular"));
    hb->addWidget(m_nomeTitular, 1);
    m_matricula->setMaximumWidth(m_matricula->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    label(QStringLiteral("Matrícula"), holderBox, row++, 0, 3);

    m_entidade = new QComboBox(page);
    m_entidade->setObjectName(QStringLiteral("cbEntidade"));
    m_entidade->setMinimumContentsLength(30);
    label(QStringLiteral("Entidade"), m_entidade, row++, 0, 3);

    // The captions must be in kindAt() order, because the checked id is used directly as the kind
    // index. The group is handed back through m_tipo.
    auto *kinds = kindButtons({QStringLiteral("EPI"), QStringLiteral("Ferramenta"), QStringLiteral("Itens diversos")},
                              QStringLiteral("rgTipo"), QStringLiteral("rbTipo"), page, this, &m_tipo);
    form->addWidget(kinds, row++, 0, 1, 4);

    m_codigo = new QLineEdit(page);
    m_codigo->setObjectName(QStringLiteral("edCodigo"));
    m_codigo->setMaxLength(8);
    auto *codeBox = new QWidget(page);
    auto *cb = new QHBoxLayout(codeBox);
    cb->setContentsMargins(0, 0, 0, 0);
    cb->addWidget(m_codigo, 1);
    auto *itemPicker = smallButton(codeBox, QStringLiteral("..."), QStringLiteral("btItem"), QStringLiteral("Consulta item"));
    cb->addWidget(itemPicker);
    m_nomeItem = new QLabel(codeBox);
    m_nomeItem->setObjectName(QStringLiteral("lbNomeItem"));
    cb->addWidget(m_nomeItem, 1);
    m_codigo->setMaximumWidth(m_codigo->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    label(QStringLiteral("Código"), codeBox, row++, 0, 3);

    m_patrimonio = lookupCombo(page, QStringLiteral("cbPatrimonio"));
    // The unit, reason and C.A. typed here end up in columns of emprestimos, so each field is tied
    // to its own column. lend() tests the same three again with dm::textRefusal() before
    // recording.
    fieldrules::limitToColumn(m_patrimonio->lineEdit(), m_db, QStringLiteral("emprestimos"), QStringLiteral("Patrimonio"));
    label(QStringLiteral("Patrimônio/Referência"), m_patrimonio, row++, 0, 3);
    m_motivo = lookupCombo(page, QStringLiteral("cbMotivo"));
    fieldrules::limitToColumn(m_motivo->lineEdit(), m_db, QStringLiteral("emprestimos"), QStringLiteral("Motivo"));
    label(QStringLiteral("Motivo"), m_motivo, row++, 0, 3);
    m_ca = lookupCombo(page, QStringLiteral("cbCA"));
    fieldrules::limitToColumn(m_ca->lineEdit(), m_db, QStringLiteral("emprestimos"), QStringLiteral("CA"));
    label(QStringLiteral("C.A."), m_ca, row++, 0, 3);

    m_local = new QComboBox(page);
    m_local->setObjectName(QStringLiteral("cbLocal"));
    m_local->setMinimumContentsLength(24);
    auto *locBox = new QWidget(page);
    auto *lb = new QHBoxLayout(locBox);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->addWidget(m_local, 1);
    auto *locV = smallButton(locBox, QStringLiteral("V"), QStringLiteral("btEstoqueLocal"),
                             QStringLiteral("Estoque do item por local"));
    // Tested once, while the tab is built, so the windows reached from here must be registered
    // before this dialog is constructed. The same holds for the other place button and for TERMO.
    locV->setEnabled(windowRegistry().contains(QStringLiteral("TForm155")));
    auto *locReg = smallButton(locBox, QStringLiteral("..."), QStringLiteral("btLocais"),
                               QStringLiteral("Cadastramento de localização de itens"));
    locReg->setEnabled(windowRegistry().contains(QStringLiteral("TForm125")));
    lb->addWidget(locV);
    lb->addWidget(locReg);
    label(QStringLiteral("Local da armazenagem"), locBox, row++, 0, 3);

    m_contrato = lookupCombo(page, QStringLiteral("cbContrato"));
    label(QStringLiteral("Contrato"), m_contrato, row++, 0, 3);
    m_data = makeDateEdit(page, QStringLiteral("edDataEntrega"));
    m_hora = makeTimeEdit(page, QStringLiteral("edHora"));
    m_quantidade = new QLineEdit(page);
    m_quantidade->setObjectName(QStringLiteral("edQuantidade"));
    m_quantidade->setMaxLength(14);
    fieldrules::decimalKeys(m_quantidade);
    auto *when = new QWidget(page);
    auto *wl = new QHBoxLayout(when);
    wl->setContentsMargins(0, 0, 0, 0);
    wl->addWidget(m_data);
    wl->addWidget(new QLabel(QStringLiteral("Hora"), when));
    wl->addWidget(m_hora);
    wl->addWidget(new QLabel(QStringLiteral("Qt entregue"), when));
    wl->addWidget(m_quantidade);
    wl->addStretch();
    label(QStringLiteral("Data entrega"), when, row++, 0, 3);

    auto *buttons = new QHBoxLayout;
    auto *novoBt = orgwin::button(QStringLiteral("Novo"), "btNovo", page, buttons);
    m_entrega = orgwin::button(QStringLiteral("ENTREGA"), "btEntrega", page, buttons);
    m_termo = orgwin::button(QStringLiteral("TERMO"), "btTermo", page, buttons);
    m_termo->setEnabled(windowRegistry().contains(QStringLiteral("TForm109")));
    buttons->addStretch();
    left->addLayout(buttons);

    m_untermedPages = new QTabWidget(page);
    m_untermedPages->setObjectName(QStringLiteral("PageControl2"));
    // One model and one grid per kind. Column 4, the quantity, is marked both in the model and in
    // the grid, and the cells pushed by refreshUntermed() must keep this column order. The number
    // given to readOnlyGrid() is the index of the "Descrição" column, here as for the other grids
    // of this window.
    for (int i = 0; i < 3; ++i) {
        m_untermed[i].model = new RowsModel({QStringLiteral("Dt Entrega"), QStringLiteral("Código"),
                                             QStringLiteral("Patrimônio"), QStringLiteral("Descrição"),
                                             QStringLiteral("Qtdade"), QStringLiteral("Local")},
                                            this);
        m_untermed[i].model->setRightAligned(4);
        m_untermed[i].view = readOnlyGrid(m_untermed[i].model, QStringLiteral("gdSemTermo%1").arg(i + 1), 3, m_untermedPages);
        grid::numberColumns(m_untermed[i].view, {4});
        m_untermedPages->addTab(m_untermed[i].view, pageCaption(i, 0));
    }
    left->addWidget(m_untermedPages, 1);

    auto *right = new QVBoxLayout;
    lay->addLayout(right);
    m_foto = new QLabel(page);
    m_foto->setObjectName(QStringLiteral("Image1"));
    m_foto->setFixedSize(120, 160);
    m_foto->setScaledContents(true);
    m_foto->setFrameShape(QFrame::StyledPanel);
    m_foto->hide();
    right->addWidget(m_foto);
    m_info = new QGroupBox(QStringLiteral("Informações sobre o EPI"), page);
    m_info->setObjectName(QStringLiteral("gbInformacoes"));
    auto *il = new QFormLayout(m_info);
    auto infoLabel = [&](const QString &caption, const char *name) {
        auto *l = new QLabel(m_info);
        l->setObjectName(QLatin1String(name));
        il->addRow(caption, l);
        return l;
    };
    m_infoEstoque = infoLabel(QStringLiteral("Qt em estoque"), "lbEstoque");
    m_infoUnidade = infoLabel(QStringLiteral("Unidade"), "lbUnidade");
    m_infoUso = infoLabel(QStringLiteral("Uso"), "lbUso");
    m_infoLimite = infoLabel(QStringLiteral("Limite"), "lbLimite");
    m_infoPeriodo = infoLabel(QStringLiteral("Periodicidade"), "lbPeriodicidade");
    // The column keeps its width whether the box shows or not, wide enough for the
    // longest title: confirming an item does not move the form sideways.
    int wide = m_info->fontMetrics().horizontalAdvance(QStringLiteral("Qt em estoque")) * 2;
    // The title is measured in bold with 48 pixels to spare, and the widest of the three wins, so
    // changing kind does not change the box width. A new title for a kind must be added here as
    // well as in kindChosen().
    for (const QString &t : {QStringLiteral("Informações sobre o EPI"), QStringLiteral("Informações sobre a Ferramenta"),
                             QStringLiteral("Informações sobre o item")}) {
        QFont bold = m_info->font();
        bold.setBold(true);
        wide = qMax(wide, QFontMetrics(bold).horizontalAdvance(t) + 48);
    }
    m_info->setMinimumWidth(wide);
    QSizePolicy keep = m_info->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_info->setSizePolicy(keep);
    QSizePolicy keepFoto = m_foto->sizePolicy();
    keepFoto.setRetainSizeWhenHidden(true);
    m_foto->setSizePolicy(keepFoto);
    m_info->hide();
    right->addWidget(m_info);
    right->addStretch();

    // The photo and the lists belong to the holder served before. They are dropped as soon as the
    // number can change, and serveHolder() brings them back when the field is left.
    helpers::onFieldEnter(m_matricula, [this] {
        m_foto->hide();
        closeUntermed();
    });
    helpers::onFieldExit(m_matricula, [this] { holderLeft(); });
    // activated comes from the user's choice alone, so serveHolder() can set the current entry in
    // code without coming back through entityChosen().
    connect(m_entidade, &QComboBox::activated, this, &LoanWindow::entityChosen);
    connect(picker, &QPushButton::clicked, this, &LoanWindow::pickHolder);
    connect(m_f2, &QPushButton::clicked, this, &LoanWindow::biometric);
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    f2->setContext(Qt::WindowShortcut);
    // isVisible() is false when there is no reader and also while another tab is in front, so the
    // key acts just on the lending tab.
    connect(f2, &QShortcut::activated, this, [this] {
        if (m_f2->isVisible())
            biometric();
    });
    // idClicked follows a click, not setChecked(), so checking a button in code does not clear the
    // item.
    connect(m_tipo, &QButtonGroup::idClicked, this, [this] { kindChosen(); });
    // Entering the code starts the item over: name, unit, C.A., contract and quantity go with it.
    // An item is chosen for a holder, so with no number typed the focus is sent back there.
    helpers::onFieldEnter(m_codigo, [this] {
        clearItem();
        if (m_matricula->text().trimmed().isEmpty())
            m_matricula->setFocus();
    });
    helpers::onFieldExit(m_codigo, [this] { codeLeft(); });
    connect(itemPicker, &QPushButton::clicked, this, &LoanWindow::pickItem);
    helpers::onFieldExit(m_patrimonio, [this] { unitLeft(); });
    // Shared exit check for the three fields that must match their list. An empty field passes,
    // since lend() decides which ones are required; other text outside the list brings a warning
    // and the focus back. The combo and message are captured by value because the handler outlives
    // this function.
    const auto lookup = [this](QComboBox *c, const QString &message) {
        helpers::onFieldExit(c, [this, c, message] {
            const QString t = c->currentText().trimmed();
            if (!t.isEmpty() && !inList(c, t)) {
                warn(message);
                c->setFocus();
            }
        });
    };
    lookup(m_motivo, QStringLiteral("Motivo não está na lista"));
    lookup(m_ca, QStringLiteral("CA não está na lista"));
    lookup(m_contrato, QStringLiteral("Contrato não está na lista"));
    // A blank date becomes today both on entering and on leaving. lend() repeats this for the case
    // where the field was not visited.
    helpers::onFieldEnter(m_data, [this] {
        if (dateBlank(m_data))
            m_data->setText(ddmmyyyy(tav::today()));
    });
    helpers::onFieldExit(m_data, [this] {
        if (dateBlank(m_data))
            m_data->setText(ddmmyyyy(tav::today()));
    });
    helpers::onFieldExit(m_quantidade, [this] { quantityLeft(); });
    // openWindow() takes just a window name, so the kind letter and code reach the stock window
    // through the session and have to be set first.
    connect(locV, &QPushButton::clicked, this, [this] {
        session().TipoItemAtual = QString(currentKind().letter);
        session().CodigoItemAtual = m_codigo->text().trimmed();
        openWindow(QStringLiteral("TForm155"));
    });
    // The places may have changed in the window just closed, so the list is read again and the
    // choice restored by its text. If that place is gone, findText() gives -1 and the field is
    // left without a choice.
    connect(locReg, &QPushButton::clicked, this, [this] {
        openWindow(QStringLiteral("TForm125"));
        const QString keep = m_local->currentText();
        m_local->clear();
        m_local->addItems(LocationFilter::visibleLocations(m_db));
        m_local->setCurrentIndex(m_local->findText(keep));
    });
    connect(novoBt, &QPushButton::clicked, this, &LoanWindow::novo);
    connect(m_entrega, &QPushButton::clicked, this, &LoanWindow::lend);
    connect(m_termo, &QPushButton::clicked, this, &LoanWindow::openTerms);
}

void LoanWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs the filling below a single time; showing the dialog again after it was hidden keeps
    // what is on the form.
    if (!m_firstShow.once())
        return;
    Session &s = session();
    // Kept as a member because the combo shows descriptions and lend() needs the list to get back
    // to the code.
    m_contratos = m_registry.contratos();
    m_contrato->clear();
    for (const auto &[codigo, descricao] : std::as_const(m_contratos))
        m_contrato->addItem(descricao, codigo);
    // Adding the first entry to an empty combo makes it current, so the choice is taken away
    // explicitly; otherwise a contract would go into the loan unasked. The place is treated the
    // same way below.
    m_contrato->setCurrentIndex(-1);
    m_local->clear();
    m_local->addItems(LocationFilter::visibleLocations(m_db));
    m_local->setCurrentIndex(-1);
    const QStringList motivos = deliveries::motivos(m_db);
    for (QComboBox *c : {m_motivo, m_dMotivo}) {
        c->clear();
        c->addItems(motivos);
    }
    // indexOf() gives -1 when the default reason is not in the list, and qMax then picks the first
    // entry. With no reasons at all the index stays -1. The return tab gets no preset, so its
    // reason has to be chosen for each return.
    const int preset = motivos.indexOf(s.parametros.MotivoPadrao);
    m_motivo->setCurrentIndex(motivos.isEmpty() ? -1 : qMax(0, preset));
    m_dMotivo->setCurrentIndex(-1);
    s.EntidadeAtual.clear();
    // Comes after the presets, which it can do because resetEntry() touches neither reason nor
    // place. Date and time are set after it.
    resetEntry();
    m_data->setText(ddmmyyyy(tav::today()));
    m_hora->setText(hhmm(tav::now().time()));
    clearReturnFields();
    refreshCancelLists();
    refreshMovements();
    m_matricula->setFocus();
}

// accept(), reject() and closing the dialog all end here, so the datasets are refreshed on each
// way out. The base call goes last because it is what ends the dialog.
void LoanWindow::done(int r)
{
    afterRecording();
    QDialog::done(r);
}

// Empties the row list and the model together: the two describe the same rows and must not drift
// apart. The tab captions lose their counts.
void LoanWindow::closeUntermed()
{
    for (int i = 0; i < 3; ++i) {
        m_untermed[i].rows.clear();
        m_untermed[i].model->setRows({});
        m_untermedPages->setTabText(i, pageCaption(i, 0));
    }
}

// Drops what depends on the item code. Reason and place are left, and so are the holder and the
// dates.
void LoanWindow::clearItem()
{
    m_codigo->clear();
    m_nomeItem->clear();
    m_quantidade->clear();
    m_patrimonio->clear();
    m_patrimonio->setCurrentText(QString());
    m_ca->clear();
    m_ca->setCurrentText(QString());
    m_contrato->setCurrentIndex(-1);
    m_info->hide();
}

// Prepares the form for another holder. Reason, place, date and time survive, so a clerk making
// similar loans in a row does not choose them again. The entity list is enabled here because
// pickHolder() may have locked it.
void LoanWindow::resetEntry()
{
    m_nomeTitular->clear();
    m_matricula->clear();
    m_entidade->clear();
    m_entidade->setEnabled(true);
    clearItem();
    closeUntermed();
}

// Unlike resetEntry(), which also runs after a loan, this brings date and time up to now, hides
// the photo and returns the focus to the number.
void LoanWindow::novo()
{
    resetEntry();
    m_data->setText(ddmmyyyy(tav::today()));
    m_hora->setText(hhmm(tav::now().time()));
    m_foto->hide();
    m_matricula->setFocus();
}

void LoanWindow::showPhoto(const QString &matricula, const QString &empresa)
{
    QPixmap pix;
    const QByteArray data = m_registry.foto(matricula, empresa);
    // A holder without a photo and one whose image data cannot be decoded are handled alike: the
    // frame is hidden, so the previous holder's picture does not stay.
    if (!data.isEmpty() && pix.loadFromData(data)) {
        m_foto->setPixmap(pix);
        m_foto->show();
    } else {
        m_foto->hide();
    }
}

// Takes a typed number to a served holder: pad it, look up its entities, serve the first.
// biometric() calls it too, after putting the number in the field. An empty number is ignored, and
// an unknown one clears the form through novo().
void LoanWindow::holderLeft()
{
    m_entidade->setEnabled(true);
    const QString t = m_matricula->text().trimmed();
    if (t.isEmpty())
        return;
    // Set on leaving the number, so a date typed for the holder before does not carry over to the
    // next loan.
    m_data->setText(ddmmyyyy(tav::today()));
    const QString matricula = LoanRegistry::padHolder(t);
    m_matricula->setText(matricula);
    const QList<Entity> entities = m_queries.entitiesOf(matricula);
    if (entities.isEmpty()) {
        info(QStringLiteral("Titular não cadastrado"));
        novo();
        return;
    }
    // A number may exist under several entities. The first is served at once and the others go
    // into the combo, where entityChosen() can switch to them.
    serveHolder(matricula, entities.first().codigo, true);
}

// Common end of the typed, picked and entity-change paths. The number must already be in
// m_matricula, because refreshUntermed() reads it from there. fillEntities is false when the
// choice came from the combo itself, whose entries are then still right.
void LoanWindow::serveHolder(const QString &matricula, const QString &empresa, bool fillEntities)
{
    Session &s = session();
    if (fillEntities) {
        // Each entry keeps its entity's code: two entities may share a name.
        m_entidade->clear();
        for (const Entity &e : m_queries.entitiesOf(matricula))
            m_entidade->addItem(e.nome, e.codigo);
    }
    // Found by code, not by name. If the code is not in the list the combo has no current entry,
    // and lend() then has no entity to work with.
    m_entidade->setCurrentIndex(m_entidade->findData(empresa));
    // Must come before refreshUntermed() at the end, which takes the entity from the session and
    // not from an argument.
    s.EntidadeAtual = empresa;
    s.MatriculaAtual = matricula;
    const std::optional<Holder> h = m_queries.holder(matricula, empresa);
    m_nomeTitular->setText(h ? h->nome : QString());
    showPhoto(matricula, empresa);
    refreshUntermed();
}

// Switches the same number to another of its entities. If the holder is not found there, or the
// number is empty, the message is shown and the form starts over.
void LoanWindow::entityChosen(int index)
{
    const QString empresa = m_entidade->itemData(index).toString();
    const QString matricula = m_matricula->text().trimmed();
    session().EntidadeAtual = empresa;
    if (!matricula.isEmpty() && m_queries.holder(matricula, empresa)) {
        serveHolder(LoanRegistry::padHolder(matricula), empresa, false);
        return;
    }
    info(QStringLiteral("Titular não está cadastrado para esta entidade"));
    novo();
}

// The session is used both ways: it takes the number typed so far to the picker and brings back
// the number and entity chosen. The pair is checked against the database before the form changes.
void LoanWindow::pickHolder()
{
    Session &s = session();
    s.MatriculaAtual = m_matricula->text().trimmed();
    if (!chooseHolder(m_db, this))
        return;
    if (!m_queries.holder(s.MatriculaAtual, s.EntidadeAtual))
        return;
    m_matricula->setText(s.MatriculaAtual);
    serveHolder(s.MatriculaAtual, s.EntidadeAtual, true);
    // Number and entity were picked as a pair, so the entity is locked. holderLeft() and
    // resetEntry() unlock it.
    m_entidade->setEnabled(false);
    m_tipo->checkedButton()->setFocus();
}

// Clears the session's holder first, so an unsuccessful reading leaves no earlier number behind. A
// match continues exactly as if the number had been typed.
void LoanWindow::biometric()
{
    Session &s = session();
    s.MatriculaAtual.clear();
    m_foto->hide();
    if (!s.leitorBiometrico())
        return;
    BiometricReader own;
    // A reader set in m_reader takes precedence; otherwise a local one serves for this single
    // reading.
    BiometricReader &reader = m_reader ? *m_reader : own;
    const HolderAnswer a = reader.identifyHolder(m_db);
    // NoMatch ends without a message, the other failures with one. Found is the one case that goes
    // on past the switch.
    switch (a.kind) {
    case HolderAnswer::NoMatch:
        return;
    case HolderAnswer::EntityUnknown:
        info(QStringLiteral("Terceiro não cadastrado!"));
        return;
    case HolderAnswer::HolderUnknown:
        info(QStringLiteral("Titular/Terceiro não cadastrado!"));
        return;
    case HolderAnswer::Failed:
        error(QStringLiteral("Problema na execução do aplicativo de leitor!"));
        return;
    case HolderAnswer::Found:
        break;
    }
    s.MatriculaAtual = a.matricula;
    m_matricula->setText(a.matricula);
    holderLeft();
}

// Lists the holder's loans still in state Lent, by kind. The number comes from the field and the
// entity from the session, so both must be set before the call; with no number the lists are
// emptied without a query.
void LoanWindow::refreshUntermed()
{
    const QString matricula = m_matricula->text().trimmed();
    const QString empresa = session().EntidadeAtual;
    for (int i = 0; i < 3; ++i) {
        KindGrid &g = m_untermed[i];
        g.rows = matricula.isEmpty() ? QList<LoanLine>{}
                                     : m_queries.ofHolder(kindAt(i), LoanState::Lent, matricula, empresa);
        QVector<QVector<QVariant>> cells;
        // The cell order must match the headings set in buildLendTab().
        for (const LoanLine &l : std::as_const(g.rows))
            cells.push_back({l.dataEntrega, l.codigo, l.patrimonio, l.nomeItem, l.quantidade, l.local});
        g.model->setRows(std::move(cells));
        m_untermedPages->setTabText(i, pageCaption(i, int(g.rows.size())));
    }
}

// A code belongs to one kind, so changing the kind discards the item. The C.A. applies to EPIs
// alone, and the list page and box title follow the same index.
void LoanWindow::kindChosen()
{
    clearItem();
    const int k = m_tipo->checkedId();
    m_ca->setEnabled(k == 0);
    m_untermedPages->setCurrentIndex(k);
    static const QString titles[] = {QStringLiteral("Informações sobre o EPI"),
                                     QStringLiteral("Informações sobre a Ferramenta"),
                                     QStringLiteral("Informações sobre o item")};
    m_info->setTitle(titles[k]);
}

// Pads the code, loads the item and fills what depends on it: stock box, usual place, units and
// C.A. choices. pickItem() calls it too, so picked and typed codes take the same path.
void LoanWindow::codeLeft()
{
    const QString t = m_codigo->text().trimmed();
    if (t.isEmpty())
        return;
    const ItemKind &kind = currentKind();
    // "123" becomes "00000123". The field holds at most 8 characters, so nothing is cut.
    const QString codigo = t.rightJustified(8, QLatin1Char('0'));
    m_codigo->setText(codigo);
    const deliveries::ItemInfo item = deliveries::carregaItem(m_db, kind, codigo);
    if (!item.found) {
        info(LoanRecorder::notFoundText(kind));
        m_codigo->clear();
        m_nomeItem->clear();
        return;
    }
    m_nomeItem->setText(item.nome);
    m_infoEstoque->setText(number(item.quantidade));
    m_infoUnidade->setText(item.unidade);
    m_infoUso->setText(item.uso);
    m_infoLimite->setText(number(item.limite));
    m_infoPeriodo->setText(item.periodo);
    m_info->show();
    // An item whose place is not among the visible ones leaves the place as it was, perhaps from
    // the loan before.
    const int loc = m_local->findText(item.localizacao);
    if (loc >= 0)
        m_local->setCurrentIndex(loc);
    deliveries::UnitFilter units(codigo, QString());
    // With byLocal off, the place shown in m_local plays no part in which units are offered.
    units.byLocal = false;
    m_patrimonio->clear();
    m_patrimonio->addItems(deliveries::patrimoniosDisponiveis(m_db, kind, units));
    // addItems() on an emptied combo selects its first entry. Blanking the text means a unit
    // enters the loan only if the clerk names it; the C.A. is blanked at the end for the same
    // reason.
    m_patrimonio->setCurrentText(QString());
    m_ca->clear();
    m_caCodes.clear();
    if (kind.letter == QLatin1Char('E')) {
        for (const deliveries::CaChoice &c : deliveries::listaCA(m_db, item).choices) {
            m_ca->addItem(c.ca);
            m_caCodes << c.ca;
        }
        m_ca->setEnabled(true);
    } else {
        m_ca->setEnabled(false);
    }
    m_ca->setCurrentText(QString());
}

// The picker leaves its choice in the session's CodigoItemAtual. It is copied to the field and
// then handled by codeLeft(); a cancelled picker changes nothing.
void LoanWindow::pickItem()
{
    if (!pickers::chooseItem(m_db, QString(currentKind().letter), m_codigo->text().trimmed(), false, this))
        return;
    m_codigo->setText(session().CodigoItemAtual);
    codeLeft();
}

void LoanWindow::unitLeft()
{
    const QString p = m_patrimonio->currentText().trimmed();
    const ItemKind &kind = currentKind();
    // Miscellaneous items take a free reference; tools and EPIs name a unit.
    if (p.isEmpty() || kind.letter == QLatin1Char('I') || m_codigo->text().trimmed().isEmpty())
        return;
    // The unit is looked up under kind and code together. One not found is warned about and
    // removed from the field, so it cannot be carried into the loan.
    if (!m_queries.unitExists(kind, m_codigo->text(), p)) {
        warn(LoanRecorder::unitTakenText(kind));
        m_patrimonio->setCurrentText(QString());
    }
}

// Warns without holding the focus, and an empty field is let through. lend() reads the quantity
// again and refuses it there.
void LoanWindow::quantityLeft()
{
    const QString t = m_quantidade->text().trimmed();
    if (!t.isEmpty() && !fieldrules::readNumber(t).ok)
        warn(QStringLiteral("Quantidade não é válida!"));
}

// Checks the form from holder to date and stops at the first problem with its message, before
// anything is recorded. Unit, contract and C.A. may be empty. The form is cleared after success,
// while an ordinary refusal leaves it filled for correction.
void LoanWindow::lend()
{
    if (dateBlank(m_data))
        m_data->setText(ddmmyyyy(tav::today()));
    const QString matricula = m_matricula->text().trimmed();
    const QString codigo = m_codigo->text().trimmed();
    const QString motivo = m_motivo->currentText().trimmed();
    const QString qtText = m_quantidade->text().trimmed();
    if (matricula.isEmpty())
        return warn(QStringLiteral("Matrícula não pode ser vazia!"));
    if (codigo.isEmpty())
        return warn(QStringLiteral("Item não pode ser vazio!"));
    if (m_local->currentText().trimmed().isEmpty())
        return warn(QStringLiteral("Local de armazenagem não informada!"));
    if (motivo.isEmpty())
        return warn(QStringLiteral("Motivo não foi informado!"));
    if (qtText.isEmpty())
        return warn(QStringLiteral("Quantidade deve ser informada!"));
    const fieldrules::NumberRead q = fieldrules::readNumber(qtText);
    if (!q.ok)
        return warn(QStringLiteral("Quantidade não é válida!"));
    const fieldrules::DateRead d = dateOf(m_data);
    if (!d.ok)
        return warn(d.message);

    LendRequest r;
    // Stores an address, which is valid because currentKind() refers to a lasting object and not
    // to a local copy.
    r.kind = &currentKind();
    r.matricula = matricula;
    // The entity of the entry chosen, by its code.
    r.empresa = m_entidade->currentIndex() >= 0 ? m_entidade->currentData().toString() : QString();
    r.codigo = codigo;
    r.local = m_local->currentText();
    r.patrimonio = m_patrimonio->currentText().trimmed();
    r.motivo = motivo;
    // Turns the description shown back into the contract's code, using the list loaded in
    // showEvent(). The first match ends the search.
    for (const auto &[code, descricao] : std::as_const(m_contratos))
        if (descricao == m_contrato->currentText()) {
            r.contrato = code;
            break;
        }
    r.ca = m_ca->currentText().trimmed();
    r.usuario = session().UsuarioAtual;
    r.data = d.date;
    r.hora = m_hora->text();
    r.quantidade = q.value;
    // With no entity there is no holder to lend to, so the entry is started over without a
    // message.
    if (r.empresa.isEmpty()) {
        resetEntry();
        return;
    }
    // Each triple gives the column, the value for it and the caption for the message. An empty
    // answer means the three texts are accepted.
    const QString refusal = dm::textRefusal(m_db, QStringLiteral("emprestimos"),
                                            {{QStringLiteral("Patrimonio"), r.patrimonio, QStringLiteral("Patrimônio/Referência")},
                                             {QStringLiteral("CA"), r.ca, QStringLiteral("C.A.")},
                                             {QStringLiteral("Motivo"), r.motivo, QStringLiteral("Motivo")}});
    if (!refusal.isEmpty())
        return warn(refusal);
    // Sets the entity again from the entry actually used for the loan, since other windows opened
    // meanwhile may have changed the session.
    session().EntidadeAtual = r.empresa;
    const LoanOutcome o = m_recorder.lend(r);
    // This outcome empties the form even though no success was reported. It must be tested before
    // told(), which would warn and leave the entry in place.
    if (o.kind == LoanOutcome::ResetEntry) {
        if (!o.message.isEmpty())
            warn(o.message);
        resetEntry();
        return;
    }
    if (!told(o))
        return;
    resetEntry();
    // The new loan belongs in the cancel lists at once. The return lists are read again with it.
    refreshCancelLists();
    refreshReturnLists();
    m_matricula->setFocus();
}

// Reports an outcome and answers whether the recording was done. On success the datasets are
// refreshed before the message, so they are not stale while it waits for the clerk. Error gets the
// error box, and the remaining kinds a warning.
bool LoanWindow::told(const LoanOutcome &o)
{
    if (o.kind == LoanOutcome::Done) {
        afterRecording();
        info(o.message);
        return true;
    }
    if (o.kind == LoanOutcome::Error)
        error(o.message);
    else
        warn(o.message);
    return false;
}

void LoanWindow::openTerms()
{
    openWindow(QStringLiteral("TForm109"));
    // The two tabs show different states of a loan, Lent and Termed, so both are read again once
    // the terms window returns.
    refreshCancelLists();
    refreshReturnLists();
}

void LoanWindow::afterRecording() { orgwin::refreshDatasets(kLoanTables); }

// ---- Retorno ao estoque ------------------------------------------------------

void LoanWindow::buildCancelTab(QWidget *page)
{
    auto *lay = new QVBoxLayout(page);
    m_cancelPages = new QTabWidget(page);
    m_cancelPages->setObjectName(QStringLiteral("PageControl3"));
    lay->addWidget(m_cancelPages, 1);
    // Builds the same page three times: grid, detail labels and buttons. The index and letter are
    // captured by value in the handlers, since the loop variables are gone when they run.
    for (int i = 0; i < 3; ++i) {
        auto *w = new QWidget(m_cancelPages);
        auto *wl = new QVBoxLayout(w);
        KindGrid &g = m_cancel[i];
        g.model = new RowsModel({QStringLiteral("Dt Entrega"), QStringLiteral("Matríc"), QStringLiteral("Nome"),
                                 QStringLiteral("Código"), QStringLiteral("Patrimônio"), QStringLiteral("Descrição"),
                                 QStringLiteral("Qtdade"), QStringLiteral("Local")},
                                this);
        g.model->setRightAligned(6);
        g.view = readOnlyGrid(g.model, QStringLiteral("gdRetorno%1").arg(i + 1), 5, w);
        grid::numberColumns(g.view, {6});
        wl->addWidget(g.view, 1);
        auto *detail = new QGridLayout;
        const QStringList captions{QStringLiteral("Data da entrega"), QStringLiteral("Matrícula"),
                                   QStringLiteral("Nome do empregado"), QStringLiteral("Código"),
                                   QStringLiteral("Descrição"), QStringLiteral("Patrimônio/referência"),
                                   QStringLiteral("Quantidade")};
        for (int c = 0; c < captions.size(); ++c) {
            auto *v = new QLabel(w);
            v->setObjectName(QStringLiteral("lbRetorno%1_%2").arg(i + 1).arg(c));
            v->setFrameShape(QFrame::StyledPanel);
            // Captions and values take alternate rows, four to a row. For c = 5 the caption goes
            // to row 2, column 1, and its value to row 3 below it.
            detail->addWidget(new QLabel(captions[c], w), (c / 4) * 2, c % 4);
            detail->addWidget(v, (c / 4) * 2 + 1, c % 4);
            // Appended in caption order; showCancelDetail() fills the labels by the same position,
            // so its values must follow this order.
            m_cancelDetail[i] << v;
        }
        wl->addLayout(detail);
        auto *buttons = new QHBoxLayout;
        auto *prev = orgwin::button(QStringLiteral("Anterior"), "btAnterior", w, buttons);
        auto *next = orgwin::button(QStringLiteral("Próximo"), "btProximo", w, buttons);
        buttons->addStretch();
        auto *retorna = orgwin::button(QStringLiteral("RETORNA"), "btRetorna", w, buttons);
        wl->addLayout(buttons);
        m_cancelPages->addTab(w, pageCaption(i, 0));
        const QChar letter = kindAt(i).letter;
        // With no current row r is -1 and nothing happens. On the first row it stays put.
        connect(prev, &QPushButton::clicked, this, [this, i] {
            const int r = m_cancel[i].view->currentIndex().row();
            if (r > 0)
                m_cancel[i].view->selectRow(r - 1);
        });
        // With no current row r is -1, so r + 1 is 0 and the first row is selected if there is
        // one. On the last row it stays put.
        connect(next, &QPushButton::clicked, this, [this, i] {
            const int r = m_cancel[i].view->currentIndex().row();
            if (r + 1 < m_cancel[i].rows.size())
                m_cancel[i].view->selectRow(r + 1);
        });
        // Relies on the grid already having its model, because a view gets a new selection model
        // when its model is set and this connection would stay with the old one.
        connect(g.view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, letter] { showCancelDetail(letter); });
        connect(retorna, &QPushButton::clicked, this, [this, letter] { cancelSelected(letter); });
    }
}

// Reads the Lent loans of every holder and puts the first row of each kind in view. The earlier
// selection is not kept.
void LoanWindow::refreshCancelLists()
{
    for (int i = 0; i < 3; ++i) {
        KindGrid &g = m_cancel[i];
        // Set before the row is selected below: selecting raises showCancelDetail(), which indexes
        // these rows.
        g.rows = m_queries.inState(kindAt(i), LoanState::Lent);
        QVector<QVector<QVariant>> cells;
        cells.reserve(g.rows.size());
        for (const LoanLine &l : std::as_const(g.rows))
            cells.push_back({l.dataEntrega, l.matricula, l.nomeTitular, l.codigo, l.patrimonio, l.nomeItem, l.quantidade,
                             l.local});
        g.model->setRows(std::move(cells));
        m_cancelPages->setTabText(i, pageCaption(i, int(g.rows.size())));
        if (!g.rows.isEmpty())
            g.view->selectRow(0);
        // Needed for an empty list, where no row is selected and the labels would keep the loan
        // shown before.
        showCancelDetail(kindAt(i).letter);
    }
}

// Copies the current row into the labels under the grid. Without a current row the texts are
// blank; date and quantity are tested apart, so that a default value is not shown as if it
// belonged to a loan.
void LoanWindow::showCancelDetail(QChar letter)
{
    const int i = kindIndex(letter);
    const int r = m_cancel[i].view->currentIndex().row();
    const bool has = r >= 0 && r < m_cancel[i].rows.size();
    const LoanLine l = has ? m_cancel[i].rows[r] : LoanLine{};
    const QStringList values{has ? ddmmyyyy(l.dataEntrega) : QString(), l.matricula, l.nomeTitular, l.codigo,
                             l.nomeItem, l.patrimonio, has ? number(l.quantidade) : QString()};
    for (int c = 0; c < values.size(); ++c)
        m_cancelDetail[i][c]->setText(values[c]);
}

// Cancels the selected loan if it has no term and the clerk agrees. Success gives no message: the
// loan leaving the list shows it.
void LoanWindow::cancelSelected(QChar letter)
{
    const int i = kindIndex(letter);
    const int r = m_cancel[i].view->currentIndex().row();
    if (r < 0 || r >= m_cancel[i].rows.size()) {
        info(QStringLiteral("Empréstimo não localizado"));
        return;
    }
    const LoanLine &l = m_cancel[i].rows[r];
    // A number in either field means a term was issued, and such a loan has to go through the
    // return tab instead.
    if (!l.numResp.isNull() || !l.numDevol.isNull()) {
        warn(QStringLiteral(
            "Empréstimo não pode ser cancelado, pois existe termo emitido. Deve ser feita a devolução."));
        return;
    }
    if (ask(QStringLiteral("Deseja realmente cancelar e devolver ao estoque este empréstimo ?"))) {
        // The recorder takes a list of loan numbers; here it holds the one selected.
        const LoanOutcome o = m_recorder.cancel({l.numero});
        if (o.kind == LoanOutcome::Done)
            afterRecording();
        else if (o.kind == LoanOutcome::Error)
            error(o.message);
        else if (!o.message.isEmpty())
            warn(o.message);
    }
    // Read again even after "no" or a failure, so the lists also show changes made elsewhere in
    // the meantime.
    refreshCancelLists();
    refreshReturnLists();
}

// ---- Devolução ---------------------------------------------------------------

void LoanWindow::buildReturnTab(QWidget *page)
{
    auto *lay = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    m_dMatricula = new QLineEdit(page);
    m_dMatricula->setObjectName(QStringLiteral("edMatriculaDevol"));
    holderNumberField(m_dMatricula);
    auto *picker = smallButton(page, QStringLiteral("..."), QStringLiteral("btTitularesDevol"),
                               QStringLiteral("Visualiza titulares"));
    m_dNome = new QLabel(page);
    m_dNome->setObjectName(QStringLiteral("lbNomeDevol"));
    m_dEntidade = new QLabel(page);
    m_dEntidade->setObjectName(QStringLiteral("lbEntidadeDevol"));
    top->addWidget(new QLabel(QStringLiteral("Matrícula"), page));
    top->addWidget(m_dMatricula);
    top->addWidget(picker);
    top->addWidget(m_dNome, 1);
    top->addWidget(new QLabel(QStringLiteral("Entidade"), page));
    top->addWidget(m_dEntidade, 1);
    lay->addLayout(top);

    m_returnPages = new QTabWidget(page);
    m_returnPages->setObjectName(QStringLiteral("PageControl4"));
    // Models, grids and captions in kindAt() order. Column 5 is the quantity, and
    // refreshReturnLists() must push its cells in this heading order.
    for (int i = 0; i < 3; ++i) {
        KindGrid &g = m_return[i];
        g.model = new RowsModel({QStringLiteral("Dt Entrega"), i == 0 ? QStringLiteral("Matríc") : QStringLiteral("Matrícula"),
                                 QStringLiteral("Nome"), QStringLiteral("Código"), QStringLiteral("Descrição"),
                                 QStringLiteral("Qtdade"), QStringLiteral("Nº Resp"), QStringLiteral("Patrimônio"),
                                 QStringLiteral("Local")},
                                this);
        g.model->setRightAligned(5);
        g.view = readOnlyGrid(g.model, QStringLiteral("gdDevolucao%1").arg(i + 1), 4, m_returnPages);
        grid::numberColumns(g.view, {5});
        g.view->setToolTip(QStringLiteral("Dê duplo clique no item no quadro para selecionar."));
        m_returnPages->addTab(g.view, pageCaption(i, 0));
        const QChar letter = kindAt(i).letter;
        // selectRow() marks a row without choosing its loan; the double-click is what passes it to
        // selectReturn(). The view's row number is used directly as an index into the rows.
        connect(g.view, &QTableView::doubleClicked, this,
                [this, letter](const QModelIndex &idx) { selectReturn(letter, idx.row()); });
    }
    lay->addWidget(m_returnPages, 1);

    auto *form = new QGridLayout;
    m_dCodigo = new QLineEdit(page);
    m_dCodigo->setObjectName(QStringLiteral("edCodigoDevol"));
    m_dCodigo->setMaxLength(8);
    auto *kinds = kindButtons({QStringLiteral("EPI"), QStringLiteral("Ferramenta"), QStringLiteral("Item diverso")},
                              QStringLiteral("rgTipoDevol"), QStringLiteral("rbDevol"), page, this, &m_dTipo);
    m_dDescricao = new QLabel(page);
    m_dDescricao->setObjectName(QStringLiteral("lbDescricaoDevol"));
    m_dQtdade = new QLabel(page);
    m_dQtdade->setObjectName(QStringLiteral("lbQtdadeDevol"));
    m_dPatrimonio = new QLabel(page);
    m_dPatrimonio->setObjectName(QStringLiteral("lbPatrimonioDevol"));
    for (QLabel *l : {m_dDescricao, m_dQtdade, m_dPatrimonio})
        l->setFrameShape(QFrame::StyledPanel);
    m_dData = makeDateEdit(page, QStringLiteral("edDataDevol"));
    m_dHora = makeTimeEdit(page, QStringLiteral("edHoraDevol"));
    m_dMotivo = lookupCombo(page, QStringLiteral("cbMotivoDevol"));
    // The return reason goes to its own column, Motivodevol, separate from the reason for lending.
    fieldrules::limitToColumn(m_dMotivo->lineEdit(), m_db, QStringLiteral("emprestimos"), QStringLiteral("Motivodevol"));
    m_pagar = new QLineEdit(page);
    m_pagar->setObjectName(QStringLiteral("edPagar"));
    m_pagar->setMaxLength(9);
    m_valorVale = new QLineEdit(page);
    m_valorVale->setObjectName(QStringLiteral("edValorVale"));
    m_valorVale->setMaxLength(16);
    fieldrules::decimalKeys(m_valorVale);
    m_irrecuperavel = new QCheckBox(QStringLiteral("ITEM IRRECUPERÁVEL (não retornar estoque)"), page);
    m_irrecuperavel->setObjectName(QStringLiteral("ckIrrecuperavel"));
    int row = 0;
    auto add = [&](const QString &caption, QWidget *w, int r, int c, int span = 1) {
        form->addWidget(new QLabel(caption, page), r, c);
        form->addWidget(w, r, c + 1, 1, span);
    };
    add(QStringLiteral("Código"), m_dCodigo, row, 0);
    form->addWidget(kinds, row++, 2, 1, 4);
    add(QStringLiteral("Descrição"), m_dDescricao, row, 0, 3);
    add(QStringLiteral("Qtdade"), m_dQtdade, row++, 4);
    add(QStringLiteral("Patrimônio"), m_dPatrimonio, row, 0, 3);
    add(QStringLiteral("Dt Devolução"), m_dData, row++, 4);
    add(QStringLiteral("Motivo"), m_dMotivo, row, 0, 3);
    add(QStringLiteral("Hora"), m_dHora, row++, 4);
    add(QStringLiteral("Pagar (Vale)"), m_pagar, row, 0);
    add(QStringLiteral("Valor do vale"), m_valorVale, row, 2);
    form->addWidget(m_irrecuperavel, row++, 4, 1, 2);
    lay->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *nova = orgwin::button(QStringLiteral("Nova"), "btNova", page, buttons);
    m_devolver = orgwin::button(QStringLiteral("Devolver"), "btDevolver", page, buttons);
    lay->addLayout(buttons);

    helpers::onFieldEnter(m_dMatricula, [this] {
        for (int i = 0; i < 2; ++i) {
            m_return[i].rows.clear();
            m_return[i].model->setRows({});
            m_returnPages->setTabText(i, pageCaption(i, 0));
        }
    });
    helpers::onFieldExit(m_dMatricula, [this] { returnHolderLeft(); });
    connect(picker, &QPushButton::clicked, this, &LoanWindow::pickReturnHolder);
    // The button ids equal the page indexes, so a click on a kind brings its list to the front. It
    // does not choose a loan.
    connect(m_dTipo, &QButtonGroup::idClicked, m_returnPages, &QTabWidget::setCurrentIndex);
    // A typed code is padded but selects nothing: the return goes by m_numero, and devolver()
    // takes the code from the loan itself.
    helpers::onFieldExit(m_dCodigo, [this] {
        const QString t = m_dCodigo->text().trimmed();
        if (t.isEmpty())
            return;
        m_dCodigo->setText(t.rightJustified(8, QLatin1Char('0')));
        m_dData->setText(ddmmyyyy(tav::today()));
    });
    for (QLineEdit *d : {m_dData}) {
        helpers::onFieldEnter(d, [d] {
            if (dateBlank(d))
                d->setText(ddmmyyyy(tav::today()));
        });
        helpers::onFieldExit(d, [d] {
            if (dateBlank(d))
                d->setText(ddmmyyyy(tav::today()));
        });
    }
    helpers::onFieldExit(m_pagar, [this] { payLeft(); });
    helpers::onFieldExit(m_valorVale, [this] { voucherLeft(); });
    helpers::onFieldExit(m_dMotivo, [this] {
        const QString t = m_dMotivo->currentText().trimmed();
        if (!t.isEmpty() && !inList(m_dMotivo, t)) {
            warn(QStringLiteral("Motivo não está na lista"));
            m_dMotivo->setFocus();
        }
    });
    connect(nova, &QPushButton::clicked, this, &LoanWindow::nova);
    connect(m_devolver, &QPushButton::clicked, this, &LoanWindow::devolver);
}

// Empties the three lists and the loan chosen from them, but leaves the holder's number and entity
// so that the caller can read the lists again for them.
void LoanWindow::closeReturnLists()
{
    for (int i = 0; i < 3; ++i) {
        m_return[i].rows.clear();
        m_return[i].model->setRows({});
        m_returnPages->setTabText(i, pageCaption(i, 0));
    }
    // No list, no loan chosen: nothing is returned until one is selected again.
    m_numero = 0;
    m_valorUnitario = 0;
    m_dCodigo->clear();
    m_dDescricao->clear();
    m_dQtdade->clear();
    m_dPatrimonio->clear();
}

// Drops the lists and the chosen loan before looking at the number, even if the number has not
// changed. An empty number also clears the name and entity, so refreshReturnLists() will find no
// holder.
void LoanWindow::returnHolderLeft()
{
    closeReturnLists();
    const QString t = m_dMatricula->text().trimmed();
    if (t.isEmpty()) {
        m_dNome->clear();
        m_dEntidade->clear();
        m_dEmpresa.clear();
        return;
    }
    m_dData->setText(ddmmyyyy(tav::today()));
    const QString matricula = LoanRegistry::padHolder(t);
    m_dMatricula->setText(matricula);
    // A number under several entities is served under the first of them.
    serveReturnHolder(m_queries.firstHolder(matricula));
}

// Shows the holder and loads the lists, or clears the holder's fields when there is none. Number
// and entity are set before refreshReturnLists(), which reads both from the window.
void LoanWindow::serveReturnHolder(const std::optional<Holder> &h)
{
    if (!h) {
        info(QStringLiteral("Titular não cadastrado"));
        m_dMatricula->clear();
        m_dNome->clear();
        m_dEntidade->clear();
        m_dEmpresa.clear();
        return;
    }
    m_dMatricula->setText(h->matricula);
    m_dNome->setText(h->nome);
    m_dEntidade->setText(h->nomeEntidade);
    m_dEmpresa = h->empresa;
    session().EntidadeAtual = h->empresa;
    if (!h->empresa.isEmpty())
        refreshReturnLists();
}

void LoanWindow::pickReturnHolder()
{
    Session &s = session();
    s.MatriculaAtual = m_dMatricula->text().trimmed();
    if (!chooseHolder(m_db, this))
        return;
    // The holder chosen is served under the entity chosen with it; the lists and the
    // loan chosen for another holder go first.
    closeReturnLists();
    serveReturnHolder(m_queries.holder(s.MatriculaAtual, s.EntidadeAtual));
}

// Reads the Termed loans of the holder shown and chooses the first row of each filled list in
// turn, so the last one stays chosen. With tools and EPIs but no miscellaneous items, the EPI page
// ends in front with its first loan in the fields. If the three lists are empty, the fields and
// m_numero are left as they were.
void LoanWindow::refreshReturnLists()
{
    const QString matricula = m_dMatricula->text().trimmed();
    // Tools, EPIs, miscellaneous items: the last list with rows is the one shown.
    for (const int i : {1, 0, 2}) {
        KindGrid &g = m_return[i];
        g.rows = matricula.isEmpty() || m_dEmpresa.isEmpty()
                     ? QList<LoanLine>{}
                     : m_queries.ofHolder(kindAt(i), LoanState::Termed, matricula, m_dEmpresa);
        QVector<QVector<QVariant>> cells;
        for (const LoanLine &l : std::as_const(g.rows))
            cells.push_back({l.dataEntrega, l.matricula, l.nomeTitular, l.codigo, l.nomeItem, l.quantidade, l.numResp,
                             l.patrimonio, l.local});
        g.model->setRows(std::move(cells));
        m_returnPages->setTabText(i, pageCaption(i, int(g.rows.size())));
        if (!g.rows.isEmpty()) {
            m_returnPages->setCurrentIndex(i);
            g.view->selectRow(0);
            selectReturn(kindAt(i).letter, 0);
        }
    }
}

// Makes a row the loan to be returned. m_numero is what devolver() works from; the labels are for
// the clerk to see. A row outside the list changes nothing.
void LoanWindow::selectReturn(QChar letter, int row)
{
    const int i = kindIndex(letter);
    if (row < 0 || row >= m_return[i].rows.size())
        return;
    const LoanLine &l = m_return[i].rows[row];
    // The loan's own holder is the one served (the fields may have been cleared).
    m_dMatricula->setText(l.matricula);
    m_dEmpresa = l.empresa;
    m_dNome->setText(l.nomeTitular);
    m_dEntidade->setText(l.nomeEntidade);
    m_dDescricao->setText(l.nomeItem);
    m_dQtdade->setText(number(l.quantidade));
    m_dPatrimonio->setText(l.patrimonio);
    m_dCodigo->setText(l.codigo);
    m_numero = l.numero;
    // The item's unit value, kept so that payLeft() can work out the voucher without another
    // query.
    m_valorUnitario = dm::calc::ultimoValor(m_db, letter.toLatin1(), l.codigo);
    // Checking by code does not emit idClicked, so the page in front is not changed from here.
    m_dTipo->button(i)->setChecked(true);
}

// Works out the voucher from the number of items to be paid: 3 items at 12.50 give 37.50. The
// clerk may type over the result, but leaving this field again replaces it. With no loan chosen
// the unit value is 0, and so is the voucher.
void LoanWindow::payLeft()
{
    const fieldrules::NumberRead n = fieldrules::readNumber(m_pagar->text(), false);
    if (!n.ok) {
        warn(n.message);
        m_pagar->setFocus();
        return;
    }
    m_valorVale->setText(typedNumber(n.value * m_valorUnitario, 2));
}

// A voucher with a value needs a number of items behind it. With 25 here and 0 items, the clerk is
// warned and sent to the number, and leaving that field then recalculates the value.
void LoanWindow::voucherLeft()
{
    const fieldrules::NumberRead v = fieldrules::readNumber(m_valorVale->text());
    const fieldrules::NumberRead p = fieldrules::readNumber(m_pagar->text(), false);
    if (v.ok && v.value > 0 && (!p.ok || p.value == 0)) {
        warn(QStringLiteral("Coloque a quantidade de itens para pagamento."));
        m_pagar->setFocus();
    }
}

// Clears the fields and the chosen loan but not the lists, so a row still listed can be
// double-clicked; selectReturn() then fills the holder in again.
void LoanWindow::clearReturnFields()
{
    m_dMatricula->clear();
    m_dNome->clear();
    m_dEntidade->clear();
    m_dEmpresa.clear();
    m_dDescricao->clear();
    m_dQtdade->clear();
    m_dPatrimonio->clear();
    m_dCodigo->clear();
    m_dData->setText(ddmmyyyy(tav::today()));
    m_dHora->setText(hhmm(tav::now().time()));
    m_dMotivo->setCurrentIndex(-1);
    m_dMotivo->setCurrentText(QString());
    // "0" and not blank: both fields are read as numbers in devolver(), and zero stands for
    // nothing to pay.
    m_pagar->setText(QStringLiteral("0"));
    m_valorVale->setText(QStringLiteral("0"));
    m_irrecuperavel->setChecked(false);
    m_numero = 0;
    m_valorUnitario = 0;
}

void LoanWindow::nova()
{
    clearReturnFields();
    m_dMatricula->setFocus();
}

// Checks the form, reads the loan again, records its return and prepares the tab for the holder's
// next one. Reason, date and amounts are checked first, with messages; without a chosen loan it
// then ends quietly.
void LoanWindow::devolver()
{
    const QString motivo = m_dMotivo->currentText().trimmed();
    if (motivo.isEmpty())
        return warn(QStringLiteral("Motivo não informado"));
    if (dateBlank(m_dData))
        m_dData->setText(ddmmyyyy(tav::today()));
    const fieldrules::DateRead d = dateOf(m_dData);
    if (!d.ok)
        return warn(d.message);
    const fieldrules::NumberRead paga = fieldrules::readNumber(m_pagar->text(), false);
    const fieldrules::NumberRead vale = fieldrules::readNumber(m_valorVale->text());
    if (!paga.ok)
        return warn(paga.message);
    if (!vale.ok)
        return warn(vale.message);
    Session &s = session();
    s.MatriculaAtual = m_dMatricula->text().trimmed();
    s.CodigoItemAtual = m_dCodigo->text().trimmed();
    s.entrega.PatrimonioAtual = m_dPatrimonio->text();
    if (m_numero <= 0)
        return;
    // Read from the database and not from the list, whose rows date from the last refresh; the
    // loan may have been returned since. If it no longer exists, nothing is done.
    const std::optional<LoanLine> loan = m_queries.loan(m_numero);
    if (!loan)
        return;
    s.CodigoItemAtual = loan->codigo;
    // Either a return term number or a return date shows that the loan is closed, and the message
    // quotes whichever was found.
    if (!loan->numDevol.isNull())
        return warn(QStringLiteral("Devolução já efetuada para o item. Termo nº ") + loan->numDevol.toString());
    if (loan->dataDevol.isValid())
        return warn(QStringLiteral("Devolução já efetuada para o item. Data ") + ddmmyyyy(loan->dataDevol));
    // A loan is returned only for the holder shown.
    if (s.MatriculaAtual.isEmpty() || LoanRegistry::padHolder(s.MatriculaAtual) != loan->matricula)
        return;
    ReturnRequest r;
    r.numero = m_numero;
    // Code, place and quantity come from the loan just read, not from the screen. The whole
    // quantity goes back, as the form has no field for a part of it.
    r.codigo = loan->codigo;
    r.local = loan->local;
    r.quantidade = loan->quantidade;
    r.usuario = s.UsuarioAtual;
    r.data = d.date;
    r.hora = m_dHora->text();
    r.motivo = motivo;
    r.paga = paga.value;
    r.vale = vale.value;
    r.irrecuperavel = m_irrecuperavel->isChecked();
    if (r.irrecuperavel) {
        const QString label = loan->tipo == QLatin1String("E")
                                  ? QStringLiteral("Informe o defeito de %1 :").arg(loan->nomeItem)
                                  : QStringLiteral("Informe o defeito %1 :").arg(loan->nomeItem);
        QString defeito;
        // Cancelling the prompt does not cancel the return: it is recorded with an empty defect.
        if (!Prompt::current().getText(QStringLiteral("Tavelmor"), label, &defeito, false))
            defeito.clear();
        r.defeito = defeito;
    }
    // A loan gone meanwhile says nothing: the lists are read again below.
    const LoanOutcome o = m_recorder.returnLoan(r);
    // A refusal or error stops here with the fields intact, so the clerk can correct them and try
    // again.
    if (o.kind != LoanOutcome::Gone && !told(o))
        return;
    // The holder's lists again, then the fields cleared as "Nova" does; the loan
    // stays selected, so a second click is told it was returned.
    m_dMatricula->setText(loan->matricula);
    m_dEmpresa = loan->empresa;
    // The order counts: the holder is set above because refreshReturnLists() reads it, and that
    // call also chooses the first remaining loan. clearReturnFields() has to follow, so that this
    // loan is not left ready to be returned by a click.
    closeReturnLists();
    refreshReturnLists();
    clearReturnFields();
    // Has to come after clearReturnFields(), which sets it to 0.
    m_numero = r.numero;
    // The holder's other loans stay listed and the focus goes to them, so the next
    // one is double-clicked there (leaving the emptied number field would close them).
    QTableView *shown = m_return[m_returnPages->currentIndex()].view;
    if (shown->model()->rowCount() > 0)
        shown->setFocus();
    else
        m_dMatricula->setFocus();
}

// ---- Movimentações -------------------------------------------------------------

void LoanWindow::buildMovementsTab(QWidget *page)
{
    auto *lay = new QVBoxLayout(page);
    auto *filters = new QHBoxLayout;
    auto *period = new QGroupBox(QStringLiteral("Período"), page);
    period->setObjectName(QStringLiteral("gbPeriodo"));
    auto *pl = new QGridLayout(period);
    m_movDe = makeDateEdit(period, QStringLiteral("edDe"));
    m_movAte = makeDateEdit(period, QStringLiteral("edAte"));
    m_movDe->setText(ddmmyyyy(tav::today()));
    m_movAte->setText(ddmmyyyy(tav::today()));
    pl->addWidget(m_movDe, 0, 0);
    pl->addWidget(new QLabel(QStringLiteral("a"), period), 0, 1);
    pl->addWidget(m_movAte, 0, 2);
    // The ids 0, 1 and 2 are read back by movementFilter() as loan date, return date and no date
    // limit. The last one is preset, so the two dates above take effect once another choice is
    // clicked.
    m_movPeriodo = new QButtonGroup(this);
    const QStringList periods{QStringLiteral("Data entrega"), QStringLiteral("Data devolução"),
                              QStringLiteral("Todas as datas")};
    for (int i = 0; i < 3; ++i) {
        auto *rb = new QRadioButton(periods[i], period);
        rb->setObjectName(QStringLiteral("rbPeriodo%1").arg(i + 1));
        m_movPeriodo->addButton(rb, i);
        pl->addWidget(rb, 1 + i, 0, 1, 3);
    }
    m_movPeriodo->button(2)->setChecked(true);
    filters->addWidget(period);
    auto *kinds = new QGroupBox(QStringLiteral("Tipo"), page);
    kinds->setObjectName(QStringLiteral("gbTipoMov"));
    auto *kl = new QVBoxLayout(kinds);
    m_movTipo = new QButtonGroup(this);
    const QStringList names{QStringLiteral("EPI"), QStringLiteral("Ferramenta"), QStringLiteral("Itens diversos"),
                            QStringLiteral("Todos")};
    for (int i = 0; i < 4; ++i) {
        auto *rb = new QRadioButton(names[i], kinds);
        rb->setObjectName(QStringLiteral("rbTipoMov%1").arg(i + 1));
        m_movTipo->addButton(rb, i);
        kl->addWidget(rb);
    }
    m_movTipo->button(3)->setChecked(true);
    filters->addWidget(kinds);
    auto *combos = new QFormLayout;
    m_movEntidade = new QComboBox(page);
    m_movEntidade->setObjectName(QStringLiteral("cbEntidadeMov"));
    m_movTitular = new QComboBox(page);
    m_movTitular->setObjectName(QStringLiteral("cbTitularMov"));
    m_movItem = new QComboBox(page);
    m_movItem->setObjectName(QStringLiteral("cbItemMov"));
    for (QComboBox *c : {m_movEntidade, m_movTitular, m_movItem})
        c->setMinimumContentsLength(36);
    // The "all" entries carry no data, so currentData() gives an empty value for them; that is how
    // movementFilter() tells them from a real choice.
    m_movEntidade->addItem(QStringLiteral("Todas as entidades"));
    m_movTitular->addItem(QStringLiteral("Todos os titulares"));
    m_movItem->addItem(QStringLiteral("Todos os itens"));
    m_movItem->setEnabled(false);
    combos->addRow(QStringLiteral("Entidade"), m_movEntidade);
    combos->addRow(QStringLiteral("Titular"), m_movTitular);
    combos->addRow(QStringLiteral("Item"), m_movItem);
    filters->addLayout(combos, 1);
    lay->addLayout(filters);
    // The model reads through this window's m_queries, which it holds by reference.
    m_movModel = new MovementsModel(m_queries, this);
    m_movGrid = readOnlyGrid(m_movModel, QStringLiteral("gdMovimentacoes"), 7, page);
    grid::numberColumns(m_movGrid, {8});
    lay->addWidget(m_movGrid, 1);

    // The entity and holder lists are read when their field is entered, not while the tab is
    // built, so they include people registered since.
    helpers::onFieldEnter(m_movEntidade, [this] { refillMovementEntities(); });
    helpers::onFieldEnter(m_movTitular, [this] { refillMovementHolders(); });
    for (QComboBox *c : {m_movEntidade, m_movTitular, m_movItem})
        connect(c, &QComboBox::activated, this, [this] {
            // While a list is being rebuilt the grid is left alone; whoever rebuilds it decides
            // whether to read afterwards.
            if (!m_filling)
                refreshMovements();
        });
    helpers::onFieldExit(m_movItem, [this] { refreshMovements(); });
    for (QLineEdit *d : {m_movDe, m_movAte})
        helpers::onFieldExit(d, [this] { refreshMovements(); });
    connect(m_movPeriodo, &QButtonGroup::idClicked, this, [this] { refreshMovements(); });
    connect(m_movTipo, &QButtonGroup::idClicked, this, [this] { movementKindChosen(); });
}

// Goes back to "Todas as entidades" on each entry into the field. The grid is not read here; that
// follows when an entry is chosen.
void LoanWindow::refillMovementEntities()
{
    m_filling = true;
    m_movEntidade->clear();
    m_movEntidade->addItem(QStringLiteral("Todas as entidades"));
    for (const Entity &e : m_queries.entitiesByName())
        m_movEntidade->addItem(e.codigo + QLatin1Char(' ') + e.nome, e.codigo);
    m_movEntidade->setCurrentIndex(0);
    m_filling = false;
}

// Offers the holders for the entity currently chosen, so the entity field should be settled first.
// Like the entity list, it goes back to its "all" entry.
void LoanWindow::refillMovementHolders()
{
    m_filling = true;
    const QString empresa = m_movEntidade->currentData().toString();
    m_movTitular->clear();
    m_movTitular->addItem(QStringLiteral("Todos os titulares"));
    // The data is the entity and number together, because the same number can exist under more
    // than one entity.
    for (const Holder &h : m_queries.holdersByName(empresa))
        m_movTitular->addItem(h.empresa + QLatin1Char(' ') + h.matricula + QLatin1Char(' ') + h.nome,
                              QStringList{h.empresa, h.matricula});
    m_movTitular->setCurrentIndex(0);
    m_filling = false;
}

// Rebuilds the item list for the kind and then reads the grid once. An item chosen for the
// previous kind is dropped, as its code means nothing under another.
void LoanWindow::movementKindChosen()
{
    const int k = m_movTipo->checkedId();
    m_filling = true;
    m_movItem->clear();
    // Handled apart because 3 is not a kind: kindAt(3) would answer miscellaneous items, and the
    // array of captions below has just three entries.
    if (k == 3) {
        m_movItem->addItem(QStringLiteral("Todos os itens"));
        m_movItem->setEnabled(false);
    } else {
        static const QString all[] = {QStringLiteral("Todos os EPIs"), QStringLiteral("Todas as Ferramentas"),
                                      QStringLiteral("Todos os itens diversos")};
        m_movItem->addItem(all[k]);
        for (const Entity &i : m_queries.itemsOf(kindAt(k)))
            m_movItem->addItem(i.codigo + QLatin1Char(' ') + i.nome, i.codigo);
        m_movItem->setEnabled(true);
    }
    m_movItem->setCurrentIndex(0);
    m_filling = false;
    refreshMovements();
}

// Collects the choices on the tab into one filter. The dates are filled in whatever the period,
// and f.period says whether and how they apply.
MovementFilter LoanWindow::movementFilter() const
{
    MovementFilter f;
    const int p = m_movPeriodo->checkedId();
    f.period = p == 0 ? MovementFilter::ByLoanDate : p == 1 ? MovementFilter::ByReturnDate : MovementFilter::AllDates;
    f.de = fieldrules::readDate(m_movDe->text()).date;
    f.ate = fieldrules::readDate(m_movAte->text()).date;
    const int k = m_movTipo->checkedId();
    if (k >= 0 && k < 3) {
        f.kind = &kindAt(k);
        f.codigo = m_movItem->currentData().toString();
    }
    // Each entry carries its own keys; the texts are only shown.
    f.empresa = m_movEntidade->currentData().toString();
    const QStringList holder = m_movTitular->currentData().toStringList();
    if (holder.size() == 2) {
        f.empresa = holder[0];
        f.matricula = holder[1];
    }
    return f;
}

// Builds the filter afresh and starts again at the first page, so rows fetched by scrolling have
// to be fetched anew.
void LoanWindow::refreshMovements() { m_movModel->setFilter(movementFilter()); }

// Counts the rows loaded so far, not the matching total: with 1200 movements it gives 500 until
// the grid is scrolled further.
int LoanWindow::movementCount() const { return m_movModel->loaded(); }

} // namespace tav::loans
