/*
 * Lists the items whose useful life ends by a limit date and feeds the printed report and the
 * spreadsheet from the same query. Construction builds the filters and the grid, completes missing
 * lives, then makes the first list. On screen, a change of kind, sector or date leads to gera(),
 * which reads the choices into m_filtro, runs UsefulLife::le and fills the grid. The report and
 * the spreadsheet query again with m_filtro, so leFiltros() has to run before either of them, and
 * both refresh the grid with the rows they output.
 */
#include "reports/custody/people/UsefulLifeWindow.h"

#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/report/Format.h"
#include "reports/custody/CustodyFilters.h"
#include "reports/custody/people/PeopleFilter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::custody {
namespace {

reporting::ReportWindowSpec desenhoJanela()
{
    auto s = desenho(QStringLiteral("TForm30"),
                     QStringLiteral("Consulta por vida útil (EPIs, Ferramentas e itens diversos) "), QString(), 30,
                     reporting::FonteLogo::Sessao, reporting::Exportacao::Planilha);
    s.rotuloImprime = QStringLiteral("Imprime");
    return s;
}

// Indexed like the radio buttons built in the constructor: EPIs, Ferramentas, Itens diversos.
// Reordering one without the other makes the list show another kind than the one checked.
const QChar kTipos[3] = {QChar('E'), QChar('F'), QChar('I')};

} // namespace

