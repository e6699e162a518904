#pragma once
// The log of deliveries refused for want of stock ("LogSemSaldoErro.txt" in the data
// folder) and its report. The file is only ever appended to.
#include "platform/report/Report.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

class QWidget;

namespace tav {
struct Session;
}

namespace tav::reporting {

// text padded with blanks on the right, or cut, to exactly n characters.
QString ajustaTamanho(const QString &text, int n);

// Full path of the log.
QString arquivoSemSaldo();

// One line of the log, without its line end: the seven fields joined by "|". A "|"
// or a line break inside a text becomes a blank, so it cannot shift the fields.
QString linhaSemSaldo(const QDate &data, const QString &hora, const QString &matricula, const QString &nome,
                      const QString &codigo, const QString &descricao, double quantidade);

// Appends one line (CR LF ended) to the log, creating it when missing. False and
// *error when it cannot be written; the callers go on without a message.
bool registraSemSaldo(const QDate &data, const QString &hora, const QString &matricula, const QString &nome,
                      const QString &codigo, const QString &descricao, double quantidade,
                      QString *error = nullptr);

struct EntradaSemSaldo {
    QString data, hora, matricula, nome, codigo, descricao, quantidade;
};

// The entries of a log file, in file order.
QVector<EntradaSemSaldo> leSemSaldo(const QString &path);

// The report `SemSaldo` over the log file at path.
report::Report relatorioSemSaldo(QSqlDatabase db, const Session &session, const QString &path);

// Menu "Impressão do log de itens por estoque insuficiente": a message when there is
// no log, the report's preview otherwise. False when there was nothing to print.
bool imprimeSemSaldo(QSqlDatabase db, const Session &session, QWidget *parent = nullptr);

} // namespace tav::reporting
