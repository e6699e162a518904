/*
 * Reads and writes the declaration texts of a company's terms, and their titles. One static table
 * of fields drives the texts: its column names build both the SELECT of load and the UPDATE of
 * save, so a new entry reaches both. A caller loads a map keyed by column, edits a copy and hands
 * both maps to save, which compares them and writes only the differences. Titles take a separate
 * path through the settings file and don't touch the database.
 */
#include "terms/returnterms/core/TermTexts.h"

#include "data/Db.h"
#include "shell/settings/ZodiSettings.h"

namespace tav::terms {

// Built once, on the first call, and handed out by reference. The column entries are placed in the
// SQL text as they are, since names can't be bound, so each must exist in empresa: one wrong name
// makes load fail for every company.
const std::vector<TermTextField> &termTextFields()
{
    static const std::vector<TermTextField> f = {
        {QStringLiteral("EPI"), false, QStringLiteral("Termo de responsabilidade EPI"), QStringLiteral("TermoEPI"), QStringLiteral("RespEPI"), QStringLiteral("Edit1")},
        {QStringLiteral("EPI"), true, QStringLiteral("Termo de devolução EPI (padrão)"), QStringLiteral("TermoEPIR"), QStringLiteral("DevEPI"), QStringLiteral("Edit2")},
        {QStringLiteral("EPI"), true, QStringLiteral("Termo de devolução EPI (roubo, perda, extravio)"), QStringLiteral("TermoERoubo"), QStringLiteral("RouboEPI"), QStringLiteral("Edit13")},
        {QStringLiteral("Ferramentas"), false, QStringLiteral("Termo de responsabilidade Ferramenta"), QStringLiteral("TermoFER"), QStringLiteral("RespFER"), QStringLiteral("Edit3")},
        {QStringLiteral("Ferramentas"), true, QStringLiteral("Termo de devolução Ferramenta (padrão)"), QStringLiteral("TermoFERR"), QStringLiteral("DevFER"), QStringLiteral("Edit4")},
        {QStringLiteral("Ferramentas"), true, QStringLiteral("Termo de devolução Ferramenta (roubo, perda, extravio)"), QStringLiteral("TermoFRoubo"), QStringLiteral("RouboFER"), QStringLiteral("Edit14")},
        {QStringLiteral("Itens diversos"), false, QStringLiteral("Termo de entrega de itens diversos"), QStringLiteral("TermoDiversos"), QStringLiteral("RespDIV"), QStringLiteral("Edit5")},
        {QStringLiteral("Itens diversos"), true, QStringLiteral("Termo de devolução de itens diversos (padrão)"), QStringLiteral("TermoDevInsumo"), QStringLiteral("DespDIV"), QStringLiteral("Edit6")},
        {QStringLiteral("Itens diversos"), true, QStringLiteral("Termo de devolução de itens diversos (roubo, perda, extravio)"), QStringLiteral("TermoIRoubo"), QStringLiteral("RouboDIV"), QStringLiteral("Edit15")},
        {QStringLiteral("Empréstimos/EPI"), false, QStringLiteral("Termo de responsabilidade empréstimo de EPI"), QStringLiteral("TermoEPIE"), QStringLiteral("RespEPI_E"), QStringLiteral("Edit7")},
        {QStringLiteral("Empréstimos/EPI"), true, QStringLiteral("Termo de Devolução de empréstimo de EPI"), QStringLiteral("TermoEPIRE"), QStringLiteral("DevEPI_E"), QStringLiteral("Edit8")},
        {QStringLiteral("Empréstimos/Ferramentas"), false, QStringLiteral("Termo de responsabilidade empréstimo de Ferramenta"), QStringLiteral("TermoFERE"), QStringLiteral("RespFER_E"), QStringLiteral("Edit9")},
        {QStringLiteral("Empréstimos/Ferramentas"), true, QStringLiteral("Termo de devolução empréstimo de Ferramenta"), QStringLiteral("TermoFERRE"), QStringLiteral("DevFER_E"), QStringLiteral("Edit10")},
        {QStringLiteral("Empréstimos/Itens diversos"), false, QStringLiteral("Termo de entrega empréstimo de itens diversos"), QStringLiteral("TermoDiversosE"), QStringLiteral("RespDIV_E"), QStringLiteral("Edit11")},
        {QStringLiteral("Empréstimos/Itens diversos"), true, QStringLiteral("Termo de devolução de empréstimo itens diversos"), QStringLiteral("TermoDevInsumosE"), QStringLiteral("DevDIV_E"), QStringLiteral("Edit12")},
        {QStringLiteral("Desconto"), false, QStringLiteral("Termo de desconto"), QStringLiteral("TermoDesconto"), QString(), QString()},
        {QStringLiteral("Termo autorização biometria"), false, QStringLiteral("Termo de autorização para biometria"), QStringLiteral("TermoBio"), QString(), QString()},
    };
    return f;
}

// The pieces of an entry are joined with a newline, so each piece starts a new line of the text,
// and the spaces at the ends of pieces are kept. A column without an entry, such as TermoFERR,
// yields an empty list and so an empty string.
QString defaultTermText(const QString &column)
{
    static const QHash<QString, QStringList> d = {
        {QStringLiteral("TermoEPI"), QStringList{QStringLiteral("          De acordo com a Portaria nº 3.214, de 8 de junho de 1978, e da Norma Regulamentadora nº 6, do Ministério do Trabalho, declaro ter recebido da empresa acima qualificada, os Equipamentos de Proteção "), QStringLiteral("Individual - EPI´s acima relacionados, em perfeitas condições de uso. Declaro ainda ter recebido treinamento sobre o uso correto, finalidade e da OBRIGATORIEDADE da utilização dos referidos EPI´s, na execução "), QStringLiteral("de minhas atividades nesta empresa, bem como pela GUARDA, CONSERVAÇÃO e DEVOLUÇÃO dos mesmos no ato da troca por outro equipamento e no desligamento da empresa."), QStringLiteral("          Tenho consciência que a recusa injustificada da utilização dos Equipamentos de Proteção Individual me sujeitará às punições previstas na CLT, tais como ADVERTÊNCIA, SUSPENSÃO e DEMISSÃO POR "), QStringLiteral("JUSTA CAUSA, assim como, a não devolução deste material implicará em desconto na folha de pagamento do valor monetário correspondente ao efetuado pela empresa.")}},
        {QStringLiteral("TermoFER"), QStringList{QStringLiteral("Declaro, para todos efeitos legais, que recebi as Ferramentas constantes da lista acima em perfeitas condições de uso, e que estou "), QStringLiteral("ciente da minha obrigação com respeito a GUARDA,  CONSERVAÇÃO e DEVOLUÇÃO em perfeitas condições no ato da troca ou "), QStringLiteral("desligamento da empresa.")}},
        {QStringLiteral("TermoDiversos"), QStringList{QStringLiteral("Declaro, para todos efeitos legais, que recebi os itens constantes da lista acima em perfeitas condições de uso, e que estou ciente da minha obrigação com respeito a GUARDA,  CONSERVAÇÃO e DEVOLUÇÃO "), QStringLiteral("em perfeitas condições no ato da troca ou desligamento da empresa.")}},
        {QStringLiteral("TermoBio"), QStringList{QStringLiteral("Autorizo a empresa acima identificada a obter a minha digital por Skelvano para utilização no sistema de tavelmor. ")}},
    };
    return d.value(column).join(QLatin1Char('\n'));
}

// An empty list can mean a failed query or a table without companies, so a caller that cares must
// pass ok.
QStringList TermTexts::companies(bool *ok)
{
    QStringList out;
    db::Query q(m_db);
    const bool ran = q.run(QStringLiteral("SELECT Empresa FROM empresa ORDER BY Empresa"));
    if (ok)
        *ok = ran;
    while (ran && q.next())
        out << q.value(0).toString();
    return out;
}

// The map is cleared before the query, so after a failure it is empty instead of still holding the
// previous company's texts. A query error and a missing row both return false and can't be told
// apart here.
bool TermTexts::load(const QString &empresa, TextMap *texts)
{
    texts->clear();
    QStringList cols;
    for (const TermTextField &f : termTextFields())
        cols << f.column;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT %1 FROM empresa WHERE Empresa = :e").arg(cols.join(QStringLiteral(", "))),
               {{QStringLiteral("e"), empresa}})
        || !q.next())
        return false;
    // The same list built the SELECT, so value i belongs to column i. A NULL column is stored as
    // an empty text.
    for (int i = 0; i < cols.size(); ++i)
        texts->insert(cols.at(i), q.value(i).toString());
    return true;
}

