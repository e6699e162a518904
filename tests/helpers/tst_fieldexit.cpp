// "On leaving this field": plain edits and editable combo boxes, every way the focus
// can leave, and the moves that are not an exit.
#include "shell/helpers/FieldExit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QValidator>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace tav;

namespace {

// Exercises the field-exit and field-entry hooks on a plain edit, an editable combo box and the
// combo's inner line edit, using shown windows and simulated keys and clicks. A data function
// pairs a kind of field with a way the focus moves; its test builds a form, types, makes the move
// and compares how often the handler ran. Another field taking the focus is expected to count
// once, while a list opening, another window or a hide counts for nothing. Each window must be
// active before its focus is checked, because only the active window holds the application's focus
// widget.
enum class Kind { Edit, Combo, ComboLineEdit };
enum class Move { Tab, Click, ByCode, Popup, OtherWindow, Hide };

// The window is declared first because the pointers below pass it as parent, and it deletes them.
// Qt's default tab order follows creation, so Tab goes from edit to combo to next, which the tests
// rely on.
struct Form {
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    QComboBox *combo = new QComboBox(&window);
    QLineEdit *next = new QLineEdit(&window);
    Form()
    {
        // Gives the combo its inner line edit; without this lineEdit() is null, and the tests use
        // it as a hook target.
        combo->setEditable(true);
        combo->addItems({QStringLiteral("DEMISSAO"), QStringLiteral("TROCA")});
        auto *l = new QVBoxLayout(&window);
        l->addWidget(edit);
        l->addWidget(combo);
        l->addWidget(next);
        window.resize(300, 150);
    }
};

} // namespace

// A window of the program's own: its handler uses its members.
class OwnWindow : public QWidget {
    Q_OBJECT
public:
    explicit OwnWindow(int *exits) : combo(new QComboBox(this))
    {
        combo->setEditable(true);
        auto *l = new QVBoxLayout(this);
        l->addWidget(combo);
        // Gives Tab somewhere to go, so that leaving the combo is possible at all.
        l->addWidget(new QLineEdit(this));
        // The handler writes seen, so it may run only while the OwnWindow part of the object
        // exists. The combo is deleted later, by the QWidget destructor, when seen is already
        // gone. The counter belongs to the caller and must outlive the window.
        helpers::onFieldExit(combo, [this, exits] {
            ++*exits;
            seen = combo->currentText();
        });
    }
    QComboBox *combo;
    QString seen;
};

// A window that puts the focus in its first field when shown, as many do.
class FocusOnShow : public QWidget {
    Q_OBJECT
public:
    // The entry hook is set before the first show, so a focus given during the show passes under
    // its eyes.
    explicit FocusOnShow(bool focusInShow, int *entries)
        : first(new QLineEdit(this)), second(new QLineEdit(this)), m_focusInShow(focusInShow)
    {
        auto *l = new QVBoxLayout(this);
        l->addWidget(first);
        l->addWidget(second);
        helpers::onFieldEnter(first, [entries] { ++*entries; });
    }
    QLineEdit *first, *second;

protected:
    // In a window that is not active yet, setFocus only settles which field gets the focus on
    // activation; inside an active window the focus can move at once. The tests cover both.
    void showEvent(QShowEvent *e) override
    {
        QWidget::showEvent(e);
        if (m_focusInShow)
            first->setFocus();
    }

private:
    bool m_focusInShow;
};

// Lets the two enums travel through addColumn and QFETCH as variants; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Move)

class TestFieldExit : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests, and one ending in _data fills the table for the
    // slot it is named after, so the two names must change together.
    void leaving_data();
    void leaving();
    void entering();
    void showingIsNoEntering_data();
    void showingIsNoEntering();
    void windowDeletedWithTheFocusInTheField();
    void noCaretWhileTheHandlerRuns_data();
    void noCaretWhileTheHandlerRuns();
};

// Three kinds by five moves, plus the list opening, which only a combo has: 16 rows. The exits
// column is the count right after the move, before any return to the field.
void TestFieldExit::leaving_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Move>("move");
    QTest::addColumn<int>("exits");
    const std::pair<const char *, Kind> kinds[] = {
        {"edit", Kind::Edit}, {"combo", Kind::Combo}, {"combo's line edit", Kind::ComboLineEdit}};
    for (const auto &[name, kind] : kinds) {
        QTest::addRow("%s, Tab", name) << kind << Move::Tab << 1;
        QTest::addRow("%s, click on another field", name) << kind << Move::Click << 1;
        QTest::addRow("%s, another field takes it", name) << kind << Move::ByCode << 1;
        QTest::addRow("%s, another window opens", name) << kind << Move::OtherWindow << 0;
        QTest::addRow("%s, its window hides", name) << kind << Move::Hide << 0;
    }
    QTest::addRow("combo, its list opens") << Kind::Combo << Move::Popup << 0;
}

