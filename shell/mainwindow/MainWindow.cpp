/*
 * Builds the fixed-size main window from the menu tables and keeps its actions and buttons by
 * component name in two hashes, through which visibility, enabling and clicks all go. A click
 * reaches trigger, which drops disabled components, then dispatch, which checks administrator-only
 * items, stores the item type and runs a handler or opens a registered window. refreshEnabled
 * derives the enabled state from rights, restrictions, switched-off items and availability, so a
 * change to one of these must be followed by that call. Embedded windows live in the central
 * panel, whose resize and child-removal events are watched here.
 */
#include "shell/mainwindow/MainWindow.h"

#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "shell/formats/KeyboardFilter.h"
#include "shell/helpers/Biometric.h"
#include "shell/helpers/OpenQueries.h"
#include "shell/mainwindow/AlertBar.h"
#include "shell/mainwindow/Embedding.h"
#include "shell/mainwindow/Icons.h"
#include "shell/session/Session.h"
#include "shell/skins/ProgramStyle.h"
#include "shell/windows/WindowRegistry.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QResizeEvent>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tav {

namespace {
constexpr int kClientWidth = 1180;
constexpr int kClientHeight = 772;
constexpr int kToolBarHeight = 122;
constexpr int kKeepAliveMs = 15000;

struct PanelLook {
    QString title;
    QString colour;
    // Only the title counts as identity. buildToolBar relies on this when it looks up a panel's
    // index to number its frame, so titles must stay unique.
    bool operator==(const PanelLook &o) const { return title == o.title; }
};
// The order is the order on screen, left to right. The titles are also keys: a tool button's panel
// must equal one of them, or CUMULATIVO, for buildToolBar to find the row it belongs in.
const QVector<PanelLook> kPanels = {
    {u"CADASTROS"_s, u"#dbe9f7"_s}, {u"COMPRAS"_s, u"#e2f2dc"_s}, {u"ENTREGAS"_s, u"#fdf0d5"_s},
    {u"DEVOLUÇÕES"_s, u"#f7dede"_s}, {u"FUNÇÕES"_s, u"#e9e1f5"_s},
};

// A tool-bar button with its picture over a caption that may take two lines, so
// the twenty buttons fit the fixed width of the window.
class PanelButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // Replaces the whole painting of the base class, so picture and caption positions are worked
    // out here. The frame is drawn only under the mouse or while pressed, which keeps the buttons
    // flat at rest.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        if (opt.state & (QStyle::State_MouseOver | QStyle::State_Sunken))
            p.drawPrimitive(QStyle::PE_PanelButtonTool, opt);
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QSize is = iconSize();
        const QRect iconRect((width() - is.width()) / 2, 4, is.width(), is.height());
        // Drawn at the full size: a theme picture of a smaller fixed size would
        // otherwise be painted small, and the buttons would not match.
        p.drawPixmap(iconRect, icon().pixmap(is, devicePixelRatioF(), mode));
        // For a button 44 x 80 with a 32 pixel picture, the picture starts at x = 6 and covers
        // rows 4 to 35. The text then starts at row 38 and is 41 high, ending at row 78, just
        // inside the button.
        const QRect textRect(1, iconRect.bottom() + 3, width() - 2, height() - iconRect.bottom() - 4);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    }
};

} // namespace

