// Opening a report window on the frame: two period fields, three "all" lists filled
// from the database (managements, supervisors, storage locations) and an item code
// field, shown and painted. Median of several openings after one warm-up, on the
// benchmark database. With --smoke it runs once on a tiny database of the test server.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "shell/reporting/ReportWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QLabel>
#include <cstdio>
#include <vector>

using namespace tav;
using namespace tav::reporting;

namespace {

using bench::ms;

// The lists' statements, fixed in code.
bool list(QSqlDatabase db, const QString &sql, QStringList *out)
{
    // Values are appended to out in the statement's order; when the statement fails, out is left
    // as it was.
    db::Query q(db);
    if (!q.run(sql))
        return false;
    while (q.next())
        *out << q.value(0).toString();
    return true;
}

// A report window with filters and no report behind it: the bench opens it and never prints. The
// constructor runs the three list statements itself, so their time is part of each opening.
class OpenWindow : public ReportWindow {
public:
    explicit OpenWindow(QSqlDatabase db)
        : ReportWindow(db, [] {
              // The lambda is called on the spot because the base class needs the finished spec
              // before this constructor's body runs.
              ReportWindowSpec s;
              s.nomeDesigner = QStringLiteral("TFormBench");
              s.titulo = QStringLiteral("Relação de entregas no período");
              s.numero = 25;
              s.exportacao = Exportacao::Planilha;
              return s;
          }())
    {
        auto *form = new QFormLayout(areaFiltros());
        auto *de = new CampoData(CampoData::Mascara, areaFiltros());
        auto *ate = new CampoData(CampoData::Mascara, areaFiltros());
        CampoData::copiaAoEntrar(de, ate);
        form->addRow(QStringLiteral("Data inicial"), de);
        form->addRow(QStringLiteral("Data final"), ate);
        const struct {
            const char *label, *todos, *sql;
        } lists[] = {
            {"Gerência", "Todas as gerências",
             "SELECT DISTINCT Turma FROM empregados WHERE Turma IS NOT NULL AND Turma <> '' ORDER BY Turma"},
            {"Supervisor", "Todos os Supervisores", "SELECT Supervisores FROM super ORDER BY Supervisores"},
            {"Local de armazenagem", "Todos os estoques", "SELECT Localizacao FROM localizacao ORDER BY Localizacao"},
        };
        for (const auto &l : lists) {
            auto *combo = new QComboBox(areaFiltros());
            combo->setEditable(true);
            QStringList values;
            const bool ok = list(db, QString::fromUtf8(l.sql), &values);
            // A failed statement does not stop the window: ok is handed on with the empty list.
            // The count below is read after the fill, so it covers what the combo really holds,
            // not just values.
            preencheLista(combo, QString::fromUtf8(l.todos), values, ok);
            entries += combo->count();
            form->addRow(QString::fromUtf8(l.label), combo);
        }
        // The written return type keeps the lambda returning a reference; without it the ItemKind
        // would be returned by value.
        auto *codigo = new CampoItem(db, []() -> const ItemKind & { return itemkind::epis(); }, areaFiltros());
        form->addRow(QStringLiteral("Código"), codigo->edit());
        form->addRow(QString(), codigo->nome());
    }
    // This initializer runs before the constructor's body, although it stands below it, so the sum
    // over the combos starts from 0.
    int entries = 0;

protected:
    bool montaRelatorios(ReportBuild &, std::vector<Relatorio> *) override { return false; }
};

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    const auto [none, p, socket, runs, ok] = app.openRun(QStringLiteral("bench_reportframe_smoke"), 9, 0.001, QString());
    if (!ok)
        return 2;
    std::vector<double> open;
    double first = 0;
    int entries = 0;
    {
        // The block makes db go away before app.finish runs; the windows that were given it are
        // already deleted inside the loop.
        QSqlDatabase db = bench::connectPrinted(QStringLiteral("bench"), p);
        if (!db.isOpen())
            return 2;

        // The loop makes runs + 1 openings: with 9 runs, ten windows open and nine are counted.
        for (int i = 0; i <= runs; ++i) { // the first opening warms Qt up and is not counted
            QElapsedTimer t;
            t.start();
            auto *w = new OpenWindow(db);
            w->show();
            QApplication::processEvents();
            const double m = ms(t);
            if (i == 0)
                first = m;
            // A smoke run counts the first opening as well, so the median has a value even when
            // runs is 0.
            if (i > 0 || app.smoke)
                open.push_back(m);
            entries = w->entries;
            // Deleting the window and handling the events left over happen after the time was
            // taken, so neither adds to this opening nor runs into the next.
            delete w;
            QApplication::processEvents();
        }
    }
    std::printf("report_frame_open_ms: %.1f ms\n", bench::median(open));
    std::printf("report_frame_first_open_ms: %.1f ms\n", first);
    std::printf("report_frame_list_entries: %d entries\n", entries);
    return app.finish(0);
}
