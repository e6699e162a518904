/*
 * Builds the filter form of the delivery report and turns its settings into a printed list or a
 * spreadsheet. reinicia fills the lists and puts the main filters back to their "all" entries;
 * leFiltros then copies the form into m_filtro, which both build methods query with, so it has to
 * succeed before either runs. The rows land in m_resultado, which vazio checks before anything is
 * laid out. The choice between per-item and per-employee lists is not part of m_filtro: the build
 * methods read those boxes directly. A print also leaves its line order in m_ordemEnvio for later
 * exports.
 */
#include "reports/stock/windows/DeliveriesInPeriodWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

namespace tav::stockreports {

using namespace reporting;

namespace {
const char *const kSemEnvios = "Não existe envios de itens\ncom este filtro.";
} // namespace

DeliveriesInPeriodWindow::DeliveriesInPeriodWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(
        db, quadro(QStringLiteral("TForm25"), QStringLiteral("Entregues no período"), QStringLiteral("Exporta Excel")),
        parent)
{
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);
    // The caption goes through fromUtf8 because several carry accents, while the object names are
    // plain ASCII. The boxes are editable so that a name missing from the list can still be used
    // as a filter, and escolheEmpregado depends on that: setEditText has no effect on a box that
    // is not editable. NoInsert keeps typed text from becoming a list entry.
    auto combo = [&](int row, const char *rotulo, const char *nome) {
        auto *c = new QComboBox(a);
        c->setObjectName(QString::fromLatin1(nome));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumWidth(260);
        g->addWidget(new QLabel(QString::fromUtf8(rotulo), a), row, 0);
        g->addWidget(c, row, 1);
        return c;
    };
    gerencia = combo(0, "Gerência", "ComboBox1");
    supervisor = combo(1, "Supervisor", "ComboBox2");
    encarregado = combo(2, "Encarregado", "ComboBox3");
    empregado = combo(3, "Empregado", "ComboBox4");
    botaoEmpregado = new QToolButton(a);
    botaoEmpregado->setObjectName(QStringLiteral("SpeedButton1"));
    botaoEmpregado->setText(QStringLiteral("..."));
    botaoEmpregado->setToolTip(QStringLiteral("Empregados cadastrados"));
    // Without a focus policy the button leaves the keyboard focus where it was when clicked.
    botaoEmpregado->setFocusPolicy(Qt::NoFocus);
    g->addWidget(botaoEmpregado, 3, 2);
    setor = combo(4, "Setor", "ComboBox5");
    motivo = combo(5, "Motivo", "ComboBox6");

    contratoSel = new QCheckBox(QStringLiteral("Contrato"), a);
    contratoSel->setObjectName(QStringLiteral("CheckBox3"));
    contrato = new QComboBox(a);
    contrato->setObjectName(QStringLiteral("DBLookUpcombobox1"));
    g->addWidget(contratoSel, 6, 0);
    g->addWidget(contrato, 6, 1);

    periodo = new QCheckBox(QStringLiteral("Período envio"), a);
    periodo->setObjectName(QStringLiteral("CheckBox4"));
    g->addWidget(periodo, 7, 0);
    g->addLayout(linhaDatas(a, &data1, &data2, {.rotulo = QString()}), 7, 1);

    tipo = new GrupoOpcoes(QStringLiteral("Tipo"),
                           {QStringLiteral("Ferramenta"), QStringLiteral("EPI"), QStringLiteral("Itens diversos")},
                           QStringLiteral("RadioGroup1"), a, true);
    g->addWidget(tipo, 8, 0, 1, 3);

    // The field gets a callback instead of a fixed kind, so a lookup works with the type selected
    // at that moment. The explicit reference return type matters: without it the lambda would
    // return a copy of the ItemKind.
    item = new CampoItem(db, [this]() -> const ItemKind & { return kind(); }, a);
    item->edit()->setObjectName(QStringLiteral("Edit2"));
    item->edit()->setMaxLength(8);
    item->nome()->setObjectName(QStringLiteral("Label15"));
    item->botaoPesquisa()->setObjectName(QStringLiteral("SpeedButton2"));
    // This is the same word that the "T" button and reinicia write into the code field, so the
    // three literals have to change together.
    item->setSemItem({QStringLiteral("Todos")});
    todosItens = new QToolButton(a);
    todosItens->setObjectName(QStringLiteral("SpeedButton3"));
    todosItens->setText(QStringLiteral("T"));
    todosItens->setFocusPolicy(Qt::NoFocus);
    auto *li = new QHBoxLayout;
    li->addWidget(item->edit());
    li->addWidget(item->botaoPesquisa());
    li->addWidget(todosItens);
    li->addWidget(new QLabel(QStringLiteral("Descrição"), a));
    li->addWidget(item->nome(), 1);
    g->addWidget(new QLabel(QStringLiteral("Código"), a), 9, 0);
    g->addLayout(li, 9, 1, 1, 2);

