/*
 * Shows one of the voucher lists as a table that grows page by page. reload() stores the filter
 * and replaces the rows with the first page; pageAfter() then fetches what follows the last row
 * under that same filter. The list kind, fixed at construction, decides both the rows asked for
 * and whether a print date column exists.
 */
#include "returns/vouchers/VoucherListModel.h"

#include "shell/formats/Formats.h"

namespace tav::vouchers {

namespace {
// Follows the column order of the printed list, the widest one; the titles below must keep the
// same order.
enum Col { Cpf, Matricula, Data, Parc, DtVencto, Termo, Tipo, Codigo, Descricao, Patrimonio, Qtdade, Valor, DtImpressao, GeradoPor };
}

VoucherListModel::VoucherListModel(QSqlDatabase db, Lista lista, QObject *parent)
    : PagedListModel(parent), m_book(std::move(db)), m_lista(lista)
{
    m_titles = {QStringLiteral("CPF"), QStringLiteral("Matrícula"), QStringLiteral("Data"), QStringLiteral("Parc"),
                QStringLiteral("Dt Vencto"), lista == Lista::Impressos ? QStringLiteral("Nº Termo") : QStringLiteral("Nº  Termo"),
                QStringLiteral("Tipo"), QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Patrimônio"),
                QStringLiteral("Qtdade"), QStringLiteral("Valor")};
    if (lista == Lista::Impressos)
        m_titles << QStringLiteral("Dt Impressão");
    m_titles << QStringLiteral("Gerado por");
}

void VoucherListModel::reload(const Filtro &f, bool valid)
{
    beginResetModel();
    m_filtro = f;
    m_rows.clear();
    // Set before the query, so an invalid filter or a failed statement leaves an empty list with
    // nothing more to fetch.
    m_atEnd = true;
    if (valid) {
        if (const auto page = m_book.pagina(f, m_lista, pageSize())) {
            m_rows = *page;
            // A short page is the last one. A page that is exactly full leaves the end open, and
            // the next fetch may come back empty.
            m_atEnd = page->size() < pageSize();
        }
    }
    endResetModel();
}

void VoucherListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_atEnd = true;
    endResetModel();
}

QVariant VoucherListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    int c = index.column();
    // Without that column, view column 12 becomes 13, GeradoPor.
    if (m_lista != Lista::Impressos && c >= DtImpressao)
        ++c; // the not-printed list has no print date column
    if (role == Qt::TextAlignmentRole) {
        if (c == Parc || c == Termo || c == Qtdade || c == Valor)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const Vale &v = m_rows.at(index.row());
    switch (c) {
    case Cpf: return v.cpf;
    case Matricula: return v.matricula;
    case Data: return v.data;
    case Parc: return v.nParcela;
    case DtVencto: return v.dtVencto;
    case Termo: return v.numeroDevol;
    case Tipo: return v.tipo;
    case Codigo: return v.item;
    case Descricao: return v.nomeItem;
    case Patrimonio: return v.patrimonio;
    // The edit role gives the plain number, the display role text with two decimals.
    case Qtdade: return role == Qt::DisplayRole ? QVariant(fmt::number(v.vale, 2)) : QVariant(v.vale);
    case Valor: return role == Qt::DisplayRole ? QVariant(fmt::number(v.valorVale, 2)) : QVariant(v.valorVale);
    case DtImpressao: return v.dataImpresso;
    case GeradoPor: return v.tipoVV;
    }
    return {};
}

std::optional<QList<Vale>> VoucherListModel::pageAfter(const Vale &last)
{
    // Matricula and Contador are the pair the statement sorts by, so the page starts right after
    // the last row.
    return m_book.pagina(m_filtro, m_lista, pageSize(), Chave{last.matricula, last.contador});
}

} // namespace tav::vouchers
