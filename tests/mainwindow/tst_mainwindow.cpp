// The main window: every item and button of the menu tables, rights to enabled
// controls, window dispatch in both modes, and the exit command.
#include "shell/about/AboutBox.h"
#include "shell/helpers/OpenQueries.h"
#include "shell/mainwindow/Icons.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/MenuTable.h"
#include "shell/session/Session.h"
#include "shell/windows/WindowRegistry.h"
#include "tests/support/ScriptedPrompt.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tav;
using namespace Qt::StringLiterals;

namespace {
// A registry with a plain window behind every name the menus open.
void registerEverything(WindowRegistry &r, int *created = nullptr)
{
    // Gathers the window names of both tables before registering. A menu item and a tool button
    // can open the same window, so a name may occur twice here and is then registered again with
    // an identical factory.
    QStringList names;
    for (const menu::Item &i : menu::items())
        if (!i.window.isEmpty())
            names << i.window;
    // Buttons are added without the empty check used for items, so the helper relies on each
    // button row naming a window.
    for (const menu::ToolButton &b : menu::toolButtons())
        names << b.window;
    for (const QString &n : names) {
        // The factory runs long after this loop has ended, so it keeps its own copy of the name.
        // The counter is held as a pointer and must live as long as windows can still be opened; a
        // null pointer turns counting off.
        r.add(n, WindowMode::Embedded, [n, created](QWidget *parent) {
            if (created)
                ++*created;
            auto *w = new QWidget(parent);
            // The tests find the opened windows again by this object name through findChildren.
            w->setObjectName(n);
            return w;
        });
    }
}

// Handlers for the actions the program wires from other libraries.
void giveHandlers(MainWindow &w)
{
    // Only action items that are still disabled get an empty handler; one that already works keeps
    // what it has. This has to run before rights are applied, because afterwards a disabled item
    // could mean a denied right instead of a lacking handler.
    for (const menu::Item &i : menu::items())
        if (i.mode == menu::Mode::Action && !w.isComponentEnabled(i.component))
            w.setActionHandler(i.component, [] {});
}

// Lists the governed components that are off, in sorted order, so the result can be compared
// whole. A component also counts as off when its window or handler is lacking, so callers register
// everything and give handlers first; what remains then comes from the rights alone.
QStringList disabledOf(const MainWindow &w)
{
    QStringList off;
    for (const QString &c : menu::governedComponents())
        if (!w.isComponentEnabled(c))
            off << c;
    off.sort();
    return off;
}
} // namespace

