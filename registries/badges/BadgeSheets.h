#pragma once
// The printed badge models (front and back side by side, four badges a sheet) and the
// delivery protocol of the queue.
#include "platform/report/Report.h"
#include "registries/badges/BadgeQueue.h"

namespace tav::badges {

enum class Model { Padrao, Pimaco6095 };

struct PrintOptions {
    bool showAuthorization = true; // "Mostra informação sobre autorização"
    bool showSite = true;          // "Mostra obra que está autorizado"
};

// Each badge on its own company's backgrounds; signature lines from the current company.
report::Report badgeSheet(Model model, const QVector<QueuedBadge> &badges, const QHash<QString, CompanyLook> &looks,
                          const CompanyLook &current, const PrintOptions &options);

// "PROTOCOLO DE ENTREGA DE CRACHÁ": one line per queued badge with a line to sign on.
// The header (rule, logo, company) is the caller's.
report::Report protocolReport(const QVector<QueuedBadge> &badges);

} // namespace tav::badges
