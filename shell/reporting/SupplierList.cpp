/*
 * Puts the whole fornecedores table, in order of Codigo, into a landscape report or a spreadsheet.
 * Both ways run the statement selectSql() makes from columns(), each with its own query, so they
 * read the same fields. A failed statement is told differently: relatorio() hands the text to its
 * caller, here imprimir(), while exportaPlanilha() shows it itself.
 */
#include "shell/reporting/SupplierList.h"

#include "data/Db.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/session/Session.h"

#include <QSqlQueryModel>
#include <QSqlError>

namespace tav::reporting {

// Case and outer blanks do not count: " portugal " gives the NIF heading, an empty or other
// country the CNPJ one.
QString tituloDocumentoFornecedor(const QString &pais)
{
    return pais.trimmed().toUpper() == QStringLiteral("PORTUGAL") ? QStringLiteral("NIF/INSCR EST")
                                                                   : QStringLiteral("CNPJ/INSCR EST");
}

// Each field that a cell of relatorio() names has to be in this list, and its order is the order
// of the SELECT.
QStringList SupplierList::columns()
{
    return {QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Endereco"),
            QStringLiteral("Bairro"), QStringLiteral("Cidade"), QStringLiteral("CEP"),
            QStringLiteral("CGC"), QStringLiteral("Telefone"), QStringLiteral("FAX"),
            QStringLiteral("InscricaoEstadual"), QStringLiteral("Estado"), QStringLiteral("EMAIL"),
            QStringLiteral("HomePage"), QStringLiteral("Banco"), QStringLiteral("Agencia"),
            QStringLiteral("Conta"), QStringLiteral("Contato")};
}

namespace {

QString selectSql()
{
    QStringList cols;
    for (const QString &c : SupplierList::columns())
        cols << db::quoteIdentifier(c);
    return QStringLiteral("SELECT %1 FROM fornecedores ORDER BY Codigo").arg(cols.join(QStringLiteral(", ")));
}

} // namespace

report::Report SupplierList::relatorio(const Session &session, QString *error) const
{
    using namespace report;
    Report r;
    r.name = QStringLiteral("Fornecedores");
    r.orientation = QPageLayout::Landscape;
    ReportKey key;
    key.numero = 1;
    key.nome = QStringLiteral("Fornecedores");
    key.tituloPadrao = QStringLiteral("RELAÇÃO DE FORNECEDORES");
    r.header = montaCabecalho(m_db, key, session);

    db::Query q(m_db);
    // Has to come before run(), since Qt wants the forward-only setting made before the statement
    // is executed.
    q.setForwardOnly(true);
    if (!q.run(selectSql())) {
        if (error)
            *error = db::errorText(q.lastError());
        // After a failure the caller still gets a report with its heading and no rows, so the
        // error text alone tells it from an empty table.
        r.addSection(std::make_shared<ListRowSource>(QStringList{}, QVector<Values>{}));
        return r;
    }
    if (error)
        error->clear();
    Section &s = r.addSection(std::make_shared<QueryRowSource>(q));
    s.lineHeightMm = 3.8;
    s.ruleBetweenRecords = true;
    s.column(QStringLiteral("Código"), 0, 12)
        .column(QStringLiteral("Razão Social/Contato"), 13, 62)
        .column(QStringLiteral("ENDEREÇO"), 76, 92)
        .column(tituloDocumentoFornecedor(session.parametros.Pais), 169, 34)
        .column(QStringLiteral("TELEFONE/FAX"), 204, 28)
        .column(QStringLiteral("DADOS BANCÁRIOS"), 233, 51);

    // line counts from 0 within one supplier. The CSV name is the caption when there is one, else
    // the field: "CONTATO" for Contato, "Nome" for Nome.
    auto cell = [&s](const QString &field, double x, double w, int line, const QString &caption = QString()) {
        Cell c;
        c.field = field;
        c.caption = caption;
        c.xMm = x;
        c.widthMm = w;
        c.line = line;
        c.csvName = caption.isEmpty() ? field : caption;
        s.add(c);
    };
    cell(QStringLiteral("Codigo"), 0, 12, 0);
    cell(QStringLiteral("Nome"), 13, 62, 0);
    cell(QStringLiteral("Contato"), 13, 62, 1, QStringLiteral("CONTATO"));
    // The cells fit the width of their heading with 1 mm between them: ENDEREÇO runs from 76 to
    // 168, Endereco from 76 to 136 and Bairro from 137 to 168.
    cell(QStringLiteral("Endereco"), 76, 60, 0);
    cell(QStringLiteral("Bairro"), 137, 31, 0);
    cell(QStringLiteral("Cidade"), 76, 45, 1);
    cell(QStringLiteral("Estado"), 122, 8, 1);
    cell(QStringLiteral("CEP"), 131, 37, 1, QStringLiteral("CEP"));
    cell(QStringLiteral("EMAIL"), 76, 50, 2, QStringLiteral("E-MAIL"));
    cell(QStringLiteral("HomePage"), 127, 41, 2, QStringLiteral("SITE"));
    cell(QStringLiteral("CGC"), 169, 34, 0);
    cell(QStringLiteral("InscricaoEstadual"), 169, 34, 1);
    cell(QStringLiteral("FAX"), 204, 28, 0);
    cell(QStringLiteral("Telefone"), 204, 28, 1);
    cell(QStringLiteral("Banco"), 233, 51, 0);
    cell(QStringLiteral("Agencia"), 233, 24, 1, QStringLiteral("Agência:"));
    cell(QStringLiteral("Conta"), 258, 26, 1, QStringLiteral("Conta:"));
    return r;
}

sheet::ExportResult SupplierList::exportaPlanilha(const sheet::ExportOptions &options) const
{
    QSqlQueryModel model;
    // Not set forward-only as in relatorio(): QSqlQueryModel needs a query it can move through
    // freely.
    db::Query q(m_db);
    if (!q.run(selectSql())) {
        tav::error(db::errorText(q.lastError()));
        return {};
    }
    model.setQuery(std::move(q));
    // The sheet is named after the data module's dataset, as the grid exporter names it.
    return sheet::exportModel(model, QStringLiteral("TblFornecedores"), QStringLiteral("Fornecedores"), options);
}

bool SupplierList::imprimir(const Session &session, QWidget *parent) const
{
    // False stands for a declined question as well as a failed statement; true says the preview
    // was shown, not that anything was printed.
    if (!tav::ask(QStringLiteral("Deseja realmente imprimir ?")))
        return false;
    QString err;
    report::Report r = relatorio(session, &err);
    if (!err.isEmpty()) {
        tav::error(err);
        return false;
    }
    report::PreparedReport prepared(std::move(r));
    report::showPreview(prepared, parent);
    return true;
}

} // namespace tav::reporting
