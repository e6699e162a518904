// Every printed layout, filled with long texts of the kind a clerk types, rendered with
// the pinned metric-compatible Arial: no two texts may print over each other. The
// layouts that read their rows themselves read them from a small store of long names.
#include "deliveries/batch/LimitsWindows.h"
#include "deliveries/batch/OwedWindows.h"
#include "deliveries/releases/windows/ReleaseWindows.h"
#include "deliveries/windows/DeliveryReport.h"
#include "loans/terms/core/LoanTermDocument.h"
#include "platform/report/Renderer.h"
#include "purchasing/purchases/windows/InvoiceReport.h"
#include "reports/custody/core/CheckList.h"
#include "reports/custody/core/EpiHistory.h"
#include "purchasing/requests/RequestList.h"
#include "maintenance/reports/AssetRegister.h"
#include "maintenance/reports/MaintenanceHistory.h"
#include "maintenance/reports/MaintenanceReports.h"
#include "registries/badges/BadgeSheets.h"
#include "registries/kits/KitReports.h"
#include "registries/labels/LabelGeometry.h"
#include "registries/labels/LabelSheet.h"
#include "terms/core/TermDocument.h"
#include "terms/core/TermTicket.h"
#include "terms/returnterms/core/ReturnTermDocument.h"
#include "maintenance/tests/CalibrationLists.h"
#include "purchasing/transfers/WarehouseTransfers.h"
#include "registries/employees/EmployeeFichaReport.h"
#include "returns/miscwriteoffs/WriteOffReport.h"
#include "returns/vouchers/VoucherReports.h"
#include "shell/alerts/AlertTable.h"
#include "shell/alerts/AlertsReport.h"
#include "shell/reporting/StockRefusalLog.h"
#include "shell/reporting/SupplierList.h"
#include "shell/session/Session.h"
#include "stock/history/PurchaseHistory.h"
#include "stock/inventory/StockInventory.h"
#include "stock/locations/LocationTransfers.h"
#include "stock/replenishment/MinimumStock.h"
#include "terms/returnterms/core/CumulativeTerm.h"
#include "terms/returnterms/core/Forwarding.h"
#include "terms/returnterms/core/Protocols.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QFontInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace tav;

