// Every printed layout, filled with long texts of the kind a clerk types, rendered with
// the pinned metric-compatible Arial: no two texts may print over each other.
#include "deliveries/batch/LimitsWindows.h"
#include "deliveries/batch/OwedWindows.h"
#include "deliveries/releases/windows/ReleaseWindows.h"
#include "deliveries/windows/DeliveryReport.h"
#include "platform/report/Renderer.h"
#include "purchasing/purchases/windows/InvoiceReport.h"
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
#include "tests/support/PdfText.h"

#include <QFontInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;

namespace {

const QString kItem = QStringLiteral("Luva de segurança tricotada em fio de poliamida com banho nitrílico");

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
    c.termoEPI = c.termoFER = c.termoDiversos =
        QStringLiteral("Declaro ter recebido os itens abaixo relacionados, em perfeito estado, e me comprometo a "
                       "usá-los apenas para o fim a que se destinam e a devolvê-los quando solicitado.");
    return c;
}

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

QVector<terms::TermLine> termLines(int n)
{
    QVector<terms::TermLine> lines;
    for (int i = 0; i < n; ++i) {
        terms::TermLine l;
        l.contador = i + 1;
        l.matricula = employee().matricula;
        l.codigo = QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0'));
        l.patrimonio = QStringLiteral("PAT-%1").arg(900000 + i);
        l.uso = QStringLiteral("Uso diário em área classificada");
        l.unidade = QStringLiteral("PAR");
        l.motivo = QStringLiteral("Substituição por desgaste natural");
        l.data = QDate(2026, 12, 1).addDays(i % 20);
        l.hora = QTime(8, 30);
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

QVector<terms::ReturnLine> returnLines(int n)
{
    QVector<terms::ReturnLine> lines;
    for (int i = 0; i < n; ++i) {
        terms::ReturnLine l;
        l.contador = i + 1;
        l.matricula = employee().matricula;
        l.codigo = QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0'));
        l.data = QDate(2026, 12, 10);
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
    switch (type) {
    case QMetaType::QDate: return QDate(2026, 12, 1).addDays(row);
    case QMetaType::QDateTime: return QDateTime(QDate(2026, 12, 1).addDays(row), QTime(14, 35));
    case QMetaType::QTime: return QTime(14, 35);
    case QMetaType::Int:
    case QMetaType::LongLong: return 1234567 + row;
    case QMetaType::Double: return 98765.43 + row;
    case QMetaType::Bool: return true;
    default: return QStringLiteral("Texto de exemplo longo número %1 para o campo").arg(row);
    }
}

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
        r.data = r.dtEntrega = r.dataFornece = r.ultimaData = QDate(2026, 12, 19);
        r.fornecedor = QStringLiteral("00010");
        r.nomeFornecedor = QStringLiteral("Ferragens e Equipamentos de Segurança São Jorge Ltda");
        r.tipo = QStringLiteral("E");
        r.codigo = QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0'));
        r.nomeItem = kItem;
        r.codCompra = QStringLiteral("CMP-2026-000123");
        r.pedido = QStringLiteral("PED-2026-0001234567");
        r.observacao = QStringLiteral("Entregar no almoxarifado central antes das dez horas.");
        r.qtdade = r.qtdFornece = r.qtEstoque = 1648;
        r.vlpagar = r.ultimoValor = 98765.43;
        r.atraso = 365;
        rows << r;
    }
    return requests::RequestList(QSqlDatabase()).relatorio(rows, requests::ListOptions{},
                                                          requests::RequestList::legendasPadrao());
}

} // namespace

class LayoutsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) missing");
        // The layouts are checked with Arial's widths (tests/support/fonts.conf.in).
        const QFontInfo arial(QFont(QStringLiteral("Arial")));
        QVERIFY2(arial.family() == QStringLiteral("Liberation Sans"),
                 qPrintable("Arial resolves to " + arial.family() + ": install fonts-liberation2"));
    }

    void layouts_data()
    {
        QTest::addColumn<int>("index");
        m_reports.clear();
        auto add = [this](const QString &name, report::Report r) {
            m_reports.push_back(std::make_shared<report::Report>(std::move(r)));
            QTest::newRow(qPrintable(name)) << int(m_reports.size() - 1);
        };
        // Terms of every window, kind and form, with and without values.
        for (terms::Origin origin : {terms::Origin::Issue, terms::Origin::SingleEmployee, terms::Origin::Reprint}) {
            for (const terms::LayoutSpec &spec : terms::layouts(origin)) {
                for (bool value : {false, true}) {
                    terms::DocumentInput in;
                    in.origin = origin;
                    in.mode = origin == terms::Origin::Reprint ? terms::Mode::Consultation : terms::Mode::Issue;
                    in.kind = spec.kind;
                    in.form = spec.form;
                    in.numero = 1234567;
                    in.company = company();
                    in.employee = employee();
                    in.lines = termLines(14);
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
            const QString code = QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0'));
            rel.push_back({i + 1, QDate(2026, 12, 1), QTime(10, 45), employee().matricula, employee().nome, QStringLiteral("EPI"),
                           code, kItem, QStringLiteral("PAT-%1").arg(900000 + i), employee().encarregado, 1234.5,
                           i % 2 ? QDate(2026, 12, 20) : QDate()});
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
            ls.push_back({i + 1, QStringLiteral("E"), QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0')), kItem});
            tags.push_back({QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0')), QStringLiteral("PAT-%1").arg(900000 + i), kItem});
        }
        add(QStringLiteral("labels"), labels::labelSheet(labels::standardForLabels(), ls));
        add(QStringLiteral("asset tags"), labels::tagSheet(labels::standardForTags(), tags));
        QVector<badges::QueuedBadge> bs;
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
            for (const maintenance::ReportsColumn &c : maintenance::reportsColumns())
                r.values.push_back(sample(c.type, i));
            r.unidade = QStringLiteral("PAR");
            r.local = QStringLiteral("Oficina de manutenção de ferramentas elétricas");
            r.defeito = QStringLiteral("Motor queimado por sobrecarga durante o uso contínuo");
            r.servtroca = QStringLiteral("Troca do induzido e das escovas de carvão");
            r.firma = {QStringLiteral("(12) 3456-7890"), company().endereco, company().bairro, company().cidade,
                       QStringLiteral("12345-678"), company().cnpj, QStringLiteral("(12) 3456-7891"), QStringLiteral("SP"),
                       QStringLiteral("123.456.789.110"), QStringLiteral("manutencao@empresa-exemplo.com.br")};
            r.anexos = 2;
            mrows.push_back(r);
            maintenance::HistoryRow h;
            h.contador = i + 1;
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
        maintenance::MaintenanceReports::CompanyBlock cb{company().empresa, company().endereco, company().bairro,
                                                         company().cidade, company().uf, company().cnpj};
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
        for (int i = 0; i < 8; ++i) {
            purchases::InvoiceLine l;
            l.contador = i + 1;
            l.codigo = QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0'));
            l.nome = kItem;
            l.ncm = QStringLiteral("6116.10.00");
            l.quantidade = l.qtSolicitou = l.qtEntregue = 1234.5;
            l.valUnitario = 98765.4321;
            l.pedido = nota.pedido;
            l.contrato = nota.contrato;
            l.local = QStringLiteral("Almoxarifado Central");
            l.fabricante = QStringLiteral("Fábrica Nacional de Luvas e Calçados de Segurança");
            l.ca = QStringLiteral("CA-123456");
            l.dataca = QDate(2028, 1, 31);
            l.nfRemessa = QStringLiteral("NF-REM-000123");
            l.data = nota.data;
            l.valorTotal = purchases::lineValue(l.valUnitario, l.quantidade);
            il.epis << l;
            il.tools << l;
            il.misc << l;
            il.totalEPI += l.valorTotal;
            il.totalFerramentas += l.valorTotal;
            il.totalInsumos += l.valorTotal;
            const purchases::PurchaseInvoice::Unit u{QStringLiteral("PAT-%1").arg(900000 + i),
                                                     QStringLiteral("Unidade número de série SN-2026-%1").arg(i), QDate(2027, 6, 30)};
            iu.epis[l.codigo] << u;
            iu.tools[l.codigo] << u;
            iu.misc[l.codigo] << u;
        }
        add(QStringLiteral("purchase invoice"), purchases::buildNota(nota, il, iu));
        // Kits, one kind at a time and grouped.
        QList<kits::Line> kl;
        for (int i = 0; i < 10; ++i)
            kl.push_back({QStringLiteral("Kit eletricista de manutenção de subestações"),
                          QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0')), kItem, 1234.5, i % 3 == 0,
                          98765.43, 1234567.89});
        for (kits::Kind k : {kits::Kind::Ferramenta, kits::Kind::EPI, kits::Kind::Insumo})
            add(QStringLiteral("kit %1").arg(int(k)), kits::kitReport(k, kl));
        add(QStringLiteral("kits grouped"), kits::groupedReport(kl, kl, kl));
        add(QStringLiteral("request list"), requestList());
    }

    void layouts()
    {
        QFETCH(int, index);
        report::PreparedReport prep(report::Report(*m_reports.at(index)));
        const QString pdf = m_dir.filePath(QStringLiteral("layout%1.pdf").arg(index));
        QString error;
        QVERIFY2(report::savePdf(prep, pdf, &error), qPrintable(error));
        const QStringList over = test::pdfOverlaps(pdf);
        if (!qEnvironmentVariableIsEmpty("TAVELMOR_KEEP_REPORTS"))
            QFile::copy(pdf, QDir(qEnvironmentVariable("TAVELMOR_KEEP_REPORTS"))
                                 .filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".pdf"));
        QVERIFY2(over.isEmpty(), qPrintable(over.mid(0, 8).join('\n')));
    }

    // Neighbouring columns of the request list keep a gap: a number, a date or a
    // heading never runs into the next one ("1648.0019/12/2026", "Qt EstoqDt Entrega").
    void requestListColumnsApart()
    {
        report::PreparedReport prep(requestList());
        const QString pdf = m_dir.filePath(QStringLiteral("requests.pdf"));
        QString error;
        QVERIFY2(report::savePdf(prep, pdf, &error), qPrintable(error));
        const QVector<test::PdfWord> words = test::pdfWords(pdf, &error);
        QVERIFY2(!words.isEmpty(), qPrintable(error));
        static const QRegularExpression date(QStringLiteral("\\d\\d/\\d\\d/\\d{4}"));
        static const QRegularExpression dateOnly(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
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
        const QString pdf = m_dir.filePath("ticket.pdf");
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
            in.showValue = true;
            QString error;
            QVERIFY2(terms::ImprimeTicket(terms::montaTicket(in), nullptr, &error), qPrintable(error));
            const QStringList over = test::pdfOverlaps(pdf);
            QVERIFY2(over.isEmpty(), qPrintable(kindName(kind) + ": " + over.mid(0, 8).join('\n')));
        }
        terms::setTicketPrinterChooser({});
    }

private:
    QTemporaryDir m_dir;
    std::vector<std::shared_ptr<report::Report>> m_reports;
};

QTEST_MAIN(LayoutsTest)
#include "test_layouts.moc"
