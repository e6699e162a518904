/*
 * Keeps the table `isorelato` in step with a fixed catalogue of reports, and builds the report
 * that lists that table. The catalogue is written as text lines that are parsed once, on first
 * use, into a shared list. The upkeep compares that list with the stored rows, inserts what is
 * missing and then numbers the rows without a code, so rows just added can be numbered in the same
 * transaction. The listing only reads the table and does no upkeep itself, so it shows the codes
 * as they stand when it is called.
 */
#include "admin/core/ReportCodes.h"

#include "data/Db.h"
#include "shell/reporting/ReportHeader.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace tav::admin {

namespace {
// Window number; report name; title.
const char16_t *const kCatalogue[] = {
    u"1;SemSaldo;LOG DE ITENS COM QUANTIDADE DE ESTOQUE INSUFICIENTE",
    u"1;Fornecedores;RELAÇÃO DE FORNECEDORES",
    u"2;Relato;DEVOLUÇÕES DE ITENS NÃO CONSUMÍVEIS",
    u"5;Relato;RELAÇÃO DE ENTREGAS",
    u"8;rFerramentaPendente;RELAÇÃO DE FERRAMENTAS PENDENTES",
    u"9;rEPIPendente;RELAÇÃO DE EPI - PENDENTES",
    u"12;Relato2;RELAÇÃO DE DEVOLUÇÕES - ITENS DIVERSOS",
    u"12;TermodevolEPI;TERMO DE DEVOLUÇÃO DE EPI",
    u"12;TermoDevolFerr;TERMO DE DEVOLUÇÃO DE FERRAMENTAS",
    u"16;TermoEPI;TERMO DE DEVOLUÇÃO DE EPI",
    u"17;Relato;LOCALIZAÇÃO DE ITENS",
    u"19;Relato;HISTÓRICO DE FERRAMENTAS",
    u"23;Relato;HISTÓRICO DE EPI´S",
    u"24;Relato;ENCAMINHAMENTO DE FERRAMENTAS / EPI´S",
    u"25;Relato;RELATÓRIO DE ENTREGAS NO PERÍODO",
    u"25;Relato2;RELATÓRIO DE ENTREGAS NO PERÍODO",
    u"26;Relato;RESUMO FINANCEIRO - ITENS ENTREGUES",
    u"30;Relato;RELAÇÃO DE ITENS COM VENCIMENTO DA VIDA ÚTIL",
    u"33;AquisicaoRel;COMPRA DE FERRAMENTAS E EPI´S",
    u"33;Aquisicao2;COMPRA DE FERRAMENTAS E EPI´S",
    u"34;rItensFornece;ITENS FORNECIDOS PELA FORNECEDOR",
    u"36;rItensFornece;FORNECEDORES DO ITEM",
    u"36;RelatoFiltro;FORNECEDORES DO ITEM",
    u"42;EstoqueEPI_T;EQUIPAMENTO DE PROTEÇÃO INDIVIDUAL",
    u"42;EstoqueEPI;EQUIPAMENTO DE PROTEÇÃO INDIVIDUAL",
    u"42;EstoqInsumos_T;ITENS DIVERSOS EM ESTOQUE",
    u"42;EstoqInsumos;ITENS DIVERSOS EM ESTOQUE",
    u"42;EstqFerramenta_T;FERRAMENTAS EM ESTOQUE",
    u"42;EstqFerramenta;FERRAMENTAS EM ESTOQUE",
    u"44;RelataEPI;KIT DE EQUIPAMENTOS DE SEGURANÇA NO TRABALHO",
    u"44;RelataFerr;KIT DE FERRAMENTAS",
    u"44;RelataInsumo;KIT DE ITENS DIVERSOS",
    u"44;Agrupado;KIT",
    u"47;Relato;CONTROLE DE LIMITES DE ENTREGA",
    u"50;RelAnaliticoE;VENCIMENTO DA VIDA ÚTIL DE EPI´S",
    u"50;RelAnaliticoF;VENCIMENTO DA VIDA ÚTIL DE FERRAMENTAS",
    u"50;RelAnaliticoI;VENCIMENTO DA VIDA ÚTIL DE ITENS DIVERSOS",
    u"50;RelSinteseI;RESUMO DE VENCIMENTO DA VIDA ÚTIL DE ITENS DIVERSOS",
    u"50;RelSinteseE;RESUMO DE VENCIMENTO DA VIDA ÚTIL DE EPI´S",
    u"50;RelSinteseF;RESUMO DE VENCIMENTO DA VIDA ÚTIL DE FERRAMENTAS",
    u"52;RelatoEPI;CHECK-LIST EQUIPAMENTOS DE PROTEÇÃO",
    u"52;RelatoFerramenta;CHECK-LIST DE FERRAMENTAS",
    u"52;RelatoInsumos;CHECK-LIST DE ITENS DIVERSOS",
    u"52;ResumoEPI;RELAÇÃO DE EPIS ENTREGUES",
    u"52;ResumoFerramenta;RELAÇÃO DE FERRAMENTAS ENTREGUES",
    u"52;ResumoInsumos;RELAÇÃO DE ITENS DIVERSOS ENTREGUES",
    u"53;Gerentes;RELAÇÃO DE GERENTES",
    u"53;Supervisores;RELAÇÃO DE SUPERVISORES",
    u"53;Setores;RELAÇÃO DE SETORES",
    u"53;Encarregados;RELAÇÃO DE ENCARREGADOS",
    u"53;Contratos;RELAÇÃO DE CONTRATOS",
    u"53;Turnos;RELAÇÃO DE TURNOS",
    u"53;Empregados;RELAÇÃO DE EMPREGADOS",
    u"53;Simples;RELAÇÃO DE EMPREGADOS",
    u"56;Relato;REGISTRO DE PATRIMÔNIO",
    u"56;Turma;REGISTRO DE PATRIMÔNIO - TURMA",
    u"56;Supervisor;REGISTRO DE PATRIMÔNIO - SUPERVISOR",
    u"56;Cargo;REGISTRO DE PATRIMÔNIO - CARGO",
    u"56;Matricula;REGISTRO DE PATRIMÔNIO - MATRÍCULA",
    u"56;Setor;REGISTRO DE PATRIMÔNIO - SETOR",
    u"56;Encarregado;REGISTRO DE PATRIMÔNIO - ENCARREGADO",
    u"56;Contrato;REGISTRO DE PATRIMÔNIO - CONTRATO",
    u"60;Relato;HISTÓRICO DE MOVIMENTAÇÃO DE MANUTENÇÃO",
    u"61;TermoEPIA;TERMO DE ENTREGA DE EPI",
    u"61;TermoFerramentaA;TERMO DE ENTREGA DE FERRAMENTA",
    u"61;TermoFerramenta;TERMO DE ENTREGA DE FERRAMENTA",
    u"61;TermoEPI;TERMO DE ENTREGA DE EPI",
    u"61;Relato;TERMO DE ENTREGA - ITENS DIVERSOS",
    u"64;Relato;RELAÇÃO DE ENTREGAS",
    u"67;Relato;TERMO DE ENTREGA - ITENS DIVERSOS",
    u"67;TermoEPI;TERMO DE ENTREGA - EPI",
    u"67;TermoFerramenta;TERMO DE ENTREGA - FERRAMENTAS",
    u"67;TermoEPIA;TERMO DE ENTREGA - EPI",
    u"67;TermoFerramentaA;TERMO DE ENTREGA - FERRAMENTAS",
    u"68;Relato2;TERMO DE DEVOLUÇÃO -, ITENS DIVERSOS",
    u"68;TermoDevolEPI;TERMO DE DEVOLUÇÃO DE EPI",
    u"68;TermoDevolFerr;TERMO DE DEVOLUÇÃO DE FERRAMENTAS",
    u"73;ReciboI;RECIBO DE VALES",
    u"73;RelatoI;RELAÇÃO DE VALES",
    u"73;RelTodos;RELAÇÃO DE VALES",
    u"73;Recibo;RECIBO DE VALES",
    u"73;Relato;RELAÇÃO DE VALES",
    u"76;RelTestes;REGISTRO DE TESTES",
    u"76;RelAfere;REGISTRO DE AFERIÇÕES",
    u"77;RelAfericaoP;RELAÇÃO DE AFERIÇÕES PROGRAMADAS",
    u"77;RelAfericao;RELAÇÃO DE AFERIÇÕES REALIZADAS",
    u"77;AferiVencida;RELAÇÃO DE AFERIÇÕES VENCIDAS",
    u"77;RelTestesP;RELAÇÃO DE TESTES PROGRAMADOS",
    u"77;RelTestes;RELAÇÃO DE TESTES REALIZADOS",
    u"77;TestesVencida;RELAÇÃO DE TESTES VENCIDOS",
    u"81;Relato;RELAÇÃO DE SOLICITAÇÕES",
    u"82;RelatoE;RELAÇÃO DE EPI´s IRRECUPERÁVEIS",
    u"82;RelatoF;RELAÇÃO DE FERRAMENTAS IRRECUPERÁVEIS",
    u"82;RelatoI;RELAÇÃO DE ITENS DIVERSOS IRRECUPERÁVEIS",
    u"83;RelatoF;RELAÇÃO DE FERRAMENTAS  POR DATA PARA DEVOLUÇÃO",
    u"83;RelatoE;RELAÇÃO DE EPIS  POR DATA PARA DEVOLUÇÃO",
    u"84;Ficha;FICHA DE EMPREGADOS",
    u"85;Relato;HISTÓRICO: PATRIMÔNIO",
    u"85;Relato2;HISTÓRICO: CÓDIGO",
    u"86;Relato;ITENS COM A PREVISÃO DE DATA PARA DEVOLUÇÃO NO PERÍODO",
    u"88;Relato;RELAÇÃO DE AQUISIÇÕES DE EPI PELA DATA DE VALIDADE DO C.A.",
    u"89;MinFerramenta;FERRAMENTAS - ESTOQUE MÍNIMO",
    u"89;RelInsumo;ITENS DIVERSOS - ESTOQUE MÍNIMO",
    u"89;Minimo;EPI - ESTOQUE MÍNIMO",
    u"90;rManutencao;ITENS EM MANUTENÇÃO",
    u"90;rDevolve;DEVOLUÇÃO DA MANUTENÇÃO",
    u"90;rEncaminha;ENCAMINHAMENTO PARA A MANUTENÇÃO",
    u"93;Relato;RELAÇÃO DE ALERTAS",
    u"94;RelatoI;Relação de Entradas e Saídas de itens Diversos",
    u"94;RelatoF;Relação de Entradas e Saídas de Ferramentas",
    u"94;RelatoE;Relação de Entradas e Saídas de EPIs",
    u"96;Protocolo;PROTOCOLO DE ENTREGA DE CRACHÁ",
    u"101;Relato;RELATÓRIO DE TERMOS IMPRESSOS",
    u"108;Relato;RELATÓRIO DE EMPRÉSTIMOS",
    u"109;TermodevolEPI;TERMO DE DEVOLUÇÃO DE EPI - EMPRÉSTIMO",
    u"109;TermoEPI;TERMO DE ENTREGA DE EPI - EMPRÉSTIMO",
    u"109;TermoEPIA;TERMO DE ENTREGA DE EPI - EMPRÉSTIMO",
    u"109;TermoDevolFerr;TERMO DE DEVOLUÇÃO DE FERRAMENTAS - EMPRÉSTIMO",
    u"109;TermoFerramentaA;TERMO DE ENTREGA DE FERRAMENTAS - EMPRÉSTIMO",
    u"109;TermoFerramenta;TERMO DE ENTREGA DE FERRAMENTAS - EMPRÉSTIMO",
    u"109;TermoInsumo;TERMO DE ENTREGA - ITENS DIVERSOS",
    u"109;TermoInsumoA;TERMO DE ENTREGA - ITENS DIVERSOS",
    u"109;TermoDevolInsumo;TERMO DE DEVOLUÇÃO DE ITENS DIVERSOS",
    u"110;Relato;RELAÇÃO DE EPIs PELO VENCIMENTO DA VALIDADE DOS CAs",
    u"111;Relato;FICHA DE TRANSFERÊNCIA DE ITENS",
    u"115;Relato;RELAÇÃO DE ENTREGAS - ITENS DIVERSOS",
    u"118;AquisicaoRel;COMPRA DE ITENS DIVERSOS",
    u"118;Aquisicao2;COMPRA DE ITENS DIVERSOS",
    u"120;Relato;RELAÇÃO DE BAIXAS EM ITENS DIVERSOS",
    u"127;RelatoEPI;Relação de EPIs em Poder dos Empregados",
    u"127;RelatoFerramentas;Relação de Ferramentas em Poder dos Empregados",
    u"127;RelatoItens;Relação de Itens Diversoss em Poder dos Empregados",
    u"127;RelatoTodos;RELAÇÃO COM TODOS OS ITENS EM PODER DO EMPREGADO",
    u"128;Afericoes;RELAÇÃO DE AFERIÇÕES NO PERÍODO",
    u"128;Testes;RELAÇÃO DE testes NO PERÍODO",
    u"128;Irrecuperaveis;RELAÇÃO DE BAIXAS - ITENS IRRECUPERÁVEIS",
    u"129;Relato;TRANSFERÊNCIA DE ITENS PARA ALMOXARIFADOS",
    u"130;Entregue;RELAÇÃO DE ITENS A SEREM ENTREGUES",
    u"130;Aguardando;RELAÇÃO DE ITENS NÃO ENTREGUES",
    u"131;rInsumoPendente;RELAÇÃO DE ITENS PENDENTES DE ENVIO",
    u"132;Relato;ENTREGAS REALIZADAS NO PERÍODO",
    u"132;relatoP;COMPARATIVO DE ENTREGAS NOS ÚLTIMOS SEIS MESES",
    u"133;Nota;NOTA FISCAL",
    u"134;Relato;PROTOCOLO DE ENCAMINHAMENTO DE TERMOS",
    u"134;Filtrados;SITUAÇÃO DOS PROTOCOLOS",
    u"135;Relato;RELAÇÃO DE ITENS DEVOLVIDOS NO PERÍODO",
    u"136;relatoEPI;HISTÓRICO DE ENTREGAS E DEVOLUÇÕES DE EPIS",
    u"138;Relato;RELAÇÃO DE EPIS ADQUIRIDOS",
    u"140;Relato;Relação de Entradas e Saídas x Contratos",
    u"142;Relato;ITENS IRRECUPERÁVEIS",
    u"142;RelatoTotal;ITENS IRRECUPERÁVEIS - RANK DE PERDAS",
    u"142;relatoItens;ITENS IRRECUPERÁVEIS - RANK DE PERDAS",
    u"142;Reporte;ITENS IRRECUPERÁVEIS - RANK DE PRODUTOS",
    u"144;Relato;FICHA DE FERRAMENTA/EPI/ITENS",
    u"147;Relato;RELAÇÃO DE ITENS COM VENDAS NO PERÍODO",
    u"149;Relato;RELAÇÃO DE RELATÓRIOS DO SISTEMA",
    u"2000;Autoriza;AUTORIZAÇÃO PARA COLETA BIOMÉTRICA",
    u"2000;Ficha;FICHA DO EMPREGADO",
};

// The server's comparison of report names: case and trailing blanks do not count.
QString keyOf(int numero, const QString &nome)
{
    // Both sides of the comparison must pass through here: a stored "RELATO  " of window 5 and the
    // catalogue's "Relato" both become "5;relato" and count as one report. Only blanks at the end
    // are dropped; leading ones still make a different name.
    QString n = nome.toLower();
    while (n.endsWith(QLatin1Char(' ')))
        n.chop(1);
    // The separator keeps number and name apart. Without it, window 1 with a name "2x" and window
    // 12 with a name "x" would give the same key "12x".
    return QString::number(numero) + QLatin1Char(';') + n;
}
} // namespace