UsefulLifeWindow::UsefulLifeWindow(QSqlDatabase db, QWidget *parent) : ReportWindow(db, desenhoJanela(), parent)
{
    // The filters in their own grid: the list spanning it would otherwise widen the
    // label column and push the combo away from its label.
    auto *v = new QVBoxLayout(areaFiltros());
    auto *g = new QGridLayout;
    v->addLayout(g);
    g->addWidget(new QLabel(QStringLiteral("Setor"), areaFiltros()), 0, 0);
    m_setor = listaEditavel(QStringLiteral("ComboBox1"), areaFiltros());
    g->addWidget(m_setor, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Data vencto limite"), areaFiltros()), 1, 0);
    m_limite = new reporting::CampoData(reporting::CampoData::Mascara, areaFiltros());
    m_limite->setObjectName(QStringLiteral("DateEdit1"));
    g->addWidget(m_limite, 1, 1);
    auto *box = grupoOpcoes(QString(), QStringLiteral("Tipo"),
                            {QStringLiteral("EPis"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")},
                            m_tipos, areaFiltros(), 0, Qt::Horizontal);
    auto *bg = box->findChild<QButtonGroup *>();
    v->addWidget(box);
    // The nine headings pair by position with the field names in mostra(); a column added or moved
    // here must be added or moved there too.
    criaGrade({QStringLiteral("Matrícula"), QStringLiteral("Data"), QStringLiteral("Código"), QStringLiteral("Patrimônio"),
               QStringLiteral("Nome"), QStringLiteral("setor"), QStringLiteral("Qtdade"), QStringLiteral("Vida Útil"),
               QStringLiteral("vence")},
              300, areaFiltros(), this);
    m_grid->horizontalHeader()->setMinimumSectionSize(60);
    m_grid->resizeColumnsToContents();
    v->addWidget(m_grid, 1);
    m_setor->setMinimumWidth(260);
    // Column 2 holds nothing and takes the spare width, which keeps the labels and their inputs
    // together at the left.
    g->setColumnStretch(2, 1);

    bool ok = true;
    const QStringList setores = listaPessoas(db, ListaPessoas::Setores, &ok);
    // Sector and date need their values before the gera() that ends the constructor, since
    // filtroAtual() reads both from the widgets.
    reporting::preencheLista(m_setor, QStringLiteral("Todos os setores"), setores, ok);
    m_limite->setData(today());

    // idClicked and activated fire on the user's choice only, so setting a button or the combo
    // from code does not rebuild the list; such a caller has to call gera() itself.
    connect(bg, &QButtonGroup::idClicked, this, [this](int) { gera(); });
    connect(m_setor, qOverload<int>(&QComboBox::activated), this, [this](int) { gera(); });
    m_setor->installEventFilter(this);
    m_limite->installEventFilter(this);
    resize(1000, 640);

    // Opening: the completion of missing lives, then the list. The list made before
    // the completion would never be seen (the window is not shown yet), so it is not made.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString erro;
    // Has to come before gera(): rows without a life are never listed, so those completed here
    // would otherwise be absent from the first list.
    m_completados = UsefulLife::completaTodos(db, &erro);
    QApplication::restoreOverrideCursor();
    gera();
}

// A filter sees the event before the widget does, so the rebuild uses the values as they stood
// before the widget handled it. The event is then passed on, not swallowed, and the widget still
// reacts to it.
bool UsefulLifeWindow::eventFilter(QObject *o, QEvent *e)
{
    // Leaving or clicking the sector or the date rebuilds the list.
    if ((o == m_setor || o == m_limite) && (e->type() == QEvent::FocusOut || e->type() == QEvent::MouseButtonRelease))
        gera();
    return ReportWindow::eventFilter(o, e);
}

// Besides reading the widgets, this repairs the date: an empty or unreadable limit is replaced in
// the field itself, then the user is warned. The date is therefore read a second time below, after
// the repair.
VidaFiltro UsefulLifeWindow::filtroAtual()
{
    const fieldrules::DateRead d = m_limite->leitura();
    if (m_limite->vazio() || !d.ok || !d.date.isValid()) {
        m_limite->setData(today());
        warn(QStringLiteral("Data vencto limite arbitrada para a data de hoje"));
    }
    VidaFiltro f;
    // With the second button checked, i is 1 and tipo becomes 'F'; with none checked, tipo keeps
    // the struct's default 'E'.
    for (int i = 0; i < 3; ++i)
        if (m_tipos[i]->isChecked())
            f.tipo = kTipos[i];
    f.setor = m_setor->currentText();
    f.limite = m_limite->leitura().date;
    return f;
}

void UsefulLifeWindow::gera()
{
    m_filtro = filtroAtual();
    reporting::Linhas rows;
    // A failed statement leaves the list empty, without a message.
    if (!executaMontagem([&](reporting::ReportBuild &b) { return UsefulLife::le(b, m_filtro, &rows); }, Silencioso))
        rows = reporting::Linhas();
    mostra(rows);
}

void UsefulLifeWindow::mostra(const reporting::Linhas &rows)
{
    // removeRows leaves the headings in place, which clear() would drop as well.
    m_model->removeRows(0, m_model->rowCount());
    static const char *const campos[] = {"Matricula", "Data", "Codigo", "Patrimonio", "Nome",
                                         "setor", "Quantidade", "VidaUtil", "vence"};
    for (int r = 0; r < rows.size(); ++r) {
        QList<QStandardItem *> linha;
        for (const char *c : campos) {
            const QVariant v = rows.valor(r, QLatin1String(c));
            // Only date values go through the report's date format; the rest use their plain text,
            // so a null value shows as an empty cell.
            const bool data = v.typeId() == QMetaType::QDate;
            linha << new QStandardItem(data ? report::formatValue(v, report::Format::Date) : v.toString());
        }
        m_model->appendRow(linha);
    }
    // Sized to what is now in the list, so no date or code is cut.
    m_grid->resizeColumnsToContents();
}

// Cannot fail, because filtroAtual() replaces a bad date instead of refusing it.
bool UsefulLifeWindow::leFiltros()
{
    m_filtro = filtroAtual();
    return true;
}

bool UsefulLifeWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    reporting::Linhas rows;
    // On failure the grid keeps its earlier rows and out gets no report, unlike gera(), which
    // empties the list.
    if (!UsefulLife::le(build, m_filtro, &rows))
        return false;
    mostra(rows);
    // These lines come from the widgets and not from m_filtro; they describe the rows as long as
    // the choices have not changed since leFiltros().
    const QStringList linhas{QStringLiteral("Data limite venctº: ") + m_limite->texto(),
                             QStringLiteral("Setor: ") + m_setor->currentText()};
    out->push_back({chave(QStringLiteral("Relato"), QStringLiteral("RELAÇÃO DE ITENS COM VENCIMENTO DA VIDA ÚTIL")),
                    UsefulLife::relatorio(rows, linhas)});
    return true;
}

bool UsefulLifeWindow::montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out)
{
    reporting::Linhas rows;
    if (!UsefulLife::le(build, m_filtro, &rows))
        return false;
    mostra(rows);
    out->produto = QStringLiteral("Almoxarifado");
    out->titulo = QStringLiteral("CONSULTA POR VIDA ÚTIL");
    out->filtros = {QStringLiteral("Data limite: ") + m_limite->texto(), QStringLiteral(" "), QStringLiteral(" ")};
    out->cabecalhos = UsefulLife::cabecalhos();
    out->datas = sheet::DateMode::Value;
    // Each row's cells must follow the order of cabecalhos(), since the two are matched by
    // position.
    for (int r = 0; r < rows.size(); ++r)
        out->linhas << UsefulLife::linhaPlanilha(rows, r);
    return true;
}

} // namespace tav::custody
