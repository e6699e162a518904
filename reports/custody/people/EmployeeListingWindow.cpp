/*
 * Lets the user narrow the employees with seven lists and a few options, then produces a report, a
 * workbook or a label queue from them. leFiltros copies the controls into m_filtro, and
 * montaRelatorios and montaPlanilha query from that copy, so it has to run before either. The
 * exception is the heading of the simple report, which takes the lists' current text. The buttons
 * beside the lists go through imprimeLista, which ignores the filters altogether.
 */
#include "reports/custody/people/EmployeeListingWindow.h"

#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "reports/custody/CustodyFilters.h"
#include "reports/custody/people/PeopleWindowParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace tav::custody {
namespace {

// One filter row: its label, the text of its "all" entry, the source of its values and the list
// report it offers. botao holds an EmployeeListing::Lista value, which is not the same numbering
// as the window's own Lista.
struct Def {
    const char *rotulo, *todos;
    ListaPessoas lista;
    int botao; // the list report beside it; -1: none
};

// Indexed by the window's Lista, so the sequence must be that of the enum: Empresa first, Turno
// last. The constructor uses the same index for the grid row and for m_listas.
const Def kDefs[EmployeeListingWindow::Listas] = {
    {"Empresa", "Todas as empresas", ListaPessoas::Empresas, -1},
    {"Gerência", "Todas as Gerencias", ListaPessoas::Gerencias, EmployeeListing::Gerentes},
    {"Supervisor", "Todos os Supervisores", ListaPessoas::Supervisores, EmployeeListing::Supervisores},
    {"Setor", "Todos os Setores", ListaPessoas::Setores, EmployeeListing::Setores},
    {"Encarregado", "Todos os Encarregados", ListaPessoas::Encarregados, EmployeeListing::Encarregados},
    {"Contrato", "Todos os Contratos", ListaPessoas::Contratos, EmployeeListing::Contratos},
    {"Turno", "Todos os turnos", ListaPessoas::Turnos, -1},
};

} // namespace

EmployeeListingWindow::EmployeeListingWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, desenho(QStringLiteral("TForm53"), QStringLiteral("Relação de empregados"), QString(), 53,
                              reporting::FonteLogo::Sessao, reporting::Exportacao::Planilha,
                              QStringLiteral("Exporta Exel (Relação Empregados)"),
                              reporting::EmpresaPlanilha::PrimeiraEmpresa), parent)
{
    auto *g = new QGridLayout(areaFiltros());
    for (int i = 0; i < Listas; ++i) {
        g->addWidget(new QLabel(QString::fromUtf8(kDefs[i].rotulo), areaFiltros()), i, 0);
        // Empresa has index 0 but is named ComboBox7; the other lists take their index, so
        // Gerencia is ComboBox1 and Turno ComboBox6.
        auto *c = listaEditavel(QStringLiteral("ComboBox%1").arg(i == Empresa ? 7 : i), areaFiltros());
        bool ok = true;
        const QStringList valores = listaPessoas(db, kDefs[i].lista, &ok);
        // ok travels with the values so that a failed read can be told from a list that is really
        // empty.
        reporting::preencheLista(c, QString::fromUtf8(kDefs[i].todos), valores, ok);
        m_listas[i] = c;
        g->addWidget(c, i, 1);
        if (kDefs[i].botao >= 0) {
            const auto l = EmployeeListing::Lista(kDefs[i].botao);
            auto *b = new QPushButton(QStringLiteral("Imprimir lista"), areaFiltros());
            // Gerentes is 0 and gives SpeedButton1, Contratos is 4 and gives SpeedButton5.
            b->setObjectName(QStringLiteral("SpeedButton%1").arg(kDefs[i].botao + 1));
            b->setToolTip(EmployeeListing::tituloLista(l));
            // A click on the button leaves the keyboard focus where it was.
            b->setFocusPolicy(Qt::NoFocus);
            // l is captured by value because it goes out of scope with this turn of the loop,
            // while the button lives on.
            connect(b, &QPushButton::clicked, this, [this, l] { imprimeLista(l); });
            m_botoesLista[l] = b;
            g->addWidget(b, i, 2);
        }
    }
    m_simples = new QCheckBox(QStringLiteral("Relação simples"), areaFiltros());
    m_simples->setObjectName(QStringLiteral("CheckBox7"));
    m_simples->setChecked(true);
    m_etiquetas = new QCheckBox(QStringLiteral("Gerar empregado para impressão de etiquetas"), areaFiltros());
    m_etiquetas->setObjectName(QStringLiteral("CheckBox8"));
    criaOrdemEDemitidos(this, areaFiltros(), &m_nome, &m_matricula, &m_demitidos);
    g->addWidget(m_simples, Listas, 0, 1, 2);
    g->addWidget(m_etiquetas, Listas + 1, 0, 1, 3);
    g->addWidget(m_nome, Listas + 2, 0);
    g->addWidget(m_matricula, Listas + 2, 1);
    g->addWidget(m_demitidos, Listas + 3, 0, 1, 2);
    g->setColumnStretch(1, 1);
    // The two boxes exclude each other.
    connect(m_simples, &QCheckBox::toggled, this, [this](bool on) {
        // Only ticking acts on the other box. Unticking it fires its handler with on false, which
        // does nothing, so the two do not call each other endlessly. Both may be off, and that is
        // how the grouped listing is chosen.
        if (on)
            m_etiquetas->setChecked(false);
    });
    connect(m_etiquetas, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_simples->setChecked(false);
    });
    m_listas[Gerencia]->setFocus();
}