// The two maps decide what is written. A column absent from edited is left alone, and one absent
// from loaded counts as having been empty. Pass the map exactly as load filled it: a stale or
// empty one would make untouched columns look changed and overwrite what another window saved.
bool TermTexts::save(const QString &empresa, const TextMap &loaded, const TextMap &edited, QString *error)
{
    QStringList sets;
    QVariantMap binds{{QStringLiteral("e"), empresa}};
    int i = 0;
    // Column names from the fixed list only.
    for (const TermTextField &f : termTextFields()) {
        const auto it = edited.constFind(f.column);
        // Qt treats null and empty strings as equal, so a column that was NULL and stayed blank
        // isn't rewritten.
        if (it == edited.cend() || it.value() == loaded.value(f.column))
            continue;
        // Only changed columns use up a number. If just TermoFER and TermoBio differ, the SET list
        // becomes "TermoFER = :t0, TermoBio = :t1", with the company still bound as :e. The texts
        // are bound, so quotes in them need no escaping.
        const QString name = QStringLiteral("t%1").arg(i++);
        sets << QStringLiteral("%1 = :%2").arg(f.column, name);
        binds.insert(name, it.value());
    }
    // Without this exit the UPDATE would have an empty SET list, which is a syntax error.
    if (sets.isEmpty())
        return true;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("UPDATE empresa SET %1 WHERE Empresa = :e").arg(sets.join(QStringLiteral(", "))), binds)) {
        if (error)
            *error = QStringLiteral("Os textos dos termos não foram gravados.\n") + db::errorText(q.lastError());
        return false;
    }
    // An UPDATE whose WHERE matches no row still runs without error, so the result of run alone
    // would report a save for a company that was deleted or renamed since the load.
    if (q.numRowsAffected() < 1) {
        if (error)
            *error = QStringLiteral("Os textos dos termos não foram gravados: a empresa %1 não existe mais.").arg(empresa);
        return false;
    }
    return true;
}

// The keys come from the same list that saveTitles walks, so the map returned here is complete for
// a later save.
QHash<QString, QString> TermTexts::loadTitles(const QString &settingsPath)
{
    QHash<QString, QString> t;
    for (const QString &key : zodi::termTitleKeys())
        t.insert(key, zodi::termTitle(key, settingsPath));
    return t;
}

// Unlike the texts, titles are written whether or not they changed. A key absent from the map is
// written as an empty title, so start from the map of loadTitles and not from a partial one.
void TermTexts::saveTitles(const QHash<QString, QString> &titles, const QString &settingsPath)
{
    for (const QString &key : zodi::termTitleKeys())
        zodi::setTermTitle(key, titles.value(key), settingsPath);
}

} // namespace tav::terms
