// Every printed layout, filled with long texts of the kind a clerk types, rendered with
// the pinned metric-compatible Arial: no two texts may print over each other.
#include "deliveries/windows/DeliveryReport.h"
#include "platform/report/Renderer.h"
#include "registries/badges/BadgeSheets.h"
#include "registries/labels/LabelGeometry.h"
#include "registries/labels/LabelSheet.h"
#include "terms/core/TermDocument.h"
#include "terms/core/TermTicket.h"
#include "terms/returnterms/core/ReturnTermDocument.h"
#include "tests/support/PdfText.h"

#include <QFontInfo>
#include <QPrinter>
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

QString kindName(terms::Kind k)
{
    return k == terms::Kind::Epi ? QStringLiteral("epi") : k == terms::Kind::Tools ? QStringLiteral("fer") : QStringLiteral("div");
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
