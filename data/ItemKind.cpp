/*
 * Holds the fixed table and column names of the three item kinds and finds a kind from text. Each
 * description is built once, on first use, and lives until the program ends, so callers may keep
 * the references and pointers. The look-ups walk the one list in all() and give nullptr when
 * nothing matches.
 */
#include "data/ItemKind.h"

namespace tav::itemkind {

// The values fill the fields of ItemKind by position, so a field added or moved there must be
// added or moved in all three lists.
const ItemKind &tools()
{
    static const ItemKind k{QChar('F'), QStringLiteral("Ferramenta"), QStringLiteral("Ferramenta"),
                            QStringLiteral("itens"), QStringLiteral("estoquef"), QStringLiteral("indifer"),
                            QStringLiteral("EstoqueMinimo"), QStringLiteral("VidaUtil"),
                            QStringLiteral("Observacao"), QStringLiteral("DadosAquisicao"),
                            QStringLiteral("aquisicoes"), QStringLiteral("HabFerr"),
                            QStringLiteral("envioferramenta"), QStringLiteral("contador")};
    return k;
}

const ItemKind &epis()
{
    static const ItemKind k{QChar('E'), QStringLiteral("EPI"), QStringLiteral("EPI"),
                            QStringLiteral("epi"), QStringLiteral("estoquee"), QStringLiteral("indiepi"),
                            QStringLiteral("EstoqueMinimo"), QStringLiteral("VidaUtil"),
                            QStringLiteral("Observacao"), QStringLiteral("DadosAquisicao"),
                            QStringLiteral("aquisicoes"), QStringLiteral("HabEPI"),
                            QStringLiteral("envioepi"), QStringLiteral("contador")};
    return k;
}

// Here word and label differ, and several columns are spelled unlike those of the other kinds,
// "Contador" with its capital among them.
const ItemKind &miscellaneous()
{
    static const ItemKind k{QChar('I'), QStringLiteral("Insumo"), QStringLiteral("Itens diversos"),
                            QStringLiteral("insumos"), QStringLiteral("estoquei"), QStringLiteral("indiidi"),
                            QStringLiteral("Minimo"), QStringLiteral("vidautil"),
                            QStringLiteral("Observacoes"), QStringLiteral("DadosCompra"),
                            QStringLiteral("comprainsumos"), QStringLiteral("HabInsumos"),
                            QStringLiteral("saidainsumos"), QStringLiteral("Contador")};
    return k;
}

const std::array<const ItemKind *, 3> &all()
{
    static const std::array<const ItemKind *, 3> kinds{&tools(), &epis(), &miscellaneous()};
    return kinds;
}

const ItemKind *fromLetter(const QString &letter)
{
    const QString t = letter.trimmed().toUpper();
    // Makes at(0) valid below and turns whole words away: " e " becomes "E" and is found, "EPI" is
    // not.
    if (t.size() != 1)
        return nullptr;
    for (const ItemKind *k : all())
        if (k->letter == t.at(0))
            return k;
    return nullptr;
}

// Compares with word, not label, so "Insumo" is found and "Itens diversos" is not.
const ItemKind *fromWord(const QString &word)
{
    const QString t = word.trimmed();
    for (const ItemKind *k : all())
        if (t.compare(k->word, Qt::CaseInsensitive) == 0)
            return k;
    return nullptr;
}

// The order of the two tries does not matter: a letter is one character and every word is longer.
const ItemKind *fromAny(const QString &text)
{
    if (const ItemKind *k = fromLetter(text))
        return k;
    return fromWord(text);
}

} // namespace tav::itemkind
