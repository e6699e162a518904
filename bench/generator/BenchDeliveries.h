#pragma once
// What the delivery benchmarks' workstations share (header only: the programs link
// the deliveries, the generator does not): the entries of their own items and one
// recording tried again on a lock and counted.
#include "bench/generator/BenchCommon.h"
#include "deliveries/recording/DeliveryRecorder.h"

#include <QRandomGenerator>
#include <cstdio>

namespace tav::bench {

// A lock the server gave up on: worth another try.
inline bool lockRetryable(const QString &message)
{
    return message.contains(QStringLiteral("Deadlock"), Qt::CaseInsensitive)
           || message.contains(QStringLiteral("Lock wait"), Qt::CaseInsensitive);
}

// Entry k (0 the EPI, 1 the tool, 2 the misc item) of the bench items: 1 to 3 of the
// EPI or a random unit, for the employee matricula() names, at a random time.
template <class Matricula>
deliveries::DeliveryEntry benchEntry(const DeliveryItems &items, int k, QRandomGenerator &rnd, Matricula matricula)
{
    deliveries::DeliveryEntry e;
    e.kind = k == 0 ? &itemkind::epis() : k == 1 ? &itemkind::tools() : &itemkind::miscellaneous();
    e.codigo = k == 0 ? items.epi : k == 1 ? items.tool : items.misc;
    e.quantidade = k == 0 ? 1 + rnd.bounded(3) : 1;
    if (k > 0)
        e.patrimonio = QStringLiteral("%1%2%3").arg(items.prefix).arg(QChar(k == 1 ? 'F' : 'I')).arg(1 + rnd.bounded(items.units), 3, 10, QChar('0'));
    e.matricula = matricula();
    e.local = items.local;
    e.motivo = QStringLiteral("Bench");
    e.usuario = QStringLiteral("bench");
    e.data = QDate::currentDate();
    e.hora = QTime(rnd.bounded(24), rnd.bounded(60));
    return e;
}

// record() tried again (20 times at most) while it fails on a lock; counted in *done,
// *refused or *errors, an error printed for worker id.
template <class Record>
deliveries::RecordResult recordCounted(Record record, int id, int *done, int *refused, int *errors)
{
    deliveries::RecordResult r;
    for (int attempt = 0; attempt < 20; ++attempt) {
        r = record();
        if (r.status != deliveries::RecordResult::Failed || !lockRetryable(r.message))
            break;
    }
    if (r.ok())
        ++*done;
    else if (r.status == deliveries::RecordResult::Refused)
        ++*refused;
    else {
        ++*errors;
        std::fprintf(stderr, "worker %d: %s\n", id, qPrintable(r.message));
    }
    return r;
}

} // namespace tav::bench
