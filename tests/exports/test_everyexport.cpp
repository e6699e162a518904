// Every report window that exports a workbook, on one seeded database: each written
// cell has the type of the value it holds. Dates are date values (never -1 for "no
// date", which stays empty), times of day time values, figures numbers; a text cell
// never holds what reads as a date, a time or a figure with decimals.
#include "apps/dezaduroruv/ProgramWindows.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/Export.h"
#include "shell/reporting/ReportWindow.h"
#include "shell/windows/WindowRegistry.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SheetCell.h"
#include "tests/support/TestDatabase.h"

#include <QDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tav;
using namespace Qt::StringLiterals;

namespace {

const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Cargo, Setor, Contrato, Empresa, Dt_Admissao) VALUES"
    " ('00000001','Ana Souza','Soldadora','Obras','C1','X','2020-01-15'), ('00000002','Beto Lima','Pintor','Obras','C1','X','2021-03-01')",
    "INSERT INTO contratos (Contrato, Descricao) VALUES ('C1','Obra Sul')",
    "INSERT INTO epi (Codigo, Nome, Quantidade, UnitBase, Unidade, VidaUtil, EstoqueMinimo) VALUES"
    " ('00000001','Luva',10.5,2.25,'PAR',90,20.5), ('00000002','Bota',5,10,'PAR',0,1)",
    "INSERT INTO itens (Codigo, Nome, Quantidade, UnitBase, Unidade, VidaUtil, EstoqueMinimo) VALUES ('00000050','Martelo',7,30,'UN',12,9)",
    "INSERT INTO insumos (Codigo, Nome, Quantidade, UnitBase, Unidade, Minimo) VALUES ('00000090','Lixa',4.5,1.5,'FL',6.5)",
    "INSERT INTO localizacao (localizacao) VALUES ('ALMOX')",
    "INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000001','ALMOX',10.5)",
    // A delivery without a return date (day zero) beside one with a date.
    "INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, Contrato, Unidade, NumeroResp, CA, Dtdevolver, VidaUtil, Motivo)"
    " VALUES ('00000001','00000001','2026-02-01','08:30',2.5,'C1','PAR',11,'1234','1899-12-30',90,'Novo'),"
    " ('00000002','00000002','2026-02-02','09:15',1,'C1','PAR',12,'99','2026-08-01',0,'Troca')",
    "INSERT INTO envioferramenta (Matricula, Codigo, Data, Hora, Quantidade, Contrato, Unidade, NumeroResp, Dtdevolver)"
    " VALUES ('00000001','00000050','2026-01-15','10:45',1,'C1','UN',13,'1899-12-30')",
    "INSERT INTO saidainsumos (Matricula, Codigo, Data, Hora, Quantidade, Contrato, NumeroTermo, DtDevolver)"
    " VALUES ('00000001','00000090','2026-02-01','07:05',5.5,'C1',14,'1899-12-30')",
    "INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, Hora, Quantidade, NumeroTermo, VidaUtil, Motivo, Contrato, CA)"
    " VALUES ('00000001','00000001','E','2026-02-01','08:30',2.5,11,90,'Novo','C1','1234'),"
    " ('00000001','00000050','F','2026-01-15','10:45',1,13,0,'Novo','C1',''),"
    " ('00000001','00000090','I','2026-02-01','07:05',5.5,14,0,'Novo','C1','')",
    "INSERT INTO histepi (Matricula, EPI, NumeroResp, Quantidade, Motivo, Data, Hora, NumeroDevol, Feito, Contrato)"
    " VALUES ('00000001','00000001',11,0.5,'Gasta','2026-02-10','16:20',70,7,'C1')",
    "INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Hora, Quantidade, Contrato, Dtdevolver)"
    " VALUES ('00000002','00000001','2026-02-03','11:10',1.5,'C1','1899-12-30')",
    "INSERT INTO ferramentas (Matricula, Codigo, Data, Hora, Quantidade, Contrato, Dtdevolver)"
    " VALUES ('00000002','00000050','2026-02-03','11:10',1,'C1','1899-12-30')",
    "INSERT INTO aquisicoes (Item, Tipo, Data, Qtdade, ValUnitario, Local) VALUES ('00000001','E','2026-01-05',12.5,2.25,'ALMOX')",
    "INSERT INTO motivos (Motivo) VALUES ('Quebra')",
    "INSERT INTO irrecuperavel (Numero, Codigo, Tipo, Data, DataBaixa, Hora, Matricula, Quantidade, Motivo, Defeito, Unidade)"
    " VALUES (1,'00000001','E','2026-02-20','2026-02-21','13:40','00000001',1.5,'Quebra','Rasgou','PAR')",
    "INSERT INTO consumidos (Contador, Codigo, Matricula, DataBaixa, Quantidade, Tipo, Hora, numerotermo, Valor)"
    " VALUES (1,'00000090','00000001','2026-02-22',2.5,'I','14:50',14,3.75)",
    "INSERT INTO retornoepi (Codigo, Quantidade, Data, Local, Descricao) VALUES ('00000001',1.5,'2026-02-25','ALMOX','Sobra')",
    "INSERT INTO vendas (Codigo, Patrimonio, Data, valor) VALUES ('00000090','P1','2026-02-26',5.5)",
};

