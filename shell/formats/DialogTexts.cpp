/*
 * Gives the program's dialogs Brazilian Portuguese texts and shows them. install() registers two
 * translators, Qt's own file and then Overrides, which corrects the standard button texts and is
 * asked first. PortuguesePrompt turns the program's prompt calls into Qt dialogs; its messages and
 * questions pass through runBox(), which builds the box, picks the default button and widens it
 * with fitTitle(). Button values are converted by toStandard() on the way in and fromStandard() on
 * the way out, so the two must cover the same buttons.
 */
#include "shell/formats/DialogTexts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHash>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QTranslator>

#include <algorithm>

namespace tav::dialogs {

QString text(Text t)
{
    switch (t) {
    case Text::TitleWarning: return QStringLiteral("Atenção");
    case Text::TitleError: return QStringLiteral("Erro");
    case Text::TitleInformation: return QStringLiteral("Informação");
    case Text::TitleConfirmation: return QStringLiteral("Confirmação");
    case Text::Yes: return QStringLiteral("&Sim");
    case Text::No: return QStringLiteral("&Não");
    case Text::Ok: return QStringLiteral("OK");
    case Text::Cancel: return QStringLiteral("Cancelar");
    case Text::Help: return QStringLiteral("&Ajuda");
    case Text::HelpCaption: return QStringLiteral("Ajuda");
    case Text::Abort: return QStringLiteral("&Abortar");
    case Text::Retry: return QStringLiteral("&Repetir");
    case Text::Ignore: return QStringLiteral("&Ignorar");
    case Text::All: return QStringLiteral("&Tudo");
    case Text::NoToAll: return QStringLiteral("N&ao para Tudo");
    case Text::YesToAll: return QStringLiteral("Sim para &Tudo");
    }
    return {};
}

namespace {

// Our texts over Qt's for the standard buttons, by Qt's source text. The generic
// and the GNOME platform themes spell some of them differently.
class Overrides final : public QTranslator {
public:
    // The lookup is by exact source text, "&" included, so each spelling needs its own entry:
    // "Yes" would not find "&Yes".
    Overrides()
    {
        auto put = [this](const char *source, Text t) { m_texts.insert(QByteArray(source), text(t)); };
        put("OK", Text::Ok);           put("&OK", Text::Ok);
        put("Cancel", Text::Cancel);   put("&Cancel", Text::Cancel);
        put("&Yes", Text::Yes);        put("Yes", Text::Yes);
        put("&No", Text::No);          put("No", Text::No);
        put("Help", Text::Help);       put("&Help", Text::Help);
        put("Abort", Text::Abort);     put("&Abort", Text::Abort);
        put("Retry", Text::Retry);     put("&Retry", Text::Retry);
        put("Ignore", Text::Ignore);   put("&Ignore", Text::Ignore);
        put("Yes to &All", Text::YesToAll);
        put("N&o to All", Text::NoToAll);
        // The kind column of the file dialogs' lists, which Qt's pt_BR file lacks.
        m_fileKinds.insert(QByteArrayLiteral("Folder"), QStringLiteral("Pasta"));
        m_fileKinds.insert(QByteArrayLiteral("Drive"), QStringLiteral("Unidade"));
    }
    // The base class counts as empty while no file is loaded; here the texts come from the tables,
    // so it has to say otherwise.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        const QByteArray ctx(context);
        // Kept in a table of its own, so that these words are replaced only in the file dialogs'
        // context.
        if (ctx == "QAbstractFileIconProvider")
            return m_fileKinds.value(QByteArray(sourceText));
        // Only button contexts are answered. Elsewhere, and for a source text not in the table,
        // the null string returned makes Qt ask the next translator.
        if (ctx != "QPlatformTheme" && ctx != "QGnomeTheme" && ctx != "QDialogButtonBox"
            && ctx != "QMessageBox")
            return {};
        return m_texts.value(QByteArray(sourceText));
    }

private:
    QHash<QByteArray, QString> m_texts;
    QHash<QByteArray, QString> m_fileKinds;
};

// b may hold several buttons combined, so each bit is tested on its own; bits without a
// counterpart are dropped.
QMessageBox::StandardButtons toStandard(int b)
{
    QMessageBox::StandardButtons r;
    if (b & Prompt::Ok) r |= QMessageBox::Ok;
    if (b & Prompt::Cancel) r |= QMessageBox::Cancel;
    if (b & Prompt::Yes) r |= QMessageBox::Yes;
    if (b & Prompt::No) r |= QMessageBox::No;
    if (b & Prompt::YesToAll) r |= QMessageBox::YesToAll;
    if (b & Prompt::NoToAll) r |= QMessageBox::NoToAll;
    if (b & Prompt::Abort) r |= QMessageBox::Abort;
    if (b & Prompt::Retry) r |= QMessageBox::Retry;
    if (b & Prompt::Ignore) r |= QMessageBox::Ignore;
    return r;
}

// Takes a single button, not a combination; anything not listed becomes NoButton.
Prompt::Button fromStandard(int r)
{
    switch (r) {
    case QMessageBox::Ok: return Prompt::Ok;
    case QMessageBox::Cancel: return Prompt::Cancel;
    case QMessageBox::Yes: return Prompt::Yes;
    case QMessageBox::No: return Prompt::No;
    case QMessageBox::YesToAll: return Prompt::YesToAll;
    case QMessageBox::NoToAll: return Prompt::NoToAll;
    case QMessageBox::Abort: return Prompt::Abort;
    case QMessageBox::Retry: return Prompt::Retry;
    case QMessageBox::Ignore: return Prompt::Ignore;
    default: return Prompt::NoButton;
    }
}

// A box as narrow as its text gets a title bar as narrow, and the window manager cuts
// the title ("Atenção — Tavelmor" as "Atenção… velmor"). A spacer in the box's own
// layout widens it: the box sets its size from that layout, so a minimum width set on
// the box would be overridden.
void fitTitle(QMessageBox &box)
{
    // Depends on QMessageBox laying itself out with a QGridLayout; with any other layout the box
    // is left as it is.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    // What the title bar shows: the platform adds the program's name after the title.
    QString shown = box.windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !shown.endsWith(program))
        shown += QStringLiteral(" \u2014 ") + program;
    // Title bars are mostly drawn in bold; the wider of the two fonts Qt gives for them.
    int text = 0;
    for (QFont f : {QFontDatabase::systemFont(QFontDatabase::TitleFont), QApplication::font("QMdiSubWindowTitleBar")}) {
        f.setBold(true);
        text = std::max(text, QFontMetrics(f).horizontalAdvance(shown));
    }
    // The icon and the buttons beside the title, each about a bar's height wide.
    const int bar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    // For example, a title 180 pixels wide and a bar of 24 give 180 + 4 * 24 = 276. With side
    // margins of 11 each, which the layout adds by itself, the spacer below gets 276 - 22 = 254.
    int width = text + 4 * bar;
    // Never wider than the usable screen less two bar heights, however long the title.
    if (const QScreen *screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() - 2 * bar);
    const QMargins m = grid->contentsMargins();
    width -= m.left() + m.right();
    // The spacer goes in a new row below the others and spans all columns, so it sets a least
    // width for the whole grid without stretching one column. Its own height is 0.
    if (width > 0)
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      std::max(1, grid->columnCount()));
}

