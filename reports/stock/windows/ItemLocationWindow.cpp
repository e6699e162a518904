/*
 * Turns four all-or-selected choices, an item kind and an optional period into one
 * LocalizacaoItens::Filtro, then collects the matching rows for a report or a spreadsheet. The
 * constructor wires the radio groups so that choosing "Selecionado" swaps a label for its selector
 * and loads the list behind it. leFiltros copies the widgets into m_filtro, which both build
 * methods use, so it has to run before them. The two builds also share m_resultado and the running
 * number m_numero.
 */
#include "reports/stock/windows/ItemLocationWindow.h"

#include "platform/Prompt.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/FieldExit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace tav::stockreports {

using namespace reporting;

ItemLocationWindow::ItemLocationWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db,
                   quadro(QStringLiteral("TForm17"),
                          QStringLiteral("Localização de Ferramentas,  EPIs e itens diversos"),
                          QStringLiteral("Exporta Excel")),
                   parent)
{
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);
    tipo = new GrupoOpcoes(QStringLiteral("Tipo do item"),
                           {QStringLiteral("Ferramenta"), QStringLiteral("EPI"), QStringLiteral("Itens diversos")},
                           QStringLiteral("RadioGroup1"), a, true);
    g->addWidget(tipo, 0, 0, 1, 3);

    // Lays out one filter row: the group on the left, the "all" label and the selectors side by
    // side on the right. Label and selectors share one box because mostraSeletores shows one or
    // the other in the same place.
    auto linha = [&](int row, GrupoOpcoes *grupo, QLabel *todos, QList<QWidget *> seletores) {
        g->addWidget(grupo, row, 0);
        auto *h = new QHBoxLayout;
        h->addWidget(todos);
        for (QWidget *w : seletores)
            h->addWidget(w);
        h->addStretch(1);
        g->addLayout(h, row, 1, 1, 2);
    };
    itens = new GrupoOpcoes(QStringLiteral("Itens"), {QStringLiteral("Todos"), QStringLiteral("Selecionado")},
                            QStringLiteral("RadioGroup3"), a, true);
    todosItens = new QLabel(QStringLiteral("TODOS OS ITENS"), a);
    // The kind is passed as a function, not a value, so the field can ask for the one chosen in
    // the radio group at the time of a lookup.
    item = new CampoItem(db, [this]() -> const ItemKind & { return kind(); }, a);
    item->edit()->setObjectName(QStringLiteral("Edit2"));
    // The field's own name and search button stay hidden; only its edit goes into the row, and the
    // nomeItem combo shows the name instead.
    item->nome()->hide();
    item->botaoPesquisa()->hide();
    nomeItem = new QComboBox(a);
    nomeItem->setObjectName(QStringLiteral("DBLookupComboBox1"));
    nomeItem->setMinimumWidth(280);
    linha(1, itens, todosItens, {item->edit(), nomeItem});

    setor = new GrupoOpcoes(QStringLiteral("Setor da empresa"), {QStringLiteral("Todos"), QStringLiteral("Selecionado")},
                            QStringLiteral("RadioGroup4"), a, true);
    todosSetores = new QLabel(QStringLiteral("TODOS OS SETORES"), a);
    listaSetor = new QComboBox(a);
    listaSetor->setObjectName(QStringLiteral("DBLookupComboBox2"));
    listaSetor->setMinimumWidth(240);
    linha(2, setor, todosSetores, {listaSetor});

    gerencia = new GrupoOpcoes(QStringLiteral("Gerência"), {QStringLiteral("Todas"), QStringLiteral("Selecionada")},
                               QStringLiteral("RadioGroup2"), a, true);
    todasGerencias = new QLabel(QStringLiteral("TODOS AS GERÊNCIAS"), a);
    listaGerencia = new QComboBox(a);
    listaGerencia->setObjectName(QStringLiteral("DBLookupComboBox3"));
    listaGerencia->setMinimumWidth(240);
    linha(3, gerencia, todasGerencias, {listaGerencia});

    contrato = new GrupoOpcoes(QStringLiteral("Contrato"), {QStringLiteral("Todos"), QStringLiteral("Selecionado")},
                               QStringLiteral("RadioGroup5"), a, true);
    todosContratos = new QLabel(QStringLiteral("TODOS OS CONTRATOS"), a);
    listaContrato = new QComboBox(a);
    listaContrato->setObjectName(QStringLiteral("DBLookUpcombobox100"));
    listaContrato->setMinimumWidth(300);
    listaContrato->setMaxVisibleItems(14);
    linha(4, contrato, todosContratos, {listaContrato});

    auto *caixa = new QGroupBox(QStringLiteral("Seleção de período"), a);
    periodo = new QCheckBox(QStringLiteral("Selecionado"), caixa);
    periodo->setObjectName(QStringLiteral("CheckBox1"));
    QHBoxLayout *ch = linhaDatas(caixa, &data1, &data2,
                                 {.rotulo = QString(), .tipo = CampoData::Zeros, .nome = QStringLiteral("XDateEdit")});
    ch->insertWidget(0, periodo);
    caixa->setLayout(ch);
    g->addWidget(caixa, 5, 0, 1, 2);
    comValor = new QCheckBox(QStringLiteral("Incluir a informação de valor do item"), a);
    comValor->setObjectName(QStringLiteral("CheckBox2"));
    g->addWidget(comValor, 5, 2);
    g->setRowStretch(6, 1);
    g->setColumnStretch(2, 1);

    // The dates are disabled by hand because the box starts unchecked: no toggled signal would
    // come, and the connection is made only afterwards.
    periodo->setChecked(false);
    data1->setEnabled(false);
    data2->setEnabled(false);
    connect(periodo, &QCheckBox::toggled, this, [this](bool on) {
        data1->setEnabled(on);
        data2->setEnabled(on);
    });
    // The selectors are switched for either choice, but a list is loaded only for index 1,
    // "Selecionado". The item group has no branch here, since its names are loaded by a change of
    // kind and on entering the code field.
    for (GrupoOpcoes *grupo : {itens, setor, gerencia, contrato})
        connect(grupo, &GrupoOpcoes::clicado, this, [this, grupo](int i) {
            mostraSeletores();
            if (i != 1)
                return;
            if (grupo == setor)
                carregaLista(listaSetor, false);
            else if (grupo == gerencia)
                carregaLista(listaGerencia, true);
            else if (grupo == contrato)
                carregaContratos();
        });
    // Each list is read again when its combo is entered, so entries added since the radio click
    // can be chosen.
    helpers::onFieldEnter(listaSetor, [this] { carregaLista(listaSetor, false); });
    helpers::onFieldEnter(listaGerencia, [this] { carregaLista(listaGerencia, true); });
    helpers::onFieldEnter(listaContrato, [this] { carregaContratos(); });
    connect(tipo, &GrupoOpcoes::clicado, this, [this] { carregaItens(); });
    helpers::onFieldEnter(item->edit(), [this] { carregaItens(); });
    // A code found by lookup selects its name in the combo. If the code is not in the loaded list,
    // findData gives -1 and the combo shows no name. Setting the index from code does not emit
    // activated, so this does not write back into the code field.
    item->setReacao([this](const ItemLookup &r) {
        if (r.result == ItemLookup::Encontrado)
            nomeItem->setCurrentIndex(nomeItem->findData(r.codigo));
    });
    // The chosen name's code goes into the code field, which the filter compares.
    connect(nomeItem, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            item->edit()->setText(nomeItem->itemData(i).toString());
    });
    // activated fires only on a user's choice, while the list preselects its first name. Copying
    // the code on exit as well makes that preselected name count once the user has passed through
    // the combo.
    helpers::onFieldExit(nomeItem, [this] {
        if (nomeItem->currentIndex() >= 0)
            item->edit()->setText(nomeItem->currentData().toString());
    });
    // These two calls need all the widgets above to exist. The first hides the selectors, the
    // second fills the names for the kind chosen at the start.
    mostraSeletores();
    carregaItens();
    resize(900, 420);
}

