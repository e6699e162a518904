// Credential checks: the look-up of an employee signature code among all employees
// (one fast salted hash per employee) and one argon2id password check at login.
// Runs on a fresh database of the test server (TAVELMOR_TEST_DBDIR); --smoke uses
// 200 employees, otherwise 10,000; medians of 5 runs.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "shell/login/Credential.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tav;

namespace {
using bench::median;
using bench::ms;
} // namespace

int main(int argc, char **argv)
{
    bench::Program<QCoreApplication> app(argc, argv);
    const bool smoke = app.smoke;
    const int employees = smoke ? 200 : 10000;
    const int runs = smoke ? 1 : 5;
    if (!credential::init())
        return 1;
    test::TestDatabase tdb(QStringLiteral("bench"));
    if (!tdb.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(tdb.error()));
        return 1;
    }
    db::Query ins(tdb.db());
    ins.prepare(QStringLiteral("INSERT INTO empregados (Matricula, Empresa, AssinaturaDigital) VALUES (:m, 'Matriz', :a)"));
    QVariantList ms_, as;
    for (int i = 0; i < employees; ++i) {
        ms_ << QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
        as << credential::hashSignature(QString::number(1000 + i)); // short numeric codes
    }
    ins.bindValue(QStringLiteral(":m"), ms_);
    ins.bindValue(QStringLiteral(":a"), as);
    if (!ins.execBatch()) {
        std::fprintf(stderr, "%s\n", qPrintable(ins.lastError().text()));
        return 1;
    }

    std::vector<double> lookups, logins;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const QStringList found = credential::empregadosComAssinatura(tdb.db(), QString::number(1000 + employees / 2));
        lookups.push_back(ms(t));
        if (found.size() != 1)
            return 2;
    }
    const QString hash = credential::hashPassword(QStringLiteral("Senha forte 1"));
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        if (!credential::matches(hash, QStringLiteral("Senha forte 1")))
            return 3;
        logins.push_back(ms(t));
    }
    std::printf("signature_lookup_%d_employees: %.1f ms\n", employees, median(lookups));
    std::printf("password_check_argon2id: %.1f ms\n", median(logins));
    return 0;
}