// QMessageBox's static helpers, with the box fitted to its title first.
QMessageBox::StandardButton runBox(QMessageBox::Icon icon, const QString &title, const QString &msg,
                                   QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                   const QString &detail = QString())
{
    // Created without buttons, since they are added one by one below, where the default can be
    // chosen.
    QMessageBox box(icon, title, msg, QMessageBox::NoButton, QApplication::activeWindow());
    auto *bar = box.findChild<QDialogButtonBox *>();
    // As the helpers do: buttons in their order, the default asked for, else the first
    // accepting one.
    for (uint mask = QMessageBox::FirstButton; mask <= QMessageBox::LastButton; mask <<= 1) {
        // The mask doubles from the first to the last standard button, so buttons are added in the
        // order of their values, whatever order the caller combined them in.
        const uint sb = uint(buttons) & mask;
        if (!sb)
            continue;
        QPushButton *b = box.addButton(QMessageBox::StandardButton(sb));
        // Once a default is set, later buttons are only added. With Yes and No and No asked for,
        // Yes does not match and No becomes the default. With none asked for, OK qualifies, but
        // Yes does not, as Qt gives it the Yes role and not the accept role.
        if (box.defaultButton())
            continue;
        if ((defaultButton == QMessageBox::NoButton && bar && bar->buttonRole(b) == QDialogButtonBox::AcceptRole)
            || (defaultButton != QMessageBox::NoButton && sb == uint(defaultButton)))
            box.setDefaultButton(b);
    }
    if (!detail.isNull())
        box.setInformativeText(detail);
    // Done last, so that the rows and columns it reads are those of the finished box, informative
    // text and buttons included.
    fitTitle(box);
    // A result of -1 counts as Cancel, so question() may return Cancel even when that button was
    // not offered.
    if (box.exec() == -1)
        return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}

} // namespace

