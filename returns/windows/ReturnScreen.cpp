/*
 * Lists what employees hold and starts each kind of return from there. The matrícula field drives
 * the lists: its exit step looks the employee up, and filtro() copies the field to the session and
 * reloads the three models. The session also carries the employee, kind and chosen row to the
 * dialogs, which are given only the connection and a parent, so it has to be filled before a
 * dialog is built. After a dialog the lists are read again, either for the same employee or,
 * through reset(), for all of them.
 */
#include "returns/windows/ReturnScreen.h"

#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "returns/windows/ChosenReturnDialog.h"
#include "returns/windows/ReturnWidgets.h"
#include "returns/windows/SingleReturnDialog.h"
#include "returns/windows/TermReturnDialog.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/Helpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::returns {
namespace {
const QString kTermWindow = QStringLiteral("TForm68");

const HoldingsScreenSpec kSpec{
    .objectName = "Tdevolucao",
    .title = QStringLiteral("Devolução de itens"),
    .heading = QStringLiteral("DEVOLUÇÃO DE ITENS"),
    .headingScale = 1.4,
    .matricula = "edMatricula",
    .pickEmployee = "btEmpregado",
    .f2 = "btF2",
    .nome = "lbNome",
    .matriculaTip = QStringLiteral("Digite a Matrícula\npara poder localizar na tabela"),
    // With no name shown the caption took the row's room and pushed the field away.
    .afterNameStretch = 0,
    .codigo = "edCodigo",
    .codigoTable = QStringLiteral("itens"),
    .pickItem = "btItem",
    .itemNome = "lbItem",
    .boxes = {"cbEPI", "cbFerramentas", "cbItensDiversos"},
    .f8Caption = QStringLiteral("Devolver a selecionada - F8"),
    .f8 = "btDevolverSelecionada",
    .foto = "imFoto",
    .kindRights = true,
    .tabKeepsKind = true,
};
} // namespace

