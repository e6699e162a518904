#pragma once
// A mouse wheel turns a drop-down list, a spin box or a date edit only when that
// control already has the focus. Passing under the pointer of a scrolled window it
// neither takes the focus nor changes its value: the wheel scrolls what holds it.
#include <QObject>

namespace tav {

class WheelGuard : public QObject {
    Q_OBJECT
public:
    explicit WheelGuard(QObject *parent = nullptr);
    // Installs one guard on the running application (idempotent).
    static WheelGuard *install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tav
