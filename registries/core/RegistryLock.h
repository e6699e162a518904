#pragma once
// The lock of the item registry window: somenteleitura (locked), permitegravar
// (unlocked), then HabilitaPatrimonio (the units page only with the right
// autorizapatr) and the extra entries (never with TravaExtra). The lock button asks
// the administrator confirmation before unlocking when UtilizaTravamento is "S"; a
// failed or cancelled confirmation leaves the window locked without a message.
#include "data/session/Session.h"

#include <functional>

namespace tav::registry {

class RegistryLock {
public:
    explicit RegistryLock(Direitos rights) : m_rights(std::move(rights)) {}

    void lock() { m_locked = true; }   // somenteleitura
    void unlock() { m_locked = false; } // permitegravar
    // The lock button. confirmAdmin is asked only when unlocking needs it.
    void toggle(const std::function<bool()> &confirmAdmin)
    {
        if (!m_locked) {
            lock();
            return;
        }
        if (m_rights.granted(QStringLiteral("UtilizaTravamento")) && !(confirmAdmin && confirmAdmin()))
            return;
        unlock();
    }

    bool locked() const { return m_locked; }
    QString caption() const { return m_locked ? QStringLiteral("Destrava") : QStringLiteral("Trava"); }
    // Fields and buttons of the item page, the code change, composition buttons.
    bool itemEditable() const { return !m_locked; }
    // Fields and buttons of the units page ("Novo", "Grava", "Exclui", "T", "G", supplier).
    bool unitsEditable() const { return !m_locked && m_rights.granted(QStringLiteral("autorizapatr")); }
    bool extraEntriesEnabled() const { return !m_locked && !m_rights.granted(QStringLiteral("TravaExtra")); }

private:
    Direitos m_rights;
    bool m_locked = true;
};

} // namespace tav::registry
