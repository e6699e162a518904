#pragma once
// The label-sheet geometry of the parameter row, shared by the barcode labels and
// the asset tags: lengths in millimetres, pixels at 96 dpi.
#include <QSqlDatabase>
#include <QString>

namespace tav::labels {

struct Geometry {
    int pWidht = 210;       // paper width
    int pHeight = 297;      // paper height
    int colCount = 5;       // labels per row
    double height = 19.05;  // label height
    double width = 42;      // kept for the record; printing recomputes it
    int etqLinhas = 15;
    double colSpacing = 0;
    double linSpacing = 0;  // added to the label height
    double pTop = 1.3;
    double pLeft = 1.3;
    double pRight = 0;
    double pBottom = 0;
    QString imprimeCodi;    // "N": no code under the bars
    QString imprimeNome;    // "N": no name

    bool showCode() const { return imprimeCodi.trimmed().toUpper() != QLatin1String("N"); }
    bool showName() const { return imprimeNome.trimmed().toUpper() != QLatin1String("N"); }
    bool operator==(const Geometry &) const = default;
};

// Millimetres to pixels at 96 dpi, rounded to the nearest pixel.
int mmParaPixel(double mm);
double pixelsToMm(double px);
// To 2 decimals, halves to the even neighbour.
double roundHalfEven2(double v);

// "Padrão" of the label window: the fixed values, then width, rows and the right and
// bottom margins derived from them.
Geometry standardForLabels();
// "Padrão" of the tag window: the fixed values, nothing derived.
Geometry standardForTags();

// Barcode width of a label in pixels: 675 × (paper − left − right) / (200 × columns).
// Only for a geometry printProblem() accepts.
int labelBarcodeWidth(const Geometry &g);
// The reason a sheet cannot be printed with g (naming the setting), or empty.
QString printProblem(const Geometry &g);

// Every geometry column of the parameter row that is empty gets its default; the
// other columns of the row are not touched.
bool fillDefaults(QSqlDatabase db, QString *error = nullptr);
bool readGeometry(QSqlDatabase db, Geometry *g, QString *error = nullptr);
// Writes the geometry columns only: the counters of the same row belong to others.
bool saveGeometry(QSqlDatabase db, const Geometry &g, QString *error = nullptr);

} // namespace tav::labels
