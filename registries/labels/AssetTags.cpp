/*
 * Prepares asset tags for printing: it finds an item by its typed code, reads its asset numbers
 * and collects the tags in a list kept in name order. The kind of item chooses the table, the
 * picker letter and the messages at each step. A caller looks the item up, fetches the numbers
 * with the padded code and hands both to TagList.
 */
#include "registries/labels/AssetTags.h"

#include "data/Db.h"

#include <algorithm>

namespace tav::labels {

// Keeps ASCII digits only, leading zeros included: "AB-0012/3" gives "00123". QChar::isDigit would
// also let digits of other scripts through. A text without digits gives an empty string.
QString soNumeros(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

// Gives three lines at all times, cut by length and not at word ends. A name of 45 characters
// gives 20, 20 and 5; a short one leaves empty lines, and anything after the 60th character is
// dropped.
QStringList tagNameLines(const QString &nome)
{
    return {nome.mid(0, 20), nome.mid(20, 20), nome.mid(40, 20)};
}

namespace {
const char *catalogue(TagKind kind)
{
    switch (kind) {
    case TagKind::Epi: return "SELECT Nome FROM epi WHERE Codigo = :c";
    case TagKind::Ferramenta: return "SELECT Nome FROM itens WHERE Codigo = :c";
    case TagKind::Diversos: return "SELECT Nome FROM insumos WHERE Codigo = :c";
    }
    return nullptr;
}
} // namespace

QString pickerTipo(TagKind kind)
{
    switch (kind) {
    case TagKind::Epi: return QStringLiteral("E");
    case TagKind::Ferramenta: return QStringLiteral("F");
    case TagKind::Diversos: return QStringLiteral("I");
    }
    return {};
}

QString missingTypedMessage(TagKind kind)
{
    switch (kind) {
    case TagKind::Epi: return QStringLiteral("Código de EPI não localizado");
    case TagKind::Ferramenta: return QStringLiteral("Código de Ferramenta não localizado");
    case TagKind::Diversos: return QStringLiteral("Código de item, não localizado");
    }
    return {};
}

QString missingPickedMessage(TagKind kind)
{
    switch (kind) {
    case TagKind::Epi: return QStringLiteral("Código de EPI não encontrado");
    case TagKind::Ferramenta: return QStringLiteral("Código de Ferramenta não encontrado");
    case TagKind::Diversos: return QStringLiteral("Código de Item não encontrado");
    }
    return {};
}

ItemLookup lookUpItem(QSqlDatabase db, TagKind kind, const QString &typed, QString *error)
{
    ItemLookup r;
    // Pads with zeros on the left, so "123" becomes "00000123". A longer code is not cut. The
    // padded code is returned even when no item is found.
    r.code = typed.trimmed().rightJustified(8, QLatin1Char('0'));
    db::Query q(db);
    if (!q.run(QString::fromLatin1(catalogue(kind)), {{QStringLiteral("c"), r.code}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return r;
    }
    if (q.next()) {
        r.found = true;
        r.name = q.value(0).toString();
    }
    return r;
}

QStringList assetNumbers(QSqlDatabase db, TagKind kind, const QString &codigo)
{
    const char *table = kind == TagKind::Epi ? "indiepi" : kind == TagKind::Ferramenta ? "indifer" : "indiidi";
    QStringList out;
    db::Query q(db);
    q.setForwardOnly(true);
    // A table name cannot be a bound parameter, so it is put into the text; it comes only from the
    // three constants above. A failed query gives an empty list, just like an item without assets.
    if (!q.run(QStringLiteral("SELECT Patrimonio FROM %1 WHERE Codigo = :codigo ORDER BY Patrimonio")
                   .arg(QLatin1String(table)),
               {{QStringLiteral("codigo"), codigo}}))
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void TagList::add(const QString &codigo, const QStringList &patrimonios, const QString &nome, int copies,
                  bool onlyDigits)
{
    // Adds one tag per asset number and copy, so 3 numbers with 2 copies give 6 tags. A copy count
    // of zero or less adds none.
    for (const QString &p : patrimonios)
        for (int i = 0; i < copies; ++i) {
            const Tag t{codigo, onlyDigits ? soNumeros(p) : p, nome};
            // After the last tag of the same or a smaller name: the list stays by name.
            auto at = std::upper_bound(m_tags.begin(), m_tags.end(), t,
                                       [](const Tag &a, const Tag &b) { return QString::localeAwareCompare(a.nome, b.nome) < 0; });
            m_tags.insert(at, t);
        }
}

void TagList::removeAt(int index)
{
    // An index outside the list, such as -1 for no selection, is ignored.
    if (index >= 0 && index < m_tags.size())
        m_tags.remove(index);
}

} // namespace tav::labels
