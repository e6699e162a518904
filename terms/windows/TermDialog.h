#pragma once
// What the custody dialogs hold alike: the connection, the employee they open on (the
// data module's when none is given), and the first show running their formShow.
#include "shell/helpers/FirstShow.h"
#include "terms/windows/TermWidgets.h"

#include <QDialog>

namespace tav::terms {

class TermDialog : public QDialog {
    Q_OBJECT
public:
    virtual void formShow() = 0;

protected:
    TermDialog(QSqlDatabase db, QWidget *parent, CurrentEmployee current);
    void showEvent(QShowEvent *e) override;

    QSqlDatabase m_db;
    CurrentEmployee m_current;
    helpers::FirstShow m_firstShow;
};

} // namespace tav::terms
