/*
 * Shows custody rows in one grid per item kind and lets a clerk correct some columns in place.
 * AcertoModel loads rows a page at a time and holds the typed corrections of a single row as
 * pending; they reach the database through CustodyCorrection when that row, its tab, the filter or
 * the window is left. CustodyCorrectionWindow supplies those moments and passes the employee
 * filter to the visible tabs. A refused write puts the row back as it was before its first pending
 * correction, so the grid does not keep values that were not stored.
 */
#include "reports/custody/people/CustodyCorrectionWindow.h"

#include "data/module/DataModule3.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "shell/formats/Formats.h"
#include "shell/helpers/Helpers.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::custody {
namespace {

// The tabs in their order: EPIs, tools, misc items.
const ItemKind &kindAt(int t) { return t == 0 ? itemkind::epis() : t == 1 ? itemkind::tools() : itemkind::miscellaneous(); }
// Indexed by the same tab number as kindAt(), so the three orders must change together. The texts
// hold non-ASCII letters and are read with fromUtf8().
const char *const kAbas[3] = {"EPI´s", "Ferramentas", "Itens diversos"};
const char *const kItem[3] = {"Nome do EPI", "Nome da ferramenta", "Nome do item"};

// An undated field becomes a null QVariant, which data() turns into an empty cell.
QVariant dataOuNada(const QDate &d) { return d.isValid() ? QVariant(fmt::date(d)) : QVariant(); }

} // namespace

