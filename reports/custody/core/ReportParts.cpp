/*
 * Supplies the pieces that custody printouts are put together from: a report shell, columns and
 * totals, the signature band, the conditions added to a statement, and a text kept in one table
 * row. The condition helpers add the placeholder and its bind in the same call and write nothing
 * when their filter is off. The text helpers go to the database: textoGuardado reads through a
 * plain query, while guardaTexto saves through a dataset and posts a changed text alone.
 */
#include "reports/custody/core/ReportParts.h"

#include "data/Db.h"
#include "data/module/Dataset.h"

#include <QPainter>
#include <QVariant>

namespace tav::custody {

report::Report relatorioDe(const QString &nome, QPageLayout::Orientation orientacao, const QStringList &linhas)
{
    report::Report r;
    r.name = nome;
    r.orientation = orientacao;
    r.header.lines = linhas;
    return r;
}

double Colunas::add(const QString &titulo, const QString &campo, double w, report::Align a, report::Format f)
{
    if (campo.isEmpty())
        s.column(titulo, x, w, a);
    else
        s.field(titulo, campo, x, w, a, f);
    const double at = x;
    // With espaco 2, columns 15 and 60 wide start at 0 and 17, and the next one at 79.
    x += w + espaco;
    return at;
}

report::Total totalDe(const QString &campo, double x, double w, report::Format f, const QString &rotulo,
                      double larguraRotulo)
{
    report::Total t;
    t.field = campo;
    t.xMm = x;
    t.widthMm = w;
    t.format = f;
    t.label = rotulo;
    t.labelWidthMm = larguraRotulo;
    return t;
}

report::Band bandaAssinaturas(double altura, const Assinaturas &a)
{
    report::Band b;
    b.heightMm = altura;
    // The band is painted after this function has returned, so the closure takes its own copy of
    // a.
    b.paint = [a](const report::BandContext &c) {
        QPainter *p = c.painter;
        p->save();
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(7.5);
        p->setFont(f);
        p->drawRect(c.mm(0, 0, 283, a.caixa));
        p->drawText(c.mm(1.5, 0.5, 60, 4), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("OBSERVAÇÕES"));
        if (!a.aviso.isEmpty())
            p->drawText(c.mm(1.5, 5, 270, 4), Qt::AlignLeft | Qt::AlignVCenter, a.aviso);
        const QString linha = QStringLiteral("______/________/___________");
        for (int i = 0; i < 3; ++i) {
            // Three blocks of 90 mm, 95 apart, start at 0, 95 and 190; the last ends at 280,
            // inside the 283 of the box.
            const double x = i * 95.0;
            p->drawText(c.mm(x, a.yData, 90, 4), Qt::AlignHCenter | Qt::AlignVCenter, linha);
            if (i < a.quem.size()) {
                p->drawLine(c.mm(x + 5, a.yLinha, 80, 0).topLeft(), c.mm(x + 5, a.yLinha, 80, 0).topRight());
                p->drawText(c.mm(x, a.yLinha + 1, 90, 4), Qt::AlignHCenter | Qt::AlignVCenter, a.quem.at(i));
            }
        }
        if (!a.rodape.isEmpty())
            p->drawText(c.mm(0, 37, 283, 14), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, a.rodape);
        p->restore();
    };
    return b;
}

QVariant dataOuNula(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

void condicaoMatricula(QString *sql, QVariantMap *binds, const QString &coluna, const QString &matricula)
{
    if (matricula.isEmpty())
        return;
    *sql += QStringLiteral(" AND %1 = :matricula").arg(coluna);
    binds->insert(QStringLiteral("matricula"), matricula);
}

void condicaoPeriodo(QString *sql, QVariantMap *binds, const QString &coluna, bool porPeriodo, const QDate &de,
                     const QDate &ate)
{
    if (!porPeriodo)
        return;
    *sql += QStringLiteral(" AND %1 >= :de AND %1 <= :ate").arg(coluna);
    binds->insert(QStringLiteral("de"), dataOuNula(de));
    binds->insert(QStringLiteral("ate"), dataOuNula(ate));
}

// An empty result can mean no row, an empty text or a failure. The error is written on failure
// alone, so the caller has to pass in a fresh one to tell them apart.
QString textoGuardado(QSqlDatabase db, const QString &sql, QSqlError *error)
{
    db::Query q(db);
    if (!q.run(sql)) {
        if (error)
            *error = q.lastError();
        return QString();
    }
    return q.next() ? q.value(0).toString() : QString();
}

bool guardaTexto(QSqlDatabase db, const QString &nome, const QString &tabela, const QString &ordem,
                 const QString &coluna, const QString &texto, const QString &semLinha, QString *error)
{
    dm::Dataset ds(db, nome, tabela);
    ds.setOrder({ordem});
    QString why;
    const auto falha = [&] {
        if (error)
            *error = why.isEmpty() ? ds.lastErrorText() : why;
        return false;
    };
    if (!ds.open(&why))
        return falha();
    if (!ds.first() || ds.isEmpty()) {
        if (semLinha.isEmpty())
            return falha();
        if (texto.isEmpty())
            return true; // nothing typed, nowhere to keep it: nothing refused
        if (error)
            *error = semLinha;
        return false;
    }
    // An unchanged text ends here, before the row is put in edit.
    if (ds.value(coluna).toString() == texto)
        return true;
    // The steps stop at the first that fails. The error text is taken before cancel is called on
    // the pending edit.
    if (!ds.edit() || !ds.setValue(coluna, texto) || ds.post() != dm::PostResult::Posted) {
        if (error)
            *error = ds.lastErrorText();
        ds.cancel();
        return false;
    }
    return true;
}

} // namespace tav::custody