    destacar = new QCheckBox(QStringLiteral("Destacar empregados"), a);
    destacar->setObjectName(QStringLiteral("CheckBox1"));
    ordem = new GrupoOpcoes(QStringLiteral("Se destacar qual a ordem"), {QStringLiteral("Nome"), QStringLiteral("Matrícula")},
                            QStringLiteral("RadioGroup2"), a, true);
    emPoder = new QCheckBox(QStringLiteral("Somente itens em poder do empregado (não foram devolvidos)"), a);
    emPoder->setObjectName(QStringLiteral("CheckBox6"));
    porQuantidade = new QCheckBox(QStringLiteral("Listagem pela quantidade enviada (decrescente)"), a);
    porQuantidade->setObjectName(QStringLiteral("CheckBox2"));
    pendentes = new QCheckBox(QStringLiteral("Acrescenta os itens que estão com o status de \"a enviar\""), a);
    pendentes->setObjectName(QStringLiteral("CheckBox5"));
    // Ticked only here, at construction. reinicia does not touch this box, so the user's choice
    // survives "Outro" and a new showing.
    pendentes->setChecked(true);
    auto *ld = new QHBoxLayout;
    ld->addWidget(destacar);
    ld->addWidget(ordem);
    ld->addStretch(1);
    g->addLayout(ld, 10, 0, 1, 3);
    g->addWidget(emPoder, 11, 0, 1, 3);
    g->addWidget(porQuantidade, 12, 0, 1, 3);
    g->addWidget(pendentes, 13, 0, 1, 3);
    outro = new QPushButton(QStringLiteral("Outro"), a);
    outro->setObjectName(QStringLiteral("sButton1"));
    g->addWidget(outro, 14, 2);
    g->setColumnStretch(1, 1);

    connect(contratoSel, &QCheckBox::toggled, contrato, &QWidget::setEnabled);
    connect(periodo, &QCheckBox::toggled, this, [this](bool on) {
        data1->setEnabled(on);
        data2->setEnabled(on);
    });
    // Ticking the grouped list unticks the ranking; not the other way round.
    connect(destacar, &QCheckBox::clicked, this, [this](bool on) {
        // The clicked signal comes from the user's action, not from setChecked, so ticking this
        // box from code leaves the ranking as it is.
        if (on)
            porQuantidade->setChecked(false);
    });
    // Only a code that is not registered is handled here: both texts are emptied and the focus
    // goes back for another try. Other lookup results leave the field alone.
    item->setReacao([this](const ItemLookup &r) {
        if (r.result != ItemLookup::NaoCadastrado)
            return;
        item->edit()->clear();
        item->nome()->clear();
        item->edit()->setFocus();
    });
    // The picker starts from an empty field: closed without a choice, it stays empty.
    disconnect(item->botaoPesquisa(), nullptr, item, nullptr);
    // The disconnect above removed the field's own handling of this button, so the search has to
    // be started here, after both texts are cleared.
    connect(item->botaoPesquisa(), &QToolButton::clicked, this, [this] {
        item->edit()->clear();
        item->nome()->clear();
        item->pesquisa();
    });
    connect(todosItens, &QToolButton::clicked, this, [this] {
        item->edit()->setText(QStringLiteral("Todos"));
        item->nome()->setText(QStringLiteral("Todos os itens"));
    });
    connect(botaoEmpregado, &QToolButton::clicked, this, &DeliveriesInPeriodWindow::escolheEmpregado);
    connect(outro, &QPushButton::clicked, this, &DeliveriesInPeriodWindow::reinicia);
    resize(760, 560);
}

void DeliveriesInPeriodWindow::showEvent(QShowEvent *e)
{
    ReportWindow::showEvent(e);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. Resetting then would throw away filters the user has already entered, so only a
    // show made by the program resets the form.
    if (!e->spontaneous())
        reinicia();
}

