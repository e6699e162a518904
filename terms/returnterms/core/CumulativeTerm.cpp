/*
 * Reads delivery history and lays it out as a cumulative term, grouped by employee. The caller
 * gets lines from individual or coletivo, which share one SELECT and one reader, and passes them
 * to relatorio. That method loads the employees, companies and term texts into maps, fills a row
 * source, and attaches callbacks that build the bands around each group. The callbacks carry
 * copies of the maps, so the finished report can be rendered after relatorio has returned.
 * cumulativeKind supplies the texts and settings that differ between EPI, tools and Misc.
 */
#include "terms/returnterms/core/CumulativeTerm.h"

#include "data/Db.h"
#include "platform/Days.h"
#include "platform/report/RowSource.h"
#include "shell/reporting/ReportHeader.h"
#include "terms/returnterms/core/ReturnTermDocument.h"

#include <QPainter>
#include <QSet>

namespace tav::terms {

namespace {
// Gathers what differs between the kinds; the kindText arguments stand in the order EPI, tools,
// Misc. textColumn is not a caption: relatorio puts it into a SELECT, so it must name a column of
// empresa. EPI passes nullptr for codigoFixo and titleKey, and it is the one kind with the CA
// column.
CumulativeKind makeCumulative(Kind k)
{
    CumulativeKind c;
    c.kind = k;
    c.window = kindText(k, "TForm16", "TForm162", "TForm165");
    c.caption = kindText(k, "Emissão de termo de responsabilidade cumulativo",
                         "Emissão de Termo Cumulativo de Ferramentas", "Emissão de termo cumulativo de Itens diversos");
    c.countCaption = kindText(k, "* EPIs enviados ao empregado", "* Ferramentas enviadas ao empregado",
                              "* Itens diversos enviados ao empregado");
    c.reportName = kindText(k, "TermoEPI", "TermoFerramentas", "TermoDiversos");
    c.textColumn = kindText(k, "TermoEPI", "TermoFER", "TermoDiversos");
    c.headerName = kindText(k, "TermoEPI", "TermoFerramentas", "TermoDiversos");
    c.defaultTitle = kindText(k, "TERMO CUMULATIVO - EPI", "TERMO CUMULATIVO - FERRAMENTAS",
                              "TERMO CUMULATIVO - ITENS DIVERSOS");
    c.codigoFixo = kindText(k, nullptr, "REL-0159", "REL-0160");
    c.designedTitle = kindText(k, "TERMO DE RESPONSABILIDADE - EPI", "TERMO DE RESPONSABILIDADE - FERRAMENTAS",
                               "TERMO DE RESPONSABILIDADE - ITENS DIVERSOS");
    c.titleKey = kindText(k, nullptr, "RespFER", "RespDIV");
    c.descHeading = kindText(k, "Descrição / Patrimônio", "Descrição / Patrimônio", "Descrição/Patrimônio");
    c.headerNumero = k == Kind::Epi ? 16 : k == Kind::Tools ? 158 : 159;
    c.ca = k == Kind::Epi;
    return c;
}
} // namespace

const CumulativeKind &cumulativeKind(Kind kind)
{
    // Built once on first use and kept for the life of the program, so callers may hold the
    // returned reference.
    static const CumulativeKind epi = makeCumulative(Kind::Epi);
    static const CumulativeKind tools = makeCumulative(Kind::Tools);
    static const CumulativeKind misc = makeCumulative(Kind::Misc);
    return kind == Kind::Epi ? epi : kind == Kind::Tools ? tools : misc;
}

namespace {

// %1 is the catalogue table of the kind. The LEFT JOIN keeps deliveries whose item has left the
// catalogue; their name and unit come back NULL and are read as empty strings. readLines reads the
// columns by position, so a change of order here must be made there too. The trailing space lets
// callers append WHERE or JOIN directly.
const QString kLineSelect = QStringLiteral(
    "SELECT h.Matricula, h.Codigo, c.Nome, c.Unidade, h.Patrimonio, h.Motivo, h.CA, h.Data, h.Hora, h.Quantidade, "
    "h.NumeroTermo FROM historicoenvios h LEFT JOIN %1 c ON c.Codigo = h.Codigo ");

QVector<CumulativeLine> readLines(QSqlDatabase db, const QString &sql, const QVariantMap &b, bool *ok)
{
    QVector<CumulativeLine> out;
    db::Query q(db);
    // Rows are read once from first to last, so Qt need not keep them for moving back; this has to
    // be set before the query runs.
    q.setForwardOnly(true);
    const bool ran = q.run(sql, b);
    if (ok)
        *ok = ran;
    // A year holds few distinct employees, items, units and reasons: one copy of each.
    QSet<QString> pool;
    // QString copies share one buffer, so returning the pooled string lets equal values use the
    // same memory: 500 deliveries of one item hold its name once. The pool itself may go at the
    // end of the function, because the lines keep the buffers alive.
    auto shared = [&pool](const QString &s) {
        const auto it = pool.constFind(s);
        if (it != pool.cend())
            return *it;
        pool.insert(s);
        return s;
    };
    while (ran && q.next()) {
        CumulativeLine l;
        l.matricula = shared(q.value(0).toString());
        l.codigo = shared(q.value(1).toString());
        l.nomeItem = shared(q.value(2).toString());
        l.unidade = shared(q.value(3).toString());
        l.patrimonio = q.value(4).toString();
        l.motivo = shared(q.value(5).toString());
        l.ca = shared(q.value(6).toString());
        l.data = q.value(7).toDate();
        l.hora = q.value(8).toTime();
        l.quantidade = q.value(9).toDouble();
        // Kept as a QVariant, so a NULL term number stays distinct from 0.
        l.numeroTermo = q.value(10);
        out.push_back(l);
    }
    return out;
}

} // namespace

int CumulativeTerm::contagem(Kind kind, const QString &matricula, const CumulativePeriod &p)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM historicoenvios WHERE Matricula = :m AND Tipo = :t");
    QVariantMap b{{QStringLiteral("m"), matricula}, {QStringLiteral("t"), QString(termKind(kind).letter)}};
    if (!p.all) {
        // The upper bound is the day after the last one, and excluded. For 1 to 31 March, d2 is 1
        // April, so a row of 31 March counts even if Data carries a time. When p.all is set, from
        // and to are not looked at.
        sql += QStringLiteral(" AND Data >= :d1 AND Data < :d2");
        b.insert(QStringLiteral("d1"), p.from);
        b.insert(QStringLiteral("d2"), p.to.addDays(1));
    }
    db::Query q(m_db);
    // A failed query also gives 0, so the result alone does not tell an error from an employee
    // without deliveries.
    return q.run(sql, b) && q.next() ? q.value(0).toInt() : 0;
}

