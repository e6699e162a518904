/*
 * Keeps the list of an employee's document files in the database and deals with the files
 * themselves on disk. The row methods work on bancoimagens through the shared connection and
 * report refusals as text, while the folder, scanning and opening helpers are static and need no
 * database. A scan goes from scanPreset, which builds the name handed out, to scannedFile, which
 * decides whether a file came back. Opening goes through view, whose result viewMessage turns into
 * the text to show.
 */
#include "registries/employees/EmployeeDocuments.h"

#include "data/Columns.h"
#include "data/Db.h"
#include "shell/helpers/FileOpener.h"

#include <QDir>
#include <QFileInfo>

namespace tav::employees {

namespace {
// Stored in place of a blank description by both add and update.
const QString kND = QStringLiteral("N/D");

// The targets are listed in the column order of the two SELECTs that use this function; a change
// in one needs the same change in the others.
Document documentFrom(const QSqlQuery &q)
{
    Document d;
    db::readFields(q, d.numero, d.matricula, d.descricao, d.caminho);
    return d;
}
} // namespace

QList<Document> EmployeeDocuments::list(const QString &matricula, bool *ok)
{
    QList<Document> out;
    db::Query q(m_db);
    const bool read = q.run(QStringLiteral("SELECT Numero, Matricula, Descricao, Caminho FROM bancoimagens "
                                           "WHERE Matricula = :m ORDER BY Numero"),
                            {{QStringLiteral("m"), matricula}});
    if (ok)
        *ok = read;
    // The read flag is tested first, so a failed query is not stepped through and the list stays
    // empty.
    while (read && q.next())
        out << documentFrom(q);
    return out;
}

// When the same path was recorded twice for him, the row with the lowest Numero is returned. A
// failed query gives the same empty Document as no match.
Document EmployeeDocuments::findByPath(const QString &matricula, const QString &caminho)
{
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Numero, Matricula, Descricao, Caminho FROM bancoimagens "
                             "WHERE Matricula = :m AND Caminho = :c ORDER BY Numero LIMIT 1"),
              {{QStringLiteral("m"), matricula}, {QStringLiteral("c"), caminho}})
        && q.next())
        return documentFrom(q);
    return Document();
}

int EmployeeDocuments::add(const QString &matricula, const QString &descricao, const QString &caminho, QString *error)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("INSERT INTO bancoimagens (Matricula, Descricao, Caminho) VALUES (:m, :d, :c)"),
               {{QStringLiteral("m"), matricula},
                {QStringLiteral("d"), descricao.trimmed().isEmpty() ? kND : descricao},
                {QStringLiteral("c"), caminho}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return 0;
    }
    // The new number is taken from the same query object that ran the INSERT.
    return q.lastInsertId().toInt();
}

// The row is found by Numero alone and its Matricula is left as it was. True means that the
// statement ran; whether a row had that number is not checked.
bool EmployeeDocuments::update(const Document &d, QString *error)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("UPDATE bancoimagens SET Descricao = :d, Caminho = :c WHERE Numero = :n"),
               {{QStringLiteral("d"), d.descricao.trimmed().isEmpty() ? kND : d.descricao},
                {QStringLiteral("c"), d.caminho},
                {QStringLiteral("n"), d.numero}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return true;
}

// Deletes the row only; the file it points to stays on disk.
bool EmployeeDocuments::remove(int numero, QString *error)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("DELETE FROM bancoimagens WHERE Numero = :n"), {{QStringLiteral("n"), numero}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return true;
}

bool EmployeeDocuments::ensureFolder(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    // mkpath also succeeds when the folder already exists, so this can be called before each use.
    return QDir().mkpath(QDir::fromNativeSeparators(folder.trimmed()));
}

QStringList EmployeeDocuments::folderFiles(const QString &folder)
{
    QStringList out;
    if (folder.trimmed().isEmpty())
        return out;
    const QDir dir(QDir::fromNativeSeparators(folder.trimmed()));
    // Hidden and system entries are listed too, subfolders are not. A missing folder simply yields
    // no entries.
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        out << fi.absoluteFilePath();
    return out;
}

QString EmployeeDocuments::scanPreset(const QString &folder, const QString &matricula)
{
    QString f = QDir::fromNativeSeparators(folder.trimmed());
    if (f.isEmpty())
        return QStringLiteral("Doc_") + matricula; // the scanning window's own folder
    // Trailing slashes go first so that the join adds exactly one: folder "/docs/45/" and number
    // 45 give "/docs/45/Doc_45".
    while (f.endsWith(QLatin1Char('/')) && f.size() > 1)
        f.chop(1);
    return f + QStringLiteral("/Doc_") + matricula;
}

QString EmployeeDocuments::scannedFile(const QString &preset, const QString &handedBack)
{
    const QString back = handedBack.trimmed();
    // Getting the preset back unchanged means that nothing was scanned.
    if (back.isEmpty() || back == preset)
        return QString();
    return QFileInfo(back).isFile() ? back : QString();
}

EmployeeDocuments::View EmployeeDocuments::view(const QString &path)
{
    if (path.trimmed().isEmpty())
        return View::Nothing;
    const QFileInfo fi(QDir::fromNativeSeparators(path.trimmed()));
    // Tells a missing file in an existing folder from a folder that is itself missing, since the
    // two have different messages.
    if (!fi.exists())
        return fi.absoluteDir().exists() ? View::FileNotFound : View::PathNotFound;
    // A document is a regular file that runs nothing when opened.
    const QFileInfo target(fi.canonicalFilePath());
    static const QStringList launchers{QStringLiteral("desktop"), QStringLiteral("sh"),   QStringLiteral("bash"),
                                       QStringLiteral("exe"),     QStringLiteral("bat"),  QStringLiteral("cmd"),
                                       QStringLiteral("com"),     QStringLiteral("appimage"), QStringLiteral("run"),
                                       QStringLiteral("jar"),     QStringLiteral("py"),   QStringLiteral("pl"),
                                       QStringLiteral("msi"),     QStringLiteral("lnk"),  QStringLiteral("vbs")};
    // Checked on the resolved target and on the name given, so a link called "laudo.pdf" that
    // leads to "x.sh" is refused, as is a link whose own name ends in ".sh". Suffixes are compared
    // in lower case and count from the last dot: "a.pdf.EXE" is an "exe". A plain document with
    // its execute permission set is refused as well.
    if (!target.isFile() || target.isExecutable() || launchers.contains(target.suffix().toLower())
        || launchers.contains(fi.suffix().toLower()))
        return View::Refused;
    // The resolved path is opened, the same one that was just checked, not the link.
    switch (openPath(target.absoluteFilePath())) {
    case ExecFileResult::Opened: return View::Opened;
    case ExecFileResult::FileNotFound: return View::FileNotFound;
    case ExecFileResult::PathNotFound: return View::PathNotFound;
    case ExecFileResult::NoApplication: return View::NoApplication;
    }
    return View::NoApplication;
}

QString EmployeeDocuments::viewMessage(View v)
{
    switch (v) {
    case View::FileNotFound: return QStringLiteral("The specified file was not found.");
    case View::PathNotFound: return QStringLiteral("The specified path was not found.");
    case View::NoApplication: return QStringLiteral("There is no application associated with the given filename extension.");
    case View::Refused: return QStringLiteral("Este arquivo é um programa ou atalho e não é aberto pelo Tavelmor.");
    case View::Opened:
    case View::Nothing: return QString();
    }
    return QString();
}

} // namespace tav::employees
