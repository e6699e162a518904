#include "reports/stock/windows/EntradasSaidasWindow.h"

#include "platform/Prompt.h"
#include "reports/stock/core/Lists.h"
#include "reports/stock/windows/StockReportWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace tav::stockreports {

using namespace reporting;

namespace {
const ItemKind &kindOf(int i)
{
    return i == 1 ? itemkind::tools() : i == 2 ? itemkind::miscellaneous() : itemkind::epis();
}
} // namespace

EntradasSaidasWindow::EntradasSaidasWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, [] {
          ReportWindowSpec s = ReportWindowSpec::padrao(QStringLiteral("TForm94"));
          s.rotuloExporta = QStringLiteral("Exporta para Planilha");
          return s;
      }(), parent)
{
    auto *g = new QGridLayout(areaFiltros());
    QWidget *a = areaFiltros();
    modo = new GrupoOpcoes(QStringLiteral("Tipo de relação"),
                           {QStringLiteral("Movimentação no período"), QStringLiteral("Posição na data informada")},
                           QStringLiteral("RadioGroup2"), a);
    g->addWidget(modo, 0, 0, 1, 4);

    rotulo1 = new QLabel(QStringLiteral("Período"), a);
    rotulo1->setObjectName(QStringLiteral("Label1"));
    data1 = new CampoData(CampoData::Mascara, a);
    data1->setObjectName(QStringLiteral("DateEdit1"));
    rotulo2 = new QLabel(QStringLiteral("a"), a);
    rotulo2->setObjectName(QStringLiteral("Label2"));
    data2 = new CampoData(CampoData::Mascara, a);
    data2->setObjectName(QStringLiteral("DateEdit2"));
    auto *datas = new QHBoxLayout;
    datas->addWidget(rotulo1);
    datas->addWidget(data1);
    datas->addWidget(rotulo2);
    datas->addWidget(data2);
    datas->addStretch(1);
    g->addLayout(datas, 1, 0, 1, 4);

    tipoItem = new GrupoOpcoes(QStringLiteral("Tipo de item"),
                               {QStringLiteral("EPI"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")},
                               QStringLiteral("RadioGroup1"), a, true);
    g->addWidget(tipoItem, 2, 0, 1, 4);

    QStringList valores;
    bool ok = locais(db, &valores);
    local = new QComboBox(a);
    local->setObjectName(QStringLiteral("ComboBox2"));
    local->setEditable(true);
    preencheLista(local, QStringLiteral("Todos os estoques"), valores, ok);
    g->addWidget(new QLabel(QStringLiteral("Local de armazenagem"), a), 3, 0);
    g->addWidget(local, 3, 1, 1, 3);

    ok = tiposMaterial(db, &valores);
    tipoMaterial = new QComboBox(a);
    tipoMaterial->setObjectName(QStringLiteral("ComboBox1"));
    tipoMaterial->setEditable(true);
    preencheLista(tipoMaterial, QStringLiteral("Todos os tipos"), valores, ok);
    g->addWidget(new QLabel(QStringLiteral("Tipo de material"), a), 4, 0);
    g->addWidget(tipoMaterial, 4, 1, 1, 3);

    auto box = [a](const QString &text, const QString &name, bool on) {
        auto *c = new QCheckBox(text, a);
        c->setObjectName(name);
        c->setChecked(on);
        return c;
    };
    somenteMovimento = box(QStringLiteral("Somente itens com movimentação"), QStringLiteral("CheckBox1"), true);
    mostraValor = box(QStringLiteral("Mostra coluna com valor total em estoque"), QStringLiteral("CheckBox3"), false);
    mostraDiferenca = box(QStringLiteral("Mostra coluna com diferença do estoque atual"), QStringLiteral("CheckBox2"), false);
    somenteIncompativel = box(QStringLiteral("Mostra somente estoque incompatível"), QStringLiteral("CheckBox4"), false);
    g->addWidget(somenteMovimento, 5, 0, 1, 4);
    g->addWidget(mostraValor, 6, 0, 1, 4);
    g->addWidget(mostraDiferenca, 7, 0, 1, 4);
    g->addWidget(somenteIncompativel, 8, 0, 1, 4);
    g->setColumnStretch(3, 1);

    connect(modo, &GrupoOpcoes::clicado, this, [this] { mudaModo(); });
    // Only incompatible rows need the difference.
    connect(somenteIncompativel, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            mostraDiferenca->setChecked(true);
    });
}

void EntradasSaidasWindow::mudaModo()
{
    const bool periodo = modo->escolhido() == 0;
    rotulo1->setText(periodo ? QStringLiteral("Período") : QStringLiteral("Posição em"));
    rotulo2->setVisible(periodo);
    data2->setVisible(periodo);
}

bool EntradasSaidasWindow::leFiltros()
{
    FiltroEntradasSaidas f;
    f.posicao = modo->escolhido() == 1;
    if (!f.posicao && (data1->vazio() || data2->vazio())) {
        warn(QStringLiteral("Entre com o período!"));
        return false;
    }
    if (f.posicao && data1->vazio()) {
        warn(QStringLiteral("Entre com a data para a posição!"));
        return false;
    }
    if (!leData(data1, &f.de) || (!f.posicao && !leData(data2, &f.ate)))
        return false;
    f.kind = &kindOf(tipoItem->escolhido());
    f.local = valorFiltro(local->currentText());
    f.tipoMaterial = valorFiltro(tipoMaterial->currentText());
    f.somenteComMovimento = somenteMovimento->isChecked();
    f.diferenca = mostraDiferenca->isChecked();
    m_filtro = f;

    TextosEntradasSaidas t;
    t.tipo = tipoMaterial->currentText();
    t.estoque = local->currentText();
    t.periodo = f.posicao ? QStringLiteral("Posição em: ") + data1->texto()
                          : QStringLiteral("Período: ") + data1->texto() + QStringLiteral(" a ") + data2->texto();
    t.valor = mostraValor->isChecked();
    t.diferenca = f.diferenca;
    m_textos = t;
    return true;
}

bool EntradasSaidasWindow::monta(ReportBuild &build, QVector<LinhaEntradasSaidas> *rows)
{
    if (!EntradasSaidas::monta(build, m_filtro, rows))
        return false;
    if (rows->isEmpty()) {
        avisoAposMontagem(QStringLiteral("Nenhum item com movimentação no período"));
        return false;
    }
    if (somenteIncompativel->isChecked())
        EntradasSaidas::somenteIncompativeis(rows);
    return true;
}

bool EntradasSaidasWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    QVector<LinhaEntradasSaidas> rows;
    if (!monta(build, &rows))
        return false;
    EntradasSaidas::ordenaPorNome(&rows);
    m_porNome = true;
    const ItemKind &kind = *m_filtro.kind;
    out->push_back({EntradasSaidas::chave(kind), EntradasSaidas::relatorio(rows, kind, m_textos)});
    return true;
}

bool EntradasSaidasWindow::montaPlanilha(ReportBuild &build, PlanilhaExport *out)
{
    QVector<LinhaEntradasSaidas> rows;
    if (!monta(build, &rows))
        return false;
    // The export keeps the order the result table has: by name once a print sorted it.
    if (m_porNome)
        EntradasSaidas::ordenaPorNome(&rows);
    EntradasSaidas::planilha(rows, *m_filtro.kind, m_textos, out);
    return true;
}

} // namespace tav::stockreports