// Here index 0 is tools and 1 is EPI, the reverse of the item list windows, hence
// tipoFerramentaPrimeiro and not tipoEpiPrimeiro.
const ItemKind &ItemLocationWindow::kind() const
{
    const int i = tipo->escolhido();
    return tipoFerramentaPrimeiro(i);
}

void ItemLocationWindow::mostraSeletores()
{
    const bool selItem = itens->escolhido() == 1, selSetor = setor->escolhido() == 1,
               selGerencia = gerencia->escolhido() == 1, selContrato = contrato->escolhido() == 1;
    todosItens->setVisible(!selItem);
    item->edit()->setVisible(selItem);
    nomeItem->setVisible(selItem);
    todosSetores->setVisible(!selSetor);
    listaSetor->setVisible(selSetor);
    todasGerencias->setVisible(!selGerencia);
    listaGerencia->setVisible(selGerencia);
    todosContratos->setVisible(!selContrato);
    listaContrato->setVisible(selContrato);
}

// Each name carries its code as item data, which the lookup reaction and the copy into the code
// field depend on. The first name is selected, or none when the list is empty.
void ItemLocationWindow::carregaItens()
{
    QVector<LocalizacaoItens::Item> l;
    LocalizacaoItens::itens(db(), kind(), &l);
    nomeItem->clear();
    for (const LocalizacaoItens::Item &i : l)
        nomeItem->addItem(i.nome, i.codigo);
    nomeItem->setCurrentIndex(l.isEmpty() ? -1 : 0);
}

