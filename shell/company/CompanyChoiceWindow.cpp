/*
 * Lets the user pick which company's database the session will use. chooseCompany reads the list
 * file, runs the window modally and returns its outcome. The window holds its own copy of the list
 * but only a reference to the session, which must therefore outlive it. Picking an item changes
 * nothing in the session; only "Acessa" copies the chosen entry there, before the window closes.
 */
#include "shell/company/CompanyChoiceWindow.h"

#include "platform/Prompt.h"
#include "shell/session/Session.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tav {

CompanyChoiceWindow::CompanyChoiceWindow(const company::List &list, Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_list(list), m_session(session)
{
    setObjectName(QStringLiteral("TForm48"));
    setWindowTitle(QStringLiteral("Acesso a base de dados - Empresa"));
    setModal(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    auto *title = new QLabel(QStringLiteral("Seleção de Empresa"), frame);
    title->setObjectName(QStringLiteral("sPanel1"));
    title->setAlignment(Qt::AlignCenter);
    title->setFrameShape(QFrame::StyledPanel);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    title->setMinimumHeight(30);
    layout->addWidget(title);

    m_group = new QGroupBox(QStringLiteral("Empresa"), frame);
    m_group->setObjectName(QStringLiteral("RadioGroup1"));
    auto *items = new QVBoxLayout(m_group);
    items->setContentsMargins(8, 2, 8, 2);
    items->setSpacing(0);
    m_buttons = new QButtonGroup(this);
    // The button id is the index into the entries, not the position on screen. With the names A,
    // empty, C the buttons get ids 0 and 2, so the checked id can index the list directly.
    for (int i = 0; i < m_list.entries.size(); ++i) {
        if (m_list.entries[i].name.isEmpty())
            continue; // a block without a name is not listed
        auto *b = new QRadioButton(m_list.entries[i].name, m_group);
        m_buttons->addButton(b, i);
        items->addWidget(b);
    }
    items->addStretch(1);
    m_group->setFixedHeight(company::radioGroupHeight(int(m_list.entries.size())));
    layout->addWidget(m_group);
    // idClicked comes from clicks and not from setChecked, which is why choose() calls
    // onItemChosen itself.
    connect(m_buttons, &QButtonGroup::idClicked, this, &CompanyChoiceWindow::onItemChosen);

    auto *panel = new QHBoxLayout;
    m_acessa = new QPushButton(QStringLiteral("Acessa"), frame);
    m_acessa->setObjectName(QStringLiteral("sButton1"));
    m_encerra = new QPushButton(QStringLiteral("Encerra"), frame);
    m_encerra->setObjectName(QStringLiteral("sButton3"));
    // Without this, a push button in a dialog becomes an automatic default that Enter would press.
    m_acessa->setAutoDefault(false);
    m_encerra->setAutoDefault(false);
    panel->addStretch(1);
    panel->addWidget(m_acessa);
    panel->addWidget(m_encerra);
    panel->addStretch(1);
    layout->addLayout(panel);
    connect(m_acessa, &QPushButton::clicked, this, &CompanyChoiceWindow::onAcessa);
    connect(m_encerra, &QPushButton::clicked, this, &CompanyChoiceWindow::onEncerra);

    // Enter moves to the next control and goes no further.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // The dialog filters itself too, so an Enter that reaches it directly doesn't get to QDialog's
    // own key handling.
    installEventFilter(this);

    // 372 pixels wide, wider only for a company name that would be cut; the height
    // follows the radio group.
    setFixedSize(std::max(372, sizeHint().width()), sizeHint().height());
}

int CompanyChoiceWindow::chosenEntry() const { return m_buttons->checkedId(); }

void CompanyChoiceWindow::choose(int entryIndex)
{
    // There is no button for an index out of range or for an entry without a name; the call then
    // does nothing.
    if (QAbstractButton *b = m_buttons->button(entryIndex)) {
        b->setChecked(true);
        onItemChosen(entryIndex);
    }
}

bool CompanyChoiceWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // This holds on the buttons as well: Enter on "Acessa" moves the focus on, and Space
            // or the mouse is needed to press it.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CompanyChoiceWindow::onItemChosen(int entryIndex)
{
    if (entryIndex < 0 || entryIndex >= m_list.entries.size())
        return;
    // This is only a notice: the item stays checked and "Acessa" still accepts it, in which case
    // applyChoice puts in the default connection.
    if (m_list.entries[entryIndex].database.isEmpty())
        info(company::notConfiguredMessage());
}

void CompanyChoiceWindow::onAcessa()
{
    const int i = chosenEntry();
    // Nothing is checked when the window opens, so this is reached by pressing "Acessa" straight
    // away. The window stays open for a choice.
    if (i < 0) {
        info(company::selectCompanyMessage());
        return;
    }
    company::applyChoice(m_list.entries[i], m_session);
    m_outcome = Outcome::Chosen;
    accept();
}

void CompanyChoiceWindow::onEncerra()
{
    // Escape also ends in reject() but leaves the outcome at Closed, so the outcome and not the
    // dialog's result code tells quitting from closing.
    m_outcome = Outcome::Quit;
    reject();
}

CompanyChoiceWindow::Outcome chooseCompany(Session &session, QWidget *parent, const QString &listPath)
{
    // Closed is returned without touching the session, so the caller goes on with the connection
    // it already had.
    if (!company::listFileExists(listPath))
        return CompanyChoiceWindow::Outcome::Closed;
    const company::List list = company::read(listPath);
    if (!list.readable) {
        // The settings file's connection stands.
        warn(QStringLiteral("Não foi possível ler o arquivo \"Configura.cfg\"."));
        return CompanyChoiceWindow::Outcome::Closed;
    }
    CompanyChoiceWindow w(list, session, parent);
    w.exec();
    return w.outcome();
}

} // namespace tav