MainWindow::MainWindow(WindowRegistry &registry, Session &session, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint),
      m_registry(registry), m_session(session)
{
    setObjectName(u"TForm1"_s);
    setWindowTitle(u"Tavelmor"_s);
    icons::useProgramTheme();
    skins::installProgramLook(); // disabled pictures greyed, with or without a skin
    // The menus and the tool bar come first because they fill the hashes that setComponentVisible
    // and refreshEnabled work on below. The default handlers must also be in place before
    // refreshEnabled, since a handler makes an item available.
    buildMenus();
    buildToolBar();
    buildCentre();
    buildStatusBar();
    installDefaultHandlers();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(u"Timer1"_s);
    m_timer1->setInterval(kKeepAliveMs);
    // The timer is only prepared here, not started; keepAliveTimer() gives access to it. The
    // callback is read at each tick, so it may be set or replaced later, and without one a tick
    // does nothing.
    connect(m_timer1, &QTimer::timeout, this, [this] {
        if (!m_keepAlive)
            return;
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_keepAlive();
        QApplication::restoreOverrideCursor();
    });

    // Items visible only when the start-up or the settings show them.
    setComponentVisible(u"Acessoatelaparaalteraraempresa1"_s, false);
    setComponentVisible(u"Pranvesta1"_s, false);
    setComponentVisible(u"DigitiaparaSkelvanoLeitura1"_s, m_session.leitorBiometrico());

    // Calls the free function of the menu tables, not the method of the same name, which first
    // changes a right in the session for user type A.
    m_rights = menu::aplicaDireitos(m_session.direitos, m_session.TipoUsuario);
    refreshEnabled();

    // Fixed border, client area 1180 x 772 below the menu bar; fixed, the status bar's five
    // panels cannot widen it either (they alone would ask for more and push it off centre).
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    if (QScreen *sc = screen())
        move(sc->availableGeometry().center() - rect().center());
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus()
{
    // Menus are keyed by their full path, not their caption. For "A > B" the loop finds or creates
    // "A", then "A > B" inside it, so equal captions under different parents remain separate
    // menus.
    QHash<QString, QMenu *> menus;
    auto menuFor = [&](const QString &path) -> QMenu * {
        QMenu *parent = nullptr;
        QString p;
        for (const QString &part : path.split(u" > "_s)) {
            p = p.isEmpty() ? part : p + u" > "_s + part;
            // A reference into the hash, so that the new menu is stored by assigning to m. It must
            // not be kept beyond this round, as the next insertion may move the entries.
            QMenu *&m = menus[p];
            if (!m) {
                m = parent ? parent->addMenu(part) : new QMenu(part, this);
                m->setObjectName(menu::submenuComponent(p));
                m->menuAction()->setObjectName(menu::submenuComponent(p));
                // Submenus are registered like items, so they too can be hidden, and rights can
                // disable a whole branch at once.
                m_actions.insert(menu::submenuComponent(p), m->menuAction());
            }
            parent = m;
        }
        return parent;
    };
    for (const menu::Item &item : menu::items()) {
        auto *a = new QAction(item.caption, this);
        a->setObjectName(item.component);
        // Items of the menu bar itself stay words only.
        if (!item.path.isEmpty())
            a->setIcon(icons::named(icons::nameFor(item.component, item.caption, item.path)));
        m_actions.insert(item.component, a);
        const QString component = item.component;
        connect(a, &QAction::triggered, this, [this, component] { trigger(component); });
        if (!item.path.isEmpty())
            menuFor(item.path)->addAction(a);
    }
    // A name here is either the path of a top-level menu or the component of an item with an empty
    // path, and menus are tried first. Items with an empty path are added to no menu above, so
    // this list is what puts them on screen.
    for (const QString &name : menu::menuBarOrder()) {
        if (QMenu *m = menus.value(name))
            menuBar()->addMenu(m);
        else if (QAction *a = m_actions.value(name))
            menuBar()->addAction(a);
    }
}

// Works in two passes: first the coloured panels, each leaving its row layout in panelRows, then
// the buttons, each placed in the row its table entry names.
void MainWindow::buildToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(u"ToolBar1"_s);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setFixedHeight(kToolBarHeight);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, bar);

    auto *strip = new QWidget;
    // The panels keep their own compact look whatever skin is in force.
    // (a style sheet's sizes and fonts win over the widgets' own).
    strip->setStyleSheet(u"QToolButton { font-size: 7pt; padding: 0px; border: none; background: transparent; }"
                         "QToolButton[painel=\"grande\"] { min-height: 80px; max-height: 80px; }"
                         "QToolButton[painel=\"pequeno\"] { min-height: 24px; max-height: 24px; }"
                         "QToolButton:hover { border: 1px solid #7fa7e6; border-radius: 3px; }"
                         "QToolButton:disabled { color: #9a9a9a; }"_s);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(1, 2, 1, 2);
    row->setSpacing(2);
    QHash<QString, QHBoxLayout *> panelRows;
    QVBoxLayout *cumulativo = nullptr;
    for (const PanelLook &look : kPanels) {
        auto *frame = new QFrame;
        frame->setObjectName(u"Painel%1"_s.arg(kPanels.indexOf(look) + 1));
        frame->setFrameShape(QFrame::StyledPanel);
        // The selector names this one frame. QLabel is itself a QFrame, so a plain QFrame rule
        // would draw the border and background around the title as well.
        frame->setStyleSheet(u"QFrame#%1 { background: %2; border: 1px solid #9aa7b4; border-radius: 4px; }"_s
                                 .arg(frame->objectName(), look.colour));
        auto *v = new QVBoxLayout(frame);
        v->setContentsMargins(2, 1, 2, 3);
        v->setSpacing(1);
        auto *title = new QLabel(look.title);
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(u"font-weight: bold; font-size: 8pt; color: #203040; background: transparent;"_s);
        v->addWidget(title);
        auto *h = new QHBoxLayout;
        h->setSpacing(1);
        v->addLayout(h);
        panelRows.insert(look.title, h);
        row->addWidget(frame);
        if (look.title == u"FUNÇÕES"_s) {
            auto *sub = new QFrame;
            sub->setObjectName(u"PainelCUMULATIVO"_s);
            sub->setStyleSheet(u"QFrame#PainelCUMULATIVO { background: #d9cdee; border-radius: 3px; }"_s);
            cumulativo = new QVBoxLayout(sub);
            cumulativo->setContentsMargins(2, 0, 2, 2);
            cumulativo->setSpacing(0);
            auto *st = new QLabel(u"CUMULATIVO"_s);
            st->setAlignment(Qt::AlignCenter);
            st->setStyleSheet(u"font-weight: bold; font-size: 7pt; background: transparent;"_s);
            cumulativo->addWidget(st);
            // This row ends with a stretch and the sub-panel, always in that order. The insertion
            // position of the buttons below counts on exactly these two trailing entries.
            h->addStretch(0);
            panelRows.insert(u"#FUNCOES_END"_s, h);
            h->addWidget(sub);
        }
    }
    row->addStretch(1);
    bar->addWidget(strip);

    for (const menu::ToolButton &b : menu::toolButtons()) {
        // The cumulative buttons show text only and are 24 pixels high, so they use the standard
        // painting; PanelButton would reserve the space of a picture above the caption.
        QToolButton *tb = b.panel == u"CUMULATIVO"_s ? new QToolButton : new PanelButton;
        tb->setObjectName(b.component);
        // The strip's style sheet picks the height rule by this property. It is set before the
        // button joins the strip, so the right rule applies when the style is first worked out.
        tb->setProperty("painel", b.panel == u"CUMULATIVO"_s ? u"pequeno"_s : u"grande"_s);
        tb->setText(b.caption);
        tb->setAutoRaise(true);
        const QString component = b.component;
        connect(tb, &QToolButton::clicked, this, [this, component] { trigger(component); });
        m_buttons.insert(b.component, tb);
        if (b.panel == u"CUMULATIVO"_s) {
            tb->setToolButtonStyle(Qt::ToolButtonTextOnly);
            tb->setFixedSize(80, 24);
            tb->setStyleSheet(u"font-size: 7pt;"_s);
            cumulativo->addWidget(tb);
        } else {
            tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            tb->setIcon(icons::named(icons::nameFor(b.component, b.caption)));
            tb->setIconSize(QSize(icons::kToolBarSize, icons::kToolBarSize));
            QFont f = tb->font();
            f.setPointSizeF(7);
            tb->setFont(f);
            // Wide enough for the caption's longest word; the rest wraps.
            const QFontMetrics fm(f);
            // Captions wrap only between words, so the longest word sets the width. A longest word
            // of 50 pixels gives a button of 56, while one of 30 would give 36 and is raised to
            // the minimum of 44.
            int widest = 0;
            for (const QString &word : b.caption.split(QLatin1Char(' ')))
                widest = std::max(widest, fm.horizontalAdvance(word));
            tb->setFixedSize(std::max(44, widest + 6), 80);
            QHBoxLayout *h = panelRows.value(b.panel);
            if (b.panel == u"FUNÇÕES"_s)
                h->insertWidget(h->count() - 2, tb); // before the stretch and the sub-panel
            else
                h->addWidget(tb);
        }
    }
}

