/*
 * Shows messages and questions through the current Prompt: an installed one, or the Qt boxes of
 * WidgetPrompt. info(), warn() and error() go through show(), which looks for the uncertain-write
 * sentence and then for a detail left earlier by noteDetail(). noteDetail() must therefore run
 * before the message it belongs to, and a detail is used once. ask() and notify() skip both steps.
 * The installed prompt, the noted details and the uncertain-write handler are shared by the whole
 * program.
 */
#include "platform/Prompt.h"
#include "platform/UncertainWrite.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QMutex>
#include <QTimer>

namespace tav {
namespace {

class WidgetPrompt final : public Prompt {
public:
    void message(Kind kind, const QString &text, const QString &title) override
    {
        QWidget *parent = QApplication::activeWindow();
        const QString t = title.isEmpty() ? QApplication::applicationDisplayName() : title;
        switch (kind) {
        case Kind::Information: QMessageBox::information(parent, t, text); break;
        case Kind::Warning: QMessageBox::warning(parent, t, text); break;
        case Kind::Error: QMessageBox::critical(parent, t, text); break;
        }
    }

    // Built by hand because the static QMessageBox calls take no informative text.
    void message(Kind kind, const QString &text, const QString &detail, const QString &title) override
    {
        QMessageBox box(kind == Kind::Information ? QMessageBox::Information
                            : kind == Kind::Warning ? QMessageBox::Warning
                                                    : QMessageBox::Critical,
                        title.isEmpty() ? QApplication::applicationDisplayName() : title, text,
                        QMessageBox::Ok, QApplication::activeWindow());
        box.setInformativeText(detail);
        box.exec();
    }

    Button question(const QString &text, int buttons, Button defaultButton,
                    const QString &title) override
    {
        const QString t = title.isEmpty() ? QApplication::applicationDisplayName() : title;
        auto r = QMessageBox::question(QApplication::activeWindow(), t, text,
                                       QMessageBox::StandardButtons(toStandard(buttons)),
                                       QMessageBox::StandardButton(toStandard(defaultButton)));
        return fromStandard(r);
    }

    // *value is the starting text and is changed only on OK; a null value is allowed, and then
    // only the answer OK or not comes back.
    bool getText(const QString &title, const QString &label, QString *value, bool password) override
    {
        bool ok = false;
        QString v = QInputDialog::getText(QApplication::activeWindow(), title, label,
                                          password ? QLineEdit::Password : QLineEdit::Normal,
                                          value ? *value : QString(), &ok);
        if (ok && value)
            *value = v;
        return ok;
    }

