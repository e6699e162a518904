// The status fields of the numbered-unit datasets, from the unit-status domain class:
// one call for the rows of a page.
#include "data/module/DataModule3.h"
#include "data/status/UnitStatus.h"

namespace tav::dm {

// Builds a callback that fills a range of rows, first to last inclusive: it gathers the keys of
// those rows, has their statuses computed in one call, and writes each result back through
// setCalc.
DataModule3::UnitStatusHook makeUnitStatusHook()
{
    return [](Dataset &d, int first, int last, char kind) {
        using namespace tav::status;
        // 'F' selects tools and 'E' the Epi kind; any other character falls through to Misc
        // without an error.
        const ItemKind k = kind == 'F' ? ItemKind::Tool : kind == 'E' ? ItemKind::Epi : ItemKind::Misc;
        const int codigo = d.fieldIndex(QStringLiteral("Codigo")), pat = d.fieldIndex(QStringLiteral("Patrimonio"));
        QVector<UnitKey> keys;
        for (int r = first; r <= last; ++r)
            keys.push_back({d.valueAt(r, codigo).toString(), d.valueAt(r, pat).toString()});
        const QVector<UnitStatusResult> res = UnitStatusService::compute(d.database(), k, keys);
        const int status = d.fieldIndex(QStringLiteral("Status")), mat = d.fieldIndex(QStringLiteral("Matricula")),
                  contrato = d.fieldIndex(QStringLiteral("Contrato")), data = d.fieldIndex(QStringLiteral("Data")),
                  hora = d.fieldIndex(QStringLiteral("Hora")), emp = d.fieldIndex(QStringLiteral("Empregado")),
                  forn = d.fieldIndex(QStringLiteral("nomefornece"));
        // Results are matched to rows by position, so res[0] belongs to row first. The second
        // condition keeps a longer result from writing past last.
        for (int i = 0; i < res.size() && first + i <= last; ++i) {
            const UnitStatusResult &s = res[i];
            const int r = first + i;
            d.setCalc(r, status, s.status);
            d.setCalc(r, mat, s.matricula);
            d.setCalc(r, contrato, s.contrato);
            // An invalid date becomes a null QVariant, so the field holds no value instead of an
            // invalid date; the time below is treated alike.
            d.setCalc(r, data, s.data.isValid() ? QVariant(s.data) : QVariant());
            d.setCalc(r, hora, s.hora.isValid() ? QVariant(s.hora) : QVariant());
            d.setCalc(r, emp, s.empregado);
            d.setCalc(r, forn, s.nomefornece);
        }
    };
}

} // namespace tav::dm
