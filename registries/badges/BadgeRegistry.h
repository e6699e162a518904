#pragma once
// The badges (`cracha`): one row per badge, its number given by the table when first
// saved; the employee fill-in and the lists the registry window shows.
#include "platform/barcode/Barcode.h"

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tav::badges {

struct Badge {
    int numero = 0; // 0: not saved yet
    QDate emitida, inicio, dataExame, validade;
    QString matricula, nome, funcao, obra, empresa, autorizado, observacao;
    QByteArray foto;
};

struct EmployeeFacts {
    QString grupoSangue, cpf, rg, expRg;
};

class BadgeRegistry {
public:
    explicit BadgeRegistry(QSqlDatabase db) : m_db(std::move(db)) {}

    // The badges in the registry's order (employee number, then badge number).
    QVector<int> numbers(QString *error = nullptr) const;
    bool load(int numero, Badge *b, QString *error = nullptr) const;
    // Inserts (numero 0: the table gives the number, written back) or updates.
    bool save(Badge *b, QString *error = nullptr) const;
    bool remove(int numero, QString *error = nullptr) const;
    // "Procurar": the badge of the employee number exactly as typed; 0 when none.
    int findByMatricula(const QString &typed) const;

    // Leaving the number box: padded to 8; the employee's name, photo, function, the
    // company given, and the start date when the badge has none (admission, else today).
    // False when no employee has the number (the badge keeps its other values).
    bool fillFromEmployee(Badge *b, const QString &empresa, const QDate &today) const;
    EmployeeFacts facts(const QString &matricula) const;

    // The values already used in one of the four drop-down columns.
    QStringList distinctValues(const QString &column) const; // Funcao, Empresa, Obra, Autorizado
    // The list tab: badges whose name holds text (any case), by issue date and employee.
    struct Row {
        int numero;
        QDate emitida;
        QString matricula, nome, funcao, empresa, obra;
    };
    QVector<Row> list(const QString &text, QString *error = nullptr) const;

    // The on-screen back's symbology, from `numeros.TCodBarraF`; only read.
    barcode::Symbology previewSymbology() const;

private:
    QSqlDatabase m_db;
};

} // namespace tav::badges
