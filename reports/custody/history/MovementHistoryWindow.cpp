/*
 * Builds the movement history window and keeps its lists in step with the filters. Most filter
 * changes end in atualiza(), which rereads the asset tab and then the item-code tab; leaving the
 * asset text, or a click or key in the asset list, rereads the asset tab alone. filtroAtual()
 * turns the widgets into one HistoryFilter, and MovementHistory turns that into statements for the
 * list models. Printing and export take their own copy through leFiltros(), then read the whole
 * list of the current tab instead of the pages on screen. The employee number is shared with the
 * picker through session().MatriculaAtual, and m_montando holds refreshes back until the
 * constructor has finished.
 */
#include "reports/custody/history/MovementHistoryWindow.h"

#include "data/ItemKind.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "platform/spreadsheet/TimesOfDay.h"
#include "reports/custody/CustodyFilters.h"
#include "reports/custody/history/DailyValues.h"
#include "shell/helpers/FieldExit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav::custody {
namespace {

const QString kTodosEmpregados = QStringLiteral("Todos os empregados");
// The number that stands for every employee: an emptied field becomes this, and a number that is
// not found falls back to it.
const QString kZeros = QStringLiteral("00000000");

// Indexed by FonteHistorico, as m_fontes is, so a label must sit at its enum position; a label out
// of place would name a box that filters another source.
const char *const kRotulosFontes[kFontes] = {"A serem enviados", "Enviados ",  "Devoluções", "Manutenção",
                                             "Irrecuperável",    "Consumidos", "Venda",      "Aferição/Teste"};

} // namespace

// Shared look of the three lists. The view does not own its model: setModel leaves ownership
// alone, and the models are children of the window.
QTableView *MovementHistoryWindow::grade(HistoryListModel *m, QWidget *parent)
{
    auto *v = new QTableView(parent);
    v->setModel(m);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setAlternatingRowColors(true);
    // Column 3, counted from zero, is "Nome" in all three lists' setColunas calls; moving that
    // column in one of them means this number no longer fits it.
    grid::apply(v, {.stretchColumn = 3});
    return v;
}

