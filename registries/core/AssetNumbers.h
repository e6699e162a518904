#pragma once
// Asset numbers of numbered units ("patrimônios"): the one rule that makes a new
// number (GeraPatrimonio), used by every registry and purchase window that creates
// units, and the lock under which a generated number is saved.
//
//     assets::Generated g = assets::GeraPatrimonio(db, itemkind::tools(), codigo);
//     if (!g.ok) { warn(g.error); return; }            // a width outside 1–18, no free number, db error
//     unit.Patrimonio = g.patrimonio;                    // shown, saved later by the user
//     ...
//     // saving it: check again and insert under one lock, so two workstations that were
//     // offered the same number never both store it
//     QString err;
//     bool saved = assets::withAssetLock(db, [&](QString *e) {
//         if (!assets::isFreeEverywhere(db, g.patrimonio, e)) { if (e->isEmpty()) *e = assets::takenMessage(); return false; }
//         return insert the unit (its own transaction, committed before returning);
//     }, &err);
//
// The parameters come from the first row of `numeros`: tipogera ("R" random, else
// sequential), pattamanho (width of the numeric part), patcodigo ("S": a prefix from
// the item code), pcodigo (prefix length: the code's last pcodigo characters), hifen
// ("S": "-" between prefix and number).
#include "data/ItemKind.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

class QRandomGenerator;

namespace tav::assets {

struct Parameters {
    QString tipogera;
    int pattamanho = 0;
    QString patcodigo;
    int pcodigo = 0;
    QString hifen;
    bool random() const { return tipogera.trimmed().toUpper() == QLatin1String("R"); }
    bool withPrefix() const { return patcodigo.trimmed().toUpper() == QLatin1String("S"); }
    bool withHyphen() const { return hifen.trimmed().toUpper() == QLatin1String("S"); }
};

// The first row of `numeros`; nullopt (and *error) when it cannot be read.
std::optional<Parameters> readParameters(QSqlDatabase db, QString *error = nullptr);

// The characters at positions 9 − pcodigo to 8 of the code: its last pcodigo
// characters for a code of 8; the whole code for pcodigo >= 8; nothing for <= 0.
QString prefixOf(const QString &codigo, int pcodigo);
// prefix + ["-"] + number left-padded with "0" to width (a longer number kept whole);
// no prefix and no hyphen when withPrefix is false.
QString compose(const QString &prefix, bool withPrefix, bool hyphen, qint64 number, int width);

struct Generated {
    bool ok = false;
    QString patrimonio;
    QString error; // for the user when !ok
};

// GeraPatrimonio: a number free in all three unit tables (indifer, indiepi, indiidi,
// any item). Sequential: the item's count of units + 1, or the next free number after
// it (one query). Random: random numbers of the width, a bounded number of tries; for
// small widths the free numbers are listed and one of them drawn, so an exhausted width
// is reported instead of looping.
Generated GeraPatrimonio(QSqlDatabase db, const ItemKind &kind, const QString &codigo,
                         QRandomGenerator *gen = nullptr);
// The same with parameters already read (the bulk panel, tests).
Generated GeraPatrimonio(QSqlDatabase db, const ItemKind &kind, const QString &codigo,
                         const Parameters &p, QRandomGenerator *gen = nullptr);

// Messages.
QString widthMessage();   // "Tamanho do patrimônio ..." (pattamanho outside 1..18)
QString exhaustedMessage(); // no free number of the width
QString takenMessage();   // "Patrimônio já cadastrado!"

// True when `patrimonio` is in none of the three unit tables. false with *error set
// on a database error, false with *error empty when taken.
bool isFreeEverywhere(QSqlDatabase db, const QString &patrimonio, QString *error = nullptr);

// The numbers of `patrimonios` that are in one of the three unit tables, as stored
// (the tables compare without case, accents and trailing blanks), with one statement
// for many numbers. false with *error on a database error.
bool takenEverywhere(QSqlDatabase db, const QStringList &patrimonios, QStringList *taken, QString *error = nullptr);

// Runs work holding the server-wide named lock of asset numbers (GET_LOCK, waits up to
// 10 s), released afterwards whatever happens. work returns true on success; *error
// gets its message or the lock's. The check and the insert of a generated number go
// inside one such call.
bool withAssetLock(QSqlDatabase db, const std::function<bool(QString *error)> &work,
                   QString *error = nullptr);

} // namespace tav::assets