void TestFieldExit::leaving()
{
    QFETCH(Kind, kind);
    QFETCH(Move, move);
    QFETCH(int, exits);

    Form f;
    QWidget *field = kind == Kind::Edit ? static_cast<QWidget *>(f.edit)
                   : kind == Kind::Combo ? static_cast<QWidget *>(f.combo)
                                         : f.combo->lineEdit();
    // The inner line edit hands its focus to the combo, so the combo is the focus widget even when
    // the hook sits on the line edit.
    QWidget *focused = kind == Kind::Edit ? static_cast<QWidget *>(f.edit) : f.combo;
    int count = 0;
    QString textSeen;
    helpers::onFieldExit(field, [&] {
        ++count;
        textSeen = kind == Kind::Edit ? f.edit->text() : f.combo->currentText();
    });

    f.window.show();
    QApplication::setActiveWindow(&f.window);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    focused->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    QTest::keyClicks(QApplication::focusWidget(), "PAT-7");

    // Declared outside the switch so that the second window is still open when the exits are
    // counted.
    QWidget other;
    switch (move) {
    case Move::Tab:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        break;
    case Move::Click:
        QTest::mouseClick(f.next, Qt::LeftButton);
        break;
    case Move::ByCode:
        f.next->setFocus();
        break;
    case Move::Popup:
        f.combo->showPopup();
        // The list must really be on screen before it is hidden, or the row would pass without the
        // focus ever having been disturbed.
        QTRY_VERIFY(f.combo->view()->isVisible());
        f.combo->hidePopup();
        break;
    case Move::OtherWindow:
        other.resize(100, 100);
        other.show();
        QApplication::setActiveWindow(&other);
        // Waits for the switch to happen; counted earlier, zero exits would prove nothing.
        QTRY_VERIFY(QApplication::activeWindow() == &other);
        break;
    case Move::Hide:
        f.window.hide();
        break;
    }
    // Delivers what is still queued, so a handler called late is counted too, whether one exit or
    // none is expected.
    QCoreApplication::processEvents();
    QCOMPARE(count, exits);
    // Only the end is compared, so the check holds whether the typing replaced the combo's first
    // item or was added to it.
    if (exits)
        QVERIFY(textSeen.endsWith(QStringLiteral("PAT-7"))); // the handler sees what was typed
    if (move == Move::Popup || move == Move::OtherWindow) {
        // Coming back and then leaving is one exit.
        QApplication::setActiveWindow(&f.window);
        // The counter is not reset: a total of 1 after the Tab shows both that the detour added
        // nothing and that the hook still works.
        QTRY_COMPARE(QApplication::focusWidget(), focused);
        QTest::keyClick(focused, Qt::Key_Tab);
        QCOMPARE(count, 1);
    }
}

void TestFieldExit::entering()
{
    Form f;
    int entries = 0;
    helpers::onFieldEnter(f.combo->lineEdit(), [&] { ++entries; });
    f.window.show();
    QApplication::setActiveWindow(&f.window);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    // Starts outside the combo, so that the Tab is a true entry. The total of 1 also shows that
    // showing and activating the window added none.
    f.edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), f.edit);
    QTest::keyClick(f.edit, Qt::Key_Tab);
    QCOMPARE(entries, 1);
    f.combo->showPopup();
    f.combo->hidePopup();
    QCoreApplication::processEvents();
    QCOMPARE(entries, 1); // the list closing gives the focus back: no new entry
}

void TestFieldExit::showingIsNoEntering_data()
{
    QTest::addColumn<bool>("focusInShow");
    QTest::newRow("first field by the tab order") << false;
    QTest::newRow("focus set by the window's show") << true;
    // The test reads the start of this row's name to decide whether to embed the window, so
    // renaming the row changes the setup.
    QTest::newRow("embedded, focus set by its show") << true;
}

void TestFieldExit::showingIsNoEntering()
{
    QFETCH(bool, focusInShow);
    int entries = 0;
    // Embedded: shown inside a window that is already active, as the main window's
    // panel takes the work windows.
    const bool embedded = QByteArray(QTest::currentDataTag()).startsWith("embedded");
    QWidget host;
    auto *hostField = new QLineEdit(&host);
    auto *hostLayout = new QVBoxLayout(&host);
    hostLayout->addWidget(hostField);
    if (embedded) {
        host.show();
        QApplication::setActiveWindow(&host);
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // The focus starts in the host's own field, so the embedded show moves it between two
        // fields of one active window, and still no entry is expected.
        hostField->setFocus();
    }
    auto *own = new FocusOnShow(focusInShow, &entries);
    // Embedded, the host owns the window as its child; otherwise nobody does, and this pointer
    // deletes it. Holding it here in both cases would mix the two ownerships.
    std::unique_ptr<FocusOnShow> owned(embedded ? nullptr : own);
    if (embedded) {
        own->setParent(&host);
        hostLayout->addWidget(own);
    }
    FocusOnShow &w = *own;
    w.show();
    if (!embedded) {
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    QTRY_COMPARE(QApplication::focusWidget(), w.first);
    QCoreApplication::processEvents();
    QCOMPARE(entries, 0);
    // The top-level window to come back to; an embedded child cannot be activated by itself.
    QWidget &top = embedded ? host : static_cast<QWidget &>(w);
    // Another window and back: no entering either.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QApplication::setActiveWindow(&top);
    QVERIFY(QTest::qWaitForWindowActive(&top));
    QCOMPARE(entries, 0);
    // The clerk's own way in is one.
    QTest::keyClick(w.first, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.second);
    QTest::keyClick(w.second, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), w.first);
    QCOMPARE(entries, 1);
}