// Widgets get their starting state before the signals are connected, so ticking boxes and radios
// here starts no refresh. The order matters at the end too: the handlers use widgets of both tabs,
// which must exist by then.
MovementHistoryWindow::MovementHistoryWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, desenho(QStringLiteral("TForm85"), QStringLiteral("Consulta histórico diversos"), QString(), 85,
                              reporting::FonteLogo::Sessao, reporting::Exportacao::Dataset,
                              QStringLiteral("Exportar para Excel")), parent)
{
    auto *top = new QVBoxLayout(areaFiltros());
    top->setContentsMargins(0, 0, 0, 0);
    auto *filtros = new QGroupBox(QStringLiteral("Filtros"), areaFiltros());
    auto *g = new QGridLayout(filtros);
    g->addWidget(new QLabel(QStringLiteral("Período"), filtros), 0, 0);
    m_de = new reporting::CampoData(reporting::CampoData::Mascara, filtros);
    m_de->setObjectName(QStringLiteral("DateEdit1"));
    m_ate = new reporting::CampoData(reporting::CampoData::Mascara, filtros);
    m_ate->setObjectName(QStringLiteral("DateEdit2"));
    m_todo = new QCheckBox(QStringLiteral("Todo"), filtros);
    auto *periodo = new QHBoxLayout;
    periodo->addWidget(m_de);
    periodo->addWidget(new QLabel(QStringLiteral("a"), filtros));
    periodo->addWidget(m_ate);
    periodo->addWidget(m_todo);
    periodo->addStretch(1);
    g->addLayout(periodo, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Matricula"), filtros), 1, 0);
    m_matricula = new QLineEdit(kZeros, filtros);
    m_matricula->setObjectName(QStringLiteral("Matricula"));
    m_matricula->setMaxLength(8);
    m_pickEmpregado = new QToolButton(filtros);
    m_pickEmpregado->setText(QStringLiteral("..."));
    // Pressing the button leaves the focus where it was, and Tab passes it by.
    m_pickEmpregado->setFocusPolicy(Qt::NoFocus);
    m_nomeEmpregado = new QLabel(kTodosEmpregados, filtros);
    auto *emp = new QHBoxLayout;
    emp->addWidget(m_matricula);
    emp->addWidget(m_pickEmpregado);
    emp->addWidget(m_nomeEmpregado, 1);
    g->addLayout(emp, 1, 1);
    auto *caixas = new QHBoxLayout;
    for (int i = 0; i < kFontes; ++i) {
        // The labels hold accented letters in UTF-8, hence fromUtf8.
        m_fontes[i] = new QCheckBox(QString::fromUtf8(kRotulosFontes[i]), filtros);
        m_fontes[i]->setChecked(true);
        caixas->addWidget(m_fontes[i]);
    }
    caixas->addStretch(1);
    g->addLayout(caixas, 2, 0, 1, 2);
    top->addWidget(filtros);

    m_abas = new QTabWidget(areaFiltros());
    m_abas->setObjectName(QStringLiteral("PageControl1"));
    // Tab "Código do item".
    auto *abaCodigo = new QWidget(m_abas);
    auto *vc = new QVBoxLayout(abaCodigo);
    auto *linha = new QHBoxLayout;
    auto *tipos = new QGroupBox(QStringLiteral("Tipo"), abaCodigo);
    auto *lt = new QHBoxLayout(tipos);
    const char *const nomesTipos[] = {"Ferramentas", "EPIs", "Itens diversos"};
    auto *grupoTipos = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_tipos[i] = new QRadioButton(QString::fromLatin1(nomesTipos[i]), tipos);
        // The button's id is its index in m_tipos: 0 gives filter kind 'F', 1 gives 'E' and 2
        // gives 'I', as filtroAtual() reads them.
        grupoTipos->addButton(m_tipos[i], i);
        lt->addWidget(m_tipos[i]);
    }
    m_tipos[0]->setChecked(true);
    linha->addWidget(tipos);
    auto *itens = new QGroupBox(QStringLiteral("Itens"), abaCodigo);
    auto *li = new QHBoxLayout(itens);
    m_todos = new QRadioButton(QStringLiteral("Todos"), itens);
    m_selecionado = new QRadioButton(QStringLiteral("Selecionado"), itens);
    m_todos->setChecked(true);
    li->addWidget(m_todos);
    li->addWidget(m_selecionado);
    linha->addWidget(itens);
    auto *item = new QGroupBox(QStringLiteral("Item"), abaCodigo);
    auto *lItem = new QHBoxLayout(item);
    m_todosItens = new QLabel(QStringLiteral("TODOS OS ITENS"), item);
    // The kind is worked out from the radio buttons when the field asks for it, so a change of
    // kind needs no call to tell the field. It returns a reference, so the ItemKind objects must
    // outlive the call.
    m_item = new reporting::CampoItem(
        db, [this]() -> const ItemKind & {
            return m_tipos[1]->isChecked() ? itemkind::epis()
                   : m_tipos[2]->isChecked() ? itemkind::miscellaneous() : itemkind::tools();
        },
        item);
    m_item->edit()->setMaxLength(20);
    lItem->addWidget(m_todosItens);
    lItem->addWidget(m_item->edit());
    lItem->addWidget(m_item->botaoPesquisa());
    lItem->addWidget(m_item->nome(), 1);
    linha->addWidget(item, 1);
    vc->addLayout(linha);
    vc->addWidget(new QLabel(QStringLiteral("Registros na(s) tabela(s) selecionada(s)"), abaCodigo));
    m_listaCodigo = new HistoryListModel(db, HistoryListModel::Historico, MovementHistory::PorCodigo, 100, this);
    // Fields and headings are paired by position, so a column is added to or removed from both
    // lists together. "Nome" and "empregado" are not in the statement; they are filled in for each
    // page read.
    m_listaCodigo->setColunas({"Tipo", "patrimonio", "Codigo", "Nome", "Matricula", "empregado", "Quantidade", "Data", "Hora",
                               "NumeroTermo", "Contrato", "Descreve", "PResponsa"},
                              {"Tipo", "Patrimônio", "Código", "Nome", "Matrícula", "Nome empregado", "Qtdade", "Data", "Hora",
                               "Nº Termo", "Contrato", "Descrição", "Responsável"});
    vc->addWidget(grade(m_listaCodigo, abaCodigo), 1);
    m_abas->addTab(abaCodigo, QStringLiteral("Código do item"));

    // Tab "Patrimônio/referência".
    auto *abaPat = new QWidget(m_abas);
    auto *vp = new QVBoxLayout(abaPat);
    auto *lp = new QHBoxLayout;
    lp->addWidget(new QLabel(QStringLiteral("Patrimônio/referência"), abaPat));
    m_patrimonio = new QLineEdit(abaPat);
    m_patrimonio->setObjectName(QStringLiteral("Patrimonio"));
    m_patrimonio->setMaxLength(20);
    m_patrimonio->setPlaceholderText(QStringLiteral("<enter para consulta>"));
    // The hint is the field's only instruction: it shows whole, with the frame's margins.
    m_patrimonio->setMinimumWidth(m_patrimonio->fontMetrics().horizontalAdvance(m_patrimonio->placeholderText())
                                  + 4 * m_patrimonio->fontMetrics().averageCharWidth());
    lp->addWidget(m_patrimonio);
    lp->addStretch(1);
    vp->addLayout(lp);
    vp->addWidget(new QLabel(QStringLiteral("Registros na tabela de patrimônio"), abaPat));
    m_unidades = new HistoryListModel(db, HistoryListModel::Unidades, MovementHistory::PorPatrimonio, 100, this);
    m_unidades->setColunas({"Codigo", "Tipo", "Patrimonio", "Nome", "Matricula", "Status"},
                           {"Código", "Tipo", "Patrimônio", "Nome", "Matrícula", "Status"});
    // Kept in a member, unlike the other two grids, because the event filter watches it and each
    // refresh puts it back on its first row.
    m_gradeUnidades = grade(m_unidades, abaPat);
    vp->addWidget(m_gradeUnidades, 1);
    vp->addWidget(new QLabel(QStringLiteral("Registros na(s) tabela(s) selecionada(s)"), abaPat));
    m_listaPatrimonio = new HistoryListModel(db, HistoryListModel::Historico, MovementHistory::PorPatrimonio, 100, this);
    // Without "Quantidade", which the asset history does not have, and with "Empregado" in
    // capitals, as that list's calculated column is spelled.
    m_listaPatrimonio->setColunas({"Tipo", "patrimonio", "Codigo", "Nome", "Matricula", "Empregado", "Data", "Hora",
                                   "NumeroTermo", "Contrato", "Descreve", "PResponsa"},
                                  {"Tipo", "Patrimônio", "Código", "Nome", "Matrícula", "Nome empregado", "Data", "Hora",
                                   "Nº Termo", "Contrato", "Descrição", "Responsável"});
    vp->addWidget(grade(m_listaPatrimonio, abaPat), 2);
    m_abas->addTab(abaPat, QStringLiteral("Patrimônio/referência"));
    top->addWidget(m_abas, 1);
    resize(1100, 700);

    // The period: "Todo" ticked, the dates disabled.
    m_todo->setChecked(true);
    // Done by hand because the toggled handler is connected below, after the box was ticked.
    m_de->setEnabled(false);
    m_ate->setEnabled(false);
    connect(m_todo, &QCheckBox::toggled, this, [this](bool on) {
        m_de->setEnabled(!on);
        m_ate->setEnabled(!on);
        atualiza();
    });
    for (reporting::CampoData *d : {m_de, m_ate}) {
        d->installEventFilter(this);
        // With the other date still blank, this rereads the asset list but neither history, since
        // both histories need the two dates.
        helpers::onFieldExit(d, [this, d] {
            if (m_todo->isChecked() || d->vazio())
                return;
            QDate x;
            if (leData(d, &x))
                atualiza();
        });
    }
    // Each handler holds its own copy of i. Unticking the last box a list counts ends with "A
    // serem enviados" ticked, which comes back through this same handler.
    for (int i = 0; i < kFontes; ++i)
        connect(m_fontes[i], &QCheckBox::toggled, this, [this, i] {
            // "Venda" only changes the list of misc items; the asset history takes
            // it at its next refresh.
            if (i == Venda && !m_tipos[2]->isChecked())
                return;
            atualiza();
        });
    helpers::onFieldExit(m_matricula, [this] { saiMatricula(); });
    connect(m_pickEmpregado, &QToolButton::clicked, this, &MovementHistoryWindow::pesquisaEmpregado);
    auto mostraItem = [this](bool selecionado) {
        m_todosItens->setVisible(!selecionado);
        m_item->edit()->setVisible(selecionado);
        m_item->botaoPesquisa()->setVisible(selecionado);
        m_item->nome()->setVisible(selecionado);
        if (!selecionado) {
            m_item->edit()->clear();
            m_item->nome()->clear();
        }
    };
    connect(m_selecionado, &QRadioButton::toggled, this, [this, mostraItem](bool on) {
        mostraItem(on);
        atualiza();
    });
    m_item->setReacao([this](const reporting::ItemLookup &r) {
        if (r.result == reporting::ItemLookup::NaoCadastrado) {
            m_item->edit()->clear(); // no refresh: the lists stay as they were
            return;
        }
        // A look-up that failed leaves the lists as they were; any other result that gets this far
        // refreshes them.
        if (r.result != reporting::ItemLookup::Falhou)
            atualiza();
    });
    // idToggled fires twice for one change of kind, for the button going off and for the one going
    // on; acting on the second alone gives one look-up and one refresh.
    connect(grupoTipos, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            m_item->sai(); // the item again against the new kind, which refreshes
    });
    // The item-code list is left as it is.
    helpers::onFieldExit(m_patrimonio, [this] { atualizaPatrimonio(); });
    // Key events reach the view itself, but mouse events reach its viewport, so both are watched.
    m_gradeUnidades->installEventFilter(this);
    m_gradeUnidades->viewport()->installEventFilter(this);

    // "Selecionado" starts unticked, so its toggled signal has not fired and the starting
    // visibility is set here.
    mostraItem(false);
    m_montando = false;
    // Must follow the clearing of m_montando: the refresh this look-up leads to would return at
    // once while the flag is set.
    m_item->sai();
}

