/*
 * Holds the fixed description of each kind of term in a function-local static, built on its first
 * call and handed out by const reference for the rest of the run. termKind reaches the three by
 * enum value and termKindFromLetter by stored letter, so both give the same objects. Callers put
 * the table and column names into SQL text, so these literals must match the database schema.
 */
#include "terms/core/TermKind.h"

namespace tav::terms {

const TermKind &epiTerm()
{
    // The values fill TermKind by position, mostly as plain strings: two swapped neighbours would
    // still compile and send SQL to the wrong table or column.
    static const TermKind k{Kind::Epi, QLatin1Char('E'), QStringLiteral("aenviarepi"), QStringLiteral("contador"),
                            QStringLiteral("DataCriacao"), QStringLiteral("envioepi"),
                            QStringLiteral("registrode_epi"), QStringLiteral("epi"), QStringLiteral("indiepi"),
                            QString(), QStringLiteral("NumeroResp"), QStringLiteral("NumeroDevol"),
                            QStringLiteral("EPIs"), QStringLiteral("EPI"),
                            QStringLiteral("TERMO DE RESPONSABILIDADE - EPI"), QStringLiteral("RespEPI"),
                            QStringLiteral("Problema com a gravação dos epis no histórico de envio!")};
    return k;
}

const TermKind &toolTerm()
{
    static const TermKind k{Kind::Tools, QLatin1Char('F'), QStringLiteral("ferramentas"), QStringLiteral("contador"),
                            QStringLiteral("Data"), QStringLiteral("envioferramenta"),
                            QStringLiteral("registrosdevresp"), QStringLiteral("itens"), QStringLiteral("indifer"),
                            QStringLiteral("composicaoferr"), QStringLiteral("NumeroResp"),
                            QStringLiteral("NumeroDevol"), QStringLiteral("Ferramentas"),
                            QStringLiteral("Ferramenta"), QStringLiteral("TERMO DE RESPONSABILIDADE - FERRAMENTA"),
                            QStringLiteral("RespFER"),
                            QStringLiteral("Problema com a gravação das ferramentas no histórico de envio!")};
    return k;
}

const TermKind &miscTerm()
{
    // saidainsumos stands here as both pending and custody table: registration marks these rows
    // with the term's number where they are, instead of moving them.
    static const TermKind k{Kind::Misc, QLatin1Char('I'), QStringLiteral("saidainsumos"), QStringLiteral("Contador"),
                            QStringLiteral("Data"), QStringLiteral("saidainsumos"), QStringLiteral("reginsumos"),
                            QStringLiteral("insumos"), QStringLiteral("indiidi"), QStringLiteral("composicao"),
                            QStringLiteral("NumeroTermoEntIns"), QStringLiteral("NumeroTermoDevIns"),
                            QStringLiteral("Itens diversos"), QStringLiteral("Itens diversos"),
                            QStringLiteral("RELAÇÃO DE ENTREGAS - ITENS DIVERSOS"), QStringLiteral("RespDIV"),
                            QStringLiteral("Problema com a gravação das itens diversos no histórico de envio!")};
    return k;
}

const TermKind &termKind(Kind k)
{
    switch (k) {
    case Kind::Epi: return epiTerm();
    case Kind::Tools: return toolTerm();
    case Kind::Misc: return miscTerm();
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return epiTerm();
}

const TermKind *termKindFromLetter(const QString &letter)
{
    // Spaces and case are forgiven, so " f " gives the tools kind; an empty or longer text such as
    // "EF" gives nullptr, which the caller must test.
    const QString l = letter.trimmed().toUpper();
    if (l == QLatin1String("E"))
        return &epiTerm();
    if (l == QLatin1String("F"))
        return &toolTerm();
    if (l == QLatin1String("I"))
        return &miscTerm();
    return nullptr;
}

} // namespace tav::terms
