#pragma once
// What the counter window ("Balcão", TForm70) decides, without widgets: who is served
// (the employee number, a badge or a signature code by Parametros.UtilizaBarras), the
// guard that keeps the employee while the lists hold rows, the item entry in the
// counter's own variant of the delivery rules, the stock text, the confirmation's checks
// and messages, and the signature at the finish. The window shows what comes back.
#include "data/ItemKind.h"
#include "deliveries/counter/CounterList.h"
#include "deliveries/rules/DeliveryRules.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace tav::deliveries::counter {

// "S de T": both with 3 decimals when their sum has a fraction, none otherwise;
// without a row at the location "0 de T" (3 decimals when T has a fraction).
QString textoEstoque(std::optional<double> noLocal, double total);

// Parametros.UtilizaBarras at the select-employee button: "S" a badge, "D"/"F" a
// signature code, read in the password prompt; anything else none.
enum class Leitura { Nenhuma, Cracha, Assinatura };
Leitura leituraDoBotao(const QString &utilizaBarras);
// "E"/"F": the finish and the term ask for the signature code.
bool assinaNoFim(const QString &utilizaBarras);

// The employee a text read in the prompt names. A badge: the text padded to 8. A
// signature code: the one employee whose code it is; none, or several sharing it,
// give an empty number (never the first of several) and *message says why.
QString empregadoDaLeitura(QSqlDatabase db, Leitura leitura, const QString &text, QString *message = nullptr);
// The finish: the code must be the served employee's own.
bool assinaturaDoEmpregado(QSqlDatabase db, const QString &matricula, const QString &code);

// EmpregadoDaEntrega's refusal text; empty when nothing is held (or "00000000").
QString textoGuarda(const QString &empregadoDaLista);

// The employee's photo and the item's, as stored; empty when none.
QByteArray fotoEmpregado(QSqlDatabase db, const QString &matricula);
QByteArray fotoItem(QSqlDatabase db, const ItemKind &kind, const QString &codigo);

// Edit2Exit's branch of a kind: the rules the counter applies, in its order.
struct ItemEntry {
    Outcome refusal;        // Refused: the entry is cleared
    ItemInfo item;
    QString local;          // the storage location offered
    QString vida;           // the useful-life field's text
    GroupLimits limits;     // GrupoCargoAtual comes from here
    bool showDailyValue = false;
};
ItemEntry entradaDoItem(QSqlDatabase db, const ItemKind &kind, const QString &codigo, const EmployeeInfo &emp);

// The confirmation's checks before the add (steps 2 to 7), in order; Pass when the
// add may run. `offered` is the number of asset numbers the box offers (step 8 is the
// question of patrimonioNaoInformado, asked by the window).
struct Confirmacao {
    QString motivo, quantidade, local, patrimonio;
    bool sopatri = false;
};
Outcome verificaConfirmacao(QSqlDatabase db, const ItemKind *kind, const QString &codigo, const Confirmacao &c,
                            double *quantidade);

// The add's refusal and success texts, by kind.
QString textoRecusaEstoque(const ItemKind &kind);
int msecRecusaEstoque(const ItemKind &kind);
QString textoSucesso(const ItemKind &kind, const QString &codigo, const QString &nomeEmpregado);
QString textoNaoCadastrado(const ItemKind &kind);

// The tab caption of a list: "EPIs", "EPIs (n)", "Ferramentas (n)", "Itens diversos  (n)".
QString tituloAba(const ItemKind &kind, int rows);

} // namespace tav::deliveries::counter
