/*
 * Puts formShow off to the first show event, because a virtual call from this constructor would
 * not reach the derived dialog.
 */
#include "terms/windows/TermDialog.h"

namespace tav::terms {

TermDialog::TermDialog(QSqlDatabase db, QWidget *parent, CurrentEmployee current)
    : QDialog(parent), m_db(db), m_current(std::move(current))
{
    if (!m_current)
        m_current = currentEmployeeOfDataModule;
}

void TermDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_firstShow.once())
        formShow();
}

} // namespace tav::terms
