/*
 * Builds an editor for declaration texts kept per company and for term titles kept in the settings
 * file. The constructor makes one text box for each entry of termTextFields() and files the boxes
 * by column, and the title edits by title key, in two hashes that loading and saving then walk.
 * The first show fills the titles and the main company's texts. m_loaded holds the texts as last
 * read or saved, so salva() can hand both the old and the new set to the data class. Moving to
 * another company and closing both save first; a failed save stops the move, or makes closing ask.
 */
#include "terms/returnterms/windows/TermTextsWindow.h"
#include "terms/returnterms/windows/ReturnTermOptions.h"
#include "terms/returnterms/windows/WindowGuard.h"
#include "terms/windows/TermWidgets.h"

#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "shell/settings/ZodiSettings.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace tav::terms {

namespace {

// The "T" buttons and their labels.
struct DefaultButton {
    // column is compared with the field's column to decide which boxes get a button, and name
    // becomes that button's object name.
    const char *column, *name, *label;
};
const DefaultButton kDefaults[] = {
    {"TermoEPI", "SpeedButton2", "Padrão de Termo de responsabilidade  de EPIs"},
    {"TermoFER", "SpeedButton3", "Padrão de Termo de responsabilidade  de Ferramentas"},
    {"TermoDiversos", "SpeedButton7", "Padrão de Termo de responsabilidade  de Itens diversos"},
    {"TermoBio", "SpeedButton1", "Padrão do termo para autorização de biometria"},
};

} // namespace

TermTextsWindow::TermTextsWindow(QSqlDatabase db, QWidget *parent, QString settingsPath)
    : QWidget(parent), m_data(db), m_settingsPath(settingsPath.isEmpty() ? zodi::defaultPath() : settingsPath)
{
    auto *root = bannerFrame(this, QStringLiteral("TForm58"), QStringLiteral("Montagem de termos"),
                             QStringLiteral("TEXTO PARA OS TERMOS"));
    // An accepted close deletes the window, so a caller must not use its pointer afterwards. A
    // close refused in closeEvent leaves it alive.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *top = new QHBoxLayout;
    m_navigator = new QWidget(this);
    m_navigator->setObjectName(QStringLiteral("DBNavigator1"));
    auto *nl = new QHBoxLayout(m_navigator);
    nl->setContentsMargins(0, 0, 0, 0);
    auto *prev = new QToolButton(m_navigator);
    prev->setArrowType(Qt::LeftArrow);
    prev->setToolTip(QStringLiteral("Empresa anterior"));
    auto *next = new QToolButton(m_navigator);
    next->setArrowType(Qt::RightArrow);
    next->setToolTip(QStringLiteral("Próxima empresa"));
    nl->addWidget(prev);
    nl->addWidget(next);
    connect(prev, &QToolButton::clicked, this, [this] { moveCompany(-1); });
    connect(next, &QToolButton::clicked, this, [this] { moveCompany(1); });
    top->addWidget(m_navigator);
    m_companyLabel = new QLabel(this);
    m_companyLabel->setObjectName(QStringLiteral("DBText1"));
    QFont cf = m_companyLabel->font();
    cf.setBold(true);
    m_companyLabel->setFont(cf);
    top->addWidget(m_companyLabel, 1);
    root->addLayout(top);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(m_pages, 1);
    QHash<QString, QTabWidget *> subTabs; // page -> its "Responsabilidade/Devolução" tabs
    QHash<QString, QWidget *> subPages;   // page + sub-page -> the widget holding the boxes
    QTabWidget *loans = nullptr;
    // Returns the holder widget for a field and creates it on first use, so fields with the same
    // page and sub-page stack in one holder in the order of termTextFields(). A field without a
    // title key has no sub-page and sits directly on its page.
    auto pageFor = [&](const TermTextField &f) -> QWidget * {
        const QString sub = f.titleKey.isEmpty() ? QString()
                            : f.devolucao        ? QStringLiteral("Termo de Devolução")
                                                 : QStringLiteral("Termo de Responsabilidade");
        const QString key = f.page + QLatin1Char('|') + sub;
        if (QWidget *w = subPages.value(key))
            return w;
        QTabWidget *parentTabs = m_pages;
        QString pageName = f.page;
        // A page named "Empréstimos/X" becomes tab "X" inside a nested tab widget, which is
        // created once, when the first such page turns up. subTabs and subPages still use the full
        // name, so "X" here cannot collide with a top-level page "X".
        if (f.page.startsWith(QStringLiteral("Empréstimos/"))) {
            if (!loans) {
                loans = new QTabWidget(m_pages);
                loans->setTabPosition(QTabWidget::West);
                m_pages->addTab(loans, QStringLiteral("Empréstimos"));
            }
            parentTabs = loans;
            pageName = f.page.mid(QStringLiteral("Empréstimos/").size());
        }
        auto *holder = new QWidget;
        new QVBoxLayout(holder);
        if (sub.isEmpty()) {
            parentTabs->addTab(holder, pageName);
        } else {
            QTabWidget *tabs = subTabs.value(f.page);
            if (!tabs) {
                tabs = new QTabWidget;
                parentTabs->addTab(tabs, pageName);
                subTabs.insert(f.page, tabs);
            }
            tabs->addTab(holder, sub);
        }
        subPages.insert(key, holder);
        return holder;
    };
    for (const TermTextField &f : termTextFields()) {
        QWidget *holder = pageFor(f);
        // The cast holds because pageFor gives its holders a QVBoxLayout; changing the layout
        // there means changing it here.
        auto *lay = static_cast<QVBoxLayout *>(holder->layout());
        if (!f.titleKey.isEmpty()) {
            auto *form = new QFormLayout;
            auto *title = new QLineEdit(holder);
            title->setObjectName(f.titleEdit);
            form->addRow(QStringLiteral("Título do termo"), title);
            lay->addLayout(form);
            m_titles.insert(f.titleKey, title);
        }
        auto *captionRow = new QHBoxLayout;
        captionRow->addWidget(new QLabel(f.caption, holder), 1);
        for (const DefaultButton &d : kDefaults) {
            if (f.column != QLatin1String(d.column))
                continue;
            auto *t = new QToolButton(holder);
            t->setObjectName(QString::fromLatin1(d.name));
            t->setText(QStringLiteral("T"));
            t->setToolTip(QString::fromUtf8(d.label));
            // The click handler outlives this loop, so it captures its own copy of the column
            // instead of the reference f.
            const QString column = f.column;
            connect(t, &QToolButton::clicked, this, [this, column] { restoreDefault(column); });
            captionRow->addWidget(new QLabel(QString::fromUtf8(d.label), holder));
            captionRow->addWidget(t);
        }
        lay->addLayout(captionRow);
        auto *text = new QPlainTextEdit(holder);
        text->setObjectName(QStringLiteral("DBMemo_") + f.column);
        // Enter starts a new line here; the tab key is typed as well.
        text->setTabChangesFocus(false);
        lay->addWidget(text, 1);
        m_texts.insert(f.column, text);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton1"));
    fecha->setMinimumHeight(32);
    connect(fecha, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(fecha);
    root->addLayout(buttons);
    resize(900, 600);
}

void TermTextsWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_firstShow.once())
        formShow();
}

