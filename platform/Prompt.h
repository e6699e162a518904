#pragma once
// Every message box, question and text prompt goes through here, so tests can
// answer them without a real dialog.
#include <QString>
#include <QStringList>

namespace tav {

class Prompt {
public:
    enum class Kind { Information, Warning, Error };
    enum Button {
        NoButton = 0, Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8,
        YesToAll = 0x10, NoToAll = 0x20, Abort = 0x40, Retry = 0x80, Ignore = 0x100
    };

    virtual ~Prompt() = default;
    virtual void message(Kind kind, const QString &text, const QString &title) = 0;
    // A message with a second, smaller text under it (the reason of a failure).
    virtual void message(Kind kind, const QString &text, const QString &detail, const QString &title)
    {
        message(kind, detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail, title);
    }
    // buttons: an OR of Button values; returns the one chosen.
    virtual Button question(const QString &text, int buttons, Button defaultButton,
                            const QString &title) = 0;
    // Returns false when the user cancelled.
    virtual bool getText(const QString &title, const QString &label, QString *value,
                         bool password) = 0;
    // Returns the index chosen in items, or -1 when cancelled.
    virtual int choose(const QString &title, const QString &label, const QStringList &items,
                       int current) = 0;
    // A box that closes by itself after msec milliseconds (the user may close it
    // sooner with OK); the caller goes on once it has closed. By default a real box,
    // modal over the application window (showSelfClosingBox); test prompts override
    // it to record the notice and return at once.
    virtual void notice(Kind kind, const QString &text, const QString &title, int msec);

    // The prompt in force; a widget prompt unless a test installed its own.
    static Prompt &current();
    // Installs p (not owned); nullptr restores the default.
    static void install(Prompt *p);
};

// The message box behind Prompt::notice: caption, icon, OK, closed by a timer.
void showSelfClosingBox(Prompt::Kind kind, const QString &text, const QString &title, int msec);

// Shorthands used across the program.
void info(const QString &text, const QString &title = QString());
void warn(const QString &text, const QString &title = QString());
void error(const QString &text, const QString &title = QString());
// An error with its reason shown under the text.
void errorWithDetail(const QString &text, const QString &detail, const QString &title = QString());
// The reason behind a message worded elsewhere (the server's text behind a refusal the
// program words itself): the next box shown without a detail whose text holds `text`
// gets `detail` under it. The last few are kept.
void noteDetail(const QString &text, const QString &detail);
// Yes/No question; true for Yes.
bool ask(const QString &text, const QString &title = QString(), bool defaultYes = true);
// The self-closing box most windows use: caption "Informação", the information icon,
// closes after msec (1000 or 3000 in the windows that use it).
//     tav::notify(QStringLiteral("CA vencido"), 3000);
void notify(const QString &text, int msec = 1000, const QString &title = QStringLiteral("Informação"),
            Prompt::Kind kind = Prompt::Kind::Information);

} // namespace tav
