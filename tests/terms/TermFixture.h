#pragma once
// A small store for the term tests: two employees of one company, one item of each
// kind (one numbered), a contract, and helpers that seed pending rows and read PDFs.
#include "tests/support/TestDatabase.h"

#include <QString>

namespace tav::test {

bool seedTermStore(TestDatabase &db);
bool clearTermRows(TestDatabase &db);
// Pending rows of an employee; returns the row's key (0 on failure).
qint64 addPendingEpi(TestDatabase &db, const QString &matricula, const QString &codigo, double qty,
                     const QString &date = QStringLiteral("2026-12-01"), const QString &contrato = QStringLiteral("C1"),
                     const QString &patrimonio = QString());
qint64 addPendingTool(TestDatabase &db, const QString &matricula, const QString &codigo, double qty,
                      const QString &date = QStringLiteral("2026-12-02"), const QString &patrimonio = QString());
qint64 addPendingMisc(TestDatabase &db, const QString &matricula, const QString &codigo, double qty,
                      const QString &numeroTermo = QStringLiteral("NULL"), const QString &date = QStringLiteral("2026-12-03"));
int counter(TestDatabase &db, const QString &column);
// pdftotext -layout of a file ("" when the tool is missing).
QString pdfText(const QString &path);
bool havePdfTools();

} // namespace tav::test
