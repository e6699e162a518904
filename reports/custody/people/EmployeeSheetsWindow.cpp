/*
 * Offers the filters for the employee record sheets and hands the chosen rows to the sheet layout.
 * The constructor fills the lists from the database, leFiltros turns their state into m_filtro,
 * and montaRelatorios queries with it, so the filters must be read first. The name or number order
 * is not part of m_filtro and is taken from the radio button when the report is built.
 */
#include "reports/custody/people/EmployeeSheetsWindow.h"

#include "data/Db.h"
#include "reports/custody/CustodyFilters.h"
#include "reports/custody/people/PeopleWindowParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

namespace tav::custody {
namespace {

// Takes the names from the whole table, so dismissed employees are included and a shared name
// appears once per employee. If the query fails, ok is false and the list is empty.
QStringList nomes(QSqlDatabase db, bool *ok)
{
    QStringList out;
    db::Query q(db);
    *ok = q.run(QStringLiteral("SELECT Nome FROM empregados ORDER BY Nome"));
    while (*ok && q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

EmployeeSheetsWindow::EmployeeSheetsWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, desenho(QStringLiteral("TForm84"), QStringLiteral("Ficha de empregados"), QString(), 84,
                              reporting::FonteLogo::Sessao), parent)
{
    struct Def {
        const char *rotulo, *todos;
        int lista; // ListaPessoas, or -1 for the names
    };
    // The position is the index into m_listas, so the entries must keep the order of the window's
    // list enum.
    static const Def defs[Listas] = {
        {"Empresa", "Todas as empresas", int(ListaPessoas::Empresas)},
        {"Gerência", "Todas as gerências", int(ListaPessoas::Gerencias)},
        {"Supervisor", "Todos os supervisores", int(ListaPessoas::Supervisores)},
        {"Setor", "Todos os setores", int(ListaPessoas::Setores)},
        {"Encarregado", "Todos os encarregados", int(ListaPessoas::Encarregados)},
        {"Contrato", "Todos os contratos", int(ListaPessoas::Contratos)},
        {"Turno", "Todos os turnos", int(ListaPessoas::Turnos)},
        {"Empregado", "Todos os empregados", -1},
    };
    auto *g = new QGridLayout(areaFiltros());
    g->addWidget(new QLabel(QStringLiteral("Emissão de relação de empregados de acordo com o filtro:"), areaFiltros()), 0, 0,
                 1, 2);
    for (int i = 0; i < Listas; ++i) {
        g->addWidget(new QLabel(QString::fromUtf8(defs[i].rotulo), areaFiltros()), i + 1, 0);
        auto *c = listaEditavel(QStringLiteral("ComboBox%1").arg(i == Empresa ? 8 : i), areaFiltros());
        bool ok = true;
        // The cast to ListaPessoas is made only for values that came from that enum; -1 takes the
        // names query instead.
        const QStringList valores =
            defs[i].lista < 0 ? nomes(db, &ok) : listaPessoas(db, ListaPessoas(defs[i].lista), &ok);
        const QString todos = QString::fromUtf8(defs[i].todos);
        if (i == Empresa) {
            reporting::preencheLista(c, todos, valores, ok);
        } else {
            // Here the "all" entry comes last.
            if (ok)
                c->addItems(valores);
            c->addItem(todos);
            // With the entry at the end its index depends on how many values were read, hence
            // count() - 1. After a failed read it is the sole entry and is still selected.
            c->setCurrentIndex(c->count() - 1);
        }
        m_listas[i] = c;
        g->addWidget(c, i + 1, 1);
    }
    criaOrdemEDemitidos(this, areaFiltros(), &m_nome, &m_matricula, &m_demitidos);
    g->addWidget(m_nome, Listas + 1, 0);
    g->addWidget(m_matricula, Listas + 1, 1);
    g->addWidget(m_demitidos, Listas + 2, 0, 1, 2);
    g->setColumnStretch(1, 1);
    m_listas[Gerencia]->setFocus();
}

bool EmployeeSheetsWindow::leFiltros()
{
    PessoasFiltro f;
    lePessoas(m_listas, &f);
    // lePessoas runs first and the name is set after it. The text is passed on as it stands,
    // including the "all" entry's.
    f.nome = m_listas[Empregado]->currentText();
    f.demitidos = m_demitidos->isChecked();
    m_filtro = f;
    return true;
}

bool EmployeeSheetsWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    reporting::Linhas rows;
    // A failed read returns false with nothing added to out.
    if (!EmployeeSheets::le(build, m_filtro, m_nome->isChecked(), &rows))
        return false;
    out->push_back({chave(QStringLiteral("Ficha"), QStringLiteral("FICHA DE EMPREGADOS")), EmployeeSheets::ficha(rows)});
    return true;
}

} // namespace tav::custody
