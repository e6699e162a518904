#include "returns/windows/ReturnScreen.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "returns/windows/ChosenReturnDialog.h"
#include "returns/windows/ReturnWidgets.h"
#include "returns/windows/SingleReturnDialog.h"
#include "returns/windows/TermReturnDialog.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/Biometric.h"
#include "shell/helpers/Helpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::returns {
namespace {
int indexOf(const ItemKind &k) { return k.letter == QLatin1Char('E') ? 0 : k.letter == QLatin1Char('F') ? 1 : 2; }
const ItemKind &kindAt(int tab) { return tab == 0 ? itemkind::epis() : tab == 1 ? itemkind::tools() : itemkind::miscellaneous(); }
const QString kTermWindow = QStringLiteral("TForm68");
} // namespace

ReturnScreen::ReturnScreen(QSqlDatabase db, QWidget *parent) : QWidget(parent), m_db(db), m_look(db)
{
    setObjectName(QStringLiteral("Tdevolucao"));
    setWindowTitle(QStringLiteral("Devolução de itens"));
    auto *main = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("DEVOLUÇÃO DE ITENS"), this);
    QFont hf = header->font();
    hf.setPointSizeF(hf.pointSizeF() * 1.4);
    hf.setBold(true);
    header->setFont(hf);
    header->setAlignment(Qt::AlignCenter);
    main->addWidget(header);

    // Employee and item.
    auto *top = new QHBoxLayout;
    auto *fields = new QVBoxLayout;
    auto *empRow = new QHBoxLayout;
    empRow->addWidget(new QLabel(QStringLiteral("Matrícula - F3"), this));
    m_matricula = new QLineEdit(this);
    m_matricula->setObjectName(QStringLiteral("edMatricula"));
    fieldrules::limitToColumn(m_matricula, db, QStringLiteral("empregados"), QStringLiteral("Matricula"));
    m_matricula->setToolTip(QStringLiteral("Digite a Matrícula\npara poder localizar na tabela"));
    m_matricula->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    empRow->addWidget(m_matricula);
    auto *pickEmp = new QPushButton(QStringLiteral("..."), this);
    pickEmp->setObjectName(QStringLiteral("btEmpregado"));
    grid::fitSmallButton(pickEmp);
    empRow->addWidget(pickEmp);
    m_f2 = new QPushButton(QStringLiteral("F2"), this);
    m_f2->setObjectName(QStringLiteral("btF2"));
    grid::fitSmallButton(m_f2);
    m_f2->setVisible(session().leitorBiometrico());
    empRow->addWidget(m_f2);
    m_nome = new QLabel(this);
    m_nome->setObjectName(QStringLiteral("lbNome"));
    empRow->addWidget(m_nome, 1);
    // With no name shown the caption took the row's room and pushed the field away.
    empRow->addStretch(0);
    fields->addLayout(empRow);
    auto *itemRow = new QHBoxLayout;
    itemRow->addWidget(new QLabel(QStringLiteral("Código - F4"), this));
    m_codigo = new QLineEdit(this);
    m_codigo->setObjectName(QStringLiteral("edCodigo"));
    fieldrules::limitToColumn(m_codigo, db, QStringLiteral("itens"), QStringLiteral("Codigo"));
    m_codigo->setMaximumWidth(m_matricula->maximumWidth());
    itemRow->addWidget(m_codigo);
    auto *pickItem = new QPushButton(QStringLiteral("..."), this);
    pickItem->setObjectName(QStringLiteral("btItem"));
    grid::fitSmallButton(pickItem);
    itemRow->addWidget(pickItem);
    m_itemNome = new QLabel(this);
    m_itemNome->setObjectName(QStringLiteral("lbItem"));
    itemRow->addWidget(m_itemNome, 1);
    fields->addLayout(itemRow);
    auto *kindRow = new QHBoxLayout;
    m_boxes[1] = new QCheckBox(QStringLiteral("EPI - F5"), this);
    m_boxes[0] = new QCheckBox(QStringLiteral("Ferramentas - F6"), this);
    m_boxes[2] = new QCheckBox(QStringLiteral("Itens diversos - F7"), this);
    m_boxes[1]->setObjectName(QStringLiteral("cbEPI"));
    m_boxes[0]->setObjectName(QStringLiteral("cbFerramentas"));
    m_boxes[2]->setObjectName(QStringLiteral("cbItensDiversos"));
    for (int i : {1, 0, 2})
        kindRow->addWidget(m_boxes[i]);
    kindRow->addStretch(1);
    m_f8 = new QPushButton(QStringLiteral("Devolver a selecionada - F8"), this);
    m_f8->setObjectName(QStringLiteral("btDevolverSelecionada"));
    kindRow->addWidget(m_f8);
    fields->addLayout(kindRow);
    top->addLayout(fields, 1);
    m_foto = new QLabel(this);
    m_foto->setObjectName(QStringLiteral("imFoto"));
    m_foto->setFixedSize(72, 84);
    m_foto->hide();
    top->addWidget(m_foto);
    main->addLayout(top);
    m_kinds = new KindBoxes(m_boxes[0], m_boxes[1], m_boxes[2], true, this);
    m_kinds->set(itemkind::epis());
    m_kinds->applyRights();

    // The lists.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    for (int t = 0; t < 3; ++t) {
        const ItemKind &k = kindAt(t);
        auto *g = new QTableView(this);
        g->setObjectName(t == 0 ? QStringLiteral("DBGrid2") : t == 1 ? QStringLiteral("DBGrid1") : QStringLiteral("DBGrid3"));
        m_models[t] = new HoldingsModel(db, k, this);
        g->setModel(m_models[t]);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        grid::apply(g, {.stretchColumn = 5});
        g->verticalHeader()->hide();
        m_grids[t] = g;
        m_tabs->addTab(g, QString());
        connect(g, &QTableView::clicked, this, [this, &k](const QModelIndex &i) { selecionaLinha(k, i.row(), false); });
        connect(g, &QTableView::doubleClicked, this, [this, &k](const QModelIndex &i) { selecionaLinha(k, i.row(), true); });
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, &k, g](const QModelIndex &i) {
                    if (i.isValid() && g->hasFocus())
                        selecionaLinha(k, i.row(), false);
                });
    }
    setTabCaptions(false);
    main->addWidget(m_tabs, 1);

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

    // Wiring.
    connect(pickEmp, &QPushButton::clicked, this, [this] {
        session().MatriculaAtual = m_matricula->text();
        pickers::chooseEmployee(m_db, this);
        if (const auto e = m_look.empregado(session().MatriculaAtual)) {
            m_matricula->setText(e->matricula);
            showEmployee(e);
            filtro();
        }
    });
    connect(pickItem, &QPushButton::clicked, this, [this] {
        const ItemKind &k = m_kinds->current() ? *m_kinds->current() : itemkind::epis();
        session().TipoItemAtual = QString(k.letter);
        session().CodigoItemAtual = m_codigo->text();
        pickers::chooseItem(m_db, QString(k.letter), m_codigo->text(), false, this);
        session().TipoItemAtual = k.word;
        if (m_look.item(k, session().CodigoItemAtual)) {
            m_codigo->setText(session().CodigoItemAtual);
            filtroItem();
        } else {
            warn(k.letter == QLatin1Char('F')   ? QStringLiteral("Código de ferramenta não encontrado")
                 : k.letter == QLatin1Char('E') ? QStringLiteral("Código de EPI não encontrado")
                                                : QStringLiteral("Código de Item não encontrado"));
        }
        filtroItem();
    });
    connect(m_matricula, &QLineEdit::editingFinished, this, [this] {
        if (m_matricula->isModified()) {
            m_matricula->setModified(false);
            entradaEmpregado();
        }
    });
    connect(m_codigo, &QLineEdit::editingFinished, this, [this] {
        if (m_codigo->isModified()) {
            m_codigo->setModified(false);
            filtroItem();
        }
    });
    connect(m_kinds, &KindBoxes::changed, this, [this](const ItemKind *k) {
        if (k)
            escolheTipo(*k);
    });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int t) {
        if (t >= 0 && m_kinds->current() != &kindAt(t))
            escolheTipo(kindAt(t));
    });
    connect(m_f2, &QPushButton::clicked, this, &ReturnScreen::leitorBiometrico);
    connect(m_f8, &QPushButton::clicked, this, &ReturnScreen::devolveSelecionada);
    connect(whole, &QPushButton::clicked, this, &ReturnScreen::abrePainel);
    connect(panelGo, &QPushButton::clicked, this, &ReturnScreen::devolveMatricula);
    connect(panelClose, &QPushButton::clicked, this, [this] {
        m_panel->hide();
        reset();
    });
    connect(option, &QPushButton::clicked, this, &ReturnScreen::devolveComOpcao);
    connect(byTerm, &QPushButton::clicked, this, &ReturnScreen::devolvePorTermo);
    connect(m_emitir, &QPushButton::clicked, this, &ReturnScreen::emiteTermo);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    onFocus(m_panelMotivo, {}, [this] {
        const QString m = m_panelMotivo->currentText();
        if (!m.isEmpty() && !m_look.motivoExiste(m)) {
            warn(QStringLiteral("Motivo não está na lista"));
            m_panelMotivo->setFocus();
        }
    });
    auto key = [this](Qt::Key k, std::function<void()> f) {
        auto *s = new QShortcut(QKeySequence(k), this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, std::move(f));
    };
    key(Qt::Key_F2, [this] {
        if (m_f2->isVisible())
            leitorBiometrico();
    });
    key(Qt::Key_F3, [this] { m_matricula->setFocus(); });
    key(Qt::Key_F4, [this] { m_codigo->setFocus(); });
    key(Qt::Key_F5, [this] { m_tabs->setCurrentIndex(0); });
    key(Qt::Key_F6, [this] { m_tabs->setCurrentIndex(1); });
    key(Qt::Key_F7, [this] { m_tabs->setCurrentIndex(2); });
    key(Qt::Key_F8, [this] { devolveSelecionada(); });
    m_emitir->setEnabled(windowRegistry().contains(kTermWindow));
    reset();
}

