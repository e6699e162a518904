/*
 * Lists stock items of one kind as a printed report or an exported dataset, in two windows: one
 * for extra entries in a period, one for useful life by material type. In each, a private monta
 * fetches the rows for both the print and the export method, so the two outputs share one query.
 * The extra entries window works from members that leFiltros fills, so leFiltros has to run before
 * either build; the useful life window reads its widgets while building.
 */
#include "reports/stock/windows/ItemListWindows.h"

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

namespace {
// The position in this list is the number that escolhido() hands to tipoEpiPrimeiro, and
// montaRelatorios tests for 1 and 2 by hand, so a reordering has to be matched there.
const QStringList &tipos()
{
    static const QStringList t{QStringLiteral("EPI"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")};
    return t;
}
const Lista kTiposMaterial{QStringLiteral("Tipo de material"), QStringLiteral("ComboBox1"),
                           QStringLiteral("Todos os tipos de material"), true};
ReportWindowSpec specExcel(const char *nome)
{
    return quadro(QString::fromLatin1(nome), {}, QStringLiteral("Exporta p/ Excel"));
}
} // namespace

// ---- extra entries ---------------------------------------------------------------

ExtraEntriesWindow::ExtraEntriesWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, specExcel("TForm170"), parent)
{
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);
    tipo = new GrupoOpcoes(QStringLiteral("Tipo de item pra relação ..."), tipos(), QStringLiteral("RadioGroup1"), a, true);
    g->addWidget(tipo, 0, 0, 1, 5);
    gradeDatas(g, 1, a, &data1, &data2);
    g->setColumnStretch(4, 1);
}

// A missing date still returns true and sets m_vazio; m_de and m_ate then keep their earlier
// values, which monta does not read in that case.
bool ExtraEntriesWindow::leFiltros()
{
    m_kind = &tipoEpiPrimeiro(tipo->escolhido());
    m_vazio = data1->vazio() || data2->vazio();
    if (m_vazio) {
        // The empty list is still printed and exported.
        warn(QStringLiteral("Informe o período!"));
        return true;
    }
    return leData(data1, &m_de) && leData(data2, &m_ate);
}

// The test of m_vazio comes first, so without a period no statement runs, m_kind is not
// dereferenced and the result is an empty list that counts as success.
bool ExtraEntriesWindow::monta(ReportBuild &build, Linhas *out)
{
    *out = Linhas();
    return m_vazio || EntradasExtras::monta(build, *m_kind, m_de, m_ate, out);
}

bool ExtraEntriesWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    Linhas rows;
    if (!monta(build, &rows))
        return false;
    const int i = tipo->escolhido();
    const QString linhaTipo = i == 1 ? QStringLiteral("Tipo do item: Ferramenta")
                              : i == 2 ? QStringLiteral("Tipo do item: Itens Diversos")
                                       : QStringLiteral("Tipo do item: EPI");
    const QString periodo = QStringLiteral("Período de ") + data1->texto() + QStringLiteral(" a ") + data2->texto();
    out->push_back({EntradasExtras::chave(), EntradasExtras::relatorio(rows, linhaTipo, periodo)});
    return true;
}

bool ExtraEntriesWindow::montaDataset(ReportBuild &build, DatasetExport *out)
{
    if (!monta(build, &out->linhas))
        return false;
    out->nome = QStringLiteral("tblRetorno");
    out->campos = EntradasExtras::camposExportacao();
    // Without a period the rows carry no field names, so they are taken from the export columns;
    // the empty dataset then still has its columns.
    if (out->linhas.campos.isEmpty())
        for (const CampoDataset &c : out->campos)
            out->linhas.campos << c.nome;
    return true;
}

// ---- useful life -------------------------------------------------------------------

UsefulLifeWindow::UsefulLifeWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, specExcel("TForm172"), parent)
{
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);
    tipo = new GrupoOpcoes(QStringLiteral("Tipo de item pra relação ..."), tipos(), QStringLiteral("RadioGroup1"), a, true);
    g->addWidget(tipo, 0, 0, 1, 2);
    tipoMaterial = listaTiposMaterial(db, g, a, 1, kTiposMaterial);
    maiorQueZero = new QCheckBox(QStringLiteral("Somente com vida útil maior que 0"), a);
    maiorQueZero->setObjectName(QStringLiteral("CheckBox1"));
    g->addWidget(maiorQueZero, 2, 0, 1, 2);
    g->setColumnStretch(1, 1);
}

// The kind, material type and check box are read at this moment, so no leFiltros is needed here.
bool UsefulLifeWindow::monta(ReportBuild &build, Linhas *out)
{
    return VidaUtil::monta(build, tipoEpiPrimeiro(tipo->escolhido()), valorFiltro(tipoMaterial->currentText()),
                           maiorQueZero->isChecked(), out);
}

bool UsefulLifeWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    Linhas rows;
    if (!monta(build, &rows))
        return false;
    out->push_back({VidaUtil::chave(), VidaUtil::relatorio(rows, tipoMaterial->currentText())});
    return true;
}

bool UsefulLifeWindow::montaDataset(ReportBuild &build, DatasetExport *out)
{
    if (!monta(build, &out->linhas))
        return false;
    out->nome = QStringLiteral("qVida");
    return true;
}

} // namespace tav::stockreports
