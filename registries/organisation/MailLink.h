#pragma once
// The mail link of the registries' e-mail buttons: the stored address opened with
// the desktop's mail program. The address is the path of a mailto URL, encoded as
// such, so a "?", "&" or line break inside it can add no header or attachment.
#include <QString>
#include <QUrl>

namespace tav::org {

// The mailto URL of an address; an invalid (empty) URL for an empty address.
QUrl mailLink(const QString &address);
// Opens it through the desktop opener (FileOpener); false when the address is empty
// or nothing could open it.
bool openMail(const QString &address);

} // namespace tav::org