ReturnScreen::ReturnScreen(QSqlDatabase db, QWidget *parent) : HoldingsScreen(db, kSpec, parent)
{
    // The builder also keeps each model in m_models under its tab number. model(), listCount() and
    // filtro() read that array, which has no initial values, so this has to run before wire() and
    // reset().
    addLists([this](const ItemKind &k, int t) { return m_models[t] = new HoldingsModel(m_db, k, this); }, 5);
    QVBoxLayout *main = m_main;

    // The whole-holding panel.
    m_panel = new QGroupBox(QStringLiteral("INFORMAÇÃO PARA DEVOLUÇÃO"), this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    auto *pl = new QHBoxLayout(m_panel);
    auto *pf = new QVBoxLayout;
    auto *pr1 = new QHBoxLayout;
    m_panelMatricula = new QLabel(m_panel);
    m_panelNome = new QLabel(m_panel);
    pr1->addWidget(m_panelMatricula);
    pr1->addWidget(m_panelNome, 1);
    pf->addLayout(pr1);
    auto *pr2 = new QHBoxLayout;
    pr2->addWidget(new QLabel(QStringLiteral("Data"), m_panel));
    m_panelData = new QDateEdit(m_panel);
    m_panelData->setObjectName(QStringLiteral("edData"));
    m_panelData->setCalendarPopup(true);
    m_panelData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    pr2->addWidget(m_panelData);
    pr2->addWidget(new QLabel(QStringLiteral("Hora"), m_panel));
    m_panelHora = timeField(m_panel);
    m_panelHora->setObjectName(QStringLiteral("edHora"));
    pr2->addWidget(m_panelHora);
    pr2->addWidget(new QLabel(QStringLiteral("Motivo"), m_panel));
    m_panelMotivo = reasonBox(m_look.motivos(), m_panel);
    m_panelMotivo->setObjectName(QStringLiteral("cbMotivo"));
    pr2->addWidget(m_panelMotivo, 1);
    pr2->addWidget(new QLabel(QStringLiteral("Recibo"), m_panel));
    m_panelRecibo = new QLineEdit(m_panel);
    m_panelRecibo->setObjectName(QStringLiteral("edRecibo"));
    fieldrules::limitToColumn(m_panelRecibo, db, QStringLiteral("devolucao"), QStringLiteral("Recibo"));
    pr2->addWidget(m_panelRecibo);
    pf->addLayout(pr2);
    auto *notice = new QLabel(QStringLiteral("- SÓ SERÃO DEVOLVIDOS ITENS COM DATA DE ENVIO ANTERIORES\nA DATA DE DEVOLUÇÃO.\n\n"
                                             "-TODOS OS ITENS RETORNARÃO AO ESTOQUE, CASO O STATUS DO\nMESMO SEJA NÃO CONSUMÍVEL."),
                              m_panel);
    pf->addWidget(notice);
    pl->addLayout(pf, 1);
    auto *pb = new QVBoxLayout;
    auto *panelGo = new QPushButton(QStringLiteral("Devolver da matrícula"), m_panel);
    panelGo->setObjectName(QStringLiteral("btPainelDevolver"));
    auto *panelClose = new QPushButton(QStringLiteral("Fecha"), m_panel);
    panelClose->setObjectName(QStringLiteral("btPainelFecha"));
    pb->addWidget(panelGo);
    pb->addWidget(panelClose);
    pb->addStretch(1);
    pl->addLayout(pb);
    m_panel->hide();
    main->addWidget(m_panel);

    // The bottom bar.
    auto *bar = new QHBoxLayout;
    auto addButton = [&](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        bar->addWidget(b);
        return b;
    };
    QPushButton *whole = addButton(QStringLiteral("Devolver da matrícula"), "btDevolverMatricula");
    QPushButton *option = addButton(QStringLiteral("Devolver com opção"), "btDevolverOpcao");
    QPushButton *byTerm = addButton(QStringLiteral("Devolver pelo nº termo"), "btDevolverTermo");
    m_emitir = addButton(QStringLiteral("Emitir termo"), "btEmitirTermo");
    bar->addStretch(1);
    QPushButton *close = addButton(QStringLiteral("Fecha"), "btFecha");
    main->addLayout(bar);
    resize(1000, 620);

    wire([this] { devolveSelecionada(); });
    connect(whole, &QPushButton::clicked, this, &ReturnScreen::abrePainel);
    connect(panelGo, &QPushButton::clicked, this, &ReturnScreen::devolveMatricula);
    // Closing the panel also drops the chosen employee and goes back to the full lists.
    connect(panelClose, &QPushButton::clicked, this, [this] {
        m_panel->hide();
        reset();
    });
    connect(option, &QPushButton::clicked, this, &ReturnScreen::devolveComOpcao);
    connect(byTerm, &QPushButton::clicked, this, &ReturnScreen::devolvePorTermo);
    connect(m_emitir, &QPushButton::clicked, this, &ReturnScreen::emiteTermo);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    onFocus(m_panelMotivo, {}, [this] { checkReason(m_panelMotivo, m_look); });
    m_emitir->setEnabled(windowRegistry().contains(kTermWindow));
    // Comes last because it uses the tabs, the models and the fields built above; it also does the
    // first load of the lists.
    reset();
}

HoldingsModel *ReturnScreen::model(const ItemKind &kind) const { return m_models[kindTab(kind)]; }
qint64 ReturnScreen::listCount(int tab) const { return m_models[tab]->total(); }
QString ReturnScreen::codigoAt(const ItemKind &kind, int row) const { return model(kind)->at(row).row.codigo; }

void ReturnScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Asked again at each show, since the window may have been registered after this screen was
    // built.
    m_emitir->setEnabled(windowRegistry().contains(kTermWindow));
    if (!m_firstShow.once())
        return;
    m_matricula->setFocus();
}

void ReturnScreen::closeEvent(QCloseEvent *e)
{
    reenableReports();
    QWidget::closeEvent(e);
}

void ReturnScreen::filtro()
{
    // The field is the source here and the session follows it, so a caller that wants another
    // employee must set the field first; a value put only in the session would be overwritten.
    session().MatriculaAtual = m_matricula->text();
    for (HoldingsModel *m : m_models)
        m->reload(session().MatriculaAtual);
    // After the reloads, so that the captions count the new lists.
    setTabCaptions(true);
}

void ReturnScreen::reset()
{
    showEmployee(std::nullopt);
    // Going back to the first tab would otherwise emit currentChanged and run the tab's step in
    // the middle of the reset. The blocker lasts to the end of the method, so it covers the reload
    // too.
    const QSignalBlocker b(m_tabs);
    m_tabs->setCurrentIndex(0);
    m_matricula->setText(kTodos);
    m_linhaSelecionada = false;
    filtro();
}

