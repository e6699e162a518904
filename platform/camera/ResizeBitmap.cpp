/*
 * Reduces or enlarges a picture by averaging blocks of source pixels, and encodes a picture as BMP
 * bytes. ResizeBitmap() asks cells() for one list of inclusive pixel ranges per axis, then gives
 * each output pixel the mean colour of the rectangle where its row range and column range cross.
 * Coordinates and means settle ties by the same half-to-even rule, once on doubles and once on
 * integers. The functions keep no state between calls.
 */
#include "platform/camera/ResizeBitmap.h"

#include <QBuffer>
#include <cmath>
#include <vector>

namespace tav {

// floor() keeps the tie test valid below zero: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
long long roundHalfEven(double x)
{
    const double f = std::floor(x);
    const double d = x - f;
    long long r = (long long)f;
    if (d > 0.5)
        return r + 1;
    if (d < 0.5)
        return r;
    return (r % 2 == 0) ? r : r + 1;
}

namespace {
// Sum / count, rounded half to even.
int average(long long sum, long long count)
{
    // Comparing twice the remainder with the count keeps the test in integers: 5 / 2 is a tie and
    // gives 2, 7 / 2 gives 4. The count must not be zero.
    const long long q = sum / count, rem = sum % count;
    if (2 * rem > count)
        return int(q + 1);
    if (2 * rem < count)
        return int(q);
    return int(q % 2 == 0 ? q : q + 1);
}

// The [start, end] of each of n cells over a length: the first starts at 0, each
// ends at its start plus the step (clipped to length - 1), the next starts there.
std::vector<std::pair<int, int>> cells(int length, int n)
{
    std::vector<std::pair<int, int>> out;
    out.reserve(n);
    // Length 5 in 2 cells has step 2.5 and gives [0, 2] and [2, 4], so pixel 2 counts in both.
    const double step = double(length) / n;
    double start = 0;
    for (int i = 0; i < n; ++i) {
        double end = start + step;
        if (!(end < length))
            end = length - 1;
        int a = int(roundHalfEven(start)), b = int(roundHalfEven(end));
        a = std::clamp(a, 0, length - 1);
        b = std::clamp(b, 0, length - 1);
        if (b < a) // a cell with no pixel takes the nearest one
            b = a;
        out.emplace_back(a, b);
        start = end;
    }
    return out;
}
} // namespace

QImage ResizeBitmap(const QImage &source, int width, int height)
{
    if (source.isNull() || width <= 0 || height <= 0)
        return QImage();
    // RGB32 lets the scan lines be read as QRgb, whatever the source format.
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    const auto rows = cells(src.height(), height);
    const auto cols = cells(src.width(), width);
    QImage out(width, height, QImage::Format_RGB32);
    for (int i = 0; i < height; ++i) {
        const auto [r0, r1] = rows[i];
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(i));
        for (int j = 0; j < width; ++j) {
            const auto [c0, c1] = cols[j];
            long long sr = 0, sg = 0, sb = 0, n = 0;
            for (int y = r0; y <= r1; ++y) {
                const auto *s = reinterpret_cast<const QRgb *>(src.constScanLine(y));
                for (int x = c0; x <= c1; ++x) {
                    sr += qRed(s[x]);
                    sg += qGreen(s[x]);
                    sb += qBlue(s[x]);
                    ++n;
                }
            }
            line[j] = qRgb(average(sr, n), average(sg, n), average(sb, n));
        }
    }
    return out;
}

QByteArray bitmapData(const QImage &image)
{
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    // RGB888 carries no alpha. A null image cannot be saved, so it gives an empty array.
    image.convertToFormat(QImage::Format_RGB888).save(&buf, "BMP");
    return data;
}

} // namespace tav