// What a text cell must not hold: each of these is a value of another type.
struct Misread {
    const char *what;
    QRegularExpression pattern;
};
const QVector<Misread> &misreads()
{
    static const QVector<Misread> m{
        {"a date written as text", QRegularExpression(u"^\\d{2}/\\d{2}/\\d{4}( \\d{2}:\\d{2})?$"_s)},
        {"a time written as text", QRegularExpression(u"^\\d{1,2}:\\d{2}(:\\d{2})?$"_s)},
        {"a figure written as text", QRegularExpression(u"^-?\\d[\\d,]*\\.\\d+$"_s)},
    };
    return m;
}

// Columns that hold a text of that look by the window's own rule: the tool status
// sheet writes its time as "hh:mm" text (the EPI one as a time value).
bool writtenAsText(const QString &window, int column, const char *what)
{
    return window == u"TForm19"_s && column == 2 && QByteArray(what).contains("time");
}

bool isDateFormat(const QString &f) { return f.contains(u"yy"_s) || f.contains(u"dd"_s) || f.contains(u"mm/"_s); }

} // namespace

class TestEveryExport : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_db;
    FixedClock m_clock{QDateTime(QDate(2026, 3, 31), QTime(9, 0))};
    QTemporaryDir m_dir;
    QSqlDatabase m_main;

private slots:
    void initTestCase()
    {
        Clock::install(&m_clock);
        m_db = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        for (const char *s : kSeed)
            QVERIFY2(m_db->exec(QString::fromUtf8(s)), s);
        // The windows that read through the program's main connection.
        m_main = m_db->connect(u"main"_s);
        QVERIFY(m_main.isOpen());
        report::setPreviewHandler([](const report::PreparedReport &, QWidget *) {});
        pickers::setRunner([](QDialog &) { return int(QDialog::Rejected); });
    }
    void cleanupTestCase()
    {
        pickers::setRunner({});
        report::setPreviewHandler({});
        Clock::install(nullptr);
    }

    void everyReportExport_data()
    {
        QTest::addColumn<QString>("name");
        WindowRegistry registry;
        registerProgramWindows(registry);
        test::ScriptedPrompt prompt;
        for (const QString &name : registry.names()) {
            std::unique_ptr<QWidget> w(registry.create(name, nullptr));
            auto *rw = qobject_cast<reporting::ReportWindow *>(w.get());
            if (rw && rw->botaoExporta())
                QTest::newRow(qPrintable(name)) << name;
        }
    }
    void everyReportExport()
    {
        QFETCH(QString, name);
        WindowRegistry registry;
        registerProgramWindows(registry);
        test::ScriptedPrompt prompt;
        prompt.defaultAnswer = Prompt::No;
        session().MatriculaAtual = u"00000001"_s;
        std::unique_ptr<QWidget> w(registry.create(name, nullptr));
        auto *rw = qobject_cast<reporting::ReportWindow *>(w.get());
        QVERIFY(rw);
        const QString folder = m_dir.filePath(name);
        QVERIFY(QDir().mkpath(folder));
        sheet::ExportOptions o;
        o.folder = folder;
        o.open = false;
        rw->setOpcoesExportacao(o);
        w->show();
        QCoreApplication::processEvents();
        if (!rw->exporta()) {
            // A window that asks for a period gets the year of the rows.
            const QList<reporting::CampoData *> dates = w->findChildren<reporting::CampoData *>();
            for (int i = 0; i < dates.size(); ++i)
                dates[i]->setTexto(i % 2 == 0 ? u"01/01/2026"_s : u"31/12/2026"_s);
            if (dates.isEmpty() || !rw->exporta())
                QSKIP(qPrintable(u"no workbook with the window's first filters: "_s + prompt.lastMessage()));
        }
        const QString file = rw->ultimaExportacao().path;
        const QVector<test::RefCell> cells = test::sheetCells(file);
        if (cells.isEmpty())
            QSKIP("an empty workbook: nothing to read back");
        QStringList faults;
        int rows = 0, dates = 0, times = 0, numbers = 0;
        for (const test::RefCell &c : cells) {
            rows = std::max(rows, c.row);
            const bool isText = c.cell.type == u"s"_s || c.cell.type == u"inlineStr"_s || c.cell.type == u"str"_s;
            if (!isText) {
                if (c.cell.format.contains(u"hh"_s) && !isDateFormat(c.cell.format))
                    ++times;
                else if (isDateFormat(c.cell.format))
                    ++dates;
                else
                    ++numbers;
            }
        }
        // What was read back, so a run shows what each export covered.
        qInfo("%s: %d rows, %d dates, %d times, %d numbers", qPrintable(name), rows, dates, times, numbers);
        for (const test::RefCell &c : cells) {
            const bool text = c.cell.type == u"s"_s || c.cell.type == u"inlineStr"_s || c.cell.type == u"str"_s;
            if (text) {
                for (const Misread &m : misreads())
                    if (m.pattern.match(c.cell.value.trimmed()).hasMatch() && !writtenAsText(name, c.col, m.what))
                        faults << u"%1 '%2': %3"_s.arg(c.ref, c.cell.value, QString::fromLatin1(m.what));
            } else if (isDateFormat(c.cell.format) && c.cell.value.toDouble() < 1) {
                faults << u"%1 %2 (%3): no date written as a date"_s.arg(c.ref, c.cell.value, c.cell.format);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(TestEveryExport)
#include "test_everyexport.moc"