void ReturnScreen::entradaEmpregado()
{
    showEmployee(std::nullopt);
    const QString m = NormalizaMatricula(m_matricula->text());
    m_matricula->setText(m);
    // An employee that is found puts the matrícula as the lookup returns it into field and
    // session. One that is not found turns both back to kTodos, so the lists then show all
    // employees instead of coming up empty.
    const auto e = m_look.empregado(m);
    if (e) {
        session().MatriculaAtual = e->matricula;
        m_matricula->setText(e->matricula);
        showEmployee(e);
    } else {
        session().MatriculaAtual = kTodos;
        m_matricula->setText(kTodos);
    }
    filtro();
}

void ReturnScreen::filtroItem()
{
    const ItemKind &k = currentKind();
    session().TipoItemAtual = k.word;
    session().MatriculaAtual = m_matricula->text();
    m_linhaSelecionada = false;
    // Pads with zeros on the left to eight characters: "123" becomes "00000123". A longer code is
    // left whole, as rightJustified does not cut by default.
    m_codigoFiltro = m_codigo->text().trimmed().rightJustified(8, QLatin1Char('0'));
    m_codigo->setText(m_codigoFiltro);
    if (const auto item = m_look.item(k, m_codigoFiltro)) {
        m_itemNome->setText(item->nome);
        if (session().MatriculaAtual != kTodos) {
            // The query finds the holding and its contador then finds the row in the list. A
            // negative row means the list has none for it, and nothing is selected.
            if (const auto first = HoldingsQuery(m_db).first(k, session().MatriculaAtual, m_codigoFiltro)) {
                const int row = model(k)->rowOf(first->row.contador);
                if (row >= 0) {
                    grid(k)->selectRow(row);
                    grid(k)->scrollTo(model(k)->index(row, 0));
                    m_linhaSelecionada = true;
                }
            }
        }
    }
    // Replaces even a name set above: the text speaks of a row being selected, not of the code
    // existing. With kTodos in the field no row is searched for, so this line runs then too.
    if (!m_linhaSelecionada)
        m_itemNome->setText(QStringLiteral("Item não encontrado "));
}

void ReturnScreen::selecionaLinha(const ItemKind &k, int row, bool doubleClick)
{
    HoldingsModel *m = model(k);
    if (row < 0 || row >= m->rowCount())
        return;
    // A copy, not a reference: on a double click entradaEmpregado() reloads the model, and h is
    // still needed afterwards to find the row again.
    const HoldingRow h = m->at(row);
    if (grid(k)->currentIndex().row() != row)
        grid(k)->selectRow(row);
    session().MatriculaAtual = h.row.matricula;
    m_matricula->setText(h.row.matricula);
    const auto e = m_look.empregado(h.row.matricula);
    showEmployee(e);
    // An unknown employee would make entradaEmpregado() fall back to kTodos, so a double click
    // stops here; a single click goes on and fills the item fields.
    if (doubleClick && !e)
        return;
    m_codigo->setText(h.row.codigo);
    m_itemNome->setText(h.nomeItem);
    m_kinds->set(k);
    session().TipoItemAtual = k.word;
    m_linhaSelecionada = true;
    if (doubleClick) {
        // Narrows the lists to this employee, which moves the rows: what was row 57 among all
        // employees may now be row 2. Hence the search by contador, and the flag goes off when the
        // holding is no longer listed.
        entradaEmpregado();
        // The same row again in the employee's own list.
        const int again = m->rowOf(h.row.contador);
        if (again >= 0)
            grid(k)->selectRow(again);
        m_linhaSelecionada = again >= 0;
    }
}

bool ReturnScreen::kindAllowed()
{
    // No kind chosen is refused just like a kind without rights. Callers rely on this: after a
    // true answer m_kinds->current() is not null.
    const ItemKind *k = m_kinds->current();
    if (k && KindBoxes::allowed(*k))
        return true;
    warn(QStringLiteral("Usuário sem permissão para devolver este tipo de item."));
    return false;
}

