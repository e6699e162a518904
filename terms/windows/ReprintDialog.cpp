#include "terms/windows/ReprintDialog.h"

#include <QRadioButton>

namespace tav::terms {

ReprintDialog::ReprintDialog(QSqlDatabase db, QWidget *parent, CurrentEmployee current)
    : QDialog(parent), m_db(db), m_current(std::move(current))
{
    if (!m_current)
        m_current = currentEmployeeOfDataModule;
}

int ReprintDialog::kindIndex() const
{
    return tickedIndex(m_kind, 0);
}

void ReprintDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

} // namespace tav::terms
