/*
 * Prints the registry card of one item or of all items of a kind. The kind and selection groups
 * drive limpa, which empties the item field and enables it only for a single item. The code
 * reaches the field by typing, handled by the reaction set in the constructor, or through
 * pesquisa; both paths also keep the session's CodigoItemAtual up to date. imprimeFichas replaces
 * the frame's print handler, builds the cards through montaRelatorios and opens a preview of each
 * report.
 */
#include "reports/stock/windows/ItemCardsWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "shell/helpers/FieldExit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace tav::stockreports {

using namespace reporting;

ItemCardsWindow::ItemCardsWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, ReportWindowSpec::padrao(QStringLiteral("TForm144")), parent)
{
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);
    tipo = new GrupoOpcoes(QStringLiteral("Tipo"),
                           {QStringLiteral("Ferramenta"), QStringLiteral("EPI"), QStringLiteral("Itens diversos")},
                           QStringLiteral("RadioGroup1"), a, true);
    selecao = new GrupoOpcoes(QStringLiteral("Seleção"),
                              {QStringLiteral("Todos itens itens cadastrados"), QStringLiteral("Selecionar item")},
                              QStringLiteral("RadioGroup2"), a, true);
    g->addWidget(tipo, 0, 0, 1, 4);
    g->addWidget(selecao, 1, 0, 1, 4);
    codigo = new CampoItem(db, [this]() -> const ItemKind & { return kind(); }, a);
    codigo->setSemItem({QStringLiteral("00000000")});
    // Leaving the field: the padded code goes into the field and CodigoItemAtual,
    // found or not; "00000000" is no item and is not looked up.
    codigo->setReacao([this](const ItemLookup &r) {
        // Vazio covers both a blank field and "00000000". A blank one returns at once and leaves
        // CodigoItemAtual as it was.
        if (r.result == ItemLookup::Vazio) {
            if (r.codigo.trimmed().isEmpty())
                return;
            const QString padded = padCodigo(r.codigo);
            codigo->edit()->setText(padded);
            session().CodigoItemAtual = padded;
            return;
        }
        session().CodigoItemAtual = r.codigo;
        // The code is already in the session by now; an unknown one also brings the focus back so
        // it can be corrected.
        if (r.result == ItemLookup::NaoCadastrado)
            codigo->edit()->setFocus();
    });
    // The field's own click handler is removed first, otherwise one click would run both searches.
    disconnect(codigo->botaoPesquisa(), nullptr, codigo, nullptr);
    connect(codigo->botaoPesquisa(), &QToolButton::clicked, this, [this] { pesquisa(); });
    // The description is dropped on entry, so the name of the previous item does not stand beside
    // a code being edited.
    helpers::onFieldEnter(codigo->edit(), [this] { codigo->nome()->clear(); });
    g->addWidget(new QLabel(QStringLiteral("Código"), a), 2, 0);
    g->addWidget(codigo->edit(), 2, 1);
    g->addWidget(codigo->botaoPesquisa(), 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Descrição"), a), 3, 0);
    g->addWidget(codigo->nome(), 3, 1, 1, 3);
    g->setColumnStretch(3, 1);

    // A code belongs to one kind, so changing the kind or the selection empties the field.
    connect(tipo, &GrupoOpcoes::clicado, this, [this] { limpa(); });
    connect(selecao, &GrupoOpcoes::clicado, this, [this] { limpa(); });
    // The print is the frame's but for the company block, which a card has not.
    disconnect(botaoImprime(), nullptr, this, nullptr);
    connect(botaoImprime(), &QPushButton::clicked, this, [this] { imprimeFichas(); });
    // Nothing has been clicked yet, so this call gives the item field the enabled state that fits
    // the initial selection.
    limpa();
}

const ItemKind &ItemCardsWindow::kind() const
{
    const int i = tipo->escolhido();
    // The order follows the captions of the group: 1 is EPI, 2 is misc items, and anything else
    // counts as tools.
    return i == 1 ? itemkind::epis() : i == 2 ? itemkind::miscellaneous() : itemkind::tools();
}

void ItemCardsWindow::limpa()
{
    codigo->edit()->clear();
    codigo->nome()->clear();
    // Index 1 is "Selecionar item"; for index 0 the code, search button and name are disabled.
    const bool um = selecao->escolhido() == 1;
    codigo->edit()->setEnabled(um);
    codigo->botaoPesquisa()->setEnabled(um);
    codigo->nome()->setEnabled(um);
}

void ItemCardsWindow::pesquisa()
{
    const ItemKind &k = kind();
    QString code = padCodigo(codigo->edit()->text());
    if (code.isEmpty())
        code = QStringLiteral("00000000");
    codigo->edit()->setText(code);
    // Set before the picker opens because the choice is read back from this same session field.
    session().CodigoItemAtual = code;
    // Closed without a choice, the code stays what it was and is looked up again.
    if (pickers::chooseItem(db(), QString(k.letter), code, false, this))
        code = session().CodigoItemAtual;
    codigo->edit()->setText(code);
    const ItemLookup r = procuraItem(db(), k, code);
    // A failed query shows its error and keeps the code in the field for another try; an
    // unregistered code is cleared along with the name.
    if (r.result == ItemLookup::Falhou) {
        codigo->nome()->clear();
        error(r.erro);
        return;
    }
    if (r.result != ItemLookup::Encontrado) {
        warn(mensagemNaoCadastrado(k));
        codigo->edit()->clear();
        codigo->nome()->clear();
        return;
    }
    codigo->nome()->setText(r.nome);
    codigo->sai();
}

bool ItemCardsWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    Linhas rows;
    const ItemKind &k = kind();
    // The flag is true for the choice of all items, in which case limpa has already emptied the
    // code passed beside it.
    if (!FichaItem::monta(build, k, selecao->escolhido() == 0, codigo->edit()->text(), &rows))
        return false;
    out->push_back({FichaItem::chave(k), FichaItem::relatorio(rows, k)});
    return true;
}

bool ItemCardsWindow::imprimeFichas()
{
    std::vector<Relatorio> reports;
    // All cards are built before the first preview opens, so a failed query shows none.
    if (!executaMontagem([&](ReportBuild &b) { return montaRelatorios(b, &reports); }))
        return false;
    for (Relatorio &r : reports) {
        // Only the form code and revision are filled in here, looked up by the report's key. This
        // must precede the move below, after which r.report no longer holds the report.
        const HeaderTexts t = cabecalhoRelatorio(db(), r.chave);
        r.report.header.code = t.codigo;
        r.report.header.revision = t.revisao;
        report::PreparedReport prepared(std::move(r.report));
        report::showPreview(prepared, this);
    }
    // True means the cards were built and previewed, not that anything was printed.
    return true;
}

} // namespace tav::stockreports
