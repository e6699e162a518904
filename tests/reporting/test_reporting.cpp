// The report header rule against the database, the logo size rule, the supplier
// list (report, document heading by country, export) and the stock-refusal log.
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/Opener.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/StockRefusalLog.h"
#include "shell/reporting/SupplierList.h"
#include "shell/session/Session.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QFileInfo>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::reporting;

namespace {

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool havePdfTools()
{
    return !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

class FakeOpener final : public sheet::Opener {
public:
    FakeOpener() { Opener::install(this); }
    ~FakeOpener() override { Opener::install(nullptr); }
    bool openDefault(const QString &path) override { opened << path; return works; }
    bool openOffice(const QString &path) override { opened << path; return works; }
    QStringList opened;
    bool works = true;
};

// Captures the report a window would preview.
struct PreviewCatcher {
    PreviewCatcher()
    {
        report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
            ++shown;
            if (!pdf.isEmpty())
                report::savePdf(r, pdf, nullptr, &pages);
            rows = r.rowCount(0);
            csv = report::csvText(r, 0);
            title = r.report().header.title;
        });
    }
    ~PreviewCatcher() { report::setPreviewHandler({}); }
    int shown = 0, pages = 0;
    qint64 rows = 0;
    QString pdf, csv, title;
};

QByteArray pngLogo()
{
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace

class ReportingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.isValid(), qPrintable(m_db.error()));
        QVERIFY(m_tmp.isValid());
        Clock::install(&m_clock);
    }
    void cleanupTestCase() { Clock::install(nullptr); }
    void init() { QVERIFY(m_db.exec("DELETE FROM isorelato")); }

    // ---- header rule -----------------------------------------------------------

    void headerRule_data()
    {
        QTest::addColumn<QString>("seed");       // the row before, "" for none
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("revision");
        QTest::addColumn<QString>("storedTitle"); // nomerelato afterwards; "<none>" no row
        QTest::newRow("null title filled and saved")
            << "1,'Fornecedores','REL-0001',NULL,2,NULL" << false
            << "RELAÇÃO DE FORNECEDORES" << "REL-0001" << "2" << "RELAÇÃO DE FORNECEDORES";
        QTest::newRow("empty title filled and saved")
            << "1,'Fornecedores','REL-0001','',2,NULL" << false
            << "RELAÇÃO DE FORNECEDORES" << "REL-0001" << "2" << "RELAÇÃO DE FORNECEDORES";
        QTest::newRow("changed title kept")
            << "1,'Fornecedores','REL-0001','NOSSOS FORNECEDORES',5,NULL" << false
            << "NOSSOS FORNECEDORES" << "REL-0001" << "5" << "NOSSOS FORNECEDORES";
        QTest::newRow("empty revision shows 0")
            << "1,'Fornecedores','REL-0001','X',NULL,NULL" << false << "X" << "REL-0001" << "0" << "X";
        QTest::newRow("older window makes no row")
            << "" << false << "RELAÇÃO DE FORNECEDORES" << "" << "" << "<none>";
        QTest::newRow("name differs in case only: not the row")
            << "1,'fornecedores','REL-0009','OUTRO',1,NULL" << false
            << "RELAÇÃO DE FORNECEDORES" << "" << "" << "OUTRO";
        QTest::newRow("other window number: not the row")
            << "93,'Fornecedores','REL-0009','OUTRO',1,NULL" << false
            << "RELAÇÃO DE FORNECEDORES" << "" << "" << "<none>";
        QTest::newRow("newer window makes the row")
            << "" << true << "RELAÇÃO DE FORNECEDORES" << "REL-0159" << "0" << "RELAÇÃO DE FORNECEDORES";
    }
    void headerRule()
    {
        QFETCH(QString, seed);
        QFETCH(bool, newer);
        QFETCH(QString, title);
        QFETCH(QString, code);
        QFETCH(QString, revision);
        QFETCH(QString, storedTitle);
        if (!seed.isEmpty())
            QVERIFY(m_db.exec("INSERT INTO isorelato (Numero, Nome, Codigo, nomerelato, Revisao, datarevisa) VALUES ("
                              + seed + ")"));
        ReportKey key = suppliersKey();
        if (newer) {
            key.criaRegistro = true;
            key.codigoFixo = "REL-0159";
            key.dataRevisaoFixa = QDate(2016, 9, 20);
        }
        for (int run = 0; run < 2; ++run) { // the second preview finds what the first left
            const HeaderTexts t = cabecalhoRelatorio(m_db.db(), key);
            QCOMPARE(t.titulo, title);
            QCOMPARE(t.codigo, code);
            QCOMPARE(t.revisao, revision);
            if (newer)
                QCOMPARE(t.criado, run == 0);
        }
        const QString where = "Numero = 1 AND BINARY Nome = 'Fornecedores'";
        if (storedTitle == "<none>") {
            QCOMPARE(m_db.count("isorelato", where), 0);
        } else if (seed.contains("'fornecedores'")) {
            QCOMPARE(m_db.count("isorelato"), 1);
            QCOMPARE(m_db.scalar("SELECT nomerelato FROM isorelato").toString(), storedTitle);
        } else {
            QCOMPARE(m_db.count("isorelato", where), 1);
            QCOMPARE(m_db.scalar("SELECT nomerelato FROM isorelato WHERE " + where).toString(), storedTitle);
        }
        if (newer) {
            QCOMPARE(m_db.scalar("SELECT Codigo FROM isorelato").toString(), QString("REL-0159"));
            QCOMPARE(m_db.scalar("SELECT datarevisa FROM isorelato").toDate(), QDate(2016, 9, 20));
        }
    }

    void headerRuleVariants()
    {
        // A found row of a window with a fixed revision date gets the date when empty;
        // the window that does not touch it leaves it empty.
        QVERIFY(m_db.exec("INSERT INTO isorelato (Numero, Nome, Codigo, nomerelato) VALUES "
                          "(157, 'ConsultEstoque', 'REL-0159', 'T'), (168, 'Relato', 'REL-0168', 'T')"));
        ReportKey a{157, "ConsultEstoque", "ESTOQUE", true, "REL-0159", QDate(2016, 9, 20)};
        cabecalhoRelatorio(m_db.db(), a);
        QCOMPARE(m_db.scalar("SELECT datarevisa FROM isorelato WHERE Numero = 157").toDate(), QDate(2016, 9, 20));
        ReportKey b{168, "Relato", "COMPRAS", true, "REL-0168", QDate(2019, 1, 18)};
        b.preencheDataRevisao = false;
        b.rotulosSoQuandoEncontrado = true;
        cabecalhoRelatorio(m_db.db(), b);
        QVERIFY(m_db.scalar("SELECT datarevisa FROM isorelato WHERE Numero = 168").isNull());
        // ... and when it makes the row, its labels keep the built-in texts.
        ReportKey c = b;
        c.nome = "Outro";
        const HeaderTexts made = cabecalhoRelatorio(m_db.db(), c);
        QVERIFY(made.criado);
        QCOMPARE(made.titulo, QString("COMPRAS"));
        QVERIFY(made.codigo.isEmpty());
        QCOMPARE(m_db.count("isorelato", "Numero = 168 AND Nome = 'Outro' AND Codigo = 'REL-0168'"), 1);
        // The window that prints its own title takes only code and revision.
        ReportKey d{144, "Relato", "FICHA DE FERRAMENTA/EPI/ITENS"};
        d.escreveTitulo = false;
        QVERIFY(m_db.exec("INSERT INTO isorelato (Numero, Nome, Codigo, nomerelato, Revisao) VALUES "
                          "(144, 'Relato', 'REL-0144', 'TITULO DO ADMINISTRADOR', 4)"));
        const HeaderTexts t = cabecalhoRelatorio(m_db.db(), d);
        QCOMPARE(t.titulo, QString("FICHA DE FERRAMENTA/EPI/ITENS"));
        QCOMPARE(t.codigo, QString("REL-0144"));
        QCOMPARE(t.revisao, QString("4"));
    }

    void newerWindowOnTwoWorkstations()
    {
        // Both previews find no row; the second insert is refused and it shows the
        // row the first one made.
        ReportKey key{170, "Relato", "ENTRADAS EXTRAS", true, "REL-0170", QDate(2020, 4, 27)};
        QSqlDatabase other = m_db.connect("second");
        const HeaderTexts first = cabecalhoRelatorio(m_db.db(), key);
        QVERIFY(m_db.exec("UPDATE isorelato SET nomerelato = 'RENOMEADO', Revisao = 3 WHERE Numero = 170"));
        const HeaderTexts second = cabecalhoRelatorio(other, key);
        QVERIFY(first.criado);
        QVERIFY(!second.criado);
        QCOMPARE(second.titulo, QString("RENOMEADO"));
        QCOMPARE(second.revisao, QString("3"));
        QCOMPARE(m_db.count("isorelato", "Numero = 170"), 1);
    }

    // What a report window calls: it says what it prints, the frame adds the rest.
    void reportWindowFrame()
    {
        QVERIFY(m_db.exec("INSERT INTO isorelato (Numero, Nome, Codigo, nomerelato, Revisao) VALUES "
                          "(25, 'Relato', 'REL-0025', NULL, 1)"));
        report::Report r;
        r.header.title = "ignored: the rule gives the title";
        r.header.lines << "Período: 01/03/2023 a 31/03/2023";
        report::Section &sec = r.addSection(std::make_shared<report::ListRowSource>(
            QStringList{"Codigo", "Quantidade"}, QVector<report::Values>{{"00000042", 3.0}, {"00000043", 1.5}}));
        sec.field("CÓDIGO", "Codigo", 0, 20).field("QTD", "Quantidade", 22, 20, report::Align::Right, report::Format::Decimal2);
        Session s;
        s.NomeEmpresaPrincipal = "Empresa Modelo";
        const ReportKey key{25, "Relato", "RELAÇÃO DE ENTREGAS NO PERÍODO"};
        {
            PreviewCatcher preview;
            previewRelatorio(m_db.db(), s, key, r);
            QCOMPARE(preview.shown, 1);
            QCOMPARE(preview.title, QString("RELAÇÃO DE ENTREGAS NO PERÍODO"));
            QCOMPARE(preview.rows, 2);
        }
        QCOMPARE(m_db.scalar("SELECT nomerelato FROM isorelato WHERE Numero = 25").toString(),
                 QString("RELAÇÃO DE ENTREGAS NO PERÍODO"));

        FakeOpener opener;
        test::ScriptedPrompt prompt;
        sheet::ExportOptions opt;
        opt.folder = m_tmp.filePath("frame");
        r.header.title = "RELAÇÃO DE ENTREGAS NO PERÍODO";
        r.sections[0].rows = std::make_shared<report::ListRowSource>(
            QStringList{"Codigo", "Quantidade"}, QVector<report::Values>{{"00000042", 3.0}, {"00000043", 1.5}});
        const sheet::ExportResult x = exportaRelatorio(s, r, opt);
        QVERIFY(x.ok);
        QString error;
        auto reader = sheet::openWorkbook(x.path, &error);
        QVERIFY2(reader, qPrintable(error));
        QVector<sheet::CellRow> rows;
        QVERIFY(reader->readAll(0, &rows, &error));
        QCOMPARE(rows.size(), 7);
        QCOMPARE(rows[0].value(0).toString(), QString("Empresa Modelo"));
        QCOMPARE(rows[1].value(0).toString(), QString("Tavelmor"));
        QCOMPARE(rows[2].value(0).toString(), QString("RELAÇÃO DE ENTREGAS NO PERÍODO"));
        QCOMPARE(rows[3].value(0).toString(), QString("Período: 01/03/2023 a 31/03/2023"));
        QCOMPARE(rows[4], (sheet::CellRow{"CÓDIGO", "QTD"}));
        QCOMPARE(rows[6], (sheet::CellRow{"00000043", 1.5}));
    }

    // ---- logo rule ---------------------------------------------------------------

    void logoSize_data()
    {
        QTest::addColumn<int>("comprimento");
        QTest::addColumn<int>("largura");
        QTest::addColumn<double>("heightMm");
        QTest::addColumn<double>("widthMm");
        QTest::newRow("100 x 250") << 100 << 250 << 14.0 << 35.0;
        QTest::newRow("101") << 101 << 101 << 14.14 << 14.14;
        QTest::newRow("zero") << 0 << 0 << 0.0 << 0.0;
        QTest::newRow("7 x 3") << 7 << 3 << 0.98 << 0.42;
    }
    void logoSize()
    {
        QFETCH(int, comprimento);
        QFETCH(int, largura);
        QFETCH(double, heightMm);
        QFETCH(double, widthMm);
        const QSizeF s = tamanhoLogo(comprimento, largura);
        QVERIFY(qAbs(s.height() - heightMm) < 1e-9);
        QVERIFY(qAbs(s.width() - widthMm) < 1e-9);
    }

    void headerBlockFromCompany()
    {
        QSqlQuery q(m_db.db());
        QVERIFY(q.prepare("INSERT INTO empresa (Empresa, Comprimento, Largura, Pais, Logo) VALUES "
                          "('Alfa Construções', 100, 250, 'Brasil', :logo)"));
        q.bindValue(":logo", pngLogo());
        QVERIFY(q.exec());
        Session s;
        s.NomeEmpresaPrincipal = "Alfa Construções";
        s.LogoAltura = 101;
        s.LogoLargura = 250;
        const report::HeaderBlock h = montaCabecalho(m_db.db(), suppliersKey(), s);
        QCOMPARE(h.companyName, QString("Alfa Construções"));
        QVERIFY(!h.logo.isNull());
        QCOMPARE(h.logoSizeMm, QSizeF(35, 14.14)); // the session's copies
        const report::HeaderBlock e = montaCabecalho(m_db.db(), suppliersKey(), s, FonteLogo::Empresa);
        QCOMPARE(e.logoSizeMm, QSizeF(35, 14)); // the company row's values
        QCOMPARE(e.title, QString("RELAÇÃO DE FORNECEDORES"));
        QVERIFY(m_db.exec("DELETE FROM empresa WHERE Empresa = 'Alfa Construções'"));
        // An empty registry heads the report with no company, whatever the session holds.
        QVERIFY(m_db.exec("DELETE FROM empresa"));
        s.NomeEmpresaPrincipal = "Empresa Modelo";
        QCOMPARE(montaCabecalho(m_db.db(), suppliersKey(), s).companyName, QString());
    }

    // ---- supplier list -----------------------------------------------------------

    void documentHeading_data()
    {
        QTest::addColumn<QString>("pais");
        QTest::addColumn<QString>("heading");
        QTest::newRow("Portugal") << "Portugal" << "NIF/INSCR EST";
        QTest::newRow("PORTUGAL") << "PORTUGAL" << "NIF/INSCR EST";
        QTest::newRow("portugal blanks") << " portugal " << "NIF/INSCR EST";
        QTest::newRow("Brasil") << "Brasil" << "CNPJ/INSCR EST";
        QTest::newRow("empty") << "" << "CNPJ/INSCR EST";
    }
    void documentHeading()
    {
        QFETCH(QString, pais);
        QFETCH(QString, heading);
        QCOMPARE(tituloDocumentoFornecedor(pais), heading);
    }

    void supplierReport()
    {
        seedSuppliers();
        Session s;
        s.NomeEmpresaPrincipal = "Empresa Modelo";
        s.parametros.Pais = "portugal";
        SupplierList list(m_db.db());
        report::PreparedReport prep(list.relatorio(s));
        QCOMPARE(prep.rowCount(0), 3);
        QFile ref(QFINDTESTDATA("reference/fornecedores.csv"));
        QVERIFY(ref.open(QIODevice::ReadOnly));
        QCOMPARE(report::csvText(prep), QString::fromUtf8(ref.readAll()));
        if (!havePdfTools())
            QSKIP("pdftotext missing");
        const QString pdf = m_tmp.filePath("fornecedores.pdf");
        QVERIFY(report::savePdf(prep, pdf));
        const QString text = pdfText(pdf);
        QVERIFY(text.contains("RELAÇÃO DE FORNECEDORES"));
        QVERIFY(text.contains("NIF/INSCR EST"));
        QVERIFY(!text.contains("CNPJ/INSCR EST"));
        QVERIFY(text.contains(QRegularExpression("Código\\s+Razão Social/Contato\\s+ENDEREÇO\\s+NIF/INSCR EST\\s+TELEFONE/FAX\\s+DADOS BANCÁRIOS")));
        QVERIFY(text.contains("CONTATO Maria Souza"));
        QVERIFY(text.contains("E-MAIL vendas@ferragens.com.br"));
        QVERIFY(text.contains("Agência: 0123"));
        QVERIFY(text.contains("1/1"));
        QVERIFY(text.contains("Impresso em 19/12/2026 10:30"));
        if (!qEnvironmentVariableIsEmpty("TAVELMOR_KEEP_REPORTS"))
            QFile::copy(pdf, QDir(qEnvironmentVariable("TAVELMOR_KEEP_REPORTS")).filePath("fornecedores.pdf"));
    }

    void supplierPrintAsksFirst()
    {
        seedSuppliers();
        Session s;
        PreviewCatcher preview;
        test::ScriptedPrompt prompt;
        prompt.answers = {Prompt::No, Prompt::Yes};
        SupplierList list(m_db.db());
        QVERIFY(!list.imprimir(s));
        QCOMPARE(preview.shown, 0);
        QVERIFY(list.imprimir(s));
        QCOMPARE(preview.shown, 1);
        QCOMPARE(prompt.questions, QStringList({"Deseja realmente imprimir ?", "Deseja realmente imprimir ?"}));
        QCOMPARE(preview.rows, 3);
        QCOMPARE(preview.title, QString("RELAÇÃO DE FORNECEDORES"));
        // The older window's rule: no header row was made.
        QCOMPARE(m_db.count("isorelato"), 0);
    }

    void supplierExport()
    {
        seedSuppliers();
        FakeOpener opener;
        test::ScriptedPrompt prompt;
        sheet::ExportOptions opt;
        opt.folder = m_tmp.filePath("export");
        const sheet::ExportResult r = SupplierList(m_db.db()).exportaPlanilha(opt);
        QVERIFY(r.ok);
        QCOMPARE(opener.opened, QStringList{r.path});
        QString error;
        auto reader = sheet::openWorkbook(r.path, &error);
        QVERIFY2(reader, qPrintable(error));
        QCOMPARE(reader->sheetNames(), QStringList{"TblFornecedores"});
        QVector<sheet::CellRow> rows;
        QVERIFY(reader->readAll(0, &rows, &error));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].value(0).toString(), QString("Codigo"));
        QCOMPARE(rows[0].size(), SupplierList::columns().size());
        QCOMPARE(rows[1].value(0).toString(), QString("00001"));
        QCOMPARE(rows[2].value(1).toString(), QString("Ferragens Zeta"));
        QCOMPARE(rows[3].value(0).toString(), QString("00010"));
        QVERIFY(prompt.messages.isEmpty());
    }

    void supplierExportWithNoSpreadsheetProgram()
    {
        seedSuppliers();
        FakeOpener opener;
        opener.works = false;
        test::ScriptedPrompt prompt;
        sheet::ExportOptions opt;
        opt.folder = m_tmp.filePath("export-no-program");
        const sheet::ExportResult r = SupplierList(m_db.db()).exportaPlanilha(opt);
        QVERIFY(r.ok);
        QVERIFY(QFileInfo::exists(r.path));
        // Written, not opened: the clerk is told where the file is, not that it failed.
        QCOMPARE(prompt.messages.size(), 1);
        QCOMPARE(prompt.lastMessage(),
                 QString("Planilha gravada em %1; não foi possível abrir o programa de planilhas.")
                     .arg(QFileInfo(r.path).absoluteFilePath()));
        QVERIFY(!prompt.lastMessage().contains("Problema"));
    }

    // ---- stock-refusal log -------------------------------------------------------

    void logLine()
    {
        const QString line = linhaSemSaldo(QDate(2023, 3, 10), "14:05:09", "00012345", "João da Silva.",
                                           "00000042", "Luva de raspa", 3);
        const QStringList f = line.split('|');
        QCOMPARE(f.size(), 7);
        QCOMPARE(f[0], QString("10/03/2023"));
        QCOMPARE(f[1], QString("14:05:09"));
        QCOMPARE(f[2], QString("00012345"));
        QCOMPARE(f[3], QString("João da Silva.") + QString(46, ' '));
        QCOMPARE(f[4], QString("00000042"));
        QCOMPARE(f[5], QString("Luva de raspa") + QString(37, ' '));
        QCOMPARE(f[6], QString("3.00"));
        QCOMPARE(ajustaTamanho(QString(75, 'N'), 60), QString(60, 'N'));
        const QStringList cut = linhaSemSaldo(QDate(2023, 3, 10), "14:05", "1", QString(75, 'N'), "2", "x", 2.5).split('|');
        QCOMPARE(cut.size(), 7);
        QCOMPARE(cut[3], QString(60, 'N'));
        QCOMPARE(cut[6], QString("2.50"));
        // A separator or a line break in a name cannot shift the fields.
        const QString odd = linhaSemSaldo(QDate(2023, 3, 10), "14:05", "1", "Ana|Maria\r\nX", "2", "a|b", 1);
        QCOMPARE(odd.split('|').size(), 7);
        QVERIFY(!odd.contains('\n') && !odd.contains('\r'));
        QCOMPARE(odd.split('|')[3].size(), 60);
    }

    void logAppendsAndPrints()
    {
        const QString path = arquivoSemSaldo();
        QFile::remove(path);
        PreviewCatcher preview;
        preview.pdf = m_tmp.filePath("semsaldo.pdf");
        test::ScriptedPrompt prompt;
        Session s;
        s.NomeEmpresaPrincipal = "Empresa Modelo";
        QVERIFY(!imprimeSemSaldo(m_db.db(), s));
        QCOMPARE(prompt.lastMessage(), QString("Não existe log de itens sem saldo no estoque"));
        QCOMPARE(preview.shown, 0);

        QVERIFY(registraSemSaldo(QDate(2023, 3, 10), "14:05:09", "00012345", "João da Silva", "00000042",
                                 "Luva de raspa", 3));
        QVERIFY(registraSemSaldo(QDate(2023, 3, 11), "08:00:00", "00000007", "Maria", "00000043", "Capacete", 12.5));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.size(), 3); // two lines and the end
        QVERIFY(lines[0].endsWith('\r') && lines[1].endsWith('\r'));
        QVERIFY(lines[0].startsWith("10/03/2023|14:05:09|00012345|Jo\xe3o da Silva "));
        QCOMPARE(lines[0].size(), 10 + 8 + 8 + 60 + 8 + 50 + 4 + 6 + 1); // latin1: one byte a character
        QVERIFY(lines[1].startsWith("11/03/2023|08:00:00|00000007|Maria"));

        QVERIFY(imprimeSemSaldo(m_db.db(), s));
        QCOMPARE(preview.shown, 1);
        QCOMPARE(preview.rows, 2);
        QCOMPARE(preview.title, QString("LOG DE ITENS COM QUANTIDADE DE ESTOQUE INSUFICIENTE"));
        QCOMPARE(preview.csv,
                 QString("Data_,Hora_,Matricula_,Nome_,Codigo_,Descricao_,Quantidade_\n"
                         "10/03/2023,14:05:09,00012345,João da Silva,00000042,Luva de raspa,3.00\n"
                         "11/03/2023,08:00:00,00000007,Maria,00000043,Capacete,12.50\n"));
        if (havePdfTools()) {
            if (!qEnvironmentVariableIsEmpty("TAVELMOR_KEEP_REPORTS"))
                QFile::copy(preview.pdf, QDir(qEnvironmentVariable("TAVELMOR_KEEP_REPORTS")).filePath("semsaldo.pdf"));
            const QString text = pdfText(preview.pdf);
            QVERIFY(text.contains("LOG DE ITENS COM QUANTIDADE DE ESTOQUE INSUFICIENTE"));
            QVERIFY(text.contains(QRegularExpression("DATA\\s+HORA\\s+EMPREGADO/DESCRIÇÃO DO ITEM\\s+QTDADE")));
            QVERIFY(text.contains(QRegularExpression("10/03/2023\\s+14:05:09\\s+00012345\\s+João da Silva")));
            QVERIFY(text.contains(QRegularExpression("00000042\\s+Luva de raspa\\s+3.00")));
            QVERIFY(text.contains("Tavelmor"));
        }
        QFile::remove(path);
    }

    void logCannotBeWritten()
    {
        const QString path = arquivoSemSaldo();
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path)); // a folder where the file should be
        QString error;
        QVERIFY(!registraSemSaldo(QDate(2023, 3, 10), "14:05", "1", "a", "2", "b", 1, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QDir().rmdir(path));
    }