// Builds the column list once; nothing is read from the database until setMatricula() or a
// navigation call. Positions depend on the kind: the item name is at index 5 in all three, but Dt
// Devolver is at 10 for EPIs and at 8 for the others, because only EPIs have the two CA columns.
AcertoModel::AcertoModel(QSqlDatabase db, const ItemKind &kind, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_kind(kind)
{
    const int t = kind.letter == QChar('E') ? 0 : kind.letter == QChar('F') ? 1 : 2;
    // A column without an Acerto is read-only: colunaAcerto(), flags() and the grey background all
    // test that optional.
    auto fixa = [this](const QString &titulo, std::function<QVariant(const LinhaAcerto &)> f) {
        m_colunas.push_back({titulo, std::move(f), std::nullopt});
    };
    auto corrige = [this](const QString &titulo, Acerto a, std::function<QVariant(const LinhaAcerto &)> f) {
        m_colunas.push_back({titulo, std::move(f), a});
    };
    fixa(QStringLiteral("Matrícula"), [](const LinhaAcerto &l) { return l.matricula; });
    fixa(t == 2 ? QStringLiteral("nomeempregado") : QStringLiteral("nome"), [](const LinhaAcerto &l) { return l.nome; });
    fixa(QStringLiteral("Data"), [](const LinhaAcerto &l) { return dataOuNada(l.data); });
    fixa(QStringLiteral("Hora"), [](const LinhaAcerto &l) {
        return l.hora.isValid() ? QVariant(l.hora.toString(QStringLiteral("hh:mm:ss"))) : QVariant();
    });
    fixa(QStringLiteral("Código"), [](const LinhaAcerto &l) { return l.codigo; });
    fixa(QString::fromUtf8(kItem[t]), [](const LinhaAcerto &l) { return l.item; });
    fixa(QStringLiteral("Qtd"), [](const LinhaAcerto &l) {
        return l.quantidade.isNull() ? QVariant() : QVariant(fmt::number(l.quantidade.toDouble(), 2, false));
    });
    corrige(QStringLiteral("Vida Útil"), Acerto::VidaUtil, [](const LinhaAcerto &l) {
        return l.vidaUtil.isNull() ? QVariant() : QVariant(QString::number(l.vidaUtil.toInt()));
    });
    if (t == 0) {
        corrige(QStringLiteral("CA"), Acerto::CA, [](const LinhaAcerto &l) { return l.ca; });
        corrige(QStringLiteral("Dt Vcto CA"), Acerto::VenceCA, [](const LinhaAcerto &l) { return dataOuNada(l.venceCA); });
    }
    corrige(QStringLiteral("Dt Devolver"), Acerto::Devolver, [](const LinhaAcerto &l) { return dataOuNada(l.devolver); });
    corrige(QStringLiteral("Patrimônio"), Acerto::Patrimonio, [](const LinhaAcerto &l) { return l.patrimonio; });
    corrige(QStringLiteral("Recibo"), Acerto::Recibo, [](const LinhaAcerto &l) { return l.recibo; });
}

// Pending corrections are stored first, because carrega() forgets them. If they are refused, the
// message is shown and the new filter is loaded all the same.
void AcertoModel::setMatricula(const QString &matricula)
{
    salvaPendente();
    m_matricula = matricula;
    carrega(0);
}

// After ultima() the loaded rows may start past row 0, so the first page has to be read again. An
// empty list is also read again, which gives a failed read another try.
void AcertoModel::primeira()
{
    salvaPendente();
    if (m_base != 0 || m_rows.isEmpty())
        carrega(0);
}

// Loads the final page instead of every page before it: with pages of 100 and 250 rows, base is
// 150 and rows 150 to 249 are read. If the count fails, the rows on screen stay.
void AcertoModel::ultima()
{
    salvaPendente();
    QString erro;
    const int total = CustodyCorrection::conta(m_db, m_kind, m_matricula, &erro);
    if (!erro.isEmpty()) {
        error(erro);
        return;
    }
    const int base = qMax(0, total - kPagina);
    // Nothing more to read when every row is already there.
    if (m_fim && m_base <= base)
        return;
    // Rows added since the count can lie beyond this page, so fetching goes on until m_fim. A
    // failed read sets m_fim too, which ends the loop.
    carrega(base);
    while (canFetchMore({}))
        fetchMore({});
}

// Replaces the loaded rows with the page starting at base. Callers must save first: the pending
// row is an index into the old rows and is dropped here without being written.
void AcertoModel::carrega(int base)
{
    beginResetModel();
    m_pendente = -1;
    m_acertos.clear();
    m_base = base;
    QString erro;
    m_rows = CustodyCorrection::linhas(m_db, m_kind, m_matricula, base, kPagina, &erro);
    // A short page means the end was reached. An error counts as the end as well, so that the view
    // does not keep asking for rows after a failed read.
    m_fim = m_rows.size() < kPagina || !erro.isEmpty();
    // The reset is closed before the message, so the model is whole again by the time error()
    // runs.
    endResetModel();
    if (!erro.isEmpty())
        error(erro);
}

// The returned value means something only when editavel comes back true; for a fixed or
// out-of-range column it is just the VidaUtil fallback.
Acerto AcertoModel::colunaAcerto(int column, bool *editavel) const
{
    const bool ok = column >= 0 && column < m_colunas.size() && m_colunas.at(column).acerto.has_value();
    if (editavel)
        *editavel = ok;
    return ok ? *m_colunas.at(column).acerto : Acerto::VidaUtil;
}

// Gives -1 when the kind lacks the column, such as CA in the tools grid. Fixed columns cannot
// match, since an empty optional is not equal to any Acerto.
int AcertoModel::colunaDe(Acerto a) const
{
    for (int c = 0; c < m_colunas.size(); ++c)
        if (m_colunas.at(c).acerto == a)
            return c;
    return -1;
}

// Restores the copy taken before the row's first correction, so all of its pending columns go back
// together, not just the last one typed.
void AcertoModel::descartaPendente()
{
    if (m_pendente < 0)
        return;
    const int r = m_pendente;
    m_pendente = -1;
    m_acertos.clear();
    m_rows[r] = m_original;
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

// Returns true when nothing is pending, so it can be called at every point where a row might be
// left. False means the write was refused and the row already restored.
bool AcertoModel::salvaPendente()
{
    if (m_pendente < 0)
        return true;
    const int r = m_pendente;
    return aplica(r, CustodyCorrection::corrige(m_db, m_kind, m_rows.at(r).contador, m_acertos));
}

// Common ending of corrige() and gravaHistorico(). On success the row is replaced by the one read
// back from the database, not by what was typed.
bool AcertoModel::aplica(int r, const ResultadoAcerto &res)
{
    if (!res.ok) {
        // The pending state is cleared before the message is shown, so a further salvaPendente()
        // finds nothing to write again.
        descartaPendente();
        error(res.mensagem);
        return false;
    }
    m_pendente = -1;
    m_acertos.clear();
    m_rows[r] = res.linha;
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    return true;
}

// Writes the row and its history together. Corrections pending on another row are stored first,
// and a refusal there stops this one; those pending on this same row travel in the
// gravaHistorico() call, so both succeed or fail as one.
bool AcertoModel::grava(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    if (m_pendente >= 0 && m_pendente != row && !salvaPendente())
        return false;
    const Acertos acertos = m_pendente == row ? m_acertos : Acertos();
    return aplica(row, CustodyCorrection::gravaHistorico(m_db, m_kind, m_rows.at(row).contador, acertos));
}

int AcertoModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int AcertoModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_colunas.size()); }

