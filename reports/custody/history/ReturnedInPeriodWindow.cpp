/*
 * Shows the returns of a period in one tab per kind and prints them as one report. filtra is the
 * single way to refresh: it reads both dates, keeps them as the period shown and gives each tab
 * its statement. The constructor, a click on a date, the end of its editing and a print with both
 * dates filled go through it. The print reads the rows again for the kept period instead of taking
 * them from the tabs' models.
 */
#include "reports/custody/history/ReturnedInPeriodWindow.h"

#include "data/view/GridLook.h"
#include "deliveries/windows/PagedQueryModel.h"
#include "platform/Clock.h"
#include "platform/report/Format.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>

namespace tav::custody {
namespace {

// The tabs read as the print does: the time in hours and minutes, the voucher value
// as money.
class CelulaDelegate : public QStyledItemDelegate {
public:
    enum Tipo { Hora, Dinheiro };
    CelulaDelegate(Tipo t, QObject *parent) : QStyledItemDelegate(parent), m_tipo(t) {}
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (m_tipo == Hora)
            return QStyledItemDelegate::displayText(grid::shortTime(value), locale);
        // A null value falls through to the default display and stays blank instead of reading as
        // a zero amount.
        if (m_tipo == Dinheiro && !value.isNull() && value.canConvert<double>())
            return report::formatMoney(value.toDouble());
        return QStyledItemDelegate::displayText(value, locale);
    }

private:
    Tipo m_tipo;
};

} // namespace

ReturnedInPeriodWindow::ReturnedInPeriodWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, desenho(QStringLiteral("TForm135"),
                              QStringLiteral("Consulta e Relação de Itens Devolvidos no Período"),
                              QStringLiteral("Relação de Itens Devolvidos no Período"), 135,
                              reporting::FonteLogo::Empresa), parent)
{
    auto *g = new QGridLayout(areaFiltros());
    g->addWidget(new QLabel(QStringLiteral("Período da consulta"), areaFiltros()), 0, 0);
    criaDatas(areaFiltros(), &m_de, &m_ate);
    g->addWidget(m_de, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("a"), areaFiltros()), 0, 2);
    g->addWidget(m_ate, 0, 3);
    g->setColumnStretch(4, 1);
    m_abas = new QTabWidget(areaFiltros());
    m_abas->setObjectName(QStringLiteral("PageControl1"));
    for (int t = 0; t < ReturnedInPeriod::kTipos; ++t) {
        // Each list belongs to the window and each delegate to its view through the parent
        // argument, because a view takes ownership of neither.
        m_listas[t] = new deliveries::PagedQueryModel(db, 100, this);
        auto *v = new QTableView(m_abas);
        v->setModel(m_listas[t]);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setAlternatingRowColors(true);
        const QStringList titulos = ReturnedInPeriod::titulosGrade(ReturnedInPeriod::Tipo(t));
        for (int i = 0; i < titulos.size(); ++i)
            m_listas[t]->setHeaderData(i, Qt::Horizontal, titulos.at(i));
        grid::apply(v, {.stretchColumn = 5});
        v->setItemDelegateForColumn(ReturnedInPeriod::kColunaHora, new CelulaDelegate(CelulaDelegate::Hora, v));
        v->setItemDelegateForColumn(ReturnedInPeriod::kColunaValorVale, new CelulaDelegate(CelulaDelegate::Dinheiro, v));
        m_abas->addTab(v, ReturnedInPeriod::aba(ReturnedInPeriod::Tipo(t)));
    }
    g->addWidget(m_abas, 1, 0, 1, 5);
    g->setRowStretch(1, 1);
    resize(1000, 600);

    // Both fields start at today, and the explicit call at the end makes the first refresh, so the
    // tabs have their statements when the window opens.
    const QDate hoje = tav::today();
    m_de->setData(hoje);
    m_ate->setData(hoje);
    for (reporting::CampoData *d : {m_de, m_ate}) {
        connect(d, &QLineEdit::editingFinished, this, &ReturnedInPeriodWindow::filtra);
        d->installEventFilter(this);
    }
    filtra();
}

bool ReturnedInPeriodWindow::eventFilter(QObject *o, QEvent *e)
{
    // The click is only observed: whatever filtra answers, the event goes on to the base class, so
    // the field is not robbed of its mouse press.
    if (e->type() == QEvent::MouseButtonPress && (o == m_de || o == m_ate))
        filtra();
    return ReportWindow::eventFilter(o, e);
}

bool ReturnedInPeriodWindow::filtra()
{
    if (m_de->vazio() || m_ate->vazio())
        return false;
    // Both dates are read into locals first, so a refused one leaves the kept period and the tabs
    // as they were.
    QDate de, ate;
    if (!leData(m_de, &de) || !leData(m_ate, &ate))
        return false;
    ++m_refreshes;
    m_inicio = de;
    m_fim = ate;
    m_temPeriodo = true;
    for (int t = 0; t < ReturnedInPeriod::kTipos; ++t) {
        const MiscQuery q = ReturnedInPeriod::query(ReturnedInPeriod::Tipo(t), de, ate);
        // A failing list stays empty, as its tab shows.
        m_listas[t]->setQuery({q.sql, q.binds});
    }
    return true;
}

bool ReturnedInPeriodWindow::leFiltros()
{
    // The print shows the period the tabs hold, refreshed first when both dates are filled;
    // a filled date that is no date stops it rather than heading the old period with it.
    if (!m_de->vazio() && !m_ate->vazio())
        return filtra();
    // With a blank date the print goes by the last period accepted; if there was none, it stops
    // here.
    return m_temPeriodo;
}

bool ReturnedInPeriodWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    std::array<reporting::Linhas, ReturnedInPeriod::kTipos> rows;
    // The first list that cannot be read ends the build, so no report lacking a kind is handed
    // out.
    if (!ReturnedInPeriod::le(build, m_inicio, m_fim, &rows))
        return false;
    const QString periodo = QStringLiteral("Período : ") + m_de->texto() + QStringLiteral(" a ") + m_ate->texto();
    out->push_back({chave(QStringLiteral("Relato"), QStringLiteral("RELAÇÃO DE ITENS DEVOLVIDOS NO PERÍODO")),
                    ReturnedInPeriod::relatorio(rows, periodo)});
    return true;
}

} // namespace tav::custody