// Reads the lists from the database again, so names added since the last showing appear. The item
// type, the grouping and ranking boxes and the order option are not changed here.
void DeliveriesInPeriodWindow::reinicia()
{
    // Drops the rows of the last build, so resultado() does not go on reporting them against the
    // new filters.
    m_resultado = Linhas();
    struct Lista {
        QComboBox *combo;
        const char *todos;
        EntregasPeriodo::Lista lista;
    };
    // Each row ties a box to its own "all" caption and to the query that fills it. A new filter
    // box needs a row here as well as a line in filtro and in textos.
    for (const Lista &l : {Lista{gerencia, "Todas as gerências", EntregasPeriodo::Gerencias},
                           Lista{supervisor, "Todos os Supervisores", EntregasPeriodo::Supervisores},
                           Lista{encarregado, "Todos os Encarregados", EntregasPeriodo::Encarregados},
                           Lista{empregado, "Todos os Empregados", EntregasPeriodo::Empregados},
                           Lista{setor, "Todos os Setores", EntregasPeriodo::Setores},
                           Lista{motivo, "Todos os motivos", EntregasPeriodo::Motivos}}) {
        // Starts as false and is set by the query; preencheLista gets it along with the values and
        // so can tell a failed read from an empty list.
        bool ok = false;
        const QStringList valores = EntregasPeriodo::lista(db(), l.lista, &ok);
        preencheLista(l.combo, QString::fromUtf8(l.todos), valores, ok);
    }
    contrato->clear();
    // The visible text joins code and description, but the bare code is stored as the item's data,
    // and that is what filtro reads. Code 12 with description Obra shows "12 - Obra" and filters
    // by "12".
    for (const EntregasPeriodo::Contrato &c : EntregasPeriodo::contratos(db()))
        contrato->addItem(c.codigo + QStringLiteral(" - ") + c.descricao, c.codigo);
    contratoSel->setChecked(false);
    // Done explicitly because setChecked(false) emits toggled only when the state changes. On the
    // first showing the box is already unticked, so the connected slot would not run. The date
    // fields below are disabled for the same reason.
    contrato->setEnabled(false);
    periodo->setChecked(false);
    data1->setEnabled(false);
    data2->setEnabled(false);
    item->edit()->setText(QStringLiteral("Todos"));
    item->nome()->setText(QStringLiteral("Todos os itens"));
    gerencia->setFocus();
}

