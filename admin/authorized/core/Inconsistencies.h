#pragma once
// The deliveries waiting for their term whose employee or item is no longer
// registered, so the administrator can clean them up.
#include "data/ItemKind.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tav::authorized {

struct InconsistencyLine {
    QString matricula, nome, codigo, descricao;
    double entregue = 0;
};

struct InconsistencyList {
    bool ok = true;
    QString error;
    QList<InconsistencyLine> lines; // sorted by nome
};

// "Não identificado": the name of what is missing.
QString unidentifiedText();

// Tools (pending `ferramentas`) or EPIs (pending `aenviarepi`): two statements, one
// for the rows of unregistered employees, one for those of unregistered items. A row
// missing both is listed twice.
InconsistencyList pendingInconsistencies(QSqlDatabase db, const ItemKind &kind);

} // namespace tav::authorized
