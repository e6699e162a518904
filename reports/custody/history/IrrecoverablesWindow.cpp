#include "reports/custody/history/IrrecoverablesWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "platform/Prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tav::custody {
namespace {

reporting::ReportWindowSpec desenhoJanela()
{
    reporting::ReportWindowSpec s;
    s.nomeDesigner = QStringLiteral("TForm142");
    s.titulo = QStringLiteral("Relação de itens devolvidos e irrecuperáveis no período");
    s.faixa = QStringLiteral("Relação de itens Irrecuperáveis no período");
    s.numero = 142;
    s.fonteLogo = reporting::FonteLogo::Sessao;
    s.exportacao = reporting::Exportacao::Planilha;
    s.empresaPlanilha = reporting::EmpresaPlanilha::Principal;
    s.rotuloExporta = QStringLiteral("Exporta Excel");
    return s;
}

QGroupBox *grupo(const QString &titulo, const QStringList &textos, QRadioButton **out, QWidget *parent)
{
    auto *box = new QGroupBox(titulo, parent);
    auto *l = new QVBoxLayout(box);
    auto *g = new QButtonGroup(box);
    for (int i = 0; i < textos.size(); ++i) {
        out[i] = new QRadioButton(textos.at(i), box);
        g->addButton(out[i], i);
        l->addWidget(out[i]);
    }
    out[0]->setChecked(true);
    return box;
}

QComboBox *lista(const char *nome, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nome));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

} // namespace

IrrecoverablesWindow::IrrecoverablesWindow(QSqlDatabase db, QWidget *parent) : ReportWindow(db, desenhoJanela(), parent)
{
    auto *g = new QGridLayout(areaFiltros());
    auto *tipos = grupo(QStringLiteral("Tipo de item"),
                        {QStringLiteral("EPI"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos"),
                         QStringLiteral("Todos os tipos")},
                        m_tipos, areaFiltros());
    tipos->setObjectName(QStringLiteral("RadioGroup1"));
    g->addWidget(tipos, 0, 0, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Motivo"), areaFiltros()), 0, 1);
    m_motivo = lista("ComboBox1", areaFiltros());
    g->addWidget(m_motivo, 0, 2, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Empregado"), areaFiltros()), 1, 1);
    m_empregado = lista("ComboBox2", areaFiltros());
    m_empregado->installEventFilter(this);
    g->addWidget(m_empregado, 1, 2, 1, 3);
    m_botaoEmpregado = new QPushButton(QStringLiteral("..."), areaFiltros());
    m_botaoEmpregado->setObjectName(QStringLiteral("BitBtn4"));
    m_botaoEmpregado->setToolTip(QStringLiteral("Empregados cadastrados"));
    g->addWidget(m_botaoEmpregado, 1, 5);
    m_periodo = new QCheckBox(QStringLiteral("Período devolução"), areaFiltros());
    m_periodo->setObjectName(QStringLiteral("CheckBox1"));
    m_de = new reporting::CampoData(reporting::CampoData::Mascara, areaFiltros());
    m_de->setObjectName(QStringLiteral("DateEdit1"));
    m_ate = new reporting::CampoData(reporting::CampoData::Mascara, areaFiltros());
    m_ate->setObjectName(QStringLiteral("DateEdit2"));
    m_de->setEnabled(false);
    m_ate->setEnabled(false);
    g->addWidget(m_periodo, 2, 1);
    g->addWidget(m_de, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("a"), areaFiltros()), 2, 3);
    g->addWidget(m_ate, 2, 4);
    auto *rel = grupo(QStringLiteral("Tipo de relação"),
                      {QStringLiteral("Relação simples filtrados por itens"),
                       QStringLiteral("Relação com rank filtrados por empregado"),
                       QStringLiteral("Relação com rank filtrados por empregados e itens"),
                       QStringLiteral("Relação com rank filtrados por itens")},
                      m_relacoes, areaFiltros());
    rel->setObjectName(QStringLiteral("RadioGroup2"));
    g->addWidget(rel, 3, 0, 1, 2);
    auto *caso = grupo(QStringLiteral("Caso rank"),
                       {QStringLiteral("Ordem de matrícula"), QStringLiteral("Ordem de nome do empregado"),
                        QStringLiteral("Ordem de totais (descrescente)"), QStringLiteral("Ordem por valores (descrescente)")},
                       m_ordens, areaFiltros());
    caso->setObjectName(QStringLiteral("RadioGroup3"));
    g->addWidget(caso, 3, 2, 1, 4);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 1);
    // Products are always ranked by total: no order to choose.
    connect(m_relacoes[3], &QRadioButton::toggled, caso, [caso](bool on) { caso->setEnabled(!on); });

    QStringList motivos;
    const bool ok = Irrecoverables::motivos(db, &motivos);
    reporting::preencheLista(m_motivo, QStringLiteral("Todos os motivos"), motivos, ok);
    const bool okEmp = m_escolhas.carrega(db, EmployeeChoices::Texto::Nome);
    reporting::preencheLista(m_empregado, EmployeeChoices::todos(), m_escolhas.textos(), okEmp);

    connect(m_periodo, &QCheckBox::toggled, this, [this](bool on) {
        m_de->setEnabled(on);
        m_ate->setEnabled(on);
    });
    connect(m_empregado, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_indice = i; });
    connect(m_botaoEmpregado, &QPushButton::clicked, this, &IrrecoverablesWindow::escolheEmpregado);
}

