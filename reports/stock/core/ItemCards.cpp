/*
 * Builds the registry card of stock items: monta reads the catalogue rows, relatorio lays each row
 * out as one card, and imagemItem turns the stored picture into an image when the photo cell asks
 * for its value. The kind supplies the table and the columns whose names differ between kinds, and
 * the query renames them, so the layout works with one set of field names. A name changed in the
 * query must also change in the value table, the memo list or the cell that reads it.
 */
#include "reports/stock/core/ItemCards.h"

#include "data/ItemKind.h"
#include "reports/stock/core/ReportParts.h"

#include <QFileInfo>

namespace tav::stockreports {

QImage imagemItem(const QByteArray &foto)
{
    if (foto.isEmpty())
        return {};
    QImage img = QImage::fromData(foto);
    // Only a value of at most 1024 bytes that did not decode goes on to be tried as a file name;
    // at 1025 bytes the null image is returned, so a large damaged picture is not taken for a
    // path.
    if (!img.isNull() || foto.size() > 1024)
        return img;
    const QString nome = QString::fromUtf8(foto).trimmed();
    // A name with no file behind it leaves img null, the same result as a file that does not load.
    if (QFileInfo(nome).isFile())
        img.load(nome);
    return img;
}

bool FichaItem::monta(reporting::ReportBuild &build, const ItemKind &kind, bool todos, const QString &codigo,
                      reporting::Linhas *out)
{
    const ItemKindDelivery &d = itemkind::delivery(kind);
    // The parts filled in by arg are table and column names, which cannot be bound; the item's
    // code goes in as a bind.
    QString sql = QStringLiteral("SELECT Codigo, Nome, %1 AS tipo_de_uso, Unidade AS unidade, %2 AS vidautil, "
                                 "Limite AS limite, Periodo AS periodo, foto, CodCompra AS codcompra, "
                                 "Localizacao AS localizacao, Consumivel AS consumivel, TipoMaterial AS tipomaterial, "
                                 "%3 AS estoqueminimo, Maximo AS maximo, %4 AS dadosaquisicao, %5 AS observacao "
                                 "FROM %6")
                      .arg(d.useColumn, kind.lifeColumn, kind.minimumColumn, kind.purchaseData, kind.notesColumn,
                           kind.catalogue);
    QVariantMap binds;
    if (!todos) {
        sql += QStringLiteral(" WHERE Codigo = :codigo");
        binds.insert(QStringLiteral("codigo"), codigo);
    }
    return build.le(sql + QStringLiteral(" ORDER BY Nome"), binds, out);
}

reporting::ReportKey FichaItem::chave(const ItemKind &kind)
{
    reporting::ReportKey k = chaveRelato(144, QStringLiteral("FICHA DE FERRAMENTA/EPI/ITENS"));
    k.escreveTitulo = false; // the kind's title prints
    k.tituloLayout = titulo(kind);
    return k;
}

QString FichaItem::titulo(const ItemKind &kind)
{
    // A letter other than F or E takes the misc items' title.
    switch (kind.letter.unicode()) {
    case 'F': return QStringLiteral("FICHA DE FERRAMENTA");
    case 'E': return QStringLiteral("FICHA DE E.P.I.");
    default: return QStringLiteral("FICHA DE ITENS DIVERSOS");
    }
}

report::Report FichaItem::relatorio(const reporting::Linhas &rows, const ItemKind &kind)
{
    using namespace report;
    Report r;
    r.name = chave(kind).nome;
    r.header.title = titulo(kind);
    reporting::Linhas l = comCampos(rows, {QStringLiteral("Codigo")});
    Section &s = r.addSection(l.fonte());
    s.lineHeightMm = 5;
    struct Valor {
        const char *rotulo, *campo;
        Format formato;
    };
    static const Valor valores[] = {
        {"CÓDIGO", "Codigo", Format::Text},           {"NOME", "Nome", Format::Text},
        {"TIPO DE USO", "tipo_de_uso", Format::Text}, {"TIPO DE MATERIAL", "tipomaterial", Format::Text},
        {"UNIDADE", "unidade", Format::Text},         {"LOCALIZAÇÃO", "localizacao", Format::Text},
        {"VIDA ÚTIL", "vidautil", Format::Text},      {"CONSUMÍVEL", "consumivel", Format::Text},
        {"LIMITE ENTREGA", "limite", Format::Decimal2}, {"PERIODICIDADE", "periodo", Format::Text},
        {"ESTOQUE MÍNIMO", "estoqueminimo", Format::Decimal2}, {"ESTOQUE MÁXIMO", "maximo", Format::Decimal2},
        {"CÓD. COMPRA", "codcompra", Format::Text},
    };
    int line = 0;
    for (const Valor &v : valores) {
        Cell rotulo;
        rotulo.caption = QString::fromUtf8(v.rotulo);
        rotulo.at(0, 34);
        rotulo.line = line;
        rotulo.style = Style::bolded(8);
        Cell c;
        c.field = QString::fromLatin1(v.campo);
        c.at(35, 95);
        c.line = line;
        c.format = v.formato;
        c.style.pointSize = 8;
        c.csvName = c.field;
        s.add(rotulo).add(c);
        ++line;
    }
    for (const auto &[rotulo, campo] : {std::pair{"DADOS PARA AQUISIÇÃO:", "dadosaquisicao"},
                                        std::pair{"OBSERVAÇÕES:", "observacao"}}) {
        Cell t;
        t.caption = QString::fromUtf8(rotulo);
        t.at(0, 60);
        t.line = line++;
        t.style = Style::bolded(8);
        Cell m;
        m.field = QString::fromLatin1(campo);
        m.at(0, 196);
        m.line = line++;
        m.wrap = true; // grows with its text
        m.style.pointSize = 8;
        s.add(t).add(m);
    }
    Cell foto;
    foto.kind = Cell::Kind::Image;
    foto.value = [](const Record &rec) { return QVariant(imagemItem(rec.value(QStringLiteral("foto")).toByteArray())); };
    foto.at(140, 50);
    foto.line = 3;
    foto.lines = 9;
    Cell barras;
    barras.kind = Cell::Kind::Barcode;
    barras.symbology = barcode::Symbology::Code39;
    barras.field = QStringLiteral("Codigo");
    barras.at(140, 50);
    barras.line = 0;
    barras.lines = 3;
    s.add(foto).add(barras);
    s.ruleBetweenRecords = true;
    Group g; // a card is not cut between pages
    // Grouping by code makes a group of each item's record, which is what keepTogether then holds
    // on one page.
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Codigo")); };
    g.keepTogether = true;
    s.groups.push_back(g);
    return r;
}

} // namespace tav::stockreports
