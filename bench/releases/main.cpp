// Releases on the benchmark database: TForm130 opened (three paged lists), its
// consumed list prepared for print, TForm148 leaving the employee number and saving
// one request, and one delivery date written from the frame. Medians of 5.
// With --smoke: a tiny database on the test server, one run each.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "data/Db.h"
#include "data/session/Session.h"
#include "deliveries/batch/OwedWindows.h"
#include "deliveries/releases/Releases.h"
#include "deliveries/releases/windows/ReleaseWindows.h"
#include "deliveries/windows/PagedQueryModel.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <cstdio>
#include <vector>

using namespace tav;
using namespace tav::deliveries;

namespace {

using bench::ms;
using bench::print;

// No dialog may wait for a user here: messages are counted, questions answered Yes.
class QuietPrompt final : public Prompt {
public:
    int messages = 0;
    QString last;
    void message(Kind, const QString &text, const QString &) override
    {
        ++messages;
        last = text;
    }
    Button question(const QString &, int, Button, const QString &) override { return Yes; }
    bool getText(const QString &, const QString &, QString *, bool) override { return false; }
    int choose(const QString &, const QString &, const QStringList &, int) override { return -1; }
    void notice(Kind, const QString &, const QString &, int) override {}
};

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    auto [db, p, socket, runs, ok] = app.openRun(QStringLiteral("bench_releases_smoke"), 5, 0.002);
    if (!ok)
        return 2;
    QuietPrompt prompt;
    Prompt::install(&prompt);
    int failures = 0;

    print("releases_open_rows", bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM dideduzov WHERE DataDevolve IS NULL")).toDouble(), "rows");
    print("releases_consumed_rows", bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM dideduzov WHERE DataDevolve IS NOT NULL")).toDouble(), "rows");
    print("releases_request_rows", bench::queryValue(db, QStringLiteral("SELECT COUNT(*) FROM aglibera")).toDouble(), "rows");

    // TForm130 opened: built, shown (its queries reopened) and painted once.
    {
        std::vector<double> v;
        for (int i = 0; i < runs + 1; ++i) {
            QElapsedTimer t;
            t.start();
            auto *w = new ReleasesWindow(db);
            w->show();
            QApplication::processEvents();
            if (i > 0)
                v.push_back(ms(t));
            if (w->model(0)->rowCount() == 0 || w->model(2)->rowCount() == 0)
                ++failures;
            delete w;
        }
        print("releases_tform130_open", bench::median(v), "ms");
    }

    // The owed-items mover over the generator's owed rows (its tools and misc tabs).
    {
        std::vector<double> v;
        for (int i = 0; i < runs + 1; ++i) {
            QElapsedTimer t;
            t.start();
            auto *w = new OwedMoverWindow(db);
            w->show();
            QApplication::processEvents();
            if (i > 0)
                v.push_back(ms(t));
            delete w;
        }
        print("releases_owed_rows", bench::queryValue(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM ferramentasdep) + "
                                                               "(SELECT COUNT(*) FROM epidep) + (SELECT COUNT(*) FROM insumosdep)")).toDouble(), "rows");
        print("releases_tform75_open", bench::median(v), "ms");
    }

    // "Imprimir" on "Entregues": the rows read and the whole report written as PDF.
    {
        QTemporaryDir tmp;
        std::vector<double> v;
        qint64 pages = 0, rows = 0;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            const QVector<Release> list = Releases(db).lista(true);
            report::PreparedReport prep(relatorioLiberacoes(true, list));
            int n = 0;
            if (!report::savePdf(prep, tmp.filePath(QStringLiteral("entregue.pdf")), nullptr, &n))
                ++failures;
            pages = n;
            rows = prep.rowCount(0);
            v.push_back(ms(t));
        }
        print("releases_entregue_report_pdf", bench::median(v), "ms");
        print("releases_entregue_report_rows", double(rows), "rows");
        print("releases_entregue_report_pages", double(pages), "pages");
    }

    // TForm148: leaving the number of an employee with requests, then one request saved.
    const QString mat = bench::queryValue(db, QStringLiteral("SELECT a.matricula FROM aglibera a JOIN empregados e ON e.Matricula = a.matricula "
                                                  "WHERE e.Dt_Demissao IS NULL ORDER BY a.matricula LIMIT 1")).toString();
    const QString epi = bench::queryValue(db, QStringLiteral("SELECT Codigo FROM epi ORDER BY Codigo LIMIT 1")).toString();
    if (mat.isEmpty() || epi.isEmpty()) {
        std::fprintf(stderr, "no request or EPI\n");
        return 2;
    }
    {
        ReleaseRequestWindow w(db);
        w.show();
        QApplication::processEvents();
        std::vector<double> exitTimes, saveTimes;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            w.matricula()->setText(mat);
            w.maskEdit1Exit();
            exitTimes.push_back(ms(t));
            if (w.lista().isEmpty())
                ++failures;
            w.solicitacao();
            w.novo();
            w.codigo()->setText(epi);
            w.hora()->setTime(QTime(23, 59, 50 - i)); // a key of its own per run
            t.restart();
            const bool saved = w.fechaPainel();
            saveTimes.push_back(ms(t));
            if (!saved)
                ++failures;
        }
        print("releases_tform148_employee_exit", bench::median(exitTimes), "ms");
        print("releases_tform148_request_saved", bench::median(saveTimes), "ms");
        db::Query q(db);
        q.run(QStringLiteral("DELETE FROM aglibera WHERE matricula = :m AND Codigo = :c AND Hora >= '23:59:40'"),
              {{"m", mat}, {"c", epi}});
    }

    // The frame: one delivery date written and the lists reopened, then put back.
    {
        ReleasesWindow w(db);
        w.show();
        QApplication::processEvents();
        std::vector<double> v;
        for (int i = 0; i < runs; ++i) {
            const int numero = w.model(0)->value(0, 0).toInt();
            QElapsedTimer t;
            t.start();
            w.editaLiberacao(0);
            w.dataDevolve()->setText(QStringLiteral("19/12/2026"));
            if (!w.fechaEdicao())
                ++failures;
            v.push_back(ms(t));
            Releases(db).registraEntrega(numero, QDate());
        }
        print("releases_tform130_date_written", bench::median(v), "ms");
    }
    print("releases_failures", double(failures + prompt.messages), "count");
    if (prompt.messages)
        std::fprintf(stderr, "last message: %s\n", qPrintable(prompt.last));
    Prompt::install(nullptr);
    app.dropSmoke();
    return failures + prompt.messages == 0 ? 0 : 1;
}
