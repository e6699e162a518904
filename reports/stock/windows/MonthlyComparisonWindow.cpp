/*
 * Compares the deliveries of one item kind month by month, or shows those of a chosen period, for
 * print or for a spreadsheet. leFiltros gathers the widgets into m_filtro, and monta runs the
 * build from it, filling m_linhas and moving the progress bar. The two output methods call monta
 * first and then lay out m_linhas, the same rows that resultado() exposes.
 */
#include "reports/stock/windows/MonthlyComparisonWindow.h"

#include "platform/Clock.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace tav::stockreports {

using namespace reporting;

MonthlyComparisonWindow::MonthlyComparisonWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db,
                   quadro(QStringLiteral("TForm132"), QStringLiteral("COMPARATIVO MENSAL DE ENTREGAS REALIZADAS"),
                          QStringLiteral("Exporta para Planilha"), QStringLiteral("Imprime")),
                   parent)
{
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);
    tipo = new GrupoOpcoes(QStringLiteral("Tipo"),
                           {QStringLiteral("EPIs"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")},
                           QStringLiteral("RadioGroup1"), a);
    modo = new GrupoOpcoes(QStringLiteral("Modo"),
                           {QStringLiteral("Compara últimos 6 (seis) meses"),
                            QStringLiteral("Mostra entregas do período selecionado")},
                           QStringLiteral("RadioGroup2"), a);
    g->addWidget(tipo, 0, 0, 2, 1);
    g->addWidget(modo, 0, 1, 1, 2);

    // The period is not checked: a blank date reads as day zero.
    g->addLayout(linhaDatas(a, &data1, &data2, {.diaZero = true}), 1, 1, 1, 2);

    auto *lt = new QHBoxLayout;
    tipoMaterial = new QComboBox(a);
    tipoMaterial->setObjectName(QStringLiteral("ComboBox2"));
    tipoMaterial->setEditable(true);
    // Typed text is accepted and used as the filter, but NoInsert keeps Enter from adding it to
    // the list.
    tipoMaterial->setInsertPolicy(QComboBox::NoInsert);
    tipoMaterial->setMinimumWidth(240);
    lt->addWidget(new QLabel(QStringLiteral("Tipo de material"), a));
    lt->addWidget(tipoMaterial);
    lt->addStretch(1);
    g->addLayout(lt, 2, 0, 1, 3);

    ordem = new GrupoOpcoes(QStringLiteral("Ordenar por..."), {QStringLiteral("Código"), QStringLiteral("Nome do item")},
                            QStringLiteral("RadioGroup3"), a, true);
    g->addWidget(ordem, 3, 0);
    requisicoes = new QCheckBox(QStringLiteral("Mostra requisições p/ cada item (caso existam)."), a);
    requisicoes->setObjectName(QStringLiteral("CheckBox1"));
    g->addWidget(requisicoes, 3, 1, 1, 2);
    progresso = new QProgressBar(a);
    progresso->setObjectName(QStringLiteral("ProgressBar1"));
    progresso->setValue(0);
    g->addWidget(progresso, 4, 0, 1, 3);
    g->setColumnStretch(2, 1);

    preencheLista(tipoMaterial, QStringLiteral("Todos os tipos de material"), ComparativoMensal::tiposMaterial(db));
    // The dates start switched off by hand because the handler below waits for a click; only
    // option 1, the selected period, turns them on.
    data1->setEnabled(false);
    data2->setEnabled(false);
    connect(modo, &GrupoOpcoes::clicado, this, [this](int i) {
        data1->setEnabled(i == 1);
        data2->setEnabled(i == 1);
    });
    resize(640, 320);
}

bool MonthlyComparisonWindow::leFiltros()
{
    // Everything is collected in a local, so a refused date leaves the previous m_filtro whole.
    ComparativoMensal::Filtro f;
    const int k = tipo->escolhido();
    f.kind = &tipoEpiPrimeiro(k);
    // Only index 1 selects the period; any other value falls back to six months, and then the date
    // fields are not parsed below.
    f.modo = modo->escolhido() == 1 ? ComparativoMensal::Periodo : ComparativoMensal::SeisMeses;
    f.tipoMaterial = tipoMaterial->currentText();
    f.hoje = today();
    f.porNome = ordem->escolhido() == 1;
    f.requisicoes = requisicoes->isChecked();
    // An impossible date is still refused.
    if (f.modo == ComparativoMensal::Periodo && (!leData(data1, &f.de) || !leData(data2, &f.ate)))
        return false;
    m_filtro = f;
    return true;
}

bool MonthlyComparisonWindow::monta(ReportBuild &build)
{
    // Without this the bar would still show where the last build ended until the first progress
    // call.
    progresso->setValue(0);
    return ComparativoMensal::monta(build, m_filtro, &m_linhas, [this](int valor, int maximo) {
        // The maximum goes first, since QProgressBar ignores a value outside its range: 150 would
        // be lost while the old maximum was 100. A maximo of 0 is raised to 1, as a range of 0 to
        // 0 would show a busy indicator.
        progresso->setMaximum(std::max(maximo, 1));
        progresso->setValue(valor);
        // Let the bar repaint, not the user act, while the build's snapshot is open.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

bool MonthlyComparisonWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    if (!monta(build))
        return false;
    // The date texts are passed in six-month mode too; m_filtro carries the mode that tells the
    // layout which case it has.
    out->push_back({ComparativoMensal::chave(m_filtro.modo),
                    ComparativoMensal::relatorio(m_linhas, m_filtro, data1->texto(), data2->texto())});
    return true;
}

bool MonthlyComparisonWindow::montaPlanilha(ReportBuild &build, PlanilhaExport *out)
{
    // The sheet never carries the requisitions.
    m_filtro.requisicoes = false;
    // monta reads m_filtro, so the flag has to be cleared before this call. It stays cleared until
    // leFiltros next reads the check box.
    if (!monta(build))
        return false;
    ComparativoMensal::planilha(m_linhas, m_filtro, data1->texto(), data2->texto(), out);
    return true;
}

} // namespace tav::stockreports
