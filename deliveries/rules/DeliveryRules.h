#pragma once
// The checks a delivery meets before it is recorded, one function per rule, shared
// by every delivery window (by employee, counter, barcode, kit, crew). No widgets:
// each rule returns what the window must do and say; the window only shows it.
//
//     using namespace tav::deliveries;
//     const EmployeeInfo emp = carregaEmpregado(db, "00000042");
//     const ItemInfo item = carregaItem(db, itemkind::epis(), "123");   // padded to 00000123
//     if (const Outcome o = itemCadastrado(itemkind::epis(), item); o.refused()) show(o);
//     if (const Outcome o = itemBloqueado(db, itemkind::epis(), item.codigo, emp.matricula); o.refused()) ...
#include "data/ItemKind.h"
#include "platform/Days.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

namespace tav::deliveries {

// What a rule tells the window.
struct Outcome {
    enum Kind { Pass, Refused, Warned, Information };
    // Plain message box, error box, warning box, a box closing by itself after
    // `msec` (caption "Informação"), or a Yes/No question (No stops).
    enum Form { Plain, ErrorBox, WarningBox, SelfClosing, Question };
    Kind kind = Pass;
    Form form = Plain;
    QString text;
    int msec = 0;

    bool passed() const { return kind == Pass; }
    bool refused() const { return kind == Refused; }
    static Outcome pass() { return {}; }
    static Outcome refuse(const QString &t, Form f = Plain, int ms = 0) { return {Refused, f, t, ms}; }
    static Outcome warn(const QString &t, Form f = Plain, int ms = 0) { return {Warned, f, t, ms}; }
    static Outcome information(const QString &t, Form f = Plain, int ms = 0) { return {Information, f, t, ms}; }
};

// The kind's own texts of the rules.
struct KindTexts {
    QString naoCadastrado;   // ItemCadastrado
    QString bloqueado;       // ItemBloqueado
    QString foraDoKit;       // SomenteKit
    QString semSaldoTotal;   // SaldoTotal
    QString semSaldoLocal;   // SaldoLocal, first line
};
const KindTexts &textsOf(const ItemKind &kind);

// Codes and employee numbers typed by the user: left-padded with "0" to 8.
QString padCode(const QString &text);

// Period words and their days. The delivery rules count a year as 365 days; the
// limits-exceeded report counts months of 30 days (a year of 360).
enum class PeriodTable { Deliveries, LimitsReport };
int diasDoPeriodo(const QString &word, PeriodTable table = PeriodTable::Deliveries);

struct EmployeeInfo {
    bool found = false;
    QString matricula, nome, cargo, setor, supervisores, contrato, empresa, kitVincula;
    QString ncalca, ncamisa, nbota, guardapo, macacao;
    double altura = 0, peso = 0;
    bool demitido = false;
    bool somenteKit = false;
    QString error; // the read failed: the database's message (not found)
};
EmployeeInfo carregaEmpregado(QSqlDatabase db, const QString &matricula);
// EmpregadoDemitido: a warning for a dismissed employee; the delivery goes on.
Outcome empregadoDemitido(const EmployeeInfo &e);

struct ItemInfo {
    bool found = false;
    QString codigo, nome, localizacao, uso, unidade, periodo;
    double quantidade = 0, limite = 0, valordia = 0;
    int vidaUtil = 0;
    // EPIs
    QString ca, grupoepi;
    QDate validade;
};
// The catalogue row of the (padded) code; found = false when missing or unreadable.
ItemInfo carregaItem(QSqlDatabase db, const ItemKind &kind, const QString &codigo);
// ItemCadastrado: refused with the kind's message when the item is missing.
Outcome itemCadastrado(const ItemKind &kind, const ItemInfo &item);
// ItemBloqueado: a `bloqueio` row for (code, kind, employee) refuses the item.
Outcome itemBloqueado(QSqlDatabase db, const ItemKind &kind, const QString &codigo, const QString &matricula);
// SomenteKit: only for an employee restricted to a kit. An EPI passes as a member of
// the kit or as a member of a group the kit names (the EPI's own group).
Outcome somenteKit(QSqlDatabase db, const ItemKind &kind, const EmployeeInfo &e, const QString &codigo);

// QuantidadeLiberada: the open releases of the item for the employee; nullopt on a
// database error (the label is hidden).
std::optional<double> quantidadeLiberada(QSqlDatabase db, const ItemKind &kind, const QString &matricula,
                                         const QString &codigo);
// "Liberado 3 para o empregado"; empty (label hidden) for 0 or less.
QString textoLiberado(std::optional<double> total);

// ListaCA (EPIs): the CA choices from purchases and returns, newest validity first.
struct CaChoice {
    QString ca;
    QDate data; // null when the row has none (shown and compared as 30/12/1899)
    QString text; // as the box lists it
};
struct CaList {
    QVector<CaChoice> choices;
    int defaultIndex = -1;
    QString boxText; // the box text for the default choice; empty without default
};
CaList listaCA(QSqlDatabase db, const ItemInfo &epi);
// The text of a choice for comparison: CA + " - Dt Vencto: " + dd/mm/yyyy (30/12/1899 when none).
QString textoCA(const QString &ca, const QDate &data);
// ValidadeCA (warnings): "CA vencido" when today is on or after the choice's date,
// "CA não está na lista" when the box text is none of the choices.
QList<Outcome> validadeCA(const CaList &list, int selected, const QString &boxText, const QDate &today);

// The validity written with a delivery: by employee and barcode the date must be later
// than today; the counter accepts today too. Otherwise 30/12/1899.
enum class CaValidity { LaterThanToday, TodayOrLater };
QDate dtVenceCA(const QDate &choiceDate, const QDate &today, CaValidity rule);
using tav::dataVazia; // 30/12/1899, beside DiasEntre

// LimiteGrupoCargo: the catalogue's life, limit and period, replaced by the
// employee's position group row in `idvidafu` where that row sets them.
struct GroupLimits {
    QString grupo;   // GrupoCargoAtual; empty when the position has no group
    int vidaUtil = 0;
    double limite = 0;
    QString periodo;
};
GroupLimits limiteGrupoCargo(QSqlDatabase db, const ItemKind &kind, const ItemInfo &item, const QString &cargo);

// SaldoTotal, on leaving the quantity.
struct QuantityCheck {
    Outcome outcome;          // what to show (Pass when nothing)
    bool valid = false;       // the text is a quantity
    double quantidade = 0;    // the quantity for the next rules (1 after a reset)
    QString fieldText;        // the field's text afterwards
    bool individual = false;  // show the error "Número de patrimônio é individual" first
    bool clearAsset = false;  // ... and the asset number goes (tools, EPIs)
    bool resetEntry = false;  // above the total stock: the entry is reset and the refusal logged
    bool refocus = false;     // miscellaneous letters: the field keeps the focus, nothing else runs
    bool runLimit = true;     // LimitePeriodo follows
};
QuantityCheck saldoTotal(const ItemKind &kind, const QString &text, bool hasAsset, double estoqueTotal);
// The individual-asset notice of SaldoTotal step 3 (shown besides the outcome).
QString textoPatrimonioIndividual();

// VerQtTem: what the employee got of the item since `inicio`: pending rows (for
// miscellaneous items only those without a term) plus the delivery history, in one
// statement; 0 on a database error.
double verQtTem(QSqlDatabase db, const ItemKind &kind, const QString &codigo, const QString &matricula,
                const QDate &inicio);
QDate inicioDoPeriodo(const QString &periodo, const QDate &today);
// LimitePeriodo: a warning when quantity + delivered goes above a positive limit.
Outcome limitePeriodo(double limite, double quantidade, double entregue);

// MotivoValido. *filled gets MotivoPadrao when the empty field takes it.
Outcome motivoValido(QSqlDatabase db, const QString &text, const QString &motivoPadrao, QString *filled);
QStringList motivos(QSqlDatabase db);
// The contracts: "Contrato" and its "Descricao", by contract.
QList<QPair<QString, QString>> contratos(QSqlDatabase db);

// PatrimonioObrigatorio step 1 (sopatri "S" and the item has numbered units) and
// step 2 (units offered, none given: the question).
bool temUnidades(QSqlDatabase db, const ItemKind &kind, const QString &codigo);
Outcome patrimonioObrigatorio(bool sopatri, bool itemTemUnidades, double quantidade, const QString &patrimonio);
Outcome patrimonioNaoInformado(int unidadesOferecidas, const QString &patrimonio);

// SaldoLocal: the stock at (code, location) against the quantity; a missing row is 0.
// Runs again inside the recording, under the locks.
Outcome saldoLocal(const ItemKind &kind, double saldo, double quantidade);
std::optional<double> saldoNoLocal(QSqlDatabase db, const ItemKind &kind, const QString &codigo,
                                   const QString &local);

} // namespace tav::deliveries