// The reference is to one list that lives until the program ends, so callers may keep it and no
// copy is made. Its order is that of the table above, which is also the order in which missing
// rows are put into the insert.
const QList<CatalogueEntry> &reportCatalogue()
{
    // A function-local static: the lambda runs at the first call only, and the language guarantees
    // a single initialisation even when threads arrive together.
    static const QList<CatalogueEntry> list = [] {
        QList<CatalogueEntry> out;
        for (const char16_t *e : kCatalogue) {
            // Each entry needs exactly two semicolons, and a title may not contain one, since
            // anything after a third field is ignored. "8;rFerramentaPendente;RELAÇÃO DE
            // FERRAMENTAS PENDENTES" gives number 8, the name and the title. A field left out
            // would come through as empty text, and a number that cannot be read as 0, with no
            // error raised.
            const QStringList p = QString::fromUtf16(e).split(QLatin1Char(';'));
            out.append({p.value(0).trimmed().toInt(), p.value(1).trimmed(), p.value(2).trimmed()});
        }
        return out;
    }();
    return list;
}

// The work is a lambda given to db::inTransaction: each failing statement copies its error to *e
// and returns false, which ends the work there. Read `added` and `coded` only when `ok` is true,
// because a failure late in the work leaves them at the values reached before it.
ReportCodes::Organised ReportCodes::organiza()
{
    Organised o;
    QString why;
    o.ok = db::inTransaction(m_db, [&](QSqlError *e) {
        // Set to zero inside the work, not before it, so that the counts belong to this run of the
        // lambda alone.
        o.added = o.coded = 0;
        db::Query q(m_db);
        // FOR UPDATE asks the server to lock the rows read until the transaction ends, so that
        // another session doing the same upkeep waits for this one instead of deciding from the
        // same old list.
        if (!q.run(u"SELECT Numero, Nome FROM isorelato FOR UPDATE"_s)) {
            *e = q.lastError();
            return false;
        }
        QSet<QString> have;
        while (q.next())
            have.insert(keyOf(q.value(0).toInt(), q.value(1).toString()));
        QStringList rows;
        QVariantMap binds;
        // `have` is not extended as rows are collected, so the catalogue itself must not hold two
        // entries with the same key: both would go into the insert.
        for (const CatalogueEntry &c : reportCatalogue()) {
            if (have.contains(keyOf(c.numero, c.nome)))
                continue;
            const int i = int(rows.size());
            // One arg call replaces all three markers, since they carry the same number. With i =
            // 2 the text is "(:n2, :m2, :t2)", and the binds below use the same names without the
            // colon. The index counts missing reports, not catalogue positions, so the names run
            // from 0 without gaps.
            rows << u"(:n%1, :m%1, :t%1)"_s.arg(i);
            binds.insert(u"n%1"_s.arg(i), c.numero);
            binds.insert(u"m%1"_s.arg(i), c.nome);
            binds.insert(u"t%1"_s.arg(i), c.titulo);
        }
        // With nothing missing the statement would end at VALUES and be refused, so it is skipped
        // and `added` stays 0. Otherwise all the missing rows go in one statement, and no code is
        // given to them here.
        if (!rows.isEmpty()) {
            db::Query ins(m_db);
            if (!ins.run(u"INSERT INTO isorelato (Numero, Nome, nomerelato) VALUES "_s + rows.join(u", "_s), binds)) {
                *e = ins.lastError();
                return false;
            }
            o.added = int(rows.size());
        }
        // The numbering walks the table in its order; only uncoded rows count.
        db::Query un(m_db);
        // Must come after the insert, so that the reports just added are seen. The order fixes
        // which row gets which number: by window, then by name.
        if (!un.run(u"SELECT Numero, Nome FROM isorelato WHERE Codigo IS NULL ORDER BY Numero, Nome"_s)) {
            *e = un.lastError();
            return false;
        }
        // The rows are copied out before the first update, because each update removes a row from
        // the very set this query selects.
        QList<QPair<int, QString>> uncoded;
        while (un.next())
            uncoded.append({un.value(0).toInt(), un.value(1).toString()});
        db::Query up(m_db);
        // Prepared once and executed for each row with new values. The last condition keeps a code
        // that a row already has from being overwritten.
        if (!up.prepare(u"UPDATE isorelato SET Codigo = :c WHERE Numero = :n AND Nome = :m AND Codigo IS NULL"_s)) {
            *e = up.lastError();
            return false;
        }
        for (const auto &[numero, nome] : uncoded) {
            // Raised before it is used, so the first row gets 1 and the final value is the number
            // of rows handled.
            ++o.coded;
            // Four is the least width, filled with zeros, not a limit: 7 gives "REL-0007" and
            // 12345 gives "REL-12345".
            up.bindValue(u":c"_s, u"REL-%1"_s.arg(o.coded, 4, 10, QLatin1Char('0')));
            up.bindValue(u":n"_s, numero);
            up.bindValue(u":m"_s, nome);
            if (!up.exec()) {
                *e = up.lastError();
                return false;
            }
        }
        return true;
    }, &why);
    o.error = why;
    return o;
}

