/*
 * Computes the label-sheet geometry, tells whether it can be printed, and moves it between a
 * Geometry and the first `numeros` row by `registro`. One column table drives the SELECT, both
 * UPDATEs and the bound values, so a column added there reaches all of them. Whatever is NULL in
 * the row falls back to the member defaults of a fresh Geometry. The database functions return
 * false on failure and fill the error text only when the caller passed a pointer for it.
 */
#include "registries/labels/LabelGeometry.h"

#include "data/Db.h"

#include <QStringList>
#include <QVariantMap>

#include <cfenv>
#include <cmath>
#include <functional>

namespace tav::labels {

// The factor is 25.4 mm / 96, so the default label height of 19.05 mm gives 72 pixels.
int mmParaPixel(double mm) { return int(std::lround(mm / 0.264583333)); }

double pixelsToMm(double px) { return px * 0.264583333; }

double roundHalfEven2(double v)
{
    // The value in hundredths, cleared of the binary noise of the subtraction
    // (5.2 comes out as 5.19999…), then rounded half to even.
    const double hundredths = std::round(v / 0.01 * 1e6) / 1e6;
    // nearbyint() obeys the current rounding mode, so half-to-even is set for this one call and
    // the caller's mode is put back afterwards. 12.5 hundredths becomes 12 and 13.5 becomes 14.
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(hundredths);
    std::fesetround(old);
    return r / 100.0;
}

namespace {
Geometry fixedStandard()
{
    Geometry g;
    g.height = 19.05;
    g.pHeight = 297;
    g.pWidht = 210;
    g.colCount = 5;
    g.pTop = 1.3;
    g.pLeft = 1.3;
    g.width = 42;
    g.etqLinhas = 15;
    g.colSpacing = 0;
    g.linSpacing = 0;
    return g;
}
} // namespace

// With the fixed values the width is 210 / 5 − 1.3 = 40.7, the rows floor(297 / 19.05 + 1.3) − 1 =
// 15, the right margin 210 − 1.3 − 203.5 = 5.2 and the bottom 297 − 1.3 − 285.75 = 9.95. Both
// margins use the width and row count just computed, so the order of the steps matters.
Geometry standardForLabels()
{
    Geometry g = fixedStandard();
    g.pRight = 1.3;
    g.pBottom = 1.3;
    g.width = roundHalfEven2(double(g.pWidht) / g.colCount - g.colCount * g.colSpacing - g.pLeft);
    g.etqLinhas = int(std::floor(g.pHeight / (g.linSpacing + g.height) + g.pTop)) - 1;
    g.pRight = roundHalfEven2(g.pWidht - g.pLeft - g.colCount * g.width - g.colCount * g.colSpacing);
    g.pBottom = roundHalfEven2(g.pHeight - g.pTop - g.etqLinhas * g.height - g.etqLinhas * g.linSpacing);
    return g;
}

Geometry standardForTags()
{
    Geometry g = fixedStandard();
    g.pRight = 0;
    g.pBottom = 0;
    return g;
}

// The default geometry gives 675 × 208.7 / 1000 = 140.87, rounded to 141. Zero columns would
// divide by zero.
int labelBarcodeWidth(const Geometry &g)
{
    return int(std::lround(675.0 * (g.pWidht - (g.pLeft + g.pRight)) / (200.0 * g.colCount)));
}

QString printProblem(const Geometry &g)
{
    if (g.colCount < 1)
        return QStringLiteral("Configuração inválida: \"Nº colunas\" da etiqueta deve ser pelo menos 1.");
    // Tested after rounding to pixels, because the sheet builds its row height from whole pixels:
    // a sum of 0.1 mm rounds to 0 and is refused.
    if (mmParaPixel(g.height + g.linSpacing) <= 0)
        return QStringLiteral("Configuração inválida: a soma de \"Altura (mm)\" da etiqueta e do espaçamento "
                              "\"Linhas\" deve ser maior que zero.");
    if (g.pWidht <= 0 || g.pHeight <= 0)
        return QStringLiteral("Configuração inválida: \"Largura\" e \"Altura\" do papel devem ser maiores que zero.");
    if (g.pLeft + g.pRight >= g.pWidht || g.pTop + g.pBottom >= g.pHeight)
        return QStringLiteral("Configuração inválida: as margens não deixam espaço no papel.");
    return {};
}

namespace {
// The geometry columns of the parameter row, in the order they are read; a column
// holds a whole number or a length.
struct Column {
    const char *name;
    int Geometry::*whole = nullptr;
    double Geometry::*length = nullptr;
};
// Each entry sets exactly one of the two member pointers. readGeometry() selects and reads in this
// order, and the names double as bind names.
const Column kColumns[] = {
    {"PWidht", &Geometry::pWidht},          {"PHeight", &Geometry::pHeight},       {"ColCount", &Geometry::colCount},
    {"Height", nullptr, &Geometry::height}, {"Width", nullptr, &Geometry::width},  {"EtqLinhas", &Geometry::etqLinhas},
    {"ColSpacing", nullptr, &Geometry::colSpacing}, {"LinSpacing", nullptr, &Geometry::linSpacing},
    {"PTop", nullptr, &Geometry::pTop},     {"PLeft", nullptr, &Geometry::pLeft},
    {"PRight", nullptr, &Geometry::pRight}, {"PBottom", nullptr, &Geometry::pBottom},
};

// "PWidht = <each(PWidht)>, ..." with each column's value bound by its name.
QString assignments(const Geometry &g, QVariantMap *binds, const std::function<QString(const QString &)> &each)
{
    QStringList parts;
    for (const Column &c : kColumns) {
        const QString name = QLatin1String(c.name);
        parts << name + QStringLiteral(" = ") + each(name);
        binds->insert(name, c.whole ? QVariant(g.*c.whole) : QVariant(g.*c.length));
    }
    return parts.join(QStringLiteral(", "));
}

// An empty flag is written as a typed NULL, so a flag that was never set stays unset after a save.
QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); }
} // namespace