    int choose(const QString &title, const QString &label, const QStringList &items,
               int current) override
    {
        bool ok = false;
        QString v = QInputDialog::getItem(QApplication::activeWindow(), title, label, items,
                                          current, false, &ok);
        // The list is not editable, so the text is one of items; with equal items the first index
        // comes back. Cancel gives -1.
        return ok ? int(items.indexOf(v)) : -1;
    }

private:
    // b is a set of flags, so each is carried over on its own: Yes | No becomes the two Qt flags
    // together.
    static int toStandard(int b)
    {
        int r = 0;
        if (b & Ok) r |= QMessageBox::Ok;
        if (b & Cancel) r |= QMessageBox::Cancel;
        if (b & Yes) r |= QMessageBox::Yes;
        if (b & No) r |= QMessageBox::No;
        if (b & YesToAll) r |= QMessageBox::YesToAll;
        if (b & NoToAll) r |= QMessageBox::NoToAll;
        if (b & Abort) r |= QMessageBox::Abort;
        if (b & Retry) r |= QMessageBox::Retry;
        if (b & Ignore) r |= QMessageBox::Ignore;
        return r;
    }
    static Button fromStandard(int r)
    {
        switch (r) {
        case QMessageBox::Ok: return Ok;
        case QMessageBox::Cancel: return Cancel;
        case QMessageBox::Yes: return Yes;
        case QMessageBox::No: return No;
        case QMessageBox::YesToAll: return YesToAll;
        case QMessageBox::NoToAll: return NoToAll;
        case QMessageBox::Abort: return Abort;
        case QMessageBox::Retry: return Retry;
        case QMessageBox::Ignore: return Ignore;
        default: return NoButton;
        }
    }
};

Prompt *g_installed = nullptr;

QMutex g_notedMutex;
QList<QPair<QString, QString>> g_noted; // text, detail; the newest last

// Hands out the newest detail whose noted text occurs inside text, and removes it so it cannot
// turn up under a later message. Containment lets a noted reason match when the message wraps it
// in more words.
QString takeDetail(const QString &text)
{
    QMutexLocker lock(&g_notedMutex);
    for (qsizetype i = g_noted.size() - 1; i >= 0; --i)
        if (text.contains(g_noted[i].first))
            return g_noted.takeAt(i).second;
    return QString();
}

std::function<void()> g_uncertainHandler;

// True when the message was the uncertain write, shown here.
bool uncertainShown(Prompt::Kind kind, const QString &text, const QString &detail, const QString &title)
{
    const QString sentence = uncertainWriteText();
    if (!text.contains(sentence) && !detail.contains(sentence))
        return false;
    // The sentence replaces the whole message, detail included, and the handler runs after
    // message() returns.
    Prompt::current().message(kind, sentence, title);
    if (g_uncertainHandler)
        g_uncertainHandler();
    return true;
}

void show(Prompt::Kind kind, const QString &text, const QString &title)
{
    // Plain information is not checked for the uncertain write. When the check shows the message,
    // a noted detail stays in the list.
    if (kind != Prompt::Kind::Information && uncertainShown(kind, text, QString(), title))
        return;
    const QString detail = takeDetail(text);
    if (detail.isEmpty())
        Prompt::current().message(kind, text, title);
    else
        Prompt::current().message(kind, text, detail, title);
}

} // namespace

Prompt &Prompt::current()
{
    // Built at the first call and kept as the fallback, so install(nullptr) brings the Qt boxes
    // back.
    static WidgetPrompt widgetPrompt;
    return g_installed ? *g_installed : widgetPrompt;
}

void Prompt::install(Prompt *p) { g_installed = p; }

QString uncertainWriteText()
{
    return QStringLiteral("Não foi possível confirmar se a operação foi gravada; confira antes de repetir.");
}

void setUncertainWriteHandler(std::function<void()> handler) { g_uncertainHandler = std::move(handler); }

void noteDetail(const QString &text, const QString &detail)
{
    if (text.isEmpty() || detail.isEmpty())
        return;
    QMutexLocker lock(&g_notedMutex);
    // One note for each text: a repeat replaces the old detail and counts as the newest.
    g_noted.removeIf([&](const QPair<QString, QString> &n) { return n.first == text; });
    g_noted.append({text, detail});
    // Notes that are never shown would pile up; the ninth pushes out the oldest.
    while (g_noted.size() > 8)
        g_noted.removeFirst();
}

void info(const QString &text, const QString &title) { show(Prompt::Kind::Information, text, title); }
void warn(const QString &text, const QString &title) { show(Prompt::Kind::Warning, text, title); }
void error(const QString &text, const QString &title) { show(Prompt::Kind::Error, text, title); }

void errorWithDetail(const QString &text, const QString &detail, const QString &title)
{
    if (detail.isEmpty()) {
        show(Prompt::Kind::Error, text, title);
        return;
    }
    if (uncertainShown(Prompt::Kind::Error, text, detail, title))
        return;
    // The detail may itself be a worded refusal: its reason goes under it.
    const QString more = takeDetail(text + QLatin1Char('\n') + detail);
    // more is added only when detail does not already hold it: detail "B" with a note "C" for "B"
    // gives "B" and "C" on two lines.
    Prompt::current().message(Prompt::Kind::Error, text,
                              more.isEmpty() || detail.contains(more) ? detail : detail + QLatin1Char('\n') + more, title);
}
bool ask(const QString &text, const QString &title, bool defaultYes)
{
    // Any answer but Yes, such as closing the box, counts as no.
    return Prompt::current().question(text, Prompt::Yes | Prompt::No,
                                      defaultYes ? Prompt::Yes : Prompt::No, title)
        == Prompt::Yes;
}

void showSelfClosingBox(Prompt::Kind kind, const QString &text, const QString &title, int msec)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
    box.setText(text);
    box.setIcon(kind == Prompt::Kind::Information ? QMessageBox::Information
                : kind == Prompt::Kind::Warning   ? QMessageBox::Warning
                                                  : QMessageBox::Critical);
    box.setStandardButtons(QMessageBox::Ok);
    // The timer is tied to box: if the user closes it first, box is destroyed on return and the
    // call never comes. exec() runs the event loop that lets the timer fire. A negative msec
    // becomes 0.
    QTimer::singleShot(msec > 0 ? msec : 0, &box, [&box] { box.done(QMessageBox::Ok); });
    box.exec();
}

void Prompt::notice(Kind kind, const QString &text, const QString &title, int msec)
{
    showSelfClosingBox(kind, text, title, msec);
}

void notify(const QString &text, int msec, const QString &title, Prompt::Kind kind)
{
    Prompt::current().notice(kind, text, title, msec);
}

} // namespace tav