// Serves both the sector and the management combo, with the flag choosing the query. Entries are
// plain text without a code, so the filter compares the text itself.
void ItemLocationWindow::carregaLista(QComboBox *combo, bool gerencias)
{
    QStringList l;
    if (gerencias)
        LocalizacaoItens::gerencias(db(), &l);
    else
        LocalizacaoItens::setores(db(), &l);
    combo->clear();
    combo->addItems(l);
    combo->setCurrentIndex(l.isEmpty() ? -1 : 0);
}

void ItemLocationWindow::carregaContratos()
{
    // Reopened without a contract chosen.
    const QString antes = listaContrato->currentData().toString();
    // Whether there was a choice is noted before clear() discards it. With contract 12 chosen, the
    // reload finds 12 again by its data, wherever it now stands; if it is gone, findData gives -1
    // and nothing is chosen. Without a previous choice the combo stays at -1.
    const bool tinha = listaContrato->currentIndex() >= 0;
    QVector<LocalizacaoItens::Item> l;
    LocalizacaoItens::contratos(db(), &l);
    listaContrato->clear();
    for (const LocalizacaoItens::Item &c : l)
        listaContrato->addItem(c.codigo + QStringLiteral(" - ") + c.nome, c.codigo);
    listaContrato->setCurrentIndex(tinha ? listaContrato->findData(antes) : -1);
}

// The filter is built in a local and assigned at the end, so an unreadable date leaves the
// previous m_filtro untouched.
bool ItemLocationWindow::leFiltros()
{
    LocalizacaoItens::Filtro f;
    f.kind = &kind();
    f.itemSel = itens->escolhido() == 1;
    f.codigo = item->edit()->text();
    f.setorSel = setor->escolhido() == 1;
    f.setor = listaSetor->currentText();
    f.gerenciaSel = gerencia->escolhido() == 1;
    f.gerencia = listaGerencia->currentText();
    f.contratoSel = contrato->escolhido() == 1;
    // The combo shows "code - name", so the code comes from the item data, not from the text; with
    // no contract chosen it is a null string.
    f.contrato = listaContrato->currentIndex() >= 0 ? listaContrato->currentData().toString() : QString();
    f.periodo = periodo->isChecked();
    if (f.periodo) {
        // A blank field ("00/00/0000") is no date here.
        for (auto [campo, out] : {std::pair{data1, &f.de}, std::pair{data2, &f.ate}}) {
            // readDate can succeed without giving a date, so both conditions are tested. In that
            // case the message is the one readDate gives for the zero date. The start is checked
            // before the end, and the first failure takes the focus and stops the reading.
            const fieldrules::DateRead r = fieldrules::readDate(campo->texto());
            if (!r.ok || !r.date.isValid()) {
                error(r.ok ? fieldrules::readDate(QStringLiteral("00/00/0000")).message : r.message);
                campo->setFocus();
                return false;
            }
            *out = r.date;
        }
    }
    m_filtro = f;
    return true;
}

// Each print restarts the numbering at 1 and replaces the kept rows. coleta gets the address of
// m_numero, so the count it leaves there is where a later export begins: if it ends at 11, the
// export starts at 11.
bool ItemLocationWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    m_numero = 1;
    m_resultado = Linhas();
    if (!LocalizacaoItens::coleta(build, m_filtro, &m_numero, &m_resultado))
        return false;
    // Only the selections in use get a text; the others stay as Textos creates them. The item is
    // named by the combo's text, because the filter holds just its code.
    LocalizacaoItens::Textos t;
    if (m_filtro.itemSel)
        t.item = nomeItem->currentText();
    if (m_filtro.setorSel)
        t.setor = m_filtro.setor;
    if (m_filtro.gerenciaSel)
        t.gerencia = m_filtro.gerencia;
    if (m_filtro.contratoSel)
        t.contrato = m_filtro.contrato;
    if (m_filtro.periodo)
        t.periodo = data1->texto() + QStringLiteral(" a ") + data2->texto();
    // An empty result previews as it is.
    out->push_back({LocalizacaoItens::chave(),
                    LocalizacaoItens::relatorio(m_resultado, *m_filtro.kind, t, comValor->isChecked())});
    return true;
}

bool ItemLocationWindow::montaPlanilha(ReportBuild &build, PlanilhaExport *out)
{
    // The running number goes on from the last collection.
    m_resultado = Linhas();
    if (!LocalizacaoItens::coleta(build, m_filtro, &m_numero, &m_resultado))
        return false;
    // Unlike the print, an export without rows is refused with a notice, and false ends the build
    // before a sheet is filled.
    if (m_resultado.isEmpty()) {
        avisoAposMontagem(QStringLiteral("Nenhum movimento para esta seleção"));
        return false;
    }
    LocalizacaoItens::planilha(m_resultado, *m_filtro.kind, out);
    return true;
}

} // namespace tav::stockreports