// Builds the report in two steps: the header comes from montaCabecalho, then one section is bound
// to the query's rows. The report gets its header and a section on both paths, so a caller can
// still show it after a failed read and must look at *error to tell that case from an empty table.
report::Report ReportCodes::relatorio(const Session &session, QString *error) const
{
    using namespace report;
    Report r;
    r.name = u"Relato"_s;
    reporting::ReportKey key;
    // Number and name are those of this report's own entry in the catalogue, and the title repeats
    // the one given there; the three should change together.
    key.numero = 149;
    key.nome = u"Relato"_s;
    key.tituloPadrao = u"RELAÇÃO DE RELATÓRIOS DO SISTEMA"_s;
    r.header = reporting::montaCabecalho(m_db, key, session);
    db::Query q(m_db);
    // Has to be set before the query runs. Forward-only reading lets the driver avoid keeping rows
    // for moving backwards, so the rows can be walked once, from first to last.
    q.setForwardOnly(true);
    if (!q.run(u"SELECT Numero, Codigo, nomerelato, Revisao, datarevisa FROM isorelato ORDER BY Numero, Nome"_s)) {
        if (error)
            *error = db::errorText(q.lastError());
        // A source without fields or rows takes the place of the query, so the report has a
        // section here too.
        r.addSection(std::make_shared<ListRowSource>(QStringList{}, QVector<Values>{}));
        return r;
    }
    // Cleared on success, so that text left over from an earlier call is not taken for a failure
    // of this one.
    if (error)
        error->clear();
    Section &s = r.addSection(std::make_shared<QueryRowSource>(q));
    // Positions and widths are in millimetres and are repeated in the cells below: change a title
    // and its cell together or they drift apart. Each column starts after the one before it ends,
    // as 13 + 22 = 35 leaves one millimetre before 36, and the last ends at 167 + 25 = 192.
    s.column(u"Nº"_s, 0, 12).column(u"CÓDIGO"_s, 13, 22).column(u"NOME DO RELATÓRIO"_s, 36, 110);
    s.column(u"REVISÃO"_s, 147, 18).column(u"DT REVISÃO"_s, 167, 25);
    // The field must be spelled as a column of the SELECT above. The same text also names the
    // column in CSV output, so renaming a field there changes the exported heading as well.
    auto cell = [&s](const QString &field, double x, double w, Align a = Align::Left, Format f = Format::Text) {
        Cell c;
        c.field = field;
        c.xMm = x;
        c.widthMm = w;
        c.align = a;
        c.format = f;
        c.csvName = field;
        s.add(c);
    };
    cell(u"Numero"_s, 0, 12);
    cell(u"Codigo"_s, 13, 22);
    cell(u"nomerelato"_s, 36, 110);
    cell(u"Revisao"_s, 147, 18, Align::Right);
    cell(u"datarevisa"_s, 167, 25, Align::Left, Format::Date);
    return r;
}

} // namespace tav::admin
