#pragma once
// How many current employees wear each size of each uniform piece. Sizes are told
// apart as stored ("m" and "M", "42" and " 42" are two sizes), which the tables'
// collation would merge, so the counting is done here over one statement's rows; a
// size never filled counts as the empty size.
#include "reports/custody/people/PeopleFilter.h"

#include <QVector>

namespace tav::custody {

struct SizeCount {
    QString tamanho;
    int qtdade = 0;
};

struct UniformSizes {
    enum Peca { Calca, Camisa, Calcado, Jaleco, Macacao, Pecas };
    QVector<SizeCount> pecas[Pecas]; // each in the order of its stored text

    static QString titulo(Peca p); // "CALÇA", ...
    // Dismissed employees are never counted; the company, shift and name of the
    // filter are not used here. ok false: the statement failed and nothing counts.
    static UniformSizes conta(QSqlDatabase db, const PessoasFiltro &f, bool *ok = nullptr);
};

} // namespace tav::custody
