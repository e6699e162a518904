/*
 * Builds the header of a printed report and passes the report on to the preview or to the
 * spreadsheet export. montaCabecalho joins the texts of cabecalhoRelatorio, which reads, completes
 * or creates the report's row in isorelato, with the company row from carregaEmpresa and a logo
 * size. Because that step can write, a preview has to start after the build's read-only snapshot
 * has ended. exportaRelatorio takes the title and filters from the report as it stands and does
 * not go through the header rule.
 */
#include "shell/reporting/ReportHeader.h"

#include "data/Db.h"
#include "platform/report/Renderer.h"
#include "shell/session/Session.h"

#include <QSqlRecord>

namespace tav::reporting {

namespace {

struct Row {
    QString codigo, titulo;
    // Kept as a QVariant so that a NULL is still recognisable when revisionText turns it into
    // text.
    QVariant revisao;
    QDate datarevisa;
};

// The row of exactly (numero, nome): the server's collation ignores case, the rule
// does not.
bool findRow(QSqlDatabase db, const ReportKey &key, Row *row)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Nome, Codigo, nomerelato, Revisao, datarevisa FROM isorelato "
                              "WHERE Numero = :numero AND Nome = :nome"),
               {{QStringLiteral("numero"), key.numero}, {QStringLiteral("nome"), key.nome}}))
        return false;
    while (q.next()) {
        if (q.value(0).toString() != key.nome)
            continue;
        row->codigo = q.value(1).toString();
        row->titulo = q.value(2).toString();
        row->revisao = q.value(3);
        row->datarevisa = q.value(4).toDate();
        return true;
    }
    // A refused statement and a missing row give the same answer, so the caller handles both as
    // "no row".
    return false;
}

QString revisionText(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("0") : QString::number(v.toLongLong());
}

} // namespace

HeaderTexts cabecalhoRelatorio(QSqlDatabase db, const ReportKey &key)
{
    HeaderTexts out;
    // This title stands at every return below unless a branch replaces it.
    out.titulo = key.tituloImpresso();
    Row row;
    if (findRow(db, key, &row)) {
        out.encontrado = true;
        // Each update copies this map and adds its own value, so neither statement receives a bind
        // it does not name.
        const QVariantMap where{{QStringLiteral("numero"), key.numero}, {QStringLiteral("nome"), key.nome}};
        if (row.titulo.isEmpty()) {
            row.titulo = key.tituloPadrao;
            QVariantMap b = where;
            b.insert(QStringLiteral("titulo"), key.tituloPadrao);
            // Only an empty title is filled: a title another workstation saved meanwhile stays.
            // Not filled, the print shows the default title all the same and the next
            // print fills it.
            db::Query(db).run(QStringLiteral("UPDATE isorelato SET nomerelato = :titulo WHERE Numero = :numero "
                                             "AND Nome = :nome AND (nomerelato IS NULL OR nomerelato = '')"),
                              b);
        }
        // The date is filled only when the key allows it, has a valid date and the row had none.
        // The IS NULL test in the statement keeps a date that was saved after the row was read.
        if (key.preencheDataRevisao && key.dataRevisaoFixa.isValid() && !row.datarevisa.isValid()) {
            QVariantMap b = where;
            b.insert(QStringLiteral("data"), key.dataRevisaoFixa);
            db::Query(db).run(QStringLiteral("UPDATE isorelato SET datarevisa = :data WHERE Numero = :numero "
                                             "AND Nome = :nome AND datarevisa IS NULL"),
                              b);
        }
        // With escreveTitulo false the stored title may just have been filled, yet the print keeps
        // the title set at the top.
        if (key.escreveTitulo)
            out.titulo = row.titulo;
        out.codigo = row.codigo;
        out.revisao = revisionText(row.revisao);
        return out;
    }
    if (!key.criaRegistro)
        return out; // older windows: built-in title, no code, no revision, no row
    // Revisao is not among the inserted columns; the header prints "0" for it. A key without a
    // fixed date binds a null of date type.
    db::Query ins(db);
    const bool made = ins.run(
        QStringLiteral("INSERT INTO isorelato (Numero, Codigo, datarevisa, Nome, nomerelato) "
                       "VALUES (:numero, :codigo, :data, :nome, :titulo)"),
        {{QStringLiteral("numero"), key.numero},
         {QStringLiteral("codigo"), key.codigoFixo},
         {QStringLiteral("data"), key.dataRevisaoFixa.isValid() ? QVariant(key.dataRevisaoFixa) : QVariant(QMetaType(QMetaType::QDate))},
         {QStringLiteral("nome"), key.nome},
         {QStringLiteral("titulo"), key.tituloPadrao}});
    out.criado = made;
    // Code and revision stay empty on this path, whether or not the insert succeeded.
    if (key.rotulosSoQuandoEncontrado)
        return out;
    // Another workstation may have made the row first: show that one.
    if (!made && findRow(db, key, &row)) {
        // An empty title found here is not written back; the print keeps the built-in one.
        if (key.escreveTitulo && !row.titulo.isEmpty())
            out.titulo = row.titulo;
        out.codigo = row.codigo;
        out.revisao = revisionText(row.revisao);
        return out;
    }
    // Reached when the insert worked, and also when it failed and no row turned up: both print the
    // key's own texts.
    if (key.escreveTitulo)
        out.titulo = key.tituloPadrao; // the row just made holds it
    out.codigo = key.codigoFixo;
    out.revisao = QStringLiteral("0");
    return out;
}