namespace {

// Longer than the 50-character names further down: this text has 67 characters. It stands in for
// the item name in the layouts whose rows are built in memory, while the rows that must fit a
// store column use kName50 instead.
const QString kItem = QStringLiteral("Luva de segurança tricotada em fio de poliamida com banho nitrílico");

// One made-up company shared by the terms, badges, maintenance notes and the store. Setting found
// to true marks it as a record that was read, and the helper builds a fresh copy on each call, so
// a test may change its own copy without touching another layout.
terms::TermCompany company()
{
    terms::TermCompany c;
    c.found = true;
    c.empresa = QStringLiteral("Companhia Brasileira de Montagens Industriais e Manutenção Ltda");
    c.cnpj = QStringLiteral("12.345.678/0001-90");
    c.endereco = QStringLiteral("Avenida das Indústrias Metalúrgicas, 12345, Galpão 7");
    c.bairro = QStringLiteral("Distrito Industrial");
    c.cidade = QStringLiteral("São José dos Campos");
    c.uf = QStringLiteral("SP");
    // The three term texts are chained to one long paragraph, so the terms of the three kinds
    // print the same words. A layout that overlaps for one kind alone then points at that layout
    // and not at a difference in its text.
    c.termoEPI = c.termoFER = c.termoDiversos =
        QStringLiteral("Declaro ter recebido os itens abaixo relacionados, em perfeito estado, e me comprometo a "
                       "usá-los apenas para o fim a que se destinam e a devolvê-los quando solicitado.");
    return c;
}

// The employee goes with company(): the company name is taken from it, so both blocks of a term
// carry the same long name. The other helpers read matricula, nome, setor and supervisores from
// here so that rows and header agree.
terms::TermEmployee employee()
{
    terms::TermEmployee e;
    e.found = true;
    e.matricula = QStringLiteral("000123456");
    e.nome = QStringLiteral("Maria Aparecida dos Santos Oliveira de Albuquerque");
    e.cpf = QStringLiteral("123.456.789-09");
    e.setor = QStringLiteral("Manutenção Elétrica de Subestações");
    e.cargo = QStringLiteral("Eletricista de Manutenção Industrial III");
    e.turma = QStringLiteral("Turno B");
    e.encarregado = QStringLiteral("José Carlos Pereira da Silva");
    e.supervisores = QStringLiteral("Antônio Fernandes Rodrigues");
    e.empresa = company().empresa;
    e.dtAdmissao = QDate(2019, 4, 1);
    return e;
}

// Builds n lines that differ only in their numbers, so the row height stays much the same while
// codes, tags and dates still vary. Asking for 0 gives an empty vector. The terms ask for 14 lines
// and the tickets for 6.
QVector<terms::TermLine> termLines(int n)
{
    QVector<terms::TermLine> lines;
    for (int i = 0; i < n; ++i) {
        terms::TermLine l;
        l.contador = i + 1;
        l.matricula = employee().matricula;
        // Pads the number to eight digits with zeros: i = 3 gives 100003 and prints as "00100003".
        // Base 10 has to be spelled out because the fill character comes after it in the argument
        // list.
        l.codigo = QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0'));
        l.patrimonio = QStringLiteral("PAT-%1").arg(900000 + i);
        l.uso = QStringLiteral("Uso diário em área classificada");
        l.unidade = QStringLiteral("PAR");
        l.motivo = QStringLiteral("Substituição por desgaste natural");
        l.data = QDate(2026, 12, 1).addDays(i % 20);
        l.hora = QTime(8, 30);
        // The half keeps a decimal part in the figure, and adding i makes the quantities differ:
        // the first line holds 1234.5 and the fourteenth 1247.5.
        l.quantidade = 1234.5 + i;
        l.setor = employee().setor;
        l.canteiro = QStringLiteral("Canteiro Norte");
        l.supervisor = employee().supervisores;
        l.vidaUtil = 180;
        l.ca = QStringLiteral("CA-123456");
        l.dtDevolver = QDate(2027, 6, 30);
        l.dtVenceCA = QDate(2028, 1, 31);
        l.contrato = QStringLiteral("Contrato 4500012345/2026");
        l.recibo = QStringLiteral("REC-%1").arg(i);
        l.presponsa = employee().nome;
        l.local = QStringLiteral("Almoxarifado Central");
        l.valordia = 12.5;
        l.numeroTermo = 123456;
        l.nomeItem = kItem;
        l.unidadeCatalogo = QStringLiteral("PAR");
        l.descricao = QStringLiteral("Unidade número de série SN-2026-%1").arg(i);
        l.ultimoValor = 98765.43;
        lines.push_back(l);
    }
    return lines;
}

// The counterpart of termLines for return terms. Its lines carry both halves of the movement,
// delivery and return, each with its own date, time, reason and receipt, because a return layout
// may have to set the two side by side.
QVector<terms::ReturnLine> returnLines(int n)
{
    QVector<terms::ReturnLine> lines;
    for (int i = 0; i < n; ++i) {
        terms::ReturnLine l;
        l.contador = i + 1;
        l.matricula = employee().matricula;
        l.codigo = QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0'));
        l.data = QDate(2026, 12, 10);
        // Earlier than the return date above, so a line tells a plausible story: delivered on 1
        // November 2026 and returned on 10 December.
        l.dataEntrega = QDate(2026, 11, 1);
        l.hora = l.horaEntrega = QTime(9, 15);
        l.quantidade = 1234.5;
        l.qtdPendente = 10.0;
        l.qtdPagas = 2.0;
        l.vale = 1.0;
        l.valorVale = 98765.43;
        l.motivo = QStringLiteral("Devolução por término do contrato de prestação");
        l.motivoEntrega = QStringLiteral("Substituição por desgaste natural");
        l.recibo = l.reciboD = QStringLiteral("REC-%1").arg(i);
        l.presponsa = employee().nome;
        l.local = QStringLiteral("Almoxarifado Central");
        l.patrimonio = QStringLiteral("PAT-%1").arg(900000 + i);
        l.contrato = QStringLiteral("Contrato 4500012345/2026");
        l.ca = QStringLiteral("CA-123456");
        l.uso = QStringLiteral("Uso diário");
        l.numeroResp = 123456;
        // The daily figures agree with one another: 12.5 a day for 40 days makes the 500.0 set in
        // totaldia. The group valordiaItem, numdias and totaldiaria below repeats the same three
        // numbers, so either group prints at the same width.
        l.valordia = 12.5;
        l.numdia = 40;
        l.totaldia = 500.0;
        l.nomeItem = kItem;
        l.unidade = QStringLiteral("PAR");
        l.descricao = QStringLiteral("Unidade número de série SN-2026-%1").arg(i);
        l.ultimoValor = 98765.43;
        l.valordiaItem = 12.5;
        l.numdias = 40;
        l.totaldiaria = 500.0;
        lines.push_back(l);
    }
    return lines;
}

// Gives parts to the first two lines only, so one term shows lines with and without components.
// The key comes from the line's own code and tag, so the map has to be built from the very lines
// that go into the document. With fewer than two lines, mid() simply returns what there is.
terms::ComponentMap components(const QVector<terms::TermLine> &lines)
{
    terms::ComponentMap m;
    for (const terms::TermLine &l : lines.mid(0, 2))
        m.insert(terms::componentKey(l.codigo, l.patrimonio),
                 {{QStringLiteral("Talabarte duplo com absorvedor de energia"), QStringLiteral("PAT-77%1").arg(l.contador), 2.0}});
    return m;
}

// A value of the type a grid column holds, as long as a clerk might type it.
QVariant sample(QMetaType::Type type, int row)
{
    // Picks the value by the column's declared type, so a grid can be filled from its column table
    // alone. Adding the row number makes neighbouring rows differ: row 3 gives 4 December 2026,
    // 1234570 or 98768.43, depending on the type.
    switch (type) {
    case QMetaType::QDate: return QDate(2026, 12, 1).addDays(row);
    case QMetaType::QDateTime: return QDateTime(QDate(2026, 12, 1).addDays(row), QTime(14, 35));
    case QMetaType::QTime: return QTime(14, 35);
    case QMetaType::Int:
    case QMetaType::LongLong: return 1234567 + row;
    case QMetaType::Double: return 98765.43 + row;
    case QMetaType::Bool: return true;
    // Text columns end up here, along with any type not named above, so a column of a new type
    // still gets a long string and never an empty cell.
    default: return QStringLiteral("Texto de exemplo longo número %1 para o campo").arg(row);
    }
}

// Texts as long as their columns take: 50 characters for names and locations.
const QString kName50 = QStringLiteral("Luva de segurança tricotada em poliamida nitrílica");
// Exactly 50 characters, like the other constants whose names end in 50. Anyone changing one of
// them should count again, because these texts are also inserted into the store's columns.
const QString kPerson50 = QStringLiteral("Maria Aparecida dos Santos Oliveira de Albuquerque");
const QString kSupplier50 = QStringLiteral("Distribuidoras de Equipamentos de Proteção Ltda ME");
const QString kPlace50 = QStringLiteral("Almoxarifado Central da Obra de Ampliação Norte 01");
// A second location, different from kPlace50 but just as long. Transfers and stock by location
// need two distinct places, one to leave and one to arrive at.
const QString kPlace50b = QStringLiteral("Depósito Avançado do Canteiro de Obras Sul Nº 0002");
// The one employee number of the store: seedStore inserts it into empregados and repeats it in the
// write-offs and vouchers, so those rows refer to an employee who exists.
const QString kMatricula = QStringLiteral("00012345");
// Cut in the middle of its last word to come to exactly 60 characters, ten more than the names and
// places above.
const QString kCompany60 = QStringLiteral("Companhia Brasileira de Montagens Industriais e Manutenção L");

// The eight-digit item code of row i, "00100000" for 0 and "00100011" for 11. The seeded items and
// the stock, purchase, transfer, write-off and voucher rows all take their code from here, which
// is what makes them refer to the same items.
QString code(int i) { return QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0')); }

// The header block the header rule gives a codified report, the report's own lines kept.
report::Report codified(report::Report r, const QString &title)
{
    // The company name is always replaced, while a title the report already has is kept and the
    // argument fills in only when there is none. The report is taken by value and returned, so the
    // caller's own object is not changed.
    r.header.companyName = kCompany60;
    if (r.header.title.isEmpty())
        r.header.title = title;
    r.header.code = QStringLiteral("FOR-ALM-0042");
    r.header.revision = QStringLiteral("12");
    return r;
}

// Short word for a kind, used in row names and in the failure texts of the ticket test. Only Epi
// and Tools are tested for, so whatever else comes in reads as "div".
QString kindName(terms::Kind k)
{
    return k == terms::Kind::Epi ? QStringLiteral("epi") : k == terms::Kind::Tools ? QStringLiteral("fer") : QStringLiteral("div");
}

// The request list, wide numbers and dates side by side.
report::Report requestList()
{
    QList<requests::RequestList::Row> rows;
    for (int i = 0; i < 6; ++i) {
        requests::RequestList::Row r;
        r.numero = 1000 + i;
        // Four date fields share one full ten-character date, so the date columns are filled to
        // the same width in the six rows.
        r.data = r.dtEntrega = r.dataFornece = r.ultimaData = QDate(2026, 12, 19);
        r.fornecedor = QStringLiteral("00010");
        r.nomeFornecedor = QStringLiteral("Ferragens e Equipamentos de Segurança São Jorge Ltda");
        r.tipo = QStringLiteral("E");
        r.codigo = QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0'));
        r.nomeItem = kItem;
        r.codCompra = QStringLiteral("CMP-2026-000123");
        r.pedido = QStringLiteral("PED-2026-0001234567");
        r.observacao = QStringLiteral("Entregar no almoxarifado central antes das dez horas.");
        // With two decimals this prints as 1648.00, the figure that once stood against a date in
        // the example given at requestListColumnsApart.
        r.qtdade = r.qtdFornece = r.qtEstoque = 1648;
        r.vlpagar = r.ultimoValor = 98765.43;
        r.atraso = 365;
        rows << r;
    }
    // The rows are handed over ready made. The default-constructed QSqlDatabase is an invalid
    // connection, so this layout owes nothing to the seeded store.
    return requests::RequestList(QSqlDatabase()).relatorio(rows, requests::ListOptions{},
                                                          requests::RequestList::legendasPadrao());
}

} // namespace

// Qt Test calls the private slots itself: initTestCase first, then the tests, with layouts_data
// called before layouts to list its rows. What the slots share lives in the members: the store,
// the temporary folder and the prepared reports. A new layout needs only one more add() call,
// since layouts() renders whatever is registered.
class LayoutsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The store must be filled here, because layouts_data already
    // reads from it. A failed check at this point stops the remaining tests, and the QSKIP skips
    // them all, since each of them reads its PDF back as text.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_tdb.isValid(), qPrintable(m_tdb.error()));
        seedStore();
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) missing");
        // The layouts are checked with Arial's widths (tests/support/fonts.conf.in).
        const QFontInfo arial(QFont(QStringLiteral("Arial")));
        // QFontInfo reports the font really in use, not the one asked for. Liberation Sans has the
        // same character widths as Arial. With any other substitute the texts would take other
        // widths, and the overlaps found would say nothing about the real print.
        QVERIFY2(arial.family() == QStringLiteral("Liberation Sans"),
                 qPrintable("Arial resolves to " + arial.family() + ": install fonts-liberation2"));
    }

    // Builds the whole set of reports before the first one is rendered. Qt's table holds only an
    // index and a name for each row, and the report itself waits in m_reports under that index.
    void layouts_data()
    {
        QTest::addColumn<int>("index");
        // The indexes count from 0, so leftovers of an earlier call must go before new reports are
        // added.
        m_reports.clear();
        // The one way into the set, also handed to the two helpers that add further layouts. The
        // report is stored first and its index is then the size less one: the first report makes
        // the size 1 and gets index 0. The name becomes the data tag, which appears in failures
        // and in the file name of a kept PDF.
        auto add = [this](const QString &name, report::Report r) {
            m_reports.push_back(std::make_shared<report::Report>(std::move(r)));
            QTest::newRow(qPrintable(name)) << int(m_reports.size() - 1);
        };
        // Terms of every window, kind and form, with and without values.
        for (terms::Origin origin : {terms::Origin::Issue, terms::Origin::SingleEmployee, terms::Origin::Reprint}) {
            // The specs come from the same table the program offers for that origin, so a layout
            // added there is tested without a change here. Each spec gives two rows, one without
            // and one with values.
            for (const terms::LayoutSpec &spec : terms::layouts(origin)) {
                for (bool value : {false, true}) {
                    terms::DocumentInput in;
                    in.origin = origin;
                    // A reprint is built as a consultation and the two other origins as an issue,
                    // so both modes of the builder are used.
                    in.mode = origin == terms::Origin::Reprint ? terms::Mode::Consultation : terms::Mode::Issue;
                    in.kind = spec.kind;
                    in.form = spec.form;
                    in.numero = 1234567;
                    in.company = company();
                    in.employee = employee();
                    in.lines = termLines(14);
                    // Must follow the line above it, since the component keys are made from the
                    // codes and tags of these same lines.
                    in.components = components(in.lines);
                    in.contrato = QStringLiteral("Contrato 4500012345/2026 - Manutenção de subestações");
                    in.caixa = QStringLiteral("CX-0042");
                    in.kit = QStringLiteral("Kit eletricista de manutenção");
                    in.observacoes = QStringLiteral("Entregue na presença do técnico de segurança do trabalho.");
                    in.title = QStringLiteral("TERMO DE RESPONSABILIDADE E RECEBIMENTO");
                    in.code = QStringLiteral("FOR-SEG-0042");
                    in.revision = QStringLiteral("12");
                    in.showValue = value;
                    add(QStringLiteral("term %1 %2%3").arg(int(origin)).arg(spec.name, value ? " valued" : ""),
                        terms::buildTermReport(in));
                }
            }
        }
        // Return terms of every kind, daily or not, consulted or not.
        for (terms::Kind kind : {terms::Kind::Epi, terms::Kind::Tools, terms::Kind::Misc}) {
            // The three low bits of v are three switches, so 0 to 7 gives all their combinations.
            // For example v = 5 is binary 101: daily and with values, but not a consultation. With
            // three kinds that makes 24 layouts, and the number in the row name tells which
            // switches were on.
            for (int v = 0; v < 8; ++v) {
                terms::ReturnDocumentInput in;
                in.kind = kind;
                in.daily = v & 1;
                in.consultation = v & 2;
                in.showValue = v & 4;
                in.numero = 1234567;
                in.company = company();
                in.employee = employee();
                in.lines = returnLines(12);
                in.contrato = QStringLiteral("Contrato 4500012345/2026");
                in.observacoes = QStringLiteral("Itens conferidos pelo almoxarife.");
                in.termText = company().termoEPI;
                in.title = QStringLiteral("TERMO DE DEVOLUÇÃO DE MATERIAIS");
                in.code = QStringLiteral("FOR-SEG-0043");
                in.revision = QStringLiteral("7");
                add(QStringLiteral("return term %1 %2").arg(kindName(kind)).arg(v), terms::buildReturnTermReport(in));
            }
        }
        // The delivery list of each kind.
        for (const ItemKind *kind : {&itemkind::tools(), &itemkind::epis(), &itemkind::miscellaneous()}) {
            // A row is a plain list of values matched to the report by position, so their order
            // matters: contract, employee, date and time first, then the item, its tag,
            // certificate and receipt, and at the end the return date and quantity. Thirty rows
            // are built for each kind.
            QVector<report::Values> rows;
            for (int i = 0; i < 30; ++i)
                rows.push_back({QStringLiteral("Contrato 4500012345/2026"), employee().matricula, employee().nome,
                                QDate(2026, 12, 1), QTime(10, 45), QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0')),
                                kItem, QStringLiteral("PAT-%1").arg(900000 + i), QStringLiteral("CA-123456"),
                                QStringLiteral("REC-%1").arg(i), QDate(2027, 6, 30), 1234.5});
            add(QStringLiteral("deliveries %1").arg(kind->word),
                deliveries::relacaoDeEntregas(rows, *kind, QStringLiteral("Período: 01/12/2026 a 31/12/2026")));
        }
        // Releases waiting and delivered, limits exceeded, items owed.
        QVector<deliveries::Release> rel;
        QVector<deliveries::LimitRow> lim;
        QVector<deliveries::OwedRow> owed;
        for (int i = 0; i < 20; ++i) {
            // This local hides the helper code() inside the loop and holds the same kind of
            // string, so a call to code(i) would not compile in here.
            const QString code = QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0'));
            // Filled by position. The last field is a date for odd rows and a null QDate for even
            // ones, so ten of the twenty releases have it and ten do not. Both release reports
            // below are given this same mixed list.
            rel.push_back({i + 1, QDate(2026, 12, 1), QTime(10, 45), employee().matricula, employee().nome, QStringLiteral("EPI"),
                           code, kItem, QStringLiteral("PAT-%1").arg(900000 + i), employee().encarregado, 1234.5,
                           i % 2 ? QDate(2026, 12, 20) : QDate()});
            // The code comes before the employee here, unlike in the releases above. The fields
            // are matched by position, and several of them are strings, so the compiler would not
            // notice two of them swapped.
            lim.push_back({code, employee().matricula, employee().nome, kItem, 1234.5, 365, 98765.5});
            deliveries::OwedRow o;
            o.rid = i + 1;
            o.matricula = employee().matricula;
            o.codigo = code;
            o.ocorrencia = QStringLiteral("Falta de estoque no almoxarifado central");
            o.supervisor = employee().supervisores;
            o.canteiro = QStringLiteral("Canteiro Norte da obra de ampliação");
            o.local = QStringLiteral("Almoxarifado Central");
            o.nome = kItem;
            o.nomeEmpregado = employee().nome;
            o.quantidade = 1234.5;
            o.noestoque = 98765.5;
            o.data = QDate(2026, 12, 1);
            o.hora = QTime(10, 45);
            owed.push_back(o);
        }
        for (bool entregues : {false, true})
            add(QStringLiteral("releases %1").arg(entregues), deliveries::relatorioLiberacoes(entregues, rel));
        add(QStringLiteral("limits exceeded"), deliveries::relatorioLimites(lim, QStringLiteral("01/01/2026")));
        for (const ItemKind *kind : {&itemkind::tools(), &itemkind::epis(), &itemkind::miscellaneous()})
            add(QStringLiteral("owed %1").arg(kind->word),
                deliveries::relatorioPendentes(*kind, employee().matricula, employee().nome, owed));
        // Labels, asset tags and badges.
        QVector<labels::Label> ls;
        QVector<labels::Tag> tags;
        for (int i = 0; i < 30; ++i) {
            // Thirty labels and thirty tags built in one loop with the same codes, the label with
            // a running number and a type letter, the tag with its asset number instead.
            ls.push_back({i + 1, QStringLiteral("E"), QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0')), kItem});
            tags.push_back({QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0')), QStringLiteral("PAT-%1").arg(900000 + i), kItem});
        }
        add(QStringLiteral("labels"), labels::labelSheet(labels::standardForLabels(), ls));
        add(QStringLiteral("asset tags"), labels::tagSheet(labels::standardForTags(), tags));
        QVector<badges::QueuedBadge> bs;
        // Six badges with the fields filled in, long texts for the role, the site and the
        // authorisation among them. The same list then goes through both badge models and the
        // protocol, so a difference between the results comes from the layout alone.
        for (int i = 0; i < 6; ++i) {
            badges::QueuedBadge b;
            b.numero = i + 1;
            b.emitida = b.inicio = QDate(2026, 12, 1);
            b.dataExame = QDate(2026, 11, 20);
            b.validade = QDate(2027, 11, 30);
            b.matricula = employee().matricula;
            b.nome = employee().nome;
            b.funcao = employee().cargo;
            b.obra = QStringLiteral("Obra de ampliação da subestação de Taubaté");
            b.empresa = company().empresa;
            b.autorizado = QStringLiteral("Operar ponte rolante e plataforma elevatória");
            b.observacao = QStringLiteral("Uso obrigatório de cinto de segurança tipo paraquedista");
            b.grupoSangue = QStringLiteral("O+");
            b.cpf = employee().cpf;
            b.rg = QStringLiteral("12.345.678-9");
            b.pis = QStringLiteral("123.45678.90-1");
            b.dtAdmissao = employee().dtAdmissao;
            bs.push_back(b);
        }
        // Only the two signature captions are set. The rest of the look keeps its defaults.
        badges::CompanyLook look;
        look.nome5 = QStringLiteral("Responsável pela Segurança do Trabalho");
        look.nome6 = QStringLiteral("Gerente de Recursos Humanos");
        for (badges::Model m : {badges::Model::Padrao, badges::Model::Pimaco6095})
            add(QStringLiteral("badges %1").arg(int(m)), badges::badgeSheet(m, bs, {}, look, {}));
        add(QStringLiteral("badge protocol"), badges::protocolReport(bs));
        // Maintenance: the list, the forwarding and return notes, the history, the asset register.
        QVector<maintenance::ReportsRow> mrows;
        QVector<maintenance::HistoryRow> hrows;
        for (int i = 0; i < 12; ++i) {
            maintenance::ReportsRow r;
            r.cont = i + 1;
            // One value for each column, in the order of the column table. A column added to that
            // table therefore gets a sample here without a change, and a value always has the type
            // its column declares.
            for (const maintenance::ReportsColumn &c : maintenance::reportsColumns())
                r.values.push_back(sample(c.type, i));
            r.unidade = QStringLiteral("PAR");
            r.local = QStringLiteral("Oficina de manutenção de ferramentas elétricas");
            r.defeito = QStringLiteral("Motor queimado por sobrecarga durante o uso contínuo");
            r.servtroca = QStringLiteral("Troca do induzido e das escovas de carvão");
            // The firm's details are matched by position, not by name: telephone, address,
            // district, city, postcode, company number and so on to the e-mail address. A value
            // moved here would print under another caption.
            r.firma = {QStringLiteral("(12) 3456-7890"), company().endereco, company().bairro, company().cidade,
                       QStringLiteral("12345-678"), company().cnpj, QStringLiteral("(12) 3456-7891"), QStringLiteral("SP"),
                       QStringLiteral("123.456.789.110"), QStringLiteral("manutencao@empresa-exemplo.com.br")};
            r.anexos = 2;
            mrows.push_back(r);
            maintenance::HistoryRow h;
            h.contador = i + 1;
            // The history has a column table of its own, so its values are made from that one. The
            // unit and the two long descriptions are copied from the maintenance row of the same
            // turn.
            for (const maintenance::HistoryColumn &c : maintenance::historyColumns())
                h.values.push_back(sample(c.type, i));
            h.unidade = r.unidade;
            h.empregado = employee().nome;
            h.defeito = r.defeito;
            h.servtroca = r.servtroca;
            hrows.push_back(h);
        }
        const QString periodo = QStringLiteral("Período: 01/12/2026 a 31/12/2026");
        add(QStringLiteral("maintenance list"), maintenance::MaintenanceReports::listReport(mrows, periodo));
        // Filled by position from company(): name, address, district, city, state and company
        // number. The forwarding note gets this block, while the return note below is called
        // without it.
        maintenance::MaintenanceReports::CompanyBlock cb{company().empresa, company().endereco, company().bairro,
                                                         company().cidade, company().uf, company().cnpj};
        // Both notes are built with the last flag off and on, from the same rows, which gives four
        // layouts. The flag ends up in the row name as 0 or 1.
        for (bool pt : {false, true}) {
            add(QStringLiteral("maintenance forwarding %1").arg(pt), maintenance::MaintenanceReports::forwardingNote(
                                                                     mrows, cb, QStringLiteral("Enviar com urgência."), pt));
            add(QStringLiteral("maintenance return %1").arg(pt),
                maintenance::MaintenanceReports::returnNote(mrows, QStringLiteral("Devolvido com garantia."), pt));
        }
        for (bool defeito : {false, true})
            add(QStringLiteral("maintenance history %1").arg(defeito),
                maintenance::MaintenanceHistory::buildReport(hrows, periodo, defeito));
        QVector<maintenance::AssetRow> assets;
        for (int i = 0; i < 12; ++i) {
            maintenance::AssetRow a;
            a.numero = i + 1;
            a.codigo = QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0'));
            a.patrimonio = QStringLiteral("PAT-%1").arg(900000 + i);
            a.status = QStringLiteral("Em manutenção externa");
            a.matricula = employee().matricula;
            a.observa = QStringLiteral("Enviado para conserto com nota fiscal de remessa");
            a.nomeItem = kItem;
            a.nome = employee().nome;
            a.cargo = employee().cargo;
            a.contrato = QStringLiteral("Contrato 4500012345/2026");
            a.setor = employee().setor;
            a.turma = employee().turma;
            a.supervisores = employee().supervisores;
            a.encarregado = employee().encarregado;
            a.data = QDate(2026, 12, 1);
            a.descricao = QStringLiteral("Unidade número de série SN-2026-%1").arg(i);
            a.garantia = QStringLiteral("Garantia até 31/12/2027");
            assets.push_back(a);
        }
        // The number of captions sets how many groupings are tried, and the position is cast to
        // the enum. The captions and the enum values have to stay in step, counted from 0, for
        // this loop to reach each grouping.
        for (int g = 0; g < maintenance::assetGroupingCaptions().size(); ++g)
            add(QStringLiteral("asset register %1").arg(g),
                maintenance::AssetRegister::buildReport(assets, maintenance::AssetGrouping(g), QStringLiteral("Ferramentas")));
        // A purchase invoice with lines of every kind and their numbered units.
        purchases::NotaCompra nota;
        nota.notaFiscal = QStringLiteral("000123456789");
        nota.fornecedor = QStringLiteral("00042");
        nota.nomeFornecedor = QStringLiteral("Distribuidora de Equipamentos de Proteção e Ferramentas Industriais Ltda");
        nota.data = nota.venctoNota = QDate(2026, 12, 1);
        nota.documentoCompra = QStringLiteral("Pedido de compra 4500012345");
        nota.contrato = QStringLiteral("Contrato 4500012345/2026");
        nota.pedido = QStringLiteral("PC-2026-000123");
        purchases::InvoiceLines il;
        purchases::InvoiceUnits iu;
        // One line is built per turn and appended to the three lists, so the three sections of the
        // invoice print the same eight items.
        for (int i = 0; i < 8; ++i) {
            purchases::InvoiceLine l;
            l.contador = i + 1;
            l.codigo = QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0'));
            l.nome = kItem;
            l.ncm = QStringLiteral("6116.10.00");
            l.quantidade = l.qtSolicitou = l.qtEntregue = 1234.5;
            // Four decimals on purpose, the widest unit price in this file. The quantity above and
            // this price must both be set before the line total is worked out from them.
            l.valUnitario = 98765.4321;
            l.pedido = nota.pedido;
            l.contrato = nota.contrato;
            l.local = QStringLiteral("Almoxarifado Central");
            l.fabricante = QStringLiteral("Fábrica Nacional de Luvas e Calçados de Segurança");
            l.ca = QStringLiteral("CA-123456");
            l.dataca = QDate(2028, 1, 31);
            l.nfRemessa = QStringLiteral("NF-REM-000123");
            l.data = nota.data;
            // The total comes from the program's own lineValue and not from a number typed here,
            // so it always fits the price and quantity of the line. It is then added to the three
            // section totals, which keeps them equal to the sum of the lines shown.
            l.valorTotal = purchases::lineValue(l.valUnitario, l.quantidade);
            il.epis << l;
            il.tools << l;
            il.misc << l;
            il.totalEPI += l.valorTotal;
            il.totalFerramentas += l.valorTotal;
            il.totalInsumos += l.valorTotal;
            const purchases::PurchaseInvoice::Unit u{QStringLiteral("PAT-%1").arg(900000 + i),
                                                     QStringLiteral("Unidade número de série SN-2026-%1").arg(i), QDate(2027, 6, 30)};
            // Units are filed under the item code of their line, and the map makes an empty list
            // the first time a code is used. The codes of the eight lines differ, so each line
            // ends up with one unit.
            iu.epis[l.codigo] << u;
            iu.tools[l.codigo] << u;
            iu.misc[l.codigo] << u;
        }
        add(QStringLiteral("purchase invoice"), purchases::buildNota(nota, il, iu));
        // Kits, one kind at a time and grouped.
        QList<kits::Line> kl;
        // The flag in the fifth field is true for i = 0, 3, 6 and 9, so four of the ten lines have
        // it and both cases stand in one kit.
        for (int i = 0; i < 10; ++i)
            kl.push_back({QStringLiteral("Kit eletricista de manutenção de subestações"),
                          QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0')), kItem, 1234.5, i % 3 == 0,
                          98765.43, 1234567.89});
        for (kits::Kind k : {kits::Kind::Ferramenta, kits::Kind::EPI, kits::Kind::Insumo})
            add(QStringLiteral("kit %1").arg(int(k)), kits::kitReport(k, kl));
        // The grouped report takes one list for each kind. The same ten lines serve for all three,
        // so each group is filled.
        add(QStringLiteral("kits grouped"), kits::groupedReport(kl, kl, kl));
        // The two helpers take the lambda as the std::function type Add. They register into the
        // same m_reports, so the numbering simply goes on.
        addRecordLayouts(add);
        addStoreLayouts(add);
        // Loan terms of each type, kind and variant, with long texts.
        for (const loans::LoanLayout &layout : loans::loanLayouts()) {
            // The document starts empty in each turn and is built around one layout from the
            // program's own table, with that layout's built-in title. A loan layout added to the
            // table is tested without a change here.
            loans::LoanTermDocument d;
            d.layout = layout;
            d.title = layout.builtInTitle;
            d.code = QStringLiteral("DOC-SEG-2026-0001");
            d.revision = QStringLiteral("12");
            const terms::TermCompany tc = company();
            d.company.found = true;
            d.company.empresa = tc.empresa;
            d.company.cnpj = tc.cnpj;
            d.company.endereco = tc.endereco;
            d.company.bairro = tc.bairro;
            d.company.cidade = tc.cidade;
            d.company.uf = tc.uf;
            // Six term texts share one paragraph, so whichever of them the layout picks, it prints
            // a long text and not an empty space.
            d.company.termoEPIE = d.company.termoFERE = d.company.termoDiversosE = d.company.termoEPIRE =
                d.company.termoFERRE = d.company.termoDevInsumosE = tc.termoEPI;
            loans::LoanTermContent &c = d.content;
            c.type = layout.type;
            c.numero = 1234567;
            c.contrato = QStringLiteral("Contrato 4500012345/2026 - Manutenção de subestações");
            const terms::TermEmployee e = employee();
            c.holder.matricula = e.matricula;
            c.holder.nome = e.nome;
            c.holder.cpf = e.cpf;
            // Three fields of the holder block get the same department text, which is enough to
            // fill their width.
            c.holder.setor = c.holder.cargo = c.holder.supervisor = e.setor;
            c.holder.empresa = QStringLiteral("001");
            c.holder.nomeEntidade = QStringLiteral("Empreiteira Correlata de Obras Civis e Montagens Ltda");
            // Fourteen lines with both the loan and the return side filled in, whatever the type
            // of the layout. The figures are larger than in the other terms, 12345.5 for the
            // quantity against 1234.5, to press on the narrow number columns.
            for (int i = 0; i < 14; ++i) {
                loans::LoanTermLine l;
                l.numero = i + 1;
                l.codigo = QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0'));
                l.nome = kItem;
                l.unidade = QStringLiteral("PAR");
                l.ca = QStringLiteral("123456789012345");
                l.patrimonio = QStringLiteral("PAT-2026-000000123");
                l.motivo = l.motivoDevol = QStringLiteral("Substituição por desgaste natural de uso");
                l.quantidade = 12345.5;
                l.paga = 1234;
                l.vale = 123456.78;
                l.dataEntrega = l.dataDevol = QDate(2026, 12, 31);
                c.lines.push_back(l);
            }
            add(QStringLiteral("loan term %1").arg(layout.name), loans::buildLoanTermReport(d));
        }
        // One employee's EPI history, and his check-lists and lists of items delivered.
        {
            // The braces keep the short names e, c, h and held out of the rest of the function.
            // The employee and company made here are shared by the history, the check-lists and
            // the delivered lists below.
            custody::CheckEmployee e;
            e.found = true;
            e.matricula = QStringLiteral("12345678");
            e.nome = QStringLiteral("Maria Aparecida dos Santos Figueiredo de Albuquerque");
            e.cargo = e.setor = e.supervisor = e.encarregado = e.gerente = QStringLiteral("Manutenção elétrica de subestações");
            e.contrato = QStringLiteral("Contrato 4500012345/2026");
            e.admissao = QDate(2020, 1, 31);
            custody::CheckCompany c;
            c.nome = QStringLiteral("Empreiteira Correlata de Obras Civis e Montagens Ltda");
            c.cnpj = QStringLiteral("12.345.678/0001-90");
            c.endereco = QStringLiteral("Avenida das Indústrias Metalúrgicas, 12345");
            c.cidade = QStringLiteral("São José dos Campos");
            c.uf = QStringLiteral("SP");
            custody::EpiHistory::Dados h;
            h.empregado = e;
            h.empresa = c;
            h.periodo = QStringLiteral("Período: 01/01/2026 a 31/12/2026");
            // The day is given as a fixed date and not taken from the clock, so the report is
            // built from the same input on any day.
            h.hoje = QDate(2026, 12, 31);
            h.rodape = QStringLiteral("Rodapé da empresa com o texto que ela escolheu para os históricos.");
            QVector<deliveries::HeldItem> held;
            // One loop feeds two lists from the same items: x becomes a line of the history, hi an
            // item still held. Copying the code, certificate and reason from x to hi keeps the two
            // in agreement.
            for (int i = 0; i < 14; ++i) {
                custody::EpiDelivery x;
                x.codigo = QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0'));
                x.nome = kItem;
                x.data = QDate(2026, 12, 31);
                x.hora = QTime(23, 59);
                x.quantidade = 12345;
                x.numeroTermo = 1234567;
                x.ca = QStringLiteral("123456789012");
                x.motivo = x.motivoDevolve = QStringLiteral("Substituição por desgaste natural de uso");
                x.vidaUtil = 1234;
                // Odd rows were returned and even ones were not, so seven of the fourteen
                // deliveries leave their return columns empty. A filled row next to a half-empty
                // one is the case to cover.
                if (i % 2) {
                    x.dtDevolve = QDate(2026, 12, 31);
                    x.horaDevolve = QTime(23, 59);
                    x.numeroDevol = 1234567;
                    x.qtdDevolve = 12345;
                }
                h.rows << x;
                deliveries::HeldItem hi;
                hi.codigo = x.codigo;
                hi.nome = kItem;
                hi.patrimonio = QStringLiteral("PAT-2026-000000123");
                hi.contrato = e.contrato;
                hi.ca = x.ca;
                hi.local = QStringLiteral("Almoxarifado central da obra");
                hi.quantidade = 12345;
                hi.data = hi.dtVenceCA = hi.dtDevolver = QDate(2026, 12, 31);
                hi.hora = QTime(23, 59);
                hi.numeroResp = 1234567;
                hi.vidaUtil = 1234;
                hi.uso = QStringLiteral("Uso contínuo em área classificada");
                hi.motivo = x.motivo;
                hi.recibo = QStringLiteral("REC-2026-000123");
                hi.setor = hi.supervisor = e.setor;
                hi.unidade = QStringLiteral("PAR");
                held << hi;
            }
            add(QStringLiteral("EPI history"), custody::EpiHistory::relatorio(h));
            // The three kinds, 0 to 2, are given the same held items, and each kind gives two
            // layouts, a check-list and a delivered list, built from one and the same input.
            for (int kind = 0; kind < 3; ++kind) {
                custody::CheckList::Dados d;
                d.kind = kind;
                d.rows = held;
                d.empregado = e;
                d.empresa = c;
                d.incluiTermo = true;
                d.termo = QStringLiteral("Declaro que recebi os itens acima e que os conferi.");
                d.hoje = QDate(2026, 12, 31);
                add(QStringLiteral("check-list %1").arg(kind), custody::CheckList::checkList(d));
                add(QStringLiteral("delivered list %1").arg(kind), custody::CheckList::relacao(d));
            }
        }
    }

    // Runs once for each registered row: renders the report to a PDF, reads the file back and puts
    // it through four checks. A failed check ends that row only, and Qt goes on with the next one.
    // The checks run in order, so a layout that overlaps is not tested further until that is put
    // right.
    void layouts()
    {
        QFETCH(int, index);
        // The report is copied out of the set before it is prepared, so preparing and rendering
        // work on their own object and m_reports keeps what was registered.
        report::PreparedReport prep(report::Report(*m_reports.at(index)));
        const QString pdf = m_dir.filePath(QStringLiteral("layout%1.pdf").arg(index));
        QString error;
        QVERIFY2(report::savePdf(prep, pdf, &error), qPrintable(error));
        const QStringList over = test::pdfOverlaps(pdf);
        // Keeps the PDFs for a look by eye when the variable names a folder. It stands before the
        // verdicts so that a failing layout is kept too. Spaces in the tag become underscores:
        // "kits grouped" is saved as kits_grouped.pdf. QFile::copy does not overwrite, so a file
        // left from an earlier run stays as it was.
        if (!qEnvironmentVariableIsEmpty("TAVELMOR_KEEP_REPORTS"))
            QFile::copy(pdf, QDir(qEnvironmentVariable("TAVELMOR_KEEP_REPORTS"))
                                 .filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".pdf"));
        // Only the first eight findings are shown, since one column too narrow can give a finding
        // on every line. The same limit holds for the checks below.
        QVERIFY2(over.isEmpty(), qPrintable(over.mid(0, 8).join('\n')));
        const QStringList glued = test::pdfGluedFigures(pdf);
        QVERIFY2(glued.isEmpty(), qPrintable(glued.mid(0, 8).join('\n')));
        // Separate from the overlap check, because a text that runs over the edge of the page need
        // not touch another text at all.
        const QStringList off = test::pdfOffPage(pdf);
        QVERIFY2(off.isEmpty(), qPrintable(off.mid(0, 8).join('\n')));
        // Two texts closer than a space read as one ("PREV TROCADT DEVOL").
        const QStringList crowded = test::pdfCrowded(pdf);
        QVERIFY2(crowded.isEmpty(), qPrintable(crowded.mid(0, 8).join('\n')));
    }

    // Neighbouring columns of the request list keep a gap: a number, a date or a
    // heading never runs into the next one ("1648.0019/12/2026", "Qt EstoqDt Entrega").
    void requestListColumnsApart()
    {
        // Uses the in-memory request list of this file, not the one that addRecordLayouts
        // registers, and looks at the words of the page one by one.
        report::PreparedReport prep(requestList());
        const QString pdf = m_dir.filePath(QStringLiteral("requests.pdf"));
        QString error;
        QVERIFY2(report::savePdf(prep, pdf, &error), qPrintable(error));
        const QVector<test::PdfWord> words = test::pdfWords(pdf, &error);
        // Without words the loop below would have nothing to object to and the test would pass. An
        // unreadable or blank PDF must therefore fail here.
        QVERIFY2(!words.isEmpty(), qPrintable(error));
        // Two patterns work together: a word that contains a date but is more than a date has run
        // into its neighbour. "19/12/2026" matches both and passes, while "1648.0019/12/2026"
        // matches only the first and is reported.
        static const QRegularExpression date(QStringLiteral("\\d\\d/\\d\\d/\\d{4}"));
        static const QRegularExpression dateOnly(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
        // Finds a small letter followed at once by a capital, as the "qD" in "EstoqDt". The
        // Unicode classes make it work for accented letters too. The texts of this report must not
        // contain such a pair themselves, or they would be reported as glued.
        static const QRegularExpression glued(QStringLiteral("\\p{Ll}\\p{Lu}"));
        QStringList runTogether;
        for (const test::PdfWord &w : words)
            if ((w.text.contains(date) && !w.text.contains(dateOnly)) || w.text.contains(glued))
                runTogether << w.text;
        QVERIFY2(runTogether.isEmpty(), qPrintable(runTogether.join(u' ')));
    }

    // The ticket printer's lines, one under another in a fixed-pitch font.
    void tickets()
    {
        // The three kinds print to this one path, one after another, so each ticket has to be read
        // and checked before the next one is printed.
        const QString pdf = m_dir.filePath("ticket.pdf");
        // Supplies a printer that writes to the PDF file, so no one has to choose one during the
        // test. The path is captured by value, and each call makes a new QPrinter that passes to
        // the caller.
        terms::setTicketPrinterChooser([pdf](QWidget *) {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdf);
            return p;
        });
        for (terms::Kind kind : {terms::Kind::Epi, terms::Kind::Tools, terms::Kind::Misc}) {
            terms::TicketInput in;
            in.kind = kind;
            in.numero = 1234567;
            in.company = company();
            in.employee = employee();
            in.lines = termLines(6);
            in.caixa = QStringLiteral("CX-0042");
            in.kit = QStringLiteral("Kit eletricista");
            in.observacoes = QStringLiteral("Entregue na presença do técnico de segurança do trabalho.");
            // With the value shown, the ticket line has to hold one more figure, so this is the
            // fuller form of the two.
            in.showValue = true;
            QString error;
            // The lines are first composed by montaTicket and then printed, so this covers both
            // steps. The kind is put before the findings further down because this test has no
            // data rows whose name would tell which one failed.
            QVERIFY2(terms::ImprimeTicket(terms::montaTicket(in), nullptr, &error), qPrintable(error));
            const QStringList over = test::pdfOverlaps(pdf);
            QVERIFY2(over.isEmpty(), qPrintable(kindName(kind) + ": " + over.mid(0, 8).join('\n')));
            const QStringList crowded = test::pdfCrowded(pdf);
            QVERIFY2(crowded.isEmpty(), qPrintable(kindName(kind) + ": " + crowded.mid(0, 8).join('\n')));
        }
        // The chooser was registered outside this object and would outlast the test, so it is
        // emptied again at the end.
        terms::setTicketPrinterChooser({});
    }

private:
    using Add = std::function<void(const QString &, report::Report)>;

    // Runs one statement on the test store. The keys of binds are the parameter names without the
    // colon: "e" fills :e. If the statement fails, the message shows the database's error followed
    // by the SQL, which is needed to tell the many inserts apart.
    void run(const QString &sql, const QVariantMap &binds = {})
    {
        db::Query q(m_tdb.db());
        QVERIFY2(q.run(sql, binds), qPrintable(q.lastError().text() + " " + sql));
    }

    // A store whose every name, location and supplier is as long as its column takes,
    // with figures as large as a store's.
    void seedStore()
    {
        // The address is cut because it has 52 characters: left(50) drops the final " 7". The one
        // bind :t fills four text columns, so the term texts of the company are all equally long.
        run(QStringLiteral("INSERT INTO empresa (Empresa, Endereco, Bairro, Cidade, UF, CNPJ, CentroCusto, TermoDesconto, "
                           "TermoEPI, TermoFER, TermoDiversos, Pais) VALUES (:e, :en, :b, :c, 'SP', '12.345.678/0001-90', :cc, "
                           ":t, :t, :t, :t, 'Brasil')"),
            {{"e", kCompany60}, {"en", company().endereco.left(50)}, {"b", kPlace50}, {"c", kPlace50b},
             {"cc", QStringLiteral("Centro de custo 4500012345 - Manutenção Elétrica")}, {"t", company().termoEPI}});
        // The only employee in the store. The write-offs and vouchers below are inserted with the
        // same kMatricula, so a report that looks up the name finds this 50-character one.
        run(QStringLiteral("INSERT INTO empregados (Matricula, Nome, CPF, Setor, Cargo, Turma, Supervisores, Encarregado, Empresa, "
                           "Contrato) VALUES (:m, :n, '123.456.789-09', :s, :s, :s, :n, :n, :e, '4500012345/26')"),
            {{"m", kMatricula}, {"n", kPerson50}, {"s", kPlace50}, {"e", kCompany60}});
        // Six suppliers with the codes "00001" to "00006". The purchases and write-offs below
        // refer to "00001", so it must stay among them. The rest serve to fill the supplier list.
        for (int i = 0; i < 6; ++i)
            run(QStringLiteral("INSERT INTO fornecedores (Codigo, Nome, Endereco, Bairro, Cidade, CEP, CGC, Telefone, FAX, "
                               "InscricaoEstadual, Estado, EMAIL, HomePage, Banco, Agencia, Conta, Contato) VALUES (:c, :n, :p, :p, "
                               ":p, '12345-678', '12.345.678/0001-90', '(12) 93456-7890', '(12) 93456-7891', '123.456.789.110', "
                               "'SP', :m, :m, 'Banco Nacional de Crédito Coop', '1234-5', '123456-7', :n)"),
                {{"c", QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'))}, {"n", kSupplier50}, {"p", kPlace50},
                 {"m", QStringLiteral("atendimento.comercial@distribuidora-equipamentos.com.br")}});
        // The same twelve items go into the three item tables, so each kind has rows to print. The
        // quantity, 1234.5, lies well below the minimum of 4321.5, which is what gives the minimum
        // stock report something to list.
        for (const char *table : {"epi", "itens", "insumos"})
            for (int i = 0; i < 12; ++i) {
                // The column for the minimum is called Minimo in insumos and EstoqueMinimo in the
                // other two. Table and column names cannot be bound as parameters, so they are put
                // into the text with arg(), while the item's own values are bound.
                const QString minimum = QLatin1String(table) == QLatin1String("insumos") ? QStringLiteral("Minimo")
                                                                                        : QStringLiteral("EstoqueMinimo");
                run(QStringLiteral("INSERT INTO %1 (Codigo, Nome, Unidade, Quantidade, %2, Maximo, UnitBase, Localizacao, "
                                   "TipoMaterial, Consumivel, CodCompra, VidaUtil) VALUES (:c, :n, 'PAR', 1234.5, 4321.5, 9876.5, "
                                   "98765.43, :l, 'Borracha nitrílica', 'N', 'CC-4500012345', 3650)")
                        .arg(QLatin1String(table), minimum),
                    {{"c", code(i)}, {"n", kName50}, {"l", kPlace50}});
            }
        // The same twelve codes as in the item tables above, so the names and units of these
        // movements can be found there. Running one past the other would leave movements without
        // an item.
        for (int i = 0; i < 12; ++i) {
            // Two rows for each item, one in each place, with 1234.5 and 4321.25. The inventory by
            // location then has two long names to set, and the two together make 5555.75.
            run(QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES (:c, :a, 1234.5), (:c, :b, 4321.25)"),
                {{"c", code(i)}, {"a", kPlace50}, {"b", kPlace50b}});
            // Type 'E' and 1 December 2026, inside the period that addStoreLayouts asks for. The
            // purchase history there is asked for with ferramentas off.
            run(QStringLiteral("INSERT INTO aquisicoes (Contador, NotaFiscal, Data, Fornecedor, Item, Tipo, Qtdade, ValUnitario, "
                               "Contrato, DocumentoCompra, Local, Pedido) VALUES (:k, '1234567890', '2026-12-01', '00001', :c, 'E', "
                               "1234.5, 98765.43, '4500012345/26', 'DOC-4500012345', :l, 'PC-2026-0000123')"),
                {{"k", i + 1}, {"c", code(i)}, {"l", kPlace50}});
            // From one 50-character place to the other, with a reason longer than either, so the
            // origin, destination and reason columns are all full in the same row.
            run(QStringLiteral("INSERT INTO transfloc (Data, Hora, codigo, tipo, Quantidade, LOrigem, LDestino, Motivo, Contador) "
                               "VALUES ('2026-12-01', '10:45:00', :c, 'E', 1234.5, :a, :b, :m, :k)"),
                {{"k", i + 1}, {"c", code(i)}, {"a", kPlace50}, {"b", kPlace50b},
                 {"m", QStringLiteral("Reposição do estoque do canteiro para a parada de manutenção programada")}});
            // The write-off date, 1 December 2026, is later than the delivery on 1 November, and
            // both fall inside the period asked for below.
            run(QStringLiteral("INSERT INTO baixainsumos (Matricula, Codigo, Patrimonio, Data, Contrato, Quantidade, Motivo, Fornecedor, "
                               "NFRemessa, DataBaixa, DocumentoCompra, Local, Contador, Valor) VALUES (:m, :c, 'PAT-2026-000000123', "
                               "'2026-11-01', '4500012345/26', 1234.5, 'Desgaste natural pelo uso contínuo em campo', '00001', "
                               "'1234567890', '2026-12-01', 'DOC-4500012345', :l, :k, 98765.43)"),
                {{"m", kMatricula}, {"c", code(i)}, {"l", kPlace50}, {"k", i + 1}});
            // Twelve vouchers for the one employee. They feed both the voucher list and the
            // receipt, and the receipt must find some of them for its check to hold.
            run(QStringLiteral("INSERT INTO vales (Matricula, Data, Hora, Tipo, Item, Patrimonio, Vale, ValorVale, NumeroDevol, "
                               "NParcela, DtVencto, TipoVV, Contador) VALUES (:m, '2026-12-01', '08:30:00', 'E', :c, "
                               "'PAT-2026-000000123', 1234.5, 98765.43, 1234567, 12, '2027-01-31', 'Vale', :k)"),
                {{"m", kMatricula}, {"c", code(i)}, {"k", i + 1}});
        }
        // The supplier list and the refusal log take the session as well as the connection, so the
        // long company name is put there too and matches the one in the empresa table.
        m_session.NomeEmpresaPrincipal = kCompany60;
        m_session.parametros.Pais = QStringLiteral("Brasil");
    }

    // Layouts built from rows the window gathered.
    void addRecordLayouts(const Add &add)
    {
        // Only a caption for the headings. The rows below are handed over ready made, so no period
        // is applied to them here.
        const QString periodo = QStringLiteral("Período: 01/12/2026 a 31/12/2026");
        // Calibrations and tests: the record by either date and the three lists.
        QVector<maintenance::CalibrationRow> cal;
        for (int i = 0; i < 14; ++i)
            cal.push_back({code(i), kName50, QStringLiteral("PAT-2026-000000123"), kPerson50,
                           QStringLiteral("Aferido com o padrão rastreado da rede brasileira de calibração, certificado 1234567"),
                           QDate(2026, 12, 1), QDate(2027, 12, 1), QDate(2026, 11, 20), QTime(10, 45), QTime(8, 30)});
        // For each of the two kinds there are two records, by date done and by date due, and three
        // lists. That makes ten layouts from the same fourteen rows.
        for (auto kind : {maintenance::CalibrationKind::Afericao, maintenance::CalibrationKind::Teste}) {
            for (auto by : {maintenance::RecordDate::Realizada, maintenance::RecordDate::Prevista})
                add(QStringLiteral("calibration record %1 %2").arg(int(kind)).arg(int(by)),
                    codified(maintenance::calibrationRecordReport(kind, by, cal, periodo), {}));
            for (auto list : {maintenance::CalibrationList::Realizados, maintenance::CalibrationList::Programados,
                              maintenance::CalibrationList::Vencidos})
                add(QStringLiteral("calibration list %1 %2").arg(int(kind)).arg(int(list)),
                    codified(maintenance::calibrationListReport(kind, list, cal, periodo), {}));
        }
        // Term protocols: one protocol and the filtered list.
        QVector<terms::ProtocolEntry> pe;
        for (int i = 0; i < 16; ++i) {
            terms::ProtocolEntry e;
            e.protocolo = 1234567;
            e.termo = 7654321 + i;
            // The mode changes with every row and the type with every third of "EFI", so the first
            // six rows already show the six pairs: E with E, D with F, E with I, then D with E, E
            // with F and D with I.
            e.modo = i % 2 ? QStringLiteral("D") : QStringLiteral("E");
            e.tipo = QStringLiteral("EFI").mid(i % 3, 1);
            e.dtEmite = e.dtEntrega = e.dtAssina = e.dtDevolve = e.dtArquiva = QDate(2026, 12, 1).addDays(i);
            e.entreguePara = kPerson50;
            e.referencia = QStringLiteral("Arquivo do departamento pessoal, caixa 4500012345");
            e.matricula = kMatricula;
            e.nome = kPerson50;
            pe.push_back(e);
        }
        add(QStringLiteral("protocol"), codified(terms::Protocols::relato(1234567, pe), {}));
        add(QStringLiteral("protocols filtered"), codified(terms::Protocols::filtrados(pe), {}));
        // The employee record in each of its forms, and the authorisation.
        employees::DadosEmpregado emp;
        emp.encontrado = true;
        emp.matricula = kMatricula;
        emp.nome = kPerson50;
        emp.cpf = QStringLiteral("123.456.789-09");
        // Five fields share the 50-character place name, to fill each of them to its width. What
        // the text says does not matter here.
        emp.setor = emp.turma = emp.supervisores = emp.encarregado = emp.cargo = kPlace50;
        emp.cbo = QStringLiteral("7156-10");
        emp.contrato = QStringLiteral("4500012345/26");
        emp.empresa = kCompany60;
        emp.admissao = QDate(2019, 4, 1);
        emp.demissao = QDate(2026, 12, 18);
        emp.nCalca = emp.nCamisa = emp.nBota = QStringLiteral("XGG-44");
        emp.guardaPO = QStringLiteral("1234");
        emp.macacao = QStringLiteral("XGG");
        emp.altura = 1.85;
        emp.peso = 123.4;
        emp.observacao = QStringLiteral("Alérgico a látex; usar luvas nitrílicas em todas as atividades");
        emp.rg = QStringLiteral("12.345.678-9X");
        emp.expRG = QStringLiteral("SSP/SP");
        emp.pis = QStringLiteral("123.45678.90-1");
        emp.estadoCivil = QStringLiteral("Divorciado(a)");
        emp.escolaridade = QStringLiteral("Superior completo");
        emp.dtEmitRG = QDate(2001, 5, 20);
        employees::Lista lista;
        for (int i = 0; i < 18; ++i) {
            employees::ListaItem it;
            // Takes the three types in turn, so the eighteen items come to six of each and none of
            // the sections is left empty.
            it.tipo = QStringList{employees::kTipoEPIs, employees::kTipoFerramentas, employees::kTipoDiversos}.at(i % 3);
            it.codigo = code(i);
            // Longer than the other names: the certificate adds 11 characters to the 50, so the
            // item column has to cope with 61.
            it.nome = kName50 + QStringLiteral(" CA: 123456");
            it.data = QDate(2026, 12, 1);
            it.hora = QTime(10, 45);
            it.nResponsa = 1234567;
            it.quantidade = 1234.5;
            it.unidade = QStringLiteral("PAR");
            it.dtDevolver = QDate(2027, 6, 30);
            it.recibo = QStringLiteral("REC-2026-0001234");
            it.vlUnitario = 98765.43;
            it.patrimonio = QStringLiteral("PAT-2026-000000123");
            it.descricao = QStringLiteral("Unidade número de série SN-2026-000123456");
            lista.itens << it;
        }
        // Taken from the list itself once it is complete, so the count always agrees with the
        // items, 18 here.
        lista.custodia = lista.itens.size();
        // Three contents, each without and with values, make six layouts. All of them get the same
        // employee, items and vouchers, so only the options differ.
        for (auto mostrar : {employees::FichaOptions::Mostrar::EmPoder, employees::FichaOptions::Mostrar::Historico,
                             employees::FichaOptions::Mostrar::NadaConsta}) {
            for (bool valor : {false, true}) {
                employees::FichaInput in;
                in.empregado = emp;
                in.opcoes.mostrar = mostrar;
                in.opcoes.incluirValor = valor;
                in.opcoes.incluirTermo = true;
                in.lista = lista;
                in.emPoder = 1234567;
                in.termoNC = company().termoEPI;
                // The input is new in each turn, so the four vouchers are added to an empty list
                // and do not pile up from one layout to the next.
                for (int i = 0; i < 4; ++i)
                    in.vales << employees::ValePendente{QDate(2026, 12, 1), QTime(10, 45), code(i), QStringLiteral("E"),
                                                        kName50, 1234567, 1234.5, 98765.43};
                add(QStringLiteral("employee record %1 %2").arg(int(mostrar)).arg(valor),
                    codified(employees::fichaReport(in), employees::kFichaTitulo));
            }
        }
        employees::AutorizaInput ai;
        ai.empregado = emp;
        // Filled by position, starting with the flag that the company was found. The places serve
        // as address, district and city, so three long texts meet in that block.
        ai.empresa = {true, kCompany60, QStringLiteral("12.345.678/0001-90"), kPlace50, kPlace50b, kPlace50,
                      QStringLiteral("SP"), company().termoEPI, {}, 0, 0};
        ai.data = QDate(2026, 12, 19);
        add(QStringLiteral("employee authorisation"), codified(employees::autorizaReport(ai), employees::kAutorizaTitulo));
        // Alerts of every text.
        m_alerts = std::make_unique<alerts::AlertTable>();
        // The texts of an alert are kept in the table's pool, and the alert holds only what
        // intern() returned. They must therefore come from the pool of the same table the alert is
        // appended to. The table is a member because the reports are rendered only after this
        // helper has returned.
        alerts::StringPool &pool = m_alerts->pool();
        for (int i = 0; i < 24; ++i) {
            alerts::Alert a;
            a.data = a.dtDevolver = a.dataca = a.textDate = QDate(2026, 12, 1);
            a.quantidade = 1234.5;
            a.tempo = 1234;
            a.vidaUtil = 3650;
            a.contador = i + 1;
            a.hora = QTime(10, 45);
            a.codigo = pool.intern(code(i));
            a.nome = pool.intern(kName50);
            a.matricula = pool.intern(kMatricula);
            a.empregado = pool.intern(kPerson50);
            a.patrimonio = pool.intern(QStringLiteral("PAT-2026-000000123"));
            a.recibo = pool.intern(QStringLiteral("REC-2026-0001234"));
            a.contrato = pool.intern(QStringLiteral("4500012345/26"));
            a.ca = pool.intern(QStringLiteral("123456789012345"));
            // Indexing the literal gives a single character, not a string: the types run E, F, I,
            // P and start again, so each occurs six times in the 24 alerts.
            a.tipo = "EFIP"[i % 4];
            a.consumivel = 'N';
            // The remainder walks through the values below Literal and starts again at 0, so
            // Literal itself never comes up. Those fixed messages are the texts to be measured
            // here.
            a.text = alerts::Text(i % int(alerts::Text::Literal));
            m_alerts->append(a);
        }
        report::HeaderBlock ah;
        // This report takes its header as an argument, so the block is filled by hand with the
        // same code and revision that codified() gives the others.
        ah.companyName = kCompany60;
        ah.title = QString::fromLatin1(alerts::kAlertsReportTitle);
        ah.code = QStringLiteral("FOR-ALM-0042");
        ah.revision = QStringLiteral("12");
        add(QStringLiteral("alerts"), alerts::alertsReport(*m_alerts, ah));
        // The cumulative terms of each kind.
        QVector<terms::CumulativeLine> cl;
        // Twenty lines for one employee, filled by position. The same lines serve the three kinds
        // below, and the reports are not passed through codified().
        for (int i = 0; i < 20; ++i)
            cl.push_back({kMatricula, code(i), kName50, QStringLiteral("PAR"), QStringLiteral("PAT-2026-000000123"),
                          QStringLiteral("Substituição por desgaste natural"), QStringLiteral("123456789012345"),
                          QDate(2026, 12, 1), QTime(10, 45), 1234.5, 1234567});
        terms::CumulativeTerm cumulative(m_tdb.db());
        for (terms::Kind k : {terms::Kind::Epi, terms::Kind::Tools, terms::Kind::Misc})
            add(QStringLiteral("cumulative term %1").arg(kindName(k)),
                cumulative.relatorio(k, cl, kCompany60, {}, periodo, false));
        // Forwarding of terms.
        QVector<terms::ForwardLine> fl;
        // Odd rows are 'F' and even ones 'E', ten of each, so both types stand mixed in one list.
        for (int i = 0; i < 20; ++i)
            fl.push_back({code(i), kName50, i % 2 ? QChar('F') : QChar('E'), 1234.5});
        add(QStringLiteral("forwarding"), codified(terms::Forwarding(m_tdb.db()).relatorio(fl), {}));
        // Supplier requests with every block.
        QList<requests::RequestList::Row> rr;
        for (int i = 0; i < 12; ++i) {
            requests::RequestList::Row r;
            // Whole-number division puts four rows under each number: rows 0 to 3 belong to
            // request 1234567, 4 to 7 to 1234568 and 8 to 11 to 1234569. The report thus has three
            // requests with several items, not twelve with one.
            r.numero = 1234567 + i / 4;
            r.data = r.dtEntrega = r.dataFornece = r.ultimaData = QDate(2026, 12, 1);
            r.fornecedor = QStringLiteral("00001");
            r.nomeFornecedor = kSupplier50;
            r.tipo = QStringLiteral("E");
            r.codigo = code(i);
            r.nomeItem = kName50;
            r.codCompra = QStringLiteral("CC-4500012345");
            r.pedido = QStringLiteral("PC-2026-0000123");
            r.observacao = QStringLiteral("Entregar no almoxarifado central em horário comercial");
            r.aplicabilidade = QStringLiteral("Manutenção elétrica de subestações de alta tensão");
            r.formapagto = QStringLiteral("Boleto bancário em 30/60/90 dias");
            r.geral = QStringLiteral("Observação geral da solicitação ao fornecedor");
            r.qtdade = r.qtdFornece = r.qtEstoque = 1234.5;
            r.vlpagar = r.ultimoValor = 98765.43;
            r.atraso = 1234;
            rr << r;
        }
        requests::ListOptions lo;
        add(QStringLiteral("supplier requests"),
            codified(requests::RequestList(m_tdb.db()).relatorio(rr, lo, requests::RequestList::legendasPadrao()), {}));
        // Warehouse transfers: the form and the list of those done.
        transfers::WarehouseTransfers wt(m_tdb.db());
        // Filled by position. Several fields are copied from this header into the lines and into
        // the rows of the transfers done, so the form and the list speak of the same transfer.
        transfers::TransferHeader th{1234567, QDate(2026, 12, 1), kPlace50, company().endereco.left(50), QStringLiteral("1234567890"),
                                     QStringLiteral("00001"), QStringLiteral("Transporte por conta do destinatário"), kSupplier50};
        QList<transfers::TransferLine> tl;
        QList<transfers::DoneRow> done;
        for (int i = 0; i < 14; ++i) {
            transfers::TransferLine l;
            l.autoNumero = i + 1;
            l.numero = th.numero;
            l.codigo = code(i);
            // Seven items of type E followed by seven of type F, in blocks and not alternating, so
            // the type changes once within the form.
            l.tipo = i < 7 ? QStringLiteral("E") : QStringLiteral("F");
            l.local = kPlace50;
            l.nfOrigem = QStringLiteral("1234567890");
            l.fornecedor = QStringLiteral("00001");
            l.observacao = QStringLiteral("Conferido na saída pelo almoxarife");
            l.qtdade = 1234.5;
            l.nomeItem = kName50;
            l.ncm = QStringLiteral("6116.10.00");
            l.nomeFornece = kSupplier50;
            l.itemFound = true;
            l.valor = 98765.43;
            tl << l;
            // Made from the header and the line of this turn, so the list of transfers done shows
            // the same items, quantities and values as the form.
            done << transfers::DoneRow{th.numero, th.data, kPlace50, th.endereco, code(i), l.tipo, kName50, 1234.5, 98765.43};
        }
        add(QStringLiteral("warehouse transfer"), codified(wt.ficha(th, tl), {}));
        add(QStringLiteral("warehouse transfers done"), codified(wt.relatorioRealizadas(done, periodo), {}));
    }

    // Layouts that read their rows from the store.
    void addStoreLayouts(const Add &add)
    {
        // The whole of 2026. The movements seeded in the store are dated within it, and a date
        // changed there to another year would leave these reports without rows.
        const QDate de(2026, 1, 1), ate(2026, 12, 31);
        add(QStringLiteral("supplier list"), codified(reporting::SupplierList(m_tdb.db()).relatorio(m_session), {}));
        const QString log = m_dir.filePath(QStringLiteral("LogSemSaldoErro.txt"));
        {
            // The inner block closes the file at its end, which writes out what is still buffered.
            // The report is given the path and reads the file itself, so it must be complete by
            // then.
            QFile f(log);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The lines are made by the program's own linhaSemSaldo, so they have the form the
            // report expects to read. The line ending is added here, and the text is written as
            // UTF-8 because of the accents.
            for (int i = 0; i < 20; ++i)
                f.write((reporting::linhaSemSaldo(QDate(2026, 12, 1), QStringLiteral("10:45:00"), kMatricula, kPerson50, code(i),
                                                  kName50, 1234.5)
                         + QStringLiteral("\r\n"))
                            .toUtf8());
        }
        add(QStringLiteral("stock refusal log"), reporting::relatorioSemSaldo(m_tdb.db(), m_session, log));
        // The list reads its rows as it prints: the book lives as long as the test.
        m_book = std::make_unique<vouchers::VoucherBook>(m_tdb.db());
        vouchers::VoucherBook &book = *m_book;
        vouchers::Filtro vf;
        vf.de = de;
        vf.ate = ate;
        // A fixed day instead of the clock. It lies between the voucher date, 1 December 2026, and
        // the due date, 31 January 2027, so the seeded vouchers are not yet overdue on it.
        vf.hoje = QDate(2026, 12, 19);
        add(QStringLiteral("vouchers"), codified(vouchers::relacao(book, vf, vouchers::Lista::Todos), {}));
        const vouchers::Recibo receipt = vouchers::recibo(book, vf, false, company().termoEPI);
        // The receipt comes back as a flag and a report together. The flag is checked first, so
        // that a receipt that could not be made is never registered as a layout.
        QVERIFY(receipt.ok);
        add(QStringLiteral("voucher receipt"), codified(receipt.report, {}));
        add(QStringLiteral("misc write-offs"), codified(returns::misc::WriteOffReport(m_tdb.db()).build({de, ate}), {}));
        for (bool agrupada : {true, false}) {
            HistoryInputs hi;
            hi.de = de;
            hi.ate = ate;
            // Turned off because the seeded purchases are all of type 'E'.
            hi.ferramentas = false;
            hi.agrupada = agrupada;
            add(QStringLiteral("purchase history %1").arg(agrupada), codified(PurchaseHistory(m_tdb.db()).relatorio(hi), {}));
        }
        // The same year as above, with the tipo field set to the text for all types. The seeded
        // transfers are dated 1 December 2026.
        TransferFilter tf;
        tf.de = de;
        tf.ate = ate;
        tf.tipo = QStringLiteral("Todos os tipos");
        LocationTransfers lt(m_tdb.db());
        add(QStringLiteral("location transfers"), codified(lt.relatorio(tf), {}));
        for (bool cadaLocal : {true, false}) {
            InventoryInputs ii;
            ii.cadaLocal = cadaLocal;
            // A new inventory for each turn, so nothing carries over from the rows by location to
            // the rows without it. The rows must be built before the report is asked for.
            auto inventory = std::make_shared<StockInventory>(m_tdb.db());
            QString error;
            QVERIFY2(inventory->build(ii, &error), qPrintable(error));
            // A report without rows has hardly any text that could overlap and would pass
            // unnoticed. This check makes sure the seeded stock really reached the list.
            QVERIFY(!inventory->rows().isEmpty());
            add(QStringLiteral("inventory %1").arg(cadaLocal), codified(inventory->relatorio(ii), {}));
        }
        MinimumInputs mi;
        // The three skip options are turned off, so the filter leaves out nothing on their account
        // and the seeded items remain.
        mi.pulaPoder = mi.pulaManutencao = mi.pulaSolicitados = false;
        MinimumStock minimum(m_tdb.db());
        QString error;
        // One run of the filter serves the three kinds. It must come before rows() and
        // relatorio(), which are then asked for each kind in turn.
        QVERIFY2(minimum.filtro(mi, {}, &error), qPrintable(error));
        for (const ItemKind *kind : {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()}) {
            QVERIFY(!minimum.rows(*kind).isEmpty());
            add(QStringLiteral("minimum stock %1").arg(kind->word), codified(minimum.relatorio(*kind, mi), {}));
        }
    }

    // Declared first and so destroyed last. The voucher book below works on this store's
    // connection and has to be gone before the store closes.
    test::TestDatabase m_tdb;
    Session m_session;
    // Kept as a member together with the book below it, because the reports made from them are
    // printed long after the helper that filled them has ended.
    std::unique_ptr<alerts::AlertTable> m_alerts;
    std::unique_ptr<vouchers::VoucherBook> m_book;
    QTemporaryDir m_dir;
    // Declared last and so destroyed first, before the alert table, the voucher book and the store
    // that the reports were built from. A row of layouts() finds its report here by index, so
    // nothing may be removed or reordered once the rows are made.
    std::vector<std::shared_ptr<report::Report>> m_reports;
};

// Supplies main() and runs the slots of the class. The moc file has to be included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(LayoutsTest)
#include "test_layouts.moc"