void ReturnScreen::devolveSelecionada()
{
    const ItemKind &k = currentKind();
    if (!employeeChosen(k))
        return;
    const QModelIndex cur = grid(k)->currentIndex();
    // Both tests are needed: filtroItem() clears the flag but leaves the grid's current index, so
    // a valid index alone may be a row from an earlier choice.
    if (!m_linhaSelecionada || !cur.isValid()) {
        warn(QStringLiteral("Entrega do item não encontrado!"));
        return;
    }
    if (!kindAllowed())
        return;
    handOver(model(k)->at(cur.row()).row, k, true);
    {
        SingleReturnDialog dlg(m_db, this);
        // A dialog that is not ready is never run, but the lists are still reloaded below. That
        // uses filtro() and not reset(), so the employee stays chosen for the next return.
        if (dlg.ready())
            runDialog(dlg);
    }
    filtro();
}

void ReturnScreen::abrePainel()
{
    m_panelMotivo->setCurrentText(QStringLiteral("NORMAL"));
    // The panel returns everything of one employee, so it does not open while the session stands
    // for all of them.
    if (session().MatriculaAtual == kTodos) {
        warn(QStringLiteral("Selecione a matrícula para a devolução"));
        return;
    }
    m_matricula->setText(session().MatriculaAtual);
    const auto e = m_look.empregado(session().MatriculaAtual);
    showEmployee(e);
    m_panelMatricula->setText(session().MatriculaAtual);
    m_panelNome->setText(e ? e->nome : QString());
    m_panelData->setDate(today());
    m_panelHora->setText(now().time().toString(QStringLiteral("hh:mm")));
    m_panel->show();
    m_panelMotivo->setFocus();
}

void ReturnScreen::devolveMatricula()
{
    const ItemKind &k = currentKind();
    session().TipoItemAtual = k.word;
    if (!kindAllowed())
        return;
    // Looked up again rather than taken from the panel's labels: the request and the question need
    // the employee's record, and the return stops if it is not found.
    const auto e = m_look.empregado(session().MatriculaAtual);
    if (!e) {
        warn(QStringLiteral("Empregado não cadastrado!"));
        return;
    }
    if (m_panelMotivo->currentText().isEmpty()) {
        warn(ReturnRecorder::motivoVazio(false));
        return;
    }
    if (ask(ReturnRecorder::confirmaTexto(k, e->nome))) {
        MultiRequest rq;
        // The request holds a pointer to the kind, so k has to stay valid until devolveVarios() is
        // done.
        rq.kind = &k;
        rq.matricula = e->matricula;
        rq.usuario = session().UsuarioAtual;
        rq.data = m_panelData->date();
        rq.hora = m_panelHora->text();
        rq.motivo = m_panelMotivo->currentText();
        rq.reciboD = m_panelRecibo->text();
        const Outcome o = ReturnRecorder(m_db).devolveVarios(rq);
        present(o);
        // Only a refusal keeps the panel and its entries for another try. Any other outcome, once
        // presented, goes on to close the panel and reset the screen.
        if (!o.ok && o.refused)
            return; // the panel stays open, as for the checks above
    } else {
        // Answering no reports a count of zero and then also closes the panel and resets.
        info(ReturnRecorder::contagemTexto(k, 0));
    }
    m_panel->hide();
    session().MatriculaAtual = kTodos;
    m_matricula->setText(kTodos);
    reset();
}

void ReturnScreen::devolveComOpcao()
{
    if (session().MatriculaAtual == kTodos) {
        warn(QStringLiteral("Selecione a matrícula para a devolução"));
        return;
    }
    if (!kindAllowed())
        return;
    // The pointer can be used without a test because kindAllowed() has just ruled out null.
    session().TipoItemAtual = m_kinds->current()->word;
    session().MatriculaAtual = m_matricula->text();
    {
        ChosenReturnDialog dlg(m_db, this);
        runDialog(dlg);
    }
    reset();
}

void ReturnScreen::devolvePorTermo()
{
    // Running the field's exit step on kTodos keeps an employee picked earlier from staying in the
    // session when the dialog opens.
    m_matricula->setText(kTodos);
    entradaEmpregado();
    {
        TermReturnDialog dlg(m_db, this);
        runDialog(dlg);
    }
    reset();
}

void ReturnScreen::emiteTermo()
{
    m_matricula->setText(kTodos);
    entradaEmpregado();
    // Opened by its registered name, so this file needs no header of that window; the button is
    // enabled only when the registry has it.
    runRegistered(kTermWindow, this);
    reset();
}

} // namespace tav::returns
