#pragma once
// The Portuguese texts of the standard dialogs: Qt's own pt_BR translation, with
// ours on top where the program's texts differ ("&Sim", "Sim para &Tudo", …), and
// the titles of the four kinds of message box.
#include "platform/Prompt.h"

#include <QString>

class QCoreApplication;

namespace tav::dialogs {

enum class Text {
    TitleWarning, TitleError, TitleInformation, TitleConfirmation,
    Yes, No, Ok, Cancel, Help, HelpCaption, Abort, Retry, Ignore, All, NoToAll, YesToAll
};
// The program's text for each.
QString text(Text t);

// Installs Qt's pt_BR translation (when found) and our overrides on the
// application. Returns false when Qt's file was not found (ours still apply).
bool install();
// Where Qt's pt_BR file was looked for.
QString qtTranslationFile();

// A message-box prompt with the program's titles: information "Informação",
// warning "Atenção", error "Erro", questions "Confirmação" (an explicit title wins).
class PortuguesePrompt : public Prompt {
public:
    void message(Kind kind, const QString &text, const QString &title) override;
    void message(Kind kind, const QString &text, const QString &detail, const QString &title) override;
    Button question(const QString &text, int buttons, Button defaultButton,
                    const QString &title) override;
    bool getText(const QString &title, const QString &label, QString *value, bool password) override;
    int choose(const QString &title, const QString &label, const QStringList &items,
               int current) override;
    static QString titleFor(Kind kind);
};

} // namespace tav::dialogs
