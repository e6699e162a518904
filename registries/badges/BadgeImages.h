#pragma once
// Badge faces as pictures for a card printer: 85 × 55 mm cards at 96 dpi, turned a
// quarter either way when the printer takes them upright.
#include "platform/barcode/Barcode.h"
#include "registries/badges/BadgeQueue.h"

#include <QImage>
#include <QStringList>

namespace tav::badges {

enum class Turn { Normal, Clockwise, CounterClockwise };
enum class Face { Front, Back };
enum class PictureType { Bitmap, Jpeg };

// The card's page in pixels at 96 dpi (85.0 × 55.0 mm).
constexpr int kCardWidth = 321;
constexpr int kCardHeight = 208;

// Clockwise: the pixel at (x, y) goes to (height − 1 − y, x); counter-clockwise: to
// (y, width − 1 − x).
QImage turned(const QImage &source, Turn turn);

// The back's barcode picture: white ground, the employee number in Code 128 subset A,
// one pixel per module from column 10, bars on rows 10 to 60, the number under them.
QImage backBarcodePicture(const QString &matricula,
                          barcode::Symbology symbology = barcode::Symbology::Code128A);

// The faces as the card printer gets them; background may be null.
QImage frontCard(const QueuedBadge &b, const QImage &background);
// The registry's on-screen back uses the symbology of the parameter row instead.
QImage backCard(const QueuedBadge &b, const QImage &background,
                barcode::Symbology symbology = barcode::Symbology::Code128A);

// The file a face is written to, without its extension: "CrachaF" or "CrachaV" and
// the employee number, in folder. Empty when the number holds anything but letters
// and digits (it would name another path).
QString faceFileBase(const QString &folder, Face face, const QString &matricula);

struct GenerationResult {
    QStringList written;   // files
    QStringList refused;   // employee numbers that cannot name a file
    QString error;         // a file that could not be written
};
// GeraImagens: every queued badge's chosen face, each on its own company's background.
GenerationResult writeFaces(const QVector<QueuedBadge> &badges, const QHash<QString, CompanyLook> &looks,
                            const QString &folder, Face face, PictureType type, Turn turn);

// A picture file read as a picture; null when missing, empty or unreadable.
QImage loadPicture(const QString &path);

} // namespace tav::badges
