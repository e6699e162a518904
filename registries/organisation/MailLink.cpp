#include "registries/organisation/MailLink.h"

#include "shell/helpers/FileOpener.h"

namespace tav::org {

QUrl mailLink(const QString &address)
{
    const QString a = address.trimmed();
    if (a.isEmpty())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // DecodedMode: every character is data of the path; "?" and "#" are encoded, so
    // nothing after them can become a query (headers) or a fragment.
    url.setPath(a, QUrl::DecodedMode);
    return url;
}

bool openMail(const QString &address)
{
    const QUrl url = mailLink(address);
    if (url.isEmpty())
        return false;
    return FileOpener::current().open(url);
}

} // namespace tav::org
