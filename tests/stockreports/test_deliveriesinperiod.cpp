// Deliveries in a period: per item and per employee, the two parts (history or
// custody, and the lines waiting for their term) for every kind, the exact employee
// filters, the statements not growing with the employees; the window's print, its
// grouped totals, its export layout and its filter controls.
#include "data/Db.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "reports/stock/windows/DeliveriesInPeriodWindow.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace tav;
using namespace tav::stockreports;

namespace {

EntregasPeriodo::Filtro marco(const ItemKind &k)
{
    EntregasPeriodo::Filtro f;
    f.kind = &k;
    f.gerencia = QStringLiteral("Todas as gerências");
    f.supervisor = f.encarregado = f.empregado = f.setor = f.motivo = f.codigo = QStringLiteral("Todos");
    f.periodo = true;
    f.de = QDate(2024, 3, 1);
    f.ate = QDate(2024, 3, 31);
    f.pendentes = false;
    return f;
}

// Turns each row into one string of the named fields joined by a blank, so that a whole result can
// be compared with a short list. An empty field still leaves its separator. Numbers take
// QVariant's shortest form: 3 gloves worth 7.5 read "00000001 3 7.5".
QStringList linhas(const reporting::Linhas &l, const QStringList &campos)
{
    QStringList out;
    for (int i = 0; i < l.size(); ++i) {
        QStringList c;
        for (const QString &campo : campos)
            c << l.valor(i, campo).toString();
        out << c.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

// QtTest runs the private slots in declaration order, with initTestCase() first and
// cleanupTestCase() last, and feeds a slot from its namesake ending in _data. One database serves
// all of them, so a test that changes a table has to put it back, as porEmpregado() does with its
// extra employees.
class TestDeliveriesInPeriod : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;
    QTemporaryDir m_tmp;

    // Prints through the window but catches the prepared report in the preview handler, saves it
    // as a PDF and reads the words back with their positions. printed receives what imprime()
    // answered, so the caller can tell a refused print from an empty page.
    QStringList pdfLines(DeliveriesInPeriodWindow &w, const QString &nome, bool *printed)
    {
        const QString pdf = m_tmp.filePath(nome);
        // Without this, a print that never reaches the preview would leave an older file of the
        // same name to be read as its result.
        QFile::remove(pdf);
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf, nullptr, nullptr); });
        *printed = w.imprime();
        // The handler captures local variables by reference, so it must not stay installed after
        // this call.
        report::setPreviewHandler({});
        // The printed lines, each its words left to right.
        QMap<QPair<int, int>, QMap<double, QString>> porLinha;
        // Words belong to one line when they share the page and the rounded vertical centre; the
        // inner map then sorts them by left edge. The outer map's key orders the lines by page
        // first and then by height.
        for (const test::PdfWord &p : test::pdfWords(pdf))
            porLinha[{p.page, qRound(p.box.center().y())}].insert(p.box.left(), p.text);
        QStringList out;
        for (const auto &l : porLinha)
            out << QStringList(l.values()).join(QLatin1Char(' '));
        return out;
    }

    // Exports into the temporary folder, without opening the result, and reads the first sheet
    // back as rows. A refused export gives an empty book, which window() relies on when it tests
    // blank dates.
    QVector<sheet::CellRow> exporta(DeliveriesInPeriodWindow &w)
    {
        sheet::ExportOptions o;
        o.folder = m_tmp.filePath(QStringLiteral("x"));
        QDir().mkpath(o.folder);
        o.open = false;
        w.setOpcoesExportacao(o);
        QVector<sheet::CellRow> book;
        if (!w.exporta())
            return book;
        QString error;
        auto reader = sheet::openWorkbook(w.ultimaExportacao().path, &error);
        if (reader)
            reader->readAll(0, &book, &error);
        return book;
    }

