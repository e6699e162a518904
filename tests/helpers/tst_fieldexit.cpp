// "On leaving this field": plain edits and editable combo boxes, every way the focus
// can leave, and the moves that are not an exit.
#include "shell/helpers/FieldExit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

using namespace tav;

namespace {

enum class Kind { Edit, Combo, ComboLineEdit };
enum class Move { Tab, Click, ByCode, Popup, OtherWindow, Hide };

struct Form {
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    QComboBox *combo = new QComboBox(&window);
    QLineEdit *next = new QLineEdit(&window);
    Form()
    {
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

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Move)

class TestFieldExit : public QObject {
    Q_OBJECT
private slots:
    void leaving_data();
    void leaving();
    void entering();
};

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
        QTRY_VERIFY(f.combo->view()->isVisible());
        f.combo->hidePopup();
        break;
    case Move::OtherWindow:
        other.resize(100, 100);
        other.show();
        QApplication::setActiveWindow(&other);
        QTRY_VERIFY(QApplication::activeWindow() == &other);
        break;
    case Move::Hide:
        f.window.hide();
        break;
    }
    QCoreApplication::processEvents();
    QCOMPARE(count, exits);
    if (exits)
        QVERIFY(textSeen.endsWith(QStringLiteral("PAT-7"))); // the handler sees what was typed
    if (move == Move::Popup || move == Move::OtherWindow) {
        // Coming back and then leaving is one exit.
        QApplication::setActiveWindow(&f.window);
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
    f.edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), f.edit);
    QTest::keyClick(f.edit, Qt::Key_Tab);
    QCOMPARE(entries, 1);
    f.combo->showPopup();
    f.combo->hidePopup();
    QCoreApplication::processEvents();
    QCOMPARE(entries, 1); // the list closing gives the focus back: no new entry
}

QTEST_MAIN(TestFieldExit)
#include "tst_fieldexit.moc"