void MainWindow::buildCentre()
{
    auto *centre = new QWidget;
    auto *v = new QVBoxLayout(centre);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    m_panel8 = new QWidget;
    m_panel8->setObjectName(u"Panel8"_s);
    m_panel8->setAutoFillBackground(true);
    m_panel8->installEventFilter(this);
    // The layout holds only the logos and titles. Embedded windows are children of the same panel
    // but stay outside the layout, and are laid over it by the embedding functions.
    auto *g = new QGridLayout(m_panel8);
    m_logo = new QLabel;
    m_logo->setObjectName(u"LogoEmpresa"_s);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo2 = new QLabel;
    m_logo2->setObjectName(u"logopatrocinado"_s);
    m_logo2->setAlignment(Qt::AlignCenter);
    m_label8 = new QLabel;
    m_label8->setObjectName(u"Label8"_s);
    m_label8->setAlignment(Qt::AlignCenter);
    m_label8->setWordWrap(true);
    m_label8->setStyleSheet(u"font-size: 22pt; font-weight: bold; color: #1f4e79;"_s);
    m_label12 = new QLabel;
    m_label12->setObjectName(u"Label12"_s);
    m_label12->setAlignment(Qt::AlignCenter);
    m_label12->setStyleSheet(u"font-size: 14pt; color: #2f5f8f;"_s);
    auto *titles = new QVBoxLayout;
    titles->addStretch();
    titles->addWidget(m_label8);
    titles->addWidget(m_label12);
    titles->addStretch();
    g->addWidget(m_logo, 0, 0);
    g->addLayout(titles, 0, 1);
    g->addWidget(m_logo2, 0, 2);
    // The titles get half of the spare width and each logo column a quarter.
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(2, 1);
    // The panel scrolls when an embedded window needs more room than is visible.
    m_panelScroll = new QScrollArea;
    m_panelScroll->setObjectName(u"Panel8Scroll"_s);
    m_panelScroll->setFrameShape(QFrame::NoFrame);
    // Lets the panel follow the size of the visible area but never go below its minimum size. That
    // minimum is what fitPanel sets, so a window needing more room makes scroll bars appear.
    m_panelScroll->setWidgetResizable(true);
    m_panelScroll->setWidget(m_panel8);
    // Scrolling is no leaving of the field being typed: a click on the scroll bar
    // would give the area the focus and run that field's leaving handler.
    m_panelScroll->setFocusPolicy(Qt::NoFocus);
    v->addWidget(m_panelScroll, 1);

    m_alertBar = new AlertBar;
    m_alertBar->setVisible(false);
    v->addWidget(m_alertBar);
    setCentralWidget(centre);
}

