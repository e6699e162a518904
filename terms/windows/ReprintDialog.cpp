/*
 * Forwards construction to TermDialog and reads the ticked kind, with index 0 as the fallback.
 */
#include "terms/windows/ReprintDialog.h"

#include <QRadioButton>

namespace tav::terms {

ReprintDialog::ReprintDialog(QSqlDatabase db, QWidget *parent, CurrentEmployee current)
    : TermDialog(db, parent, std::move(current))
{
}

int ReprintDialog::kindIndex() const
{
    return tickedIndex(m_kind, 0);
}

} // namespace tav::terms