// Watches without consuming: the result is the base class's, so the clicked widget can still get
// its event. Auto-repeated key releases are skipped, so holding an arrow key down does not run the
// statements again for each repeat.
bool MovementHistoryWindow::eventFilter(QObject *o, QEvent *e)
{
    // A bad date was said when its field was left: a click refreshes only a whole period.
    if ((o == m_de || o == m_ate) && e->type() == QEvent::MouseButtonPress && !m_todo->isChecked() && periodoValido())
        atualiza();
    // A click or a key in the asset list rebuilds it once, back on its first row.
    if ((o == m_gradeUnidades->viewport() && e->type() == QEvent::MouseButtonRelease)
        || (o == m_gradeUnidades && e->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(e)->isAutoRepeat()))
        atualizaPatrimonio();
    return ReportWindow::eventFilter(o, e);
}

bool MovementHistoryWindow::periodoValido() const
{
    if (m_todo->isChecked())
        return true;
    return !m_de->vazio() && !m_ate->vazio() && m_de->leitura().ok && m_ate->leitura().ok;
}

bool MovementHistoryWindow::periodoLegivel()
{
    // A typed text that is no date is said, and nothing is refreshed, so the lists never
    // stand under a period they were not read for; a blank date refreshes nothing.
    if (m_todo->isChecked())
        return true;
    for (reporting::CampoData *c : {m_de, m_ate}) {
        QDate d;
        if (!c->vazio() && !leData(c, &d))
            return false;
    }
    return true;
}

