/*
 * Validates a company number by recomputing its two check digits, and decides first whether the
 * country asks for the check at all. Both window checks cut the typed text down with cnpjDigits
 * and hand the result to ValidaCNPJ; cnpjMessage turns the outcome into the text to show.
 */
#include "registries/organisation/Cnpj.h"

namespace tav::org {

bool ValidaCNPJ(const QString &digits)
{
    if (digits.size() != 14)
        return false;
    int d[14];
    for (int i = 0; i < 14; ++i) {
        const QChar c = digits.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        d[i] = c.unicode() - '0';
    }
    auto checkDigit = [&](int count) {
        // Weights run 2..9 from the right, over the first `count` digits.
        int sum = 0, w = 2;
        for (int i = count - 1; i >= 0; --i) {
            sum += d[i] * w;
            w = w == 9 ? 2 : w + 1;
        }
        // A remainder of 0 or 1 would give 11 or 10, which is no single digit, so both become 0; a
        // sum of 102 leaves 3 and gives 8.
        const int r = 11 - sum % 11;
        return r >= 10 ? 0 : r;
    };
    return checkDigit(12) == d[12] && checkDigit(13) == d[13];
}

QString cnpjDigits(const QString &t)
{
    return t.mid(0, 2) + t.mid(3, 3) + t.mid(7, 3) + t.mid(11, 4) + t.mid(16, 2);
}

bool isBrazil(const QString &pais) { return pais.trimmed().toUpper() == QLatin1String("BRASIL"); }
bool isPortugal(const QString &pais) { return pais.trimmed().toUpper() == QLatin1String("PORTUGAL"); }

CnpjCheck checkSupplierCnpj(const QString &text, const QString &pais)
{
    if (!isBrazil(pais) || text.isEmpty())
        return CnpjCheck::Skipped;
    // Positions count from 1 as in the mask, and the size test keeps a short text from being read
    // past its end.
    auto at = [&](int pos, char c) { return text.size() >= pos && text.at(pos - 1) == QLatin1Char(c); };
    if (!at(3, '.') || !at(7, '.') || !at(11, '/') || !at(16, '-'))
        return CnpjCheck::BadFormat;
    return ValidaCNPJ(cnpjDigits(text)) ? CnpjCheck::Valid : CnpjCheck::Invalid;
}

CnpjCheck checkCompanyCnpj(const QString &text, const QString &sessionPais)
{
    if (sessionPais != QLatin1String("Brasil") || text.isEmpty())
        return CnpjCheck::Skipped;
    return ValidaCNPJ(cnpjDigits(text)) ? CnpjCheck::Valid : CnpjCheck::Invalid;
}

QString cnpjMessage(CnpjCheck c)
{
    switch (c) {
    case CnpjCheck::BadFormat: return QStringLiteral("Entre com o CNPJ no formato 99.999.999/9999-99");
    case CnpjCheck::Invalid: return QStringLiteral("CNPJ inválido");
    default: return QString();
    }
}

} // namespace tav::org
