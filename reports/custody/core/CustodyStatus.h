#pragma once
// What one employee holds, owes and returned, for tools or EPIs: seven lists (owed
// for lack of stock, waiting for the custody term, held under a term, returned with
// the return term to print, returned with it printed, irrecoverable, vouchers) and
// the six summary lines. Read only: nothing here changes custody or counters.
//
// Each list is one bound statement with the item's name and UnitBase joined; the
// current unit value (the catalogue's UltimoValor rule) takes the newest purchase of
// the codes shown without a UnitBase, in one statement (none when all have one). All of them read one db::ReadSnapshot, so a return recorded meanwhile on
// another workstation is counted once, in the tab it moved to or the one it left.
// The irrecoverable list takes only codes of the catalogue and never a loan's
// write-off filed under the same number (data/LoanWriteOffs).
#include "data/ItemKind.h"
#include "shell/reporting/ReportBuild.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <array>
#include <functional>

namespace tav::custody {

enum class Lista { Pendentes, ParaEnvio, EmPoder, DevolvidasImprimir, DevolvidasImpressas, Irrecuperaveis, Vales };
constexpr int kListas = 7;

// The two windows differ only in these (the tool window and the EPI window).
struct StatusKind {
    const ItemKind *kind;
    QString nomeDesigner;      // TForm19 / TForm23
    QString titulo, faixa;     // caption, banner
    QString tituloHistorico;   // the history print's built-in title
    QString tituloPlanilha;    // row 3 of the history sheet
    QString motivoIrrecuperavel; // the reason of an "I" line
    QString legenda;           // "Legenda Tipo" / "Legenda tipo:"
    QString matriculaDevolvidas; // first column title of tabs 4 and 5
    std::array<QString, 6> resumo; // captions of the summary lines
    bool caNoPoder = false;    // "Em poder do empregado" has a CA column
    bool motivoAntesValor = false; // "Para Envio": the reason before the values
    bool fechaListasNoPicker = false; // the picker button first empties the lists
    bool horaComoTexto = false; // the sheet writes the time as "hh:mm" text + column 10
    bool mantemSetor = false;  // an unknown number keeps the kept sector

    static const StatusKind &ferramentas();
    static const StatusKind &epis();
};

// Every list row has the columns Matricula, Data, Hora, Codigo, Descricao, Quantidade,
// Motivo, ValAtual, Total, and as its list has them Patrimonio, Documento (the term
// number), VidaUtil, CA, Dtdevolver, DataBaixa, QtdPendente, Vale, ValorVale.
struct StatusLists {
    std::array<reporting::Linhas, kListas> listas;
    std::array<bool, kListas> lida{}; // the list's statement ran
    // The six summary lines: quantity and value.
    std::array<double, 6> quantidade{}, valor{};

    const reporting::Linhas &lista(Lista l) const { return listas[int(l)]; }
};

// The employee a status window shows.
struct EmployeeInfo {
    bool found = false;
    QString matricula, nome, setor;
};
// The employee of that number (exactly as given); *error when the statement failed.
EmployeeInfo procuraEmpregado(QSqlDatabase db, const QString &matricula, QSqlError *error = nullptr);
// The employee with the lowest number; found false when there is none.
EmployeeInfo primeiroEmpregado(QSqlDatabase db, QSqlError *error = nullptr);

class CustodyStatus {
public:
    explicit CustodyStatus(const StatusKind &k) : m_k(k) {}
    const StatusKind &kind() const { return m_k; }

    // The window's refresh: a list whose statement fails stays empty and the others
    // are read (the window shows what it could). *firstError the first failure.
    bool le(QSqlDatabase db, const QString &matricula, StatusLists *out, QSqlError *firstError = nullptr) const;
    // The same with the employee read first in its snapshot; no lists when the look-up
    // fails (*empregadoErro) or finds nobody.
    bool le(QSqlDatabase db, const QString &matricula, EmployeeInfo *empregado, QSqlError *empregadoErro,
            StatusLists *out, QSqlError *firstError = nullptr) const;
    // Inside a report build: the first failure ends the build.
    // *error gets the failure (the catalogue values are read outside the build's statements).
    bool le(reporting::ReportBuild &b, const QString &matricula, StatusLists *out, QSqlError *error = nullptr) const;

    // The statement of one list (bound :m, and :t where the kind is bound).
    QString sql(Lista l) const;
    // Statements one refresh runs.
    static int statementsPerRefresh() { return kListas; }

private:
    QString devolvidas() const;
    bool leEmpregadoELista(QSqlDatabase db, const QString &matricula, EmployeeInfo *empregado, QSqlError *empregadoErro,
                           StatusLists *out, QSqlError *firstError) const;
    using Runner = std::function<bool(const QString &, const QVariantMap &, reporting::Linhas *)>;
    bool leCom(const Runner &run, bool stopOnError, const QString &matricula, StatusLists *out,
               const std::function<QHash<QString, double>(const QStringList &, bool *)> &valores) const;
    const StatusKind &m_k;
};

} // namespace tav::custody
