#pragma once
// The badge print queue (`crachasai`): one list for every workstation, each row a
// copy of a badge of `cracha` kept up to date from it.
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace tav::badges {

struct QueuedBadge {
    int numero = 0;
    QDate emitida, inicio, dataExame, validade;
    QString matricula, nome, funcao, obra, empresa, autorizado, observacao;
    QByteArray foto;
    // From the employee with the same number.
    QString grupoSangue, cpf, cartTrabalho, serieTrabalho, rg, expRg, pis;
    QDate dtAdmissao;
};

struct AddResult {
    bool added = false;
    int numero = 0;
    QString message; // why nothing was added
};

// The "Número" box: an integer naming a badge.
AddResult addByNumber(QSqlDatabase db, const QString &typed);
// The "Matrícula" box: the employee number padded to 8; the employee's first badge.
AddResult addByEmployee(QSqlDatabase db, const QString &typed);
// Copies badge numero into the queue, over its queued copy when there is one
// (dates the badge lacks keep the copy's). False when there is no such badge.
bool grava(QSqlDatabase db, int numero, QString *error = nullptr);
// Every queued copy refreshed from its badge by one statement; adds nothing.
bool refreshQueued(QSqlDatabase db, QString *error = nullptr);

QVector<QueuedBadge> queue(QSqlDatabase db, QString *error = nullptr);
bool removeQueued(QSqlDatabase db, int numero, QString *error = nullptr);
bool clearQueue(QSqlDatabase db, QString *error = nullptr);

// The pictures and signature names a badge prints with.
struct CompanyLook {
    QString frontPath, backPath; // crimagem, crimagemv
    QString nome5, nome6;
};
// Per company name, for each badge's own backgrounds.
QHash<QString, CompanyLook> companyLooks(QSqlDatabase db);
// The company of the session (its signature names), or the first one.
CompanyLook currentCompanyLook(QSqlDatabase db, const QString &nomeEmpresa);

} // namespace tav::badges
