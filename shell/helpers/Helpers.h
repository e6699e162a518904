#pragma once
// Small routines every window calls: day counts, code clean-up, numeric key filter,
// random asset numbers.
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include "platform/Days.h"

class QRandomGenerator;

namespace tav {

// DiasEntre lives with the formats, so the data module counts days the same way.

// Size in bytes of the first ordinary, not hidden file matching path (the file name
// part may hold the wildcards * and ?); -1 when none matches.
qint64 TamanhoArquivo(const QString &path);

// Accented letters of the fixed table become plain letters, "&" becomes "e".
QString RemoveAcentos(const QString &text);

// Every special character of the fixed table becomes "0"; when any was replaced and
// showMessage is set, "Foram removidos oa caracteres especiais!" is shown once.
// *changed tells whether anything was replaced.
QString RemoveCaracteresEspeciais(const QString &text, bool showMessage = true,
                                  bool *changed = nullptr);

// The employee-number rule for a typed number: special characters become "0" (with
// the message above), then the text is left-padded with "0" to 8 characters; letters
// stay. "00000000" means no employee.
QString NormalizaMatricula(const QString &typed, bool showMessage = true);
inline const QString kSemEmpregado = QStringLiteral("00000000");

// Key filter of numeric edits: returns the key to let through, or QChar() (null) to
// swallow it. "-" always passes; backspace and digits pass; with decimals "." passes
// as the decimal separator unless the text already holds one.
QChar FiltraTeclaNumerica(QChar key, const QString &text, bool decimals);
inline constexpr QChar kDecimalSeparator = QLatin1Char('.');

// A random asset number of the width in numeros.pattamanho (first row): N digits,
// zero-padded, 0 <= r < 10^N - 1; empty for a width outside 1..18 or when the
// parameter row cannot be read.
QString GeraPatrimonioAleatorio(const QSqlDatabase &db);
// The same for a given width; gen defaults to the program's generator, seeded once.
QString GeraPatrimonioAleatorio(int width, QRandomGenerator *gen = nullptr);

} // namespace tav
