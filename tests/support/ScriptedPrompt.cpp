/*
 * Answers prompts without a user while a test runs. Messages, questions and notices are recorded
 * as they come, and replies are taken from the front of lists the test fills beforehand, each with
 * a fixed fallback once its list is empty.
 */
#include "tests/support/ScriptedPrompt.h"

namespace tav::test {

ScriptedPrompt::ScriptedPrompt() { Prompt::install(this); }
ScriptedPrompt::~ScriptedPrompt() { Prompt::install(nullptr); }

void ScriptedPrompt::message(Kind kind, const QString &text, const QString &)
{
    messages.push_back({kind, text, {}});
}

void ScriptedPrompt::message(Kind kind, const QString &text, const QString &detail, const QString &)
{
    messages.push_back({kind, text, detail});
}

Prompt::Button ScriptedPrompt::question(const QString &text, int, Button, const QString &)
{
    questions << text;
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

bool ScriptedPrompt::getText(const QString &, const QString &, QString *value, bool)
{
    // Cancelled: *value keeps what it held.
    if (texts.isEmpty())
        return false;
    if (value)
        *value = texts.takeFirst();
    return true;
}

int ScriptedPrompt::choose(const QString &, const QString &, const QStringList &, int)
{
    return choices.isEmpty() ? -1 : choices.takeFirst();
}

void ScriptedPrompt::notice(Kind kind, const QString &text, const QString &title, int msec)
{
    notices.push_back({kind, text, title, msec});
    // Listed here too, with an empty detail, so lastMessage() and allMessages() also cover
    // notices.
    messages.push_back({kind, text});
}

QStringList ScriptedPrompt::allMessages() const
{
    QStringList out;
    for (const Shown &s : messages)
        out << s.text;
    return out;
}

} // namespace tav::test
