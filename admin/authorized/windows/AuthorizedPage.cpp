#include "admin/authorized/windows/AuthorizedPage.h"

#include "admin/authorized/windows/AuthorizedWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tav::authorized {

AuthorizedPage::AuthorizedPage(AuthorizedWindow &frame) : QWidget(nullptr), m_frame(frame) {}

PlaceholderPage::PlaceholderPage(AuthorizedWindow &frame) : AuthorizedPage(frame)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(frame.closeButton(this));
    layout->addLayout(row);
}

} // namespace tav::authorized
