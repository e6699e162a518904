// The shared helper routines.
#include "shell/helpers/FileOpener.h"
#include "shell/helpers/Helpers.h"
#include "shell/helpers/OpenQueries.h"
#include "shell/helpers/Program.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

using namespace tav;

namespace {
// Checks the shared helpers for day counts, file sizes, text clean-up, key filtering, random
// number strings, opening files, running programs and closing open queries. Table-driven tests
// take their rows from a _data slot, while the others spell out their cases in sequence. User
// messages are read back from a ScriptedPrompt and opened addresses from the recorder here, so a
// test can compare both what was said and what was passed on. The opener, the program wait limit
// and the list of open queries outlast a single call, so the tests that change them also reset
// them.
class RecordingOpener final : public FileOpener {
public:
    // Set to false by a test to play the case where nothing accepts the file.
    bool answer = true;
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        // Recorded before answering, so a refused opening counts as well.
        opened << url;
        return answer;
    }
};
} // namespace

class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    void diasEntre_data();
    void diasEntre();
    void diasEntreDates();
    void tamanhoArquivo();
    void removeAcentos();
    void removeCaracteresEspeciais_data();
    void removeCaracteresEspeciais();
    void normalizaMatricula_data();
    void normalizaMatricula();
    void filtraTeclaNumerica_data();
    void filtraTeclaNumerica();
    void patrimonioWidths_data();
    void patrimonioWidths();
    void patrimonioNeverAllNines();
    void patrimonioFromParameterRow();
    void execFile();
    void executaPrograma();
    void fechaConsultas();
};

void TestHelpers::diasEntre_data()
{
    // The factors are multiplied before dividing, which keeps the whole-number arithmetic exact:
    // 86400 * 5 / 2 is 216000 seconds, or 2.5 days.
    QTest::addColumn<qint64>("secs");
    QTest::addColumn<int>("expected");
    // Equal moments count as 1, although one second apart gives 0 in the last row: equality is a
    // case of its own, not a result of rounding.
    QTest::newRow("equal") << qint64(0) << 1;
    QTest::newRow("next day") << qint64(86400) << 1;
    QTest::newRow("2.5 days") << qint64(86400 * 5 / 2) << 3;
    QTest::newRow("2.4 days") << qint64(86400 * 24 / 10) << 2;
    QTest::newRow("0.4 days") << qint64(86400 * 4 / 10) << 0;
    // Halves go up: 0.5 gives 1 and 2.5 gives 3. Rounding to the nearest even number would give 0
    // and 2.
    QTest::newRow("half a day") << qint64(43200) << 1;
    QTest::newRow("backwards 2.5 days") << qint64(-86400 * 5 / 2) << 3;
    QTest::newRow("one second") << qint64(1) << 0;
}

void TestHelpers::diasEntre()
{
    QFETCH(qint64, secs);
    QFETCH(int, expected);
    const QDateTime a(QDate(2026, 1, 31), QTime(8, 0));
    QCOMPARE(DiasEntre(a, a.addSecs(secs)), expected);
    // The swapped call must give the same count, as the result has no sign.
    QCOMPARE(DiasEntre(a.addSecs(secs), a), expected);
}

void TestHelpers::diasEntreDates()
{
    // Across a clock change two midnights apart are two days, whatever the zone.
    const QTimeZone sp("America/Sao_Paulo");
    // Where the system has no data for this zone, only these two checks are skipped.
    if (sp.isValid()) {
        const QDateTime a(QDate(2018, 11, 3), QTime(0, 30), sp);
        const QDateTime b(QDate(2018, 11, 5), QTime(0, 30), sp);
        QCOMPARE(DiasEntre(a, b), 2);
        // This is the telling case. The clock went forward on 4 November, so 36 hours by the clock
        // are 35 elapsed: 36 / 24 = 1.5 rounds to 2, but 35 / 24 = 1.46 would round to 1. The pair
        // above gives 2 either way, from 48 or 47 hours.
        QCOMPARE(DiasEntre(a, QDateTime(QDate(2018, 11, 4), QTime(12, 30), sp)), 2);
    }
    QCOMPARE(DiasEntre(QDate(2026, 2, 28), QDate(2026, 2, 28)), 1);
    // February has 28 days in 2026, so the 2nd of March is two days on.
    QCOMPARE(DiasEntre(QDate(2026, 2, 28), QDate(2026, 3, 2)), 2);
    QCOMPARE(DiasEntre(QDate(2026, 3, 2), QDate(2026, 2, 28)), 2);
}