// Each test slot builds its own registry, session and main window, in that order: the window works
// on the other two by reference, and locals are destroyed in reverse order, so both outlive it.
// Slots ending in _data supply the rows for the slot of the same name. Changes made to the session
// after construction are seen by the window, but the enabled state follows the rights only once
// aplicaDireitos is called.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Walks the menu tables and asks the window for the control behind each row, then checks the
    // state the constructor leaves before any start-up step has run.
    void menuAndToolBarAreComplete()
    {
        WindowRegistry r;
        registerEverything(r);
        Session s;
        MainWindow w(r, s);
        QCOMPARE(w.objectName(), u"TForm1"_s);
        QCOMPARE(w.windowTitle(), u"Tavelmor"_s);
        for (const menu::Item &i : menu::items()) {
            QAction *a = w.action(i.component);
            QVERIFY2(a, qPrintable(i.component));
            QCOMPARE(a->text(), i.caption);
        }
        for (const menu::ToolButton &b : menu::toolButtons()) {
            QToolButton *tb = w.button(b.component);
            QVERIFY2(tb, qPrintable(b.component));
            QCOMPARE(tb->text(), b.caption);
        }
        // The loops above only prove that each row has a control; a row lost from a table would
        // pass them. These fixed counts catch that, and must be changed together with the tables.
        QCOMPARE(menu::items().size(), 139);
        QCOMPARE(menu::toolButtons().size(), 23);
        for (const QString &p : menu::submenuPaths())
            QVERIFY2(!menu::submenuComponent(p).isEmpty(), qPrintable(p));
        // Every governed component exists.
        for (const QString &c : menu::governedComponents())
            QVERIFY2(w.hasComponent(c), qPrintable(c));
        // The actions come in display order, so this comparison checks the order of the menus as
        // well as their captions.
        QStringList bar;
        for (QAction *a : w.menuBar()->actions())
            bar << a->text();
        QCOMPARE(bar, QStringList({u"Cadastros"_s, u"Operações"_s, u"Balcão"_s, u"Relatórios e Consultas"_s,
                                   u"Empréstimos"_s, u"Alerta"_s, u"Utilitários"_s, u"Alternar"_s,
                                   u"Pranvesta"_s, u"Sobre"_s, u"Encerra aplicativo"_s}));
        // Hidden until the start-up or the settings show them.
        QVERIFY(!w.isComponentVisible(u"Pranvesta1"_s));
        QVERIFY(!w.isComponentVisible(u"Acessoatelaparaalteraraempresa1"_s));
        QVERIFY(!w.isComponentVisible(u"DigitiaparaSkelvanoLeitura1"_s));
        // Layout of the window.
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(w.findChild<QLabel *>(u"Painel%1"_s.arg(i))->width(), 250);
        QVERIFY(w.embeddingPanel());
        QVERIFY(w.alertBar()->isHidden());
        // The timer is set to 15 seconds but not running: construction alone must not start it.
        QCOMPARE(w.keepAliveTimer()->interval(), 15000);
        QVERIFY(!w.keepAliveTimer()->isActive());
    }

    // Each row gives the user level, the rights turned off and the complete list of governed
    // components that must end up disabled. Since whole lists are compared, a row also proves that
    // nothing else was switched off.
    void rightsToEnabledControls_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("denied");   // rights set to "N"
        QTest::addColumn<QStringList>("disabled"); // governed components ending disabled
        // The baseline: with default rights at level A nothing governed is off, so whatever the
        // other level A rows list is the effect of the denied rights.
        QTest::newRow("default session") << "A" << QStringList{} << QStringList{};
        // No right is denied here; the user level alone takes these two items away.
        QTest::newRow("level O") << "O" << QStringList{}
                                 << QStringList{u"DadosdaEmpresa1"_s, u"Verificaoatualizao1"_s};
        QTest::newRow("VerCadast") << "A" << QStringList{u"VerCadast"_s}
                                   << QStringList{u"BitBtn1"_s, u"Recursoshumanos1"_s};
        QTest::newRow("VerCadastM") << "A" << QStringList{u"VerCadastM"_s}
                                    << QStringList{u"BitBtn14"_s, u"BitBtn18"_s, u"BitBtn2"_s, u"BitBtn3"_s, u"Materiais1"_s};
        QTest::newRow("VerCadastF") << "A" << QStringList{u"VerCadastF"_s} << QStringList{u"BitBtn4"_s, u"Fornecedores1"_s};
        QTest::newRow("VerCadastC") << "A" << QStringList{u"VerCadastC"_s} << QStringList{u"Contratos1"_s};
        QTest::newRow("VerCadastD") << "A" << QStringList{u"VerCadastD"_s} << QStringList{u"Tabelasdiversas1"_s};
        QTest::newRow("VerRelat") << "A" << QStringList{u"VerRelat"_s}
                                  << QStringList{u"BitBtn11"_s, u"BitBtn15"_s, u"RelatorioseConsultas1"_s};
        QTest::newRow("VerEmprestimo") << "A" << QStringList{u"VerEmprestimo"_s} << QStringList{u"Emprestimos1"_s};
        QTest::newRow("VerAgrupar") << "A" << QStringList{u"VerAgrupar"_s}
                                    << QStringList{u"Agrupatermosderesponsabilidades1"_s, u"BitBtn6"_s};
        // BitBtn19 follows VerEntregas, which comes later.
        QTest::newRow("VerBalcao") << "A" << QStringList{u"VerBalcao"_s} << QStringList{u"Balco1"_s, u"BitBtn12"_s};
        QTest::newRow("VerUtil") << "A" << QStringList{u"VerUtil"_s} << QStringList{u"Utilitarios1"_s};
        QTest::newRow("VerAlerta") << "A" << QStringList{u"VerAlerta"_s} << QStringList{u"Alerta1"_s};
        // Only the menu itself goes. Components with a right of their own, such as Compras1 under
        // VerAquisicao, keep their state, so the parent right must not spread to them.
        QTest::newRow("VerOperac only") << "A" << QStringList{u"VerOperac"_s} << QStringList{u"Operacoes1"_s};
        QTest::newRow("VerAquisicao") << "A" << QStringList{u"VerAquisicao"_s} << QStringList{u"BitBtn10"_s, u"Compras1"_s};
        QTest::newRow("VerRequisicao") << "A" << QStringList{u"VerRequisicao"_s} << QStringList{u"BitBtn13"_s, u"Requisies1"_s};
        QTest::newRow("VerTransfere") << "A" << QStringList{u"VerTransfere"_s} << QStringList{u"Transfernciasdeitens1"_s};
        // BitBtn17 follows VerTrocas, which comes later.
        QTest::newRow("VerEntregas") << "A" << QStringList{u"VerEntregas"_s}
                                     << QStringList{u"BitBtn16"_s, u"BitBtn19"_s, u"BitBtn20"_s, u"BitBtn7"_s,
                                                    u"BitBtn8"_s, u"Entregasaoempregado1"_s};
        QTest::newRow("VerProtocolo") << "A" << QStringList{u"VerProtocolo"_s}
                                      << QStringList{u"BitBtn5"_s, u"Protocotodeentregasdetermos1"_s};
        QTest::newRow("VerDevolve") << "A" << QStringList{u"VerDevolve"_s} << QStringList{u"BitBtn9"_s, u"Devolucoes1"_s};
        QTest::newRow("VerManutencao") << "A" << QStringList{u"VerManutencao"_s} << QStringList{u"Manutencao1"_s};
        QTest::newRow("VerPendencias") << "A" << QStringList{u"VerPendencias"_s} << QStringList{u"Pendncias1"_s};
        QTest::newRow("VerTrocas") << "A" << QStringList{u"VerTrocas"_s} << QStringList{u"BitBtn17"_s, u"SistemadeTroca1"_s};
        QTest::newRow("VerBaixas") << "A" << QStringList{u"VerBaixas"_s} << QStringList{u"Baixedeitensdiversos1"_s};
        QTest::newRow("VerCracha") << "A" << QStringList{u"VerCracha"_s} << QStringList{u"Emissodecrach1"_s};
        // VerCadastM stays granted here, yet BitBtn2 goes off just as it does when VerCadastM is
        // denied: it needs both rights. BitBtn7 depends in the same way on HabFerr and
        // VerEntregas.
        QTest::newRow("HabFerr with VerCadastM") << "A" << QStringList{u"HabFerr"_s}
                                                 << QStringList{u"BitBtn2"_s, u"BitBtn7"_s, u"Ferramenta1"_s, u"Itens1"_s};
        QTest::newRow("HabEPI") << "A" << QStringList{u"HabEPI"_s}
                                << QStringList{u"BitBtn16"_s, u"BitBtn3"_s, u"EquipamentodeProteoIndividual1"_s,
                                               u"EquipamentosdeProtecao1"_s};
        // Several of these also answer to another right: Baixedeitensdiversos1 to VerBaixas,
        // BitBtn14 to VerCadastM and BitBtn8 to VerEntregas. Either denial is enough to disable
        // them.
        QTest::newRow("HabInsumos") << "A" << QStringList{u"HabInsumos"_s}
                                    << QStringList{u"Baixedeitensdiversos1"_s, u"BitBtn14"_s, u"BitBtn8"_s,
                                                   u"Histricodecomprasdeitensdiversos1"_s, u"Insumos1"_s, u"ItensDiversos2"_s};
        // More than the sum of the two single rows. Those give four components each, eight
        // together; Agrupatermosderesponsabilidades1, BitBtn6 and SistemadeTroca1 are added only
        // when both rights are off, which makes eleven.
        QTest::newRow("HabFerr and HabEPI") << "A" << QStringList{u"HabFerr"_s, u"HabEPI"_s}
                                            << QStringList{u"Agrupatermosderesponsabilidades1"_s, u"BitBtn16"_s,
                                                           u"BitBtn2"_s, u"BitBtn3"_s, u"BitBtn6"_s, u"BitBtn7"_s,
                                                           u"EquipamentodeProteoIndividual1"_s, u"EquipamentosdeProtecao1"_s,
                                                           u"Ferramenta1"_s, u"Itens1"_s, u"SistemadeTroca1"_s};
        // Here the result is exactly the six components of the VerEntregas row plus the two of the
        // VerBalcao row. BitBtn19 is off because of VerEntregas; denying VerBalcao alone leaves it
        // on.
        QTest::newRow("entregas and balcao both off") << "A" << QStringList{u"VerEntregas"_s, u"VerBalcao"_s}
                                     << QStringList{u"Balco1"_s, u"BitBtn12"_s, u"BitBtn16"_s, u"BitBtn19"_s,
                                                    u"BitBtn20"_s, u"BitBtn7"_s, u"BitBtn8"_s, u"Entregasaoempregado1"_s};
    }
    void rightsToEnabledControls()
    {
        QFETCH(QString, tipo);
        QFETCH(QStringList, denied);
        QFETCH(QStringList, disabled);
        WindowRegistry r;
        registerEverything(r);
        Session s;
        MainWindow w(r, s);
        // Without handlers, action items would be disabled for a reason other than rights and
        // would turn up in the compared list.
        giveHandlers(w);
        // The session is filled only after the window exists, so the result shows that
        // aplicaDireitos reads the current values and not those seen at construction.
        s.TipoUsuario = tipo;
        s.direitos = Direitos::defaults();
        for (const QString &d : denied)
            s.direitos.set(d, u"N"_s);
        w.aplicaDireitos();
        // List comparison depends on order, and disabledOf sorts its result, so the expected list
        // gets the same sort. It goes by character: BitBtn16 comes before BitBtn2.
        disabled.sort();
        QCOMPARE(disabledOf(w), disabled);
        // A disabled item does nothing when triggered.
        for (const QString &c : disabled)
            QVERIFY(!w.isComponentEnabled(c));
    }

    // The restriction is a layer on top of the rights. With VerUtil granted, aplicaDireitos leaves
    // the menu on, restrictNonAdministrator turns it off regardless, and clearRestrictions brings
    // it back without the rights being applied again.
    void nonAdministratorLosesUtilities()
    {
        WindowRegistry r;
        registerEverything(r);
        Session s;
        MainWindow w(r, s);
        s.TipoUsuario = u"O"_s;
        s.direitos.set(u"VerUtil"_s, u"S"_s);
        w.aplicaDireitos();
        QVERIFY(w.isComponentEnabled(u"Utilitarios1"_s));
        w.restrictNonAdministrator();
        QVERIFY(!w.isComponentEnabled(u"Utilitarios1"_s));
        QVERIFY(!w.isComponentEnabled(u"DadosdaEmpresa1"_s));
        w.clearRestrictions();
        QVERIFY(w.isComponentEnabled(u"Utilitarios1"_s));
    }

    // Registers a single window, the one behind Contratos1, so other window items have nothing to
    // open. They must be shown but disabled, and the same holds for tool buttons.
    void unregisteredItemsStayVisibleAndDisabled()
    {
        WindowRegistry r;
        r.add(u"TForm62"_s, WindowMode::Modal, [](QWidget *p) { return new QDialog(p); });
        Session s;
        MainWindow w(r, s);
        QVERIFY(w.isComponentEnabled(u"Contratos1"_s));
        QVERIFY(!w.isComponentEnabled(u"Funcionrios1"_s));
        QVERIFY(w.isComponentVisible(u"Funcionrios1"_s));
        QVERIFY(!w.isComponentEnabled(u"BitBtn1"_s));
        QVERIFY(w.isComponentVisible(u"BitBtn1"_s));
        // An action without a handler too; one given a handler becomes usable.
        QVERIFY(!w.isComponentEnabled(u"CRiarBackup1"_s));
        // Setting a handler enables the item at once, with no call to aplicaDireitos, and trigger
        // runs that handler exactly once before it returns.
        int backups = 0;
        w.setActionHandler(u"CRiarBackup1"_s, [&] { ++backups; });
        QVERIFY(w.isComponentEnabled(u"CRiarBackup1"_s));
        w.trigger(u"CRiarBackup1"_s);
        QCOMPARE(backups, 1);
        // The exit command is usable although this test gave it no handler and registered no
        // window for it.
        QVERIFY(w.isComponentEnabled(u"Sair2"_s));
        QVERIFY(w.isComponentEnabled(u"Cadastros1"_s)); // menus themselves
    }

    void modeEWindows_data()
    {
        QTest::addColumn<QString>("tela");
        QTest::addColumn<bool>("embedded");
        QTest::newRow("free") << "Não" << false;
        QTest::newRow("embedded") << "Sim" << true;
    }
    // Opens the same window twice and checks both instances, either as children of the embedding
    // panel or as free top-level windows, depending on the session's TelaEmbutida.
    void modeEWindows()
    {
        QFETCH(QString, tela);
        QFETCH(bool, embedded);
        WindowRegistry r;
        int created = 0;
        registerEverything(r, &created);
        Session s;
        s.TelaEmbutida = tela;
        MainWindow w(r, s);
        w.show();
        w.trigger(u"Funcionrios1"_s);
        w.trigger(u"Funcionrios1"_s); // a new instance per click
        QCOMPARE(created, 2);
        // In both modes the windows stay below the main window in the object tree, so one search
        // finds them even when they are free.
        const QList<QWidget *> found = w.findChildren<QWidget *>(u"TForm2000"_s);
        QCOMPARE(found.size(), 2);
        for (QWidget *x : found) {
            QCOMPARE(x->parentWidget() == w.embeddingPanel(), embedded);
            QCOMPARE(x->isWindow(), !embedded);
            QVERIFY(x->isVisible());
            // An embedded window must fill the panel exactly. A free one must have its centre
            // within 2 pixels of the main window's horizontally, unless it is at least as wide as
            // the main window, where centring may not be possible on the screen.
            if (embedded)
                QCOMPARE(x->geometry(), w.embeddingPanel()->rect());
            else // over the main window, not where the window manager drops it
                QVERIFY2(std::abs(x->frameGeometry().center().x() - w.frameGeometry().center().x()) <= 2
                             || x->width() >= w.width(),
                         qPrintable(QString::number(x->x())));
            // Every click makes a new instance, so each must free itself on closing or they would
            // pile up under the main window.
            QVERIFY(x->testAttribute(Qt::WA_DeleteOnClose));
        }
        qDeleteAll(found);
    }

    // The dialog inspects itself from inside its own modal loop. Nothing in the test pumps events
    // after trigger, so wasModal can only be true if trigger itself ran an event loop while the
    // dialog was shown.
    void modeMWindowIsModalAndFreed()
    {
        WindowRegistry r;
        QPointer<QDialog> seen;
        bool wasModal = false;
        r.add(u"TForm62"_s, WindowMode::Modal, [&](QWidget *p) {
            auto *d = new QDialog(p);
            seen = d;
            // A zero timer fires as soon as an event loop runs, which here is the one that waits
            // for the dialog. Accepting ends that loop; without it trigger would not return.
            QTimer::singleShot(0, d, [d, &wasModal] {
                wasModal = d->isModal() && d->isVisible();
                d->accept();
            });
            return d;
        });
        Session s;
        MainWindow w(r, s);
        w.trigger(u"Contratos1"_s);
        QVERIFY(wasModal);
        QVERIFY(seen.isNull()); // freed when it closed
    }

    // A modal window blocks the window that opened it until it is closed, embedded or
    // not, so the caller reads back and refreshes after the call.
    void modalWindowBlocksItsCaller_data()
    {
        // Two display modes times three kinds of window give six rows. The kinds differ in class
        // and in the way they end: close, or merely hide.
        QTest::addColumn<QString>("tela");
        QTest::addColumn<QString>("kind");
        for (const char *tela : {"Não", "Sim"})
            for (const char *kind : {"widget", "dialog", "widget hiding itself"})
                QTest::addRow("%s, %s", tela, kind) << QString::fromUtf8(tela) << QString::fromLatin1(kind);
    }
    void modalWindowBlocksItsCaller()
    {
        QFETCH(QString, tela);
        QFETCH(QString, kind);
        WindowRegistry r;
        registerEverything(r);
        Session s;
        s.TelaEmbutida = tela;
        bool returned = false;
        bool blockedWhileShown = false;
        QPointer<QWidget> modal;
        // Starts far outside the tolerance of 2, so the check below fails if the timer never ran.
        int centred = 1000; // its centre's distance from the main window's
        // The factory is registered before the main window exists, so it reaches the window
        // through this pointer, which is filled in right after construction.
        MainWindow *caller = nullptr;
        r.add(u"TForm125"_s, WindowMode::Modal, [&](QWidget *p) {
            QWidget *m = kind == u"dialog"_s ? new QDialog(p) : new QWidget(p);
            modal = m;
            QTimer::singleShot(0, m, [&, m] {
                // Three conditions at once: openWindow has not returned yet, the window is on
                // screen, and Qt regards it as the active modal one. The last must hold for plain
                // widgets and embedded windows too, not just for QDialog.
                blockedWhileShown = !returned && m->isVisible() && QApplication::activeModalWidget() == m;
                if (!m->isWindow() || !caller) // embedded: placed by the panel
                    centred = 0;
                else if (qobject_cast<QDialog *>(m) == nullptr)
                    centred = m->geometry().center().x() - caller->geometry().center().x();
                else
                    centred = 0; // Qt places dialogs itself
                s.MatriculaAtual = u"00000042"_s; // what the caller reads back
                // Hiding sends no close event, so delete-on-close would not act. The waiting call
                // must notice this ending as well, and the window must still be gone afterwards.
                if (kind == u"widget hiding itself"_s)
                    m->hide();
                else
                    m->close();
            });
            return m;
        });
        MainWindow w(r, s);
        caller = &w;
        w.show();
        w.trigger(u"Funcionrios1"_s); // the calling window
        // A modal window is already freed when the call returns, so the result is null. For the
        // embedded windows in the tests below, the same call gives a non-null result.
        QCOMPARE(w.openWindow(u"TForm125"_s), nullptr);
        // Set only after the call, so the timer code can tell a blocking call from one that
        // returned early.
        returned = true;
        QVERIFY(blockedWhileShown);
        QVERIFY2(std::abs(centred) <= 2, qPrintable(QString::number(centred)));
        QCOMPARE(s.MatriculaAtual, u"00000042"_s);
        QVERIFY(modal.isNull()); // freed when it closed
        QVERIFY(w.findChild<QWidget *>(u"TForm2000"_s)->isVisible()); // the caller goes on
        qDeleteAll(w.findChildren<QWidget *>(u"TForm2000"_s));
    }

    // Embedded windows paint their whole area: nothing of the window below nor of the
    // company title shows through the window on top.
    void embeddedWindowsHideWhatLiesBelow()
    {
        WindowRegistry r;
        registerEverything(r);
        // Registered after registerEverything: if the menu tables name this window too, the test
        // needs this later factory to be the one in use.
        r.add(u"TForm3"_s, WindowMode::Embedded, [](QWidget *p) {
            auto *red = new QWidget(p);
            auto *l = new QVBoxLayout(red);
            auto *fill = new QLabel(u"FORNECEDORES"_s);
            // Text and background share one colour, which gives a solid red area that can be
            // counted by exact colour.
            fill->setStyleSheet(u"background: #ff0000; color: #ff0000;"_s);
            l->addWidget(fill);
            return red;
        });
        // This window has just a small label in its corner and no background set by itself. If it
        // did not paint its whole area, the red window beneath would show through.
        r.add(u"TForm63"_s, WindowMode::Embedded, [](QWidget *p) {
            auto *top = new QWidget(p);
            auto *l = new QVBoxLayout(top);
            l->addWidget(new QLabel(u"Nome"_s), 0, Qt::AlignTop | Qt::AlignLeft);
            return top;
        });
        Session s;
        s.TelaEmbutida = u"Sim"_s;
        MainWindow w(r, s);
        w.resize(900, 650);
        w.companyTitleLabel()->setText(u"EMPRESA DE TESTE"_s);
        w.companyTitleLabel()->setStyleSheet(u"font-size: 22pt; font-weight: bold; color: #00ff00;"_s);
        w.show();
        // Counts the panel's pixels of one exact colour. Pending events run first so that layout
        // is up to date. The mask drops the alpha byte, so 0xff00ff00 is compared as 0x00ff00;
        // blended pixels at the edges of letters do not count.
        auto count = [&](QRgb colour) {
            QCoreApplication::processEvents();
            const QImage img = w.embeddingPanel()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    n += (img.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
            return n;
        };
        // Proves that the title can be seen at all; otherwise the zero counts that follow would
        // mean nothing.
        QVERIFY(count(qRgb(0, 255, 0)) > 0); // the title, until a window covers it
        QVERIFY(w.openWindow(u"TForm3"_s));
        QVERIFY(count(qRgb(255, 0, 0)) > 0);
        QCOMPARE(count(qRgb(0, 255, 0)), 0);
        QVERIFY(w.openWindow(u"TForm63"_s));
        QCOMPARE(count(qRgb(255, 0, 0)), 0);
        QCOMPARE(count(qRgb(0, 255, 0)), 0);
        // Optional picture for looking at by eye, written only when the variable names a
        // directory. No check depends on it.
        if (const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR"); !dir.isEmpty())
            w.grab().save(dir + u"/embedded-top.png"_s);
        qDeleteAll(w.findChildren<QWidget *>(u"TForm63"_s));
        qDeleteAll(w.findChildren<QWidget *>(u"TForm3"_s));
    }

    // The main window keeps its designed size, and each embedded window opens at its
    // top-left whatever the panel was scrolled to before.
    void fixedSizeAndEmbeddedOpenAtTopLeft()
    {
        WindowRegistry r;
        registerEverything(r);
        r.add(u"TForm3"_s, WindowMode::Embedded, [](QWidget *p) {
            auto *tall = new QWidget(p);
            auto *l = new QVBoxLayout(tall);
            auto *body = new QWidget;
            // Larger than the panel in both directions, since the main window is only 1180 pixels
            // wide, so both scroll bars get a range to move in.
            body->setMinimumSize(1600, 2000);
            l->addWidget(body);
            return tall;
        });
        Session s;
        s.TelaEmbutida = u"Sim"_s;
        MainWindow w(r, s);
        w.show();
        QCoreApplication::processEvents();
        QCOMPARE(w.width(), 1180); // its designed width, whatever the status bar asks
        // Equal minimum and maximum mean the window cannot be resized.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        auto *scroll = w.findChild<QScrollArea *>(u"Panel8Scroll"_s);
        QVERIFY(scroll);
        QVERIFY(w.openWindow(u"TForm3"_s));
        QCoreApplication::processEvents();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        // Confirms that the panel really was scrolled; if it had stayed at zero, the final checks
        // would pass without proving anything.
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        QVERIFY(scroll->horizontalScrollBar()->value() > 0);
        // Opened while the first window is still there and scrolled away, so the reset must come
        // from opening and not from an empty panel.
        QVERIFY(w.openWindow(u"TForm3"_s));
        QCoreApplication::processEvents();
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        QCOMPARE(scroll->horizontalScrollBar()->value(), 0);
        qDeleteAll(w.findChildren<QWidget *>(u"TForm3"_s));
    }

    // Scrolling a tall embedded window by its scroll bar leaves the focus in the field
    // being typed: the field's leaving handler (a new record dropped when its code is
    // still empty) must not run.
    void scrollingKeepsTheFocusedField()
    {
        WindowRegistry r;
        registerEverything(r);
        // Set by the factory, so it is valid only after openWindow has run and until the window is
        // deleted at the end.
        QLineEdit *field = nullptr;
        r.add(u"TForm3"_s, WindowMode::Embedded, [&field](QWidget *p) {
            auto *tall = new QWidget(p);
            auto *l = new QVBoxLayout(tall);
            field = new QLineEdit;
            l->addWidget(field);
            auto *body = new QWidget;
            body->setMinimumSize(400, 2000);
            l->addWidget(body);
            return tall;
        });
        Session s;
        s.TelaEmbutida = u"Sim"_s;
        MainWindow w(r, s);
        w.show();
        w.activateWindow();
        // Keyboard focus exists only in an active window; without this wait focusWidget could be
        // null and the comparison would fail for the wrong reason.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.openWindow(u"TForm3"_s));
        QCoreApplication::processEvents();
        QVERIFY(field);
        field->setFocus();
        QCOMPARE(QApplication::focusWidget(), field);
        auto *scroll = w.findChild<QScrollArea *>(u"Panel8Scroll"_s);
        QScrollBar *bar = scroll->verticalScrollBar();
        QVERIFY(bar->isVisible());
        // Clicks 4 pixels above the lower end of the bar. The slider is still at the top, so the
        // click lands on the groove below it or on a step arrow, and either one scrolls down.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 4));
        QCoreApplication::processEvents();
        QVERIFY(bar->value() > 0);
        QCOMPARE(QApplication::focusWidget(), field);
        qDeleteAll(w.findChildren<QWidget *>(u"TForm3"_s));
    }

    // Checks what the handlers do before a window appears: they put the kind of item into the
    // session, and most of them first close the open queries.
    void beforeOpening()
    {
        WindowRegistry r;
        registerEverything(r);
        // Modal windows of the table close at once.
        for (const QString &n : {u"TForm10"_s, u"TForm51"_s})
            r.add(n, WindowMode::Modal, [](QWidget *p) {
                auto *d = new QDialog(p);
                // Accepts itself as soon as the modal loop starts; otherwise trigger would wait
                // for a user.
                QTimer::singleShot(0, d, &QDialog::accept);
                return d;
            });
        Session s;
        MainWindow w(r, s);
        const QList<QPair<QString, QString>> cases = {
            {u"Pagarpadrodeferramentas1"_s, u"Ferramenta"_s}, {u"Entregaferramentaempregadosencarregado1"_s, u"F"_s},
            {u"PagarPadro1"_s, u"EPI"_s}, {u"EntregaEPIparaempregadosdoencarregado1"_s, u"E"_s},
            {u"EntregaPadrodeitensdiversoskit1"_s, u"Insumo"_s}, {u"Devoluesdeitens1"_s, u"EPI"_s},
            {u"BitBtn9"_s, u"Ferramenta"_s},
        };
        for (const auto &[component, tipo] : cases) {
            // Cleared for each case so that a value left by the previous one cannot pass.
            // Neighbouring cases may expect the same kind of item.
            s.TipoItemAtual.clear();
            w.trigger(component);
            QCOMPARE(s.TipoItemAtual, tipo);
        }
        qDeleteAll(w.findChildren<QWidget *>(u"Tdevolucao"_s));

        // FechaConsultas before every handler but a few.
        QObject owner;
        // Counts calls of the closer. PagarINdividual1 is one of the exceptions and leaves it at
        // 0, then BitBtn16 raises it to 1.
        int closed = 0;
        OpenQueries::add(&owner, [&] { ++closed; });
        w.trigger(u"PagarINdividual1"_s);
        QCOMPARE(closed, 0);
        w.trigger(u"BitBtn16"_s);
        QCOMPARE(closed, 1);
        qDeleteAll(w.findChildren<QWidget *>(u"TForm64"_s));
        // The list of open queries is reached through static calls and is not tied to this slot,
        // while the closer refers to a local counter. It must be taken out before that counter
        // goes out of scope.
        OpenQueries::remove(&owner);
    }

    void administratorOnlyItems()
    {
        test::ScriptedPrompt prompt;
        WindowRegistry r;
        int created = 0;
        registerEverything(r, &created);
        Session s;
        MainWindow w(r, s);
        // aplicaDireitos is not called, so the refusal comes from the handler checking the user
        // level at the moment of the click, not from a disabled item.
        s.TipoUsuario = u"O"_s;
        w.trigger(u"Numeraoseuqnecial1"_s);
        QCOMPARE(prompt.lastMessage(), u"Somente administradores tem permissão para \npara acessar este módulo."_s);
        w.trigger(u"Acessoutilizandologinesenha1"_s);
        QCOMPARE(prompt.lastMessage(), u"Somente administradores tem permissão para \npara alterar usuários."_s);
        // Both clicks ended with the message; no window was built behind it.
        QCOMPARE(created, 0);
    }

    void aboutWindow()
    {
        WindowRegistry r;
        registerAboutWindow(r);
        QVERIFY(r.contains(u"TAboutBox"_s));
        QCOMPARE(r.mode(u"TAboutBox"_s), WindowMode::Modal);
        Session s;
        MainWindow w(r, s);
        QVERIFY(w.isComponentEnabled(u"Sobre2"_s));
        bool closedByFecha = false;
        // Must be queued before trigger, which blocks while the box is open; the lambda then runs
        // inside that wait. The flag is set as its last step, so a check that stops the lambda
        // early also fails the test outside.
        QTimer::singleShot(0, [&] {
            auto *box = w.findChild<QDialog *>(u"TAboutBox"_s);
            QVERIFY(box);
            auto *fecha = box->findChild<QPushButton *>();
            QCOMPARE(fecha->text(), u"Fecha"_s);
            fecha->click();
            closedByFecha = true;
        });
        w.trigger(u"Sobre2"_s);
        QVERIFY(closedByFecha);
        QVERIFY(!w.findChild<QDialog *>(u"TAboutBox"_s));
    }

    // Runs the exit command with the answer No, with Yes and backup on, and with Yes and backup
    // off, then uses the close box. The counters keep adding up across the steps, so each expected
    // value includes the earlier ones.
    void exitCommand()
    {
        test::ScriptedPrompt prompt;
        WindowRegistry r;
        Session s;
        // Written in lower case here and still expected to switch the backup on, so the value is
        // matched without regard to case.
        s.BackupAutomatico = u"sim"_s;
        MainWindow w(r, s);
        int backups = 0, quits = 0, alertsClosed = 0;
        // These hooks replace the real effects. In particular, quitting only counts, so the window
        // survives to be used again in the next step.
        w.setBackupAtExit([&] { ++backups; });
        w.setQuit([&] { ++quits; });
        w.setCloseAlerts([&] { ++alertsClosed; });
        w.keepAliveTimer()->start();
        prompt.answers = {Prompt::No};
        w.trigger(u"Sair2"_s);
        QCOMPARE(prompt.questions, QStringList{u"Deseja realmente encerrar o sistema ?"_s});
        // The counters only ever grow, so a sum of zero means that none of the three hooks was
        // called.
        QCOMPARE(backups + quits + alertsClosed, 0);
        QVERIFY(w.keepAliveTimer()->isActive()); // everything left as it was
        prompt.answers = {Prompt::Yes};
        w.trigger(u"Sair2"_s);
        QCOMPARE(backups, 1);
        QCOMPARE(alertsClosed, 1);
        QCOMPARE(quits, 1);
        s.BackupAutomatico = u"Não"_s;
        prompt.answers = {Prompt::Yes};
        w.trigger(u"Sair2"_s);
        // With the backup switched off the count stays at 1 while quits goes on to 2.
        QCOMPARE(backups, 1);
        QCOMPARE(quits, 2);

        // The close box ends at once: no question, no backup.
        s.BackupAutomatico = u"Sim"_s;
        // Drops the questions recorded so far, so the empty list at the end speaks for the close
        // box alone.
        prompt.questions.clear();
        w.show();
        w.close();
        QCOMPARE(quits, 3);
        QCOMPARE(backups, 1);
        QVERIFY(prompt.questions.isEmpty());
    }

    void toolBarUnderTheSkin()
    {
        // The shipped skin sets fonts, paddings and minimum heights for every button;
        // the tool bar keeps its own, so the captions stay readable.
        QFile sheet(qEnvironmentVariable("TAVELMOR_BIN_DIR") + u"/Skins/MACOS.qss"_s);
        QVERIFY2(sheet.open(QIODevice::ReadOnly), qPrintable(sheet.fileName()));
        // Set for the whole application and before the window is built, so the tool bar is created
        // under the skin. It is taken off again at the end because later slots share the same
        // application.
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        WindowRegistry r;
        Session s;
        MainWindow w(r, s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const menu::ToolButton &b : menu::toolButtons()) {
            QToolButton *tb = w.button(b.component);
            // Buttons on the CUMULATIVO panel are 24 pixels high, those on other panels 80,
            // whatever minimum height the skin asks for.
            QCOMPARE(tb->height(), b.panel == u"CUMULATIVO"_s ? 24 : 80);
            // A font sized in pixels reports -1 here, so this also fails if a pixel size from the
            // skin gets through.
            QCOMPARE(tb->font().pointSizeF(), 7.0);
        }
        qApp->setStyleSheet(QString());
    }
    void alertBarScrollsUnderItsCaption()
    {
        WindowRegistry r;
        Session s;
        MainWindow w(r, s);
        AlertBar *bar = w.alertBar();
        QCOMPARE(bar->objectName(), u"sPanel1"_s);
        QCOMPARE(bar->height(), 34);
        QCOMPARE(bar->caption()->text(), u"ATENÇÃO:"_s);
        QVERIFY(bar->caption()->font().bold());
        QCOMPARE(bar->scrollLabel()->objectName(), u"CJVScrollLabel1"_s);
        // The caption sits above the scrolling line.
        w.show();
        bar->setVisible(true);
        const QString line = u"Verifique: 00000001-Maria, item: 00000007-Luva, em 28/12/2026, Vida útil vencida há 3 dias"_s;
        bar->setText(line);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(bar->caption()->geometry().bottom() <= bar->scrollLabel()->geometry().top());
        ScrollLabel *label = bar->scrollLabel();
        QVERIFY(label->isScrolling());
        // Waiting on the frame timer's own signal ties the check to real animation steps; each
        // wait allows up to a second for the next one.
        QSignalSpy ticks(label->frameTimer(), &QTimer::timeout);
        QVERIFY(ticks.wait(1000));
        const int first = label->offset();
        QVERIFY(ticks.wait(1000));
        // The offset falls as the text moves to the left.
        QVERIFY2(label->offset() < first, qPrintable(u"%1 -> %2"_s.arg(first).arg(label->offset())));
        // The same line at the next rotation keeps scrolling from where it is.
        const int now = label->offset();
        // No event loop runs between reading the offset and comparing it, so the timer cannot move
        // the text in between. A difference could only come from setText starting over.
        bar->setText(line);
        QCOMPARE(label->offset(), now);
        // Once the whole line has left on the left, it comes in again from the right.
        for (int i = 0; i < 5000 && label->offset() <= now; ++i)
            label->advance();
        // The loop above steps by hand until the offset jumps above its starting value, with 5000
        // steps as a limit. After the jump the text starts just beyond the right edge, at an
        // offset equal to the label's width.
        QCOMPARE(label->offset(), label->width());
        // Hidden, it stops.
        bar->setVisible(false);
        QVERIFY(!label->isScrolling());
    }

    void picturesComeFromTheTheme()
    {
        WindowRegistry r;
        Session s;
        MainWindow w(r, s);
        QCOMPARE(QIcon::themeName(), QString::fromLatin1(icons::kTheme));
        // Collects the gaps instead of stopping at the first, so one failing run names every
        // control without a picture.
        QStringList missing;
        int menuIcons = 0;
        for (const menu::Item &i : menu::items()) {
            if (i.path.isEmpty())
                continue; // the menu bar's own items are words only
            ++menuIcons;
            const QIcon icon = w.action(i.component)->icon();
            // An icon taken from the theme carries its name. A non-null icon without one came from
            // elsewhere and counts as missing too.
            if (icon.isNull() || icon.name().isEmpty())
                missing << u"menu item "_s + i.component + u" \""_s + i.caption + u"\""_s;
        }
        // Guards the loop itself: if the paths were empty, every item would be skipped and nothing
        // would have been checked.
        QVERIFY(menuIcons > 100);
        for (const menu::ToolButton &b : menu::toolButtons()) {
            QToolButton *tb = w.button(b.component);
            if (tb->toolButtonStyle() == Qt::ToolButtonTextOnly)
                continue;
            if (tb->icon().isNull() || tb->icon().name().isEmpty())
                missing << u"button "_s + b.component + u" \""_s + b.caption + u"\""_s;
            QCOMPARE(tb->iconSize(), QSize(icons::kToolBarSize, icons::kToolBarSize));
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        // One size on screen: every picture is drawn across its 32 pixels, whatever
        // sizes the theme ships it in.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const menu::ToolButton &b : menu::toolButtons()) {
            QToolButton *tb = w.button(b.component);
            if (tb->toolButtonStyle() == Qt::ToolButtonTextOnly)
                continue;
            const QSize is = tb->iconSize();
            // Cuts out the square where the picture is drawn: centred across the button and
            // starting 4 pixels from its top.
            const QImage img = tb->grab().toImage().copy((tb->width() - is.width()) / 2, 4, is.width(), is.height());
            const QColor bg = tb->grab().toImage().pixelColor(0, 0);
            // Grows into the bounding box of all pixels that differ from the button's corner
            // colour. It starts as a null rectangle, so the first such pixel defines it.
            QRect ink;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (img.pixelColor(x, y) != bg)
                        ink |= QRect(x, y, 1, 1);
            // The longer side must reach 24 of the 32 pixels. A flat picture of 32 by 10 passes,
            // while one drawn at 16 by 16 fails.
            QVERIFY2(qMax(ink.width(), ink.height()) >= 24,
                     qPrintable(u"%1 \"%2\": picture drawn %3x%4"_s.arg(b.component, b.caption)
                                    .arg(ink.width()).arg(ink.height())));
        }
        // Pictures by meaning.
        QCOMPARE(w.button(u"BitBtn3"_s)->icon().name(), u"security-high"_s);
        QCOMPARE(w.button(u"BitBtn10"_s)->icon().name(), u"amarok_cart_add"_s);
        QCOMPARE(w.button(u"BitBtn9"_s)->icon().name(), u"edit-undo"_s);
        // A menu item opening a tool-bar button's window shows the button's picture.
        QCOMPARE(w.action(u"Funcionrios1"_s)->icon().name(), w.button(u"BitBtn1"_s)->icon().name());
    }

    void disabledPicturesAreGreyed_data()
    {
        // Runs with and without the skin, since a style sheet changes the way the buttons are
        // painted.
        QTest::addColumn<bool>("skin");
        QTest::newRow("no skin") << false;
        QTest::newRow("shipped skin") << true;
    }
    void disabledPicturesAreGreyed()
    {
        QFETCH(bool, skin);
        if (skin) {
            QFile sheet(qEnvironmentVariable("TAVELMOR_BIN_DIR") + u"/Skins/MACOS.qss"_s);
            QVERIFY2(sheet.open(QIODevice::ReadOnly), qPrintable(sheet.fileName()));
            qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        }
        WindowRegistry r;
        Session s;
        MainWindow w(r, s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // How coloured a picture is, and how much it stands out from its background.
        auto colour = [](const QImage &img) {
            // Adds up the saturation of the pixels. White, grey and black contribute 0, so the sum
            // drops as a picture turns grey, whatever its brightness.
            qint64 sum = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    sum += img.pixelColor(x, y).hsvSaturation();
            return sum;
        };
        auto contrast = [](const QImage &img) {
            int histogram[256] = {};
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    ++histogram[qGray(img.pixel(x, y))];
            // The most frequent grey level is taken as the background. The sum below then measures
            // distance from it: on a background of 255, a pixel of level 55 adds 200.
            const int bg = int(std::max_element(histogram, histogram + 256) - histogram); // the background
            qint64 sum = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    sum += qAbs(qGray(img.pixel(x, y)) - bg);
            return sum;
        };
        // Compares one picture enabled and disabled: the two must differ, and the disabled one
        // must have clearly less colour and less contrast. Both images are taken by value because
        // they are flattened first.
        auto check = [&](const QString &what, QImage on, QImage off) {
            // Grabs of a button without its own background are transparent around the picture.
            for (QImage *img : {&on, &off}) {
                QImage flat(img->size(), QImage::Format_RGB32);
                flat.fill(Qt::white);
                // The painter is a temporary that ends with this statement, so the image is no
                // longer being painted on when it is assigned.
                QPainter(&flat).drawImage(0, 0, *img);
                *img = flat;
            }
            if (qEnvironmentVariableIsSet("TAVELMOR_GRAB_DIR")) {
                on.save(qEnvironmentVariable("TAVELMOR_GRAB_DIR") + u"/"_s + what + u"-on.png"_s);
                off.save(qEnvironmentVariable("TAVELMOR_GRAB_DIR") + u"/"_s + what + u"-off.png"_s);
            }
            QVERIFY2(on != off, qPrintable(what));
            // At most half the colour may remain, plus 10 for rounding. With 2000 when enabled, up
            // to 1010 is allowed; a picture without colour gives 0 and still leaves room for 10.
            QVERIFY2(colour(off) <= colour(on) / 2 + 10,
                     qPrintable(u"%1: colour %2 vs %3"_s.arg(what).arg(colour(off)).arg(colour(on))));
            // Below three fifths: 1000 when enabled requires less than 600. The comparison is
            // strict, so an empty picture with no contrast fails instead of passing unnoticed.
            QVERIFY2(contrast(off) < contrast(on) * 3 / 5,
                     qPrintable(u"%1: contrast %2 vs %3"_s.arg(what).arg(contrast(off)).arg(contrast(on))));
        };
        // A coloured picture (the EPI shield) and a dark one-colour one (the return arrow).
        for (const QString &component : {u"BitBtn3"_s, u"BitBtn9"_s}) {
            QToolButton *tb = w.button(component);
            auto iconArea = [tb] {
                // The same place as the drawn icon with a margin of 2 pixels on each side, so a
                // shifted edge is still inside the cut.
                const QSize is = tb->iconSize();
                return tb->grab().toImage().copy((tb->width() - is.width()) / 2 - 2, 2, is.width() + 4, is.height() + 4);
            };
            // Enabled directly on the button, because with an empty registry it starts out
            // disabled.
            tb->setEnabled(true);
            const QImage on = iconArea();
            tb->setEnabled(false);
            const QImage off = iconArea();
            check(component, on, off);
        }
        for (const QString &name : {u"security-high"_s, u"edit-undo"_s}) {
            QMenu menu;
            QAction *a = menu.addAction(icons::named(name), u"Equipamento de Proteção Individual"_s);
            // popup returns at once, unlike exec, so the test can go on while the menu is open.
            menu.popup(QPoint(0, 0));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
            const QRect row = menu.actionGeometry(a);
            // A square at the left end of the row, where the icon sits, 2 pixels in from the row's
            // edges: a row 24 pixels high gives 20 by 20. This leaves the caption out of the
            // measurement.
            const QRect pic(row.left() + 2, row.top() + 2, row.height() - 4, row.height() - 4); // inside the frame
            const QImage menuOn = menu.grab(pic).toImage();
            // Changed while the menu is open; the second grab renders the row anew, so both images
            // show the same place.
            a->setEnabled(false);
            const QImage menuOff = menu.grab(pic).toImage();
            check(u"menu "_s + name, menuOn, menuOff);
            menu.close();
        }
        // Removes the skin so that what runs next starts without it.
        qApp->setStyleSheet(QString());
    }
};

// Creates a full QApplication, which the widgets, the style sheets and the modal windows in these
// tests require.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
