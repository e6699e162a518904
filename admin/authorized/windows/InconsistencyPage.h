#pragma once
// "Inconsistência": deliveries waiting for their term whose employee or item is no
// longer registered.
#include "admin/authorized/windows/AuthorizedPage.h"

class QButtonGroup;
class QStandardItemModel;
class QTableView;

namespace tav::authorized {

class InconsistencyPage : public AuthorizedPage {
    Q_OBJECT
public:
    explicit InconsistencyPage(AuthorizedWindow &frame);
    void showStep() override;

    void consultar();
    QButtonGroup *kindGroup() const { return m_kind; }
    QStandardItemModel *model() const { return m_model; }

private:
    QButtonGroup *m_kind = nullptr;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
};

} // namespace tav::authorized
