/*
 * Lists EPI purchases for a period and a storage location, optionally only those with a CA filled
 * in. leFiltros turns the form into m_filtro, and the print and the dataset export each run the
 * same query with it, so both need it to have succeeded first. The print adds headings and a
 * layout, while the export hands over the rows as read.
 */
#include "reports/stock/windows/EpiPurchasesWindow.h"

#include "reports/stock/core/Lists.h"
#include "reports/stock/windows/PurchaseFilters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace tav::stockreports {

using namespace reporting;

EpiPurchasesWindow::EpiPurchasesWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(
        db, quadro(QStringLiteral("TForm138"), {}, QStringLiteral("Exporta para Planilha"), QStringLiteral("Imprime")),
        parent)
{
    QWidget *a = areaFiltros();
    QGridLayout *g = linhaPeriodo(a, QStringLiteral("Compras de"), QStringLiteral("Todas"), &data1, &data2, &todas);

    QStringList valores;
    locais(db, &valores); // a list that fails keeps only its "all" entry
    local = new QComboBox(a);
    local->setObjectName(QStringLiteral("ComboBox1"));
    preencheLista(local, QStringLiteral("Todas as localizações"), valores);
    g->addWidget(new QLabel(QStringLiteral("Localização do item"), a), 1, 0);
    g->addWidget(local, 1, 1);
    somenteComCa = new QCheckBox(QStringLiteral("Somente EPI com campo de CA não vazio"), a);
    somenteComCa->setObjectName(QStringLiteral("CheckBox2"));
    g->addWidget(somenteComCa, 2, 0, 1, 2);
    g->setColumnStretch(1, 1);
}

bool EpiPurchasesWindow::leFiltros()
{
    FiltroEpisAdquiridos f;
    // The "all" entry of this box is worded in the feminine, "Todas as localizações", so
    // valorFiltro is told to look for that form.
    f.localizacao = valorFiltro(local->currentText(), Todos::Feminino);
    f.somenteComCa = somenteComCa->isChecked();
    f.todoPeriodo = todas->isChecked();
    // With "Todas" ticked the dates are not read at all, so blank or invalid fields do not matter.
    // Otherwise either refused date stops here, before m_filtro is replaced.
    if (!f.todoPeriodo && (!leData(data1, &f.de) || !leData(data2, &f.ate)))
        return false;
    m_filtro = f;
    return true;
}

bool EpiPurchasesWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    Linhas rows;
    if (!EpisAdquiridos::monta(build, m_filtro, &rows))
        return false;
    const QString periodo = m_filtro.todoPeriodo ? QStringLiteral("Período: Todos")
                                                 : QStringLiteral("Período: ") + data1->texto() + QStringLiteral(" a ")
                                                       + data2->texto();
    out->push_back({EpisAdquiridos::chave(),
                    EpisAdquiridos::relatorio(rows, periodo, QStringLiteral("Localização: ") + local->currentText())});
    return true;
}

bool EpiPurchasesWindow::montaDataset(ReportBuild &build, DatasetExport *out)
{
    // The query writes straight into the export's own rows, so no layout or heading text is
    // involved.
    if (!EpisAdquiridos::monta(build, m_filtro, &out->linhas))
        return false;
    out->nome = QStringLiteral("TblListagem"); // headed by the eight field names
    return true;
}

} // namespace tav::stockreports
