#pragma once
// The batch repairs of the parameters window and the picture migration. Every step
// is one transaction of its own: a step the database refuses is rolled back and
// skipped, the routine goes on, and the caller gets the list of the failed steps
// with the database's text (nothing fails in silence). The statements are fixed in
// code; the only values are bound: the date limit, today, the first company's name.
//
// "Rotina acertos" deletes rows without a key or pointing to nothing, fills missing
// values, clears impossible dates and locations, then migrates the pictures. Pending
// deliveries it removes whose stock already left go back to stock first (the
// back-to-stock step of deliveries, in the step's transaction). "Acerta registros de
// termos" rebuilds the term registers from the histories, one set statement per pass,
// and adds the purchase-invoice headers that are missing.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace tav::admin {

struct RepairFailure {
    QString step;  // the message shown while it ran
    QString error; // the database's text
};

class Repairs {
public:
    // progress: called with each step's message before it runs.
    explicit Repairs(QSqlDatabase db, std::function<void(const QString &)> progress = {});

    // The whole "Rotina acertos", the migration last (zodiPath: the data folder's Zodi.ini).
    QList<RepairFailure> rotinaAcertos(const QString &zodiPath, const QDate &hoje);
    // "Acerta registros de termos".
    QList<RepairFailure> acertaTermos(const QDate &hoje);

    struct Migration {
        bool ran = false;     // a section [IMAGENS] was there
        int stored = 0;       // pictures stored
        QString failure;      // what stopped it, empty when it ended
    };
    // MigraImagens: [IMAGENS] read and erased first, then each existing file stored.
    Migration migraImagens(const QString &zodiPath);

    // The statements of "Rotina acertos" and of the term repair, in order (message, SQL).
    struct Step {
        QString message;
        QString sql;     // the statement; for a pending-delivery step, the condition on its table
        char pending = 0; // 'E' or 'F': a step over the pending deliveries of that kind
    };
    static const QList<Step> &acertosSteps();
    static const QList<Step> &termosSteps();

private:
    bool runStep(const Step &s, const QVariantMap &binds, QList<RepairFailure> *failures);
    bool runPendingStep(const Step &s, QList<RepairFailure> *failures);
    // The step's work as one unit; a failure noted under the step's message.
    bool stepUnit(const Step &s, QList<RepairFailure> *failures, const std::function<bool(QSqlError *)> &work);
    QList<RepairFailure> runSteps(const QList<Step> &steps, const QVariantMap &binds);
    void say(const QString &m) const
    {
        if (m_progress)
            m_progress(m);
    }

    QSqlDatabase m_db;
    std::function<void(const QString &)> m_progress;
};

} // namespace tav::admin
