/*
 * Shows a modal progress window that runs the schema migrations once over the databases in its
 * plan, then closes itself. Showing the window starts a short timer, whose timeout enters
 * runUpdates; that call blocks until migrations::run returns, and the callbacks it passes in keep
 * the labels and bar current. While it runs, Escape or closing the window only raises a skip flag,
 * which the migration code polls through skipRequested. The date reached goes back to the caller
 * through the plan's storeDate.
 */
#include "data/migrations/TableUpdateWindow.h"

#include "data/Db.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tav {

TableUpdateWindow::TableUpdateWindow(MigrationPlan plan, QWidget *parent)
    : QDialog(parent), m_plan(std::move(plan))
{
    setObjectName(QStringLiteral("TForm171"));
    setWindowTitle(QStringLiteral("Atualização de tabelas"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto bold = [this](const QString &text, double scale) {
        auto *l = new QLabel(text, this);
        QFont f = l->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * scale);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    layout->addWidget(bold(QStringLiteral("Atualização"), 1.6));
    layout->addWidget(bold(QStringLiteral("Tavelmor"), 1.3));
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("Label3"));
    m_date->setText(baseDateText());
    layout->addWidget(m_date);

    auto *note = new QPlainTextEdit(this);
    note->setReadOnly(true);
    note->setPlainText(QStringLiteral("Após a atualização, caso o aplicativo apresente \n"
                                      "algum problema envie e-mail para ")
                       + m_plan.supportEmail);
    note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    note->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    note->setFixedHeight(note->fontMetrics().lineSpacing() * 3 + 12);
    layout->addWidget(note);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("sGauge1"));
    m_progress->setFormat(QStringLiteral("%p%"));
    // One step per statement per database: 40 statements on 3 databases give 120. The outer qMax
    // keeps the maximum above 0, because a 0 to 0 range turns a QProgressBar into a busy
    // indicator.
    m_progress->setRange(0, qMax(1, int(migrations::list().size()) * qMax(1, int(m_plan.targets.size()))));
    m_progress->setValue(0);
    layout->addWidget(m_progress);

    m_trying = new QLabel(this);
    m_trying->setObjectName(QStringLiteral("Label4"));
    m_trying->setWordWrap(true);
    // Room for two lines from the start, so the window does not jump when it fills.
    m_trying->setMinimumHeight(m_trying->fontMetrics().lineSpacing() * 2 + 4);
    m_trying->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_trying);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox4"));
    m_list->addItems(migrations::listLines());
    m_list->hide();
    layout->addWidget(m_list);

    m_run = new QPushButton(QStringLiteral("Atualiza"), this);
    m_run->setObjectName(QStringLiteral("sButton1"));
    m_run->hide();
    connect(m_run, &QPushButton::clicked, this, &TableUpdateWindow::runUpdates);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(200);
    // Fires once, 200 ms after the show event, so the event loop can paint the window before
    // runUpdates blocks it.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TableUpdateWindow::runUpdates);

    resize(420, sizeHint().height());
}

QString TableUpdateWindow::baseDateText() const
{
    return QStringLiteral("Data base: ") + m_plan.storedDate;
}

void TableUpdateWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_progress->setValue(0);
    if (!m_ran)
        m_timer->start();
}

void TableUpdateWindow::runUpdates()
{
    m_timer->stop();
    if (m_ran)
        return;
    // Set before the run starts, since the callbacks below process events and could otherwise let
    // a second run begin inside the first.
    m_ran = true;
    m_running = true;
    // Works on a copy, so the wrappers below chain to the plan's own callbacks without replacing
    // them in m_plan.
    migrations::RunOptions o = m_plan.options;
    auto outerTrying = o.trying;
    o.trying = [this, outerTrying](const migrations::Target &t) {
        // A skip applies to one database only; without this reset, one Escape would also skip
        // those that follow.
        m_skip = false;
        m_trying->setText(QStringLiteral("Atualizando %1 (base %2 em %3)... Esc pula esta base.")
                              .arg(t.name.trimmed(), t.database.trimmed(), t.host.trimmed()));
        // Repaints the label at once; key and mouse events stay queued.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (outerTrying)
            outerTrying(t);
    };
    auto outerSkip = o.skipRequested;
    o.skipRequested = [this, outerSkip] { return m_skip || (outerSkip && outerSkip()); };
    auto outer = o.progress;
    o.progress = [this, outer](int done, int total) {
        m_progress->setMaximum(qMax(1, total));
        m_progress->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (outer)
            outer(done, total);
    };
    try {
        // If this throws, storeDate is not called and m_result keeps its earlier value.
        m_result = migrations::run(m_plan.targets, o);
        if (m_plan.storeDate)
            m_plan.storeDate(m_result.lastDateSeen);
    } catch (...) {
        // Nothing of the migrations may stop the start-up.
    }
    // Must be cleared before close(), or closeEvent would ignore the request and leave the window
    // open.
    m_running = false;
    close();
}

// QDialog calls this on Escape. During a run the dialog stays open and the key becomes a skip
// request.
void TableUpdateWindow::reject()
{
    if (m_running) {
        m_skip = true;
        return;
    }
    QDialog::reject();
}

void TableUpdateWindow::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        // The run is under way on this window's stack: skip what is waited for instead.
        m_skip = true;
        event->ignore();
        return;
    }
    m_timer->stop();
    // Releases the connection named in the options, and is reached only once no run is using it.
    db::disconnect(m_plan.options.connectionName);
    QDialog::closeEvent(event);
}

} // namespace tav
