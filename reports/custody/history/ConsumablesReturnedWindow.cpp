#include "reports/custody/history/ConsumablesReturnedWindow.h"

#include "platform/Prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tav::custody {
namespace {

reporting::ReportWindowSpec desenhoJanela()
{
    reporting::ReportWindowSpec s;
    s.nomeDesigner = QStringLiteral("TForm2");
    s.titulo = QStringLiteral("Relação de devolução de itens consumíveis");
    s.faixa = QStringLiteral("Relação de Devoluçoes de Itens Consumíveis");
    s.numero = 2;
    s.fonteLogo = reporting::FonteLogo::Sessao;
    s.exportacao = reporting::Exportacao::Planilha;
    s.empresaPlanilha = reporting::EmpresaPlanilha::Principal;
    s.rotuloExporta = QStringLiteral("Exporta Excel");
    return s;
}

} // namespace

ConsumablesReturnedWindow::ConsumablesReturnedWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, desenhoJanela(), parent)
{
    auto *g = new QGridLayout(areaFiltros());
    auto *box = new QGroupBox(QStringLiteral("Tipo de item"), areaFiltros());
    box->setObjectName(QStringLiteral("RadioGroup1"));
    auto *bl = new QVBoxLayout(box);
    auto *grupo = new QButtonGroup(box);
    const QStringList textos{QStringLiteral("EPI"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")};
    for (int i = 0; i < 3; ++i) {
        m_tipos[i] = new QRadioButton(textos.at(i), box);
        grupo->addButton(m_tipos[i], i);
        bl->addWidget(m_tipos[i]);
    }
    m_tipos[0]->setChecked(true);
    g->addWidget(box, 0, 0, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Empregado"), areaFiltros()), 0, 1);
    m_empregado = new QComboBox(areaFiltros());
    m_empregado->setObjectName(QStringLiteral("ComboBox1"));
    m_empregado->setEditable(true);
    m_empregado->setInsertPolicy(QComboBox::NoInsert);
    m_empregado->installEventFilter(this);
    g->addWidget(m_empregado, 0, 2, 1, 3);
    m_periodo = new QCheckBox(QStringLiteral("Período devolução"), areaFiltros());
    m_periodo->setObjectName(QStringLiteral("CheckBox1"));
    m_de = new reporting::CampoData(reporting::CampoData::Mascara, areaFiltros());
    m_de->setObjectName(QStringLiteral("DateEdit1"));
    m_ate = new reporting::CampoData(reporting::CampoData::Mascara, areaFiltros());
    m_ate->setObjectName(QStringLiteral("DateEdit2"));
    m_de->setEnabled(false);
    m_ate->setEnabled(false);
    g->addWidget(m_periodo, 1, 1);
    g->addWidget(m_de, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("a"), areaFiltros()), 1, 3);
    g->addWidget(m_ate, 1, 4);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 1);

    const bool ok = m_escolhas.carrega(db, EmployeeChoices::Texto::MatriculaNome);
    reporting::preencheLista(m_empregado, EmployeeChoices::todos(), m_escolhas.textos(), ok);
    connect(m_periodo, &QCheckBox::toggled, this, [this](bool on) {
        m_de->setEnabled(on);
        m_ate->setEnabled(on);
    });
    connect(m_empregado, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_indice = i; });
}

bool ConsumablesReturnedWindow::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_empregado && (e->type() == QEvent::FocusOut || e->type() == QEvent::MouseButtonPress))
        m_indice = m_empregado->currentIndex();
    return ReportWindow::eventFilter(o, e);
}

bool ConsumablesReturnedWindow::leFiltros()
{
    ConsumedFilter f;
    for (int i = 0; i < 3; ++i)
        if (m_tipos[i]->isChecked())
            f.tipo = ConsumedFilter::Tipo(i);
    const QString texto = m_empregado->currentText();
    const int indice = texto == m_empregado->itemText(m_empregado->currentIndex()) ? m_empregado->currentIndex() : m_indice;
    const EmployeeChoices::Escolha e = m_escolhas.escolha(texto, indice);
    if (e.tipo == EmployeeChoices::Escolha::NaoEncontrado) {
        // A typed text that is no entry has no employee: nothing is listed.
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

bool ConsumablesReturnedWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    reporting::Linhas rows;
    if (!ConsumablesReturned::le(build, m_filtro, &rows))
        return false;
    // The stored title replaces the layout's once a row exists; a row made now keeps
    // the built-in one.
    out->push_back({chave(QStringLiteral("Relato"), QStringLiteral("DEVOLUÇÕES DE ITENS NÃO CONSUMÍVEIS"),
                          QStringLiteral("DEVOLUÇÕES DE ITENS CONSUMÍVEIS")),
                    ConsumablesReturned::relatorio(rows)});
    return true;
}

bool ConsumablesReturnedWindow::montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out)
{
    reporting::Linhas rows;
    if (!ConsumablesReturned::le(build, m_filtro, &rows))
        return false;
    out->titulo = QStringLiteral("RELAÇÃO DEVOLUÇÃO DE ITENS CONSUMÍVEIS");
    out->filtros = {ConsumablesReturned::linhaTipo(m_filtro.tipo), QString()};
    out->cabecalhos = ConsumablesReturned::cabecalhos();
    out->datas = sheet::DateMode::Value;
    out->linhas.reserve(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        out->linhas << ConsumablesReturned::linhaPlanilha(rows, r);
    return true;
}

} // namespace tav::custody
