/*
 * Asks for a period or a single date and reports item movements or the stock position it gives, as
 * a print or a spreadsheet. leFiltros validates the form and saves two things together: m_filtro
 * for the query and m_textos for headings and optional columns. Both outputs then go through
 * monta, which queries the rows again each time, so leFiltros has to have succeeded first. What a
 * print leaves for a later export is the m_porNome flag, not the rows.
 */
#include "reports/stock/windows/EntradasSaidasWindow.h"

#include "platform/Prompt.h"
#include "reports/stock/core/Lists.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace tav::stockreports {

using namespace reporting;

EntradasSaidasWindow::EntradasSaidasWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, quadro(QStringLiteral("TForm94"), {}, QStringLiteral("Exporta para Planilha")), parent)
{
    auto *g = new QGridLayout(areaFiltros());
    QWidget *a = areaFiltros();
    // The position of the options carries meaning: mudaModo and leFiltros treat index 0 as the
    // period and index 1 as the position on a date.
    modo = new GrupoOpcoes(QStringLiteral("Tipo de relação"),
                           {QStringLiteral("Movimentação no período"), QStringLiteral("Posição na data informada")},
                           QStringLiteral("RadioGroup2"), a);
    g->addWidget(modo, 0, 0, 1, 4);

    // linhaDatas creates the labels and hands them back through the pointers, so they can be named
    // only after this call.
    g->addLayout(linhaDatas(a, &data1, &data2, {.rotuloDe = &rotulo1, .rotuloEntre = &rotulo2}), 1, 0, 1, 4);
    rotulo1->setObjectName(QStringLiteral("Label1"));
    rotulo2->setObjectName(QStringLiteral("Label2"));

    tipoItem = new GrupoOpcoes(QStringLiteral("Tipo de item"),
                               {QStringLiteral("EPI"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")},
                               QStringLiteral("RadioGroup1"), a, true);
    g->addWidget(tipoItem, 2, 0, 1, 4);

    local = listaLocais(db, g, a, 3,
                        {QStringLiteral("Local de armazenagem"), QStringLiteral("ComboBox2"),
                         QStringLiteral("Todos os estoques"), true, 3});
    tipoMaterial = listaTiposMaterial(
        db, g, a, 4,
        {QStringLiteral("Tipo de material"), QStringLiteral("ComboBox1"), QStringLiteral("Todos os tipos"), true, 3});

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
        // Works one way only: unticking this box leaves the difference column on, and the user can
        // still turn that column off separately.
        if (on)
            mostraDiferenca->setChecked(true);
    });
}

// The first date field serves both modes, as the start of the period or as the position date, so
// only its label changes. The second field and its label are hidden when a single date is enough.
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
    // Blank fields are tested before the dates are parsed, so that each mode can name what is
    // missing in its own words.
    if (!f.posicao && (data1->vazio() || data2->vazio())) {
        warn(QStringLiteral("Entre com o período!"));
        return false;
    }
    if (f.posicao && data1->vazio()) {
        warn(QStringLiteral("Entre com a data para a posição!"));
        return false;
    }
    // In position mode the hidden second field is not read, so leftover text in it cannot block
    // the report, and f.ate stays as constructed.
    if (!leData(data1, &f.de) || (!f.posicao && !leData(data2, &f.ate)))
        return false;
    // Chosen by position, with EPI first here, unlike the deliveries window, where tools come
    // first. The filter keeps only the address of the kind.
    f.kind = &tipoEpiPrimeiro(tipoItem->escolhido());
    f.local = valorFiltro(local->currentText());
    f.tipoMaterial = valorFiltro(tipoMaterial->currentText());
    f.somenteComMovimento = somenteMovimento->isChecked();
    f.diferenca = mostraDiferenca->isChecked();
    m_filtro = f;

    TextosEntradasSaidas t;
    // The headings take the captions as shown, "all" entries included, while the filter above
    // takes the same boxes through valorFiltro.
    t.tipo = tipoMaterial->currentText();
    t.estoque = local->currentText();
    t.periodo = f.posicao ? QStringLiteral("Posição em: ") + data1->texto()
                          : QStringLiteral("Período: ") + data1->texto() + QStringLiteral(" a ") + data2->texto();
    // The value column goes only into the texts, whereas the difference goes into both the filter
    // and the texts.
    t.valor = mostraValor->isChecked();
    t.diferenca = f.diferenca;
    m_textos = t;
    return true;
}

// The shared path of print and export. The notice depends on what the query returned; the
// incompatible rows are picked out afterwards, from the rows already in memory.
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
    // Set only after a successful read, and nothing in this class sets it back, so every later
    // export from this window is sorted by name too.
    m_porNome = true;
    const ItemKind &kind = *m_filtro.kind;
    out->push_back({EntradasSaidas::chave(kind), EntradasSaidas::relatorio(rows, kind, m_textos)});
    return true;
}

bool EntradasSaidasWindow::montaPlanilha(ReportBuild &build, PlanilhaExport *out)
{
    // The rows are local and queried afresh, so the order of an earlier print is not in them and
    // has to be made again by sorting.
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
