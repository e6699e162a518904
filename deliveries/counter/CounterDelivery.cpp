/*
 * Holds the counter's decisions as free functions that keep no state: they take a connection, an
 * item kind or typed text and return a value, a text or an Outcome. Serving starts with
 * empregadoDaLeitura(), which turns a reading into an employee number; entradaDoItem() then
 * applies the item rules for that employee, and verificaConfirmacao() checks what was typed before
 * the add. Texts and delays vary by the kind's letter.
 */
#include "deliveries/counter/CounterDelivery.h"

#include "data/Db.h"
#include "shell/formats/Formats.h"
#include "shell/login/Credential.h"

#include <QVariant>
#include <cmath>

namespace tav::deliveries::counter {
namespace {

// The tolerance absorbs floating-point noise: 2.0000000001 is 1e-10 away from 2 and counts as
// whole, while 2.001 does not.
bool hasFraction(double v) { return std::fabs(v - std::round(v)) > 1e-9; }

bool parseQuantity(QString text, double *v)
{
    text = text.trimmed();
    text.replace(QChar(','), QChar('.'));
    bool ok = false;
    *v = text.toDouble(&ok);
    return ok && std::isfinite(*v);
}

} // namespace

QString textoEstoque(std::optional<double> noLocal, double total)
{
    if (!noLocal) {
        const int dec = hasFraction(total) ? 3 : 0;
        return QStringLiteral("0 de ") + fmt::number(total, dec);
    }
    // One precision serves both numbers: 2 at the location and 7.5 in total add up to 9.5, so both
    // are shown with three decimals.
    const int dec = hasFraction(*noLocal + total) ? 3 : 0;
    return fmt::number(*noLocal, dec) + QStringLiteral(" de ") + fmt::number(total, dec);
}

Leitura leituraDoBotao(const QString &u)
{
    if (u == QLatin1String("S"))
        return Leitura::Cracha;
    if (u == QLatin1String("D") || u == QLatin1String("F"))
        return Leitura::Assinatura;
    return Leitura::Nenhuma;
}

// "F" also counts as a signature in leituraDoBotao(), so it asks at both ends; "D" asks only at
// the start and "E" only at the finish.
bool assinaNoFim(const QString &u) { return u == QLatin1String("E") || u == QLatin1String("F"); }

// A badge is only padded here, not looked up, so the caller still has to check that the employee
// exists. When no signature matches and the lookup reports no error, *message keeps its old
// content.
QString empregadoDaLeitura(QSqlDatabase db, Leitura leitura, const QString &text, QString *message)
{
    if (text.isEmpty() || leitura == Leitura::Nenhuma)
        return QString();
    if (leitura == Leitura::Cracha)
        return padCode(text);
    QString error;
    const QStringList found = credential::empregadosComAssinatura(db, text, &error);
    if (found.size() == 1)
        return found.first();
    if (message && found.size() > 1)
        *message = QStringLiteral("Este código de assinatura pertence a mais de um empregado. Informe a matrícula.");
    else if (message && !error.isEmpty())
        *message = error;
    return QString();
}

bool assinaturaDoEmpregado(QSqlDatabase db, const QString &matricula, const QString &code)
{
    // An empty code is turned down before the check, so leaving the prompt blank cannot count as a
    // signature.
    return !code.isEmpty() && credential::verificaAssinatura(db, matricula, code);
}

QString textoGuarda(const QString &empregadoDaLista)
{
    if (empregadoDaLista.trimmed().isEmpty() || empregadoDaLista == QLatin1String("00000000"))
        return QString();
    return QStringLiteral("Finaliza a entrega para o empregado ") + empregadoDaLista;
}

QByteArray fotoEmpregado(QSqlDatabase dbc, const QString &matricula)
{
    db::Query q(dbc);
    if (q.run(QStringLiteral("SELECT Foto FROM empregados WHERE Matricula = :m"), {{QStringLiteral("m"), matricula}}) && q.next())
        return q.value(0).toByteArray();
    return {};
}

QByteArray fotoItem(QSqlDatabase dbc, const ItemKind &kind, const QString &codigo)
{
    db::Query q(dbc);
    // A table name cannot be a bound parameter, so it is quoted into the statement, while the code
    // is bound.
    if (q.run(QStringLiteral("SELECT Foto FROM %1 WHERE Codigo = :c").arg(db::quoteIdentifier(kind.catalogue)),
              {{QStringLiteral("c"), codigo}})
        && q.next())
        return q.value(0).toByteArray();
    return {};
}

// The rules run in a fixed order: registered, not blocked, kit only, then limits. The first
// refusal returns at once, so a refused entry may carry the item and location, but its limits are
// still the defaults.
ItemEntry entradaDoItem(QSqlDatabase dbc, const ItemKind &kind, const QString &codigo, const EmployeeInfo &emp)
{
    ItemEntry r;
    r.item = carregaItem(dbc, kind, codigo);
    // Works on a copy of the outcome, changing how it is shown and not what it says: the box
    // closes itself after 1000 ms.
    auto selfClosing = [](Outcome o) {
        o.form = Outcome::SelfClosing;
        o.msec = 1000;
        return o;
    };
    if (const Outcome o = itemCadastrado(kind, r.item); o.refused()) {
        r.refusal = selfClosing(o);
        return r;
    }
    r.showDailyValue = kind.letter == QChar('F') && r.item.valordia > 0;
    r.local = r.item.localizacao.isEmpty() ? QStringLiteral("Geral") : r.item.localizacao;
    if (const Outcome o = itemBloqueado(dbc, kind, r.item.codigo, emp.matricula); o.refused()) {
        r.refusal = selfClosing(o);
        return r;
    }
    if (emp.somenteKit) {
        Outcome o = somenteKit(dbc, kind, emp, r.item.codigo);
        if (o.refused()) {
            // EPIs in a plain box, the other kinds in the short self-closing one.
            if (kind.letter == QChar('E')) {
                o.form = Outcome::Plain;
                o.msec = 0;
                r.refusal = o;
            } else {
                r.refusal = selfClosing(o);
            }
            return r;
        }
    }
    // The position group's useful life only: the counter applies no limit or period.
    r.limits = limiteGrupoCargo(dbc, kind, r.item, emp.cargo);
    r.vida = QString::number(r.limits.vidaUtil);
    return r;
}

// Returns the first check that fails, so the order decides which message appears: quantity 0 with
// no location complains about the location. Without a kind, only the typed fields are checked.
Outcome verificaConfirmacao(QSqlDatabase dbc, const ItemKind *kind, const QString &codigo, const Confirmacao &c,
                            double *quantidade)
{
    if (c.motivo.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("Motivo tem que ser informado!"));
    if (c.quantidade.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("Quantidade tem que ser informada!"));
    double q = 0;
    if (!parseQuantity(c.quantidade, &q))
        return Outcome::refuse(QStringLiteral("Quantidade não é válidsa!"));
    if (c.local.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("Local de armazenagem não informada!"));
    if (q <= 0)
        return Outcome::refuse(QStringLiteral("Quantidade deve ser maior que 0!"));
    // Written before the asset and stock checks, so a filled *quantidade does not mean the
    // confirmation passed.
    if (quantidade)
        *quantidade = q;
    if (!kind)
        return Outcome::pass();
    const Outcome p = patrimonioObrigatorio(c.sopatri, temUnidades(dbc, *kind, codigo), q, c.patrimonio);
    if (p.refused())
        return p;
    // Without a row at the location the add refuses it with its own message.
    db::Query s(dbc);
    // Asking for 5 where the location holds 3 is refused; asking for exactly 3 passes.
    if (s.run(QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = :c AND Local = :l")
                  .arg(db::quoteIdentifier(kind->stockTable)),
              {{QStringLiteral("c"), codigo}, {QStringLiteral("l"), c.local}})
        && s.next() && q > s.value(0).toDouble())
        return Outcome::refuse(QStringLiteral("Quantidade insuficiente!"), Outcome::SelfClosing, 1000);
    return Outcome::pass();
}

QString textoRecusaEstoque(const ItemKind &kind)
{
    if (kind.letter == QChar('E'))
        return QStringLiteral("Não existem EPIs suficientes no estoque,\nRegistro cancelado. Verifique ...");
    if (kind.letter == QChar('I'))
        return QStringLiteral("Não existem itens suficientes no estoque,\nRegistro cancelado. Verifique ...");
    return QStringLiteral("Entrega do item não pode ser realizada. Tente novamente!");
}

// Tools pair the short delay with their one-line text; the longer two-line texts of the other
// kinds stay for 3000 ms.
int msecRecusaEstoque(const ItemKind &kind) { return kind.letter == QChar('F') ? 1000 : 3000; }

QString textoSucesso(const ItemKind &kind, const QString &codigo, const QString &nomeEmpregado)
{
    QString head;
    if (kind.letter == QChar('E'))
        head = QStringLiteral("O EPI Código: %1 foi registrado com sucesso ");
    else if (kind.letter == QChar('F'))
        head = QStringLiteral("A ferramenta Código: %1 foi registrada com sucesso ");
    else
        head = QStringLiteral("O item código: %1 foi registrado com sucesso ");
    // arg() is applied to the head alone, before the name is joined on, so a "%1" within a name
    // stays as it is.
    return head.arg(codigo) + QStringLiteral("\npara o funcionário ") + nomeEmpregado
           + QStringLiteral("\nApós efetuar todas as entregas poderá emitir o Termo de Responsabilidade.");
}

QString textoNaoCadastrado(const ItemKind &kind)
{
    if (kind.letter == QChar('E'))
        return QStringLiteral("EPI não cadastrado");
    if (kind.letter == QChar('F'))
        return QStringLiteral("Ferramenta não cadastrada");
    return QStringLiteral("Item não cadastrado");
}

QString tituloAba(const ItemKind &kind, int rows)
{
    const QString base = kind.letter == QChar('E')   ? QStringLiteral("EPIs")
                         : kind.letter == QChar('F') ? QStringLiteral("Ferramentas")
                                                     : QStringLiteral("Itens diversos");
    // An empty list shows the bare caption, without "(0)".
    if (rows <= 0)
        return base;
    return base + (kind.letter == QChar('I') ? QStringLiteral("  (") : QStringLiteral(" (")) + QString::number(rows)
           + QChar(')');
}

} // namespace tav::deliveries::counter
