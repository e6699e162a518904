/*
 * Feeds a grid with the held rows of one kind, a page at a time. The constructor fixes the columns
 * for the kind, reload reads the first page and the total, and pageAfter continues from the last
 * row read. rowOf pulls further pages itself when the wanted row is not loaded yet.
 */
#include "returns/windows/HoldingsModel.h"

namespace tav::returns {

// m_cols and m_titles run in parallel, so a column added, moved or removed in one must change in
// the other. data goes through m_cols because the same position differs by kind: column 13 is CA
// for 'E', Unid for 'F' and Patrimonio otherwise. The kind is kept by reference and must outlive
// the model.
HoldingsModel::HoldingsModel(QSqlDatabase db, const ItemKind &kind, QObject *parent)
    : PagedListModel(parent), m_query(db), m_kind(kind)
{
    const QChar l = kind.letter;
    if (l == QLatin1Char('E')) {
        m_cols = {Matricula, Nome, Data, Hora, Codigo, Item, Qtdade, Padrao, VU, DiasUso, Resta, Termo, Recibo, CA, DtVctoCA,
                  Unid, Motivo, Patrimonio, Local};
        m_titles = {"Matrícula", "Nome", "Data", "Hora", "Código", "EPI", "Qtdade", "Padrão", "V.U.", "Dias Uso", "Resta",
                    "Nº Termo", "Recibo", "CA", "Dt Vcto CA", "Unid", "Motivo", "Patrimônio", "Local"};
    } else if (l == QLatin1Char('F')) {
        m_cols = {Matricula, Nome, Data, Hora, Codigo, Item, Qtdade, Padrao, VU, DiasUso, Resta, Termo, Recibo, Unid, Motivo,
                  Patrimonio, Local};
        m_titles = {"Matrícula", "Nome", "Data", "Hora", "Código", "Ferramenta", "Qtdade", "Padrão", "V.U.", "Uso", "Resta",
                    "Nº Termo", "Recibo", "Unid", "Motivo", "Patrimônio", "Local"};
    } else {
        m_cols = {Matricula, Nome, Data, Hora, Codigo, Item, Qtdade, Padrao, VU, DiasUso, Resta, Termo, Recibo, Patrimonio,
                  Contrato, Uso, Motivo, Local};
        m_titles = {"Matrícula", "Nome", "Data", "Hora", "Código", "Item", "Qtdade", "Padrão", "V.U.", "Uso", "Resta",
                    "Nº Termo", "Recibo", "Patrimonio", "Contrato", "Uso", "Motivo", "Local"};
    }
}

void HoldingsModel::reload(const QString &matricula)
{
    beginResetModel();
    // Kept for pageAfter, so that later pages stay with the same employee.
    m_matricula = matricula;
    // Errors leave the list empty, as the screen ignores them.
    m_rows = m_query.page(m_kind, matricula, pageSize()).value_or(QList<HoldingRow>());
    // A short page marks the end. With a page size of 50, 49 rows end the list, while exactly 50
    // leave it open for another read.
    m_atEnd = m_rows.size() < pageSize();
    // If the count fails, the number of rows loaded so far stands in for the total.
    m_total = m_query.count(m_kind, matricula).value_or(m_rows.size());
    endResetModel();
}

// Rescans from the top after each page. An absent counter therefore loads the whole list before -1
// comes back, and the loop ends only because m_atEnd is finally set.
int HoldingsModel::rowOf(int contador)
{
    for (;;) {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].row.contador == contador)
                return i;
        if (m_atEnd)
            return -1;
        fetchMore({});
    }
}

QVariant HoldingsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Col c = m_cols[index.column()];
    if (role == Qt::TextAlignmentRole) {
        if (c == Qtdade || c == Padrao || c == VU || c == DiasUso || c == Resta || c == Termo)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    const HoldingRow &h = m_rows[index.row()];
    const CustodyRow &r = h.row;
    switch (c) {
    case Matricula: return r.matricula;
    case Nome: return h.nomeEmpregado;
    case Data: return r.data;
    case Hora: return r.hora.toString(QStringLiteral("HH:mm"));
    case Codigo: return r.codigo;
    case Item: return h.nomeItem;
    case Qtdade: return r.quantidade;
    case Padrao: return h.vidaPadrao;
    case VU: return r.vidaUtil;
    case DiasUso: return h.vidaUso;
    case Resta: return h.vidaResta;
    case Termo: return r.termo;
    case Recibo: return r.recibo;
    case CA: return r.ca;
    case DtVctoCA: return r.dtVenceCA.isValid() ? QVariant(r.dtVenceCA) : QVariant();
    case Unid: return r.unidade;
    case Contrato: return r.contrato;
    case Uso: return r.uso;
    case Motivo: return r.motivo;
    case Patrimonio: return r.patrimonio;
    case Local: return r.local;
    }
    return {};
}

// Resumes from the key of the last row, not from a row number.
std::optional<QList<HoldingRow>> HoldingsModel::pageAfter(const HoldingRow &last)
{
    return m_query.page(m_kind, m_matricula, pageSize(), HoldingsQuery::keyOf(last));
}

} // namespace tav::returns
