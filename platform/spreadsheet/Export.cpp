/*
 * Turns a table or an item model into a saved .xlsx workbook and opens it for the user. Both
 * exports take the same path: settle the folder, choose a free file name, fill the workbook
 * through XlsxWriter, close it, then tell the user about cut texts and open the result. A failure
 * up to the close shows a warning and returns with ok still false; opening comes after ok is set
 * and cannot change it. One export pulls records from a callback, the other walks the rows and
 * columns of a model. The folder setting is shared by the whole process.
 */
#include "platform/spreadsheet/Export.h"

#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/spreadsheet/Opener.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tav::sheet {

namespace {

// Empty means no folder was set; exportFolder() then looks up the documents folder on each call.
QString g_folder;

const QString kProblem = QStringLiteral("Problema na criação da planilha");
// Counted in UTF-8 bytes, not characters, so a title with accents reaches it sooner.
constexpr int kMaxFileNameBytes = 255;

// Texts over the cell limit were cut: say so before the workbook opens.
void tellCut(int cut)
{
    if (cut <= 0)
        return;
    tav::warn(cut == 1 ? QStringLiteral("1 célula tinha mais de 32.767 caracteres e foi cortada nesse limite.")
                       : QStringLiteral("%1 células tinham mais de 32.767 caracteres e foram cortadas nesse limite.")
                             .arg(cut),
              QStringLiteral("Aviso"));
}

// A folder in the options wins over the shared setting. mkpath creates missing parents and also
// succeeds when the folder is already there, so false means no usable path.
bool prepareFolder(const ExportOptions &options, QString *folder)
{
    *folder = options.folder.isEmpty() ? exportFolder() : options.folder;
    return !folder->isEmpty() && QDir().mkpath(*folder);
}

// Written: open it. A program that cannot be started leaves the workbook written and
// kept: say where it is, never that the export failed.
void openResult(const ExportOptions &options, const QString &path)
{
    if (!options.open)
        return;
    Opener &opener = Opener::current();
    // Both flags are needed: a tick in a window that does not offer the choice is ignored.
    const bool office = options.offersOfficeChoice && options.useOffice;
    if (office ? opener.openOffice(path) : opener.openDefault(path))
        return;
    tav::warn(QStringLiteral("Planilha gravada em %1; não foi possível abrir %2.")
                  .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                       office ? QStringLiteral("o Open-Office") : QStringLiteral("o programa de planilhas")),
              QStringLiteral("Aviso"));
}

} // namespace

QString exportFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt gives an empty path when it cannot determine the location; the home folder stands in.
    if (docs.isEmpty())
        docs = QDir::homePath();
    return docs;
}

// An empty folder removes the setting. The path is not checked here; prepareFolder creates it when
// an export runs.
void setExportFolder(const QString &folder)
{
    g_folder = folder;
}

QString exportFileName(const QString &folder, const QString &title)
{
    // The title is ours, but it may hold "/" and the like: keep the name one plain file.
    QString base;
    for (QChar c : title.trimmed()) {
        // Control characters and those with a meaning in paths become one underscore each, so
        // "Notas 1/2" gives "Notas 1_2" and no subfolder.
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            base += QLatin1Char('_');
        else
            base += c;
    }
    // Trimmed again because the cut may fall right after a space.
    base = base.left(100).trimmed();
    // A leading dot would hide the file on Unix, so ".x" becomes "Planilha.x"; an empty title
    // becomes "Planilha".
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base.prepend(QStringLiteral("Planilha"));
    const QString stamp = tav::now().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    // A name holds at most 255 bytes; keep room for the stamp and a " (n)".
    const int room = kMaxFileNameBytes - int(QStringLiteral(" %1 (999).xlsx").arg(stamp).toUtf8().size());
    // The suffix takes 31 bytes with a 19-character stamp, which leaves 224. A hundred characters
    // of three bytes each make 300, so the 100-character cut above is not enough by itself.
    while (base.toUtf8().size() > room) {
        // A character outside the basic plane is two UTF-16 units; dropping just one would leave
        // half a character.
        base.chop(base.size() >= 2 && base.back().isLowSurrogate() ? 2 : 1);
        base = base.trimmed();
    }
    const QDir dir(folder);
    QString candidate = dir.filePath(base + QLatin1Char(' ') + stamp + QStringLiteral(".xlsx"));
    // The plain name counts as the first, so a second export within the same second gets " (2)".
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = dir.filePath(QStringLiteral("%1 %2 (%3).xlsx").arg(base, stamp).arg(n));
    return candidate;
}

