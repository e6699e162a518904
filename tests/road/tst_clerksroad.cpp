// A clerk's first day: the real main window on a database just made by the
// creation scripts, windows embedded as the settings say, every record made
// through the windows by keys and clicks, and the rows each step wrote checked.
#include "apps/dezaduroruv/ProgramWindows.h"
#include "shell/formats/KeyboardFilter.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/session/Session.h"
#include "shell/settings/ZodiSettings.h"
#include "shell/startup/ProgramShell.h"
#include "shell/windows/WindowRegistry.h"
#include "platform/Paths.h"
#include "platform/report/Renderer.h"
#include "terms/core/TermTicket.h"
#include "registries/employees/windows/EmployeeRegistryWindow.h"
#include "registries/windows/ItemRegistryWindow.h"
#include "purchasing/purchases/windows/InvoiceWindow.h"
#include "purchasing/purchases/windows/PurchaseLineWindow.h"
#include "purchasing/requests/windows/RequestsWindow.h"
#include "purchasing/transfers/windows/TransfersWindow.h"
#include "registries/kits/windows/KitsWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QAbstractSpinBox>
#include <QAction>
#include <QBoxLayout>
#include <QLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPrinter>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace tav;
using namespace Qt::StringLiterals;

namespace {

// Types as a keyboard does; characters beyond ASCII go one by one (keyClicks
// aborts on them in this Qt).
void typeInto(QWidget *w, const QString &text)
{
    // Moving the focus first lets the field left behind run its exit handling, as it would for a
    // clerk. In a line edit the old text is selected, so the first key replaces it.
    w->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Captions carry "&" before their shortcut letter, "&Novo" for example. Removing it lets the tests
// name a button by the text a clerk reads.
QString plain(QString caption)
{
    return caption.remove(u'&');
}

// Types where the focus is, as a keyboard does: no widget is picked by the test.
void typeHere(const QString &text)
{
    QWidget *w = QApplication::focusWidget();
    // With no widget in focus nothing is typed and nothing is reported; the caller notices through
    // its own checks.
    if (!w)
        return;
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
    // The focus is asked for again at every character, because a key may itself move it. The
    // selection above applies just to the widget that had the focus at the start.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Gives a widget a name for failure messages and for the lists of fields passed. An unnamed widget
// is described by its parent and class, for example "data/QLineEdit", and a button gets its
// caption added in quotes.
QString nameOf(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(none)");
    QString n = w->objectName();
    if (n.isEmpty() && w->parentWidget())
        n = w->parentWidget()->objectName() + u'/' + QString::fromLatin1(w->metaObject()->className());
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        n += u" \""_s + plain(b->text()) + u'"';
    return n;
}

// The small glyph buttons beside a field, which Enter and Tab never reach.
bool isSideButton(const QWidget *w)
{
    auto *b = qobject_cast<const QAbstractButton *>(w);
    if (!b)
        return false;
    const QString c = plain(b->text()).trimmed();
    // Three signs mark such a button: the property, the caption "..." or a caption of a single
    // letter. "T" counts and "OK" does not; a lone "?" does not either, since it is no letter.
    return b->property("tavSideButton").toBool() || c == u"..."_s || (c.size() == 1 && c.at(0).isLetter());
}

// The visible button of w with this caption.
QAbstractButton *buttonCaptioned(QWidget *w, const QString &caption)
{
    // Several pages of a window may have a button with the same caption, so hidden ones are passed
    // over. A disabled button is still returned, and the caller has to check that.
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->isVisible() && plain(b->text()) == caption)
            return b;
    return nullptr;
}

} // namespace

// Walks the program through one continuous story, and the private slots are its chapters. Qt Test
// runs them in the order they are declared, and later ones need the rows of earlier ones: the
// location and reason lists are picked from, the purchase gives the stock, the deliveries feed the
// terms, and the terms feed the returns. Moving or removing a slot changes the quantities expected
// further down. Each step works through windows and then checks two things, that no refusal was
// shown and that the database holds the expected rows.
class TestClerksRoad : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_db;
    // Takes the place of the message boxes: it keeps what was shown and gives out the queued
    // answers. Messages pile up until refusalsShown empties them, so a check covers everything
    // since the last look.
    std::unique_ptr<test::ScriptedPrompt> m_prompt;
    // Owns the main window. mainWindow() therefore works only between initTestCase and
    // cleanupTestCase.
    std::unique_ptr<ProgramShell> m_shell;
    QElapsedTimer m_clock;
    int m_previews = 0; // reports sent to the preview

    MainWindow *mainWindow() const { return m_shell->mainWindow(); }

    // The top window embedded in the main window's panel.
    QWidget *topWindow() const
    {
        // Qt keeps sibling widgets in stacking order with the topmost last, so the search runs
        // backwards. The property tells program windows from other children of the panel, and
        // hidden windows are skipped because a closed one may still exist.
        const QList<QWidget *> kids = mainWindow()->embeddingPanel()->findChildren<QWidget *>(
            QString(), Qt::FindDirectChildrenOnly);
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            if ((*it)->isVisible() && (*it)->property("tavEmbedded").toBool())
                return *it;
        return nullptr;
    }

    // The menu item at path ("Cadastros", "Materiais", "Ferramentas"), by captions.
    QAction *menuItem(const QStringList &path) const
    {
        // Goes down one menu level per entry of path. For ("Cadastros", "Empresa") the first turn
        // finds the menu and steps into its actions, and the second returns the action. A caption
        // that is missing, or an inner entry without a submenu, gives nullptr, as an empty path
        // does.
        QList<QAction *> actions = mainWindow()->menuBar()->actions();
        for (int i = 0; i < path.size(); ++i) {
            QAction *found = nullptr;
            for (QAction *a : actions)
                if (plain(a->text()) == path[i])
                    found = a;
            if (!found)
                return nullptr;
            if (i == path.size() - 1)
                return found;
            if (!found->menu())
                return nullptr;
            actions = found->menu()->actions();
        }
        return nullptr;
    }

    // Opens an embedded window through the menu; returns it.
    QWidget *openEmbedded(const QStringList &path, const QString &objectName)
    {
        QAction *a = menuItem(path);
        if (!a) {
            qWarning("no menu item %s", qPrintable(path.join(u" > "_s)));
            return nullptr;
        }
        // Triggering a disabled action does nothing, and the later check would then blame the
        // wrong window. Reporting it here names the real cause.
        if (!a->isEnabled()) {
            qWarning("menu item %s disabled", qPrintable(path.join(u" > "_s)));
            return nullptr;
        }
        // Focus changes, and the field handlers that hang on them, need an active window. A modal
        // window closed by the step before may have left the main window inactive.
        if (!mainWindow()->isActiveWindow()) {
            mainWindow()->activateWindow();
            QTest::qWaitForWindowActive(mainWindow(), 1000);
        }
        a->trigger();
        QWidget *w = topWindow();
        // The window has to be on top as soon as trigger() returns. If another one is there, its
        // name goes to the log and the caller gets nullptr.
        if (!w || w->objectName() != objectName) {
            qWarning("top window is %s", w ? qPrintable(w->objectName()) : "none");
            return nullptr;
        }
        return w;
    }

    // Opens an embedded window by its tool bar button, found by caption.
    QWidget *openFromToolBar(const QString &caption, const QString &objectName)
    {
        // Looks through the tool buttons of the whole main window, the embedded windows included,
        // and keeps the last visible match.
        QToolButton *button = nullptr;
        for (QToolButton *b : mainWindow()->findChildren<QToolButton *>())
            if (b->isVisible() && plain(b->text()) == caption)
                button = b;
        if (!button || !button->isEnabled()) {
            qWarning("no tool bar button %s", qPrintable(caption));
            return nullptr;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        QWidget *w = topWindow();
        return w && w->objectName() == objectName ? w : nullptr;
    }

    // Opens a modal window through the menu and runs `use` on it while it is up;
    // `use` closes it. Returns false when no such window came up.
    bool openModal(const QStringList &path, const QString &objectName, std::function<void(QWidget *)> use)
    {
        QAction *a = menuItem(path);
        if (!a || !a->isEnabled())
            return false;
        return runModal([a] { a->trigger(); }, objectName, std::move(use));
    }

    // Runs `start`, which brings up a modal window, and `use` on that window.
    bool runModal(const std::function<void()> &start, const QString &objectName,
                  std::function<void(QWidget *)> use)
    {
        // A modal window holds its caller inside start() until it closes, so the code that works
        // on it has to run from the event loop. A timer polls for the window and runs use from
        // there. The result tells whether the window was seen, not whether use went well.
        bool seen = false;
        auto *timer = new QTimer;
        timer->setInterval(10);
        // The handler refers to locals of this call, which is why the timer is deleted before the
        // function returns.
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            QWidget *w = QApplication::activeModalWidget();
            // A different modal window, or one not shown yet, just means another round 10 ms
            // later.
            if (!w || !w->isVisible() || w->objectName() != objectName)
                return;
            // Stopped before use runs: use may spin the event loop itself, by waiting or by
            // opening another window, and a live timer would then start it a second time.
            timer->stop();
            seen = true;
            // Focus events, and so the fields' exit handlers, need an active window.
            for (int i = 0; i < 50 && !w->isActiveWindow(); ++i) {
                w->raise();
                w->activateWindow();
                QTest::qWait(20);
            }
            // use normally closes the window, which may also delete it. The guarded pointer turns
            // null in that case, and the clean-up below is skipped.
            QPointer<QWidget> guard(w);
            use(w);
            // A step that failed half way leaves the window up: close it, or the road stalls.
            if (guard && guard->isVisible()) {
                if (auto *d = qobject_cast<QDialog *>(guard.data()))
                    d->reject();
                else
                    guard->close();
            }
        });
        // Started before start(), which may not return until the window is closed.
        timer->start();
        start();
        // A window that does not block its caller is still up here.
        QTest::qWaitFor([&] { return seen; }, 3000);
        delete timer;
        return seen;
    }

    // The error and warning boxes shown since the last look, then forgotten.
    QStringList refusalsShown()
    {
        // Information boxes are how the program reports success, so they are left out. Everything
        // else is returned as text, with the detail after " / ". The call also empties messages,
        // notices and questions; a test that wants to look at one of these must do so first.
        QStringList out;
        for (const test::ScriptedPrompt::Shown &m : m_prompt->messages)
            if (m.kind != Prompt::Kind::Information)
                out << m.text + (m.detail.isEmpty() ? QString() : u" / "_s + m.detail);
        m_prompt->messages.clear();
        m_prompt->notices.clear();
        m_prompt->questions.clear();
        return out;
    }


    // Clicks the visible button of w with this caption; false when there is none.
    static bool click(QWidget *w, const QString &caption)
    {
        // A disabled button is treated like a missing one: the click fails and a warning names the
        // button and the window.
        QAbstractButton *b = buttonCaptioned(w, caption);
        if (!b || !b->isEnabled()) {
            qWarning("no enabled button \"%s\" in %s", qPrintable(caption), qPrintable(w->objectName()));
            return false;
        }
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }

    // Closes an embedded window with its "Fecha" and waits until it is gone.
    bool closeWith(QWidget *w, const QString &caption = QStringLiteral("Fecha"))
    {
        QPointer<QWidget> guard(w);
        if (!click(w, caption))
            return false;
        // A window may be deleted on closing or merely hidden, and both count as gone. If it is
        // still visible after two seconds, because it asked or refused something, the result is
        // false.
        return QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }, 2000);
    }

    // A small list window (reasons, units, sectors...): one new row per name.
    bool addToList(const QStringList &path, const QString &window, const QString &column, const QStringList &names)
    {
        return openModal(path, window, [&](QWidget *w) {
            // The field's object name is "ed" plus the column, for example edMotivo, so the
            // spelling of column has to match that name exactly.
            auto *e = w->findChild<QLineEdit *>(u"ed"_s + column);
            for (const QString &n : names) {
                click(w, u"Novo"_s);
                typeInto(e, n);
                // Enter ends the entry of one name, and the next turn begins with "Novo" again.
                // The clicks are not checked here; a name that was not stored shows up in the
                // caller's comparison with the table.
                QTest::keyClick(e, Qt::Key_Return);
            }
            click(w, u"Fecha"_s);
        });
    }

    // Picks an entry of a combo box from its list by keyboard, as a clerk does.
    static void choose(QComboBox *c, const QString &text)
    {
        c->setFocus();
        // Looks for the whole text, so a prefix is not enough. A missing entry ends just this
        // function with a recorded failure, and the caller goes on.
        const int i = c->findText(text);
        QVERIFY2(i >= 0, qPrintable(text + u" not in the list of "_s + c->objectName()));
        c->setCurrentIndex(i);
        // Setting the index from code does not emit activated, which Qt reserves for a choice by
        // the user. It is emitted by hand so that handlers tied to it run.
        emit c->activated(i);
    }

    static void clickTab(QTabWidget *pages, int index)
    {
        QTabBar *bar = pages->tabBar();
        // Clicks the middle of the tab instead of setting the index, so a window that refuses to
        // change page is caught by the check that follows.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCOMPARE(pages->currentIndex(), index);
    }

    // Reads one answer as text. A database null comes out as an empty string, and CONCAT is null
    // as soon as one part is; a check that finds nothing may thus mean a single empty column, not
    // a missing row.
    QString value(const QString &sql) const { return m_db->scalar(sql).toString(); }

    // Enter from field to field of w, typing values[field] into the fields named there,
    // until the focus reaches stop or a grid (where Enter goes from cell to cell). The
    // fields passed, in order; a side button or a place outside w ends the walk.
    static QStringList enterThrough(QWidget *w, const QMap<QWidget *, QString> &values, QWidget *stop)
    {
        // The widget in stop is not added to the result, so success shows in where the focus ends.
        // The limit of 100 steps ends a walk that goes in circles.
        QStringList passed;
        for (int i = 0; i < 100; ++i) {
            QWidget *f = QApplication::focusWidget();
            if (!f || f == stop)
                break;
            if (qobject_cast<QAbstractItemView *>(f)) {
                // A grid is recorded and ends the walk, since Enter would move inside it from then
                // on. It is thus the last entry of the list.
                passed << nameOf(f);
                break;
            }
            passed << nameOf(f);
            // The name is added before the walk breaks off, so the caller sees which side button
            // or outside widget was reached.
            if (isSideButton(f) || !w->isAncestorOf(f))
                break;
            // Typing works on the widget in focus, which may be the inner editor of the named
            // field or may contain it. Comparing in both directions lets a value be given for a
            // combo box while its line edit has the focus.
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                if (it.key() == f || it.key()->isAncestorOf(f) || f->isAncestorOf(it.key()))
                    typeHere(it.value());
            // A memo keeps Enter for its lines; Tab leaves it.
            QWidget *now = QApplication::focusWidget();
            const bool memo = qobject_cast<QPlainTextEdit *>(now) || qobject_cast<QTextEdit *>(now);
            QTest::keyClick(now, memo ? Qt::Key_Tab : Qt::Key_Return);
        }
        return passed;
    }

