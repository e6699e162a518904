/*
 * Builds Portuguese number words from the smallest piece up. NumeroPorExtenso cuts a number into
 * groups of three digits, has each nonzero group worded together with its scale, and joins them
 * from the highest down. ValorPorExtenso turns an amount into whole centavos and goes through that
 * routine separately for the reais and for the centavos, adding the currency words itself. The
 * tables are only read, so calls do not depend on one another.
 */
#include "shell/helpers/Extenso.h"

#include <QStringList>
#include <cmath>

namespace tav {
namespace {

const char *const kUnidades[] = {"", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove",
                                 "dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete",
                                 "dezoito", "dezenove"};
// Indexed by the tens digit; 0 and 1 are empty because 1 to 19 come whole from kUnidades.
const char *const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta",
                                "oitenta", "noventa"};
const char *const kCentenas[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos",
                                 "setecentos", "oitocentos", "novecentos"};

// 1..999
QString ateMil(int n)
{
    // Exactly 100 is "cem"; the table's "cento" serves 101 to 199.
    if (n == 100)
        return QStringLiteral("cem");
    QStringList parts;
    if (n >= 100)
        parts << QString::fromUtf8(kCentenas[n / 100]);
    const int resto = n % 100;
    if (resto >= 20) {
        parts << QString::fromUtf8(kDezenas[resto / 10]);
        if (resto % 10)
            parts << QString::fromUtf8(kUnidades[resto % 10]);
    } else if (resto > 0) {
        parts << QString::fromUtf8(kUnidades[resto]);
    }
    return parts.join(QStringLiteral(" e "));
}

struct Escala {
    const char *singular;
    const char *plural;
};
// Index = group of three digits from the right (0 = units).
const Escala kEscalas[] = {{"", ""}, {"mil", "mil"}, {"milhão", "milhões"}, {"bilhão", "bilhões"},
                           {"trilhão", "trilhões"}, {"quatrilhão", "quatrilhões"}, {"quintilhão", "quintilhões"}};

QString grupo(int valor, int escala)
{
    if (escala == 0)
        return ateMil(valor);
    // One thousand is plain "mil", without the "um" that "um milhão" keeps.
    if (escala == 1)
        return valor == 1 ? QStringLiteral("mil") : ateMil(valor) + QStringLiteral(" mil");
    const Escala &e = kEscalas[escala];
    return ateMil(valor) + QLatin1Char(' ') + QString::fromUtf8(valor == 1 ? e.singular : e.plural);
}

} // namespace

QString NumeroPorExtenso(qint64 numero)
{
    if (numero == 0)
        return QStringLiteral("zero");
    if (numero < 0)
        return QStringLiteral("menos ") + NumeroPorExtenso(-numero);
    QList<int> grupos; // from the right
    // 1200000 gives {0, 200, 1}, so a group's position is also its index in kEscalas.
    for (qint64 n = numero; n > 0; n /= 1000)
        grupos << int(n % 1000);
    // The last group present takes "e" before it when it is below one hundred or a
    // round hundred ("mil e um", "mil e cem", "um milhão e duzentos mil"); the
    // others follow with a plain space ("mil duzentos e trinta e quatro").
    int ultimo = -1;
    for (int i = 0; i < grupos.size(); ++i) {
        if (grupos.at(i)) {
            ultimo = i;
            break;
        }
    }
    QString out;
    for (int i = int(grupos.size()) - 1; i >= 0; --i) {
        const int g = grupos.at(i);
        // A zero group is silent: 1000005 gives "um milhão e cinco", with no "mil".
        if (!g)
            continue;
        if (!out.isEmpty())
            out += (i == ultimo && (g < 100 || g % 100 == 0)) ? QStringLiteral(" e ") : QStringLiteral(" ");
        out += grupo(g, i);
    }
    return out;
}

QString ValorPorExtenso(double valor)
{
    if (!std::isfinite(valor))
        return QString();
    // Rounding before the split lets the centavos carry into the reais: 1.999 becomes 200
    // centavos, thus "dois reais".
    const qint64 centavosTotal = qint64(std::llround(std::fabs(valor) * 100.0));
    const qint64 reais = centavosTotal / 100;
    const int centavos = int(centavosTotal % 100);
    // Tested after rounding, so -0.004 also gives "zero reais", without "menos".
    if (centavosTotal == 0)
        return QStringLiteral("zero reais");
    QString out;
    if (reais > 0) {
        out = NumeroPorExtenso(reais);
        // "um milhão de reais", "dois bilhões de reais": a round million or more.
        const bool de = reais >= 1000000 && reais % 1000000 == 0;
        out += de ? QStringLiteral(" de reais") : reais == 1 ? QStringLiteral(" real") : QStringLiteral(" reais");
    }
    if (centavos > 0) {
        // Below one real there is nothing to join: 0.01 gives just "um centavo".
        if (!out.isEmpty())
            out += QStringLiteral(" e ");
        out += NumeroPorExtenso(centavos) + (centavos == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
    }
    if (valor < 0)
        out.prepend(QStringLiteral("menos "));
    return out;
}

} // namespace tav