// The heading row moves with the number of filters: with two filters the headings are on row 6,
// the records start on row 7, and ten records make the result 17.
int writeTable(XlsxWriter &writer, const ExportTable &table)
{
    writer.addSheet(table.sheetName);
    int row = 1;
    writer.writeText(row++, 1, table.title.company);
    writer.writeText(row++, 1, table.title.product);
    writer.writeText(row++, 1, table.title.title);
    for (const QString &f : table.title.filters)
        writer.writeText(row++, 1, f);
    for (int c = 0; c < table.headings.size(); ++c)
        writer.writeText(row, c + 1, table.headings.at(c));
    ++row;
    // Without a callback the workbook ends at its headings.
    if (table.next) {
        QVector<QVariant> values;
        while (true) {
            // Emptied before each call, so the callback can append its fields without leftovers of
            // the previous record.
            values.clear();
            if (!table.next(values))
                break;
            for (int c = 0; c < values.size(); ++c)
                writer.writeValue(row, c + 1, values.at(c), table.dates);
            ++row;
        }
    }
    return row;
}

ExportResult exportaPlanilha(const ExportTable &table, const ExportOptions &options)
{
    ExportResult result;
    QString folder;
    if (!prepareFolder(options, &folder)) {
        tav::warn(kProblem, QStringLiteral("Erro"));
        return result;
    }
    result.path = exportFileName(folder, table.title.title);
    // An unknown count is -1 and therefore takes the in-memory mode, however many records follow.
    XlsxWriter writer(result.path, table.rowCount >= kStreamingRows ? XlsxWriter::Memory::Streaming
                                                                    : XlsxWriter::Memory::Whole);
    // The path is already filled in at this point, so callers must go by ok and not by a non-empty
    // path.
    if (!writer.isOpen()) {
        tav::warn(kProblem, QStringLiteral("Erro"));
        return result;
    }
    writeTable(writer, table);
    // The workbook counts as written once close succeeds; cutCells is read after that.
    if (!writer.close()) {
        tav::warn(kProblem, QStringLiteral("Erro"));
        return result;
    }
    result.ok = true;
    result.cutCells = writer.cutCells();
    tellCut(result.cutCells);
    openResult(options, result.path);
    return result;
}

ExportResult exportModel(const QAbstractItemModel &model, const QString &sheetName,
                         const QString &title, const ExportOptions &options)
{
    ExportResult result;
    QString folder;
    if (!prepareFolder(options, &folder)) {
        tav::warn(kProblem, QStringLiteral("Erro"));
        return result;
    }
    // The title names the file and does not appear in the sheet; without one the sheet name is
    // used.
    result.path = exportFileName(folder, title.isEmpty() ? sheetName : title);
    auto &m = const_cast<QAbstractItemModel &>(model);
    // A lazily loading model counts just the rows loaded so far. Fetching the rest first makes
    // rowCount right for both the memory mode and the loop below. The cast is needed because
    // fetchMore is not const.
    while (m.canFetchMore(QModelIndex()))
        m.fetchMore(QModelIndex());
    XlsxWriter writer(result.path, model.rowCount() >= kStreamingRows ? XlsxWriter::Memory::Streaming
                                                                      : XlsxWriter::Memory::Whole);
    if (!writer.isOpen()) {
        tav::warn(kProblem, QStringLiteral("Erro"));
        return result;
    }
    writer.addSheet(sheetName);
    const int cols = model.columnCount();
    for (int c = 0; c < cols; ++c)
        writer.writeText(1, c + 1, model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < cols; ++c) {
            const QModelIndex at = model.index(r, c);
            const QVariant typed = model.data(at, kSheetValueRole);
            // A null that carries a type is still a valid QVariant, so it wins over the edit value
            // and the cell counts as empty. An invalid one means the model does not know the role.
            const QVariant v = typed.isValid() ? typed : model.data(at, Qt::EditRole);
            // The column number comes from c, so a skipped value leaves a gap and the later cells
            // keep their places.
            if (v.typeId() == QMetaType::QByteArray)
                continue; // large objects are left out
            // A dataset's time field is a time of day, as its dates are dates.
            writer.writeValue(r + 2, c + 1, v.typeId() == QMetaType::QTime ? timeValue(v.toTime()) : v, DateMode::Value);
        }
    }
    if (!writer.close()) {
        tav::warn(kProblem, QStringLiteral("Erro"));
        return result;
    }
    result.ok = true;
    result.cutCells = writer.cutCells();
    tellCut(result.cutCells);
    openResult(options, result.path);
    return result;
}

} // namespace tav::sheet
