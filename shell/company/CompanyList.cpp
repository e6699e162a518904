/*
 * Reads the company list file and copies a chosen entry into the session. read opens the file,
 * narrows its permissions and passes the bytes to parse, which needs no file and can be called
 * alone. applyChoice then fills the session's connection fields, falling back to the defaults for
 * an entry without a database.
 */
#include "shell/company/CompanyList.h"

#include "platform/Paths.h"
#include "shell/session/Session.h"
#include "shell/settings/ZodiSettings.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace tav::company {

Entry Entry::trimmed() const
{
    return {name.trimmed(), host.trimmed(), database.trimmed(), port.trimmed(),
            user.trimmed(), password.trimmed()};
}

QString defaultPath() { return paths::dataFile(QStringLiteral("Configura.cfg")); }

bool listFileExists(const QString &path) { return QFile::exists(path); }

List parse(const QByteArray &content)
{
    List list;
    list.exists = list.readable = true;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(content);
    // Bytes that aren't valid UTF-8 are decoded again as Latin-1, which accepts every byte.
    if (utf8.hasError())
        text = QString::fromLatin1(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);

    // A block is a "#" line and the five lines after it, whatever they hold: a name at index 0
    // takes 1 to 5, and the search resumes at 6. A block cut short by the end of the file keeps
    // its remaining fields empty.
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QLatin1Char('#')))
            continue;
        Entry e;
        e.name = lines[i].mid(1);
        QString *fields[] = {&e.host, &e.database, &e.port, &e.user, &e.password};
        for (QString *f : fields) {
            ++i;
            if (i < lines.size())
                *f = lines[i];
        }
        if (list.entries.size() < kMaxEntries)
            list.entries << e;
        else
            ++list.blocksIgnored;
    }
    return list;
}

List read(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly)) {
        // Existing but not readable is what makes chooseCompany warn, instead of passing on
        // silently.
        List l;
        l.exists = true;
        return l;
    }
    // Every company's database password is in it: closed to other users, on the
    // file actually opened.
    struct stat st;
    if (::fstat(f.handle(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 077) != 0)
        ::fchmod(f.handle(), 0600);
    // A hand-edited list is small; a huge file is not a list.
    const QByteArray bytes = f.read(1 << 20);
    return parse(bytes);
}

void applyChoice(const Entry &entry, Session &s)
{
    s.EmpresaAcesso = entry.name;
    s.BaseDados = entry.database;
    s.ServidorBanco = entry.host;
    s.PortaBanco = entry.port;
    s.UsuarioBanco = entry.user;
    s.SenhaBanco = entry.password;
    s.EmpresaEscolhida = 1;
    // A blank database replaces the whole connection, not just that field. The company name stays,
    // and EmpresaEscolhida goes back to 0.
    if (entry.database.trimmed().isEmpty()) {
        const zodi::ConnectionSettings d = zodi::connectionDefaults();
        s.BaseDados = d.database;
        s.ServidorBanco = d.server;
        s.PortaBanco = d.port;
        s.UsuarioBanco = d.user;
        s.SenhaBanco = d.password;
        s.EmpresaEscolhida = 0;
    }
}

// Two blocks give 60, three give 96 and five give 120.
int radioGroupHeight(int blocks) { return blocks <= 2 ? 60 : 12 * blocks + 60; }

QString notConfiguredMessage()
{
    return QStringLiteral("Empresa não está configurada.\nEdite o arquivo configura.cfg caso queira incluí-la.");
}

QString selectCompanyMessage()
{
    return QStringLiteral("Selecione a empresa para acesso a base de dados");
}

} // namespace tav::company
