#pragma once
// Release requests (`aglibera`, keyed by data, Hora, matricula, Codigo) and the
// releases themselves (`dideduzov`, written by the separate release program; here
// only read and given their delivery date). Every write is one row, so no recording
// here needs a transaction of its own.
#include "deliveries/rules/AvailableUnits.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>
#include <optional>

namespace tav::deliveries {

struct RequestKey {
    QDate data;
    QTime hora;
    QString matricula, codigo;
    bool operator==(const RequestKey &o) const
    {
        return data == o.data && hora == o.hora && matricula == o.matricula && codigo == o.codigo;
    }
};

struct ReleaseRequest {
    QDate data;
    QTime hora;
    QString matricula, codigo;
    QVariant quantidade; // double or null
    QString tipo = QStringLiteral("F");
    QString motivo;
    // Looked up: the item's name and unit by the kind, the employee's name.
    QString nomeitem, unidade, nomeempregado;
    RequestKey key() const { return {data, hora, matricula, codigo}; }
};

struct Release {
    int numero = 0;
    QDate data;
    QTime hora;
    QString matricula, empregado, tipo, codigo, nome, patrimonio, autorizador;
    double quantidade = 0;
    QDate dataDevolve; // invalid while open
};

// Whom a request may be written for.
enum class RequestEmployee { Found, Dismissed, NotFound };

class ReleaseRequests {
public:
    explicit ReleaseRequests(QSqlDatabase db) : m_db(std::move(db)) {}

    static QString demitidoText() { return QStringLiteral("Este empregado está registrado como DEMITIDO."); }
    static QString naoEncontradoText() { return QStringLiteral("Empregado não encontrado"); }

    // The employee of the number (padded); *nome his name when found.
    RequestEmployee empregado(const QString &matricula, QString *nome = nullptr) const;

    // The employee's requests in data, Hora order (the window's grid and its export).
    QVector<ReleaseRequest> doEmpregado(const QString &matricula, bool *ok = nullptr) const;
    // Every request in data, Hora, matricula, Codigo order (the release window's tab).
    // Columns: data, Hora, matricula, nomeempregado, Tipo, Codigo, nomeitem, Quantidade, Motivo.
    BuiltQuery todasSql() const;

    // A new request's values: today, now (whole seconds), tool, quantity 1.
    static ReleaseRequest novo(const QString &matricula, const QDateTime &agora);

    // Saves `row`; `original` is the key it was read with (nullopt: a new row). A new
    // row is refused for an employee not found or dismissed. False and *message (for
    // the user) when refused or failed.
    bool salva(const std::optional<RequestKey> &original, const ReleaseRequest &row, QString *message) const;
    // Rows deleted (0: already gone); -1 on an error.
    int exclui(const RequestKey &key, QString *message = nullptr) const;

    // The item name rule: Nome and Unidade of the code in the catalogue of the kind;
    // false (and empty texts) for another kind or a code not there.
    bool item(const QString &tipo, const QString &codigo, QString *nome, QString *unidade = nullptr) const;
    // The code check: empty when the code is in the catalogue of `tipo`, else its notice.
    QString verificaCodigo(const QString &tipo, const QString &codigo) const;

private:
    QSqlDatabase m_db;
};

class Releases {
public:
    explicit Releases(QSqlDatabase db) : m_db(std::move(db)) {}

    // The open releases ("Aguardando entrega") or the consumed ones ("Entregues"), by
    // Numero. Columns: Numero, Data, Hora, Matricula, Empregado, Tipo, Codigo, Nome,
    // Patrimonio, Quantidade, Autorizador, DataDevolve.
    BuiltQuery listaSql(bool entregues) const;
    QVector<Release> lista(bool entregues, bool *ok = nullptr) const;
    // One release; numero 0 when gone.
    Release liberacao(int numero) const;

    // Writes (or clears, with an invalid date) the delivery date of a release. False
    // and *message when the row is gone or the write failed.
    bool registraEntrega(int numero, const QDate &dataDevolve, QString *message = nullptr) const;

    // The kind letter as the edit frame shows it.
    static QString nomeDoTipo(const QString &tipo);

private:
    QSqlDatabase m_db;
};

} // namespace tav::deliveries