bool EmployeeListingWindow::leFiltros()
{
    ListagemFiltro f;
    lePessoas(m_listas, &f.pessoas);
    // There is no list of names in this window, so the name criterion gets a fixed text after
    // lePessoas has read the lists.
    f.pessoas.nome = QStringLiteral("Todos");
    f.pessoas.demitidos = m_demitidos->isChecked();
    f.simples = m_simples->isChecked();
    f.etiquetas = m_etiquetas->isChecked();
    f.ordemNome = m_nome->isChecked();
    // The filter is built in a local and assigned whole, so no value from an earlier run remains
    // in m_filtro.
    m_filtro = f;
    return true;
}

// Reads the rows once and uses them for both the labels and the report. A failed read returns
// false before the queue is touched.
bool EmployeeListingWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    reporting::Linhas rows;
    if (!EmployeeListing::le(build, m_filtro, &rows))
        return false;
    if (m_filtro.etiquetas) {
        // The queue is written after the read: the snapshot is read only.
        build.termina();
        QString erro;
        // A failure here gives a warning but does not stop the report, which is still built from
        // the rows already in memory.
        if (!EmployeeListing::enfileira(db(), rows, &erro))
            avisoAposMontagem(QStringLiteral("Não foi possível gerar as etiquetas: ") + erro);
    }
    const QString titulo = QStringLiteral("RELAÇÃO DE EMPREGADOS");
    // The grouped report takes no filter lines; they are gathered below for the simple one alone.
    if (!m_filtro.simples) {
        out->push_back({chave(QStringLiteral("Empregados"), titulo), EmployeeListing::empregados(rows)});
        return true;
    }
    // In the order of Lista, since the loop pairs each label with m_listas by index. With "Todas
    // as empresas" selected the first line reads "Empresa: Todas as empresas".
    static const char *const rotulos[Listas] = {"Empresa: ", "Gerência: ", "Supervisor: ", "Setor: ",
                                                "Encarregado: ", "Contrato: ", "Turno: "};
    QStringList linhas;
    for (int i = 0; i < Listas; ++i)
        linhas << QString::fromUtf8(rotulos[i]) + m_listas[i]->currentText();
    out->push_back({chave(QStringLiteral("Simples"), titulo), EmployeeListing::simples(rows, linhas)});
    return true;
}

bool EmployeeListingWindow::imprimeLista(EmployeeListing::Lista l)
{
    reporting::Linhas rows;
    // The lambda fills the local rows by reference, and the preview is opened after
    // executaMontagem has reported success. On failure no preview appears.
    if (!executaMontagem([&](reporting::ReportBuild &b) { return EmployeeListing::leLista(b, l, &rows); }))
        return false;
    reporting::previewRelatorio(db(), session(), chave(EmployeeListing::nomeLista(l), EmployeeListing::tituloLista(l)),
                                EmployeeListing::lista(l, rows), this, spec().fonteLogo);
    return true;
}

// Runs its own query with the same m_filtro, so the simple and label options affect the row order
// here but not the columns. The label queue is not written on this path.
bool EmployeeListingWindow::montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out)
{
    reporting::Linhas rows;
    if (!EmployeeListing::le(build, m_filtro, &rows))
        return false;
    out->titulo = QStringLiteral("RELAÇÃO DE EMPREGADOS");
    out->cabecalhos = EmployeeListing::cabecalhos();
    // Goes with linhaPlanilha, which supplies the two date columns as QDate values and not as
    // text.
    out->datas = sheet::DateMode::Value;
    out->linhas.reserve(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        out->linhas << EmployeeListing::linhaPlanilha(rows, r);
    return true;
}

} // namespace tav::custody