// The parameters come height first, QSizeF takes width first. The product is formed in qint64, so
// a large stored size cannot overflow int: comprimento 100 and largura 250 give 35 wide by 14
// high.
QSizeF tamanhoLogo(int comprimento, int largura)
{
    // The product is whole, the division real: 101 gives 14.14.
    const double altura = double(qint64(comprimento) * 14) / 100.0;
    const double larg = double(qint64(largura) * 14) / 100.0;
    return QSizeF(larg, altura);
}

Empresa carregaEmpresa(QSqlDatabase db, const QString &nome)
{
    Empresa e;
    // The indexes follow the column order of cols below, so the two must change together. Without
    // a row e stays untouched, ready for the next query to fill.
    auto load = [&](db::Query &q) {
        if (!q.next())
            return false;
        e.encontrada = true;
        e.nome = q.value(0).toString();
        e.comprimento = q.value(1).toInt();
        e.largura = q.value(2).toInt();
        e.pais = q.value(3).toString();
        const QByteArray logo = q.value(4).toByteArray();
        if (!logo.isEmpty())
            e.logo = QImage::fromData(logo);
        return true;
    };
    const QString cols = QStringLiteral("SELECT Empresa, Comprimento, Largura, Pais, Logo FROM empresa ");
    // A failed query, like a name without a row, falls through to the first company by name.
    if (!nome.isEmpty()) {
        db::Query q(db);
        if (q.run(cols + QStringLiteral("WHERE Empresa = :nome"), {{QStringLiteral("nome"), nome}}) && load(q))
            return e;
    }
    db::Query q(db);
    if (q.run(cols + QStringLiteral("ORDER BY Empresa LIMIT 1")))
        load(q);
    return e;
}

report::HeaderBlock montaCabecalho(QSqlDatabase db, const ReportKey &key, const Session &session, FonteLogo fonte)
{
    const HeaderTexts t = cabecalhoRelatorio(db, key);
    const Empresa e = carregaEmpresa(db, session.NomeEmpresaPrincipal);
    report::HeaderBlock h;
    h.title = t.titulo;
    h.code = t.codigo;
    h.revision = t.revisao;
    // What the company row holds: no row, no name (never one the registry lacks).
    h.companyName = e.encontrada ? e.nome : QString();
    h.logo = e.logo;
    h.logoSizeMm = fonte == FonteLogo::Sessao ? tamanhoLogo(session.LogoAltura, session.LogoLargura)
                                               : tamanhoLogo(e.comprimento, e.largura);
    return h;
}

void previewRelatorio(QSqlDatabase db, const Session &session, const ReportKey &key, report::Report report,
                      QWidget *parent, FonteLogo fonte)
{
    // Saved first because the next assignment replaces the whole header block, filter lines
    // included.
    const QStringList lines = report.header.lines;
    report.header = montaCabecalho(db, key, session, fonte);
    report.header.lines = lines;
    report::PreparedReport prepared(std::move(report));
    report::showPreview(prepared, parent);
}

sheet::TitleBlock tituloPlanilha(const Session &session, const QString &titulo, const QStringList &filtros,
                                 const QString &produto)
{
    sheet::TitleBlock t;
    t.company = session.NomeEmpresaPrincipal;
    t.product = produto;
    t.title = titulo;
    t.filters = filtros;
    return t;
}

sheet::ExportResult exportaRelatorio(const Session &session, report::Report report,
                                     const sheet::ExportOptions &options, sheet::DateMode dates)
{
    // Must come before the report is moved away on the next line.
    const sheet::TitleBlock title = tituloPlanilha(session, report.header.title, report.header.lines);
    report::PreparedReport prepared(std::move(report));
    return sheet::exportaPlanilha(report::exportTable(prepared, 0, title, dates), options);
}

} // namespace tav::reporting
