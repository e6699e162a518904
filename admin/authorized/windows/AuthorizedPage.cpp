#include "admin/authorized/windows/AuthorizedPage.h"

#include "admin/authorized/core/CodeLookup.h"
#include "admin/authorized/windows/AuthorizedWindow.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/formats/Formats.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tav::authorized {

AuthorizedPage::AuthorizedPage(AuthorizedWindow &frame) : QWidget(nullptr), m_frame(frame) {}

QGroupBox *AuthorizedPage::radioGroup(const QString &title, const QStringList &items, const char *name,
                                      QButtonGroup **group)
{
    auto *box = new QGroupBox(title, this);
    box->setObjectName(QLatin1String(name));
    // A title wider than its choices was cut at the frame.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(title) + 3 * box->fontMetrics().averageCharWidth());
    auto *g = new QButtonGroup(box);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items.at(i), box);
        g->addButton(r, i);
        layout->addWidget(r);
    }
    *group = g;
    return box;
}

QLineEdit *AuthorizedPage::codeEdit(const char *name)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setMaximumWidth(120);
    return e;
}

QPushButton *AuthorizedPage::pickerButton(const char *name)
{
    auto *b = new QPushButton(QStringLiteral("..."), this);
    b->setObjectName(QLatin1String(name));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setAutoDefault(false);
    return b;
}

QPushButton *AuthorizedPage::button(const QString &text, const char *name)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLabel *AuthorizedPage::nameLabel(const char *name)
{
    auto *l = new QLabel(this);
    l->setObjectName(QLatin1String(name));
    l->setMinimumWidth(260);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

QLabel *AuthorizedPage::photoLabel(const char *name)
{
    auto *l = new QLabel(this);
    l->setObjectName(QLatin1String(name));
    l->setFixedSize(96, 120);
    l->hide();
    return l;
}

QLineEdit *AuthorizedPage::dateEdit(const char *name)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setInputMask(QStringLiteral("00/00/0000;_"));
    e->setMaximumWidth(110);
    return e;
}

QDate AuthorizedPage::dateOf(const QLineEdit *edit)
{
    return fmt::parseDate(edit->text());
}

QGroupBox *AuthorizedPage::codeKinds(const QString &title, const QString &miscCaption, const char *name,
                                     QButtonGroup **group)
{
    return radioGroup(title,
                      {QStringLiteral("Empregado"), QStringLiteral("Ferramenta"), QStringLiteral("EPI"), miscCaption},
                      name, group);
}

CodeKind AuthorizedPage::kindOf(const QButtonGroup *group)
{
    switch (group->checkedId()) {
    case 0: return CodeKind::Employee;
    case 1: return CodeKind::Tool;
    case 2: return CodeKind::Epi;
    case 3: return CodeKind::Misc;
    default: return CodeKind::None;
    }
}

void AuthorizedPage::layOutCodePage(const QString &heading, QGroupBox *kinds, QGridLayout *codes,
                                    const QList<QWidget *> &ticks, const QString &note, QPushButton *novo,
                                    QPushButton *action)
{
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(novo);
    buttons->addWidget(action);
    buttons->addStretch();
    buttons->addWidget(frame().closeButton(this));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(orgwin::heading(heading, this));
    auto *row = new QHBoxLayout;
    row->addWidget(kinds);
    row->addLayout(codes, 1);
    layout->addLayout(row);
    for (QWidget *w : ticks)
        layout->addWidget(w);
    if (!note.isEmpty())
        layout->addWidget(new QLabel(note, this));
    layout->addStretch();
    layout->addLayout(buttons);
}

bool AuthorizedPage::confirmed(const QString &question, CodeKind kind)
{
    return ask(question, QString(), false) && kind != CodeKind::None;
}

void AuthorizedPage::beginWait()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void AuthorizedPage::endWait()
{
    QApplication::restoreOverrideCursor();
}

PlaceholderPage::PlaceholderPage(AuthorizedWindow &frame) : AuthorizedPage(frame)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(frame.closeButton(this));
    layout->addLayout(row);
}

} // namespace tav::authorized
