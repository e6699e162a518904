#pragma once
// "Ident Termo Resp": returns recorded without the responsibility term they came
// from, listed by a filter, with the deliveries of the same item to the same employee
// up to the return date, whose term number can be written into the return.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

namespace tav::authorized {

enum class ReturnHistory { Epi, Tool, Misc }; // histepi, histdev, devolveinsumos

struct TermFilter {
    enum class Which { WithoutTerm, WithTerm, Both } which = Which::WithoutTerm;
    QString matricula = QStringLiteral("00000000"); // "00000000": every employee
    QDate de, ate; // the period counts only with both dates
};

struct ReturnRow {
    int key = 0; // the row's counter
    QString matricula;
    QDate data;
    QTime hora;
    QString codigo, descricao;
    double quantidade = 0;
    QVariant numeroDevol, numeroResp;
};

struct DeliveryTerm {
    QDate data;
    QVariant numero;
};

class TermIdentification {
public:
    explicit TermIdentification(QSqlDatabase db) : m_db(std::move(db)) {}

    // One page of the history's rows matching the filter, in the history's order.
    QVector<ReturnRow> page(ReturnHistory h, const TermFilter &f, int offset, int limit, bool *ok = nullptr) const;
    // "Nº Resp" typed or taken from a delivery (null clears it). False and *error on failure.
    bool setNumeroResp(ReturnHistory h, int key, const QVariant &numero, QString *error = nullptr) const;
    // The deliveries of the row's item to the row's employee up to its date, newest first.
    QVector<DeliveryTerm> deliveries(ReturnHistory h, const ReturnRow &row, bool *ok = nullptr) const;

private:
    QSqlDatabase m_db;
};

} // namespace tav::authorized