// A snapshot of the widgets with no checks of its own. The dates may be unusable, so callers test
// the period before they query with it.
HistoryFilter MovementHistoryWindow::filtroAtual() const
{
    HistoryFilter f;
    for (int i = 0; i < kFontes; ++i)
        f.fontes[i] = m_fontes[i]->isChecked();
    f.todoPeriodo = m_todo->isChecked();
    if (!f.todoPeriodo) {
        f.de = m_de->leitura().date;
        f.ate = m_ate->leitura().date;
    }
    f.matricula = m_matricula->text().isEmpty() ? kZeros : m_matricula->text();
    f.tipo = m_tipos[1]->isChecked() ? QLatin1Char('E') : m_tipos[2]->isChecked() ? QLatin1Char('I') : QLatin1Char('F');
    // "Selecionado" with an empty code gives an empty item, which lists every item of the kind.
    f.item = m_selecionado->isChecked() ? m_item->edit()->text() : QString();
    f.patrimonio = m_patrimonio->text();
    // True when the asset list now loaded has no further page: 40 matching units fit in the first
    // page of 100, while 250 do not. It changes how the history is read, not its rows.
    f.poucasUnidades = !m_unidades->canFetchMore();
    return f;
}

// The asset tab goes first because its result tells whether a refresh of both lists has already
// run inside it.
void MovementHistoryWindow::atualiza()
{
    if (m_montando || !periodoLegivel())
        return;
    if (!atualizaPatrimonio())
        return; // "A serem enviados" was ticked again, which refreshed both lists
    atualizaCodigo();
}

