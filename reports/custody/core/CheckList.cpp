/*
 * Gathers the items an employee holds and lays them out as two landscape reports: an inspection
 * check-list with signatures, and a list of deliveries. The query methods supply the rows,
 * employee, company, term text and manufacturers, which the caller puts into a Dados; checkList
 * and relacao then build from it without touching the database. Both reports draw on one row
 * source, whose columns are found by field name. The kind (0 EPIs, 1 tools, 2 miscellaneous) picks
 * the names, titles and columns throughout.
 */
#include "reports/custody/core/CheckList.h"

#include "data/Db.h"
#include "platform/Collation.h"
#include "data/module/Calculated.h"
#include "platform/Days.h"
#include "reports/custody/core/ReportParts.h"

#include <QPainter>
#include <QVariant>
#include <algorithm>

namespace tav::custody {
namespace {

// Names are matched to values by position: the order here must be that of the values in fonte. A
// field added in one place only would shift the ones after it, the employee fields included.
const QStringList kCampos = {
    QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Patrimonio"), QStringLiteral("Data"),
    QStringLiteral("Hora"), QStringLiteral("Termo"), QStringLiteral("Quantidade"), QStringLiteral("Unidade"),
    QStringLiteral("CA"), QStringLiteral("Motivo"), QStringLiteral("Tempo"), QStringLiteral("VidaUtil"),
    QStringLiteral("DtTroca"), QStringLiteral("Matricula"), QStringLiteral("NomeEmpregado"), QStringLiteral("Setor"),
    QStringLiteral("Supervisor"), QStringLiteral("Recibo"), QStringLiteral("Fabricante")};

std::shared_ptr<report::RowSource> fonte(const CheckList::Dados &d)
{
    QVector<report::Values> rows;
    const CheckEmployee &e = d.empregado;
    for (const deliveries::HeldItem &h : d.rows) {
        const QDate troca = CheckList::dtTroca(h.data, h.vidaUtil);
        // The employee's values are appended to every row, so a page band can read them from
        // whichever record it is given. A missing replacement date becomes a null value, not an
        // invalid date, and a code and CA without a known manufacturer give an empty text.
        rows << report::Values{h.codigo, h.nome, h.patrimonio, h.data, h.hora, h.numeroResp, h.quantidade, h.unidade, h.ca,
                               h.motivo, CheckList::tempo(d.hoje, h.data), h.vidaUtil,
                               troca.isValid() ? QVariant(troca) : QVariant(), h.matricula, e.nome, h.setor,
                               h.supervisor, h.recibo,
                               d.fabricantes.value(CheckList::chaveFabricante(h.codigo, h.ca))}
                + CheckList::valoresEmpregado(e);
    }
    return std::make_shared<report::ListRowSource>(kCampos + CheckList::camposEmpregado(), rows);
}

// Escaping comes first: done after the line breaks, it would turn their tags into visible text.
QString escape(const QString &t)
{
    return t.toHtmlEscaped().replace(QChar('\n'), QStringLiteral("<br>"));
}

void secaoTermo(report::Report &r, const CheckList::Dados &d)
{
    if (!d.incluiTermo)
        return;
    report::Band b;
    b.html = QStringLiteral("<p><b>TERMO</b></p><p>") + escape(d.termo) + QStringLiteral("</p>");
    b.textStyle = report::Style{8};
    r.summaryBands.push_back(b);
}

} // namespace

// Empties *out, then runs one query per kind and stops at the first that fails. Lists read before
// the failure stay filled, so callers must go by the result and not by whether the lists hold
// rows.
bool CheckList::carrega(QSqlDatabase db, const QString &matricula, CheckLists *out, QSqlError *error)
{
    *out = CheckLists();
    bool ok = true;
    out->epis = deliveries::itensEmPoder(db, matricula, &itemkind::epis(), &ok, error);
    if (!ok)
        return false;
    out->ferramentas = deliveries::itensEmPoder(db, matricula, &itemkind::tools(), &ok, error);
    if (!ok)
        return false;
    out->insumos = deliveries::itensEmPoder(db, matricula, &itemkind::miscellaneous(), &ok, error);
    return ok;
}

// Days of use up to today; 0 when either date is invalid, which reads the same as an item
// delivered today.
int CheckList::tempo(const QDate &today, const QDate &data)
{
    return data.isValid() && today.isValid() ? DiasEntre(today, data) : 0;
}

// A useful life below 1 means no replacement date. Thirty days from 1 March give 31 March.
QDate CheckList::dtTroca(const QDate &data, int vidaUtil)
{
    return vidaUtil >= 1 && data.isValid() ? data.addDays(vidaUtil) : QDate();
}

// The sort is stable, so rows with equal keys keep the order they had: sorting by name and then by
// date leaves each day's rows in name order. Only names go through collate; codes and asset values
// compare with their plain operator.
void CheckList::ordena(QVector<deliveries::HeldItem> *rows, Ordem o)
{
    std::stable_sort(rows->begin(), rows->end(), [o](const deliveries::HeldItem &a, const deliveries::HeldItem &b) {
        switch (o) {
        case Ordem::Data: return a.data < b.data;
        case Ordem::Codigo: return a.codigo < b.codigo;
        case Ordem::Nome: return tav::collate(a.nome, b.nome) < 0;
        case Ordem::Patrimonio: return a.patrimonio < b.patrimonio;
        }
        return false;
    });
}

// found stays false both when the query fails and when no employee has this number; only the
// failure sets *error, so a caller that must tell them apart has to pass it.
CheckEmployee CheckList::empregado(QSqlDatabase db, const QString &matricula, QSqlError *error)
{
    CheckEmployee e;
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Matricula, Nome, Cargo, Supervisores, Contrato, Setor, Encarregado, Turma, "
                              "Dt_Admissao, Foto FROM empregados WHERE Matricula = :m"),
               {{QStringLiteral("m"), matricula}})) {
        if (error)
            *error = q.lastError();
        return e;
    }
    if (!q.next())
        return e;
    e.found = true;
    e.matricula = q.value(0).toString();
    e.nome = q.value(1).toString();
    e.cargo = q.value(2).toString();
    e.supervisor = q.value(3).toString();
    e.contrato = q.value(4).toString();
    e.setor = q.value(5).toString();
    e.encarregado = q.value(6).toString();
    // The manager shown in the reports comes from the Turma column, so the order of the SELECT
    // matters here as for the other positions.
    e.gerente = q.value(7).toString();
    e.admissao = q.value(8).toDate();
    const QByteArray foto = q.value(9).toByteArray();
    // An empty or unreadable picture leaves foto null, and blocoEmpregado then draws none.
    if (!foto.isEmpty())
        e.foto.loadFromData(foto);
    return e;
}

