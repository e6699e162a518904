/*
 * Lists the .jpg names of a folder and stores each picture, reduced, in the employee row its name
 * points to. importPhotos takes the files one at a time in name order: decode, resize, update,
 * report. The first failure returns at once with what was gathered so far.
 */
#include "importer/core/Photos.h"

#include "data/Db.h"
#include "platform/camera/ResizeBitmap.h"

#include <QDir>
#include <QImageReader>

namespace tav::importer {

QStringList photoFiles(const QString &folder)
{
    // An empty QDir path means the current directory, so a blank folder has to stop here.
    if (folder.trimmed().isEmpty())
        return {};
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.jpg")});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Name);
    // The name filter ignores case here: 12.JPG is a photo as 12.jpg is.
    return dir.entryList();
}

PhotoResult importPhotos(QSqlDatabase db, const QString &folder,
                         const std::function<void(const QString &, const QImage &, bool)> &onFile)
{
    PhotoResult result;
    const QDir dir(folder);
    for (const QString &name : photoFiles(folder)) {
        QImageReader reader(dir.filePath(name), "jpeg");
        const QImage picture = reader.read();
        if (picture.isNull()) {
            result.ok = false;
            result.failedFile = name;
            result.error = QStringLiteral("O arquivo \"%1\" não é uma imagem JPEG válida: %2").arg(name, reader.errorString());
            return result;
        }
        const QImage photo = ResizeBitmap(picture, kPhotoWidth, kPhotoHeight);
        // The name filter guarantees a four-character ending: 00001234.jpg gives 00001234.
        const QString matricula = name.left(name.size() - 4);
        db::Query update(db);
        if (!update.run(QStringLiteral("UPDATE empregados SET Foto = :foto WHERE Matricula = :m"),
                        {{QStringLiteral("foto"), bitmapData(photo)}, {QStringLiteral("m"), matricula}})) {
            result.ok = false;
            result.failedFile = name;
            result.error = QStringLiteral("A foto de \"%1\" não foi gravada: %2").arg(name, db::errorText(update.lastError()));
            return result;
        }
        // A number no employee has is not an error: the file stays out of stored and the run goes
        // on.
        const bool stored = update.numRowsAffected() > 0;
        if (stored)
            result.stored.append(name);
        // Calling an empty std::function would throw.
        if (onFile)
            onFile(name, photo, stored);
    }
    return result;
}

} // namespace tav::importer
