/*
 * Turns the text of a report's filter controls into values a query can bind, and looks a typed
 * item code up in its kind's catalogue. procuraItem pads the code first and then asks the database
 * once; its result tells apart a blank field, a hit, a miss and a failed statement.
 */
#include "shell/reporting/ReportFilters.h"

#include "data/Db.h"

#include <QComboBox>

namespace tav::reporting {

bool ehTodos(const QString &text, Todos palavra)
{
    const QStringView head = QStringView(text).left(5);
    if ((int(palavra) & int(Todos::Masculino)) && head == u"Todos")
        return true;
    return (int(palavra) & int(Todos::Feminino)) && head == u"Todas";
}

QString valorFiltro(const QString &text, Todos palavra)
{
    return ehTodos(text, palavra) ? QString() : text;
}

void preencheLista(QComboBox *combo, const QString &todos, const QStringList &valores, bool ok)
{
    combo->clear();
    combo->addItem(todos);
    if (ok)
        combo->addItems(valores);
    combo->setCurrentIndex(0);
    if (combo->isEditable())
        combo->setEditText(todos);
}

QString padCodigo(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return t;
    // rightJustified does not cut by default: "123" becomes "00000123", a ten-character code comes
    // back whole.
    return t.rightJustified(8, QLatin1Char('0'));
}

QString mensagemNaoCadastrado(const ItemKind &kind)
{
    if (kind.letter == QLatin1Char('F'))
        return QStringLiteral("Ferramenta não cadastrada!");
    if (kind.letter == QLatin1Char('E'))
        return QStringLiteral("EPI não cadastrado!");
    return QStringLiteral("Item não cadastrado!");
}

QString rotuloFerramentas()
{
    return QStringLiteral("Ferramentas");
}

ItemLookup procuraItem(QSqlDatabase db, const ItemKind &kind, const QString &typed)
{
    ItemLookup r;
    r.codigo = padCodigo(typed);
    // The result is still Vazio here, so a blank field costs no statement.
    if (r.codigo.isEmpty())
        return r;
    db::Query q(db);
    // The table comes from the kind's fixed description, never from input.
    if (!q.run(QStringLiteral("SELECT Codigo, Nome FROM %1 WHERE Codigo = :codigo").arg(kind.catalogue),
               {{QStringLiteral("codigo"), r.codigo}})) {
        r.result = ItemLookup::Falhou;
        r.erro = db::errorText(q.lastError());
        return r;
    }
    if (!q.next()) {
        r.result = ItemLookup::NaoCadastrado;
        return r;
    }
    r.result = ItemLookup::Encontrado;
    r.codigo = q.value(0).toString();
    r.nome = q.value(1).toString();
    return r;
}

} // namespace tav::reporting