private slots:
    void initTestCase()
    {
        m_clock.start();
        m_db = std::make_unique<test::TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // The settings file a new site writes: the connection, windows embedded.
        QFile::remove(zodi::defaultPath());
        QFile::remove(paths::dataFile(u"Configura.cfg"_s));
        zodi::ZodiFile f;
        const db::Params p = m_db->params();
        // Points the program at the test database. The file has to be complete before the shell is
        // built, because the start-up works from it.
        zodi::writeConnection(f, {p.database, p.host, QString::number(p.port), p.user, p.password});
        f.setValue(zodi::kAtualizado, zodi::kAcessaFTP, u"não"_s);
        // With this setting the windows open inside the main window's panel, the only place where
        // topWindow looks. The session is checked for it further down.
        f.setValue(zodi::kSkin, zodi::kTelaEmbutida, u"Sim"_s);
        QVERIFY(f.save());

        // In place before the shell exists, so a box shown during start-up is recorded too.
        m_prompt = std::make_unique<test::ScriptedPrompt>();
        // Printouts go to a counter instead of the preview window; tickets have no printer.
        report::setPreviewHandler([this](const report::PreparedReport &, QWidget *) { ++m_previews; });
        terms::setTicketPrinterChooser([](QWidget *) { return std::unique_ptr<QPrinter>(); });
        KeyboardFilter::install();
        // The shell is handed this registry, so it is filled beforehand with the windows that
        // menus and tests ask for by name.
        registerProgramWindows(windowRegistry());
        m_shell = std::make_unique<ProgramShell>(windowRegistry(), session());
        mainWindow()->resize(1280, 900);
        mainWindow()->show(); // the start-up runs on the first showing
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow()));
        mainWindow()->activateWindow();
        // The user shown in the status bar is taken as the sign that the start-up is through. It
        // is awaited because the start-up follows the showing of the window.
        QTRY_VERIFY(mainWindow()->statusText(1).startsWith(u"Usuário"_s));
        QCOMPARE(refusalsShown(), QStringList());
        QVERIFY(session().telaEmbutida());
        // The start-up removed the sample company: a new store starts empty.
        QCOMPARE(m_db->count(u"empresa"_s), 0);
    }

    void cleanupTestCase()
    {
        // The handler counts into this object, so it is taken out first. Then the shell goes with
        // its windows, and after it the prompt and the database those windows use.
        report::setPreviewHandler({});
        terms::setTicketPrinterChooser({});
        m_shell.reset();
        m_prompt.reset();
        m_db.reset();
        qInfo("the road took %lld ms", m_clock.elapsed());
    }

    // By keyboard only: the window opens on the company name, Enter goes through every
    // field, the side buttons are passed by, Space on "Fecha" stores the row.
    void company()
    {
        QWidget *w = openEmbedded({u"Cadastros"_s, u"Empresa"_s}, u"TForm66"_s);
        QVERIFY(w);
        auto *empresa = w->findChild<QLineEdit *>(u"edEmpresa"_s);
        // Checked before a key is pressed, since the walk starts wherever the focus is. Opening on
        // another field would put the company's name there.
        QCOMPARE(QApplication::focusWidget(), empresa);
        // The cast gives all entries of the map below the same key type.
        auto edit = [w](const char *name) { return static_cast<QWidget *>(w->findChild<QLineEdit *>(QString::fromLatin1(name))); };
        QAbstractButton *fecha = buttonCaptioned(w, u"Fecha"_s);
        QVERIFY(fecha);
        const QStringList passed = enterThrough(w,
                                                {{empresa, u"Construtora Horizonte Ltda"_s},
                                                 {edit("edEndereco"), u"Rua das Acácias, 120"_s},
                                                 {edit("edBairro"), u"Centro"_s},
                                                 {edit("edCidade"), u"Curitiba"_s},
                                                 {edit("edUF"), u"PR"_s},
                                                 {edit("edCentroCusto"), u"Obra Norte"_s}},
                                                fecha);
        // The walk also ends at a grid, at a side button or after 100 steps, so arriving at
        // "Fecha" has to be checked. On failure the message shows the whole path.
        QVERIFY2(QApplication::focusWidget() == fecha, qPrintable(passed.join(u" > "_s)));
        // The list also names fields that get no value, such as edPais and edCNPJ: Enter must stop
        // at them as well, even if nothing is typed.
        for (const char *f : {"edEmpresa", "edEndereco", "edBairro", "edCidade", "edPais", "edUF", "edCNPJ", "edCentroCusto",
                              "edEmailadmin", "edComprimento", "edLargura", "edPapel"})
            QVERIFY2(passed.contains(QString::fromLatin1(f)), qPrintable(QString::fromLatin1(f) + u" never reached: "_s + passed.join(u" > "_s)));
        QTest::keyClick(fecha, Qt::Key_Space);
        QTRY_VERIFY(!topWindow() || topWindow()->objectName() != u"TForm66"_s);
        QCOMPARE(refusalsShown(), QStringList());
        // GROUP_CONCAT would join several rows with a comma, so equality also proves that the
        // table holds a single company.
        QCOMPARE(value(u"SELECT GROUP_CONCAT(CONCAT_WS('|', Empresa, Endereco, Bairro, Cidade, UF, CentroCusto)) FROM empresa"_s),
                 u"Construtora Horizonte Ltda|Rua das Acácias, 120|Centro|Curitiba|PR|Obra Norte"_s);
        QCOMPARE(mainWindow()->companyTitleLabel()->text(), u"Construtora Horizonte Ltda"_s);
    }

    void locations()
    {
        const bool seen = openModal({u"Cadastros"_s, u"Localização dos itens (local de armazenagem)"_s},
                                    u"TForm125"_s, [](QWidget *w) {
            auto *name = w->findChild<QLineEdit *>(u"edLocal"_s);
            // Later steps pick these two places by their exact text: the first as the home of the
            // stock, the second as the target of the transfer.
            for (const QString &local : {u"Almoxarifado Central"_s, u"Depósito Obra Norte"_s}) {
                QTest::mouseClick(buttonCaptioned(w, u"Novo"_s), Qt::LeftButton);
                typeInto(name, local);
                QTest::keyClick(name, Qt::Key_Return);
            }
            QTest::mouseClick(buttonCaptioned(w, u"Fecha"_s), Qt::LeftButton);
        });
        QVERIFY(seen);
        QCOMPARE(refusalsShown(), QStringList());
        // Sorting inside GROUP_CONCAT makes the answer independent of the order in which the rows
        // are stored.
        QCOMPARE(value(u"SELECT GROUP_CONCAT(Localizacao ORDER BY Localizacao SEPARATOR '|') FROM localizacao"_s),
                 u"Almoxarifado Central|Depósito Obra Norte"_s);
    }

    void supplier()
    {
        QWidget *w = openEmbedded({u"Cadastros"_s, u"Fornecedores"_s}, u"TForm3"_s);
        QVERIFY(w);
        QVERIFY(click(w, u"Novo"_s));
        auto *code = w->findChild<QLineEdit *>(u"edCodigo"_s);
        // The typed 10 is stored as 00010, five digits where items and employees have eight. The
        // purchase and the request find the supplier under that code.
        typeInto(code, u"10"_s);
        QTest::keyClick(code, Qt::Key_Return);
        typeInto(w->findChild<QLineEdit *>(u"edNome"_s), u"Ferragens São Jorge"_s);
        QTest::keyClick(w->findChild<QLineEdit *>(u"edNome"_s), Qt::Key_Return);
        typeInto(w->findChild<QLineEdit *>(u"edCidade"_s), u"Curitiba"_s);
        // No save button is pressed in this window. The row checked below has to be stored by the
        // time the window is closed.
        QVERIFY(closeWith(w));
        QCOMPARE(refusalsShown(), QStringList());
        QCOMPARE(value(u"SELECT CONCAT(Codigo, '|', Nome, '|', Cidade) FROM fornecedores"_s),
                 u"00010|Ferragens São Jorge|Curitiba"_s);
    }

    void reasonsAndUnits()
    {
        QVERIFY(addToList({u"Cadastros"_s, u"Tabelas diversas"_s, u"Motivos de Entrega/Devolução"_s}, u"TForm14"_s,
                          u"Motivo"_s, {u"Admissão"_s, u"Desgaste"_s, u"Demissão"_s}));
        QVERIFY(addToList({u"Cadastros"_s, u"Tabelas diversas"_s, u"Unidade de Medida"_s}, u"TFrmUnidade"_s,
                          u"Unidade"_s, {u"PAR"_s, u"UN"_s}));
        QVERIFY(addToList({u"Cadastros"_s, u"Tabelas diversas"_s, u"Setores de Trabalho"_s}, u"TFrmSetor"_s,
                          u"Setor"_s, {u"OBRAS"_s}));
        // The column is in capitals here because the field is looked up as "edCARGO", and object
        // names are compared by case.
        QVERIFY(addToList({u"Cadastros"_s, u"Tabelas diversas"_s, u"Cargos"_s}, u"TFrmCargos"_s,
                          u"CARGO"_s, {u"PEDREIRO"_s}));
        QCOMPARE(refusalsShown(), QStringList());
        QCOMPARE(value(u"SELECT GROUP_CONCAT(Motivo ORDER BY Motivo SEPARATOR '|') FROM motivos"_s),
                 u"Admissão|Demissão|Desgaste"_s);
        QCOMPARE(value(u"SELECT GROUP_CONCAT(Unidade ORDER BY Unidade SEPARATOR '|') FROM unidade"_s), u"PAR|UN"_s);
        QCOMPARE(value(u"SELECT GROUP_CONCAT(Setor) FROM setor"_s), u"OBRAS"_s);
        QCOMPARE(value(u"SELECT GROUP_CONCAT(CARGO) FROM cargos"_s), u"PEDREIRO"_s);
    }

    // The three item registries share one window: code typed, name, unit, location.
    void items_data()
    {
        // The codes and names below come back in later steps: item 1 is bought, delivered and
        // returned as the gloves, item 2 as the drill and item 3 as a bought misc item.
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        QTest::newRow("EPI") << QStringList{u"Cadastros"_s, u"Materiais"_s, u"Equipamento de Proteção Individual"_s}
                             << u"TForm63"_s << u"epi"_s << u"00000001"_s << u"Luva de vaqueta"_s << u"PAR"_s;
        QTest::newRow("tool") << QStringList{u"Cadastros"_s, u"Materiais"_s, u"Ferramentas"_s}
                              << u"TForm4"_s << u"itens"_s << u"00000002"_s << u"Furadeira de impacto"_s << u"UN"_s;
        QTest::newRow("misc") << QStringList{u"Cadastros"_s, u"Materiais"_s, u"Itens diversos"_s}
                              << u"TForm113"_s << u"insumos"_s << u"00000003"_s << u"Fita isolante"_s << u"UN"_s;
    }
    void items()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, unit);
        auto *w = qobject_cast<ItemRegistryWindow *>(openEmbedded(path, window));
        QVERIFY(w);
        QVERIFY(click(w, u"Novo"_s));
        // Types the last digit alone, "1" for 00000001, and expects the field to fill in the zeros
        // when Enter leaves it.
        typeInto(w->field(u"Codigo"_s), code.right(1));
        QTest::keyClick(w->field(u"Codigo"_s), Qt::Key_Return);
        QCOMPARE(w->field(u"Codigo"_s)->text(), code);
        typeInto(w->field(u"Nome"_s), name);
        QTest::keyClick(w->field(u"Nome"_s), Qt::Key_Return);
        choose(qobject_cast<QComboBox *>(w->control(u"Unidade"_s)), unit);
        choose(qobject_cast<QComboBox *>(w->control(u"Localizacao"_s)), u"Almoxarifado Central"_s);
        auto *save = qobject_cast<QAbstractButton *>(w->control(u"BtnGrava"_s)); // "Gravar" or the kind's caption
        QVERIFY(save && save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(refusalsShown(), QStringList());
        // The table and code come from the data row, so one statement serves all three registries.
        QCOMPARE(m_db->scalar(u"SELECT CONCAT(Nome, '|', Unidade, '|', Localizacao) FROM %1 WHERE Codigo = '%2'"_s
                                  .arg(table, code)).toString(),
                 u"%1|%2|Almoxarifado Central"_s.arg(name, unit));
        if (window == u"TForm4"_s) {
            // Two asset numbers of the tool, on its units page.
            clickTab(w->pages(), 2);
            // After the save the record may be locked against changes, and the unit buttons need
            // it open. The click is made only when the lock is on, because unlocking is a separate
            // button here.
            if (w->isLocked())
                QVERIFY(click(w, u"Destrava"_s));
            for (const QString &pat : {u"FUR-01"_s, u"FUR-02"_s}) {
                QTest::mouseClick(qobject_cast<QAbstractButton *>(w->control(u"BtnUnidadeNovo"_s)), Qt::LeftButton);
                auto *e = qobject_cast<QLineEdit *>(w->control(u"U_Patrimonio"_s));
                typeInto(e, pat);
                QTest::keyClick(e, Qt::Key_Return);
                QTest::mouseClick(qobject_cast<QAbstractButton *>(w->control(u"BtnUnidadeGrava"_s)), Qt::LeftButton);
            }
            QCOMPARE(refusalsShown(), QStringList());
            // The place of the two units is not typed; it has to come from the location chosen for
            // the tool.
            QCOMPARE(value(u"SELECT GROUP_CONCAT(CONCAT(Patrimonio, '@', local) ORDER BY Patrimonio SEPARATOR '|') "
                           "FROM indifer WHERE Codigo = '00000002'"_s),
                     u"FUR-01@Almoxarifado Central|FUR-02@Almoxarifado Central"_s);
        }
        QVERIFY(closeWith(w));
        QCOMPARE(refusalsShown(), QStringList());
    }

    void employee()
    {
        auto *w = qobject_cast<EmployeeRegistryWindow *>(
            openEmbedded({u"Cadastros"_s, u"Recursos humanos"_s, u"Empregados"_s}, u"TForm2000"_s));
        QVERIFY(w);
        QTest::mouseClick(qobject_cast<QAbstractButton *>(w->control(u"BtnNovo"_s)), Qt::LeftButton);
        typeInto(w->field(u"Matricula"_s), u"501"_s);
        QTest::keyClick(w->field(u"Matricula"_s), Qt::Key_Return);
        // The typed 501 becomes eight digits. That full code is what the later steps look for in
        // the database.
        QCOMPARE(w->field(u"Matricula"_s)->text(), u"00000501"_s);
        typeInto(w->field(u"Nome"_s), u"José Antônio Pereira"_s);
        QTest::keyClick(w->field(u"Nome"_s), Qt::Key_Return);
        choose(qobject_cast<QComboBox *>(w->control(u"Setor"_s)), u"OBRAS"_s);
        choose(qobject_cast<QComboBox *>(w->control(u"Cargo"_s)), u"PEDREIRO"_s);
        // Day and month are both below 13, so a swap would still give a valid date. The stored
        // 2026-03-02 proves that the day is read first.
        typeInto(w->field(u"Dt_Admissao"_s), u"02/03/2026"_s);
        QTest::keyClick(w->field(u"Dt_Admissao"_s), Qt::Key_Return);
        QTest::mouseClick(qobject_cast<QAbstractButton *>(w->control(u"NavGrava"_s)), Qt::LeftButton);
        QCOMPARE(refusalsShown(), QStringList());
        // The company was not entered in this window; it must be taken from the one registered in
        // the first step.
        QCOMPARE(value(u"SELECT CONCAT(Nome, '|', Setor, '|', Cargo, '|', Dt_Admissao, '|', Empresa) FROM empregados "
                       "WHERE Matricula = '00000501'"_s),
                 u"José Antônio Pereira|OBRAS|PEDREIRO|2026-03-02|Construtora Horizonte Ltda"_s);
        QVERIFY(closeWith(w));
    }

    // One invoice with a line of each kind, typed in the line windows.
    void purchase()
    {
        auto *w = qobject_cast<purchases::InvoiceWindow *>(openEmbedded(
            {u"Operações"_s, u"Compras"_s, u"Lançamento de compras pela Nota Fiscal"_s}, u"TForm133"_s));
        QVERIFY(w);
        QVERIFY(click(w, u"Nova Compra"_s));
        typeInto(w->notaEdit(), u"4711"_s);
        QTest::keyClick(w->notaEdit(), Qt::Key_Return);
        typeInto(w->fornecedorEdit(), u"10"_s);
        QTest::keyClick(w->fornecedorEdit(), Qt::Key_Return);
        QCOMPARE(w->fornecedorEdit()->text(), u"00010"_s);
        QCOMPARE(refusalsShown(), QStringList());
        // One purchase line as a clerk would type it. ca and validity stay empty for tools and
        // misc items, whose windows are not asked for them.
        struct Line {
            QString tab, add, window, code, quantity, value, ca, validity;
        };
        const QList<Line> lines{
            {u"EPis"_s, u"Adiciona EPI"_s, u"TForm28"_s, u"1"_s, u"10"_s, u"25.50"_s, u"31337"_s, u"31/12/2030"_s},
            {u"Ferramentas"_s, u"Adiciona Ferramenta"_s, u"TFrmAquisicao"_s, u"2"_s, u"2"_s, u"850"_s, {}, {}},
            {u"Itens diversos"_s, u"Adiciona Item"_s, u"TForm114"_s, u"3"_s, u"20"_s, u"3.25"_s, {}, {}},
        };
        clickTab(w->findChild<QTabWidget *>(u"paginas"_s), 1);
        auto *kinds = w->findChild<QTabWidget *>(u"tiposItem"_s);
        QVERIFY(kinds);
        // The position in the list is also the number of the tab to click, so the order of lines
        // has to follow the order of the tabs.
        for (int i = 0; i < lines.size(); ++i) {
            const Line &l = lines[i];
            clickTab(kinds, i);
            // The line window is modal and holds up the click that opens it, so the typing is
            // handed to runModal.
            const bool seen = runModal([&] { QVERIFY(click(w, l.add)); }, l.window, [&](QWidget *d) {
                auto *lw = qobject_cast<purchases::PurchaseLineWindow *>(d);
                QVERIFY(lw);
                QTest::mouseClick(lw->novaButton(), Qt::LeftButton);
                typeInto(lw->codigoEdit(), l.code);
                QTest::keyClick(lw->codigoEdit(), Qt::Key_Return);
                typeInto(lw->quantidadeEdit(), l.quantity);
                QTest::keyClick(lw->quantidadeEdit(), Qt::Key_Return);
                typeInto(lw->valorEdit(), l.value);
                QTest::keyClick(lw->valorEdit(), Qt::Key_Return);
                choose(lw->localBox(), u"Almoxarifado Central"_s);
                if (!l.ca.isEmpty()) {
                    typeInto(lw->findChild<QLineEdit *>(u"ca"_s), l.ca);
                    typeInto(lw->findChild<QLineEdit *>(u"validadeCA"_s), l.validity);
                }
                // Saving and closing are two clicks. The message about the purchase is read after
                // the window has gone.
                QTest::mouseClick(lw->saveButton(), Qt::LeftButton);
                QTest::mouseClick(lw->findChild<QAbstractButton *>(u"fecha"_s), Qt::LeftButton);
            });
            QVERIFY2(seen, qPrintable(l.window));
            QStringList shown;
            // The success text is an information box, which refusalsShown drops without returning.
            // It has to be read here, before the next call empties the list.
            for (const auto &m : m_prompt->messages)
                shown << m.text;
            QVERIFY2(shown.join(u'|').startsWith(u"Registro da compra de: "_s), qPrintable(shown.join(u'|')));
            QCOMPARE(refusalsShown(), QStringList());
        }
        QVERIFY(closeWith(w));
        QCOMPARE(refusalsShown(), QStringList());
        // Stock is kept twice, as the item's total and per location, and the purchase must raise
        // both: 10 gloves and 2 drills. For the misc item the total of 20 is checked.
        QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM epi WHERE Codigo = '00000001'"_s).toDouble(), 10.0);
        QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM estoquee WHERE Codigo = '00000001' AND Local = 'Almoxarifado Central'"_s).toDouble(), 10.0);
        QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM itens WHERE Codigo = '00000002'"_s).toDouble(), 2.0);
        QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM estoquef WHERE Codigo = '00000002' AND Local = 'Almoxarifado Central'"_s).toDouble(), 2.0);
        QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM insumos WHERE Codigo = '00000003'"_s).toDouble(), 20.0);
        // The type letter stands before the code, so E00000001 is the EPI line. COALESCE is needed
        // because a tool has no CA, and a null would blank out its whole entry.
        QCOMPARE(value(u"SELECT GROUP_CONCAT(CONCAT(Tipo, Item, '@', Qtdade, '@', COALESCE(CA, '')) ORDER BY Tipo SEPARATOR '|') FROM aquisicoes "
                       "WHERE NotaFiscal = '4711' AND Fornecedor = '00010'"_s),
                 u"E00000001@10@31337|F00000002@2@"_s);
        // Misc items are recorded in a table of their own, which is why the list above has two
        // entries for three lines.
        QCOMPARE(m_db->count(u"comprainsumos"_s, u"NotaFiscal = '4711' AND Codigo = '00000003' AND Quantidade = 20"_s), 1);
    }

    // The EPI takes the CA its purchase brought as the one deliveries use.
    void defaultCa()
    {
        auto *w = qobject_cast<ItemRegistryWindow *>(openEmbedded(
            {u"Cadastros"_s, u"Materiais"_s, u"Equipamento de Proteção Individual"_s}, u"TForm63"_s));
        QVERIFY(w);
        // So far one EPI exists, and the window is expected to open on it without a search.
        QCOMPARE(w->currentCode(), u"00000001"_s);
        // The button is pressed only while the record is locked, so an open record is left as it
        // is. The check that follows demands the open state in either case.
        if (w->isLocked())
            QTest::mouseClick(qobject_cast<QAbstractButton *>(w->control(u"BtnTrava"_s)), Qt::LeftButton);
        QVERIFY(!w->isLocked());
        const bool seen = runModal([&] {
            QTest::mouseClick(qobject_cast<QAbstractButton *>(w->control(u"BtnCAPadrao"_s)), Qt::LeftButton);
        }, u"TForm92"_s, [](QWidget *d) {
            auto *grid = d->findChild<QTableView *>(u"DBGrid1"_s);
            QCOMPARE(grid->model()->rowCount(), 1);
            const QRect cell = grid->visualRect(grid->model()->index(0, 0));
            // The single click selects the row and the double click takes it. The position is
            // computed in viewport coordinates, so the events go to the viewport and not to the
            // grid.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            // The double click may already have closed the window, and "Fecha" is needed only when
            // it is still up.
            if (d->isVisible())
                click(d, u"Fecha"_s);
        });
        QVERIFY(seen);
        QCOMPARE(w->field(u"CA"_s)->text(), u"31337"_s);
        QCOMPARE(w->field(u"Validade"_s)->text(), u"31/12/2030"_s);
        // The choice first fills just the two fields; the table is expected to hold it after this
        // save.
        QTest::mouseClick(qobject_cast<QAbstractButton *>(w->control(u"BtnGrava"_s)), Qt::LeftButton);
        QCOMPARE(refusalsShown(), QStringList());
        QCOMPARE(value(u"SELECT CONCAT(CA, '|', Validade) FROM epi WHERE Codigo = '00000001'"_s), u"31337|2030-12-31"_s);
        QVERIFY(closeWith(w));
    }

    // Four pairs of gloves to the site's store; more than the stock first.
    void transferBetweenLocations()
    {
        const bool seen = openModal({u"Operações"_s, u"Transferências entre almoxarifados e locais de armazenagem"_s,
                                     u"Transferência de itens para locais de armazenagem"_s},
                                    u"TForm158"_s, [this](QWidget *w) {
            QVERIFY(click(w, u"Transferir Item"_s));
            choose(w->findChild<QComboBox *>(u"cbTipo"_s), u"EPI"_s);
            auto *codigo = w->findChild<QLineEdit *>(u"edCodigo"_s);
            typeInto(codigo, u"1"_s);
            QTest::keyClick(codigo, Qt::Key_Return);
            QCOMPARE(codigo->text(), u"00000001"_s);
            // The origin is not chosen by the test. The purchase put all ten pairs in one place,
            // and the window must propose that place with its quantity.
            QCOMPARE(w->findChild<QComboBox *>(u"cbOrigem"_s)->currentText(), u"Almoxarifado Central"_s);
            QCOMPARE(w->findChild<QLabel *>(u"lbQtdOrigem"_s)->text(), u"10"_s);
            choose(w->findChild<QComboBox *>(u"cbDestino"_s), u"Depósito Obra Norte"_s);
            auto *qtd = w->findChild<QLineEdit *>(u"edQtdade"_s);
            // One more than the ten in stock, the smallest quantity that has to be refused.
            typeInto(qtd, u"11"_s);
            QTest::keyClick(qtd, Qt::Key_Return);
            // The refusal comes when Enter leaves the field. Reading it here also empties the
            // list, so the check after the window closes sees new messages only.
            QCOMPARE(refusalsShown(), QStringList{u"Quantidade insuficiente no estoque!"_s});
            typeInto(qtd, u"4"_s);
            QTest::keyClick(qtd, Qt::Key_Return);
            QVERIFY(click(w, u"Transfere e fecha"_s));
            QVERIFY(click(w, u"Fecha"_s));
        });
        QVERIFY(seen);
        QCOMPARE(refusalsShown(), QStringList());
        QCOMPARE(value(u"SELECT GROUP_CONCAT(CONCAT(Local, '=', Quantidade + 0) ORDER BY Local SEPARATOR '|') FROM estoquee "
                       "WHERE Codigo = '00000001'"_s),
                 u"Almoxarifado Central=6|Depósito Obra Norte=4"_s);
        // Moving four pairs gives 6 + 4 at the two places and leaves the item's total at 10.
        QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM epi WHERE Codigo = '00000001'"_s).toDouble(), 10.0);
    }

    // The deliveries need the employee of the registry step.
    bool employeeSaved() const { return m_db->count(u"empregados"_s, u"Matricula = '00000501'"_s) == 1; }

    // At the counter: the employee, two pairs of gloves for his admission, finished.
    void counterDelivery()
    {
        // Without the employee every delivery would fail for the same reason. Skipping keeps the
        // one real failure visible in the registry step.
        if (!employeeSaved())
            QSKIP("the employee of the registry step was not saved");
        QWidget *w = openEmbedded({u"Balcão"_s}, u"TForm70"_s);
        QVERIFY(w);
        auto *mat = w->findChild<QLineEdit *>(u"Edit3"_s);
        typeInto(mat, u"501"_s);
        QTest::keyClick(mat, Qt::Key_Return);
        // Waits for the name, which shows that the employee was loaded before an item is entered.
        QTRY_COMPARE(w->findChild<QLabel *>(u"Label6"_s)->text(), u"José Antônio Pereira"_s);
        QCOMPARE(refusalsShown(), QStringList());
        auto *code = w->findChild<QLineEdit *>(u"Edit2"_s);
        typeInto(code, u"00000001"_s);
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(w->findChild<QLabel *>(u"Label12"_s)->text(), u"Luva de vaqueta"_s);
        // The CA set as default in the step before must be proposed without a choice by the clerk.
        QVERIFY2(w->findChild<QComboBox *>(u"ComboBox1"_s)->currentText().startsWith(u"31337"_s),
                 qPrintable(w->findChild<QComboBox *>(u"ComboBox1"_s)->currentText()));
        choose(w->findChild<QComboBox *>(u"RxLookupEdit2"_s), u"Admissão"_s);
        auto *qtd = w->findChild<QLineEdit *>(u"Edit4"_s);
        typeInto(qtd, u"2"_s);
        QTest::keyClick(qtd, Qt::Key_Return);
        QVERIFY(click(w, u"Confirma Entrega <CTRL>"_s));
        QCOMPARE(refusalsShown(), QStringList());
        QVERIFY(click(w, u"FINALIZA ENTREGA <ESC>"_s));
        QCOMPARE(refusalsShown(), QStringList());
        // A finished delivery waits in aenviarepi until the custody term is printed, which moves
        // it on.
        QCOMPARE(value(u"SELECT CONCAT(Codigo, '|', Quantidade + 0, '|', CA, '|', Motivo) FROM aenviarepi WHERE Matricula = '00000501'"_s),
                 u"00000001|2|31337|Admissão"_s);
        // Two pairs leave the total, 10 - 2 = 8, and the central store, 6 - 2 = 4. The four pairs
        // at the other site are not touched.
        QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM epi WHERE Codigo = '00000001'"_s).toDouble(), 8.0);
        QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM estoquee WHERE Codigo = '00000001' AND Local = 'Almoxarifado Central'"_s).toDouble(), 4.0);
        QVERIFY(click(w, u"FECHA TELA <END>"_s));
        QTRY_VERIFY(!topWindow() || topWindow()->objectName() != u"TForm70"_s);
        QCOMPARE(refusalsShown(), QStringList());
    }

    // By barcode: the employee's number and one read of the gloves' code.
    void barcodeDelivery()
    {
        if (!employeeSaved())
            QSKIP("the employee of the registry step was not saved");
        QWidget *w = openFromToolBar(u"Código Barras"_s, u"TForm143"_s);
        QVERIFY(w);
        auto *mat = w->findChild<QLineEdit *>(u"Edit3"_s);
        typeInto(mat, u"501"_s);
        QTest::keyClick(mat, Qt::Key_Return);
        QTRY_COMPARE(w->findChild<QLabel *>(u"Label6"_s)->text(), u"José Antônio Pereira"_s);
        // Location and reason are chosen before the read, because Enter on the item code is the
        // read itself and there is no quantity to type.
        choose(w->findChild<QComboBox *>(u"XDBLookUp2"_s), u"Almoxarifado Central"_s);
        choose(w->findChild<QComboBox *>(u"RxLookupEdit3"_s), u"Desgaste"_s);
        auto *item = w->findChild<QLineEdit *>(u"Edit2"_s);
        typeInto(item, u"1"_s);
        QTest::keyClick(item, Qt::Key_Return);
        QCOMPARE(refusalsShown(), QStringList());
        QVERIFY(click(w, u"Registrar <F3>"_s));
        QCOMPARE(refusalsShown(), QStringList());
        // The read joins the pending row of the same EPI and CA.
        QCOMPARE(m_db->scalar(u"SELECT SUM(Quantidade) FROM aenviarepi WHERE Matricula = '00000501' AND Codigo = '00000001'"_s)
                     .toDouble(), 3.0);
        // The read takes one pair, so the total falls from 8 to 7, while the pending quantity
        // above grows from 2 to 3.
        QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM epi WHERE Codigo = '00000001'"_s).toDouble(), 7.0);
        QVERIFY(closeWith(w, u"Fecha <END>"_s));
        QCOMPARE(refusalsShown(), QStringList());
    }

    // The drill FUR-01 by the employee's delivery window.
    void toolDelivery()
    {
        if (!employeeSaved())
            QSKIP("the employee of the registry step was not saved");
        QWidget *w = openEmbedded({u"Operações"_s, u"Entregas ao empregado"_s, u"Ferramentas"_s,
                                   u"Entrega de ferramentas (individual)"_s}, u"TForm5"_s);
        QVERIFY(w);
        QVERIFY(click(w, u"Nova matrícula (Shift)"_s));
        auto *mat = w->findChild<QLineEdit *>(u"MaskEdit1"_s);
        typeInto(mat, u"501"_s);
        QTest::keyClick(mat, Qt::Key_Return);
        QTRY_COMPARE(w->findChild<QLabel *>(u"Label6"_s)->text(), u"José Antônio Pereira"_s);
        auto *code = w->findChild<QLineEdit *>(u"Edit2"_s);
        typeInto(code, u"2"_s);
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(code->text(), u"00000002"_s);
        choose(w->findChild<QComboBox *>(u"DBLookupComboBox10"_s), u"Almoxarifado Central"_s);
        // A tool with asset numbers is handed out as a particular unit. This one stays with the
        // employee until the return step, and the refusal of a unit held by another relies on
        // that.
        choose(w->findChild<QComboBox *>(u"LMDComboBox1"_s), u"FUR-01"_s);
        choose(w->findChild<QComboBox *>(u"RxLookupEdit3"_s), u"Admissão"_s);
        QVERIFY(click(w, u"Entrega (F3)"_s));
        QCOMPARE(refusalsShown(), QStringList());
        // Tools wait for their term in ferramentas, as gloves do in aenviarepi.
        QCOMPARE(value(u"SELECT CONCAT(Codigo, '|', Patrimonio, '|', Quantidade + 0, '|', Motivo) FROM ferramentas "
                       "WHERE Matricula = '00000501'"_s),
                 u"00000002|FUR-01|1|Admissão"_s);
        // One of the two drills bought is out, so 2 - 1 = 1 is left.
        QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM itens WHERE Codigo = '00000002'"_s).toDouble(), 1.0);
        QVERIFY(closeWith(w, u"Fecha (F5)"_s));
        QCOMPARE(refusalsShown(), QStringList());
    }

    // Text a field cannot hold is refused with a message, and nothing is written.
    void badInputs_data()
    {
        // The text in where chooses the window and the field to spoil; badInputs has a branch for
        // each kind. An empty message accepts whatever refusal is shown, while a filled one must
        // appear word for word.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("unchanged"); // a statement whose answer the refusal leaves as it was
        // All rows leave this empty at present, so the expected failure in badInputs is not in
        // force for them.
        QTest::addColumn<QString>("owner");     // while set: the fault is known and being mended
        QTest::newRow("minimum stock 5x.5") << u"minimum"_s << u"5x.5"_s << QString()
                                            << u"SELECT COALESCE(EstoqueMinimo, 0) + 0 FROM epi WHERE Codigo = '00000001'"_s
                                            << QString();
        QTest::newRow("purchase quantity abc") << u"quantity"_s << u"abc"_s << QString()
                                               << u"SELECT COUNT(*) FROM aquisicoes"_s << QString();
        // The day does not exist in that month, although the pattern of the date is right. A check
        // of the format alone would let it through.
        QTest::newRow("CA validity 31/02/2027") << u"validity"_s << u"31/02/2027"_s << u"'31/02/2027' não é uma data válida."_s
                                                << u"SELECT COUNT(*) FROM aquisicoes"_s << QString();
        QTest::newRow("admission 31/02/2025") << u"admission"_s << u"31/02/2025"_s << u"'31/02/2025' não é uma data válida."_s
                                              << u"SELECT COUNT(*) FROM empregados"_s << QString();
        // The three counts are joined into one text, "1/1/0" for example, so a new row in any of
        // the three tables changes the answer.
        QTest::newRow("unknown reason") << u"counter-reason"_s << u"Folga"_s << QString()
                                        << u"SELECT CONCAT((SELECT COUNT(*) FROM aenviarepi), '/', (SELECT COUNT(*) FROM ferramentas), '/', "
                                          "(SELECT COUNT(*) FROM balcaoitens))"_s
                                        << QString();
        QTest::newRow("unit held by another") << u"counter-unit"_s << u"FUR-01"_s << QString()
                                              << u"SELECT CONCAT((SELECT COUNT(*) FROM aenviarepi), '/', (SELECT COUNT(*) FROM ferramentas), '/', "
                                          "(SELECT COUNT(*) FROM balcaoitens))"_s << QString();
        QTest::newRow("more than the stock") << u"counter-stock"_s << u"100"_s << QString()
                                             << u"SELECT CONCAT((SELECT COUNT(*) FROM aenviarepi), '/', (SELECT COUNT(*) FROM ferramentas), '/', "
                                          "(SELECT COUNT(*) FROM balcaoitens))"_s << QString();
    }
    void badInputs()
    {
        QFETCH(QString, where);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, unchanged);
        QFETCH(QString, owner);
        // Taken before the window opens and compared with the same statement at the end. The data
        // rows therefore do not depend on exact quantities left by earlier steps.
        const QString before = value(unchanged);
        QStringList shown;
        if (where == u"minimum"_s) {
            auto *w = qobject_cast<ItemRegistryWindow *>(openEmbedded(
                {u"Cadastros"_s, u"Materiais"_s, u"Equipamento de Proteção Individual"_s}, u"TForm63"_s));
            QVERIFY(w);
            if (w->isLocked())
                QTest::mouseClick(qobject_cast<QAbstractButton *>(w->control(u"BtnTrava"_s)), Qt::LeftButton);
            QLineEdit *e = w->field(u"EstoqueMinimo"_s);
            QVERIFY(e);
            typeInto(e, typed);
            QTest::keyClick(e, Qt::Key_Return);
            // Saving is tried even after the field had its chance to refuse, so the check covers
            // the field's exit and the save together.
            QTest::mouseClick(qobject_cast<QAbstractButton *>(w->control(u"BtnGrava"_s)), Qt::LeftButton);
            shown = refusalsShown();
            w->close();
            QTRY_VERIFY(!topWindow() || topWindow()->objectName() != u"TForm63"_s);
        } else if (where == u"admission"_s) {
            auto *w = qobject_cast<EmployeeRegistryWindow *>(
                openEmbedded({u"Cadastros"_s, u"Recursos humanos"_s, u"Empregados"_s}, u"TForm2000"_s));
            QVERIFY(w);
            QTest::mouseClick(qobject_cast<QAbstractButton *>(w->control(u"BtnNovo"_s)), Qt::LeftButton);
            // A new employee with valid code and name, so the date is the only thing wrong. The
            // number of employees must not grow.
            typeInto(w->field(u"Matricula"_s), u"502"_s);
            QTest::keyClick(w->field(u"Matricula"_s), Qt::Key_Return);
            typeInto(w->field(u"Nome"_s), u"Maria Lúcia Campos"_s);
            QTest::keyClick(w->field(u"Nome"_s), Qt::Key_Return);
            typeInto(w->field(u"Dt_Admissao"_s), typed);
            QTest::keyClick(w->field(u"Dt_Admissao"_s), Qt::Key_Return);
            QTest::mouseClick(qobject_cast<QAbstractButton *>(w->control(u"NavGrava"_s)), Qt::LeftButton);
            shown = refusalsShown();
            w->close();
            QTRY_VERIFY(!topWindow() || topWindow()->objectName() != u"TForm2000"_s);
            // Closing with a half-made record may bring up further boxes. They are dropped, so
            // they do not count against the next data row.
            refusalsShown();
        } else if (where.startsWith(u"counter"_s)) {
            if (!employeeSaved())
                QSKIP("the employee of the registry step was not saved");
            QWidget *w = openEmbedded({u"Balcão"_s}, u"TForm70"_s);
            QVERIFY(w);
            auto *mat = w->findChild<QLineEdit *>(u"Edit3"_s);
            typeInto(mat, u"501"_s);
            QTest::keyClick(mat, Qt::Key_Return);
            QTRY_COMPARE(w->findChild<QLabel *>(u"Label6"_s)->text(), u"José Antônio Pereira"_s);
            // The unit case needs a tool and its unit box; the other two counter cases use the
            // gloves.
            const bool tool = where == u"counter-unit"_s;
            if (tool)
                QTest::mouseClick(w->findChild<QCheckBox *>(u"CheckBox1"_s), Qt::LeftButton);
            auto *code = w->findChild<QLineEdit *>(u"Edit2"_s);
            typeInto(code, tool ? u"00000002"_s : u"00000001"_s);
            QTest::keyClick(code, Qt::Key_Return);
            auto *motivo = w->findChild<QComboBox *>(u"RxLookupEdit2"_s);
            if (where == u"counter-reason"_s) {
                // The reason is not in the list, so it is typed into the box's editor. choose()
                // would stop because it finds no such entry.
                typeInto(motivo->lineEdit(), typed);
                QTest::keyClick(motivo->lineEdit(), Qt::Key_Return);
            } else {
                choose(motivo, u"Admissão"_s);
            }
            if (tool) {
                auto *unit = w->findChild<QComboBox *>(u"LMDComboBox1"_s);
                // FUR-01 has been with the employee since the tool delivery, so it cannot be
                // handed out again.
                typeInto(unit->lineEdit(), typed);
                QTest::keyClick(unit->lineEdit(), Qt::Key_Return);
            }
            auto *qtd = w->findChild<QLineEdit *>(u"Edit4"_s);
            // Only the stock case types the bad value here, 100 against the few pairs left. The
            // others ask for 1, so that the quantity cannot be the reason for their refusal.
            typeInto(qtd, where == u"counter-stock"_s ? typed : u"1"_s);
            QTest::keyClick(qtd, Qt::Key_Return);
            // If the counter asks to go on in spite of the fault, the answer is Yes. A delivery
            // that stays out then has been refused by the program and not by the clerk.
            m_prompt->answers = {Prompt::Yes};
            click(w, u"Confirma Entrega <CTRL>"_s);
            // The counter says some refusals in self-closing boxes; its success is one too.
            QStringList notices;
            // Collected before refusalsShown, which empties the notices as well.
            for (const auto &n : m_prompt->notices)
                if (!n.text.contains(u"sucesso"_s))
                    notices << n.text;
            shown = refusalsShown() + notices;
            // A row the counter took anyway is finished, so the window may close.
            QVERIFY(click(w, u"FINALIZA ENTREGA <ESC>"_s));
            QVERIFY(click(w, u"FECHA TELA <END>"_s));
            QTRY_VERIFY(!topWindow() || topWindow()->objectName() != u"TForm70"_s);
            refusalsShown();
        } else {
            auto *w = qobject_cast<purchases::InvoiceWindow *>(openEmbedded(
                {u"Operações"_s, u"Compras"_s, u"Lançamento de compras pela Nota Fiscal"_s}, u"TForm133"_s));
            QVERIFY(w);
            // The invoice of the purchase, found again through its list.
            clickTab(w->findChild<QTabWidget *>(u"paginas"_s), 1);
            // The window has to come up on the invoice of the purchase step, so the new line would
            // belong to an existing purchase.
            QCOMPARE(w->notaEdit()->text(), u"4711"_s);
            clickTab(w->findChild<QTabWidget *>(u"tiposItem"_s), 0);
            runModal([&] { QVERIFY(click(w, u"Adiciona EPI"_s)); }, u"TForm28"_s, [&](QWidget *d) {
                auto *lw = qobject_cast<purchases::PurchaseLineWindow *>(d);
                QTest::mouseClick(lw->novaButton(), Qt::LeftButton);
                typeInto(lw->codigoEdit(), u"1"_s);
                QTest::keyClick(lw->codigoEdit(), Qt::Key_Return);
                // One input at a time is wrong: in the validity case the quantity is a valid 1.
                typeInto(lw->quantidadeEdit(), where == u"quantity"_s ? typed : u"1"_s);
                QTest::keyClick(lw->quantidadeEdit(), Qt::Key_Return);
                if (where == u"validity"_s) {
                    typeInto(lw->findChild<QLineEdit *>(u"ca"_s), u"31337"_s);
                    auto *v = lw->findChild<QLineEdit *>(u"validadeCA"_s);
                    typeInto(v, typed);
                    QTest::keyClick(v, Qt::Key_Return);
                }
                // A disabled save button is a way of refusing too, so it is not clicked. A message
                // must have been shown all the same, as the check at the end asks for one.
                if (lw->saveButton()->isEnabled())
                    QTest::mouseClick(lw->saveButton(), Qt::LeftButton);
                QTest::mouseClick(lw->findChild<QAbstractButton *>(u"fecha"_s), Qt::LeftButton);
            });
            // Read while the invoice window is still open, so boxes shown on closing it are not
            // counted as the refusal.
            shown = refusalsShown();
            QVERIFY(closeWith(w));
            refusalsShown();
        }
        // Both halves are needed: a message without an unchanged table, or the reverse, fails the
        // row.
        const bool said = !shown.isEmpty() && (message.isEmpty() || shown.contains(message));
        const QString after = value(unchanged);
        // QEXPECT_FAIL applies to the next check that runs, so it has to stand directly before it.
        if (!owner.isEmpty())
            QEXPECT_FAIL("", qPrintable(owner), Continue);
        QVERIFY2(said && after == before,
                 qPrintable(u"shown: %1; before %2, after %3"_s.arg(shown.join(u'|'), before, after)));
    }

    // The custody terms of the EPIs and of the tool, printed to the preview.
    void custodyTerms()
    {
        if (!employeeSaved())
            QSKIP("the employee of the registry step was not saved");
        // Every pending pair becomes held (a bad input the counter took anyway included).
        const double pendingGloves = m_db->scalar(
            u"SELECT SUM(Quantidade) FROM aenviarepi WHERE Matricula = '00000501' AND Codigo = '00000001'"_s).toDouble();
        // Two pairs came from the counter and one from the barcode window. The sum is read from
        // the table, since the bad inputs in between may have added to it.
        QVERIFY(pendingGloves >= 3.0);
        QWidget *w = openEmbedded({u"Relatórios e Consultas"_s, u"Termos"_s, u"Impressão de termo de responsabilidade"_s,
                                   u"Impressão Termo de Responsabilidade"_s}, u"TForm67"_s);
        QVERIFY(w);
        for (const char *kind : {"CheckBox1", "CheckBox2"}) {
            auto *box = w->findChild<QCheckBox *>(QLatin1String(kind));
            // A click on a ticked box would clear it, so the box is looked at first.
            if (!box->isChecked())
                QTest::mouseClick(box, Qt::LeftButton);
            auto *mat = w->findChild<QLineEdit *>(u"Edit1"_s);
            typeInto(mat, u"501"_s);
            QTest::keyClick(mat, Qt::Key_Return);
            QCOMPARE(mat->text(), u"00000501"_s);
            // Queued again for each kind, because each print asks its own question.
            m_prompt->answers = {Prompt::Yes};
            QVERIFY(click(w, u"Imprimir"_s));
            QCOMPARE(refusalsShown(), QStringList());
        }
        // No earlier step prints a report, so the counter stands at one per kind.
        QCOMPARE(m_previews, 2);
        // Printing the term empties the pending tables and moves the rows to envioepi and
        // envioferramenta with their quantities unchanged.
        QCOMPARE(m_db->count(u"aenviarepi"_s), 0);
        QCOMPARE(m_db->count(u"ferramentas"_s), 0);
        QCOMPARE(m_db->scalar(u"SELECT SUM(Quantidade) FROM envioepi WHERE Matricula = '00000501' AND Codigo = '00000001'"_s)
                     .toDouble(), pendingGloves);
        QCOMPARE(value(u"SELECT GROUP_CONCAT(Patrimonio) FROM envioferramenta WHERE Matricula = '00000501'"_s), u"FUR-01"_s);
        QCOMPARE(value(u"SELECT GROUP_CONCAT(Numero) FROM registrode_epi WHERE Matricula = '00000501'"_s), u"1"_s);
        // EPIs took number 1 and the tool 2 although their registers are separate tables, so both
        // kinds draw on one counter.
        QCOMPARE(value(u"SELECT GROUP_CONCAT(Numero) FROM registrosdevresp WHERE Matricula = '00000501'"_s), u"2"_s);
        QVERIFY(closeWith(w));
    }

    // One pair of the three back (a part), then the drill (the whole of it).
    void returns()
    {
        if (!employeeSaved())
            QSKIP("the employee of the registry step was not saved");
        QWidget *w = openEmbedded({u"Operações"_s, u"Devoluções"_s, u"Devoluções de itens"_s}, u"Tdevolucao"_s);
        QVERIFY(w);
        // Remembered instead of written as a fixed number, because the refusals tested before may
        // have changed the stock.
        const double glovesBefore = m_db->scalar(u"SELECT Quantidade FROM epi WHERE Codigo = '00000001'"_s).toDouble();
        auto *tabs = w->findChild<QTabWidget *>(u"PageControl1"_s);
        auto *mat = w->findChild<QLineEdit *>(u"edMatricula"_s);
        typeInto(mat, u"501"_s);
        QTest::keyClick(mat, Qt::Key_Return);
        QCOMPARE(mat->text(), u"00000501"_s);
        QCOMPARE(w->findChild<QLabel *>(u"lbNome"_s)->text(), u"José Antônio Pereira"_s);
        struct Back {
            int tab;
            QString code, quantity, said;
        };
        // The first entry returns one pair of several and must be called partial. The second
        // returns the drill as a whole; with said left empty, its message is not compared.
        for (const Back &b : {Back{0, u"1"_s, u"1"_s, u"Devolução parcial de Luva de vaqueta concluída"_s},
                              Back{1, u"2"_s, u"1"_s, QString()}}) {
            clickTab(tabs, b.tab);
            auto *code = w->findChild<QLineEdit *>(u"edCodigo"_s);
            typeInto(code, b.code);
            QTest::keyClick(code, Qt::Key_Return);
            const bool seen = runModal([&] { QVERIFY(click(w, u"Devolver a selecionada - F8"_s)); }, u"TFrmTipoDv"_s,
                                       [&](QWidget *d) {
                auto *q = d->findChild<QLineEdit *>(u"edQtdDevolver"_s);
                typeInto(q, b.quantity);
                QTest::keyClick(q, Qt::Key_Return);
                choose(d->findChild<QComboBox *>(u"cbMotivo"_s), u"Desgaste"_s);
                QVERIFY(click(d, u"Devolver"_s));
            });
            QVERIFY(seen);
            QStringList said;
            // The texts are copied before refusalsShown empties the list, since the partial return
            // is reported as information.
            for (const auto &m : m_prompt->messages)
                said << m.text;
            if (!b.said.isEmpty())
                QVERIFY2(said.contains(b.said), qPrintable(said.join(u'|')));
            QCOMPARE(refusalsShown(), QStringList());
        }
        QCOMPARE(value(u"SELECT CONCAT(Codigo, '|', Quantidade + 0) FROM devolveepi WHERE Matricula = '00000501'"_s),
                 u"00000001|1"_s);
        // The returned pair goes back to stock, and below the drill does too: one left plus one
        // back makes two.
        QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM epi WHERE Codigo = '00000001'"_s).toDouble(), glovesBefore + 1);
        QCOMPARE(m_db->count(u"devolucao"_s), 1);
        // A full return removes the delivery row, while the partial one above adds a row for the
        // returned pair.
        QCOMPARE(m_db->count(u"envioferramenta"_s), 0);
        QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM itens WHERE Codigo = '00000002'"_s).toDouble(), 2.0);
        QVERIFY(closeWith(w, u"Fecha"_s));
        QCOMPARE(refusalsShown(), QStringList());
    }

    // The return term of what came back.
    void returnTerm()
    {
        if (!employeeSaved())
            QSKIP("the employee of the registry step was not saved");
        QWidget *w = openEmbedded({u"Relatórios e Consultas"_s, u"Termos"_s, u"Impressão de termo de devolução"_s,
                                   u"Impressão de Termo de Devolução"_s}, u"TForm68"_s);
        QVERIFY(w);
        // The custody terms were counted on the same counter, so only the increase is checked.
        const int before = m_previews;
        for (const char *kind : {"CheckBox1", "CheckBox2"}) {
            auto *box = w->findChild<QCheckBox *>(QLatin1String(kind));
            if (!box->isChecked())
                QTest::mouseClick(box, Qt::LeftButton);
            auto *mat = w->findChild<QLineEdit *>(u"Edit1"_s);
            typeInto(mat, u"501"_s);
            QTest::keyClick(mat, Qt::Key_Return);
            m_prompt->answers = {Prompt::Yes};
            QVERIFY(click(w, u"Imprime termo"_s));
            // Compared before refusalsShown, which also clears the questions. One question per
            // print is expected, in these exact words.
            QCOMPARE(m_prompt->questions, QStringList{u"Deseja realmente imprimir o termo ?"_s});
            QCOMPARE(refusalsShown(), QStringList());
        }
        QCOMPARE(m_previews, before + 2);
        QCOMPARE(value(u"SELECT NumeroDevol FROM numeros"_s), u"2"_s); // one return term per kind
        QVERIFY(closeWith(w, u"Fecha"_s));
    }

    // The bricklayer's kit (two pairs of gloves), made in the kit registry and
    // handed out by the kit delivery; first without a location, which is refused.
    void kitDelivery()
    {
        if (!employeeSaved())
            QSKIP("the employee of the registry step was not saved");
        auto *k = qobject_cast<KitsWindow *>(openEmbedded(
            {u"Cadastros"_s, u"Materiais"_s, u"Padrão de ferramentas, EPI  e itens diversos (kit)"_s}, u"TFrmKits"_s));
        QVERIFY(k);
        // Queued before "Novo" in case the registry asks something on creating the kit.
        m_prompt->answers = {Prompt::Yes};
        QTest::mouseClick(qobject_cast<QAbstractButton *>(k->control(u"BtnNovo"_s)), Qt::LeftButton);
        auto *name = qobject_cast<QLineEdit *>(k->control(u"DBEdit1"_s));
        typeInto(name, u"PEDREIRO"_s);
        QTest::keyClick(name, Qt::Key_Return);
        QTest::mouseClick(qobject_cast<QAbstractButton *>(k->control(u"Tipo1"_s)), Qt::LeftButton);
        auto *qtd = qobject_cast<QLineEdit *>(k->control(u"Quantidade"_s));
        typeInto(qtd, u"2"_s);
        QListWidget *items = k->itemsList();
        int glove = -1;
        // The gloves are found by the code at the start of the entry. The position is not fixed,
        // because the list offers whatever EPIs are registered.
        for (int i = 0; i < items->count(); ++i)
            if (items->item(i)->text().startsWith(u"00000001"_s))
                glove = i;
        QVERIFY2(glove >= 0, "the gloves are not offered for the kit");
        // The entry's rectangle is given in viewport coordinates, so the click is sent there.
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->item(glove)).center());
        QTest::mouseClick(qobject_cast<QAbstractButton *>(k->control(u"BtnAdiciona"_s)), Qt::LeftButton);
        QCOMPARE(refusalsShown(), QStringList());
        QCOMPARE(value(u"SELECT CONCAT(EPI, '|', Quantidade + 0) FROM kit_epi WHERE NomeKit = 'PEDREIRO'"_s), u"00000001|2"_s);
        QVERIFY(closeWith(k));
        refusalsShown();

        // Stock and pending quantity are both measured now, and the checks after the delivery look
        // at differences.
        const double stock = m_db->scalar(u"SELECT Quantidade FROM epi WHERE Codigo = '00000001'"_s).toDouble();
        // The custody term emptied this table, and SUM over no rows is null; COALESCE turns that
        // into 0.
        const double pending = m_db->scalar(u"SELECT COALESCE(SUM(Quantidade), 0) FROM aenviarepi WHERE Matricula = '00000501'"_s).toDouble();
        const bool seen = openModal({u"Operações"_s, u"Entregas ao empregado"_s, u"Equipamentos de Proteção"_s,
                                     u"Entrega Padrão de EPI (kit)"_s},
                                    u"TForm10"_s, [&](QWidget *w) {
            auto *mat = w->findChild<QLineEdit *>(u"Edit2"_s);
            typeInto(mat, u"501"_s);
            QTest::keyClick(mat, Qt::Key_Return);
            choose(w->findChild<QComboBox *>(u"ComboBox1"_s), u"PEDREIRO"_s);
            auto *grid = w->findChild<QTableView *>(u"GExibe"_s);
            QCOMPARE(grid->model()->rowCount(), 1);
            // Choosing the kit must fill the grid with its single line, the gloves.
            QCOMPARE(grid->model()->index(0, 0).data().toString(), u"00000001"_s);
            choose(w->findChild<QComboBox *>(u"ComboBox2"_s), u"Admissão"_s);
            QVERIFY(click(w, u"Entregar"_s));
            // The place is left out on purpose the first time. The refusal must leave the stock as
            // it was, and the window must stay open for the second try.
            QCOMPARE(refusalsShown(), QStringList{u"Local de armazenagem não informada!"_s});
            QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM epi WHERE Codigo = '00000001'"_s).toDouble(), stock);
            choose(w->findChild<QComboBox *>(u"DBLookupComboBox1"_s), u"Almoxarifado Central"_s);
            m_prompt->answers = {Prompt::Yes};
            QVERIFY(click(w, u"Entregar"_s));
            QCOMPARE(refusalsShown(), QStringList());
            QVERIFY(click(w, u"Fecha"_s));
        });
        QVERIFY(seen);
        QCOMPARE(refusalsShown(), QStringList());
        // The kit holds two pairs, so two are added to what is pending and two leave the stock.
        QCOMPARE(m_db->scalar(u"SELECT SUM(Quantidade) FROM aenviarepi WHERE Matricula = '00000501'"_s).toDouble(), pending + 2);
        QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM epi WHERE Codigo = '00000001'"_s).toDouble(), stock - 2);
    }

    // One pair of gloves sent to another warehouse, typed in the transfer's line
    // editor; "abc" as its quantity is refused first.
    void warehouseTransfer()
    {
        auto *w = qobject_cast<transfers::TransfersWindow *>(openEmbedded(
            {u"Operações"_s, u"Transferências entre almoxarifados e locais de armazenagem"_s,
             u"Transferências de itens para almoxarifados"_s}, u"TForm111"_s));
        QVERIFY(w);
        QVERIFY(click(w, u"Nova transferência"_s));
        // The window may propose a number by itself, and in that case it is kept. Either way it is
        // read back below, and the later checks use it.
        if (w->numeroField()->text().trimmed().isEmpty()) {
            typeInto(w->numeroField(), u"1"_s);
            QTest::keyClick(w->numeroField(), Qt::Key_Return);
        }
        const QString numero = w->numeroField()->text().trimmed();
        // The destination is typed freely; it is not one of the two locations registered at the
        // start.
        typeInto(w->destinoField(), u"Almoxarifado Obra Sul"_s);
        QTest::keyClick(w->destinoField(), Qt::Key_Return);
        QCOMPARE(refusalsShown(), QStringList());
        const double stock = m_db->scalar(u"SELECT Quantidade FROM epi WHERE Codigo = '00000001'"_s).toDouble();
        const double atCentral = m_db->scalar(
            u"SELECT Quantidade FROM estoquee WHERE Codigo = '00000001' AND Local = 'Almoxarifado Central'"_s).toDouble();
        const bool seen = runModal([&] { QVERIFY(click(w, u"Edição de itens da transferência"_s)); }, u"TForm112"_s,
                                   [&](QWidget *d) {
            auto *e = qobject_cast<transfers::TransferLineEditor *>(d);
            QVERIFY(e);
            choose(e->tipo(), u"EPI"_s);
            typeInto(e->codigo(), u"1"_s);
            QTest::keyClick(e->codigo(), Qt::Key_Return);
            QCOMPARE(e->codigo()->text(), u"00000001"_s);
            choose(e->local(), u"Almoxarifado Central"_s);
            typeInto(e->quantidade(), u"abc"_s);
            QVERIFY(click(d, u"Grava"_s));
            // The message names the text that was typed. No transfer line may exist yet, and the
            // same editor then takes the corrected quantity without the other fields being entered
            // again.
            QCOMPARE(refusalsShown(), QStringList{u"'abc' não é um número válido."_s});
            QCOMPARE(m_db->count(u"transferencia"_s), 0);
            typeInto(e->quantidade(), u"1"_s);
            QVERIFY(click(d, u"Grava"_s));
            QCOMPARE(refusalsShown(), QStringList());
            QVERIFY(click(d, u"Fecha"_s));
        });
        QVERIFY(seen);
        QCOMPARE(refusalsShown(), QStringList());
        QCOMPARE(value(u"SELECT GROUP_CONCAT(CONCAT(Numero, '|', Tipo, Codigo, '|', Qtdade + 0, '|', Local)) FROM transferencia"_s),
                 u"%1|E00000001|1|Almoxarifado Central"_s.arg(numero));
        QCOMPARE(value(u"SELECT Destinatario FROM regtransfere WHERE Numero = %1"_s.arg(numero)), u"Almoxarifado Obra Sul"_s);
        // Unlike the move between locations, this one takes the pair out of the stock altogether:
        // the total and the central store both go down by one.
        QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM epi WHERE Codigo = '00000001'"_s).toDouble(), stock - 1);
        QCOMPARE(m_db->scalar(u"SELECT Quantidade FROM estoquee WHERE Codigo = '00000001' AND Local = 'Almoxarifado Central'"_s)
                     .toDouble(), atCentral - 1);
        QVERIFY(closeWith(w));
        QCOMPARE(refusalsShown(), QStringList());
    }

    // More gloves asked of the supplier; "abc" as the unit value is refused first.
    void supplierRequest()
    {
        auto *w = qobject_cast<requests::RequestsWindow *>(openEmbedded(
            {u"Operações"_s, u"Solicitações para fornecedores/estoque central"_s}, u"TForm79"_s));
        QVERIFY(w);
        QVERIFY(click(w, u"Nova solicitação"_s));
        // As with the transfer, a number proposed by the window is kept, and 1 is typed only into
        // an empty field.
        if (w->numeroField()->text().trimmed().isEmpty()) {
            typeInto(w->numeroField(), u"1"_s);
            QTest::keyClick(w->numeroField(), Qt::Key_Return);
        }
        const QString numero = w->numeroField()->text().trimmed();
        QCOMPARE(refusalsShown(), QStringList());
        const bool seen = runModal([&] { QVERIFY(click(w, u"Edição de itens da solicitação"_s)); }, u"TForm80"_s,
                                   [&](QWidget *d) {
            auto *e = qobject_cast<requests::RequestLineEditor *>(d);
            QVERIFY(e);
            choose(e->tipo(), u"EPI"_s);
            typeInto(e->codigo(), u"1"_s);
            QTest::keyClick(e->codigo(), Qt::Key_Return);
            QCOMPARE(e->codigo()->text(), u"00000001"_s);
            typeInto(e->fornecedor(), u"10"_s);
            QTest::keyClick(e->fornecedor(), Qt::Key_Return);
            typeInto(e->quantidade(), u"30"_s);
            typeInto(e->valor(), u"abc"_s);
            // In this editor "Fecha" also stores the line, so it is the click that meets the bad
            // value. The refusal has to stop the closing as well as the writing.
            QVERIFY(click(d, u"Fecha"_s));
            QCOMPARE(refusalsShown(), QStringList{u"'abc' não é um número válido."_s});
            QVERIFY(d->isVisible()); // the editor stays with what was typed
            QCOMPARE(m_db->count(u"requisita"_s), 0);
            typeInto(e->valor(), u"24.90"_s);
            QVERIFY(click(d, u"Fecha"_s));
        });
        QVERIFY(seen);
        QCOMPARE(refusalsShown(), QStringList());
        // The supplier typed as 10 is stored as 00010, and adding 0 to the price makes it a plain
        // number, so 24.90 reads as 24.9.
        QCOMPARE(value(u"SELECT GROUP_CONCAT(CONCAT(Numero, '|', Tipo, Codigo, '|', Fornecedor, '|', Qtdade + 0, '|', vlpagar + 0)) "
                       "FROM requisita"_s),
                 u"%1|E00000001|00010|30|24.9"_s.arg(numero));
        QVERIFY(closeWith(w));
        QCOMPARE(refusalsShown(), QStringList());
    }

    // An EPI by keyboard: Space on "Novo", the code, Enter to the name (never to the
    // code change "T"), Enter through every field of the record, then the save button.
    void itemByKeyboard()
    {
        auto *w = qobject_cast<ItemRegistryWindow *>(
            openEmbedded({u"Cadastros"_s, u"Materiais"_s, u"Equipamento de Proteção Individual"_s}, u"TForm63"_s));
        QVERIFY(w);
        QWidget *novo = w->control(u"BtnNovo"_s);
        QCOMPARE(QApplication::focusWidget(), novo); // where the window puts it
        // Space presses the button that has the focus. No mouse is used until the final save.
        QTest::keyClick(novo, Qt::Key_Space);
        QWidget *code = w->field(u"Codigo"_s);
        QCOMPARE(QApplication::focusWidget(), code);
        typeHere(u"4"_s);
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(w->field(u"Codigo"_s)->text(), u"00000004"_s);
        // Enter on the code has to skip the "T" button that follows it and land on the name.
        QCOMPARE(QApplication::focusWidget(), w->field(u"Nome"_s));
        typeHere(u"Protetor facial de segurança classe B"_s);
        auto *save = qobject_cast<QAbstractButton *>(w->control(u"BtnGrava"_s));
        QVERIFY(save);
        // For the location only the beginning "Almox" is typed; the stored row shows that the box
        // completes it to the full entry.
        const QStringList passed = enterThrough(w,
                                                {{w->control(u"Unidade"_s), u"UN"_s},
                                                 {w->control(u"Localizacao"_s), u"Almox"_s}},
                                                save);
        // The record's fields end at the requests list, where Enter goes from cell to cell.
        QVERIFY2(passed.last() == u"GridSolicitacoes"_s, qPrintable(passed.join(u" > "_s)));
        // Side buttons are looked for by name and by caption, because nameOf puts both into the
        // text.
        for (const QString &p : passed)
            QVERIFY2(!p.startsWith(u"BtnAlteraCodigo"_s) && !p.contains(u"\"...\""_s), qPrintable(p));
        QVERIFY2(!QApplication::activeModalWidget(), "a window opened on the way");
        QCOMPARE(w->field(u"Nome"_s)->text(), u"Protetor facial de segurança classe B"_s);
        for (const QString &f : {u"Nome"_s, u"Unidade"_s, u"Localizacao"_s})
            QVERIFY2(passed.contains(f), qPrintable(f + u" never reached: "_s + passed.join(u" > "_s)));
        // The walk ends in the grid and not on the button, so the save is clicked.
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(refusalsShown(), QStringList());
        QCOMPARE(value(u"SELECT CONCAT(Nome, '|', Unidade, '|', Localizacao) FROM epi WHERE Codigo = '00000004'"_s),
                 u"Protetor facial de segurança classe B|UN|Almoxarifado Central"_s);
        QVERIFY(closeWith(w));
        QCOMPARE(refusalsShown(), QStringList());
    }

    // The purchase header by keyboard: after "Nova Compra", Enter goes through the
    // header as it is laid out, and the header keeps what was typed.
    void purchaseHeaderByKeyboard()
    {
        auto *w = qobject_cast<purchases::InvoiceWindow *>(openEmbedded(
            {u"Operações"_s, u"Compras"_s, u"Lançamento de compras pela Nota Fiscal"_s}, u"TForm133"_s));
        QVERIFY(w);
        QVERIFY(click(w, u"Nova Compra"_s));
        QCOMPARE(QApplication::focusWidget(), w->notaEdit());
        typeHere(u"4712"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->fornecedorEdit());
        typeHere(u"10"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(refusalsShown(), QStringList());
        // The fields in the order Enter must visit them. An empty text means that the field is
        // passed with Enter and keeps what it has.
        const QList<QPair<QString, QString>> header{{u"data"_s, {}},
                                                    {u"pedido"_s, {}},
                                                    {u"documentoCompra"_s, u"PC-778"_s},
                                                    {u"venctoNota"_s, u"10/06/2026"_s},
                                                    {u"contrato"_s, {}},
                                                    {u"caminhoDocumento"_s, {}}};
        for (const auto &[name, text] : header) {
            QWidget *f = QApplication::focusWidget();
            auto *want = w->findChild<QWidget *>(name);
            QVERIFY(want);
            // The focus may be on an inner editor of the named field, as in a composite date or
            // path field, so a descendant counts as the field.
            QVERIFY2(f == want || want->isAncestorOf(f), qPrintable(name + u" wanted, the focus is on "_s + nameOf(f)));
            if (!text.isEmpty())
                typeHere(text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(refusalsShown(), QStringList());
        QVERIFY(closeWith(w));
        QCOMPARE(refusalsShown(), QStringList());
        // The header is read back after the window was closed, with no save button pressed in this
        // test. The date typed as 10/06/2026 is stored with the day first understood.
        QCOMPARE(value(u"SELECT CONCAT(Fornecedor, '|', DocumentoCompra, '|', VenctoNota) FROM notascompra "
                       "WHERE NotaFiscal = '4712'"_s),
                 u"00010|PC-778|2026-06-10"_s);
    }

    // Every window the panel holds opens with the focus on one of its own fields or
    // buttons (never its page tabs), and no side button is on its Enter road.
    void windowsOpenOnAField_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("focus"); // where its opening puts the focus; empty: any field
        const QList<QPair<QString, QString>> windows{
            {u"TForm66"_s, u"edEmpresa"_s}, {u"TForm3"_s, {}},        {u"TForm63"_s, u"BtnNovo"_s}, {u"TForm4"_s, u"BtnNovo"_s},
            {u"TForm113"_s, u"BtnNovo"_s},  {u"TFrmKits"_s, {}},       {u"TForm2000"_s, {}},         {u"TForm58"_s, {}},
            {u"TForm133"_s, {}},            {u"TForm79"_s, {}},        {u"TForm111"_s, {}},          {u"TForm5"_s, {}},
            {u"TForm64"_s, {}},             {u"TForm115"_s, {}},       {u"Tdevolucao"_s, {}},        {u"TForm141"_s, {}},
            {u"TFrmManutDev"_s, {}},        {u"TFrmtranf"_s, {}},      {u"TForm134"_s, {}},          {u"TForm75"_s, {}},
            {u"TForm43"_s, {}},             {u"TForm95"_s, {}},        {u"TForm70"_s, {}},           {u"TForm67"_s, {}},
            {u"TForm68"_s, {}},             {u"TForm143"_s, {}},       {u"TForm146"_s, {}}};
        // The window's name doubles as the name of the data row, so a failure names the window at
        // once.
        for (const auto &[w, f] : windows)
            QTest::newRow(qPrintable(w)) << w << f;
    }
    void windowsOpenOnAField()
    {
        QFETCH(QString, window);
        QFETCH(QString, focus);
        // Opened by name through the main window and not through a menu, so windows without a
        // known path can be listed too. The pointer is guarded, because closing may delete the
        // window.
        QPointer<QWidget> w = mainWindow()->openWindow(window);
        QVERIFY(w);
        QWidget *f = QApplication::focusWidget();
        // The tab bar of a window is one of its own widgets, so being inside the window is not
        // enough and it is excluded by type.
        QVERIFY2(f && w->isAncestorOf(f) && !qobject_cast<QTabBar *>(f), qPrintable(nameOf(f)));
        if (!focus.isEmpty())
            QCOMPARE(f->objectName(), focus);
        QStringList sideStops;
        // The focus chain is a ring, so the walk ends when it is back at the window. Only widgets
        // that Tab would stop at count: visible, enabled and with Tab in their focus policy.
        for (QWidget *c = w->nextInFocusChain(); c && c != w; c = c->nextInFocusChain())
            if (w->isAncestorOf(c) && c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) &&
                isSideButton(c))
                sideStops << nameOf(c);
        QVERIFY2(sideStops.isEmpty(), qPrintable(sideStops.join(u", "_s)));
        w->close();
        QTRY_VERIFY(w.isNull() || !w->isVisible());
        refusalsShown();
    }

    // Enter and Tab from the first field of the page shown go through every field a
    // clerk can type in, in the order the layout reads (row by row, left to right), and
    // never stop on a side button; a button sharing a field's row is one.
    void enterRoadFollowsTheLayout_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("page");  // the tab shown first; empty: as it opens
        QTest::addColumn<QString>("start"); // the button that opens a record for typing
        QTest::newRow("TForm63") << u"TForm63"_s << QString() << u"Novo"_s;
        QTest::newRow("TForm4") << u"TForm4"_s << QString() << u"Novo"_s;
        QTest::newRow("TForm2000") << u"TForm2000"_s << QString() << u"Novo"_s;
        QTest::newRow("TForm28") << u"TForm28"_s << QString() << u"Nova Compra"_s;
        QTest::newRow("TForm71 Acerto estoque") << u"TForm71"_s << u"Acerto estoque"_s << u"Novo"_s;
        QTest::newRow("TForm133") << u"TForm133"_s << QString() << u"Nova Compra"_s;
        QTest::newRow("TForm103") << u"TForm103"_s << QString() << u"Novo"_s;
    }
    void enterRoadFollowsTheLayout()
    {
        QFETCH(QString, window);
        QFETCH(QString, page);
        QFETCH(QString, start);
        // Created from the registry without a parent, so it stands alone and not in the panel.
        // That also reaches windows which normally open as modal ones.
        std::unique_ptr<QWidget> owned(windowRegistry().create(window, nullptr));
        QWidget *w = owned.get();
        QVERIFY(w);
        w->show();
        // Tries for up to a second, 50 rounds of 20 ms, because a window system may grant
        // activation late.
        for (int i = 0; i < 50 && !w->isActiveWindow(); ++i) {
            w->raise();
            w->activateWindow();
            QTest::qWait(20);
        }
        QVERIFY(w->isActiveWindow());
        if (!page.isEmpty()) {
            auto *tabs = w->findChild<QTabWidget *>();
            QVERIFY(tabs);
            int at = -1;
            for (int i = 0; i < tabs->count(); ++i)
                if (plain(tabs->tabText(i)) == page)
                    at = i;
            QVERIFY2(at >= 0, qPrintable(page));
            // Set directly, since the page is only the starting point here and tab clicks are
            // covered elsewhere.
            tabs->setCurrentIndex(at);
        }
        if (!start.isEmpty()) {
            QAbstractButton *b = nullptr;
            // The last button that matches is used. Visibility is judged within the window, so one
            // on a hidden page is passed over.
            for (QAbstractButton *c : w->findChildren<QAbstractButton *>())
                if (c->isVisibleTo(w) && c->isEnabled() && plain(c->text()) == start)
                    b = c;
            QVERIFY2(b, qPrintable(start));
            b->click();
            // Gives queued work from the click a turn, so that fields enabled by the new record
            // are seen below.
            QCoreApplication::processEvents();
        }
        refusalsShown();

        // What a clerk types in: editable and reachable, not a grid's or a combo's part.
        const auto isField = [w](QWidget *c) {
            // The focusProxy test leaves out inner editors that hand their focus on, such as the
            // line edit of an editable combo box; the box itself is the field.
            if (!c->isVisibleTo(w) || !c->isEnabled() || !(c->focusPolicy() & Qt::TabFocus) || c->focusProxy())
                return false;
            // An editor or combo box placed inside a grid belongs to the grid, so all parents up
            // to the window are looked at.
            for (QWidget *p = c->parentWidget(); p && p != w; p = p->parentWidget())
                if (qobject_cast<QAbstractItemView *>(p))
                    return false;
            if (auto *e = qobject_cast<QLineEdit *>(c))
                return !e->isReadOnly();
            if (auto *t = qobject_cast<QPlainTextEdit *>(c))
                return !t->isReadOnly();
            if (auto *t = qobject_cast<QTextEdit *>(c))
                return !t->isReadOnly();
            return qobject_cast<QComboBox *>(c) || qobject_cast<QAbstractSpinBox *>(c);
        };
        // The layout's reading order: rows from the top (a widget whose middle lies in
        // the row's first widget is in that row), each row from the left.
        QList<QWidget *> fields;
        for (QWidget *c : w->findChildren<QWidget *>())
            if (isField(c))
                fields << c;
        // Fields sit in different containers, so their own positions cannot be compared. The
        // rectangle is taken in coordinates of the window.
        const auto rect = [w](QWidget *c) { return QRect(c->mapTo(w, QPoint(0, 0)), c->size()); };
        std::sort(fields.begin(), fields.end(), [&](QWidget *a, QWidget *b) { return rect(a).top() < rect(b).top(); });
        QList<QList<QWidget *>> rows;
        for (QWidget *f : std::as_const(fields)) {
            if (!rows.isEmpty()) {
                const QRect first = rect(rows.last().first());
                // The row is measured by its first field and not by its latest, so slightly
                // shifted fields cannot pull it downwards. If that field spans 100 to 123, one
                // with its middle at 115 joins the row and one with its middle at 130 starts a new
                // row.
                if (rect(f).center().y() <= first.bottom()) {
                    rows.last() << f;
                    continue;
                }
            }
            rows.append({f});
        }
        QStringList reading;
        for (QList<QWidget *> &r : rows) {
            // The fields came sorted by top, which within a row may differ by a few pixels, so
            // each row is sorted again from the left.
            std::sort(r.begin(), r.end(), [&](QWidget *a, QWidget *b) { return rect(a).left() < rect(b).left(); });
            for (QWidget *f : std::as_const(r))
                reading << nameOf(f);
        }
        QVERIFY2(!reading.isEmpty(), "no field to type in");

        // Every button in a row with a field is a side button, clicked only.
        QStringList unmarked;
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            // Asks the program's own keyboard filter and not the test's rule, because the filter's
            // marking is what is under test here. Check boxes and radio buttons are fields in
            // their own right.
            if (!b->isVisibleTo(w) || qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b) ||
                KeyboardFilter::isSideButton(b))
                continue;
            QWidget *holder = b->parentWidget();
            QLayout *row = nullptr;
            // Finds the layout that directly holds the button, going into nested layouts. It
            // returns the innermost one, so a button in a row within a column is judged by its
            // row; a null layout gives nullptr.
            const std::function<QLayout *(QLayout *)> rowOf = [&](QLayout *l) -> QLayout * {
                for (int i = 0; l && i < l->count(); ++i) {
                    QLayoutItem *it = l->itemAt(i);
                    if (it->widget() == b)
                        return l;
                    if (QLayout *found = it->layout() ? rowOf(it->layout()) : nullptr)
                        return found;
                }
                return nullptr;
            };
            row = holder ? rowOf(holder->layout()) : nullptr;
            auto *box = qobject_cast<QBoxLayout *>(row);
            // Only horizontal boxes count as a row. Buttons in grids and in vertical boxes are not
            // judged here.
            if (!box || (box->direction() != QBoxLayout::LeftToRight && box->direction() != QBoxLayout::RightToLeft))
                continue;
            for (int i = 0; i < box->count(); ++i) {
                // The entry may be a spacer or a nested layout, for which widget() is null; such
                // entries are skipped.
                QWidget *f = box->itemAt(i)->widget();
                if (f && (qobject_cast<QLineEdit *>(f) || qobject_cast<QComboBox *>(f) || qobject_cast<QAbstractSpinBox *>(f))) {
                    unmarked << nameOf(b);
                    break;
                }
            }
        }
        QVERIFY2(unmarked.isEmpty(), qPrintable(u"side buttons taken for ordinary ones: "_s + unmarked.join(u", "_s)));

        // The Enter road, as Tab takes it, once round the window from the first field.
        QWidget *first = nullptr;
        // The reading order keeps names, so the widget to start from is looked up again by the
        // first of them.
        for (QWidget *f : std::as_const(fields))
            if (nameOf(f) == reading.first())
                first = f;
        QStringList road, sideStops;
        int guard = 0;
        QWidget *c = first;
        // The start is handled before the chain moves on, so a do loop is needed to have the first
        // field in the road. The count of 10000 ends the loop if the chain never returns to it.
        do {
            if (c->isVisibleTo(w) && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) && !c->focusProxy() &&
                w->isAncestorOf(c)) {
                // Both rules are applied, the test's and the filter's; a button that either of
                // them knows must not be a Tab stop.
                if (isSideButton(c) || KeyboardFilter::isSideButton(c))
                    sideStops << nameOf(c);
                else if (isField(c))
                    road << nameOf(c);
            }
            c = c->nextInFocusChain();
        } while (c && c != first && ++guard < 10000);
        QVERIFY2(sideStops.isEmpty(), qPrintable(u"Enter stops on "_s + sideStops.join(u", "_s)));
        // Prints both lists in full before the comparison, which reports just where they differ
        // first.
        if (road != reading)
            qWarning("road:    %s\nreading: %s", qPrintable(road.join(u", "_s)), qPrintable(reading.join(u", "_s)));
        QCOMPARE(road, reading);
        refusalsShown();
        // reject() ends a dialog by its cancel path, and close() then covers windows of other
        // types.
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        w->close();
    }

    // The same for the windows that open modally.
    void modalWindowsOpenOnAField_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("window");
        const QString tabelas = u"Tabelas diversas"_s;
        QTest::newRow("TForm125") << QStringList{u"Cadastros"_s, u"Localização dos itens (local de armazenagem)"_s} << u"TForm125"_s;
        QTest::newRow("TFrmCargos") << QStringList{u"Cadastros"_s, tabelas, u"Cargos"_s} << u"TFrmCargos"_s;
        QTest::newRow("TForm14") << QStringList{u"Cadastros"_s, tabelas, u"Motivos de Entrega/Devolução"_s} << u"TForm14"_s;
        QTest::newRow("TForm163") << QStringList{u"Cadastros"_s, tabelas, u"Grupos de EPIs"_s} << u"TForm163"_s;
        QTest::newRow("TForm65") << QStringList{u"Utilitários"_s, u"Parâmetros"_s} << u"TForm65"_s;
        QTest::newRow("TForm38") << QStringList{u"Utilitários"_s, u"Cadastramento de login e senha"_s} << u"TForm38"_s;
    }
    void modalWindowsOpenOnAField()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, window);
        // Faults are collected as text and checked after the window has closed. A failing check
        // inside the lambda would leave it before the window is dismissed.
        QString fault;
        const bool seen = openModal(path, window, [&](QWidget *d) {
            QWidget *f = QApplication::focusWidget();
            if (!f || !d->isAncestorOf(f) || qobject_cast<QTabBar *>(f))
                fault = u"focus on "_s + nameOf(f);
            // The same ring walk as for the embedded windows, with each side button that Tab would
            // reach added to the fault text.
            for (QWidget *c = d->nextInFocusChain(); c && c != d; c = c->nextInFocusChain())
                if (d->isAncestorOf(c) && c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) &&
                    isSideButton(c))
                    fault += u" side stop "_s + nameOf(c);
            if (auto *dialog = qobject_cast<QDialog *>(d))
                dialog->reject();
            else
                d->close();
        });
        QVERIFY(seen);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        refusalsShown();
    }
};

QTEST_MAIN(TestClerksRoad)
#include "tst_clerksroad.moc"
