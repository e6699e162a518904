/*
 * Lets the user choose period, employee, kind, order and situation for the daily values report,
 * and builds it. Leaving the employee number, or picking an employee from the list, goes through
 * saiMatricula, which pads the number, stores it in the session and shows the name or a message.
 * leFiltros checks the dates and copies the controls into m_filtro, which montaRelatorios then
 * passes to DailyValues. The number in the field is what filters; the name label is for display
 * only.
 */
#include "reports/custody/history/DailyValuesWindow.h"

#include "data/Db.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "platform/Prompt.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav::custody {
namespace {

const QString kTodos = QStringLiteral("Todos os empregados");

} // namespace

DailyValuesWindow::DailyValuesWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, desenho(QStringLiteral("TForm167"), QStringLiteral("Relatório com valores diários de itens"),
                              QString(), 167, reporting::FonteLogo::Empresa), parent)
{
    auto *g = new QGridLayout(areaFiltros());
    g->addWidget(new QLabel(QStringLiteral("Período"), areaFiltros()), 0, 0);
    criaDatas(areaFiltros(), &m_de, &m_ate);
    m_tPeriodo = new QPushButton(QStringLiteral("T"), areaFiltros());
    m_tPeriodo->setObjectName(QStringLiteral("BitBtn3"));
    // In a QDialog an auto-default button can take the Enter pressed in a field, which would
    // trigger this one by accident.
    m_tPeriodo->setAutoDefault(false);
    g->addWidget(m_de, 0, 1);
    g->addWidget(m_ate, 0, 2);
    g->addWidget(m_tPeriodo, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Matricula"), areaFiltros()), 1, 0);
    m_matricula = new QLineEdit(areaFiltros());
    m_matricula->setObjectName(QStringLiteral("Edit1"));
    m_matricula->setMaxLength(8);
    m_pick = new QToolButton(areaFiltros());
    m_pick->setText(QStringLiteral("..."));
    m_tEmpregado = new QPushButton(QStringLiteral("T"), areaFiltros());
    m_tEmpregado->setObjectName(QStringLiteral("BitBtn4"));
    m_tEmpregado->setAutoDefault(false);
    m_nome = new QLabel(kTodos, areaFiltros());
    g->addWidget(m_matricula, 1, 1);
    g->addWidget(m_pick, 1, 2, Qt::AlignLeft);
    g->addWidget(m_tEmpregado, 1, 3);
    g->addWidget(m_nome, 1, 4);
    // In the three option groups the captions follow the order of the DailyFilter enums, because
    // leFiltros turns a button's index straight into the enum value: index 1 here is Epis.
    auto *tipos = grupoOpcoes(QString(), QStringLiteral("Tipo do item"),
                              {QStringLiteral("Ferramentas"), QStringLiteral("EPIs"), QStringLiteral("Itens diversos"),
                               QStringLiteral("Todos os tipos")},
                              m_tipos, areaFiltros(), 3);
    auto *ordens = grupoOpcoes(QString(), QStringLiteral("Ordenado por ..."),
                               {QStringLiteral("Data entrega"), QStringLiteral("Matrícula"), QStringLiteral("Nome"),
                                QStringLiteral("Descrição do item")},
                               m_ordens, areaFiltros(), 2);
    auto *sit = grupoOpcoes(QString(), QStringLiteral("Situação"),
                            {QStringLiteral("Em poder e devolvidos"), QStringLiteral("Somente em poder"),
                             QStringLiteral("Somente devolvidos")},
                            m_situacoes, areaFiltros());
    g->addWidget(tipos, 2, 0, 1, 2);
    g->addWidget(ordens, 2, 2, 1, 2);
    g->addWidget(sit, 2, 4);
    g->setColumnStretch(4, 1);

    connect(m_tPeriodo, &QPushButton::clicked, this, [this] {
        m_todoPeriodo = !m_todoPeriodo;
        m_de->setEnabled(!m_todoPeriodo);
        m_ate->setEnabled(!m_todoPeriodo);
    });
    // Clearing the field from code does not emit editingFinished, so the label is reset here as
    // well.
    connect(m_tEmpregado, &QPushButton::clicked, this, [this] {
        m_matricula->clear();
        m_nome->setText(kTodos);
    });
    // Fires on Enter and when the field loses focus, so the number is looked up without a button.
    connect(m_matricula, &QLineEdit::editingFinished, this, &DailyValuesWindow::saiMatricula);
    connect(m_pick, &QToolButton::clicked, this, &DailyValuesWindow::pesquisa);
}

void DailyValuesWindow::saiMatricula()
{
    // An emptied number filters no employee, as the "T" does.
    if (m_matricula->text().trimmed().isEmpty()) {
        m_nome->setText(kTodos);
        return;
    }
    // The padded number goes back into the field, so the filter later compares the same form that
    // was looked up here. The session gets it before the lookup and keeps it even if no employee
    // is found.
    const QString m = reporting::padCodigo(m_matricula->text());
    session().MatriculaAtual = m;
    m_matricula->setText(m);
    DailyValues::Empregado e;
    QSqlError err;
    // A failed statement and an unknown number are told apart, each with its own message.
    if (!DailyValues::empregado(db(), m, &e, &err)) {
        error(db::errorText(err));
        return;
    }
    if (!e.encontrado) {
        // The number stays and still filters; the name of an earlier one goes.
        m_nome->clear();
        error(QStringLiteral("Empregado não encontrado"));
        return;
    }
    m_nome->setText(e.nome);
    // Only a warning: a dismissed employee can still be reported on, and the number stays in the
    // filter.
    if (e.demitido)
        warn(QStringLiteral("Este empregado está registrado como DEMITIDO."));
}

// The choice is read back from the session, not from a return value. setText does not emit
// editingFinished, so saiMatricula is called by hand to pad the number and show the name.
void DailyValuesWindow::pesquisa()
{
    pickers::chooseEmployee(db(), this);
    m_matricula->setText(session().MatriculaAtual);
    saiMatricula();
}

bool DailyValuesWindow::leFiltros()
{
    // Empty dates are refused first, each with its own message, before leData reads the values.
    // Both ends are needed because the days are counted between them.
    if (m_de->vazio()) {
        warn(QStringLiteral("date inicial deve ser informada!"));
        return false;
    }
    if (m_ate->vazio()) {
        warn(QStringLiteral("date final deve ser informada!"));
        return false;
    }
    // Filled as a local copy and stored at the end, so a refused date leaves the previous m_filtro
    // intact. A group with no button checked keeps the default of DailyFilter.
    DailyFilter f;
    if (!leData(m_de, &f.de) || !leData(m_ate, &f.ate))
        return false;
    // Kind and order have four buttons each and share this loop; the situation has three and needs
    // its own.
    for (int i = 0; i < 4; ++i) {
        if (m_tipos[i]->isChecked())
            f.tipo = DailyFilter::Tipo(i);
        if (m_ordens[i]->isChecked())
            f.ordem = DailyFilter::Ordem(i);
    }
    for (int i = 0; i < 3; ++i)
        if (m_situacoes[i]->isChecked())
            f.situacao = DailyFilter::Situacao(i);
    // An empty number leaves out the employee condition in the statements, which lists every
    // employee.
    f.matricula = m_matricula->text().trimmed();
    m_filtro = f;
    return true;
}

bool DailyValuesWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    reporting::Linhas rows;
    // A failed read ends the build before a report is added to the output.
    if (!DailyValues::le(build, m_filtro, &rows))
        return false;
    reporting::ReportKey k = chave(QStringLiteral("Relato"), QStringLiteral("RELAÇÃO DE SESSÕES DE USO DE ITENS"));
    // A missing row is made with its fixed code and date; that first preview keeps the layout's texts.
    k.criaRegistro = true;
    k.codigoFixo = QStringLiteral("REL-0167");
    k.dataRevisaoFixa = QDate(2018, 12, 23);
    k.rotulosSoQuandoEncontrado = true;
    // The period line prints the text of the date fields, while the rows were read with the dates
    // stored in m_filtro.
    out->push_back({k, DailyValues::relatorio(rows, QStringLiteral("Período: ") + m_de->texto() + QStringLiteral(" até ")
                                                        + m_ate->texto())});
    return true;
}

} // namespace tav::custody