HoldingsModel *ReturnScreen::model(const ItemKind &kind) const { return m_models[indexOf(kind)]; }
QTableView *ReturnScreen::grid(const ItemKind &kind) const { return m_grids[indexOf(kind)]; }

void ReturnScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    m_emitir->setEnabled(windowRegistry().contains(kTermWindow));
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_matricula->setFocus();
}

void ReturnScreen::closeEvent(QCloseEvent *e)
{
    reenableReports();
    QWidget::closeEvent(e);
}

void ReturnScreen::setTabCaptions(bool withCounts)
{
    static const QString names[3] = {QStringLiteral("EPIs"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")};
    for (int t = 0; t < 3; ++t)
        m_tabs->setTabText(t, withCounts ? QStringLiteral("%1 (%2)").arg(names[t]).arg(m_models[t]->total()) : names[t]);
}

void ReturnScreen::showEmployee(const std::optional<EmployeeInfo> &e)
{
    if (!e) {
        m_nome->clear();
        m_nome->hide();
        showPhoto(m_foto, {});
        return;
    }
    m_nome->setText(e->nome);
    m_nome->show();
    showPhoto(m_foto, e->foto);
}

void ReturnScreen::filtro()
{
    session().MatriculaAtual = m_matricula->text();
    for (HoldingsModel *m : m_models)
        m->reload(session().MatriculaAtual);
    setTabCaptions(true);
}

void ReturnScreen::reset()
{
    showEmployee(std::nullopt);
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
    const ItemKind &k = m_kinds->current() ? *m_kinds->current() : itemkind::epis();
    session().TipoItemAtual = k.word;
    session().MatriculaAtual = m_matricula->text();
    m_linhaSelecionada = false;
    m_codigoFiltro = m_codigo->text().trimmed().rightJustified(8, QLatin1Char('0'));
    m_codigo->setText(m_codigoFiltro);
    if (const auto item = m_look.item(k, m_codigoFiltro)) {
        m_itemNome->setText(item->nome);
        if (session().MatriculaAtual != kTodos) {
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
    if (!m_linhaSelecionada)
        m_itemNome->setText(QStringLiteral("Item não encontrado "));
}

void ReturnScreen::escolheTipo(const ItemKind &k)
{
    m_linhaSelecionada = false;
    m_kinds->set(k);
    session().TipoItemAtual = k.word;
    {
        const QSignalBlocker b(m_tabs);
        m_tabs->setCurrentIndex(indexOf(k));
    }
    HoldingsModel *m = model(k);
    if (m->rowCount() > 0) {
        const QModelIndex cur = grid(k)->currentIndex();
        m_codigo->setText(m->at(cur.isValid() ? cur.row() : 0).row.codigo);
        filtroItem();
    }
}

void ReturnScreen::selecionaLinha(const ItemKind &k, int row, bool doubleClick)
{
    HoldingsModel *m = model(k);
    if (row < 0 || row >= m->rowCount())
        return;
    const HoldingRow h = m->at(row);
    if (grid(k)->currentIndex().row() != row)
        grid(k)->selectRow(row);
    session().MatriculaAtual = h.row.matricula;
    m_matricula->setText(h.row.matricula);
    const auto e = m_look.empregado(h.row.matricula);
    showEmployee(e);
    if (doubleClick && !e)
        return;
    m_codigo->setText(h.row.codigo);
    m_itemNome->setText(h.nomeItem);
    m_kinds->set(k);
    session().TipoItemAtual = k.word;
    m_linhaSelecionada = true;
    if (doubleClick) {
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
    const ItemKind *k = m_kinds->current();
    if (k && KindBoxes::allowed(*k))
        return true;
    warn(QStringLiteral("Usuário sem permissão para devolver este tipo de item."));
    return false;
}

void ReturnScreen::devolveSelecionada()
{
    const ItemKind &k = m_kinds->current() ? *m_kinds->current() : itemkind::epis();
    session().TipoItemAtual = k.word;
    session().MatriculaAtual = m_matricula->text();
    if (!m_look.empregado(session().MatriculaAtual)) {
        warn(QStringLiteral("Empregado não encontrado!"));
        return;
    }
    const QModelIndex cur = grid(k)->currentIndex();
    if (!m_linhaSelecionada || !cur.isValid()) {
        warn(QStringLiteral("Entrega do item não encontrado!"));
        return;
    }
    if (!kindAllowed())
        return;
    const CustodyRow r = model(k)->at(cur.row()).row;
    Session &s = session();
    s.CodigoItemAtual = r.codigo;
    EntregaSelecionada &e = s.entrega;
    e.DataEntregaAtual = r.data;
    e.PatrimonioAtual = r.patrimonio;
    e.ContratoAtual = r.contrato;
    e.HoraAtual = r.hora;
    e.ReciboAtual = r.recibo;
    e.NumeroTermoAtual = r.termo.toInt();
    e.QuantidadeAtual = r.quantidade;
    e.MotivoAtual = r.motivo;
    e.LocalAtual = r.local;
    e.ContadorAtual = r.contador;
    e.SetorAtual = k.letter == QLatin1Char('I') ? QString() : r.setor;
    e.CAAtual = k.letter == QLatin1Char('E') ? r.ca : QString();
    e.DtVenceCAAtual = k.letter == QLatin1Char('E') ? r.dtVenceCA : QDate();
    if (k.letter == QLatin1Char('I'))
        e.ContadorInsumoAtual = r.contador;
    {
        SingleReturnDialog dlg(m_db, this);
        if (dlg.ready())
            runDialog(dlg);
    }
    filtro();
}

void ReturnScreen::abrePainel()
{
    m_panelMotivo->setCurrentText(QStringLiteral("NORMAL"));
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
    const ItemKind &k = m_kinds->current() ? *m_kinds->current() : itemkind::epis();
    session().TipoItemAtual = k.word;
    if (!kindAllowed())
        return;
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
        rq.kind = &k;
        rq.matricula = e->matricula;
        rq.usuario = session().UsuarioAtual;
        rq.data = m_panelData->date();
        rq.hora = m_panelHora->text();
        rq.motivo = m_panelMotivo->currentText();
        rq.reciboD = m_panelRecibo->text();
        const Outcome o = ReturnRecorder(m_db).devolveVarios(rq);
        present(o);
        if (!o.ok && o.refused)
            return; // the panel stays open, as for the checks above
    } else {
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
    runRegistered(kTermWindow, this);
    reset();
}

void ReturnScreen::leitorBiometrico()
{
    session().MatriculaAtual = kTodos;
    m_matricula->setText(kTodos);
    showEmployee(std::nullopt);
    setTabCaptions(false);
    if (!session().leitorBiometrico())
        return;
    if (IdentificacaoBiometrica(m_db, QStringLiteral("Empregado/Empresa não cadastrado!"))) {
        m_matricula->setText(session().MatriculaAtual);
        entradaEmpregado();
    }
}

} // namespace tav::returns