void MainWindow::buildStatusBar()
{
    auto *bar = new QStatusBar;
    bar->setObjectName(u"StatusBar1"_s);
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        m_status[i] = new QLabel;
        m_status[i]->setObjectName(u"Painel%1"_s.arg(i + 1));
        // Five panels of 250 make 1250 pixels, more than the 1180 of the window, which is why the
        // constructor must fix the window's size.
        m_status[i]->setFixedWidth(250);
        bar->addWidget(m_status[i]);
    }
    setStatusBar(bar);
}

// Only reacts to the panel's events and never swallows them, as the result comes from the base
// class. The new fit waits for the event loop, when the child's removal is complete, and the panel
// as context object cancels it if the panel itself is destroyed first.
bool MainWindow::eventFilter(QObject *o, QEvent *e)
{
    // Embedded windows fill the panel.
    if (o == m_panel8 && e->type() == QEvent::Resize)
        embedding::fillPanel(m_panel8);
    // A closed embedded window no longer holds the panel open.
    if (o == m_panel8 && e->type() == QEvent::ChildRemoved)
        QTimer::singleShot(0, m_panel8, [p = m_panel8] { embedding::fitPanel(p); });
    return QMainWindow::eventFilter(o, e);
}

void MainWindow::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (m_firstShow.once()) {
        // After the window is on screen, so the sequence's modal windows sit above it.
        QTimer::singleShot(0, this, [this] { emit firstShown(); });
    }
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    // This path does not pass through encerraSistema, so the alerts callback and the explicit
    // closing of the connection do not run here either. A quit callback, when set, takes the place
    // of the application's own quit.
    QMainWindow::closeEvent(e);
    if (m_quit)
        m_quit();
    else
        QCoreApplication::quit(); // free windows of the program do not keep it running
}