// The titles do not depend on the company, so they are read once here, while moveCompany exchanges
// just the texts. A title key absent from the settings gives an empty edit.
void TermTextsWindow::formShow()
{
    m_navigator->setVisible(session().parametros.MultiplasEmpresas == QLatin1String("S"));
    const QHash<QString, QString> titles = TermTexts::loadTitles(m_settingsPath);
    for (auto it = m_titles.cbegin(); it != m_titles.cend(); ++it)
        it.value()->setText(titles.value(it.key()));
    loadCompany(session().NomeEmpresaPrincipal);
    m_pages->setCurrentIndex(0);
    // The first page may hold a plain widget instead of sub-tabs; the cast is then null and there
    // is no inner tab to reset.
    if (auto *sub = qobject_cast<QTabWidget *>(m_pages->widget(0)))
        sub->setCurrentIndex(0);
}

// Makes empresa current and takes its stored texts as the base for the next save. When loading
// fails the base is emptied and the boxes go blank; salva() skips the texts for an empty base, so
// those blanks are not written over the stored row.
void TermTextsWindow::loadCompany(const QString &empresa)
{
    m_empresa = empresa;
    m_companyLabel->setText(empresa);
    if (!m_data.load(empresa, &m_loaded))
        m_loaded.clear();
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        it.value()->setPlainText(m_loaded.value(it.key()));
}

TextMap TermTextsWindow::edited() const
{
    TextMap t;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        t.insert(it.key(), it.value()->toPlainText());
    return t;
}

// Changes the box alone; the default reaches the database with the next salva(). setPlainText also
// clears the undo history, so the replaced text cannot be brought back with undo. An unknown
// column does nothing.
void TermTextsWindow::restoreDefault(const QString &column)
{
    if (QPlainTextEdit *t = m_texts.value(column))
        t->setPlainText(defaultTermText(column));
}

void TermTextsWindow::moveCompany(int step)
{
    // The navigator posts the row before it moves.
    if (!salva())
        return;
    const QStringList all = m_data.companies();
    // This must come before the clamp, whose upper bound would be -1 for an empty list.
    if (all.isEmpty())
        return;
    const int at = all.indexOf(m_empresa);
    // Stops at both ends instead of wrapping: with three companies, at 2 and step 1 give 3,
    // clamped to 2, and nothing is reloaded. A company no longer in the list has at -1 and leads
    // to the first one.
    const int to = std::clamp(at + step, 0, int(all.size()) - 1);
    if (at >= 0 && to == at)
        return;
    loadCompany(all.at(at < 0 ? 0 : to));
}

bool TermTextsWindow::salva()
{
    QHash<QString, QString> titles;
    for (auto it = m_titles.cbegin(); it != m_titles.cend(); ++it)
        titles.insert(it.key(), it.value()->text());
    TermTexts::saveTitles(titles, m_settingsPath);
    // The titles are already saved at this point, whatever the company. Without a company or
    // loaded texts there is no base to compare with, so the texts are left alone and this counts
    // as success.
    if (m_empresa.isEmpty() || m_loaded.isEmpty())
        return true;
    const TextMap now = edited();
    QString error;
    if (!m_data.save(m_empresa, m_loaded, now, &error)) {
        tav::warn(error);
        return false;
    }
    // What is stored now is the base of the next save.
    m_loaded = now;
    return true;
}

void TermTextsWindow::closeEvent(QCloseEvent *e)
{
    // Before the first show the edits have not been filled, and saving them would replace the
    // stored titles with blanks.
    if (m_firstShow.done() && !salva()) {
        // The edits stay on screen; the user may try again or discard them.
        if (!tav::ask(QStringLiteral("Fechar sem gravar os textos?"))) {
            e->ignore();
            return;
        }
    }
    QWidget::closeEvent(e);
}

// The child widgets are deleted by the QWidget destructor, after this class's members are gone, so
// the connections have to be cut in this body.
TermTextsWindow::~TermTextsWindow()
{
    // A field losing its focus while the window goes must not call back into it.
    disconnectChildren(this);
}

} // namespace tav::terms
