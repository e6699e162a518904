#include "bench/generator/GenReturnTerms.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace tav::bench {

void addReturnTermData(QSqlDatabase db, double scale, const QDate &today)
{
    const int protocols = std::max(50, int(20000 * scale));
    const QString day = today.toString(Qt::ISODate);
    const QStringList sql = {
        // One "D" register row per return term number of each kind's history, as the
        // return term writes it (date and employee of the term's rows).
        "INSERT IGNORE INTO registrosdevresp (Tipo, Numero, Data, Matricula) SELECT 'D', NumeroDevol, MAX(Data), "
        "MAX(Matricula) FROM histdev WHERE NumeroDevol IS NOT NULL GROUP BY NumeroDevol",
        "INSERT IGNORE INTO registrode_epi (Tipo, Numero, Data, Matricula) SELECT 'D', NumeroDevol, MAX(Data), "
        "MAX(Matricula) FROM histepi WHERE NumeroDevol IS NOT NULL GROUP BY NumeroDevol",
        "INSERT IGNORE INTO reginsumos (Tipo, Numero, Data, Matricula) SELECT 'D', NumeroTermo, MAX(Data), "
        "MAX(Matricula) FROM devolveinsumos WHERE NumeroTermo IS NOT NULL AND NumeroTermo > 0 GROUP BY NumeroTermo",
        // New return terms never meet an existing "D" row.
        "UPDATE numeros SET NumeroDevol = GREATEST(COALESCE(NumeroDevol, 0), "
        "COALESCE((SELECT MAX(Numero) FROM registrosdevresp WHERE Tipo = 'D'), 0), "
        "COALESCE((SELECT MAX(Numero) FROM registrode_epi WHERE Tipo = 'D'), 0)), "
        "NumeroTermoDevIns = GREATEST(COALESCE(NumeroTermoDevIns, 0), "
        "COALESCE((SELECT MAX(Numero) FROM reginsumos WHERE Tipo = 'D'), 0))",
        // A paper receipt number on one delivery in eight.
        "UPDATE historicoenvios SET Recibo = CONCAT('RC', LPAD(MOD(NumeroTermo, 100000000), 8, '0')) "
        "WHERE Recibo IS NULL AND NumeroTermo IS NOT NULL AND MOD(Contador, 8) = 3",
        // The newest terms of every kind and mode in protocols of 50 entries, oldest first:
        // most handed over, signed and back (15 % still out, which the alerts report),
        // the filed ones among the older.
        QStringLiteral(
            "INSERT IGNORE INTO protocolo (Protocolo, Termo, Modo, Tipo, DtEmite, DtEntrega, EntreguePara, DtAssina, "
            "DtDevolve, DtArquiva, Referencia, Matricula) "
            "SELECT 1 + (%1 - k) DIV 50, Numero, Modo, Kind, Data, "
            "IF(MOD(k, 20) < 19, Data + INTERVAL 1 DAY, NULL), IF(MOD(k, 20) < 19, CONCAT('Portaria ', 1 + MOD(k, 13)), NULL), "
            "IF(MOD(k, 20) < 18, Data + INTERVAL 3 DAY, NULL), IF(MOD(k, 20) < 17, Data + INTERVAL 5 DAY, NULL), "
            "IF(MOD(k, 20) < 8 AND Data + INTERVAL 10 DAY <= '%2', Data + INTERVAL 10 DAY, NULL), "
            "IF(MOD(k, 3) = 0, CONCAT('REF', MOD(k, 97)), NULL), Matricula FROM ("
            "SELECT t.*, ROW_NUMBER() OVER (ORDER BY Data DESC, Kind, Modo, Numero) AS k FROM ("
            "(SELECT Numero, IF(Tipo = 'R', 'E', 'D') AS Modo, 'E' AS Kind, Data, Matricula FROM registrode_epi "
            "ORDER BY Data DESC, Tipo, Numero LIMIT %1) UNION ALL "
            "(SELECT Numero, IF(Tipo = 'R', 'E', 'D'), 'F', Data, Matricula FROM registrosdevresp "
            "ORDER BY Data DESC, Tipo, Numero LIMIT %1) UNION ALL "
            "(SELECT Numero, IF(Tipo = 'R', 'E', 'D'), 'I', Data, Matricula FROM reginsumos "
            "ORDER BY Data DESC, Tipo, Numero LIMIT %1)) t) x WHERE k <= %1")
            .arg(protocols)
            .arg(day),
        "UPDATE numeros SET SeqProtocolo = GREATEST(COALESCE(SeqProtocolo, 0), "
        "COALESCE((SELECT MAX(Protocolo) FROM protocolo), 0))",
    };
    for (const QString &statement : sql) {
        QSqlQuery q(db);
        if (!q.exec(statement))
            throw std::runtime_error(("return-term data: " + q.lastError().text() + " in " + statement.left(80)).toStdString());
    }
}

} // namespace tav::bench