// Takes the first company by name. An empty table gives blank fields and no error.
CheckCompany CheckList::empresa(QSqlDatabase db, QSqlError *error)
{
    CheckCompany c;
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Empresa, CNPJ, Endereco, Cidade, UF FROM empresa ORDER BY Empresa LIMIT 1"))) {
        if (error)
            *error = q.lastError();
        return c;
    }
    if (q.next()) {
        c.nome = q.value(0).toString();
        c.cnpj = q.value(1).toString();
        c.endereco = q.value(2).toString();
        c.cidade = q.value(3).toString();
        c.uf = q.value(4).toString();
    }
    return c;
}

QString CheckList::termo(QSqlDatabase db, QSqlError *error)
{
    return textoGuardado(db, QStringLiteral("SELECT termoCK FROM numeros ORDER BY registro LIMIT 1"), error);
}

bool CheckList::gravaTermo(QSqlDatabase db, const QString &texto, QString *error)
{
    return guardaTexto(db, QStringLiteral("TblNumeros"), QStringLiteral("numeros"), QStringLiteral("registro"),
                       QStringLiteral("termoCK"), texto, QString(), error);
}

// The line break keeps the two parts apart: without it, code 1 with CA 23 and code 12 with CA 3
// would share the key 123. fabricantes stores under this key and fonte looks up by it, so both
// must keep using this method.
QString CheckList::chaveFabricante(const QString &codigo, const QString &ca)
{
    return dm::calc::fold(codigo) + QChar('\n') + dm::calc::fold(ca);
}