QAction *MainWindow::action(const QString &component) const
{
    return m_actions.value(component);
}

QToolButton *MainWindow::button(const QString &component) const
{
    return m_buttons.value(component);
}

bool MainWindow::hasComponent(const QString &component) const
{
    return m_actions.contains(component) || m_buttons.contains(component);
}

// An unknown name counts as disabled. trigger relies on this to ignore components that are in
// neither hash.
bool MainWindow::isComponentEnabled(const QString &component) const
{
    if (QAction *a = action(component))
        return a->isEnabled();
    if (QToolButton *b = button(component))
        return b->isEnabled();
    return false;
}

bool MainWindow::isComponentVisible(const QString &component) const
{
    if (QAction *a = action(component))
        return a->isVisible();
    if (QToolButton *b = button(component))
        return !b->isHidden();
    return false;
}

void MainWindow::setComponentVisible(const QString &component, bool visible)
{
    if (QAction *a = action(component))
        a->setVisible(visible);
    if (QToolButton *b = button(component))
        b->setVisible(visible);
}

void MainWindow::setActionHandler(const QString &component, std::function<void()> handler)
{
    // Replaces an earlier handler of the same component, including a default one. The refresh is
    // needed because an item without a window becomes available only through its handler.
    m_handlers.insert(component, std::move(handler));
    refreshEnabled();
}

void MainWindow::setAfterOpen(const QString &component, std::function<void()> handler)
{
    // No refresh here, as a follow-up step does not make an item available.
    m_after.insert(component, std::move(handler));
}

void MainWindow::setKeepAlive(std::function<void()> tick)
{
    m_keepAlive = std::move(tick);
}

// A handler is enough by itself. Otherwise the component's window must be registered, and a menu
// item of mode Action has no window to fall back on, so it stays unavailable until it gets a
// handler. Names found in neither table are submenus.
bool MainWindow::isAvailable(const QString &component) const
{
    if (m_handlers.contains(component))
        return true;
    if (const menu::Item *i = menu::findItem(component))
        return i->mode != menu::Mode::Action && m_registry.contains(i->window);
    if (const menu::ToolButton *b = menu::findButton(component))
        return m_registry.contains(b->window);
    return true; // submenus
}

void MainWindow::refreshEnabled()
{
    // All four conditions must hold. A component missing from the rights counts as allowed, so the
    // rights only need to list what they decide.
    auto decide = [this](const QString &c) {
        return m_rights.value(c, true) && !m_restricted.contains(c) && !m_switchedOff.contains(c) && isAvailable(c);
    };
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it)
        it.value()->setEnabled(decide(it.key()));
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it)
        it.value()->setEnabled(decide(it.key()));
}