void DeliveriesInPeriodWindow::escolheEmpregado()
{
    // "Fecha" leaves the filter as it was: only a chosen employee changes it.
    if (!pickers::chooseRegisteredEmployee(db(), this))
        return;
    // The picker itself only reports whether a choice was made; the chosen employee is taken from
    // the session's current registration number. When no name comes back for it, the filter stays
    // as it was.
    const QString escolhido = EntregasPeriodo::nomeEmpregado(db(), session().MatriculaAtual);
    if (escolhido.isEmpty())
        return;
    // The match covers the whole text and respects case, so a name that merely contains the chosen
    // one is not selected. A name absent from the list is written as edit text; filtro reads
    // currentText and gets the name either way.
    const int i = empregado->findText(escolhido, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        empregado->setCurrentIndex(i);
    else
        empregado->setEditText(escolhido);
}

// Maps the option by position, so the order of captions given to the "Tipo" group in the
// constructor must agree with tipoFerramentaPrimeiro: tools, EPI, other items.
const ItemKind &DeliveriesInPeriodWindow::kind() const
{
    const int i = tipo->escolhido();
    return tipoFerramentaPrimeiro(i);
}

// Takes the form as it stands, without validating it. The two dates are not filled in, even with
// the period ticked; leFiltros adds them.
EntregasPeriodo::Filtro DeliveriesInPeriodWindow::filtro() const
{
    EntregasPeriodo::Filtro f;
    // Only the address is kept, so the ItemKind has to outlive the filter and its copy in
    // m_filtro.
    f.kind = &kind();
    // An "all" caption is passed on as plain text like any other value; nothing here turns it into
    // an empty filter.
    f.gerencia = gerencia->currentText().trimmed();
    f.supervisor = supervisor->currentText().trimmed();
    f.encarregado = encarregado->currentText().trimmed();
    f.empregado = empregado->currentText().trimmed();
    f.setor = setor->currentText().trimmed();
    f.motivo = motivo->currentText().trimmed();
    f.contratoSel = contratoSel->isChecked();
    f.contrato = contrato->currentData().toString();
    f.periodo = periodo->isChecked();
    f.codigo = item->edit()->text();
    f.pendentes = pendentes->isChecked();
    f.emPoder = emPoder->isChecked();
    return f;
}

bool DeliveriesInPeriodWindow::leFiltros()
{
    // Works on a local copy and stores it at the end, so a refused date leaves the previous
    // m_filtro whole.
    EntregasPeriodo::Filtro f = filtro();
    if (f.periodo) {
        // A blank field is no date (nothing matches); an impossible one is refused.
        if (!data1->vazio() && !leData(data1, &f.de))
            return false;
        if (!data2->vazio() && !leData(data2, &f.ate))
            return false;
    }
    m_filtro = f;
    return true;
}

// Takes the headings from m_filtro, so they name the filters the rows were queried with. The
// period is the exception: its text comes straight from the date fields, and it is left unset when
// the period is not ticked.
EntregasPeriodo::Textos DeliveriesInPeriodWindow::textos() const
{
    EntregasPeriodo::Textos t;
    t.gerencia = m_filtro.gerencia;
    t.supervisor = m_filtro.supervisor;
    t.encarregado = m_filtro.encarregado;
    t.empregado = m_filtro.empregado;
    t.setor = m_filtro.setor;
    t.motivo = m_filtro.motivo;
    t.contrato = m_filtro.contratoSel ? m_filtro.contrato : QStringLiteral("Todos os contratos");
    if (m_filtro.periodo)
        t.periodo = data1->texto() + QStringLiteral(" a ") + data2->texto();
    t.emPoder = m_filtro.emPoder;
    return t;
}

// More than a test: when there are no rows it also leaves the notice for the user. Callers answer
// true by returning false, which ends the build without a report.
bool DeliveriesInPeriodWindow::vazio()
{
    if (!m_resultado.isEmpty())
        return false;
    avisoAposMontagem(QString::fromUtf8(kSemEnvios));
    return true;
}

// With neither box ticked the result is the per-item list as queried; with only destacar ticked,
// the per-employee list; with porQuantidade ticked, the per-item list by quantity, whatever
// destacar says.
bool DeliveriesInPeriodWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    // The ranking is asked first and wins over the grouped list.
    if (porQuantidade->isChecked() || !destacar->isChecked()) {
        if (!EntregasPeriodo::porItem(build, m_filtro, &m_resultado))
            return false;
        if (vazio())
            return false;
        // Sorting has to come before relatorio is called below, since the layout receives the rows
        // as they are ordered in m_resultado.
        if (porQuantidade->isChecked())
            EntregasPeriodo::ordenaPorQuantidade(&m_resultado);
        out->push_back({EntregasPeriodo::chave(false), EntregasPeriodo::relatorio(m_resultado, textos())});
        return true;
    }
    if (!EntregasPeriodo::porEmpregado(build, m_filtro, &m_resultado))
        return false;
    if (vazio())
        return false;
    // Index 1 is "Matrícula"; anything else gives the order by name. The choice is stored only
    // once there are rows to print, so a failed or empty print leaves the order used by exports
    // unchanged.
    m_ordemEnvio = ordem->escolhido() == 1 ? EntregasPeriodo::MatriculaCodigo : EntregasPeriodo::Nome;
    EntregasPeriodo::ordenaEnvios(&m_resultado, m_ordemEnvio);
    out->push_back({EntregasPeriodo::chave(true), EntregasPeriodo::relatorioPorEmpregado(m_resultado, textos())});
    return true;
}

bool DeliveriesInPeriodWindow::montaPlanilha(ReportBuild &build, PlanilhaExport *out)
{
    // The per-item export stays in code order, ranked or not.
    const bool porEmpregado = destacar->isChecked() && !porQuantidade->isChecked();
    if (!(porEmpregado ? EntregasPeriodo::porEmpregado(build, m_filtro, &m_resultado)
                       : EntregasPeriodo::porItem(build, m_filtro, &m_resultado)))
        return false;
    if (vazio())
        return false;
    // Uses the stored order, not the option now selected. Print by "Nome", switch to "Matrícula"
    // and export, and the sheet is still ordered by name; before the first per-employee print it
    // uses the default MatriculaCodigoMotivo.
    if (porEmpregado)
        EntregasPeriodo::ordenaEnvios(&m_resultado, m_ordemEnvio);
    EntregasPeriodo::planilha(m_resultado, porEmpregado, textos(), out);
    return true;
}

} // namespace tav::stockreports