void TestFieldExit::windowDeletedWithTheFocusInTheField()
{
    int exits = 0;
    auto *w = new OwnWindow(&exits);
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    // An ordinary exit comes first, to show that the hook works; only then does an unchanged count
    // after the deletion mean something.
    w->combo->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w->combo);
    QTest::keyClicks(w->combo, "A1");
    QTest::keyClick(w->combo, Qt::Key_Tab);
    QCOMPARE(exits, 1);
    QCOMPARE(w->seen, QStringLiteral("A1"));
    w->combo->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w->combo);
    delete w; // still shown: the field loses the focus after the window's destructor ran
    QCOMPARE(exits, 1);
}

namespace {
// Takes anything, but calls a text acceptable only once it ends in "!", which its fix-up adds.
class Exclaimed : public QValidator {
public:
    using QValidator::QValidator;
    // Intermediate, unlike Invalid, lets every key in but holds back editingFinished. PAT-7 is
    // Intermediate until the fix-up makes it PAT-7!, which is Acceptable.
    State validate(QString &s, int &) const override { return s.endsWith(u'!') ? Acceptable : Intermediate; }
    void fixup(QString &s) const override { s += u'!'; }
};
} // namespace

void TestFieldExit::noCaretWhileTheHandlerRuns_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Move>("move");
    QTest::addColumn<bool>("pending"); // a text the field's validator will still fix up
    for (const auto &[name, kind] : {std::pair{"edit", Kind::Edit}, std::pair{"combo", Kind::Combo}}) {
        QTest::addRow("%s, Tab", name) << kind << Move::Tab << false;
        QTest::addRow("%s, click on another field", name) << kind << Move::Click << false;
        QTest::addRow("%s, another field takes it", name) << kind << Move::ByCode << false;
    }
    QTest::addRow("edit with a text to fix up, Tab") << Kind::Edit << Move::Tab << true;
}

// A handler that opens a box: the field has ended its editing by then, caret gone, and its
// editingFinished came once, before the handler. A text its validator would still fix up
// reaches the handler as typed, and the field ends its editing after it.
void TestFieldExit::noCaretWhileTheHandlerRuns()
{
    QFETCH(Kind, kind);
    QFETCH(Move, move);
    QFETCH(bool, pending);

    Form f;
    QLineEdit *edit = kind == Kind::Edit ? f.edit : f.combo->lineEdit();
    QWidget *focused = kind == Kind::Edit ? static_cast<QWidget *>(f.edit) : f.combo;
    if (pending)
        edit->setValidator(new Exclaimed(edit));
    QStringList order;
    QImage during;
    QString textSeen;
    connect(edit, &QLineEdit::editingFinished, this, [&] { order << QStringLiteral("editingFinished"); });
    helpers::onFieldExit(focused, [&] {
        order << QStringLiteral("handler");
        textSeen = edit->text();
        // Pictures the field as it is drawn at this moment, to be compared with one taken after
        // the focus has gone; a caret would make them differ.
        during = focused->grab().toImage();
    });

    f.window.show();
    QApplication::setActiveWindow(&f.window);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    focused->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    // Empties the text the combo takes from its first item, so that the handler's text can be
    // compared whole.
    edit->clear();
    QTest::keyClicks(focused, "PAT-7");

    switch (move) {
    case Move::Tab:
        QTest::keyClick(focused, Qt::Key_Tab);
        break;
    case Move::Click:
        QTest::mouseClick(f.next, Qt::LeftButton);
        break;
    default:
        f.next->setFocus();
        break;
    }
    QCoreApplication::processEvents();
    QVERIFY(QApplication::focusWidget() != focused);
    QCOMPARE(textSeen, QStringLiteral("PAT-7")); // as typed, not fixed up yet
    const QImage left = focused->grab().toImage();
    // With a fix-up pending the pictures differ anyway, since the text goes from PAT-7 to PAT-7!
    // between them.
    if (!pending)
        QVERIFY2(during == left, "the field still drew its caret while its exit handler ran");
    const QString h = QStringLiteral("handler"), e = QStringLiteral("editingFinished");
    // Comparing the whole list checks the order and also that neither event came twice.
    QCOMPARE(order, pending ? QStringList({h, e}) : QStringList({e, h}));
    if (pending)
        QCOMPARE(edit->text(), QStringLiteral("PAT-7!")); // fixed up by its own focus-out, after
}

// Creates a QApplication, which widgets, focus and grabbing need.
QTEST_MAIN(TestFieldExit)
#include "tst_fieldexit.moc"