// COALESCE keeps a column that has a value, zero included, and replaces only NULL. The two print
// flags are left alone, as an empty flag already means "show".
bool fillDefaults(QSqlDatabase db, QString *error)
{
    QVariantMap binds;
    const QString set = assignments(Geometry(), &binds, [](const QString &c) {
        return QStringLiteral("COALESCE(%1, :%1)").arg(c);
    });
    db::Query q(db);
    const bool ok = q.run(QStringLiteral("UPDATE numeros SET %1 ORDER BY registro LIMIT 1").arg(set), binds);
    if (!ok && error)
        *error = db::errorText(q.lastError());
    return ok;
}

// On failure *g is left untouched, since it is written only after a row was fetched.
bool readGeometry(QSqlDatabase db, Geometry *g, QString *error)
{
    QStringList columns;
    for (const Column &c : kColumns)
        columns << QLatin1String(c.name);
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT %1, imprimeCodi, imprimeNome FROM numeros ORDER BY registro LIMIT 1")
                   .arg(columns.join(QStringLiteral(", "))))) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    if (!q.next()) {
        if (error)
            *error = QStringLiteral("O registro de parâmetros (numeros) não foi encontrado.");
        return false;
    }
    // An empty column reads as its default.
    const Geometry d;
    int i = 0;
    for (const Column &c : kColumns) {
        const QVariant v = q.value(i++);
        if (c.whole)
            g->*c.whole = v.isNull() ? d.*c.whole : v.toInt();
        else
            g->*c.length = v.isNull() ? d.*c.length : v.toDouble();
    }
    // The loop leaves i just past the table's columns, where the SELECT lists the two flags.
    g->imprimeCodi = q.value(i).toString();
    g->imprimeNome = q.value(i + 1).toString();
    return true;
}

bool saveGeometry(QSqlDatabase db, const Geometry &g, QString *error)
{
    QVariantMap binds{{QStringLiteral("ic"), textOrNull(g.imprimeCodi)}, {QStringLiteral("in"), textOrNull(g.imprimeNome)}};
    const QString set = assignments(g, &binds, [](const QString &c) { return QLatin1Char(':') + c; });
    db::Query q(db);
    const bool ok = q.run(QStringLiteral("UPDATE numeros SET %1, imprimeCodi = :ic, imprimeNome = :in "
                                         "ORDER BY registro LIMIT 1").arg(set), binds);
    if (!ok && error)
        *error = db::errorText(q.lastError());
    return ok;
}

} // namespace tav::labels
