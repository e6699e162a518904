// Fixed formats, the keyboard rule and the Portuguese dialog texts.
#include "shell/formats/DialogTexts.h"
#include "shell/formats/Formats.h"
#include "shell/formats/KeyboardFilter.h"
#include "shell/formats/WheelGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QVBoxLayout>
#include <functional>

using namespace tav;
using namespace Qt::StringLiterals;

namespace {
// The locale's time part as the machine had it before the program started.
bool g_timeWasSet = false;
// Kept beside g_timeWasSet because an unset variable and one set to nothing compare equal as byte
// arrays; only the flag tells them apart.
QByteArray g_time;
} // namespace

// Drives the formats, the keyboard and wheel rules and the dialog texts, mostly through real
// widgets and simulated input. main saves LC_TIME and builds the application, then initTestCase
// sets the locale and installs the rules once for the whole run; the later slots depend on that
// shared state. Slots that open a modal box queue a zero timer first, because the prompt call
// blocks and only code running in the box's own event loop can answer it.
class TestFormats : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A machine whose locale writes numbers the other way round.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Has to come after setDefault, or the German locale would be the one left in force.
        // numberOutputAndLocale later checks that the decimal separator is a point.
        fmt::applyProgramFormats();
        KeyboardFilter::install();
        WheelGuard::install();
        dialogs::install();
    }

    // Writing pads day and month to two digits, while reading also takes them unpadded. A null
    // date writes as empty text; an impossible day or a year-first text reads as an invalid QDate.
    void dates()
    {
        QCOMPARE(fmt::date(QDate(2023, 2, 3)), u"03/02/2023"_s);
        QCOMPARE(fmt::date(QDate()), QString());
        QCOMPARE(fmt::parseDate(u"3/2/2023"_s), QDate(2023, 2, 3));
        QCOMPARE(fmt::parseDate(u"31/12/2024"_s), QDate(2024, 12, 31));
        QVERIFY(!fmt::parseDate(u"31/02/2024"_s).isValid());
        QVERIFY(!fmt::parseDate(u"2024-12-31"_s).isValid());
        // Seconds are cut off, not rounded: 07:05:59 shows as 07:05.
        QCOMPARE(fmt::time(QTime(7, 5, 59)), u"07:05"_s);
        QCOMPARE(fmt::parseTime(u"7:05"_s), QTime(7, 5));
        QCOMPARE(fmt::dateTime(QDateTime(QDate(2023, 2, 3), QTime(14, 30))), u"03/02/2023 14:30"_s);
    }

    // A comma is refused both as decimal sign and as thousands mark, so 2,5 can never be taken for
    // 25. Blanks around the number are ignored. Unlike fieldrules::readNumber, parseNumber reports
    // empty text as a failure.
    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal point") << "2.5" << true << 2.5;
        QTest::newRow("comma refused") << "2,5" << false << 0.0;
        QTest::newRow("thousands refused") << "1,234.5" << false << 0.0;
        QTest::newRow("integer") << " 12 " << true << 12.0;
        QTest::newRow("negative") << "-0.25" << true << -0.25;
        QTest::newRow("empty") << "" << false << 0.0;
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // Starts as the opposite of the expected answer, so the test also fails if parseNumber
        // leaves the flag unwritten.
        bool good = !ok;
        QCOMPARE(fmt::parseNumber(text, &good), value);
        QCOMPARE(good, ok);
    }

    // Money and quantities as every grid and label shows them, and as a field the clerk
    // types over is filled (no thousands, so that it reads back).
    void numberOutput_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("thousands");
        QTest::addColumn<QString>("shown");
        QTest::newRow("money, millions") << 9999999.99 << 2 << true << "9,999,999.99";
        QTest::newRow("money, thousands") << 1293.0 << 2 << true << "1,293.00";
        QTest::newRow("quantity under a thousand") << 45.9 << 2 << true << "45.90";
        QTest::newRow("quantity zero") << 0.0 << 2 << true << "0.00";
        QTest::newRow("negative") << -1234.5 << 2 << true << "-1,234.50";
        QTest::newRow("whole count") << 123456.0 << 0 << true << "123,456";
        QTest::newRow("three decimals") << 1234.5 << 3 << true << "1,234.500";
        QTest::newRow("typed over, money") << 25.5 << 2 << false << "25.50";
        // With thousands marks this would be 1,234,567.50, which parseNumber refuses when the
        // field is read back.
        QTest::newRow("typed over, thousands left out") << 1234567.5 << 2 << false << "1234567.50";
    }
    void numberOutput()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(bool, thousands);
        QFETCH(QString, shown);
        QCOMPARE(fmt::number(value, decimals, thousands), shown);
        if (!thousands) { // what fills a field reads back as the same number
            bool ok = false;
            QCOMPARE(fmt::parseNumber(shown, &ok), value);
            QVERIFY(ok);
        }
    }

    // The defaults are two decimals with thousands marks, so 1234567.891 is shown as 1,234,567.89.
    // The spin box is a plain Qt one and takes its decimal sign from the default locale, so its
    // 2.50 shows that the program's formats reach widgets that never call fmt.
    void numberOutputAndLocale()
    {
        QCOMPARE(fmt::number(1234567.891), u"1,234,567.89"_s);
        QCOMPARE(fmt::number(2.5, 3, false), u"2.500"_s);
        QCOMPARE(QLocale().decimalPoint(), u"."_s);
        QDoubleSpinBox spin;
        spin.setDecimals(2);
        spin.setValue(2.5);
        QCOMPARE(spin.text(), u"2.50"_s);
    }

    void names()
    {
        const QStringList shortDays{u"Seg"_s, u"Ter"_s, u"Qua"_s, u"Qui"_s, u"Sex"_s, u"Sab"_s, u"Dom"_s};
        const QStringList longDays{u"Segunda"_s, u"Terça"_s, u"Quarta"_s, u"Quinta"_s, u"Sexta"_s, u"Sábado"_s, u"Domingo"_s};
        // Days are numbered as QDate::dayOfWeek numbers them, Monday 1 to Sunday 7, hence the d -
        // 1 into lists that begin with Monday.
        for (int d = 1; d <= 7; ++d) {
            QCOMPARE(fmt::shortDayName(d), shortDays[d - 1]);
            QCOMPARE(fmt::longDayName(d), longDays[d - 1]);
        }
        QCOMPARE(fmt::shortDayName(QDate(2023, 2, 5).dayOfWeek()), u"Dom"_s); // a Sunday
        QCOMPARE(fmt::shortMonthName(9), u"Set"_s);
        QCOMPARE(fmt::longMonthName(3), u"Março"_s);
        QCOMPARE(fmt::longMonthName(12), u"Dezembro"_s);
        // A month past 12 gives an empty name; it does not wrap round to January.
        QVERIFY(fmt::longMonthName(13).isEmpty());
    }

    // Each entry as "first-last HEADING", month 0 (the base's) first.
    void monthWindows_data()
    {
        QTest::addColumn<QDate>("base");
        QTest::addColumn<QStringList>("windows");
        // Counting back from the 31st passes months that have no such day. Each window must still
        // run from the 1st to the true end of its month, as 01/02/2024-29/02/2024 does here, and
        // no month may be skipped or come twice.
        QTest::newRow("31 March of a leap year")
            << QDate(2024, 3, 31)
            << QStringList{u"01/03/2024-31/03/2024 MAR/2024"_s, u"01/02/2024-29/02/2024 FEV/2024"_s,
                           u"01/01/2024-31/01/2024 JAN/2024"_s, u"01/12/2023-31/12/2023 DEZ/2023"_s,
                           u"01/11/2023-30/11/2023 NOV/2023"_s, u"01/10/2023-31/10/2023 OUT/2023"_s,
                           u"01/09/2023-30/09/2023 SET/2023"_s};
        QTest::newRow("leap February as base")
            << QDate(2024, 2, 29)
            << QStringList{u"01/02/2024-29/02/2024 FEV/2024"_s, u"01/01/2024-31/01/2024 JAN/2024"_s,
                           u"01/12/2023-31/12/2023 DEZ/2023"_s, u"01/11/2023-30/11/2023 NOV/2023"_s,
                           u"01/10/2023-31/10/2023 OUT/2023"_s, u"01/09/2023-30/09/2023 SET/2023"_s,
                           u"01/08/2023-31/08/2023 AGO/2023"_s};
        // Six months back from August is February, which in 2023 ends on the 28th.
        QTest::newRow("month end reaching a common February")
            << QDate(2023, 8, 31)
            << QStringList{u"01/08/2023-31/08/2023 AGO/2023"_s, u"01/07/2023-31/07/2023 JUL/2023"_s,
                           u"01/06/2023-30/06/2023 JUN/2023"_s, u"01/05/2023-31/05/2023 MAI/2023"_s,
                           u"01/04/2023-30/04/2023 ABR/2023"_s, u"01/03/2023-31/03/2023 MAR/2023"_s,
                           u"01/02/2023-28/02/2023 FEV/2023"_s};
        // The year changes right after the base month, so the second heading must read DEZ/2024.
        QTest::newRow("January: the year before")
            << QDate(2025, 1, 1)
            << QStringList{u"01/01/2025-31/01/2025 JAN/2025"_s, u"01/12/2024-31/12/2024 DEZ/2024"_s,
                           u"01/11/2024-30/11/2024 NOV/2024"_s, u"01/10/2024-31/10/2024 OUT/2024"_s,
                           u"01/09/2024-30/09/2024 SET/2024"_s, u"01/08/2024-31/08/2024 AGO/2024"_s,
                           u"01/07/2024-31/07/2024 JUL/2024"_s};
        // A null base gives an empty list, not seven blank windows.
        QTest::newRow("no base") << QDate() << QStringList{};
    }
    void monthWindows()
    {
        QFETCH(QDate, base);
        QStringList got;
        // Joins both dates and the heading into one text, so that a single list comparison checks
        // contents, order and number of windows.
        for (const fmt::MonthWindow &w : fmt::monthWindows(base))
            got << fmt::date(w.first) + u'-' + fmt::date(w.last) + u' ' + w.heading;
        // QTEST compares with the current row's column of that name, so windows needs no QFETCH.
        QTEST(got, "windows");
    }

    // One window holds each kind of field, and the focus is walked through them from top to
    // bottom. Many steps start where the one before left the focus, so a widget added or a key
    // press removed in the middle changes what the later checks must expect.
    void keyboardRule()
    {
        QWidget w;
        auto *lay = new QVBoxLayout(&w);
        auto *e1 = new QLineEdit;
        auto *e2 = new QLineEdit;
        auto *memo = new QPlainTextEdit;
        auto *button = new QPushButton(u"Grava"_s);
        auto *combo = new QComboBox;
        combo->addItems({u"um"_s, u"dois"_s, u"três"_s});
        auto *e3 = new QLineEdit;
        auto *list = new QListWidget;
        list->addItems({u"a"_s, u"b"_s, u"c"_s});
        list->setCurrentRow(0);
        auto *grid = new QTableWidget(3, 3);
        // The list and the grid both start at their first entry, so that one Down must land on row
        // 1 and one Enter in column 1.
        grid->setCurrentCell(0, 0);
        auto *e4 = new QLineEdit;
        // The order of this list is also the tab order, which is what Enter, Down and Up follow.
        for (QWidget *x : QList<QWidget *>{e1, e2, memo, button, combo, e3, list, grid, e4})
            lay->addWidget(x);
        w.show();
        QApplication::setActiveWindow(&w);
        // Only an active window has a focus widget; without this wait press could be given a null
        // one.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The target is looked up at every press, so a key goes to wherever the previous one moved
        // the focus.
        auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

        // Edit: Enter and Down move on, Up moves back.
        e1->setFocus();
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e2);
        press(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), e1);
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), e2);
        press(Qt::Key_Enter); // the keypad's Enter too
        QCOMPARE(QApplication::focusWidget(), memo);

        // Memo: Enter starts a new line, arrows stay inside.
        QTest::keyClicks(memo, u"linha"_s);
        press(Qt::Key_Return);
        QTest::keyClicks(memo, u"dois"_s);
        QCOMPARE(memo->toPlainText(), u"linha\ndois"_s);
        // The cursor is on the second line, so Up has a line to go to inside the memo and must not
        // move the focus.
        press(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), memo);
        // Tab leaves it, as from any field; nothing is typed into it.
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
        QCOMPARE(memo->toPlainText(), u"linha\ndois"_s);

        // Button: Enter moves on without pressing it; Space presses it.
        button->setFocus();
        // Set up before Return is sent, so the single click counted after Space also proves that
        // Return clicked nothing.
        QSignalSpy clicked(button, &QPushButton::clicked);
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), combo);
        button->setFocus();
        press(Qt::Key_Space);
        QTRY_COMPARE(clicked.count(), 1);
        QCOMPARE(QApplication::focusWidget(), button);
        // Gives a late second click time to arrive; it would make the count 2.
        QTest::qWait(50);
        QCOMPARE(clicked.count(), 1);

        // Combo box: Down moves the selection, Enter moves on.
        combo->setFocus();
        combo->setCurrentIndex(0);
        press(Qt::Key_Down);
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), combo);
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e3);

        // List box: Down moves the selection, Enter moves on.
        list->setFocus();
        press(Qt::Key_Down);
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(QApplication::focusWidget(), list);
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), grid);

        // Grid: Enter acts as Tab there; arrows keep their meaning.
        press(Qt::Key_Return);
        // Acting as Tab inside the grid means going to the next cell: the focus stays and the
        // column goes from 0 to 1.
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->currentColumn(), 1);
        press(Qt::Key_Down);
        QCOMPARE(grid->currentRow(), 1);
        QCOMPARE(QApplication::focusWidget(), grid);

        // With Shift or Control the keys are left alone.
        e1->setFocus();
        // Plain Return moved from e1 to e2 at the start, so staying on e1 here is due to the
        // modifier.
        QTest::keyClick(e1, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), e1);
    }

    // The glyph buttons beside a field are clicked, never Enter or Tab stops; a caption
    // that only looks alike ("Tudo", a checkable "T") stays one.
    void sideButtonsAreNoStops_data()
    {
        // The tool column picks QToolButton or QPushButton, marked sets the tavSideButton
        // property, and stop tells whether Enter from the field before lands on the button.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("tool");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("stop");
        QTest::newRow("look-up ...") << "..." << false << false << false << false;
        QTest::newRow("tool button ...") << "..." << true << false << false << false;
        QTest::newRow("code change T") << "T" << false << false << false << false;
        QTest::newRow("clear X") << "X" << true << false << false << false;
        QTest::newRow("mail @") << "@" << true << false << false << false;
        QTest::newRow("search ?") << "?" << false << false << false << false;
        // This caption is an ordinary word, so it is the property alone that takes the button out
        // of the focus order.
        QTest::newRow("marked Cadastro") << "Cadastro" << false << false << true << false;
        QTest::newRow("revalidate R") << "R" << false << false << false << false;
        QTest::newRow("Grava") << "Grava" << false << false << false << true;
        // One character is not enough to make a side button: this caption keeps its stop.
        QTest::newRow("navigator <") << "<" << false << false << false << true;
        QTest::newRow("checkable T") << "T" << true << true << false << true;
    }
    // The button sits between two fields in the tab order. Enter from the first field must reach
    // the button when it is a stop and the second field when it is not; in the latter case Tab is
    // tried too, and a mouse click must still work.
    void sideButtonsAreNoStops()
    {
        QFETCH(QString, caption);
        QFETCH(bool, tool);
        QFETCH(bool, checkable);
        QFETCH(bool, marked);
        QFETCH(bool, stop);
        QWidget w;
        auto *lay = new QGridLayout(&w);
        auto *code = new QLineEdit;
        QAbstractButton *side = nullptr;
        if (tool)
            side = new QToolButton;
        else
            side = new QPushButton;
        side->setText(caption);
        side->setCheckable(checkable);
        // Both button classes get the same focus policy, so a skipped button is skipped by the
        // rule and not by its class's own default.
        side->setFocusPolicy(Qt::StrongFocus);
        if (marked)
            side->setProperty("tavSideButton", true);
        auto *name = new QLineEdit;
        lay->addWidget(code, 0, 0);
        lay->addWidget(side, 0, 1);
        lay->addWidget(name, 1, 0);
        QSignalSpy clicked(side, &QAbstractButton::clicked);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), code); // the window's first field
        QTest::keyClick(code, Qt::Key_Return);
        // The cast gives both branches a common pointer type, since a button and a line edit have
        // none of their own.
        QCOMPARE(QApplication::focusWidget(), stop ? static_cast<QWidget *>(side) : name);
        if (!stop) {
            // A blank typed next lands in the field, and the button is not pressed.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            // The spy has listened since before the window was shown, so zero covers the Return as
            // well as the blank.
            QCOMPARE(clicked.count(), 0);
            code->setFocus();
            QTest::keyClick(code, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), name);
            QTest::mouseClick(side, Qt::LeftButton);
            QCOMPARE(clicked.count(), 1); // still a button for the mouse
        }
    }

    // A window shown with nothing focused takes the focus on its first field; one that
    // chose its field keeps it.
    void windowOpensOnItsFirstField_data()
    {
        QTest::addColumn<bool>("chooses");
        QTest::addColumn<bool>("pages");
        QTest::newRow("nothing chosen") << false << false;
        QTest::newRow("a field chosen") << true << false;
        QTest::newRow("a page control first") << false << true;
    }
    // The window is filled with widgets that must not count as its first field, followed by two
    // that may. In the chooses row the second of these asks for the focus before the window is
    // shown; in the pages row a tab control stands ahead of them all.
    void windowOpensOnItsFirstField()
    {
        QFETCH(bool, chooses);
        QFETCH(bool, pages);
        QWidget w;
        auto *lay = new QVBoxLayout(&w);
        auto *heading = new QLabel(u"CADASTRO"_s);
        QLineEdit *inPage = nullptr;
        if (pages) {
            // Its tabs are no field: the first field is on its page.
            auto *tabs = new QTabWidget;
            auto *page = new QWidget;
            auto *pl = new QVBoxLayout(page);
            inPage = new QLineEdit;
            pl->addWidget(inPage);
            tabs->addTab(page, u"Cadastro"_s);
            tabs->addTab(new QWidget, u"Lista"_s);
            lay->addWidget(tabs);
            tabs->setFocus(); // as a page control shown on its first page leaves it
        }
        // The button and the read-only, hidden and disabled edits all come before the first field
        // a clerk can type in, so the rule has to pass over each of them.
        auto *novo = new QPushButton(u"Novo"_s);
        auto *shown = new QLineEdit;
        shown->setReadOnly(true);
        auto *hidden = new QLineEdit;
        hidden->hide();
        auto *off = new QLineEdit;
        off->setEnabled(false);
        auto *first = new QLineEdit;
        auto *second = new QLineEdit;
        for (QWidget *x : QList<QWidget *>{heading, novo, shown, hidden, off, first, second})
            lay->addWidget(x);
        // Qt remembers a focus asked for before the window is shown and gives it once the window
        // is active.
        if (chooses)
            second->setFocus();
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The field on the page wins when there are pages, then the chosen field, then the first
        // usable one.
        QCOMPARE(QApplication::focusWidget(), pages ? inPage : chooses ? second : first);
        if (pages)
            return;

        // The same rule for a window put inside another one (the main window's panel).
        QWidget holder;
        // The holder is already shown and active before the inner widget exists. Showing a child
        // activates no window, so the rule is called by hand below.
        holder.show();
        QApplication::setActiveWindow(&holder);
        QVERIFY(QTest::qWaitForWindowActive(&holder));
        auto *inner = new QWidget(&holder);
        auto *il = new QVBoxLayout(inner);
        auto *a = new QLineEdit;
        auto *b = new QLineEdit;
        il->addWidget(a);
        il->addWidget(b);
        if (chooses)
            b->setFocus();
        inner->show();
        // Called after show, when an inner field that asked for the focus already has it; the call
        // must then leave it there.
        KeyboardFilter::focusFirstField(inner);
        QCOMPARE(QApplication::focusWidget(), chooses ? b : a);
    }

    // A wheel turns a combo, spin or date box only while it has the focus; passing under
    // the pointer it neither takes the focus nor changes.
    void wheelTurnsOnlyTheFocusedBox_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("focused");
        // Three kinds, each without and with the focus, give six rows.
        for (int k = 0; k < 3; ++k) {
            const char *name = k == 0 ? "combo" : k == 1 ? "spin" : "date";
            QTest::newRow(qPrintable(QString::fromLatin1(name) + u" under the pointer"_s)) << k << false;
            QTest::newRow(qPrintable(QString::fromLatin1(name) + u" focused"_s)) << k << true;
        }
    }
    // Builds one box of the given kind under a plain field, puts the focus on one of the two and
    // sends a single wheel step to the box. The value may change only if the box had the focus,
    // and the focus must stay where it was in either case.
    void wheelTurnsOnlyTheFocusedBox()
    {
        QFETCH(int, kind);
        QFETCH(bool, focused);
        QWidget w;
        auto *lay = new QVBoxLayout(&w);
        auto *field = new QLineEdit;
        QWidget *box = nullptr;
        // Reads the box's value as text, so that the checks below are the same for all three
        // kinds.
        std::function<QString()> value;
        if (kind == 0) {
            auto *c = new QComboBox;
            c->addItems({u"um"_s, u"dois"_s, u"três"_s});
            // The middle entry leaves room for a step in either direction, so an unchanged index
            // cannot come from being at an end.
            c->setCurrentIndex(1);
            box = c;
            value = [c] { return c->currentText(); };
        } else if (kind == 1) {
            auto *sp = new QSpinBox;
            sp->setValue(5);
            box = sp;
            value = [sp] { return QString::number(sp->value()); };
        } else {
            auto *d = new QDateEdit(QDate(2024, 3, 10));
            box = d;
            value = [d] { return d->date().toString(Qt::ISODate); };
        }
        lay->addWidget(field);
        lay->addWidget(box);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Qt gives such boxes wheel focus by default, with which a wheel over the box would first
        // take the focus and then turn it. By now the guard must have changed that.
        QVERIFY(box->focusPolicy() != Qt::WheelFocus);
        (focused ? box : static_cast<QWidget *>(field))->setFocus();
        const QString before = value();
        const QPointF at = QPointF(box->rect().center());
        // An angle of -120 is one notch of a common wheel, turned towards the user; it takes the
        // focused spin box from 5 to 4.
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent delivers straight to the box and returns when it is handled, so the mouse
        // pointer's real place does not matter and no wait is needed.
        QApplication::sendEvent(box, &wheel);
        // Checks both directions at once: a focused box has to change and an unfocused one has to
        // stay.
        QCOMPARE(value() != before, focused);
        QCOMPARE(QApplication::focusWidget(), focused ? box : static_cast<QWidget *>(field));
    }

    // Message boxes and text prompts keep Enter for their default button.
    void keyboardRuleLeavesBoxesAlone()
    {
        // If Enter only moved the focus here, as it does in a window, the box would stay open and
        // the prompt call would not return.
        dialogs::PortuguesePrompt prompt;
        // Both defaults are tried, so an Enter that gave the same answer each time would fail one
        // of the turns.
        for (const Prompt::Button def : {Prompt::Yes, Prompt::No}) {
            QTimer::singleShot(0, [] {
                QWidget *box = QApplication::activeModalWidget();
                QVERIFY(box);
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            });
            QCOMPARE(prompt.question(u"Confirma?"_s, Prompt::Yes | Prompt::No, def, QString()), def);
        }
        // Queued before getText for the same reason; the text goes into the focused field and
        // Enter must accept it.
        QTimer::singleShot(0, [] {
            QWidget *box = QApplication::activeModalWidget();
            QVERIFY(box && box->focusWidget());
            QTest::keyClicks(box->focusWidget(), u"abc"_s);
            QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        });
        QString typed;
        QVERIFY(prompt.getText(u"Senha"_s, u"Senha:"_s, &typed, false));
        QCOMPARE(typed, u"abc"_s);
    }

    // The list of a file dialog: Portuguese dates and folder kind, the program's
    // decimal point in sizes, and the environment left as the machine had it.
    void fileListCells()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile f(dir.filePath(u"nota.pdf"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 1536 bytes are one and a half times 1024, which gives the 1.50 KiB expected below.
        f.write(QByteArray(1536, 'x'));
        f.flush(); // a later write would set the time again
        QVERIFY(f.setFileTime(QDateTime(QDate(2026, 2, 17), QTime(11, 57)), QFileDevice::FileModificationTime));
        f.close();
        QVERIFY(QDir(dir.path()).mkdir(u"pasta"_s));
        QFileSystemModel model;
        const QModelIndex root = model.setRootPath(dir.path());
        // QFileSystemModel reads the folder in the background, so the rows are waited for; the
        // size is waited for in the same way.
        QTRY_COMPARE(model.rowCount(root), 2);
        const QModelIndex file = model.index(f.fileName());
        const QModelIndex folder = model.index(dir.filePath(u"pasta"_s));
        QTRY_COMPARE(file.siblingAtColumn(1).data().toString(), u"1.50 KiB"_s);
        // The model's columns are name, size, kind and date, counted from 0.
        QCOMPARE(file.siblingAtColumn(3).data().toString(), u"17/02/2026 11:57"_s);
        QCOMPARE(folder.siblingAtColumn(2).data().toString(), u"Pasta"_s);
        // Compares with what main saved before PortugueseDates was made. Both the flag and the
        // value are needed, since a variable left set but empty would pass the second check on a
        // machine that had none.
        QCOMPARE(qEnvironmentVariableIsSet("LC_TIME"), g_timeWasSet);
        QCOMPARE(qgetenv("LC_TIME"), g_time);
        QCOMPARE(fmt::parseNumber(u"1.5"_s), 1.5);
    }

    void dialogTexts()
    {
        // Checked first so that a missing translation file is reported by its path, and not as a
        // wrong caption on Fechar or Salvar further down.
        QVERIFY2(QFile::exists(dialogs::qtTranslationFile()), qPrintable(dialogs::qtTranslationFile()));
        // The ampersand marks the shortcut letter and is part of the text compared.
        const QList<QPair<QMessageBox::StandardButton, QString>> buttons = {
            {QMessageBox::Yes, u"&Sim"_s}, {QMessageBox::No, u"&Não"_s}, {QMessageBox::Ok, u"OK"_s},
            {QMessageBox::Cancel, u"Cancelar"_s}, {QMessageBox::Help, u"&Ajuda"_s},
            {QMessageBox::Abort, u"&Abortar"_s}, {QMessageBox::Retry, u"&Repetir"_s},
            {QMessageBox::Ignore, u"&Ignorar"_s}, {QMessageBox::NoToAll, u"N&ao para Tudo"_s},
            {QMessageBox::YesToAll, u"Sim para &Tudo"_s},
        };
        QMessageBox box;
        for (const auto &[b, expected] : buttons)
            box.addButton(b);
        for (const auto &[b, expected] : buttons)
            QCOMPARE(box.button(b)->text(), expected);
        // Qt's own pt_BR translation covers the others.
        QDialogButtonBox other(QDialogButtonBox::Close | QDialogButtonBox::Save);
        QCOMPARE(other.button(QDialogButtonBox::Close)->text(), u"Fechar"_s);
        QCOMPARE(other.button(QDialogButtonBox::Save)->text(), u"Salvar"_s);

        QCOMPARE(dialogs::text(dialogs::Text::TitleWarning), u"Atenção"_s);
        QCOMPARE(dialogs::text(dialogs::Text::TitleError), u"Erro"_s);
        QCOMPARE(dialogs::text(dialogs::Text::TitleInformation), u"Informação"_s);
        QCOMPARE(dialogs::text(dialogs::Text::TitleConfirmation), u"Confirmação"_s);
        QCOMPARE(dialogs::text(dialogs::Text::HelpCaption), u"Ajuda"_s);
        QCOMPARE(dialogs::text(dialogs::Text::All), u"&Tudo"_s);
    }

    // For each box the answer lambda is called first and the prompt second. The queued code copies
    // the title and button texts while the box is open, and the checks after the prompt returns
    // read those copies.
    void promptTitles()
    {
        dialogs::PortuguesePrompt prompt;
        QString title;
        QStringList texts;
        auto answer = [&](QMessageBox::StandardButton which) {
            // The timer fires after answer has returned, so which is captured by value; title and
            // texts live in the test slot and can be taken by reference.
            QTimer::singleShot(0, [&, which] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QVERIFY(box);
                title = box->windowTitle();
                texts.clear();
                for (QAbstractButton *b : box->buttons())
                    texts << b->text();
                // Button order depends on the platform's style, so the captions are sorted before
                // they are compared.
                texts.sort();
                // Comes last because the click closes the box and lets the blocked prompt call
                // return.
                box->button(which)->click();
            });
        };
        answer(QMessageBox::No);
        QCOMPARE(prompt.question(u"Deseja realmente encerrar o sistema ?"_s, Prompt::Yes | Prompt::No,
                                 Prompt::No, QString()),
                 Prompt::No);
        QCOMPARE(title, u"Confirmação"_s);
        QCOMPARE(texts, QStringList({u"&Não"_s, u"&Sim"_s}));
        const QList<QPair<Prompt::Kind, QString>> kinds = {{Prompt::Kind::Information, u"Informação"_s},
                                                          {Prompt::Kind::Warning, u"Atenção"_s},
                                                          {Prompt::Kind::Error, u"Erro"_s}};
        // The title passed is empty, so the box takes the one that belongs to its kind;
        // boxesFitTheirTitle covers a title given by the caller.
        for (const auto &[kind, expected] : kinds) {
            answer(QMessageBox::Ok);
            prompt.message(kind, u"x"_s, QString());
            QCOMPARE(title, expected);
            QCOMPARE(texts, QStringList{u"OK"_s});
        }
    }

    // Every box is wide enough for its title bar: the title, the program's name the
    // platform adds after it, in a bold title font, and the bar's icon and buttons.
    void boxesFitTheirTitle_data()
    {
        // which picks the prompt call in the switch below. Only kind 3 passes the title on; for
        // the others it is the text the prompt must choose by itself.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("title");
        QTest::newRow("warning") << 0 << u"Atenção"_s;
        QTest::newRow("error with detail") << 1 << u"Erro"_s;
        QTest::newRow("question") << 2 << u"Confirmação"_s;
        QTest::newRow("title of its own") << 3 << u"Itens irrecuperáveis"_s;
        // Wider than the screen: the box stops at the screen's width.
        QTest::newRow("title wider than the screen") << 3 << QString(200, u'M');
    }
    void boxesFitTheirTitle()
    {
        QFETCH(int, which);
        QFETCH(QString, title);
        const QString before = QGuiApplication::applicationDisplayName();
        // The platform adds this name to window titles, so the room needed can be worked out below
        // with the same text.
        QGuiApplication::setApplicationDisplayName(u"Tavelmor - Controle de Almoxarifado"_s);
        // A failed check leaves the slot early; the guard puts the old name back even then, so
        // later slots do not inherit this one.
        auto restore = qScopeGuard([&] { QGuiApplication::setApplicationDisplayName(before); });
        dialogs::PortuguesePrompt prompt;
        // Filled in by the timer while the box is open, since the box can no longer be measured
        // once the prompt has returned.
        int width = 0, screen = 0;
        QString shownTitle;
        QStringList texts;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            width = box->width();
            screen = box->screen()->availableGeometry().width();
            shownTitle = box->windowTitle();
            for (QAbstractButton *b : box->buttons())
                texts << b->text();
            // When TAV_GRAB_DIR names an existing folder, a picture of each box is saved there
            // under its row's name; otherwise nothing is written.
            if (QFile::exists(qEnvironmentVariable("TAV_GRAB_DIR")))
                box->grab().save(QDir(qEnvironmentVariable("TAV_GRAB_DIR")).filePath(QTest::currentDataTag() + u".png"_s));
            // Any button will do, because the answer is not looked at; the click only ends the
            // prompt.
            box->buttons().constFirst()->click();
        });
        switch (which) {
        case 0: prompt.message(Prompt::Kind::Warning, u"x"_s, QString()); break;
        case 1: prompt.message(Prompt::Kind::Error, u"x"_s, u"detalhe"_s, QString()); break;
        case 2: prompt.question(u"Confirma?"_s, Prompt::Yes | Prompt::No, Prompt::No, QString()); break;
        default: prompt.message(Prompt::Kind::Information, u"x"_s, title); break;
        }
        // For the first three kinds this proves the prompt's own title, and for the last that the
        // caller's title comes through unchanged.
        QCOMPARE(shownTitle, title);
        texts.sort();
        QCOMPARE(texts, which == 2 ? QStringList({u"&Não"_s, u"&Sim"_s}) : QStringList{u"OK"_s});
        // Measured in bold because a title bar may draw its text so; a width taken from the plain
        // font could come out too small.
        QFont bold = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        bold.setBold(true);
        const int needed = QFontMetrics(bold).horizontalAdvance(title + u" \u2014 Tavelmor - Controle de Almoxarifado"_s);
        // The lower limit is asked for only while the title needs less than half the screen. A
        // longer one may have to be cut, so it is held to the upper limit alone.
        if (needed < screen / 2)
            QVERIFY2(width >= needed, qPrintable(u"%1 < %2"_s.arg(width).arg(needed)));
        // Applies to every row: however long its title, a box may not be wider than the usable
        // part of its screen.
        QVERIFY2(width <= screen, qPrintable(u"%1 > %2"_s.arg(width).arg(screen)));
    }
};

// Written out in place of QTEST_MAIN, because LC_TIME has to be saved and PortugueseDates made
// before the application object exists. The return value is that of qExec, which is not zero when
// a check failed.
int main(int argc, char *argv[])
{
    // Has to stay ahead of PortugueseDates, so that fileListCells compares with the environment as
    // the process received it.
    g_timeWasSet = qEnvironmentVariableIsSet("LC_TIME");
    g_time = qgetenv("LC_TIME");
    // The application object is built as the program builds it.
    fmt::PortugueseDates dates;
    // Built while dates is in place and before done is called. fileListCells relies on the outcome
    // of this order: dates in the file list in the Portuguese form, yet LC_TIME as it was.
    QApplication app(argc, argv);
    dates.done();
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestFormats t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_formats.moc"