bool IrrecoverablesWindow::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_empregado && e->type() == QEvent::FocusOut)
        m_indice = m_empregado->currentIndex();
    return ReportWindow::eventFilter(o, e);
}

void IrrecoverablesWindow::escolheEmpregado()
{
    if (!pickers::chooseRegisteredEmployee(db(), this))
        return;
    const int k = int(m_escolhas.matriculas().indexOf(session().MatriculaAtual));
    if (k < 0)
        return;
    m_empregado->setCurrentIndex(k + 1);
    m_indice = k + 1;
}

bool IrrecoverablesWindow::leFiltros()
{
    IrrecoverableFilter f;
    for (int i = 0; i < 4; ++i) {
        if (m_tipos[i]->isChecked())
            f.tipo = IrrecoverableFilter::Tipo(i);
        if (m_relacoes[i]->isChecked())
            m_relacao = Relacao(i);
        if (m_ordens[i]->isChecked())
            m_ordem = OrdemRank(i);
    }
    f.motivo = reporting::valorFiltro(m_motivo->currentText());
    const QString texto = m_empregado->currentText();
    const int indice = texto == m_empregado->itemText(m_empregado->currentIndex()) ? m_empregado->currentIndex() : m_indice;
    // The entry chosen filters by its own number, whether it came from the list or the button.
    const EmployeeChoices::Escolha e = m_escolhas.escolha(texto, indice);
    if (e.tipo == EmployeeChoices::Escolha::NaoEncontrado) {
        warn(QStringLiteral("Empregado não encontrado"));
        return false;
    }
    f.matricula = e.matricula;
    f.porPeriodo = m_periodo->isChecked();
    if (f.porPeriodo && (!leData(m_de, &f.de) || !leData(m_ate, &f.ate)))
        return false;
    m_filtro = f;
    return true;
}

QStringList IrrecoverablesWindow::linhasCabecalho() const
{
    return {QStringLiteral("Motivo: ") + m_motivo->currentText(),
            m_filtro.porPeriodo ? QStringLiteral("Período: ") + m_de->texto() + QStringLiteral(" a ") + m_ate->texto()
                                : QStringLiteral("Período: todos ")};
}

bool IrrecoverablesWindow::monta(reporting::ReportBuild &build, reporting::Linhas *rows, QVector<RankLine> *rank)
{
    if (!Irrecoverables::le(build, m_filtro, rows))
        return false;
    return m_relacao == Relacao::Simples || Irrecoverables::rank(build, m_filtro, m_relacao, m_ordem, *rows, rank);
}

bool IrrecoverablesWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    reporting::Linhas rows;
    QVector<RankLine> rank;
    if (!monta(build, &rows, &rank))
        return false;
    const reporting::ReportKey k = chave(Irrecoverables::nomeRelatorio(m_relacao), Irrecoverables::tituloRelatorio(m_relacao));
    out->push_back({k, m_relacao == Relacao::Simples ? Irrecoverables::relatorio(rows, linhasCabecalho())
                                                     : Irrecoverables::relatorioRank(m_relacao, rank, linhasCabecalho())});
    return true;
}

bool IrrecoverablesWindow::montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out)
{
    reporting::Linhas rows;
    QVector<RankLine> rank;
    if (!monta(build, &rows, &rank))
        return false;
    out->titulo = Irrecoverables::tituloPlanilha(m_relacao);
    out->filtros = {Irrecoverables::linhaTipo(m_relacao, m_filtro.tipo)};
    out->cabecalhos = Irrecoverables::cabecalhos(m_relacao);
    out->datas = sheet::DateMode::Value;
    if (m_relacao == Relacao::Simples) {
        out->linhas.reserve(rows.size());
        for (int r = 0; r < rows.size(); ++r)
            out->linhas << Irrecoverables::linhaPlanilha(rows, r);
    } else {
        for (const RankLine &l : rank)
            out->linhas << Irrecoverables::linhaPlanilha(m_relacao, l);
    }
    return true;
}

} // namespace tav::custody