// Display and edit roles give the same text, which lets setData() compare the typed text with what
// the cell shows.
QVariant AcertoModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_colunas.size())
        return {};
    const Coluna &c = m_colunas.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return c.valor(m_rows.at(index.row())).toString();
    case Qt::BackgroundRole:
        // The columns meant for correction are white; the others greyed.
        return c.acerto ? QBrush(Qt::white) : QBrush(QColor(0xE8, 0xE8, 0xE8));
    case Qt::ForegroundRole: return QBrush(Qt::black);
    case Qt::TextAlignmentRole:
        if (c.titulo == QLatin1String("Qtd") || c.acerto == Acerto::VidaUtil)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

QVariant AcertoModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < m_colunas.size())
        return m_colunas.at(section).titulo;
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags AcertoModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() < m_colunas.size() && m_colunas.at(index.column()).acerto)
        f |= Qt::ItemIsEditable;
    return f;
}

// Reads the typed text, then keeps it as pending; this row is not written here. A text that le()
// refuses leaves both the cell and the pending state untouched.
bool AcertoModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    bool editavel = false;
    const Acerto a = colunaAcerto(index.column(), &editavel);
    if (role != Qt::EditRole || !index.isValid() || !editavel || index.row() >= m_rows.size())
        return false;
    const int r = index.row();
    // Typing what the cell already shows changes nothing.
    if (value.toString() == data(index, Qt::EditRole).toString())
        return true;
    const LeituraAcerto l = CustodyCorrection::le(m_db, m_kind, a, value.toString());
    if (!l.ok) {
        warn(l.mensagem);
        return false;
    }
    // Only one row can be pending, so another row's corrections must be stored before this one
    // takes the place. If they are refused, the new value is not accepted either.
    if (m_pendente >= 0 && m_pendente != r && !salvaPendente())
        return false;
    // The copy is taken only at the row's first correction. Taking it again at the second would
    // make descartaPendente() restore a half-corrected row.
    if (m_pendente < 0) {
        m_pendente = r;
        m_original = m_rows.at(r);
    }
    // Keyed by column: typing twice in the same cell keeps only the last value.
    m_acertos.insert(a, l.valor);
    m_rows[r].define(a, l.valor);
    emit dataChanged(index, index);
    return true;
}

bool AcertoModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && !m_fim; }

// Appends the page after the loaded ones. The offset counts from m_base: with base 150 and 100
// rows loaded, reading continues at 250.
void AcertoModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_fim)
        return;
    QString erro;
    const QVector<LinhaAcerto> page =
        CustodyCorrection::linhas(m_db, m_kind, m_matricula, m_base + int(m_rows.size()), kPagina, &erro);
    m_fim = page.size() < kPagina || !erro.isEmpty();
    if (!erro.isEmpty())
        error(erro);
    // When the total is an exact multiple of the page size, the end shows only as an empty page.
    // It must return here, as beginInsertRows() needs at least one row.
    if (page.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size() - 1));
    m_rows += page;
    endInsertRows();
}