private:
    static ReportKey suppliersKey() { return ReportKey{1, "Fornecedores", "RELAÇÃO DE FORNECEDORES"}; }

    void seedSuppliers()
    {
        QVERIFY(m_db.exec("DELETE FROM fornecedores"));
        QVERIFY(m_db.exec(
            "INSERT INTO fornecedores (Codigo, Nome, Endereco, Bairro, Cidade, CEP, CGC, Telefone, FAX, "
            "InscricaoEstadual, Estado, EMAIL, HomePage, Banco, Agencia, Conta, Contato) VALUES "
            "('00010', 'Distribuidora Beta', 'Av. Brasil, 100', 'Centro', 'Recife', '50000-000', "
            "'11.222.333/0001-81', '(81) 3333-0000', NULL, 'ISENTO', 'PE', NULL, NULL, NULL, NULL, NULL, NULL),"
            "('00001', 'Ferragens Alfa', 'Rua A, 1', 'Bairro B', 'Campinas', '13000-000', "
            "'00.000.000/0001-91', '(19) 1234-5678', '(19) 1234-0000', '123.456.789', 'SP', "
            "'vendas@ferragens.com.br', 'www.ferragens.com.br', 'Banco Um', '0123', '45678-9', 'Maria Souza'),"
            "('00002', 'Ferragens Zeta', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '')"));
    }

    test::TestDatabase m_db;
    QTemporaryDir m_tmp;
    FixedClock m_clock{QDateTime(QDate(2026, 12, 19), QTime(10, 30))};
};

QTEST_MAIN(ReportingTest)
#include "test_reporting.moc"