// Fills *out with the manufacturer for each code and CA. The result must reach the Dados before
// relacao is built for EPIs, or its manufacturer column stays blank.
bool CheckList::fabricantes(QSqlDatabase db, const QVector<deliveries::HeldItem> &rows, QHash<QString, QString> *out,
                            QSqlError *error)
{
    out->clear();
    QStringList codes;
    for (const deliveries::HeldItem &h : rows)
        if (!codes.contains(h.codigo))
            codes << h.codigo;
    // Without codes the query would end in an empty IN list, which is not valid SQL; having
    // nothing to look up counts as success.
    if (codes.isEmpty())
        return true;
    QVariantMap binds;
    QStringList marks;
    // Only the placeholders go into the SQL text and the codes are bound: two codes give :c0,:c1
    // with c0 and c1 as their values.
    for (int i = 0; i < codes.size(); ++i) {
        marks << QStringLiteral(":c%1").arg(i);
        binds.insert(QStringLiteral("c%1").arg(i), codes.at(i));
    }
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Item, CA, Fabricante FROM aquisicoes WHERE Tipo = 'E' AND CA IS NOT NULL "
                              "AND Item IN (%1) ORDER BY Contador").arg(marks.join(QChar(','))),
               binds)) {
        if (error)
            *error = q.lastError();
        return false;
    }
    // The first purchase of each code and CA, compared as the server compares them.
    while (q.next()) {
        const QString key = chaveFabricante(q.value(0).toString(), q.value(1).toString());
        // Rows come in Contador order, and insert would replace an earlier entry, so this test is
        // what keeps the first one.
        if (!out->contains(key))
            out->insert(key, q.value(2).toString());
    }
    return true;
}

// kind indexes the table directly and must be 0, 1 or 2. The other tables by kind use the same
// order and have to change together.
QString CheckList::nomeCheckList(int kind)
{
    static const char *const n[] = {"RelatoEPI", "RelatoFerramenta", "RelatoInsumos"};
    return QString::fromLatin1(n[kind]);
}

// These texts have accents, so their bytes are read as UTF-8; the plain ASCII names above can go
// through fromLatin1.
QString CheckList::tituloCheckList(int kind)
{
    static const char *const n[] = {"CHECK-LIST EQUIPAMENTOS DE PROTEÇÃO", "CHECK-LIST DE FERRAMENTAS",
                                    "CHECK-LIST DE ITENS DIVERSOS"};
    return QString::fromUtf8(n[kind]);
}

QString CheckList::nomeRelacao(int kind)
{
    static const char *const n[] = {"ResumoEPI", "ResumoFerramenta", "ResumoInsumos"};
    return QString::fromLatin1(n[kind]);
}

QString CheckList::tituloRelacao(int kind)
{
    static const char *const n[] = {"RELAÇÃO DE EPIS ENTREGUES", "RELAÇÃO DE FERRAMENTAS ENTREGUES",
                                    "RELAÇÃO DE ITENS DIVERSOS ENTREGUES"};
    return QString::fromUtf8(n[kind]);
}

QString CheckList::mensagemVazia(int kind)
{
    static const char *const n[] = {"Não existem EPIs em poder do funcionário!",
                                    "Não existem Ferramentas em poder do funcionário!",
                                    "Não existem Itens diversos em poder do funcionário!"};
    return QString::fromUtf8(n[kind]);
}

// The leading E keeps these apart from the row's own Matricula, Setor and Supervisor: ESetor is
// the sector in the employee's record, Setor the one on the delivery. The order must match
// valoresEmpregado.
QStringList CheckList::camposEmpregado()
{
    return {QStringLiteral("EMatricula"), QStringLiteral("ENome"), QStringLiteral("ECargo"), QStringLiteral("ESupervisor"),
            QStringLiteral("EContrato"), QStringLiteral("ESetor"), QStringLiteral("EEncarregado"), QStringLiteral("EGerente"),
            QStringLiteral("EAdmissao")};
}

report::Values CheckList::valoresEmpregado(const CheckEmployee &e)
{
    return {e.matricula, e.nome, e.cargo, e.supervisor, e.contrato, e.setor, e.encarregado, e.gerente,
            e.admissao.isValid() ? QVariant(e.admissao) : QVariant()};
}