void MainWindow::aplicaDireitos()
{
    // This changes the session's own rights, not a copy, so everything that reads them from this
    // session afterwards sees "N" too. It has to come before the rights are worked out below.
    if (m_session.TipoUsuario == u"A"_s)
        m_session.direitos.set(u"UtilizaTravamento"_s, u"N"_s);
    m_rights = menu::aplicaDireitos(m_session.direitos, m_session.TipoUsuario);
    refreshEnabled();
}

void MainWindow::restrictNonAdministrator()
{
    // Kept in a set of its own, apart from m_rights, so a later aplicaDireitos, which replaces the
    // rights as a whole, does not lift the restriction.
    for (const QString &c : menu::disabledForNonAdministrator())
        m_restricted.insert(c);
    refreshEnabled();
}

void MainWindow::clearRestrictions()
{
    m_restricted.clear();
    refreshEnabled();
}

void MainWindow::setComponentSwitchedOff(const QString &component, bool off)
{
    if (off)
        m_switchedOff.insert(component);
    else
        m_switchedOff.remove(component);
    refreshEnabled();
}

void MainWindow::setStatusText(int panel, const QString &text)
{
    // Panels are numbered from 1 for callers and from 0 in the array. Other numbers are ignored
    // here and read back as an empty text.
    if (panel >= 1 && panel <= 5)
        m_status[panel - 1]->setText(text);
}

QString MainWindow::statusText(int panel) const
{
    return panel >= 1 && panel <= 5 ? m_status[panel - 1]->text() : QString();
}

void MainWindow::trigger(const QString &component)
{
    // Checked here as well as by the widgets, because trigger is public and can be called from
    // code without a click. A disabled component does nothing, without a message.
    if (!isComponentEnabled(component))
        return;
    if (const menu::Item *i = menu::findItem(component)) {
        dispatch(component, i->window, i->mode, i->tipoItem);
        return;
    }
    if (const menu::ToolButton *b = menu::findButton(component))
        dispatch(component, b->window, b->mode, b->tipoItem);
}

// The administrator checks come first, so a refused item leaves the open queries and the current
// item type as they were. Then the handler or window runs, and the after-open handler last.
void MainWindow::dispatch(const QString &component, const QString &window, menu::Mode mode,
                          const QString &tipoItem)
{
    static const QStringList adminOnly = {u"Numeraoseuqnecial1"_s, u"Pranvesta1"_s};
    if (adminOnly.contains(component) && !m_session.isAdministrator()) {
        info(u"Somente administradores tem permissão para \npara acessar este módulo."_s);
        return;
    }
    if (component == u"Acessoutilizandologinesenha1"_s && !m_session.isAdministrator()) {
        info(u"Somente administradores tem permissão para \npara alterar usuários."_s);
        return;
    }
    if (!menu::keepsQueriesOpen(component))
        FechaConsultas();
    // Set before the handler or window starts, so that both already find the new type in the
    // session. Items without a type leave the last one in force.
    if (!tipoItem.isEmpty())
        m_session.TipoItemAtual = tipoItem;

    // A handler wins over a window of the same item. It is called through a copy, so it may
    // replace its own entry in m_handlers while running.
    if (auto h = m_handlers.value(component)) {
        h();
    } else if (!window.isEmpty()) {
        const bool modal = mode == menu::Mode::M;
        if (modal) {
            QWidget *w = m_registry.create(window, this);
            // A modal window that could not be created also skips the after-open handler, as there
            // is nothing to read back.
            if (!w)
                return;
            runModal(w);
        } else {
            openWindow(window); // a new instance each click
        }
    }
    if (auto after = m_after.value(component))
        after();
}