private slots:
    void initTestCase()
    {
        // With the variable set, the folder outlives the run, so that the PDFs, workbooks and
        // window pictures can be looked at.
        if (qEnvironmentVariableIsSet("TAVELMOR_KEEP_REPORTS")) {
            m_tmp.setAutoRemove(false);
            qInfo() << "reports in" << m_tmp.path();
        }
        m_db = new test::TestDatabase(QStringLiteral("deliveriesperiod"));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        const QStringList sql = {
            "INSERT INTO empresa (Empresa, Comprimento, Largura) VALUES ('Alfa Ltda', 100, 300)",
            // Ana and Bruno differ only in the case of their management; a second,
            // dismissed Ana Souza; Davi has nothing.
            "INSERT INTO empregados (Matricula, Nome, Empresa, Turma, Supervisores, Encarregado, Setor, Dt_Demissao) VALUES "
            "('00000010', 'Ana Souza', 'Alfa', 'Turma', 'Sup A', 'Enc B', 'Obra', NULL), "
            "('00000020', 'Bruno Lima', 'Alfa', 'turma', 'Sup A', 'Enc C', 'Obra ', NULL), "
            "('00000030', 'Ana Souza', 'Alfa', 'Norte', 'Sup B', 'Enc B', 'Pátio', '2023-01-01'), "
            "('00000040', 'Davi Reis', 'Alfa', 'Norte', 'Sup B', 'Enc B', 'Pátio', NULL)",
            "INSERT INTO super (Supervisores) VALUES ('Sup B'), ('Sup A')",
            "INSERT INTO setor (Setor) VALUES ('Pátio'), ('Obra')",
            "INSERT INTO motivos (Motivo) VALUES ('Troca'), ('Novo')",
            "INSERT INTO contratos (Contrato, Descricao) VALUES ('C1', 'Um'), ('C2', 'Dois')",
            "INSERT INTO epi (Codigo, Nome, Quantidade, UnitBase) VALUES ('00000001', 'Luva', 10, 2.5), "
            "('00000002', 'Bota', 5, 40), ('00000003', 'Capacete', 5, 1)",
            "INSERT INTO itens (Codigo, Nome, Quantidade, UnitBase) VALUES ('00000050', 'Martelo', 3, 10)",
            "INSERT INTO insumos (Codigo, Nome, Quantidade, UnitBase) VALUES ('00000090', 'Fita', 8, 2)",
            // Gloves twice to Ana and once to Bruno in March; boots to the dismissed
            // Ana before it; a line of someone who is no employee; a code no longer in
            // the catalogue.
            "INSERT INTO historicoenvios (Contador, Matricula, Codigo, Tipo, Data, Hora, Quantidade, Motivo, Recibo, Contrato) VALUES "
            "(1, '00000010', '00000001', 'E', '2024-03-05', '08:30:00', 1, 'Novo', 'R1', 'C1'), "
            "(2, '00000010', '00000001', 'E', '2024-03-20', '14:05:00', 1, 'Troca', 'R2', 'C2'), "
            "(3, '00000020', '00000001', 'E', '2024-03-10', '09:00:00', 1, 'Novo', 'R3', 'C1'), "
            "(4, '00000030', '00000002', 'E', '2024-02-10', '10:00:00', 2, 'Novo', 'R4', 'C1'), "
            "(5, '00000099', '00000001', 'E', '2024-03-10', '10:00:00', 5, 'Novo', '', 'C1'), "
            "(6, '00000020', '00000077', 'E', '2024-03-11', '11:00:00', 3, 'Novo', '', 'C1'), "
            // Per kind: a termed line (also held), a returned one (history only).
            "(10, '00000040', '00000050', 'F', '2024-03-08', '08:00:00', 2, 'Novo', 'T1', 'C1'), "
            "(11, '00000040', '00000050', 'F', '2024-03-09', '08:00:00', 4, 'Novo', 'T2', 'C1'), "
            "(12, '00000040', '00000003', 'E', '2024-03-08', '08:00:00', 20, 'Novo', 'T3', 'C1'), "
            "(13, '00000040', '00000003', 'E', '2024-03-09', '08:00:00', 40, 'Novo', 'T4', 'C1'), "
            "(14, '00000040', '00000090', 'I', '2024-03-08', '08:00:00', 300, 'Novo', '', 'C1'), "
            "(15, '00000040', '00000090', 'I', '2024-03-09', '08:00:00', 400, 'Novo', '', 'C1')",
            "INSERT INTO envioferramenta (contador, Matricula, Codigo, Data, Quantidade, Motivo, Contrato) VALUES "
            "(1, '00000040', '00000050', '2024-03-08', 2, 'Novo', 'C1')",
            "INSERT INTO envioepi (contador, Matricula, Codigo, Data, Quantidade, Motivo, Contrato) VALUES "
            "(1, '00000040', '00000003', '2024-03-08', 20, 'Novo', 'C1')",
            "INSERT INTO ferramentas (contador, Matricula, Codigo, Data, Quantidade, Motivo, Contrato) VALUES "
            "(1, '00000040', '00000050', '2024-03-07', 1, 'Novo', 'C1')",
            // The pending EPI is dated by its creation.
            "INSERT INTO aenviarepi (contador, Matricula, Codigo, DataCriacao, Quantidade, Motivo, Contrato) VALUES "
            "(1, '00000040', '00000003', '2024-03-07', 10, 'Novo', 'C1'), "
            "(2, '00000040', '00000003', '2024-04-07', 1000, 'Novo', 'C1')",
            // Misc: waiting (no number, number 0) and termed.
            "INSERT INTO saidainsumos (Contador, Matricula, Codigo, Data, Quantidade, NumeroTermo, Motivo, Contrato) VALUES "
            "(1, '00000040', '00000090', '2024-03-07', 100, NULL, 'Novo', 'C1'), "
            "(2, '00000040', '00000090', '2024-03-07', 200, 0, 'Novo', 'C1'), "
            "(3, '00000040', '00000090', '2024-03-08', 300, 5, 'Novo', 'C1')",
        };
        // The statement itself is the failure message, so a broken insert can be found without a
        // debugger.
        for (const QString &s : sql)
            QVERIFY2(m_db->exec(s), qPrintable(s));
    }
    void cleanupTestCase() { delete m_db; }

    // The per-item list of EPIs in March under one filter: "code quantity value".
    void porItem_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QStringList>("esperado");
        const QStringList todos{"00000001 3 7.5", "00000003 60 60", "00000077 3 0"};
        QTest::newRow("no filter") << "" << "" << todos;
        // The comparison is exact in case: "Turma" finds only Ana's two gloves, while "turma" in
        // the next row finds only Bruno's glove and his 3 of code 00000077.
        QTest::newRow("management Turma") << "gerencia" << "Turma" << QStringList{"00000001 2 5"};
        QTest::newRow("management turma") << "gerencia" << "turma" << QStringList{"00000001 1 2.5", "00000077 3 0"};
        QTest::newRow("management Todas-x is all") << "gerencia" << "Todas-x" << todos;
        QTest::newRow("management Todos is a value") << "gerencia" << "Todos" << QStringList{};
        // Bruno's sector is stored as "Obra " with a blank at the end and must not match "Obra",
        // so only Ana's 2 gloves remain.
        QTest::newRow("sector with a trailing blank") << "setor" << "Obra" << QStringList{"00000001 2 5"};
        QTest::newRow("supervisor") << "supervisor" << "Sup A" << QStringList{"00000001 3 7.5", "00000077 3 0"};
        QTest::newRow("foreman") << "encarregado" << "Enc C" << QStringList{"00000001 1 2.5", "00000077 3 0"};
        QTest::newRow("reason") << "motivo" << "Troca" << QStringList{"00000001 1 2.5"};
        QTest::newRow("contract") << "contrato" << "C2" << QStringList{"00000001 1 2.5"};
        QTest::newRow("item") << "codigo" << "00000077" << QStringList{"00000077 3 0"};
        QTest::newRow("no item after a cancelled pick") << "codigo" << "" << QStringList{};
        // Both Ana Souza, the dismissed one too (her boots were in February).
        QTest::newRow("name, no period") << "nome" << "Ana Souza" << QStringList{"00000001 2 5", "00000002 2 80"};
        // The period stays on while both dates are null: that selects nothing, instead of falling
        // back to no period at all.
        QTest::newRow("period with blank dates") << "branco" << "" << QStringList{};
    }
    // Applies one row of porItem_data() to the base filter and compares the per-item list. The
    // rows come back in code order, which the expected lists depend on.
    void porItem()
    {
        QFETCH(QString, campo);
        QFETCH(QString, valor);
        QFETCH(QStringList, esperado);
        EntregasPeriodo::Filtro f = marco(itemkind::epis());
        if (campo == "gerencia")
            f.gerencia = valor;
        else if (campo == "setor")
            f.setor = valor;
        else if (campo == "supervisor")
            f.supervisor = valor;
        else if (campo == "encarregado")
            f.encarregado = valor;
        else if (campo == "motivo")
            f.motivo = valor;
        else if (campo == "codigo")
            f.codigo = valor;
        else if (campo == "contrato") {
            // The contract has its own switch beside its value, so both are set; the other text
            // filters are switched off by their neutral text instead.
            f.contratoSel = true;
            f.contrato = valor;
        } else if (campo == "nome") {
            f.empregado = valor;
            // The dismissed Ana's boots date from 10 February, so with March still applied they
            // would drop out and the row could not show that both employees of that name are
            // found.
            f.periodo = false;
        } else if (campo == "branco")
            f.de = f.ate = QDate();
        reporting::ReportBuild b(m_db->db());
        reporting::Linhas l;
        QVERIFY(EntregasPeriodo::porItem(b, f, &l));
        QCOMPARE(linhas(l, {"Codigo", "Quantidade", "VlTotal"}), esperado);
        // Outside the catalogue: no name, valued 0.
        for (int i = 0; i < l.size(); ++i)
            if (l.valor(i, "Codigo") == "00000077")
                QCOMPARE(l.valor(i, "Nome").toString(), QString());
    }

    // The two parts per kind: history or custody, with or without the waiting lines.
    void partes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("pendentes");
        QTest::addColumn<bool>("emPoder");
        QTest::addColumn<double>("quantidade");
        // Expected sums per kind, taken from the inserted rows: tools have 2 + 4 = 6 in the
        // history, 2 in custody and 1 waiting; misc has 300 + 400 = 700, 300 with a term number,
        // and 100 + 200 = 300 without one.
        const struct {
            int kind;
            const char *nome;
            double historico, custodia, pendente;
        } kinds[] = {{0, "tools", 6, 2, 1}, {1, "EPIs", 60, 20, 10}, {2, "misc", 700, 300, 300}};
        // Four cases per kind. Within a kind the four sums differ, for EPIs 60, 70, 20 and 30, so
        // a part that is missing or counted twice cannot give the right number for another case.
        for (const auto &k : kinds) {
            QTest::addRow("%s, history", k.nome) << k.kind << false << false << k.historico;
            QTest::addRow("%s, history and waiting", k.nome) << k.kind << true << false << k.historico + k.pendente;
            QTest::addRow("%s, held", k.nome) << k.kind << false << true << k.custodia;
            QTest::addRow("%s, held and waiting", k.nome) << k.kind << true << true << k.custodia + k.pendente;
        }
    }
    // Runs both lists with the same filter and expects the same quantity from each: a single row
    // in the per-item list, and the sum of the separate lines in the per-employee one.
    void partes()
    {
        QFETCH(int, kind);
        QFETCH(bool, pendentes);
        QFETCH(bool, emPoder);
        QFETCH(double, quantidade);
        // This array and the codes below are indexed by the kind number in partes_data(), so the
        // three must keep the order tools, EPIs, misc.
        const ItemKind *k[] = {&itemkind::tools(), &itemkind::epis(), &itemkind::miscellaneous()};
        // Each code was delivered to Davi alone, so no other employee's lines enter the sums.
        const char *codigo[] = {"00000050", "00000003", "00000090"};
        EntregasPeriodo::Filtro f = marco(*k[kind]);
        f.codigo = QString::fromLatin1(codigo[kind]);
        f.pendentes = pendentes;
        f.emPoder = emPoder;
        reporting::ReportBuild b(m_db->db());
        reporting::Linhas item, envios;
        QVERIFY(EntregasPeriodo::porItem(b, f, &item));
        QVERIFY(EntregasPeriodo::porEmpregado(b, f, &envios));
        QCOMPARE(item.size(), 1);
        QCOMPARE(item.valor(0, "Quantidade").toDouble(), quantidade);
        double soma = 0;
        for (int i = 0; i < envios.size(); ++i)
            soma += envios.valor(i, "Quantidade").toDouble();
        // For tools in the history the lines of 2 and 4 must add up to the 6 of the per-item row;
        // a line lost or doubled in one list alone shows up here.
        QCOMPARE(soma, quantidade);
    }

    // The grouped list: one row per line, the employee's name and the receipt of
    // part A; the statements of a build do not grow with the employees.
    void porEmpregado()
    {
        EntregasPeriodo::Filtro f = marco(itemkind::epis());
        f.codigo = QStringLiteral("00000001");
        reporting::Linhas l;
        {
            reporting::ReportBuild b(m_db->db());
            QVERIFY(EntregasPeriodo::porEmpregado(b, f, &l));
        }
        // The order is by matricula and, within Ana, by date: 5 March before 20 March. The 5
        // gloves of 00000099 are absent here as well.
        QCOMPARE(linhas(l, {"Matricula", "Empregado", "Quantidade", "Motivo", "Recibo", "Valor"}),
                 (QStringList{"00000010 Ana Souza 1 Novo R1 2.5", "00000010 Ana Souza 1 Troca R2 2.5",
                              "00000020 Bruno Lima 1 Novo R3 2.5"}));
        QCOMPARE(l.valor(1, "Hora").toTime(), QTime(14, 5));

        // With the waiting lines switched on, the count below covers the statements of both parts.
        f.pendentes = true;
        // Counts the statements of one complete build of both lists as a difference of the
        // connection's counter. A failed build gives -1, which the range check on the first count
        // rejects.
        auto statements = [&] {
            const qint64 antes = db::statementCount(m_db->db());
            reporting::ReportBuild b(m_db->db());
            const bool ok = EntregasPeriodo::porItem(b, f, &l) && EntregasPeriodo::porEmpregado(b, f, &l);
            return ok ? db::statementCount(m_db->db()) - antes : -1;
        };
        // Count with the four employees of the fixture, to be compared with the count after forty
        // more.
        const qint64 poucos = statements();
        QVERIFY(poucos > 0 && poucos <= 10);
        // The matriculas run from 90000000 to 90000039: a 9 and the index padded to seven digits,
        // clear of those of the fixture. The same padded number completes the name, whose prefix
        // the DELETE below uses.
        for (int i = 0; i < 40; ++i)
            QVERIFY(m_db->exec(QStringLiteral("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('9%1', 'Extra %1', 'Alfa')")
                                   .arg(i, 7, 10, QLatin1Char('0'))));
        const qint64 muitos = statements();
        // Deleted before the comparison, because a failing QCOMPARE leaves the function at once
        // and the extra employees would stay for the tests that follow.
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM empregados WHERE Nome LIKE 'Extra %'")));
        QCOMPARE(muitos, poucos);
    }

    // Sorts rows built by hand, without the database: largest quantity first.
    void ordens()
    {
        reporting::Linhas l;
        l.campos = {"Codigo", "Nome", "Quantidade"};
        l.linhas = {{"00000003", "c", 1.0}, {"00000001", "a", 5.0}, {"00000002", "b", 5.0}};
        EntregasPeriodo::ordenaPorQuantidade(&l);
        // The two rows of 5 come before the row of 1 and stand in code order between themselves.
        QCOMPARE(linhas(l, {"Codigo"}), (QStringList{"00000001", "00000002", "00000003"}));
        // Here the higher code has the higher quantity, 9 against 1, so an order by code alone
        // would fail.
        l.linhas = {{"00000003", "c", 9.0}, {"00000001", "a", 1.0}};
        EntregasPeriodo::ordenaPorQuantidade(&l);
        QCOMPARE(linhas(l, {"Codigo"}), (QStringList{"00000003", "00000001"}));
    }

    // The window: the ranked per-item print wins over the grouped one, and its
    // export stays in code order; the grouped print's totals; the grouped export's
    // layout; blank and impossible dates; the employee picker closed.
    void window()
    {
        // Collects the messages the window raises, so that they can be checked through
        // lastMessage().
        test::ScriptedPrompt prompt;
        DeliveriesInPeriodWindow w(m_db->db());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.gerencia->currentText(), QStringLiteral("Todas as gerências"));
        QCOMPARE(w.gerencia->count(), 3); // "all", "Norte", "Turma" ("turma" is the same to the server's DISTINCT)
        // The fixture inserts Sup B first, so Sup A in this place shows that the list does not
        // follow the order of insertion.
        QCOMPARE(w.supervisor->itemText(1), QStringLiteral("Sup A"));
        QCOMPARE(w.setor->itemText(1), QStringLiteral("Obra")); // table order
        QCOMPARE(w.item->edit()->text(), QStringLiteral("Todos"));
        // The dates open up only when the period is ticked, which is checked again after the tick
        // below.
        QVERIFY(!w.data1->isEnabled());
        QVERIFY(!w.contrato->isEnabled());
        QVERIFY(w.pendentes->isChecked());
        if (qEnvironmentVariableIsSet("TAVELMOR_KEEP_REPORTS"))
            w.grab().save(m_tmp.filePath(QStringLiteral("TForm25.png")));

        // Choice 1 is the EPIs, as the codes printed below show; choice 0, used near the end, is
        // the tools.
        w.tipo->escolhe(1);
        w.periodo->setChecked(true);
        QVERIFY(w.data1->isEnabled());
        w.data1->setTexto(QStringLiteral("01/03/2024"));
        w.data2->setTexto(QStringLiteral("31/03/2024"));
        w.pendentes->setChecked(false);
        w.porQuantidade->setChecked(true);
        // Ticking "Destacar empregados" unticks the ranking; tick it again.
        w.destacar->click();
        QVERIFY(w.destacar->isChecked());
        QVERIFY(!w.porQuantidade->isChecked());
        // Both boxes are ticked from here on, the state in which the ranked print has to win over
        // the grouped one.
        w.porQuantidade->setChecked(true);

        bool printed = false;
        QStringList lines = pdfLines(w, QStringLiteral("ranked.pdf"), &printed);
        QVERIFY(printed);
        QString t = lines.join(QLatin1Char('\n'));
        for (const char *s : {"RELATÓRIO DE ENTREGAS NO PERÍODO", "Gerência : Todas as gerências",
                              "Período : 01/03/2024 a 31/03/2024", "Empregado : Todos os Empregados",
                              "Contrato : Todos os contratos", "Todos os itens entregues", "Vl Unitário", "$60.00"})
            QVERIFY2(t.contains(QString::fromUtf8(s)), s);
        // Ranked: 00000003 (60) before 00000001 (3).
        QVERIFY(t.indexOf("00000003 Capacete 60.00 1.00 $60.00") < t.indexOf("00000001 Luva 3.00 2.50 $7.50"));
        // Both have a quantity of 3, so the code decides between them.
        QVERIFY(t.indexOf("00000001 Luva") < t.indexOf("00000077 3.00 0.00 $0.00"));
        // 7.50 + 0 + 60 = 67.50 and the catalogue's 40.00 of boots is not in March.
        QVERIFY2(t.contains(QStringLiteral("Total ") + QString(42, QLatin1Char('.')) + QStringLiteral(" $67.50")), qPrintable(t));

        QVector<sheet::CellRow> book = exporta(w);
        // Twelve rows up to and including the column titles at index 11, then the three items at
        // 12 to 14; no total row follows.
        QCOMPARE(book.size(), 15);
        QCOMPARE(book.value(2).value(0).toString(), QStringLiteral("RELAÇÃO DE ITENS ENTREGUES"));
        QCOMPARE(book.value(4).value(0).toString(), QStringLiteral("Período: 01/03/2024 a 31/03/2024"));
        QCOMPARE(book.value(10).value(0).toString(), QStringLiteral("Filtro: Todos os itens entregues"));
        QCOMPARE(book.value(11).value(0).toString(), QStringLiteral("Código"));
        QCOMPARE(book.value(12), (sheet::CellRow{"00000001", "Luva", 3.0, 2.5, 7.5}));
        // In the ranked print this item came first with its 60; in the export it stands second, by
        // code.
        QCOMPARE(book.value(13).value(0).toString(), QStringLiteral("00000003"));

        // Grouped by employee, ordered by matricula.
        w.porQuantidade->setChecked(false);
        // Highlighting is still ticked, so without the ranking the grouped list is printed. Its
        // totals are 2 x 2.5 = 5 for Ana, 2.5 + 3 x 0 = 2.5 for Bruno and 60 for Davi, together
        // 67.50.
        w.ordem->escolhe(1);
        w.tipo->escolhe(1);
        lines = pdfLines(w, QStringLiteral("grouped.pdf"), &printed);
        QVERIFY(printed);
        t = lines.join(QLatin1Char('\n'));
        for (const char *s : {"Empregado: 00000010 Ana Souza", "Empregado: 00000020 Bruno Lima",
                              "Total para 00000010 $5.00", "Total para 00000020 $2.50",
                              "Total para 00000040 $60.00", "Total geral .................. $67.50", "14:05", "R2"})
            QVERIFY2(t.contains(QString::fromUtf8(s)), s);
        // The heading's filter line has a blank before the colon, unlike the group lines
        // "Empregado: ", so this finds only the heading, which the grouped print must leave out.
        QVERIFY(!t.contains(QStringLiteral("Empregado : ")));

        book = exporta(w);
        QCOMPARE(book.value(11), (sheet::CellRow{"Matricula", "Nome", "Data", "Hora", "Código", "Descrição", "Quantidade",
                                                  "Vl Unitário", "Vl Total", "Motivo", "Recibo"}));
        // Index 12 is Ana's delivery of 5 March, so this is her second one, R2 of 20 March at
        // 14:05.
        const sheet::CellRow &r = book.value(13);
        QCOMPARE(r.value(0).toString(), QStringLiteral("00000010"));
        QCOMPARE(r.value(1).toString(), QStringLiteral("Ana Souza"));
        // A time is stored as a fraction of the day: 14:05 is minute 845 of 1440, about 0.587.
        QCOMPARE(r.value(3).toDouble(), (14 * 60 + 5) / 1440.0);
        QCOMPARE(r.mid(4), (sheet::CellRow{"00000001", "Luva", 1.0, 2.5, 2.5, "Troca", "R2"}));
        // The date is its day serial: 20/03/2024.
        QProcess unzip;
        // The workbook is a zip archive, and the sheet's XML is read directly to see the number
        // stored in the cell. The test therefore needs the unzip program on the machine. Column C
        // is the date, and sheet row 14 is index 13 of the rows read above.
        unzip.start("unzip", {"-p", w.ultimaExportacao().path, "xl/worksheets/sheet1.xml"});
        QVERIFY(unzip.waitForFinished());
        const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY2(xml.contains(QRegularExpression(QStringLiteral("<c r=\"C14\"[^>]*><v>45371</v>"))), qPrintable(xml.left(3000)));

        // An impossible date is refused; blank dates match nothing.
        prompt.messages.clear();
        // February has no 31st, so the print must stop at the date check instead of running with a
        // null date.
        w.data2->setTexto(QStringLiteral("31/02/2024"));
        QVERIFY(!w.imprime());
        QVERIFY(prompt.lastMessage().contains(QStringLiteral("não é uma data válida")));
        w.data1->clear();
        w.data2->clear();
        QVERIFY(!w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Não existe envios de itens\ncom este filtro."));
        QVERIFY(exporta(w).isEmpty());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Não existe envios de itens\ncom este filtro."));

        // The employee picker closed: the filter stays; chosen: his name.
        w.empregado->setCurrentIndex(w.empregado->findText(QStringLiteral("Bruno Lima")));
        // The session already names Ana when the picker is cancelled, so a window that read it
        // regardless of the result would switch from Bruno to her.
        session().MatriculaAtual = QStringLiteral("00000010");
        pickers::setRunner([](QDialog &) { return int(QDialog::Rejected); });
        w.escolheEmpregado();
        QCOMPARE(w.empregado->currentText(), QStringLiteral("Bruno Lima"));
        // Stands in for a user's choice: it leaves the matricula in the session and accepts, and
        // the window has to turn 00000040 into the name Davi Reis.
        pickers::setRunner([](QDialog &) {
            session().MatriculaAtual = QStringLiteral("00000040");
            return int(QDialog::Accepted);
        });
        w.escolheEmpregado();
        QCOMPARE(w.empregado->currentText(), QStringLiteral("Davi Reis"));

        // The item picker closed without a choice leaves the code empty; "T" gives all back.
        pickers::setRunner([](QDialog &) { return int(QDialog::Rejected); });
        w.item->botaoPesquisa()->click();
        // The runner is global, so the default is put back once the last picker has been tried.
        pickers::setRunner({});
        QCOMPARE(w.item->edit()->text(), QString());
        QCOMPARE(w.item->nome()->text(), QString());
        QCOMPARE(w.filtro().codigo, QString());
        w.todosItens->click();
        QCOMPARE(w.item->edit()->text(), QStringLiteral("Todos"));
        QCOMPARE(w.item->nome()->text(), QStringLiteral("Todos os itens"));

        // A typed code is padded and looked up in the chosen kind's catalogue.
        w.item->edit()->setText(QStringLiteral("3"));
        w.item->sai();
        QCOMPARE(w.item->edit()->text(), QStringLiteral("00000003"));
        QCOMPARE(w.item->nome()->text(), QStringLiteral("Capacete"));
        // Code 00000003 exists among the EPIs but not among the tools, where the fixture has only
        // 00000050, so the same text now fails the lookup and is cleared.
        w.tipo->escolhe(0);
        w.item->sai();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Ferramenta não cadastrada!"));
        QCOMPARE(w.item->edit()->text(), QString());

        // "Outro" resets the lists and filters, not the check boxes.
        w.outro->click();
        QCOMPARE(w.empregado->currentText(), QStringLiteral("Todos os Empregados"));
        QCOMPARE(w.item->edit()->text(), QStringLiteral("Todos"));
        // The period tick counts as a filter and goes; the highlighting, ticked since the click
        // near the start, stays.
        QVERIFY(!w.periodo->isChecked());
        QVERIFY(w.destacar->isChecked());
    }

    // Under the shipped skin, which moves a box's title in from its edge, every
    // option box is wide enough for its whole title.
    void titlesUnderSkin()
    {
        // TAVELMOR_BIN_DIR has to name the folder that holds Skins; when it is unset, the path is
        // taken from the current directory.
        QFile qss(QDir(qEnvironmentVariable("TAVELMOR_BIN_DIR")).filePath(QStringLiteral("Skins/MACOS.qss")));
        QVERIFY2(qss.open(QIODevice::ReadOnly), qPrintable(qss.fileName()));
        qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
        {
            // The window is created after the style sheet is set and destroyed at the end of this
            // block, before the sheet is taken away again.
            DeliveriesInPeriodWindow w(m_db->db());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            if (qEnvironmentVariableIsSet("TAVELMOR_KEEP_REPORTS"))
                w.grab().save(m_tmp.filePath(QStringLiteral("TForm25-skin.png")));
            const QList<GrupoOpcoes *> grupos = w.findChildren<GrupoOpcoes *>();
            // Without any box the loop below would pass without having checked anything.
            QVERIFY(!grupos.isEmpty());
            for (GrupoOpcoes *g : grupos) {
                // The option is filled in by hand because QGroupBox keeps its own
                // initStyleOption() protected. The title must be set before asking for the label's
                // rectangle, as the style measures that text.
                QStyleOptionGroupBox opt;
                opt.initFrom(g);
                opt.text = g->title();
                opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
                const QRect r = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
                // right() is the last pixel inside the rectangle, so in a box 200 wide it may be
                // 199 at most.
                QVERIFY2(r.right() < g->width(), qPrintable(g->title()));
            }
        }
        // The sheet applies to the whole application, not just to this window.
        qApp->setStyleSheet(QString());
    }
};

// The tests need real widgets, so this main creates a QApplication. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestDeliveriesInPeriod)
#include "test_deliveriesinperiod.moc"