QVector<CumulativeLine> CumulativeTerm::individual(Kind kind, const QString &matricula, const CumulativePeriod &p, bool *ok)
{
    QString sql = kLineSelect.arg(termKind(kind).catalogue) + QStringLiteral("WHERE h.Matricula = :m AND h.Tipo = :t");
    QVariantMap b{{QStringLiteral("m"), matricula}, {QStringLiteral("t"), QString(termKind(kind).letter)}};
    // Same period rule as contagem; the two must stay alike for the count to match the lines
    // listed.
    if (!p.all) {
        sql += QStringLiteral(" AND h.Data >= :d1 AND h.Data < :d2");
        b.insert(QStringLiteral("d1"), p.from);
        b.insert(QStringLiteral("d2"), p.to.addDays(1));
    }
    // Contador settles the order of deliveries of the same item on the same day.
    sql += QStringLiteral(" ORDER BY h.Data, h.Codigo, h.Contador");
    return readLines(m_db, sql, b, ok);
}

QVector<CumulativeLine> CumulativeTerm::coletivo(Kind kind, const QDate &from, const QDate &to, bool *ok)
{
    // Inactive, dismissed and unregistered employees are left out here.
    const QString sql = kLineSelect.arg(termKind(kind).catalogue)
                        + QStringLiteral("JOIN empregados e ON e.Matricula = h.Matricula WHERE h.Tipo = :t AND "
                                         "h.Data >= :d1 AND h.Data < :d2 AND COALESCE(e.Inativo, '') <> 'S' AND "
                                         "e.Dt_Demissao IS NULL ORDER BY h.Matricula, h.Data, h.Codigo, h.Contador");
    return readLines(m_db, sql,
                     {{QStringLiteral("t"), QString(termKind(kind).letter)}, {QStringLiteral("d1"), from},
                      {QStringLiteral("d2"), to.addDays(1)}},
                     ok);
}

