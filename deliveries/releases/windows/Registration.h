#pragma once
// The release request window (TForm148) and the release window (TForm130), both
// modal. TForm130 registered is what the start-up's release step opens.
#include <QSqlDatabase>
#include <functional>

namespace tav {
class WindowRegistry;
}

namespace tav::deliveries {

void registerReleaseWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});

} // namespace tav::deliveries