report::PageBand CheckList::blocoEmpregado(const CheckEmployee &e, const QString &subtitulo)
{
    report::PageBand band;
    // The paint function runs later, when e may no longer exist, so it captures its own copy;
    // QImage shares the pixels, which keeps the copy cheap.
    const QImage foto = e.foto;
    band.heightMm = 24;
    band.text(QStringLiteral("MATRÍCULA: "), QStringLiteral("EMatricula"), 0, 60, 0)
        .text(QStringLiteral("NOME: "), QStringLiteral("ENome"), 62, 110, 0)
        .text(QStringLiteral("CARGO: "), QStringLiteral("ECargo"), 174, 80, 0)
        .text(QStringLiteral("SUPERVISOR: "), QStringLiteral("ESupervisor"), 0, 60, 1)
        .text(QStringLiteral("CONTRATO: "), QStringLiteral("EContrato"), 62, 110, 1)
        .text(QStringLiteral("SETOR: "), QStringLiteral("ESetor"), 174, 80, 1)
        .text(QStringLiteral("ENCARREGADO: "), QStringLiteral("EEncarregado"), 0, 60, 2)
        .text(QStringLiteral("GERENTE: "), QStringLiteral("EGerente"), 62, 110, 2)
        .text(QStringLiteral("DATA ADMISSÃO: "), QStringLiteral("EAdmissao"), 174, 60, 2, report::Format::Date)
        .text(subtitulo, QString(), 0, 200, 4, report::Format::Text, report::Style::bolded(8));
    band.paint = [foto](const report::BandContext &c, const report::Record &) {
        // The photo is scaled to fill the 22 by 22 square, whatever its proportions, and fits the
        // band's height of 24.
        if (!foto.isNull())
            c.painter->drawImage(c.mm(258, 0, 22, 22), foto);
    };
    return band;
}

report::Report CheckList::checkList(const Dados &d)
{
    static const char *const subtitulo[] = {"RELAÇÃO DOS EQUIPAMENTOS DE PROTEÇÃO", "RELAÇÃO DAS FERRAMENTAS",
                                            "RELAÇÃO DOS ITENS DIVERSOS"};
    report::Report r = relatorioDe(nomeCheckList(d.kind), QPageLayout::Landscape,
                                   {QStringLiteral("CNPJ nº.: ") + d.empresa.cnpj, d.empresa.linhaEndereco(),
                                    QStringLiteral("**** INSPEÇÃO ****")});

    r.pageBands.push_back(blocoEmpregado(d.empregado, QString::fromUtf8(subtitulo[d.kind])));

    report::Section &s = r.addSection(fonte(d));
    const bool epi = d.kind == 0;
    const QString pat = epi ? QStringLiteral("PATRIMÔNIO") : QStringLiteral("PATRIMÕNIO");
    Colunas c{s, 2.5};
    c.add(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 15);
    // EPIs have an extra CA column; its width of 14 is taken from the description, 62 - 14 = 48.
    c.add(QStringLiteral("DESCRIÇÃO"), QStringLiteral("Descricao"), epi ? 48 : 62);
    c.add(pat, QStringLiteral("Patrimonio"), 22);
    c.add(QStringLiteral("DT ENVIO"), QStringLiteral("Data"), 16, report::Align::Left, report::Format::Date);
    c.add(QStringLiteral("HORA"), QStringLiteral("Hora"), 9, report::Align::Left, report::Format::HourMinute);
    c.add(QStringLiteral("Nº TERMO"), QStringLiteral("Termo"), 13, report::Align::Right);
    c.add(QStringLiteral("QTDADE"), QStringLiteral("Quantidade"), 12, report::Align::Right, report::Format::Thousands0);
    c.add(QStringLiteral("UNID"), QStringLiteral("Unidade"), 12);
    if (epi)
        c.add(QStringLiteral("CA"), QStringLiteral("CA"), 14);
    c.add(QStringLiteral("MOTIVO"), QStringLiteral("Motivo"), 28);
    c.add(QStringLiteral("TEMPO USO"), QStringLiteral("Tempo"), 15, report::Align::Right);
    c.add(QStringLiteral("VIDA ÚTIL"), QStringLiteral("VidaUtil"), 14, report::Align::Right);
    c.add(QStringLiteral("PREV TROCA"), QStringLiteral("DtTroca"), 17, report::Align::Left, report::Format::Date);
    // Takes the width left up to 283, so it has to be added last: with c.x at 240 it would be 43
    // wide. Widening an earlier column narrows this one. No field is bound, which leaves the cells
    // blank for notes.
    c.add(QStringLiteral("OBSERV"), QString(), 283 - c.x);
    s.ruleBetweenRecords = true;

    secaoTermo(r, d);
    // Summary bands keep the order they are pushed in, so the signatures follow the term text. The
    // third signature carries the employee's name.
    r.summaryBands.push_back(bandaAssinaturas(
        42, {16, 20, 33, QString(),
             {QStringLiteral("RESPONSÁVEL PELO CHECK LIST"), QStringLiteral("SUPERIOR IMEDIATO"), d.empregado.nome},
             QString()}));
    // A null time: the check-list carries no moment of printing.
    r.printedAt = QDateTime();
    return r;
}