void TestHelpers::tamanhoArquivo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file closes when it goes out of scope, so its full size is on disk before the next step.
    auto write = [&](const QString &name, int bytes) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    };
    // The sizes all differ, so the number returned tells which file was picked.
    write(QStringLiteral("b.txt"), 7);
    write(QStringLiteral("c.txt"), 9);
    write(QStringLiteral(".hidden.txt"), 3);
    write(QStringLiteral("data.bin"), 11);
    QDir(dir.path()).mkdir(QStringLiteral("a.txt")); // a folder that matches first by name
    QCOMPARE(TamanhoArquivo(dir.filePath(QStringLiteral("c.txt"))), qint64(9));
    // Neither the folder a.txt nor the hidden file may be picked, which leaves b.txt with 7 bytes
    // ahead of c.txt with 9.
    QCOMPARE(TamanhoArquivo(dir.filePath(QStringLiteral("*.txt"))), qint64(7));
    QCOMPARE(TamanhoArquivo(dir.filePath(QStringLiteral("data.b?n"))), qint64(11));
    // A hidden file is not found even by its exact name. The answer for no match is -1, which
    // can't be mistaken for a size.
    QCOMPARE(TamanhoArquivo(dir.filePath(QStringLiteral(".hidden.txt"))), qint64(-1));
    QCOMPARE(TamanhoArquivo(dir.filePath(QStringLiteral("a.txt"))), qint64(-1));
    QCOMPARE(TamanhoArquivo(dir.filePath(QStringLiteral("*.none"))), qint64(-1));
    QCOMPARE(TamanhoArquivo(dir.filePath(QStringLiteral("missing/x.txt"))), qint64(-1));
}

void TestHelpers::removeAcentos()
{
    // The ampersand turns into an e as well, and case is kept: Ú gives U and ü gives u.
    QCOMPARE(RemoveAcentos(QStringLiteral("Ação & Cia - São João, ÚNICO Ç ü")),
             QStringLiteral("Acao e Cia - Sao Joao, UNICO C u"));
    // Not in the table: kept.
    QCOMPARE(RemoveAcentos(QStringLiteral("èñ")), QStringLiteral("èñ"));
}

void TestHelpers::removeCaracteresEspeciais_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("messages");
    // A special character is replaced by 0, not dropped, so the length stays: five characters in,
    // five out.
    QTest::newRow("dot and slash") << "A.B/C" << "A0B0C" << 1;
    QTest::newRow("clean") << "AB12" << "AB12" << 0;
    // All 23 characters are replaced, yet the user is told once per call, not once per character.
    QTest::newRow("many, one message") << "~`!@#$%^&*()_+=|\\<>,.?/" << QString(23, QLatin1Char('0')) << 1;
    QTest::newRow("ae letter") << QStringLiteral("1æ2") << "102" << 1;
    QTest::newRow("blank and dash kept") << "A -B" << "A -B" << 0;
    QTest::newRow("empty") << "" << "" << 0;
}

void TestHelpers::removeCaracteresEspeciais()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(int, messages);
    test::ScriptedPrompt prompt;
    QCOMPARE(RemoveCaracteresEspeciais(in), out);
    QCOMPARE(prompt.messages.size(), messages);
    if (messages)
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Foram removidos oa caracteres especiais!"));
    bool changed = false;
    // With false the helper stays silent and reports through the flag instead. The message count
    // compared below is still the one from the first call.
    QCOMPARE(RemoveCaracteresEspeciais(in, false, &changed), out);
    QCOMPARE(changed, messages > 0);
    QCOMPARE(prompt.messages.size(), messages);
}

void TestHelpers::normalizaMatricula_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("messages");
    // The result is eight characters wide, filled with zeros on the left, and letters keep their
    // case.
    QTest::newRow("short") << "42" << "00000042" << 0;
    QTest::newRow("letters stay") << "ab42" << "0000ab42" << 0;
    // 4.2 first becomes 402 and is then padded to 00000402; the replacement also brings its one
    // message.
    QTest::newRow("special first, then padded") << "4.2" << "00000402" << 1;
    QTest::newRow("full") << "12345678" << "12345678" << 0;
    // The outer blanks go before the padding, so only the 7 counts towards the width.
    QTest::newRow("blanks") << " 7 " << "00000007" << 0;
    QTest::newRow("empty is no employee") << "" << "00000000" << 0;
}

void TestHelpers::normalizaMatricula()
{
    QFETCH(QString, typed);
    QFETCH(QString, number);
    QFETCH(int, messages);
    test::ScriptedPrompt prompt;
    QCOMPARE(NormalizaMatricula(typed), number);
    QCOMPARE(prompt.messages.size(), messages);
}