// The order matters: dates are cleaned before any row is read, tab visibility is set before
// filtraMatricula() loads the models, and the opening tab is chosen last.
CustodyCorrectionWindow::CustodyCorrectionWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TForm31"));
    setWindowTitle(QStringLiteral("Acerto de vida útil e data de devolução para itens enviados"));
    auto *main = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Matrícula"), this));
    m_edit = new QLineEdit(QStringLiteral("00000000"), this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->setMaxLength(8);
    m_edit->setMaximumWidth(110);
    top->addWidget(m_edit);
    auto *pick = new QPushButton(QStringLiteral("..."), this);
    pick->setObjectName(QStringLiteral("SpeedButton1"));
    pick->setAutoDefault(false);
    pick->setToolTip(QStringLiteral("Escolhe o empregado"));
    grid::fitSmallButton(pick);
    top->addWidget(pick);
    top->addStretch(1);
    main->addLayout(top);

    // Step 2 of the creation: impossible dates emptied, each statement on its own.
    m_falhasLimpeza = CustodyCorrection::limpaDatas(db);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    const char *const botoes[3] = {"sButton2", "sButton3", "sButton4"};
    for (int t = 0; t < 3; ++t) {
        const ItemKind &k = kindAt(t);
        m_models[t] = new AcertoModel(db, k, this);
        auto *page = new QWidget(m_tabs);
        auto *pl = new QVBoxLayout(page);
        auto *g = new QTableView(page);
        g->setObjectName(QStringLiteral("DBGrid%1").arg(t + 1));
        // Setting the model gives the view a new selection model, so the currentRowChanged
        // connection further down has to come after this.
        g->setModel(m_models[t]);
        g->setSelectionBehavior(QAbstractItemView::SelectItems);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
        g->verticalHeader()->hide();
        grid::apply(g, {.stretchColumn = 5});
        m_grids[t] = g;
        pl->addWidget(g, 1);
        auto *bar = new QHBoxLayout;
        const char *const nav[4][2] = {{"|<", "Primeiro"}, {"<", "Anterior"}, {">", "Próximo"}, {">|", "Último"}};
        for (int n = 0; n < 4; ++n) {
            auto *b = new QPushButton(QString::fromLatin1(nav[n][0]), page);
            b->setObjectName(QStringLiteral("Navegador%1_%2").arg(t + 1).arg(n));
            b->setToolTip(QString::fromUtf8(nav[n][1]));
            b->setAutoDefault(false);
            grid::fitSmallButton(b);
            bar->addWidget(b);
            // The tab and button numbers are captured by value, as the loop variables are gone
            // when the click comes.
            connect(b, &QPushButton::clicked, this, [this, t, n] { navega(t, n); });
        }
        bar->addStretch(1);
        m_grava[t] = new QPushButton(QStringLiteral("Grava campo selecionado"), page);
        m_grava[t]->setObjectName(QString::fromLatin1(botoes[t]));
        m_grava[t]->setAutoDefault(false);
        bar->addWidget(m_grava[t]);
        auto *fecha = new QPushButton(QStringLiteral("Fecha"), page);
        fecha->setObjectName(QStringLiteral("Fecha%1").arg(t + 1));
        fecha->setAutoDefault(false);
        bar->addWidget(fecha);
        pl->addLayout(bar);
        m_tabs->addTab(page, QString::fromUtf8(kAbas[t]));
        // A kind the user may not handle has no tab.
        m_tabs->setTabVisible(t, session().direitos.value(k.rightColumn) != QLatin1String("N"));

        connect(m_grava[t], &QPushButton::clicked, this, [this, t] {
            const QModelIndex i = m_grids[t]->currentIndex();
            if (i.isValid())
                m_models[t]->grava(i.row());
        });
        connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
        // A row's corrections are stored when the row is left.
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, t](const QModelIndex &, const QModelIndex &) { m_models[t]->salvaPendente(); });
    }
    main->addWidget(m_tabs, 1);
    // The signal carries only the new tab, so the one being left is remembered in m_abaAnterior.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int aba) {
        if (m_abaAnterior >= 0 && m_abaAnterior != aba)
            m_models[m_abaAnterior]->salvaPendente();
        m_abaAnterior = aba;
    });
    connect(m_edit, &QLineEdit::editingFinished, this, &CustodyCorrectionWindow::saiMatricula);
    connect(pick, &QPushButton::clicked, this, &CustodyCorrectionWindow::escolheEmpregado);
    resize(1100, 600);

    // Opening: no filter ("00000000"), the misc items' tab shown (the first visible
    // tab when the user may not handle misc items).
    filtraMatricula();
    // If only the tools tab is visible, the loop passes 0 and stops at 1. With no visible tab it
    // ends at 2 again.
    int mostra = 2;
    if (!m_tabs->isTabVisible(2))
        for (mostra = 0; mostra < 2 && !m_tabs->isTabVisible(mostra); ++mostra) {
        }
    m_tabs->setCurrentIndex(mostra);
    // Set by hand because currentChanged is not emitted when the chosen tab was already the
    // current one.
    m_abaAnterior = mostra;
}

