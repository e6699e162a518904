#pragma once
// The Brazilian company tax number (CNPJ): the check-digit rule and the two checks
// the supplier registry and the company record make when the box is left.
#include <QString>

namespace tav::org {

// 14 digits in, true when the two check digits (modulo 11) are right. Anything but
// exactly 14 digits is false.
bool ValidaCNPJ(const QString &digits);

// The digits at positions 1-2, 4-6, 8-10, 12-15 and 17-18 of a number typed as
// 99.999.999/9999-99 (the separators are not looked at; a short text gives fewer).
QString cnpjDigits(const QString &formatted);

enum class CnpjCheck {
    Skipped,   // empty box or a country other than Brazil
    Valid,
    BadFormat, // "." at 3 and 7, "/" at 11 or "-" at 16 missing (supplier registry only)
    Invalid    // wrong check digits, or a non-digit where a digit belongs
};

// The country rule of both windows: only Brazil checks.
bool isBrazil(const QString &pais);
bool isPortugal(const QString &pais);

// Supplier registry: the format first, then the digits.
CnpjCheck checkSupplierCnpj(const QString &text, const QString &pais);
// Company record: the digits only, and only when the session country is exactly "Brasil".
CnpjCheck checkCompanyCnpj(const QString &text, const QString &sessionPais);

// The message for a result; empty when there is nothing to say.
QString cnpjMessage(CnpjCheck c);

} // namespace tav::org
