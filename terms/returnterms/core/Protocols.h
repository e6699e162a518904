#pragma once
// The term protocols (TForm134): numbered lists of printed terms followed until they
// are filed. New numbers come from SeqProtocolo through counters::take, so two
// workstations never share one; an entry is (Protocolo, Termo, Modo, Tipo); the import
// of a period and the batch change are one transaction each; every filter value is
// bound, the LIKE texts with their wildcards escaped.
#include "platform/report/Report.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace tav::terms {

struct FoundTerm {
    QChar tipo;
    int numero = 0;
    QDate data;
    QString matricula, nome;
};

struct ProtocolEntry {
    int protocolo = 0, termo = 0;
    QString modo, tipo; // "E"/"D"; "E"/"F"/"I"
    QDate dtEmite, dtEntrega, dtAssina, dtDevolve, dtArquiva;
    QString entreguePara, referencia, matricula, nome;
};

// The seven inputs of the batch panel, as typed ("99" clears, empty or blank leaves).
struct BatchInput {
    QString dtEmite, referencia, dtEntrega, entreguePara, dtAssina, dtDevolve, dtArquiva;
};

struct ProtocolFilter {
    QString protocolo = QStringLiteral("Todos");
    QString matricula = QStringLiteral("Todas");
    QString referencia = QStringLiteral("Todas");
    QString entreguePara = QStringLiteral("Todos");
    bool semEntrega = false, semAssina = false, semDevolve = false, semArquiva = false;
};

// The filtered grid's statement, ordered, read a page at a time by the window (its
// columns in the grid's order), and the count of its rows.
struct FilterStatement {
    QString sql, countSql;
    QVariantMap binds;
};

class Protocols {
public:
    explicit Protocols(QSqlDatabase db) : m_db(db) {}

    int ultimoProtocolo();
    // SeqProtocolo + 1, taken atomically; 0 and *error on failure.
    int novoProtocolo(QString *error = nullptr);
    // modo 'E' (delivery) or 'D' (return); tipo 'E', 'F', 'I'.
    QVector<FoundTerm> busca(QChar modo, QChar tipo, int numero, bool *ok = nullptr);
    QVector<FoundTerm> verificaImportacao(QChar modo, QChar tipo, const QDate &de, const QDate &ate, bool *ok = nullptr);
    QVector<ProtocolEntry> monta(int protocolo, bool *ok = nullptr);

    // Adds the term found to the protocol or updates its entry (its emission date kept).
    bool protocola(int protocolo, int termo, QChar modo, QChar tipo, const FoundTerm &first, QString *error = nullptr);
    bool entrada(int protocolo, int termo, const QString &modo, const QString &tipo, ProtocolEntry *e);
    bool grava(const ProtocolEntry &e, QString *error = nullptr);
    bool exclui(const ProtocolEntry &e, QString *error = nullptr);
    // The ticked entries, in one transaction.
    bool alteraLote(int protocolo, const QVector<ProtocolEntry> &entries, const BatchInput &in, QString *error = nullptr);
    // Every row of the period into the protocol, in one transaction.
    bool importa(int protocolo, QChar modo, QChar tipo, const QVector<FoundTerm> &rows, QString *error = nullptr);
    bool excluiProtocolo(int protocolo, QString *error = nullptr);

    // false and *error ("'x' não é um número inteiro válido") for a bad "Protocolo" box.
    QVector<ProtocolEntry> filtrar(const ProtocolFilter &f, bool *ok = nullptr, QString *error = nullptr);
    // The same rows as a statement for a paged grid; false and *error for a bad
    // "Protocolo" box (the statement then reads no rows).
    static bool filtroGrade(const ProtocolFilter &f, FilterStatement *out, QString *error = nullptr);
    int contaFiltrados(const FilterStatement &s, bool *ok = nullptr);

    static report::Report relato(int protocolo, const QVector<ProtocolEntry> &entries);
    static report::Report filtrados(const QVector<ProtocolEntry> &entries);

private:
    QSqlDatabase m_db;
};

} // namespace tav::terms
