#pragma once
// An amount of money written out in Portuguese words, as receipts print it under
// "Vl por extenso:" ("mil duzentos e trinta e quatro reais e cinquenta e seis
// centavos"). Pure: no database, no locale.
#include <QString>

namespace tav {

// The value is rounded to whole centavos; "zero reais" for 0, "menos ..." below 0.
QString ValorPorExtenso(double valor);

// A whole number in words, masculine ("dois", "duzentos", "um milhão"); 0 gives "zero".
QString NumeroPorExtenso(qint64 numero);

} // namespace tav