// Enter is kept from QDialog, which would use it to press a default button. Escape and other keys
// still go through.
void CustodyCorrectionWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild(); // Enter moves to the next control
        return;
    }
    QDialog::keyPressEvent(event);
}

// Pads the typed number with zeros on the left, so "123" becomes "00000123", and filters by it.
// For an unregistered employee, or when the check fails, the field returns to kSemEmpregado and
// the filter is removed.
void CustodyCorrectionWindow::saiMatricula()
{
    const QString texto = m_edit->text();
    if (texto == kSemEmpregado)
        return; // the filter in force stays
    session().MatriculaAtual = texto;
    const QString m = texto.trimmed().rightJustified(8, QLatin1Char('0'));
    m_edit->setText(m);
    QString erro;
    if (!CustodyCorrection::empregadoExiste(m_db, m, &erro)) {
        error(erro.isEmpty() ? QStringLiteral("Empregado não cadastrado!") : erro);
        m_edit->setText(kSemEmpregado);
    }
    filtraMatricula();
}

// The kSemEmpregado text is turned into an empty filter, which lists every employee. Hidden tabs
// are skipped and their rows are not read.
void CustodyCorrectionWindow::filtraMatricula()
{
    const QString m = m_edit->text() == kSemEmpregado ? QString() : m_edit->text();
    for (int t = 0; t < 3; ++t)
        if (m_tabs->isTabVisible(t))
            m_models[t]->setMatricula(m);
}

// The picker's choice comes back through session().MatriculaAtual. saiMatricula() is called
// directly because setText() does not emit editingFinished.
void CustodyCorrectionWindow::escolheEmpregado()
{
    m_edit->setText(session().MatriculaAtual);
    pickers::chooseEmployee(m_db, this);
    m_edit->setText(session().MatriculaAtual);
    saiMatricula();
}

// Moves the current cell, keeping its column. With no current cell the row is -1, so next goes to
// row 0; in an empty grid the final range check leaves the selection alone.
void CustodyCorrectionWindow::navega(int aba, int onde)
{
    QTableView *g = m_grids[aba];
    AcertoModel *m = m_models[aba];
    // Read before moving, since a model reset in primeira() or ultima() clears the current index.
    const int col = qMax(0, g->currentIndex().column());
    int row = g->currentIndex().row();
    switch (onde) {
    case 0:
        m->primeira();
        row = 0;
        break;
    case 1: row = qMax(0, row - 1); break;
    case 2:
        // On the last loaded row the next page is fetched first; otherwise the step would stop
        // there although more rows exist.
        if (row + 1 >= m->rowCount() && m->canFetchMore({}))
            m->fetchMore({});
        row = qMin(m->rowCount() - 1, row + 1);
        break;
    default:
        m->ultima();
        row = m->rowCount() - 1;
        break;
    }
    if (row >= 0 && row < m->rowCount())
        g->setCurrentIndex(m->index(row, col));
    g->setFocus();
}

void CustodyCorrectionWindow::salvaTodos()
{
    // An open cell editor hands its text over when it loses the focus.
    if (QWidget *w = QApplication::focusWidget())
        w->clearFocus();
    // Must follow the focus change above, which is what turns an open editor's text into a pending
    // correction.
    for (AcertoModel *m : m_models)
        m->salvaPendente();
}

// Both accept() and reject() end here, so Fecha, Escape and the title bar's close button all store
// what is pending. Saving comes before the refresh so that the reopened data includes it.
void CustodyCorrectionWindow::done(int r)
{
    salvaTodos();
    // Other windows read the shared datasets again.
    if (dm::DataModule3 *dmod = dm::DataModule3::current())
        for (const char *n : {"TblHistoricoEnvios", "TblEnvioEPI", "TblEnvioFerramentas", "TblSaidasInsumos"})
            if (dm::Dataset *ds = dmod->dataset(QString::fromLatin1(n)); ds && ds->isOpen())
                ds->refresh();
    QDialog::done(r);
}

} // namespace tav::custody
