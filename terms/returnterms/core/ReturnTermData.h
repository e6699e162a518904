#pragma once
// What a return term reads: the employees with pending returns of a kind (one grouped
// statement per kind), the employee's pending-return lines with the catalogue name,
// unit, unit description and value joined in (misc lines with their days and daily
// total), the company's return texts and the composition rows of the term's units.
#include "terms/core/TermData.h"
#include "terms/returnterms/core/ReturnTermKind.h"

class QSqlQuery;

namespace tav::terms {

struct ReturnLine {
    qint64 contador = 0;
    QString matricula, codigo;
    QDate data, dataEntrega;
    QTime hora, horaEntrega;
    double quantidade = 0;
    QVariant qtdPendente, qtdPagas, vale, valorVale;
    QString motivo, motivoEntrega, recibo, reciboD, presponsa, local, patrimonio, contrato, ca, uso;
    QVariant numeroResp;
    QVariant valordia, numdia, totaldia; // as the return stored them (EPIs, tools)
    // Joined in
    QString nomeItem, unidade, descricao;
    double ultimoValor = 0;
    // Misc lines: the item's current daily value and the computed days and total.
    double valordiaItem = 0;
    int numdias = 0;
    double totaldiaria = 0;
    double valeValue() const { return vale.toDouble(); }
};

// The stored fields of a return line, columns 0 to 24 of its select in this order:
// key, Matricula, code, Data, Hora, quantity, pending, QtdPagas, Vale, ValorVale,
// Motivo, MotivoEntrega, Recibo, ReciboD, PResponsa, Local, Patrimonio, Contrato,
// CA, NumeroResp, valordia, numdia, totaldia, DataEntrega, HoraEntrega.
void readStoredFields(const QSqlQuery &q, ReturnLine &l);

struct PendingReturnEmployee {
    QString matricula, nome;
};

// The company texts of the return terms (standard and theft/daily) and the country.
struct ReturnTexts {
    QString standard, theft;
};

class ReturnTermData {
public:
    explicit ReturnTermData(QSqlDatabase db) : m_db(db) {}

    // Employees with pending returns of the kind, once each, by name.
    QVector<PendingReturnEmployee> pendingEmployees(const ReturnTermKind &kind, bool *ok = nullptr);
    // The employee's pending lines: by Data, Hora and key; a consultation of misc
    // items by Contrato, Data, Codigo.
    QVector<ReturnLine> pendingLines(const ReturnTermKind &kind, const QString &matricula, bool consultation = false,
                                     bool *ok = nullptr);
    bool hasPending(const ReturnTermKind &kind, const QString &matricula);
    ReturnTexts texts(const ReturnTermKind &kind, const QString &empresa);
    // "DIVERSOS" when the lines span several contracts, else that contract's description.
    QString contract(const QVector<ReturnLine> &lines);
    ComponentMap components(const ReturnTermKind &kind, const QVector<ReturnLine> &lines);

private:
    QSqlDatabase m_db;
};

} // namespace tav::terms
