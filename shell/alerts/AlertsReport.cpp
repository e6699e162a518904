/*
 * Turns the alert table into a printed report and a workbook. Both are described first and filled
 * by pulling one row at a time, AlertRows feeding the report and the next function feeding the
 * workbook. The rows are read straight from the table in its view order and not copied beforehand,
 * so the table must outlive the reading and stay unchanged during it. previewAlerts() and
 * exportAlerts() add the database side, such as the company name, and start the output.
 */
#include "shell/alerts/AlertsReport.h"

#include "platform/Days.h"
#include "shell/alerts/AlertTable.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/session/Session.h"

namespace tav::alerts {
namespace {

// The table's rows in its current order, as the report reads them.
class AlertRows final : public report::RowSource {
public:
    explicit AlertRows(const AlertTable &t) : m_t(t) {}
    QStringList fields() const override
    {
        // These names and the cols array in next() are matched by position, so both must change
        // together, along with the count of 9.
        return {QStringLiteral("Matricula"), QStringLiteral("Empregado"), QStringLiteral("Codigo"),
                QStringLiteral("Tipo"), QStringLiteral("Nome"), QStringLiteral("Data"),
                QStringLiteral("VidaUtil"), QStringLiteral("DtDevolver"), QStringLiteral("Observacao")};
    }
    bool next(report::Values &row) override
    {
        if (m_row >= m_t.size())
            return false;
        static const int cols[] = {AlertTable::Matricula, AlertTable::Empregado, AlertTable::Codigo,
                                   AlertTable::Tipo, AlertTable::Nome, AlertTable::Data,
                                   AlertTable::VidaUtil, AlertTable::DtDevolver, AlertTable::Observacao};
        row.resize(9);
        for (int i = 0; i < 9; ++i)
            row[i] = m_t.value(m_row, cols[i]);
        // The position is not rewound, so one AlertRows serves a single pass; another pass needs a
        // new one.
        ++m_row;
        return true;
    }

private:
    const AlertTable &m_t;
    int m_row = 0;
};

} // namespace

report::Report alertsReport(const AlertTable &table, const report::HeaderBlock &header)
{
    using report::Align;
    using report::Format;
    report::Report r;
    r.name = QString::fromLatin1(kAlertsReportName);
    r.orientation = QPageLayout::Landscape;
    // The side margins leave 297 - 20 - 6.35 = 270.65 mm on A4 landscape, and the last column
    // below ends at 180 + 90 = 270, so widening one column means narrowing another.
    r.marginsMm = QMarginsF(20, 6.35, 6.35, 6.35);
    r.header = header;
    report::Section &s = r.addSection(std::make_shared<AlertRows>(table));
    // The printed heading "Nome" belongs to the employee, which is why the item's name is called
    // "Item" in the CSV rows.
    s.field(QStringLiteral("Matrícula"), QStringLiteral("Matricula"), 0, 16)
        .field(QStringLiteral("Nome"), QStringLiteral("Empregado"), 16, 48)
        .field(QStringLiteral("Código"), QStringLiteral("Codigo"), 64, 16)
        .column(QStringLiteral("Item"), 80, 50)
        .cell(QStringLiteral("Tipo"), 80, 5)
        .cell(QStringLiteral("Nome"), 85, 45)
        .field(QStringLiteral("Dt Entrega"), QStringLiteral("Data"), 131, 17, Align::Left, Format::Date)
        .field(QStringLiteral("V.U."), QStringLiteral("VidaUtil"), 148, 9, Align::Right, Format::Integer)
        .field(QStringLiteral("Dt Devolver"), QStringLiteral("DtDevolver"), 160, 19, Align::Left, Format::Date)
        .field(QStringLiteral("Observação"), QStringLiteral("Observacao"), 180, 90);
    // The item's kind and name stand under one heading; both go to the CSV rows.
    for (report::Cell &c : s.cells)
        if (c.csvName.isEmpty())
            c.csvName = c.field == QLatin1String("Nome") ? QStringLiteral("Item") : c.field;
    // The last cell is Observacao, the longest text; a field added after it would take over the
    // wrapping.
    s.cells.back().wrap = true;
    return r;
}

sheet::ExportTable alertsExport(const AlertTable &table, const QString &company)
{
    sheet::ExportTable e;
    e.title.company = company;
    // The title holds accented letters in UTF-8, which fromLatin1() would garble.
    e.title.title = QString::fromUtf8(kAlertsReportTitle);
    e.title.filters = {QString()}; // row 4 stays empty
    e.headings = {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Tipo"),
                  QStringLiteral("Data"), QStringLiteral("Validade CA"), QStringLiteral("Dt devolver"),
                  QStringLiteral("Vida útil"), QStringLiteral("Tempo"), QStringLiteral("Matrícula"),
                  QStringLiteral("Nome"), QStringLiteral("Observação")};
    e.dates = sheet::DateMode::Value; // dates are date cells, as in every other export
    e.sheetName = QStringLiteral("Alertas");
    // The counter is shared so that copies of the next function continue from the same row instead
    // of each starting at 0.
    auto row = std::make_shared<int>(0);
    const AlertTable *t = &table;
    e.next = [t, row](QVector<QVariant> &v) {
        if (*row >= t->size())
            return false;
        const int r = (*row)++;
        // The order matches the headings above, and the 11 below is the length of both lists.
        static const int cols[] = {AlertTable::Codigo, AlertTable::Nome, AlertTable::Tipo,
                                   AlertTable::Data, AlertTable::Dataca, AlertTable::DtDevolver,
                                   AlertTable::VidaUtil, AlertTable::Tempo, AlertTable::Matricula,
                                   AlertTable::Empregado, AlertTable::Observacao};
        v.resize(11);
        for (int i = 0; i < 11; ++i) {
            // value() already gives null for invalid dates, so the check that follows catches
            // valid dates that count as empty.
            QVariant x = t->value(r, cols[i]);
            // The empty date stays a blank cell; any other is a date cell.
            if (x.typeId() == QMetaType::QDate && isEmptyDate(x.toDate()))
                x = QVariant();
            v[i] = x;
        }
        return true;
    };
    return e;
}

void previewAlerts(QSqlDatabase db, const AlertTable &table, QWidget *parent)
{
    // The header block goes in empty; the window number, report name and default title travel in
    // the key.
    reporting::ReportKey key;
    key.numero = kAlertsWindowNumber;
    key.nome = QString::fromLatin1(kAlertsReportName);
    key.tituloPadrao = QString::fromUtf8(kAlertsReportTitle);
    reporting::previewRelatorio(db, session(), key, alertsReport(table, {}), parent);
}

void exportAlerts(QSqlDatabase db, const AlertTable &table)
{
    // Rows are fetched from the table while the workbook is written, in the order the grid shows.
    sheet::exportaPlanilha(alertsExport(table, reporting::carregaEmpresa(db).nome));
}

} // namespace tav::alerts