QString qtTranslationFile()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_pt_BR.qm");
}

// Needs the application object: without one it returns false and changes nothing, so a later call
// can still install. The static pointers keep repeated calls from installing a translator twice.
// When Qt's file cannot be loaded, our own texts are installed all the same.
bool install()
{
    static QTranslator *qt = nullptr;
    static Overrides *ours = nullptr;
    if (!QCoreApplication::instance())
        return false;
    bool found = true;
    if (!qt) {
        qt = new QTranslator(QCoreApplication::instance());
        found = qt->load(qtTranslationFile());
        if (found)
            QCoreApplication::installTranslator(qt);
    }
    if (!ours) {
        ours = new Overrides;
        // The application owns both translators, so neither is deleted here.
        ours->setParent(QCoreApplication::instance());
        QCoreApplication::installTranslator(ours); // the last installed is asked first
    }
    return found;
}

QString PortuguesePrompt::titleFor(Kind kind)
{
    switch (kind) {
    case Kind::Information: return text(Text::TitleInformation);
    case Kind::Warning: return text(Text::TitleWarning);
    case Kind::Error: return text(Text::TitleError);
    }
    return {};
}

void PortuguesePrompt::message(Kind kind, const QString &msg, const QString &title)
{
    // The null detail picks the four-argument overload, and runBox() then leaves the informative
    // text out.
    message(kind, msg, QString(), title);
}

// An empty title is replaced by the standard one for the kind. Any kind but Information and
// Warning gets the critical icon.
void PortuguesePrompt::message(Kind kind, const QString &msg, const QString &detail, const QString &title)
{
    runBox(kind == Kind::Information ? QMessageBox::Information
           : kind == Kind::Warning   ? QMessageBox::Warning
                                     : QMessageBox::Critical,
           title.isEmpty() ? titleFor(kind) : title, msg, QMessageBox::Ok, QMessageBox::NoButton, detail);
}

Prompt::Button PortuguesePrompt::question(const QString &msg, int buttons, Button defaultButton,
                                          const QString &title)
{
    const QString t = title.isEmpty() ? text(Text::TitleConfirmation) : title;
    // The default goes through the same conversion as the buttons. One without a counterpart
    // becomes 0, which is QMessageBox::NoButton, and runBox() then takes the first accepting
    // button.
    const auto r = runBox(QMessageBox::Question, t, msg, toStandard(buttons),
                          QMessageBox::StandardButton(int(toStandard(defaultButton))));
    return fromStandard(r);
}

// value supplies the starting text and receives the answer; on cancel it is left untouched. It may
// be null, and then only the result tells whether the user accepted.
bool PortuguesePrompt::getText(const QString &title, const QString &label, QString *value, bool password)
{
    bool ok = false;
    const QString v = QInputDialog::getText(QApplication::activeWindow(), title, label,
                                            password ? QLineEdit::Password : QLineEdit::Normal,
                                            value ? *value : QString(), &ok);
    if (ok && value)
        *value = v;
    return ok;
}

int PortuguesePrompt::choose(const QString &title, const QString &label, const QStringList &items,
                             int current)
{
    bool ok = false;
    // The false makes the list not editable, so the text returned is one of the items and its
    // position can be looked up. A cancelled dialog gives -1.
    const QString v = QInputDialog::getItem(QApplication::activeWindow(), title, label, items, current,
                                            false, &ok);
    return ok ? int(items.indexOf(v)) : -1;
}

} // namespace tav::dialogs
