#include "reports/custody/employee/ItemsHeldWindow.h"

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
#include <memory>

namespace tav::custody {
namespace {

reporting::ReportWindowSpec desenhoJanela()
{
    reporting::ReportWindowSpec s;
    s.nomeDesigner = QStringLiteral("TForm127");
    s.titulo = QStringLiteral("Relação de Itens em Poder");
    s.numero = 127;
    s.fonteLogo = reporting::FonteLogo::Empresa;
    s.exportacao = reporting::Exportacao::Planilha;
    s.empresaPlanilha = reporting::EmpresaPlanilha::PrimeiraEmpresa;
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

} // namespace

ItemsHeldWindow::ItemsHeldWindow(QSqlDatabase db, QWidget *parent) : ReportWindow(db, desenhoJanela(), parent)
{
    auto *g = new QGridLayout(areaFiltros());
    auto *tipos = grupo(QStringLiteral("Tipo de item"),
                        {QStringLiteral("EPI"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos"),
                         QStringLiteral("Todos os tipos de item")},
                        m_tipos, areaFiltros());
    tipos->setObjectName(QStringLiteral("RadioGroup1"));
    g->addWidget(tipos, 0, 0, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Contrato/Obra"), areaFiltros()), 0, 1);
    m_contrato = new QComboBox(areaFiltros());
    m_contrato->setObjectName(QStringLiteral("ComboBox1"));
    m_contrato->setEditable(true);
    m_contrato->setInsertPolicy(QComboBox::NoInsert);
    g->addWidget(m_contrato, 0, 2, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Empregado"), areaFiltros()), 1, 1);
    m_empregado = new QComboBox(areaFiltros());
    m_empregado->setObjectName(QStringLiteral("ComboBox2"));
    m_empregado->setEditable(true);
    m_empregado->setInsertPolicy(QComboBox::NoInsert);
    m_empregado->installEventFilter(this);
    g->addWidget(m_empregado, 1, 2, 1, 3);
    m_periodo = new QCheckBox(QStringLiteral("Período envio"), areaFiltros());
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
    auto *sit = grupo(QStringLiteral("Filtro de acordo com a situação do empregado"),
                      {QStringLiteral("Todos os empregados"), QStringLiteral("Somente empregados ativos"),
                       QStringLiteral("Somente empregados demitidos")},
                      m_situacoes, areaFiltros());
    sit->setObjectName(QStringLiteral("RadioGroup2"));
    g->addWidget(sit, 3, 1, 1, 4);
    auto *info = new QLabel(QStringLiteral("Na relação com todos os itens será mostrado o valor do item"), areaFiltros());
    g->addWidget(info, 4, 0, 1, 5);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 1);

    // Both lists are built at every showing of the window.
    MiscDeliveries::contratos(db, &m_contratos);
    QStringList descricoes;
    for (const Contrato &c : m_contratos)
        descricoes << c.descricao;
    reporting::preencheLista(m_contrato, QStringLiteral("Todos os contratos/obras"), descricoes);
    const bool ok = m_escolhas.carrega(db, EmployeeChoices::Texto::MatriculaNome);
    reporting::preencheLista(m_empregado, EmployeeChoices::todos(), m_escolhas.textos(), ok);

    connect(m_periodo, &QCheckBox::toggled, this, [this](bool on) {
        m_de->setEnabled(on);
        m_ate->setEnabled(on);
    });
    connect(m_empregado, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_indice = i; });
}

bool ItemsHeldWindow::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_empregado && e->type() == QEvent::FocusOut)
        m_indice = m_empregado->currentIndex();
    return ReportWindow::eventFilter(o, e);
}

bool ItemsHeldWindow::leFiltros()
{
    HeldFilter f;
    for (int i = 0; i < 4; ++i)
        if (m_tipos[i]->isChecked())
            f.tipo = HeldFilter::Tipo(i);
    for (int i = 0; i < 3; ++i)
        if (m_situacoes[i]->isChecked())
            f.situacao = HeldFilter::Situacao(i);
    MiscFilter c;
    MiscDeliveries::escolheContrato(m_contratos, m_contrato->currentText(), &c);
    f.porContrato = c.porContrato;
    f.contrato = c.contrato;
    const QString texto = m_empregado->currentText();
    const int indice = m_empregado->currentText() == m_empregado->itemText(m_empregado->currentIndex())
                           ? m_empregado->currentIndex() : m_indice;
    const EmployeeChoices::Escolha e = m_escolhas.escolha(texto, indice);
    if (e.tipo == EmployeeChoices::Escolha::NaoEncontrado) {
        // A typed text that is no entry lists nobody's items.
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

bool ItemsHeldWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    reporting::Linhas rows;
    if (!ItemsHeld::le(build, m_filtro, &rows))
        return false;
    const QStringList linhas{
        QStringLiteral("Contrato: ") + m_contrato->currentText(),
        m_filtro.porPeriodo ? QStringLiteral("Período: ") + m_de->texto() + QStringLiteral(" até ") + m_ate->texto()
                            : QStringLiteral("Período: Todos os períodos")};
    const HeldFilter::Tipo t = m_filtro.tipo;
    out->push_back({chave(ItemsHeld::nomeRelatorio(t), ItemsHeld::tituloRelatorio(t)),
                    ItemsHeld::relatorio(t, rows, linhas)});
    return true;
}

bool ItemsHeldWindow::montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out)
{
    auto rows = std::make_shared<reporting::Linhas>();
    if (!ItemsHeld::le(build, m_filtro, rows.get()))
        return false;
    const HeldFilter::Tipo t = m_filtro.tipo;
    out->titulo = ItemsHeld::tituloPlanilha(t);
    out->filtros = {ItemsHeld::linhaTipo(t), QString()};
    out->cabecalhos = ItemsHeld::cabecalhos(t);
    out->datas = sheet::DateMode::Value;
    out->total = rows->size();
    // Each sheet line is made as it is written and its row let go: the rows are held
    // once, never beside a second list of lines.
    out->proxima = [rows, t, r = 0](QVector<QVariant> &line) mutable {
        if (r >= rows->size())
            return false;
        line = ItemsHeld::linhaPlanilha(t, *rows, r);
        rows->linhas[r++] = report::Values();
        return true;
    };
    return true;
}

} // namespace tav::custody
