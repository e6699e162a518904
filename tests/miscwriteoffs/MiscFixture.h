/*
 * Seeds a real database for the write-off tests and reads results back through plain SQL, apart
 * from the code under test. reset() empties the tables and inserts the same rows again, hold()
 * then adds holdings, and held() and num() show what a write-off left behind. All of them go
 * through the one TestDatabase pointer, so it must be set before the first call.
 */
#pragma once
// A small store for the write-off tests: two employees, two suppliers, a returnable
// misc item valued by its base and a consumable one valued by its last purchase,
// two registered locations, holdings made on demand.
#include "data/Db.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace tav::test {

inline const QString kRadio = QStringLiteral("00000001");  // UnitBase 10.5, not consumable
inline const QString kPilha = QStringLiteral("00000002");  // no UnitBase, last purchase 2.25, consumable
inline const QString kEmpA = QStringLiteral("00000010");
inline const QString kEmpB = QStringLiteral("00000020");
inline const QString kAlmox = QStringLiteral("Almoxarifado");
inline const QDate kHoje(2026, 12, 19);

// Borrows tdb and never deletes it; the test class that owns the database fills the pointer in.
struct MiscFixture {
    TestDatabase *tdb;

    bool reset() const
    {
        for (const char *t : {"empregados", "fornecedores", "insumos", "estoquei", "saidainsumos", "baixainsumos", "consumidos",
                              "comprainsumos", "localizacao", "motivos"})
            if (!tdb->exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t))))
                return false;
        // The && chain stops at the first statement that fails, and reset() then returns false.
        // Each item starts with 2 units both in insumos and in its one estoquei row, so either
        // table sums to 4. The batteries have UnitBase 0 and two purchases, 1.75 in January and
        // 2.25 in June, which lets a test tell the newest price from an older one.
        return tdb->exec(QStringLiteral("INSERT INTO empregados (Matricula, Nome, Setor, Empresa) VALUES "
                                        "('%1', 'Maria Souza', 'Obras', 'E'), ('%2', 'José Silva', 'Elétrica', 'E')")
                             .arg(kEmpA, kEmpB))
            && tdb->exec(QStringLiteral("INSERT INTO fornecedores (Codigo, Nome) VALUES ('00001', 'Rádios do Sul'), "
                                        "('00002', 'Pilhas Norte')"))
            && tdb->exec(QStringLiteral("INSERT INTO localizacao VALUES ('%1'), ('Pátio')").arg(kAlmox))
            && tdb->exec(QStringLiteral("INSERT INTO motivos (Motivo) VALUES ('Obsoleto'), ('Perda')"))
            && tdb->exec(QStringLiteral("INSERT INTO insumos (Codigo, Nome, Unidade, Quantidade, Consumivel, Localizacao, UnitBase) "
                                        "VALUES ('%1', 'Rádio comunicador', 'UN', 2, 'N', '%3', 10.5), "
                                        "('%2', 'Pilha AA', 'UN', 2, 'S', '%3', 0)")
                             .arg(kRadio, kPilha, kAlmox))
            && tdb->exec(QStringLiteral("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('%1', '%3', 2), ('%2', '%3', 2)")
                             .arg(kRadio, kPilha, kAlmox))
            && tdb->exec(QStringLiteral("INSERT INTO comprainsumos (NotaFiscal, Data, Fornecedor, Codigo, DocumentoCompra, NFRemessa, "
                                        "ValUnitario, Quantidade) VALUES "
                                        "('100', '2026-01-10', '00002', '%1', 'DOC-A', 'R-1', 1.75, 10), "
                                        "('101', '2026-06-10', '00002', '%1', 'DOC-B', 'R-2', 2.25, 10)")
                             .arg(kPilha));
    }

    // A holding; returns its counter.
    int hold(const QString &matricula, const QString &codigo, double q, const QString &local = kAlmox) const
    {
        db::Query ins(tdb->db());
        // QtBaixar gets 99, unlike the quantities the tests hold, so a list that read or rewrote
        // that column would show it.
        if (!ins.run(QStringLiteral("INSERT INTO saidainsumos (Matricula, Codigo, Data, Hora, Quantidade, Patrimonio, Contrato, "
                                    "Motivo, Uso, Local, TermoI, QtBaixar) VALUES (:m, :c, '2026-11-02', '09:15:00', :q, '', "
                                    "'CT-9', 'Admissão', 'Campo', :l, 'S', 99)"),
                     {{"m", matricula}, {"c", codigo}, {"q", q}, {"l", local}}))
            return 0;
        return ins.lastInsertId().toInt();
    }
    QVariant held(int contador) const
    {
        db::Query q(tdb->db());
        q.run(QStringLiteral("SELECT Quantidade FROM saidainsumos WHERE Contador = :k"), {{"k", contador}});
        // An invalid QVariant means the row is gone, which keeps a deleted holding distinct from
        // one whose quantity is 0.
        return q.next() ? q.value(0) : QVariant();
    }
    double num(const QString &sql) const { return tdb->scalar(sql).toDouble(); }
};

} // namespace tav::test
