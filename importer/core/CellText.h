#pragma once
// What a workbook cell holds, as the importer reads it: the text the spreadsheet
// program shows for the reader's typed cell, and the importer's own conversions of
// such texts, fixed whatever the machine's locale (decimal ",", dates dd/mm/yyyy).
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace tav::importer {

// Text as stored; a whole number as its digits (never in exponent form); another
// number with a decimal comma, no thousands separator, at most 15 significant
// digits; a date "dd/mm/yyyy", a date and time "dd/mm/yyyy hh:mm", a time "hh:mm"
// (a date or date and time on day zero, 31/12/1899, is a time); a null cell "".
// A number whose format pads it with zeros shows as its format does ("01234567000195").
QString displayedText(const QVariant &cell);
// The same, but a padded number as its value's digits: what keys and numbers read.
QString valueText(const QVariant &cell);

// A whole number (optional sign, digits) within 32 bits.
std::optional<qint32> toWhole(const QString &text);
// A real number with "," as its decimal separator; "." anywhere refuses it.
std::optional<double> toReal(const QString &text);
// A date day/month/year with "/" (a two-digit year is 19xx from 50 on, else 20xx).
std::optional<QDate> toDate(const QString &text);

} // namespace tav::importer
