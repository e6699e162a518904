#pragma once
// The table-update window shown at every start (TForm171): it runs the dated
// migrations against every known database on its own connection and closes itself.
#include "data/migrations/Migrations.h"

#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tav {

struct MigrationPlan {
    QString storedDate;                 // "Data base: " shows it
    QVector<migrations::Target> targets;
    QString supportEmail;               // shown in the note
    migrations::RunOptions options;
    // Stores the date of the newest statement seen (empty when no database was reached).
    std::function<void(const QString &)> storeDate;
};

class TableUpdateWindow : public QDialog {
    Q_OBJECT
public:
    explicit TableUpdateWindow(MigrationPlan plan, QWidget *parent = nullptr);

    const migrations::RunResult &result() const { return m_result; }
    bool hasRun() const { return m_ran; }
    QProgressBar *progressBar() const { return m_progress; }
    QString baseDateText() const;
    // The database being tried ("Label4").
    QLabel *tryingLabel() const { return m_trying; }

    // ExecutaAtualizacoes (the hidden "Atualiza"); errors never leave it.
    void runUpdates();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Escape while a server is waited for skips that database, not the window.
    void reject() override;

private:
    MigrationPlan m_plan;
    migrations::RunResult m_result;
    bool m_ran = false;
    bool m_running = false;
    bool m_skip = false;
    QLabel *m_date;
    QLabel *m_trying;
    QProgressBar *m_progress;
    QListWidget *m_list;
    QPushButton *m_run;
    QTimer *m_timer;
};

} // namespace tav
