#pragma once
// A prompt that answers from a script and records what was shown.
#include "platform/Prompt.h"

#include <QList>
#include <QStringList>

namespace tav::test {

class ScriptedPrompt final : public Prompt {
public:
    ScriptedPrompt();  // installs itself
    ~ScriptedPrompt() override; // restores the default prompt

    struct Shown {
        Kind kind;
        QString text;
        QString detail;
    };
    QList<Shown> messages;   // every message box, in order
    QStringList questions;   // every question asked
    QList<Button> answers;   // answers to the next questions; then defaultAnswer
    Button defaultAnswer = Yes;
    QStringList texts;       // answers to getText, in order; none left: cancel
    QList<int> choices;      // answers to choose; none left: cancel
    struct Notice {
        Kind kind;
        QString text;
        QString title;
        int msec;
    };
    QList<Notice> notices;   // every self-closing box, in order (also listed in messages)

    void message(Kind kind, const QString &text, const QString &title) override;
    void message(Kind kind, const QString &text, const QString &detail, const QString &title) override;
    Button question(const QString &text, int buttons, Button defaultButton,
                    const QString &title) override;
    bool getText(const QString &title, const QString &label, QString *value, bool password) override;
    int choose(const QString &title, const QString &label, const QStringList &items,
               int current) override;
    void notice(Kind kind, const QString &text, const QString &title, int msec) override;

    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().text; }
    QString lastDetail() const { return messages.isEmpty() ? QString() : messages.last().detail; }
    QStringList allMessages() const;
};

} // namespace tav::test