void TestHelpers::filtraTeclaNumerica_data()
{
    // The key is the character just typed and the text is what the field already holds, which
    // matters for the second decimal point.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("decimals");
    QTest::addColumn<QString>("result"); // empty: swallowed
    // Backspace arrives as character 8, and the filter must let it through or the user could not
    // correct the field.
    const QString bs(QChar(8));
    QTest::newRow("dec: second point swallowed") << "." << "1.5" << true << "";
    QTest::newRow("dec: digit passes") << "7" << "1.5" << true << "7";
    QTest::newRow("dec: letter swallowed") << "a" << "1.5" << true << "";
    // The minus passes although the field already holds 1.5: the filter does not look at where the
    // sign would land.
    QTest::newRow("dec: minus passes") << "-" << "1.5" << true << "-";
    QTest::newRow("dec: first point passes") << "." << "15" << true << ".";
    QTest::newRow("dec: backspace passes") << bs << "1.5" << true << bs;
    QTest::newRow("dec: comma swallowed") << "," << "15" << true << "";
    QTest::newRow("int: point swallowed") << "." << "15" << false << "";
    QTest::newRow("int: digit passes") << "0" << "" << false << "0";
    QTest::newRow("int: minus passes") << "-" << "" << false << "-";
    QTest::newRow("int: backspace passes") << bs << "1" << false << bs;
    QTest::newRow("int: letter swallowed") << "x" << "" << false << "";
}

void TestHelpers::filtraTeclaNumerica()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, decimals);
    QFETCH(QString, result);
    const QChar got = FiltraTeclaNumerica(key.at(0), text, decimals);
    // A swallowed key comes back as a null QChar. It is written as an empty string in the table,
    // which has no first character to read.
    QCOMPARE(got, result.isEmpty() ? QChar() : result.at(0));
}

void TestHelpers::patrimonioWidths_data()
{
    // The ends of the valid range, 1 and 18, stand beside the first values outside it, 0 and 19.
    QTest::addColumn<int>("width");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("4") << 4;
    QTest::newRow("18") << 18;
    QTest::newRow("19") << 19;
    QTest::newRow("-1") << -1;
}

void TestHelpers::patrimonioWidths()
{
    QFETCH(int, width);
    // An invalid width must give an empty string on each call. Width 1 is valid but left out of
    // the repeat check, since it can't give more than ten different strings.
    const bool valid = width >= 1 && width <= 18;
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString p = GeraPatrimonioAleatorio(width);
        if (!valid) {
            QVERIFY(p.isEmpty());
            continue;
        }
        QCOMPARE(p.size(), width);
        for (QChar c : p)
            QVERIFY(c.isDigit());
        seen.insert(p);
    }
    // 200 draws of width 4 repeat about twice by chance, and ten repeats come about
    // once in 20,000 runs; a generator seeded on every call repeats nearly every draw.
    if (valid && width >= 4)
        QVERIFY2(seen.size() > 100, "numbers repeat: the generator is not seeded once");
}

void TestHelpers::patrimonioNeverAllNines()
{
    // Width 1 has nine outcomes, 0..8: all come, 9 never.
    QSet<QString> seen;
    // With nine equally likely values, 2000 draws miss one practically never. Nine different
    // strings without a 9 can then only be 0 to 8.
    for (int i = 0; i < 2000; ++i)
        seen.insert(GeraPatrimonioAleatorio(1));
    QCOMPARE(seen.size(), 9);
    QVERIFY(!seen.contains(QStringLiteral("9")));
    // Small values are zero-padded: a generator whose draws are small shows it.
    QRandomGenerator gen(42);
    bool padded = false;
    // About one value in a hundred is below 100 and so starts with 00 at width 4. The fixed seed
    // makes the draws the same in each run, and the loop stops at the first hit.
    for (int i = 0; i < 5000 && !padded; ++i)
        padded = GeraPatrimonioAleatorio(4, &gen).startsWith(QLatin1String("00"));
    QVERIFY(padded);
}

void TestHelpers::patrimonioFromParameterRow()
{
    test::TestDatabase tdb;
    QVERIFY2(tdb.isValid(), qPrintable(tdb.error()));
    // The width comes from this column, so 6 must give six characters.
    QVERIFY(tdb.exec(QStringLiteral("UPDATE numeros SET pattamanho = 6")));
    const QString p = GeraPatrimonioAleatorio(tdb.db());
    QCOMPARE(p.size(), 6);
    // The row is changed between calls, so the helper has to read it anew each time. An empty
    // column and a width out of range both give an empty string.
    QVERIFY(tdb.exec(QStringLiteral("UPDATE numeros SET pattamanho = NULL")));
    QVERIFY(GeraPatrimonioAleatorio(tdb.db()).isEmpty());
    QVERIFY(tdb.exec(QStringLiteral("UPDATE numeros SET pattamanho = 19")));
    QVERIFY(GeraPatrimonioAleatorio(tdb.db()).isEmpty());
}

