#pragma once
// Correcting held rows in place: the useful life, the return date, the asset and
// receipt numbers (and, for EPIs, the CA and its validity) of a custody row, and
// carrying a row over to the delivery history.
//
// Nothing here moves stock: the quantity, code, employee and dates of delivery are
// never changed. Every write is one transaction in the lock order of every custody
// writer: the employee row in share mode, the unit typed as the new asset number
// (claimed: it must be free), the custody row by its counter FOR UPDATE, then the
// history row. A history row is found again under the custody row's lock, so two
// workstations carrying the same row at once leave one history row.
//
// What a clerk types is read here first (a number of days, a real day, a text that
// fits its column); a refusal carries the message and nothing is written.
#include "data/ItemKind.h"

#include <QDate>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

namespace tav::custody {

// The columns a clerk corrects.
enum class Acerto { VidaUtil, CA, VenceCA, Devolver, Patrimonio, Recibo };

struct LinhaAcerto {
    qint64 contador = 0;
    QString matricula, nome;
    QDate data;
    QTime hora;
    QString codigo, item, contrato;
    QVariant quantidade;
    QVariant vidaUtil; // whole days, null when none
    QString ca;
    QDate venceCA, devolver;
    QString patrimonio, recibo;

    QVariant valor(Acerto a) const;
    void define(Acerto a, const QVariant &v);
};

// Values already read, by column.
using Acertos = QMap<Acerto, QVariant>;

struct LeituraAcerto {
    bool ok = true;
    QVariant valor;
    QString mensagem;
};

struct ResultadoAcerto {
    bool ok = false;
    QString mensagem;   // the refusal or the database's message
    LinhaAcerto linha;  // the row as stored afterwards (when ok)
};

class CustodyCorrection {
public:
    // The columns the grid of a kind lets a clerk correct, in grid order.
    static QVector<Acerto> colunas(const ItemKind &kind);

    // Empties the return dates (and EPI CA validities) whose year is below 1900, each
    // table and column on its own statement; a failing one does not stop the others.
    // The number of statements that failed.
    static int limpaDatas(QSqlDatabase db);

    // The kind's custody rows, by employee, date, time, code and asset number; one
    // employee's when matricula is set (bound). Names by join, one statement a page.
    static QVector<LinhaAcerto> linhas(QSqlDatabase db, const ItemKind &kind, const QString &matricula, int offset,
                                       int limite, QString *erro = nullptr);
    // How many rows linhas() would list (the navigator's last page).
    static int conta(QSqlDatabase db, const ItemKind &kind, const QString &matricula, QString *erro = nullptr);
    static bool empregadoExiste(QSqlDatabase db, const QString &matricula, QString *erro = nullptr);

    // Reads what was typed into a column: the value to store or the refusal.
    static LeituraAcerto le(QSqlDatabase db, const ItemKind &kind, Acerto coluna, const QString &digitado);

    // Stores the corrections of one row.
    static ResultadoAcerto corrige(QSqlDatabase db, const ItemKind &kind, qint64 contador, const Acertos &acertos);
    // Stores the row's pending corrections (may be none) and writes its history row
    // (found by employee, date, time, code, contract and kind, else added), together.
    static ResultadoAcerto gravaHistorico(QSqlDatabase db, const ItemKind &kind, qint64 contador,
                                          const Acertos &pendentes = {});
};

} // namespace tav::custody
