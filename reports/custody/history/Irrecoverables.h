#pragma once
// The irrecoverable items employees returned (`irrecuperavel`), with their value and
// the vouchers raised for them: a plain listing, or one of three rankings
// accumulated from the listing's rows. Read only.
//
// Loans are not custody: a loan's write-off, written under the holder's number, is
// never listed nor ranked (loanwriteoffs). The listing is one bound statement with
// the employee, the item of the row's kind and the term of the matching return (same
// employee, code, date and time; the earliest row) joined, and the vouchers of the
// return (its instalments plus its first single voucher) looked up by index in the
// same statement; the unit value comes from
// the whole-kind UltimoValor, one statement per kind listed. A ranking's vouchers are
// one grouped statement over every "Vale" voucher of its keys and the period, whether
// or not it was raised for a write-off.
#include "platform/report/Report.h"
#include "reports/custody/core/MiscDeliveries.h"
#include "shell/reporting/ReportBuild.h"

#include <QDate>

namespace tav::custody {

struct IrrecoverableFilter {
    enum Tipo { Epi, Ferramentas, Insumos, Todos };
    Tipo tipo = Epi;
    QString motivo;    // empty: every reason
    QString matricula; // empty: every employee
    bool porPeriodo = false;
    QDate de, ate;
};

enum class Relacao { Simples, RankEmpregado, RankEmpregadoItem, RankItem };
enum class OrdemRank { Matricula, Empregado, Total, Valor };

// One line of a ranking.
struct RankLine {
    QString matricula, empregado, tipo, codigo, nomeItem;
    QVariant dtAdmissao;
    double total = 0; // quantity
    double valor = 0; // quantity x unit value
    double vales = 0;
};

class Irrecoverables {
public:
    // The listing's rows, ordered by date and code, with the columns Numero, Codigo,
    // Data, Hora, Matricula, Quantidade, Defeito, DataBaixa, Tipo, Patrimonio, Motivo,
    // NomeEmpregado, DtAdmissao, Nome, Unidade, TermoResp, DataEntrega, Vales, preco
    // and total. The first failure ends the build.
    static bool le(reporting::ReportBuild &b, const IrrecoverableFilter &f, reporting::Linhas *out);
    static MiscQuery query(const IrrecoverableFilter &f);
    // The reasons of the "Motivo" list, in alphabetical order; false when the statement failed.
    static bool motivos(QSqlDatabase db, QStringList *out);

    // A ranking of the listing's rows in the order chosen (products always by total,
    // descending); ties keep the order of the key.
    static bool rank(reporting::ReportBuild &b, const IrrecoverableFilter &f, Relacao r, OrdemRank o,
                     const reporting::Linhas &rows, QVector<RankLine> *out);
    static void ordena(Relacao r, OrdemRank o, QVector<RankLine> *lines);

    // Printing and export.
    static QString nomeRelatorio(Relacao r);
    static QString tituloRelatorio(Relacao r);
    static report::Report relatorio(const reporting::Linhas &rows, const QStringList &linhas);
    static report::Report relatorioRank(Relacao r, const QVector<RankLine> &lines, const QStringList &linhas);
    static QString tituloPlanilha(Relacao r);
    static QString linhaTipo(Relacao r, IrrecoverableFilter::Tipo t);
    static QStringList cabecalhos(Relacao r);
    static QVector<QVariant> linhaPlanilha(const reporting::Linhas &rows, int row);
    static QVector<QVariant> linhaPlanilha(Relacao r, const RankLine &l);
};

} // namespace tav::custody
