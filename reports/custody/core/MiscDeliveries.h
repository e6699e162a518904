#pragma once
// The query of miscellaneous items delivered (`saidainsumos`) and returned
// (`devolveinsumos`) by period, employee, item, contract and whether the term was
// printed. Read only. Both lists take the same bound conditions and order; the
// employee number and item code come padded to 8 (the window pads them before every
// refresh), so each is an equality, which the indexes serve.
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace tav::custody {

struct Contrato {
    QString codigo, descricao;
};

struct MiscFilter {
    enum Termo { SemTermo, ComTermo, Ambos };
    bool todoPeriodo = true;
    QDate de, ate;           // while !todoPeriodo; a null start has no bound, a null end matches nothing
    QString matricula;       // empty: every employee
    QString codigo;          // empty: every item
    bool porContrato = false; // a contract was chosen
    QString contrato;        // its code (empty when the text matched none)
    Termo termo = Ambos;
};

struct MiscQuery {
    QString sql;
    QVariantMap binds;
};

class MiscDeliveries {
public:
    // The contracts in code order; false (and *error) when the statement failed.
    static bool contratos(QSqlDatabase db, QVector<Contrato> *out, QSqlError *error = nullptr);
    // The contract of a list text: none when it begins with "Todos"; else the code of
    // the first contract (by code) whose description is exactly the text, or the
    // empty code when none is.
    static void escolheContrato(const QVector<Contrato> &contratos, const QString &text, MiscFilter *f);

    enum Lista { Entregas, Devolucoes };
    static MiscQuery query(Lista l, const MiscFilter &f);
};

} // namespace tav::custody