report::Report CumulativeTerm::relatorio(Kind kind, const QVector<CumulativeLine> &lines, const QString &mainCompany,
                                         const HiddenFields &hidden, const QString &periodLine, bool portugal)
{
    const CumulativeKind &k = cumulativeKind(kind);
    // The employees and their companies, read once each.
    TermData data(m_db);
    // employees is keyed by matricula, while companies and texts are keyed by company name. A
    // thousand lines for ten employees of two companies cost ten employee reads and two company
    // reads.
    QHash<QString, TermEmployee> employees;
    QHash<QString, TermCompany> companies;
    QHash<QString, QString> texts;
    for (const CumulativeLine &l : lines) {
        if (employees.contains(l.matricula))
            continue;
        const TermEmployee e = data.employee(l.matricula);
        employees.insert(l.matricula, e);
        // The name is settled before the lookup, so employees with no company share the main
        // company's entry. companyOf below must follow the same rule, or its keys would miss these
        // maps.
        const QString name = e.empresa.trimmed().isEmpty() ? mainCompany : e.empresa;
        if (!companies.contains(name)) {
            companies.insert(name, data.company(name, mainCompany));
            db::Query q(m_db);
            // The column name cannot be bound and comes from the fixed texts of makeCumulative;
            // the company name is bound. Without a row no entry is made, and the lookup in the
            // footer yields an empty string.
            if (q.run(QStringLiteral("SELECT %1 FROM empresa WHERE Empresa = :e").arg(k.textColumn),
                      {{QStringLiteral("e"), name}})
                && q.next())
                texts.insert(name, q.value(0).toString());
        }
    }
    // Captures by value because copies of this lambda live on inside the report's callbacks; QHash
    // shares its data, so the copies are cheap. An unknown matricula gives a default employee with
    // an empty company, and so the main company.
    auto companyOf = [employees, mainCompany](const QString &m) {
        const QString e = employees.value(m).empresa;
        return e.trimmed().isEmpty() ? mainCompany : e;
    };
    // Paper size and logo are set once for the whole report, from the company of the first line's
    // employee. Without lines the main company is read instead, as the map is then empty.
    const TermCompany first = lines.isEmpty() ? data.company(mainCompany, mainCompany)
                                              : companies.value(companyOf(lines.first().matricula));

    report::Report r;
    r.name = k.reportName;
    r.closingLine = false;
    r.marginsMm = QMarginsF(10, 6.35, 6.35, 25);
    // papel is used as the height in millimetres on a width of 210; zero or less leaves an invalid
    // QSizeF, which states no size.
    r.paperSizeMm = first.papel > 0 ? QSizeF(210, first.papel) : QSizeF();
    r.header.title = k.designedTitle;
    r.header.lines << periodLine;
    r.header.logo = first.logo;
    r.header.logoSizeMm = reporting::tamanhoLogo(first.comprimento, first.largura);

    QVector<report::Values> rows;
    rows.reserve(lines.size());
    // Counts across the whole report and does not restart by employee: if the first has three
    // lines, the second begins at 4.
    int n = 0;
    for (const CumulativeLine &l : lines)
        rows.push_back(report::Values{++n, l.data, l.hora.toString(QStringLiteral("hh:mm")), l.codigo,
                                      l.nomeItem, l.patrimonio, l.quantidade, l.unidade, l.ca, l.motivo, l.numeroTermo,
                                      l.matricula});
    // The field names follow the order of the values pushed above; a new field has to go into both
    // lists at the same place.
    report::Section &s = r.addSection(std::make_shared<report::ListRowSource>(
        QStringList{QStringLiteral("Linha"), QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Codigo"),
                    QStringLiteral("NomeItem"), QStringLiteral("Patrimonio"), QStringLiteral("Quantidade"),
                    QStringLiteral("Unidade"), QStringLiteral("CA"), QStringLiteral("Motivo"),
                    QStringLiteral("NumeroTermo"), QStringLiteral("Matricula")},
        rows));
    s.lineHeightMm = 4;
    const bool ca = k.ca;
    // Columns: Nº, Data, Hora, Código, description, Qtd, Unid, (CA), Motivo, Nº DOC.
    struct Col {
        QString head, field;
        double x, w;
        report::Align a;
        report::Format f;
    };
    // Without CA the description grows from 50 to 62 mm and the next two columns move 12 mm right:
    // it ends at 51 + 50 = 101 or 51 + 62 = 113, where Qtd begins. Unid then ends at 126 or 138,
    // so Motivo can stay at 140 in both layouts.
    std::vector<Col> cols{{QStringLiteral("Nº"), QStringLiteral("Linha"), 0, 8, report::Align::Right, report::Format::Integer},
                          {QStringLiteral("Data"), QStringLiteral("Data"), 9, 17, report::Align::Left, report::Format::Date},
                          {QStringLiteral("Hora"), QStringLiteral("Hora"), 26, 9, report::Align::Left, report::Format::Text},
                          {QStringLiteral("Código"), QStringLiteral("Codigo"), 35, 16, report::Align::Left, report::Format::Text},
                          {k.descHeading, QStringLiteral("NomeItem"), 51, ca ? 50 : 62, report::Align::Left, report::Format::Text},
                          {QStringLiteral("Qtd"), QStringLiteral("Quantidade"), ca ? 101.0 : 113.0, 14, report::Align::Right,
                           report::Format::Decimal2},
                          {QStringLiteral("Unid"), QStringLiteral("Unidade"), ca ? 116.0 : 128.0, 10, report::Align::Left,
                           report::Format::Text}};
    // Fills the gap from 126 to 140 that the narrower description leaves free.
    if (ca)
        cols.push_back({QStringLiteral("CA"), QStringLiteral("CA"), 126, 14, report::Align::Left, report::Format::Text});
    cols.push_back({QStringLiteral("Motivo"), QStringLiteral("Motivo"), 140, 34, report::Align::Left, report::Format::Text});
    cols.push_back({QStringLiteral("Nº DOC"), QStringLiteral("NumeroTermo"), 175, 18, report::Align::Right, report::Format::Text});
    for (const Col &c : cols)
        s.add(termCell(c.field, c.x, c.w, 0, QString(), c.a, c.f));
    report::Cell pat;
    pat.field = QStringLiteral("Patrimonio");
    pat.xMm = 51;
    pat.widthMm = 50;
    pat.line = 1;
    pat.style.pointSize = 6.5;
    s.add(pat);

    report::Group byEmployee;
    // A change of Matricula starts a new group, with a new page and page numbers from the
    // beginning, so the lines should arrive with each employee's rows together.
    byEmployee.key = [](const report::Record &rec) { return rec.value(QStringLiteral("Matricula")); };
    byEmployee.newPage = true;
    byEmployee.restartPageNumbers = true;
    const HiddenFields hid = hidden;
    // Runs while the report is rendered, after the locals of relatorio are gone, hence the
    // captures by value. It finds employee and company from the record's Matricula, then returns
    // the bands in printing order: company, employee, list title and column headings.
    byEmployee.headerBands = [employees, companies, companyOf, hid, portugal, cols](const report::Record &rec) {
        const TermEmployee e = employees.value(rec.value(QStringLiteral("Matricula")).toString());
        const TermCompany c = companies.value(companyOf(e.matricula));
        std::vector<report::Band> out;
        out.push_back(pairsBand(QStringLiteral("QUALIFICAÇÃO DA EMPRESA"),
                                {{QStringLiteral("Empresa:"), c.empresa},
                                 {QStringLiteral("Endereço:"), c.endereco},
                                 {portugal ? QStringLiteral("Local:") : QStringLiteral("Bairro:"), c.bairro}},
                                {{QStringLiteral("Cidade:"), c.cidade},
                                 {portugal ? QStringLiteral("NIF:") : QStringLiteral("CNPJ:"), c.cnpj},
                                 {QStringLiteral("UF:"), c.uf}}));
        out.push_back(employeeBand(e, hid, portugal, QStringLiteral("Dt Admissão:"), {}));
        out.push_back(textBand(QStringLiteral("<p align=center><b>RELAÇÃO DOS ITENS FORNECIDOS</b></p>"), 9, 0.5));
        report::Band heads;
        heads.heightMm = 5;
        heads.spaceAfterMm = 0;
        // Takes its own copy of cols, because painting happens after the enclosing callback has
        // returned.
        heads.paint = [cols](const report::BandContext &bc) {
            QPainter &p = *bc.painter;
            QFont f(QStringLiteral("Arial"));
            f.setPointSizeF(7);
            f.setBold(true);
            p.setFont(f);
            p.setPen(Qt::black);
            for (const Col &c : cols)
                p.drawText(bc.mm(c.x, 0, c.w, 4.5),
                           (c.a == report::Align::Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, c.head);
            // bc.rect is in pixels while bc.mm expects millimetres, so the width is divided by
            // pxPerMm first. The rectangle has no height; its top edge gives a rule across the
            // band at 4.7 mm, just under the 4.5 mm heading text and inside the 5 mm band.
            const QRectF line = bc.mm(0, 4.7, bc.rect.width() / bc.pxPerMm, 0);
            p.drawLine(line.topLeft(), line.topRight());
        };
        out.push_back(heads);
        return out;
    };
    // Counts the rows of the employee's group, unlike the Linha column, which runs on. The label
    // takes 0 to 28 mm and the figure starts at 30.
    report::Total count;
    count.op = report::Total::Count;
    count.xMm = 30;
    count.widthMm = 20;
    count.align = report::Align::Left;
    count.format = report::Format::Integer;
    count.label = QStringLiteral("QTD ITENS");
    count.labelXMm = 0;
    count.labelWidthMm = 28;
    byEmployee.totals.push_back(count);
    byEmployee.footerBands = [employees, companyOf, texts](const report::Record &rec) {
        const TermEmployee e = employees.value(rec.value(QStringLiteral("Matricula")).toString());
        std::vector<report::Band> out;
        // The term text is that of the employee's own company, so it can differ between groups of
        // one report. An empty text adds no band, and the signature band follows directly.
        const QString html = CarregaTextosTermo(texts.value(companyOf(e.matricula)));
        if (!html.isEmpty())
            out.push_back(textBand(html, 8, 2));
        // The date line, and the rules 14 mm down.
        out.push_back(signatureBand(22, QStringLiteral("___/_____/_____"), 1, 7,
                                    QStringLiteral("Assinatura / Almoxarifado"), e.nome));
        return out;
    };
    // The group is copied into the section here, so its callbacks and totals have to be complete
    // by this point.
    s.groups.push_back(byEmployee);
    return r;
}

} // namespace tav::terms
