#pragma once
// The reduction of a picture to the small fixed-size photo the registries store: an
// area average over a grid of cells laid on the source. Neighbouring cells share the
// source pixels on their common boundary; bounds and averages round halves to the
// even neighbour.
#include <QImage>

namespace tav {

inline constexpr int kPhotoWidth = 104;
inline constexpr int kPhotoHeight = 120;

// Round half to even.
long long roundHalfEven(double x);

// The source reduced to width × height (RGB32). A null source gives a null image.
QImage ResizeBitmap(const QImage &source, int width = kPhotoWidth, int height = kPhotoHeight);

// The picture as Windows bitmap data (what the photo columns hold).
QByteArray bitmapData(const QImage &image);

} // namespace tav