// Returns false in one case, when it ticked "A serem enviados" again; setChecked runs that box's
// handler before returning, so both lists are already fresh. Stopping early for a leading blank or
// an unreadable or incomplete period returns true, and atualiza() goes on to the item-code list.
bool MovementHistoryWindow::atualizaPatrimonio()
{
    if (m_montando || m_patrimonio->text().startsWith(QLatin1Char(' ')) || !periodoLegivel())
        return true;
    HistoryFilter f = filtroAtual();
    // Read before the period is tested, as the units do not depend on it.
    m_unidades->setQuery(MovementHistory::unidades(f.patrimonio));
    m_gradeUnidades->setCurrentIndex(m_unidades->index(0, 0));
    // Set again because filtroAtual() ran before the new asset text was queried and so judged the
    // previous list.
    f.poucasUnidades = !m_unidades->canFetchMore();
    if (!MovementHistory::algumaFonte(MovementHistory::PorPatrimonio, f)) {
        m_fontes[AEnviar]->setChecked(true);
        return false;
    }
    if (!periodoValido())
        return true;
    // Counts asset history reads that passed every test above, including one that then fails.
    ++m_refreshes;
    // A list that fails to open stays empty.
    m_listaPatrimonio->setQuery(MovementHistory::query(MovementHistory::PorPatrimonio, f));
    return true;
}

void MovementHistoryWindow::atualizaCodigo()
{
    const HistoryFilter f = filtroAtual();
    if (m_selecionado->isChecked() && m_item->edit()->text().startsWith(QLatin1Char(' ')))
        return;
    // Tested here as well because atualizaPatrimonio() can return before its own test, for
    // instance when the asset text starts with a blank. The tick calls atualiza() again, so this
    // call has nothing left to do.
    if (!MovementHistory::algumaFonte(MovementHistory::PorCodigo, f)) {
        m_fontes[AEnviar]->setChecked(true);
        return;
    }
    if (!periodoValido())
        return;
    m_listaCodigo->setQuery(MovementHistory::query(MovementHistory::PorCodigo, f));
}