void TestHelpers::execFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("termo.pdf"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    RecordingOpener opener;
    // The opener is a local object installed by pointer, so it has to be taken out again before
    // this test returns.
    FileOpener::install(&opener);
    test::ScriptedPrompt prompt;

    ExecFile(file);
    QCOMPARE(prompt.messages.size(), 0);
    // value(0) gives an empty address when nothing was opened, so the comparison fails cleanly
    // instead of reading past the list.
    QCOMPARE(opener.opened.value(0), QUrl::fromLocalFile(file));

    // A missing file in an existing folder and a missing folder have different messages, and
    // neither path reaches the opener.
    ExecFile(dir.filePath(QStringLiteral("outro.pdf")));
    QCOMPARE(prompt.lastMessage(), QStringLiteral("O arquivo especificado não foi encontrado."));
    ExecFile(dir.filePath(QStringLiteral("nada/outro.pdf")));
    QCOMPARE(prompt.lastMessage(), QStringLiteral("O caminho especificado não foi encontrado."));
    opener.answer = false;
    ExecFile(file);
    QCOMPARE(prompt.lastMessage(), QStringLiteral("Não há nenhum aplicativo associado à esta extensão."));
    QCOMPARE(prompt.messages.size(), 3);
    // A folder and an address go to the opener as they are.
    opener.answer = true;
    ExecFile(dir.path());
    ExecFile(QStringLiteral("https://example.org/ca?x=1"));
    // The four are the file, the same file refused, the folder and the address; the two missing
    // paths are not among them.
    QCOMPARE(opener.opened.size(), 4);
    QCOMPARE(opener.opened.last(), QUrl(QStringLiteral("https://example.org/ca?x=1")));
    QCOMPARE(prompt.messages.size(), 3);
    FileOpener::install(nullptr);
}

void TestHelpers::executaPrograma()
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("ran"));
    // Arguments reach the program as given: no shell sees them.
    ProgramRun r = ExecutaPrograma(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), QStringLiteral("echo \"$1\" > \"$2\"; exit 3"),
                                    QStringLiteral("sh"), QStringLiteral("a b; rm -rf x"), marker},
                                   true);
    // After the -c script, sh becomes $0, the text with the semicolon $1 and the marker path $2.
    // The program starts and ends normally, but exit code 3 means it did not succeed.
    QVERIFY(r.started);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 3);
    QVERIFY(!r.succeeded());
    QFile m(marker);
    QVERIFY(m.open(QIODevice::ReadOnly));
    // The argument arrives whole, blank and semicolon included; the line end is added by echo.
    QCOMPARE(m.readAll(), QByteArray("a b; rm -rf x\n"));

    r = ExecutaPrograma(QStringLiteral("/bin/true"), {}, true);
    QVERIFY(r.succeeded());

    r = ExecutaPrograma(dir.filePath(QStringLiteral("missing-program")), {}, true);
    QVERIFY(!r.started);
    // Without waiting there is no exit code to look at, so started alone must tell a missing
    // program from a running one.
    QVERIFY(!ExecutaPrograma(dir.filePath(QStringLiteral("missing-program")), {}, false).started);
    QVERIFY(ExecutaPrograma(QStringLiteral("/bin/true"), {}, false).started);

    // A program that never ends is stopped at the wait limit.
    setProgramWaitLimit(300);
    QElapsedTimer t;
    t.start();
    r = ExecutaPrograma(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, true);
    // Reset before the checks, because a failing check leaves the test at once and the short limit
    // would stay in force for later calls.
    setProgramWaitLimit(-1);
    QVERIFY(r.started);
    QVERIFY(!r.finished);
    QVERIFY(!r.succeeded());
    // Ten seconds lie well below the 30 the program would sleep, so a pass means that the wait was
    // cut short, even on a slow machine.
    QVERIFY(t.elapsed() < 10000);
}

void TestHelpers::fechaConsultas()
{
    QStringList closed;
    auto *a = new QObject;
    auto *b = new QObject;
    auto *c = new QObject;
    OpenQueries::add(a, [&] { closed << "a"; });
    // One closer that throws must not keep the later ones from running: c is still expected, and
    // in the order of registration.
    OpenQueries::add(b, [&] { closed << "b"; throw std::runtime_error("fails"); });
    OpenQueries::add(c, [&] { closed << "c"; });
    QCOMPARE(OpenQueries::count(), 3);
    FechaConsultas();
    QCOMPARE(closed, QStringList({"a", "b", "c"}));

    // A closed window's queries go with it.
    delete b;
    // An entry can go in two ways, by deleting its owner, as with b, or by removing it, as with c.
    OpenQueries::remove(c);
    closed.clear();
    FechaConsultas();
    QCOMPARE(closed, QStringList({"a"}));
    // Closing does not take the entry out: a was closed twice and is still registered.
    QCOMPARE(OpenQueries::count(), 1);
    delete a;
    delete c;
    // The closers refer to the local list of names, so none may remain registered when the test
    // returns.
    QCOMPARE(OpenQueries::count(), 0);
}

// Creates only a QCoreApplication, so these tests run without a display and must not make widgets.
QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
