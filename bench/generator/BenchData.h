#pragma once
// Generator of the large, realistic benchmark database. It fills a database made
// by the creation scripts (and still without units) with employees with photos,
// the three catalogues, numbered units, custody, history, purchases, returns and
// the maintenance, calibration, test, loan, write-off and sale rows that give the
// units every status. Fixed seed: the same options give the same rows.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <cstdio>

namespace tav::bench {

struct GeneratorOptions {
    double scale = 1.0;        // 1.0: 10k employees, 3k items, 100k units, 300k custody, 1M history rows
    quint64 seed = 20261219;
    QDate today;               // dates are relative to it; invalid = the current date
    double overdueShare = 0.10; // custody rows past their useful life / expected return date
};

// False (and *error) when the database is not empty or a statement fails.
bool generate(QSqlDatabase db, const GeneratorOptions &options, QString *error = nullptr);

// One line "rows <table>: <n>" per table the generator fills.
void printCounts(QSqlDatabase db, std::FILE *out);

} // namespace tav::bench