// Builds the list of deliveries. Unlike checkList, its heading reads the row fields, so sector and
// supervisor are those stored with the delivery, not those in the employee's record.
report::Report CheckList::relacao(const Dados &d)
{
    report::Report r = relatorioDe(nomeRelacao(d.kind), QPageLayout::Landscape,
                                   {QStringLiteral("CNPJ nº.: ") + d.empresa.cnpj});
    const bool misc = d.kind == 2;
    // "Of the first row on the page": the delivery rows carry them.
    report::PageBand band;
    band.text(QStringLiteral("Matrícula: "), QStringLiteral("Matricula"), 0, 50, 0)
        .text(QStringLiteral("Nome: "), QStringLiteral("NomeEmpregado"), 52, 110, 0)
        .text(QStringLiteral("Setor: "), QStringLiteral("Setor"), 0, 100, 1);
    // The miscellaneous list leaves the supervisor out of its heading.
    if (!misc)
        band.text(QStringLiteral("Supervisor: "), QStringLiteral("Supervisor"), 102, 110, 1);
    band.spaceAfterMm = 2;
    r.pageBands.push_back(band);

    report::Section &s = r.addSection(fonte(d));
    Colunas c{s, 2.5};
    c.add(QStringLiteral("DATA"), QStringLiteral("Data"), 16, report::Align::Left, report::Format::Date);
    c.add(QStringLiteral("HORA"), QStringLiteral("Hora"), 9, report::Align::Left, report::Format::HourMinute);
    c.add(QStringLiteral("Nº TERMO"), QStringLiteral("Termo"), 13, report::Align::Right);
    c.add(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 15);
    c.add(QStringLiteral("DESCRIÇÃO"), QStringLiteral("Descricao"), 65);
    c.add(QStringLiteral("QTDADE"), QStringLiteral("Quantidade"), 15, report::Align::Right, report::Format::Money);
    // Both branches add two columns of the same total width, 16 + 40 = 25 + 31 = 56, so the
    // columns after them start at the same place for every kind. Change the widths in pairs.
    if (d.kind == 0) {
        c.add(QStringLiteral("CA"), QStringLiteral("CA"), 16);
        c.add(QStringLiteral("FABRICANTE"), QStringLiteral("Fabricante"), 40);
    } else {
        c.add(QStringLiteral("PATRIMÔNIO"), QStringLiteral("Patrimonio"), 25);
        c.add(QStringLiteral("RECIBO"), QStringLiteral("Recibo"), 31);
    }
    c.add(QStringLiteral("PREV. TROCA"), QStringLiteral("DtTroca"), 18, report::Align::Left, report::Format::Date);
    // Blank cells to sign in, as wide as what is left up to 283; this column must stay last.
    c.add(QStringLiteral("ASSINATURA"), QString(), 283 - c.x);
    s.ruleBetweenRecords = true;
    secaoTermo(r, d);
    // The tool list prints no date and time of printing.
    r.closingLine = d.kind != 1;
    return r;
}

} // namespace tav::custody
