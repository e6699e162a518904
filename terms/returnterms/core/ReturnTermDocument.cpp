#include "terms/returnterms/core/ReturnTermDocument.h"

#include "platform/report/Renderer.h"
#include "shell/reporting/ReportHeader.h"

#include <QPainter>
#include <QPrinter>

namespace tav::terms {

using report::Align;
using report::Format;

namespace {

QString esc(const QString &s) { return s.toHtmlEscaped(); }

const QStringList &rowFields()
{
    static const QStringList f = {
        QStringLiteral("Linha"),      QStringLiteral("DataCurta"),  QStringLiteral("Hora"),
        QStringLiteral("Codigo"),     QStringLiteral("NomeItem"),   QStringLiteral("CA"),
        QStringLiteral("Quantidade"), QStringLiteral("QtdPendente"), QStringLiteral("Vale"),
        QStringLiteral("ValorVale"),  QStringLiteral("Patrimonio"), QStringLiteral("Descricao"),
        QStringLiteral("Motivo"),     QStringLiteral("ReciboED"),   QStringLiteral("Local"),
        QStringLiteral("valor"),      QStringLiteral("Dias"),       QStringLiteral("VlDiaria"),
        QStringLiteral("Componentes"), QStringLiteral("Contrato"),  QStringLiteral("Matricula"),
    };
    return f;
}

report::Cell cell(const QString &field, double x, double w, int line = 0, const QString &caption = QString(),
                  Align a = Align::Left, Format f = Format::Text)
{
    report::Cell c;
    c.field = field;
    c.caption = caption;
    c.xMm = x;
    c.widthMm = w;
    c.line = line;
    c.align = a;
    c.format = f;
    c.style.pointSize = 7;
    return c;
}

std::shared_ptr<report::SubList> componentList(const ComponentMap &comps)
{
    auto sl = std::make_shared<report::SubList>();
    sl->caption = QStringLiteral("ITENS VINCULADOS");
    sl->captionWidthMm = 30;
    sl->columns = {report::Column{QStringLiteral("PATRIMÔNIO"), 110, 40, Align::Left, 0},
                   report::Column{QStringLiteral("QTDADE"), 150, 20, Align::Right, 0}};
    report::Cell item = cell(QStringLiteral("Item"), 60, 50);
    report::Cell pat = cell(QStringLiteral("Patrimonio"), 110, 40);
    report::Cell q = cell(QStringLiteral("Quantidade"), 150, 20, 0, QString(), Align::Right, Format::Decimal2);
    for (report::Cell *c : {&item, &pat, &q})
        c->style.pointSize = 6.5;
    sl->cells = {item, pat, q};
    sl->rows = [comps](const report::Record &rec) -> std::shared_ptr<report::RowSource> {
        const auto it = comps.constFind(rec.value(QStringLiteral("Componentes")).toString());
        if (it == comps.cend())
            return nullptr;
        QVector<report::Values> out;
        for (const TermComponent &c : it.value())
            out.push_back(report::Values{c.item, c.patrimonio, c.quantidade});
        return std::make_shared<report::ListRowSource>(
            QStringList{QStringLiteral("Item"), QStringLiteral("Patrimonio"), QStringLiteral("Quantidade")}, out);
    };
    return sl;
}

report::Band signatureBand(const QString &dateLine, const QString &left, const QString &right)
{
    report::Band sig;
    sig.heightMm = 22;
    sig.paint = [dateLine, left, right](const report::BandContext &c) {
        QPainter &p = *c.painter;
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(8);
        p.setFont(f);
        p.setPen(Qt::black);
        const double w = c.rect.width() / c.pxPerMm;
        p.drawText(c.mm(0, 1, w, 4.5), Qt::AlignHCenter | Qt::AlignVCenter, dateLine);
        const double y = 14;
        p.drawLine(c.mm(5, y, 80, 0).topLeft(), c.mm(5, y, 80, 0).topRight());
        p.drawLine(c.mm(w - 85, y, 80, 0).topLeft(), c.mm(w - 85, y, 80, 0).topRight());
        p.drawText(c.mm(5, y + 0.5, 80, 4.5), Qt::AlignHCenter | Qt::AlignTop, left);
        p.drawText(c.mm(w - 85, y + 0.5, 80, 4.5), Qt::AlignHCenter | Qt::AlignTop, right);
    };
    return sig;
}

} // namespace

QString CarregaTextosTermo(const QString &companyText)
{
    if (companyText.isEmpty())
        return {};
    QString html;
    for (QString line : companyText.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        html += QStringLiteral("<p align=justify style=\"margin:0\">") + esc(line) + QStringLiteral("</p>");
    }
    return html;
}

QString returnLayoutName(Kind kind, bool daily)
{
    const ReturnTermKind &k = returnTermKind(kind);
    return daily ? k.dailyLayout : k.layoutName;
}

report::Report buildReturnTermReport(const ReturnDocumentInput &in)
{
    const ReturnTermKind &k = returnTermKind(in.kind);
    const bool misc = in.kind == Kind::Misc;
    const bool epi = in.kind == Kind::Epi;
    // The daily layouts carry no voucher choice, value switch or country captions.
    const bool vale = !in.daily && !in.semVale;
    const bool value = in.showValue && !in.daily;
    const bool pt = in.portugal && !in.daily && !misc;

    report::Report r;
    r.name = returnLayoutName(in.kind, in.daily);
    r.closingLine = false;
    r.paperSizeMm = in.paperMm;
    r.marginsMm = QMarginsF(6.35, 6.35, 6.35, 25);
    r.header.caption = in.consultation ? QStringLiteral("CONSULTA") : QStringLiteral("Nº ") + QString::number(in.numero);
    r.header.title = in.title;
    r.header.code = in.code;
    r.header.revision = in.revision;
    r.header.barcode = in.consultation ? QString() : QString::number(in.numero);
    r.header.barcodeSymbology = barcode::Symbology::Code39;
    r.header.logo = in.company.logo;
    r.header.logoSizeMm = misc ? reporting::tamanhoLogo(in.company.comprimento, in.company.largura)
                               : reporting::tamanhoLogo(in.logoAltura, in.logoLargura);
    if (misc)
        r.header.companyName = in.company.empresa;

    const TermEmployee &e = in.employee;
    if (!misc) {
        std::vector<BlockLine> cl{{QStringLiteral("Empresa:"), in.company.empresa},
                                  {QStringLiteral("Endereço:"), in.company.endereco},
                                  {QStringLiteral("Cidade:"), in.company.cidade}};
        std::vector<BlockLine> cr{{pt ? QStringLiteral("NIF:") : QStringLiteral("CNPJ:"), in.company.cnpj},
                                  {pt ? QStringLiteral("Local:") : QStringLiteral("Bairro:"), in.company.bairro},
                                  {QStringLiteral("UF:"), in.company.uf}};
        r.titleBands.push_back(pairsBand(QStringLiteral("QUALIFICAÇÃO DA EMPRESA"), cl, cr));
        std::vector<BlockLine> el{{QStringLiteral("Nome:"), e.matricula + QLatin1Char(' ') + e.nome},
                                  {QStringLiteral("Setor:"), e.setor},
                                  {QStringLiteral("Cargo:"), e.cargo},
                                  {QStringLiteral("Contrato:"), in.contrato}};
        if (!in.hidden.encarregado)
            el.push_back({QStringLiteral("Encarregado:"), e.encarregado});
        std::vector<BlockLine> er;
        if (!in.hidden.cpf)
            er.push_back({pt ? QStringLiteral("NIF:") : QStringLiteral("CPF nº"), e.cpf});
        if (!in.hidden.admissao)
            er.push_back({QStringLiteral("Dt Admissão:"), e.dtAdmissao.toString(QStringLiteral("dd/MM/yyyy"))});
        if (!in.hidden.gerencia)
            er.push_back({QStringLiteral("Gerência:"), e.turma});
        if (!in.hidden.supervisor)
            er.push_back({QStringLiteral("Supervisor:"), e.supervisores});
        r.titleBands.push_back(pairsBand(QStringLiteral("QUALIFICAÇÃO DO EMPREGADO"), el, er));
        r.titleBands.push_back(
            textBand(QStringLiteral("<p align=center><b>RELAÇÃO DOS ITENS DEVOLVIDOS</b></p>"), 9, 0.5));
    }

    QVector<report::Values> rows;
    rows.reserve(in.lines.size());
    int n = 0;
    double totalVale = 0, totalDiaria = 0;
    for (const ReturnLine &l : in.lines) {
        const QVariant dias = misc ? QVariant(l.numdias) : l.numdia;
        const double diaria = misc ? l.totaldiaria : l.totaldia.toDouble();
        totalVale += l.valorVale.toDouble();
        totalDiaria += diaria;
        rows.push_back(report::Values{++n, l.data.toString(QStringLiteral("dd/MM/yy")),
                                      l.hora.toString(QStringLiteral("hh:mm")), l.codigo, l.nomeItem, l.ca,
                                      l.quantidade, l.qtdPendente, l.vale, l.valorVale, l.patrimonio, l.descricao,
                                      l.motivo, l.recibo + QStringLiteral(" / ") + l.reciboD, l.local, l.ultimoValor,
                                      dias, diaria, componentKey(l.codigo, l.patrimonio), l.contrato, l.matricula});
    }
    report::Section &s = r.addSection(std::make_shared<report::ListRowSource>(rowFields(), rows));
    s.lineHeightMm = 4;
    const QString lastA = in.daily ? QStringLiteral("Dias") : QStringLiteral("Vale");
    const QString lastB = in.daily ? QStringLiteral("Vl Diária") : QStringLiteral("Valor Vale");
    const QString fieldA = in.daily ? QStringLiteral("Dias") : QStringLiteral("Vale");
    const QString fieldB = in.daily ? QStringLiteral("VlDiaria") : QStringLiteral("ValorVale");
    const bool lastColumns = in.daily || vale;
    if (!misc) {
        const double descW = epi ? 56 : 76;
        s.column(QStringLiteral("Nº"), 0, 6).column(QStringLiteral("Data"), 6, 13).column(QStringLiteral("Hora"), 19, 9)
            .column(QStringLiteral("Código"), 28, 16).column(QStringLiteral("Descrição do item"), 44, descW);
        if (epi)
            s.column(QStringLiteral("CA"), 100, 20);
        s.column(QStringLiteral("Devol"), 120, 16, Align::Right).column(QStringLiteral("Pend"), 136, 15, Align::Right);
        if (lastColumns)
            s.column(lastA, 151, 18, Align::Right).column(lastB, 169, 27, Align::Right);
        s.add(cell(QStringLiteral("Linha"), 0, 6));
        s.add(cell(QStringLiteral("DataCurta"), 6, 13));
        s.add(cell(QStringLiteral("Hora"), 19, 9));
        s.add(cell(QStringLiteral("Codigo"), 28, 16));
        s.add(cell(QStringLiteral("NomeItem"), 44, descW));
        if (epi)
            s.add(cell(QStringLiteral("CA"), 100, 20));
        s.add(cell(QStringLiteral("Quantidade"), 120, 16, 0, QString(), Align::Right, Format::Decimal2));
        s.add(cell(QStringLiteral("QtdPendente"), 136, 15, 0, QString(), Align::Right, Format::Decimal2));
        if (lastColumns) {
            s.add(cell(fieldA, 151, 18, 0, QString(), Align::Right, in.daily ? Format::Integer : Format::Decimal2));
            s.add(cell(fieldB, 169, 27, 0, QString(), Align::Right, Format::Money));
        }
        s.add(cell(QStringLiteral("Patrimonio"), 28, 40, 1, QStringLiteral("Patrimônio:")));
        s.add(cell(QStringLiteral("Descricao"), 68, 40, 1));
        s.add(cell(QStringLiteral("Motivo"), 108, 45, 1, QStringLiteral("Motivo:")));
        s.add(cell(QStringLiteral("ReciboED"), 153, 43, 1, QStringLiteral("Recibo E/D:")));
        s.add(cell(QStringLiteral("Local"), 28, 110, 2,
                   epi ? QStringLiteral("Local retorno armaz.:") : QStringLiteral("Local retorno de armaz.:")));
        if (value)
            s.add(cell(QStringLiteral("valor"), 140, 56, 2, QStringLiteral("Valor:"), Align::Left, Format::Money));
    } else {
        s.column(QStringLiteral("DATA"), 0, 14).column(QStringLiteral("HORA"), 14, 10).column(QStringLiteral("CÓDIGO"), 24, 16)
            .column(QStringLiteral("DESCRIÇÃO DO ITEM"), 40, 90).column(QStringLiteral("QTDADE"), 130, 18, Align::Right);
        if (lastColumns)
            s.column(in.daily ? QStringLiteral("Nº DIAS") : QStringLiteral("VALE"), 148, 18, Align::Right)
                .column(in.daily ? QStringLiteral("VL DIÁRIA") : QStringLiteral("VL VALE"), 166, 30, Align::Right);
        s.add(cell(QStringLiteral("DataCurta"), 0, 14));
        s.add(cell(QStringLiteral("Hora"), 14, 10));
        s.add(cell(QStringLiteral("Codigo"), 24, 16));
        s.add(cell(QStringLiteral("NomeItem"), 40, 90));
        s.add(cell(QStringLiteral("Quantidade"), 130, 18, 0, QString(), Align::Right, Format::Decimal2));
        if (lastColumns) {
            s.add(cell(fieldA, 148, 18, 0, QString(), Align::Right, in.daily ? Format::Integer : Format::Decimal2));
            s.add(cell(fieldB, 166, 30, 0, QString(), Align::Right, Format::Money));
        }
        s.add(cell(QStringLiteral("Patrimonio"), 24, 40, 1, QStringLiteral("Patrimônio:")));
        s.add(cell(QStringLiteral("Descricao"), 64, 38, 1));
        s.add(cell(QStringLiteral("Motivo"), 102, 45, 1, QStringLiteral("Motivo:")));
        s.add(cell(QStringLiteral("ReciboED"), 147, 49, 1, QStringLiteral("Recibo E/D:")));
        s.add(cell(QStringLiteral("Local"), 24, 110, 2, QStringLiteral("Local retorno armaz:")));
        // The item value always shows here; only its caption follows the switch.
        s.add(cell(QStringLiteral("valor"), 140, 56, 2, value ? QStringLiteral("Valor:") : QString(), Align::Left,
                   Format::Money));
        const QString contrato = in.contrato;
        report::Group byContract;
        byContract.key = [](const report::Record &rec) { return rec.value(QStringLiteral("Contrato")); };
        byContract.header = [contrato](const report::Record &) { return QStringLiteral("CONTRATO   ") + contrato; };
        const QString nome = e.nome;
        report::Group byEmployee;
        byEmployee.key = [](const report::Record &rec) { return rec.value(QStringLiteral("Matricula")); };
        byEmployee.header = [nome](const report::Record &rec) {
            return QStringLiteral("MATRÍCULA  ") + rec.value(QStringLiteral("Matricula")).toString()
                   + QStringLiteral("     EMPREGADO  ") + nome;
        };
        if (lastColumns) {
            report::Total t;
            t.field = fieldB;
            t.xMm = 166;
            t.widthMm = 30;
            t.format = Format::Money;
            t.label = in.daily ? QStringLiteral("Total de diária..........") : QStringLiteral("Total da matrícula...........");
            t.labelXMm = 100;
            t.labelWidthMm = 60;
            byEmployee.totals.push_back(t);
        }
        r.sections.front().groups = {byContract, byEmployee};
    }
    if (k.componentsTable.size() && !in.components.isEmpty())
        r.sections.front().subList = componentList(in.components);

    // Closing.
    if (!misc && lastColumns) {
        const QString caption = in.daily ? (epi ? QStringLiteral("Valor diária R$") : QStringLiteral("Valor diária  R$"))
                                         : QStringLiteral("Valor em vale R$");
        r.summaryBands.push_back(textBand(QStringLiteral("<p align=right><b>%1</b> %2</p>")
                                              .arg(esc(caption), esc(report::formatMoney(in.daily ? totalDiaria : totalVale))),
                                          8, 1));
    }
    r.summaryBands.push_back(textBand(
        QStringLiteral("<p><b>%1</b> %2</p>")
            .arg(misc ? QStringLiteral("Observações") : QStringLiteral("Observações:"), esc(semQuebras(in.observacoes))),
        8, 1));
    if (misc)
        r.summaryBands.push_back(textBand(QStringLiteral("<p align=center><b>Termo de devolução</b></p>"), 9, 0.5));
    const QString text = CarregaTextosTermo(in.termText);
    if (!text.isEmpty())
        r.summaryBands.push_back(textBand(text, 8, 2));
    r.summaryBands.push_back(signatureBand(k.dateLine, e.nome, in.company.empresa));
    return r;
}

// ---- output ----------------------------------------------------------------------

bool ReturnTermOutput::output(ReturnDocumentInput in, bool direct, QWidget *parent, QString *error)
{
    const ReturnTermKind &k = returnTermKind(in.kind);
    if (in.daily) {
        // Fixed title, no header row, A4.
        in.title = k.builtInTitle;
        in.code.clear();
        in.revision.clear();
        in.paperMm = (m_dailyPaper && in.kind != Kind::Misc && in.company.papel > 0) ? QSizeF(210, in.company.papel)
                                                                                    : QSizeF();
    } else {
        if (!direct) {
            reporting::ReportKey key;
            key.numero = m_window;
            key.nome = k.headerName;
            key.tituloPadrao = m_headerTitles.value(int(in.kind), k.builtInTitle);
            const reporting::HeaderTexts t = reporting::cabecalhoRelatorio(m_db, key);
            Stored st;
            st.title = t.encontrado ? t.titulo : in.title;
            st.code = t.encontrado ? t.codigo : QString();
            st.revision = t.encontrado ? t.revisao : QString();
            // A zero height cannot be printed: the designed paper stays. Misc stays A4.
            st.paper = (!in.company.papel || in.kind == Kind::Misc || in.company.papel <= 0)
                           ? QSizeF()
                           : QSizeF(210, in.company.papel);
            m_byKind.insert(int(in.kind), st);
        }
        const auto it = m_byKind.constFind(int(in.kind));
        if (it != m_byKind.cend()) {
            in.title = it->title;
            in.code = it->code;
            in.revision = it->revision;
            in.paperMm = it->paper;
        } else {
            in.code.clear();
            in.revision.clear();
            in.paperMm = QSizeF();
        }
    }
    report::PreparedReport prepared(buildReturnTermReport(in));
    if (!direct) {
        report::showPreview(prepared, parent);
        return true;
    }
    std::unique_ptr<QPrinter> printer = makeDirectPrinter();
    if (!printer) {
        if (error)
            *error = QStringLiteral("Nenhuma impressora disponível");
        return false;
    }
    return report::print(prepared, printer.get(), error);
}

} // namespace tav::terms
