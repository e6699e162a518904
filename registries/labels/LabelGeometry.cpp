#include "registries/labels/LabelGeometry.h"

#include "data/Db.h"

#include <cfenv>
#include <cmath>

namespace tav::labels {

int mmParaPixel(double mm) { return int(std::lround(mm / 0.264583333)); }

double pixelsToMm(double px) { return px * 0.264583333; }

double roundHalfEven2(double v)
{
    // The value in hundredths, cleared of the binary noise of the subtraction
    // (5.2 comes out as 5.19999…), then rounded half to even.
    const double hundredths = std::round(v / 0.01 * 1e6) / 1e6;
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

int labelBarcodeWidth(const Geometry &g)
{
    return int(std::lround(675.0 * (g.pWidht - (g.pLeft + g.pRight)) / (200.0 * g.colCount)));
}

QString printProblem(const Geometry &g)
{
    if (g.colCount < 1)
        return QStringLiteral("Configuração inválida: \"Nº colunas\" da etiqueta deve ser pelo menos 1.");
    if (mmParaPixel(g.height + g.linSpacing) <= 0)
        return QStringLiteral("Configuração inválida: a soma de \"Altura (mm)\" da etiqueta e do espaçamento "
                              "\"Linhas\" deve ser maior que zero.");
    if (g.pWidht <= 0 || g.pHeight <= 0)
        return QStringLiteral("Configuração inválida: \"Largura\" e \"Altura\" do papel devem ser maiores que zero.");
    if (g.pLeft + g.pRight >= g.pWidht || g.pTop + g.pBottom >= g.pHeight)
        return QStringLiteral("Configuração inválida: as margens não deixam espaço no papel.");
    return {};
}

bool fillDefaults(QSqlDatabase db, QString *error)
{
    const Geometry d; // the defaults
    db::Query q(db);
    const bool ok = q.run(QStringLiteral(
        "UPDATE numeros SET PWidht = COALESCE(PWidht, :pw), PHeight = COALESCE(PHeight, :ph), "
        "ColCount = COALESCE(ColCount, :cc), Height = COALESCE(Height, :h), Width = COALESCE(Width, :w), "
        "EtqLinhas = COALESCE(EtqLinhas, :el), ColSpacing = COALESCE(ColSpacing, :cs), "
        "LinSpacing = COALESCE(LinSpacing, :ls), PTop = COALESCE(PTop, :pt), PLeft = COALESCE(PLeft, :pl), "
        "PRight = COALESCE(PRight, :pr), PBottom = COALESCE(PBottom, :pb) "
        "ORDER BY registro LIMIT 1"),
        {{QStringLiteral("pw"), d.pWidht}, {QStringLiteral("ph"), d.pHeight}, {QStringLiteral("cc"), d.colCount},
         {QStringLiteral("h"), d.height}, {QStringLiteral("w"), d.width}, {QStringLiteral("el"), d.etqLinhas},
         {QStringLiteral("cs"), d.colSpacing}, {QStringLiteral("ls"), d.linSpacing}, {QStringLiteral("pt"), d.pTop},
         {QStringLiteral("pl"), d.pLeft}, {QStringLiteral("pr"), d.pRight}, {QStringLiteral("pb"), d.pBottom}});
    if (!ok && error)
        *error = db::errorText(q.lastError());
    return ok;
}

bool readGeometry(QSqlDatabase db, Geometry *g, QString *error)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT PWidht, PHeight, ColCount, Height, Width, EtqLinhas, ColSpacing, LinSpacing, "
                              "PTop, PLeft, PRight, PBottom, imprimeCodi, imprimeNome FROM numeros "
                              "ORDER BY registro LIMIT 1"))) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    if (!q.next()) {
        if (error)
            *error = QStringLiteral("O registro de parâmetros (numeros) não foi encontrado.");
        return false;
    }
    const Geometry d;
    auto i = [&q](int c, int def) { return q.value(c).isNull() ? def : q.value(c).toInt(); };
    auto f = [&q](int c, double def) { return q.value(c).isNull() ? def : q.value(c).toDouble(); };
    g->pWidht = i(0, d.pWidht);
    g->pHeight = i(1, d.pHeight);
    g->colCount = i(2, d.colCount);
    g->height = f(3, d.height);
    g->width = f(4, d.width);
    g->etqLinhas = i(5, d.etqLinhas);
    g->colSpacing = f(6, d.colSpacing);
    g->linSpacing = f(7, d.linSpacing);
    g->pTop = f(8, d.pTop);
    g->pLeft = f(9, d.pLeft);
    g->pRight = f(10, d.pRight);
    g->pBottom = f(11, d.pBottom);
    g->imprimeCodi = q.value(12).toString();
    g->imprimeNome = q.value(13).toString();
    return true;
}

bool saveGeometry(QSqlDatabase db, const Geometry &g, QString *error)
{
    db::Query q(db);
    const bool ok = q.run(QStringLiteral(
        "UPDATE numeros SET PWidht = :pw, PHeight = :ph, ColCount = :cc, Height = :h, Width = :w, "
        "EtqLinhas = :el, ColSpacing = :cs, LinSpacing = :ls, PTop = :pt, PLeft = :pl, PRight = :pr, "
        "PBottom = :pb, imprimeCodi = :ic, imprimeNome = :in ORDER BY registro LIMIT 1"),
        {{QStringLiteral("pw"), g.pWidht}, {QStringLiteral("ph"), g.pHeight}, {QStringLiteral("cc"), g.colCount},
         {QStringLiteral("h"), g.height}, {QStringLiteral("w"), g.width}, {QStringLiteral("el"), g.etqLinhas},
         {QStringLiteral("cs"), g.colSpacing}, {QStringLiteral("ls"), g.linSpacing}, {QStringLiteral("pt"), g.pTop},
         {QStringLiteral("pl"), g.pLeft}, {QStringLiteral("pr"), g.pRight}, {QStringLiteral("pb"), g.pBottom},
         {QStringLiteral("ic"), g.imprimeCodi.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(g.imprimeCodi)},
         {QStringLiteral("in"), g.imprimeNome.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(g.imprimeNome)}});
    if (!ok && error)
        *error = db::errorText(q.lastError());
    return ok;
}

} // namespace tav::labels
