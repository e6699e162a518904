#pragma once
// Where the webcam window stores a photo: the caller named by FormChamador, its
// dataset of the data module (whose current row gets the photo) and the column.
#include <QByteArray>
#include <QString>

namespace tav::dm {
class DataModule3;
}

namespace tav::employees {

struct PhotoTarget {
    int caller;      // FormChamador
    QString dataset; // data module dataset
    QString column;  // photo column
};

// The six callers; nullptr for any other value (the picture is only shown).
const PhotoTarget *photoTarget(int formChamador);

enum class PhotoStore { Stored, NoCaller, NoRow, Failed };
// The BMP data into the photo column of the caller's current row, saved at once.
PhotoStore storePhoto(dm::DataModule3 *module, int formChamador, const QByteArray &bmp, QString *error = nullptr);

} // namespace tav::employees
