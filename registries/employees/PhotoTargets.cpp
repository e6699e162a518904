/*
 * Writes a photo into the current row of the dataset that belongs to the calling window.
 * photoTarget() turns the caller number into a dataset and a column, and storePhoto() edits and
 * posts that row.
 */
#include "registries/employees/PhotoTargets.h"

#include "data/module/DataModule3.h"
#include "data/module/Dataset.h"

#include <array>

namespace tav::employees {

const PhotoTarget *photoTarget(int formChamador)
{
    static const std::array<PhotoTarget, 6> targets{{
        {2000, QStringLiteral("TblEmpregados"), QStringLiteral("Foto")},
        {95, QStringLiteral("TblCracha"), QStringLiteral("Foto")},
        {103, QStringLiteral("TblFunciConexo"), QStringLiteral("foto")},
        {5, QStringLiteral("Tblitens"), QStringLiteral("foto")},
        {63, QStringLiteral("TblEPI"), QStringLiteral("foto")},
        {113, QStringLiteral("TblInsumos"), QStringLiteral("foto")},
    }};
    for (const PhotoTarget &t : targets)
        if (t.caller == formChamador)
            return &t;
    return nullptr;
}

PhotoStore storePhoto(dm::DataModule3 *module, int formChamador, const QByteArray &bmp, QString *error)
{
    const PhotoTarget *t = photoTarget(formChamador);
    if (!t)
        return PhotoStore::NoCaller;
    dm::Dataset *ds = module ? module->dataset(t->dataset) : nullptr;
    // The photo needs an existing current row; none is created for it.
    if (!ds || !ds->isOpen() || ds->isEmpty() || ds->currentIndex() < 0)
        return PhotoStore::NoRow;
    // A row already being edited or inserted is used as it is, so the post below also saves its
    // other pending values.
    if (ds->state() == dm::State::Browse && !ds->edit()) {
        if (error)
            *error = ds->lastErrorText();
        return PhotoStore::Failed;
    }
    ds->setValue(t->column, bmp);
    if (ds->post() != dm::PostResult::Posted) {
        if (error)
            *error = ds->lastErrorText();
        // The error text is read before the cancel. Cancelling drops every pending value of the
        // row, not only the photo.
        if (ds->state() != dm::State::Browse)
            ds->cancel();
        return PhotoStore::Failed;
    }
    return PhotoStore::Stored;
}

} // namespace tav::employees