void MovementHistoryWindow::saiMatricula()
{
    // Provisional: each path below sets it again, to the padded number when the employee is found
    // and to zeros otherwise.
    session().MatriculaAtual = m_matricula->text();
    // Padded with zeros to eight: an emptied field is all employees, with no message.
    QString m = reporting::padCodigo(m_matricula->text());
    if (m.isEmpty())
        m = kZeros;
    m_matricula->setText(m);
    // For example "123" becomes "00000123" and is looked up, while zeros skip the look-up and go
    // straight to every employee.
    if (m != kZeros) {
        DailyValues::Empregado e;
        QSqlError err;
        if (DailyValues::empregado(db(), m, &e, &err) && e.encontrado) {
            m_nomeEmpregado->setText(e.nome);
            session().MatriculaAtual = m;
            atualiza();
            return;
        }
        warn(QStringLiteral("Empregado não encontrado"));
    }
    session().MatriculaAtual = kZeros;
    m_matricula->setText(kZeros);
    m_nomeEmpregado->setText(kTodosEmpregados);
    atualiza();
}

// The choice comes back through session().MatriculaAtual, not as a result. saiMatricula() then
// checks it, shows the name and refreshes, as if the number had been typed.
void MovementHistoryWindow::pesquisaEmpregado()
{
    // The picker starts from the employee the program holds, not from the field.
    m_matricula->setText(session().MatriculaAtual);
    pickers::chooseEmployee(db(), this);
    m_matricula->setText(session().MatriculaAtual);
    saiMatricula();
}

QString MovementHistoryWindow::linhaPeriodo() const
{
    if (m_todo->isChecked())
        return QString();
    return QStringLiteral("Período: ") + m_de->texto() + QStringLiteral(" a ") + m_ate->texto();
}

// Stricter than a refresh, which lets a blank date pass. The first bad date stops it, and m_filtro
// is replaced only after both have passed, so a refusal leaves the earlier filter in place.
bool MovementHistoryWindow::leFiltros()
{
    if (!m_todo->isChecked()) {
        for (reporting::CampoData *c : {m_de, m_ate}) {
            QDate d;
            if (c->vazio()) {
                // A blank date would list nothing: said, not printed.
                error(QStringLiteral("Período inválido!"));
                c->setFocus();
                return false;
            }
            if (!leData(c, &d))
                return false;
        }
    }
    m_filtro = filtroAtual();
    return true;
}

// Reads with the filter kept by leFiltros(), for the tab in front. The report is added only after
// the whole list has been read, so a failed read leaves out untouched.
bool MovementHistoryWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    const bool porCodigo = m_abas->currentIndex() == AbaCodigo;
    const MovementHistory::Lista l = porCodigo ? MovementHistory::PorCodigo : MovementHistory::PorPatrimonio;
    reporting::Linhas rows;
    if (!MovementHistory::le(build, l, m_filtro, &rows))
        return false;
    const reporting::ReportKey k = porCodigo ? chave(QStringLiteral("Relato2"), QStringLiteral("HISTÓRICO: CÓDIGO"))
                                             : chave(QStringLiteral("Relato"), QStringLiteral("HISTÓRICO: PATRIMÔNIO"));
    // The CA column is asked for when the filter's kind is 'E', the "EPIs" button.
    out->push_back({k, MovementHistory::relatorio(l, rows, linhaPeriodo(), m_filtro.tipo == QLatin1Char('E'))});
    return true;
}

// The rows are read straight into out, and the times are converted there in place. The name and
// the fields are added only once the read has succeeded.
bool MovementHistoryWindow::montaDataset(reporting::ReportBuild &build, reporting::DatasetExport *out)
{
    const MovementHistory::Lista l =
        m_abas->currentIndex() == AbaCodigo ? MovementHistory::PorCodigo : MovementHistory::PorPatrimonio;
    if (!MovementHistory::le(build, l, m_filtro, &out->linhas))
        return false;
    // The union gives the time of day as text: the sheet takes it as a time.
    sheet::timesOfDay(out->linhas.linhas, out->linhas.coluna(QStringLiteral("Hora")));
    out->nome = MovementHistory::nomePlanilha(l);
    for (const auto &c : MovementHistory::camposPlanilha(l))
        out->campos.push_back({c.first, c.second});
    return true;
}

} // namespace tav::custody