// A null result has two meanings: the window could not be created, or it was modal and has already
// been closed. Only a window that stays open is returned.
QWidget *MainWindow::openWindow(const QString &name)
{
    QWidget *w = m_registry.create(name, this);
    if (!w)
        return nullptr;
    // The registry's mode decides here, not the mode in the menu table, so a window registered as
    // modal runs modal even when the item that opened it says otherwise.
    if (m_registry.mode(name) == WindowMode::Modal) {
        // The caller waits for it, embedded or not, and then reads back.
        runModal(w);
        return nullptr;
    }
    // The window deletes itself when closed, so the returned pointer must not be used after that.
    // In the panel, the deletion raises the ChildRemoved event that makes eventFilter fit the
    // panel again.
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (m_session.telaEmbutida()) {
        embedding::embed(m_panel8, w);
        // show() must come before this second fit. The fit inside embed() still saw the window
        // hidden and left it out of the panel's minimum size.
        w->show();
        embedding::fitPanel(m_panel8);
        // A new window opens at its top-left, not where the last one was scrolled to.
        m_panelScroll->horizontalScrollBar()->setValue(0);
        m_panelScroll->verticalScrollBar()->setValue(0);
        w->raise();
        // The field the window chose, else its first one: the window itself takes no keys.
        KeyboardFilter::focusFirstField(w);
    } else {
        // The main window stays the parent, so the free window is destroyed with it at the latest,
        // while the Window flag gives it a frame of its own.
        w->setParent(this, Qt::Window);
        centreOnOpen(w);
        w->show();
        w->raise();
        w->activateWindow();
    }
    return w;
}

void MainWindow::startProgram(const QString &name, const QStringList &args, bool hidden,
                              const QString &failMessage)
{
    QProcess p;
    p.setProgram(paths::installFile(name));
    p.setArguments(args);
    p.setWorkingDirectory(paths::installDir());
    Q_UNUSED(hidden); // our programs open no console window
    // Detached, so the program outlives this object and the main window. The result tells only
    // whether it could be started, not how it ended, and an empty message keeps a failed start
    // silent.
    const bool started = p.startDetached();
    if (!started && !failMessage.isEmpty())
        error(failMessage);
}

// Fills m_handlers directly instead of through setActionHandler, because the constructor refreshes
// the enabled state once for all of them afterwards.
void MainWindow::installDefaultHandlers()
{
    m_handlers.insert(u"Sair2"_s, [this] { encerraSistema(); });
    m_handlers.insert(u"Pranvesta1"_s, [this] {
        startProgram(u"pranvesta"_s, {}, false, u"Erro ao executar o aplicativo de Pranvesta!"_s);
    });
    m_handlers.insert(u"Liberaodeentrega1"_s, [this] {
        startProgram(u"dideduzov"_s, {}, true, QString()); // the result is ignored
    });
    m_handlers.insert(u"DigitiaparaSkelvanoLeitura1"_s, [] {
        if (!GerenciaDigitais())
            error(u"Erro ao executar o aplicativo de Skelvano!"_s);
    });
}

// The order matters: the backup runs while the connection is still open, the timer stops so that
// no tick comes after the closing, and the queries are dealt with before the connection they
// belong to.
bool MainWindow::encerraSistema()
{
    if (Prompt::current().question(u"Deseja realmente encerrar o sistema ?"_s, Prompt::Yes | Prompt::No,
                                   Prompt::No, QString()) != Prompt::Yes)
        return false;
    // Spaces and case do not matter: " Sim " also counts as "SIM". Without a backup callback the
    // setting has no effect.
    if (m_session.BackupAutomatico.trimmed().toUpper() == u"SIM"_s && m_backupAtExit)
        m_backupAtExit();
    if (m_closeAlerts)
        m_closeAlerts();
    m_timer1->stop();
    FechaConsultas();
    if (!m_connectionName.isEmpty() && QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::database(m_connectionName, false).close();
    if (m_quit)
        m_quit();
    else
        QCoreApplication::quit();
    return true;
}

} // namespace tav
