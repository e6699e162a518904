#pragma once
// Employee photos from a folder (ImportaFotos): each "*.jpg" (the extension in any
// case), by name, reduced to 104 × 120 and stored in `Foto` of the employee whose
// number is the file name without its extension (exact, not padded). A file that is
// not a JPEG picture, or a photo that cannot be stored, ends the run naming the
// file; the photos stored before it stay stored.
#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace tav::importer {

// The photo files of folder, sorted by name.
QStringList photoFiles(const QString &folder);

struct PhotoResult {
    bool ok = true;
    QStringList stored;   // file names whose photo was stored
    QString failedFile;   // the file that ended the run
    QString error;        // the message shown
};

// onFile(file name, reduced picture, stored) after each file, for the window.
PhotoResult importPhotos(QSqlDatabase db, const QString &folder,
                         const std::function<void(const QString &, const QImage &, bool)> &onFile = {});

} // namespace tav::importer
