/*
 * Shows what one employee holds, in three tabs, and prints it as a check-list or a plain list.
 * Leaving the number field looks the employee up; a found one sets m_empregado, filtra loads
 * m_listas, ordena sorts them and mostra fills the grids. The prints start from m_listas and
 * m_empregado and not from the field's text. The index 0, 1, 2 for EPIs, tools and miscellaneous
 * items ties together the radios, tabs, models, grids and lists. The term text has its own panel,
 * whose edit is saved when the panel or the window closes.
 */
#include "reports/custody/employee/CheckListWindow.h"

#include "data/Db.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "reports/custody/employee/EmployeeWindowParts.h"
#include "reports/custody/employee/RowsModel.h"
#include "shell/reporting/ReportHeader.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav::custody {
namespace {

using C = RowsColumn;

const char *const kAbas[3] = {"EPI´s", "Ferramentas", "Itens diversos"};

// The columns name their fields, so their order is free of the order in linhas. CA appears for
// EPIs alone, and miscellaneous items show Vida Útil before Tempo where the others show it after.
QVector<RowsColumn> colunas(int kind)
{
    QVector<RowsColumn> c{{QStringLiteral("Data"), QStringLiteral("Data"), C::Data},
                          {QStringLiteral("Hora"), QStringLiteral("Hora"), C::Hora},
                          {QStringLiteral("Código"), QStringLiteral("Codigo")},
                          {QStringLiteral("Descrição"), QStringLiteral("Descricao")},
                          {QStringLiteral("Qtdade"), QStringLiteral("Quantidade"), C::Numero},
                          {QStringLiteral("Unid"), QStringLiteral("Unidade")}};
    if (kind == 0)
        c << C{QStringLiteral("CA"), QStringLiteral("CA")};
    c << C{QStringLiteral("Patrimônio"), QStringLiteral("Patrimonio")};
    if (kind == 2)
        c << C{QStringLiteral("Vida Útil"), QStringLiteral("VidaUtil"), C::Numero}
          << C{QStringLiteral("Tempo"), QStringLiteral("Tempo"), C::Numero};
    else
        c << C{QStringLiteral("Tempo"), QStringLiteral("Tempo"), C::Numero}
          << C{QStringLiteral("Vida Útil"), QStringLiteral("VidaUtil"), C::Numero};
    c << C{QStringLiteral("Dt Troca"), QStringLiteral("DtTroca"), C::Data}
      << C{QStringLiteral("Nº Resp"), QStringLiteral("Termo"), C::Numero}
      << C{QStringLiteral("Motivo"), QStringLiteral("Motivo")}
      << C{QStringLiteral("Uso"), QStringLiteral("Uso")};
    return c;
}

// The three kinds share these 14 fields; one that a grid does not show, such as CA outside EPIs,
// is still filled. Each value has to stand at the place of its name in campos.
reporting::Linhas linhas(const QVector<deliveries::HeldItem> &rows, const QDate &today)
{
    reporting::Linhas l;
    l.campos = {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Codigo"), QStringLiteral("Descricao"),
                QStringLiteral("Quantidade"), QStringLiteral("Unidade"), QStringLiteral("CA"), QStringLiteral("Patrimonio"),
                QStringLiteral("Tempo"), QStringLiteral("VidaUtil"), QStringLiteral("DtTroca"), QStringLiteral("Termo"),
                QStringLiteral("Motivo"), QStringLiteral("Uso")};
    for (const deliveries::HeldItem &h : rows) {
        // The exchange date can come back invalid; it then goes into the row as an empty variant
        // and not as an invalid date.
        const QDate troca = CheckList::dtTroca(h.data, h.vidaUtil);
        l.linhas << report::Values{h.data, h.hora, h.codigo, h.nome, h.quantidade, h.unidade, h.ca, h.patrimonio,
                                   CheckList::tempo(today, h.data), h.vidaUtil, troca.isValid() ? QVariant(troca) : QVariant(),
                                   h.numeroResp, h.motivo, h.uso};
    }
    return l;
}

QRadioButton *radio(const QString &text, QWidget *parent, QButtonGroup *g, int id, QLayout *l)
{
    auto *r = new QRadioButton(text, parent);
    // The id is the index of the button in its array; for the kinds it is also the index of the
    // tab to show.
    g->addButton(r, id);
    l->addWidget(r);
    return r;
}

} // namespace

CheckListWindow::CheckListWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(std::move(db))
{
    QFont bold;
    auto *layout = faixaDaJanela(this, QStringLiteral("TForm52"),
                                 QStringLiteral("Check-list de ferramentas, EPIs e itens diversos em poder dos empregados"),
                                 QStringLiteral("Check-list de ferramentas, EPI´s e itens diversos em poder dos empregados"),
                                 &bold);

    auto *top = new QHBoxLayout;
    auto *emp = new QGridLayout;
    emp->addWidget(new QLabel(QStringLiteral("Matrícula"), this), 0, 0);
    m_matricula = new QLineEdit(this);
    m_matricula->setObjectName(QStringLiteral("Edit1"));
    // Five typed characters; the picker may put a longer number here.
    m_matricula->setMaxLength(8);
    m_matricula->setValidator(nullptr);
    emp->addWidget(m_matricula, 1, 0);
    m_pick = new QToolButton(this);
    m_pick->setObjectName(QStringLiteral("SpeedButton1"));
    m_pick->setText(QStringLiteral("..."));
    emp->addWidget(m_pick, 1, 1);
    m_nome = new QLabel(this);
    m_nome->setFont(bold);
    m_nome->hide();
    emp->addWidget(m_nome, 2, 0, 1, 3);
    // The number right under its caption; the room the boxes beside leave stays below.
    emp->setRowStretch(3, 1);
    top->addLayout(emp);
    m_foto = new QLabel(this);
    m_foto->setObjectName(QStringLiteral("Foto"));
    m_foto->setFixedSize(90, 110);
    m_foto->setScaledContents(true);
    m_foto->hide();
    top->addWidget(m_foto);

    auto *tipoBox = new QGroupBox(QStringLiteral("Para o relatório utilizar ?"), this);
    tipoBox->setObjectName(QStringLiteral("RadioGroup1"));
    auto *tl = new QVBoxLayout(tipoBox);
    auto *tipos = new QButtonGroup(this);
    const char *const tiposTexto[3] = {"EPIs", "Ferramentas", "Itens diversos"};
    for (int i = 0; i < 3; ++i)
        m_tipos[i] = radio(QString::fromUtf8(tiposTexto[i]), tipoBox, tipos, i, tl);
    m_tipos[0]->setChecked(true);
    top->addWidget(tipoBox);
    auto *ordemBox = new QGroupBox(QStringLiteral("Ordenação"), this);
    ordemBox->setObjectName(QStringLiteral("RadioGroup2"));
    auto *ol = new QVBoxLayout(ordemBox);
    auto *ordens = new QButtonGroup(this);
    const char *const ordensTexto[4] = {"Data da entrega", "Código do item", "Nome do item", "Patrimônio"};
    for (int i = 0; i < 4; ++i)
        m_ordens[i] = radio(QString::fromUtf8(ordensTexto[i]), ordemBox, ordens, i, ol);
    m_ordens[0]->setChecked(true);
    top->addWidget(ordemBox);
    auto *botoes = new QVBoxLayout;
    m_incluiTermo = new QCheckBox(QStringLiteral("Incluir termo no check list ?"), this);
    m_incluiTermo->setObjectName(QStringLiteral("CheckBox2"));
    botoes->addWidget(m_incluiTermo);
    auto *bNovo = new QPushButton(QStringLiteral("Novo"), this);
    bNovo->setObjectName(QStringLiteral("sButton1"));
    auto *bCheck = new QPushButton(QStringLiteral("Imprimir\nCheck List"), this);
    bCheck->setObjectName(QStringLiteral("sButton2"));
    auto *bRel = new QPushButton(QStringLiteral("Imprimir\nRelação"), this);
    bRel->setObjectName(QStringLiteral("sButton4"));
    auto *bT = new QToolButton(this);
    bT->setObjectName(QStringLiteral("SpeedButton11"));
    bT->setText(QStringLiteral("T"));
    auto *bFecha = new QPushButton(QStringLiteral("Fecha"), this);
    bFecha->setObjectName(QStringLiteral("sButton3"));
    auto *bl = new QHBoxLayout;
    for (QPushButton *b : {bNovo, bCheck, bRel, bFecha}) {
        // In a QDialog, Enter presses an auto-default button; switched off, Enter in the number
        // field ends the edit and starts no print.
        b->setAutoDefault(false);
        grid::fitSmallButton(b);
        bl->addWidget(b);
    }
    bl->addWidget(bT);
    botoes->addLayout(bl);
    top->addLayout(botoes);
    layout->addLayout(top);

    m_tabs = new QTabWidget(this);
    for (int i = 0; i < 3; ++i) {
        m_models[i] = new RowsModel(colunas(i), this);
        m_grids[i] = gradeDeLinhas(m_models[i], 3, this);
        m_tabs->addTab(m_grids[i], QString::fromUtf8(kAbas[i]));
    }
    layout->addWidget(m_tabs, 1);

    // The term panel, over the other controls.
    m_painel = new QFrame(this);
    m_painel->setObjectName(QStringLiteral("SMFramePanel2"));
    m_painel->setFrameShape(QFrame::Box);
    m_painel->setAutoFillBackground(true);
    // The panel stands outside the window's layouts, at a fixed place and size, so opening it
    // moves no other control.
    m_painel->setGeometry(224, 160, 489, 361);
    auto *pl = new QVBoxLayout(m_painel);
    auto *ph = new QHBoxLayout;
    auto *pt = new QLabel(QStringLiteral("Termos para sair no check list"), m_painel);
    pt->setFont(bold);
    ph->addWidget(pt, 1);
    auto *pClose = new QToolButton(m_painel);
    pClose->setObjectName(QStringLiteral("fechaPainel"));
    pClose->setText(QStringLiteral("X"));
    ph->addWidget(pClose);
    pl->addLayout(ph);
    m_termo = new QPlainTextEdit(m_painel);
    m_termo->setObjectName(QStringLiteral("memoTermo"));
    m_termo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pl->addWidget(m_termo, 1);
    auto *pFechar = new QPushButton(QStringLiteral("Fechar"), m_painel);
    pFechar->setObjectName(QStringLiteral("sButton14"));
    pFechar->setAutoDefault(false);
    pl->addWidget(pFechar, 0, Qt::AlignRight);
    m_painel->hide();

    // Only five characters are typed; a longer text already there (the padded number,
    // the picker's) is never cut, it only gets shorter.
    connect(m_matricula, &QLineEdit::textChanged, this, [this] {
        // The field's own text: the signal of an edit put back below still carries it.
        const QString t = m_matricula->text();
        if (t == m_matriculaAgora)
            return;
        // The text before the last change is kept as well: the handler below may run before or
        // after this one, and it needs the text the edit started from.
        m_matriculaAntes = m_matriculaAgora;
        m_matriculaAgora = t;
    });
    connect(m_matricula, &QLineEdit::textEdited, this, [this](const QString &t) {
        // If m_matriculaAgora already equals t, the change has been recorded and the earlier text
        // is in m_matriculaAntes; otherwise m_matriculaAgora still holds it.
        const QString antes = m_matriculaAgora == t ? m_matriculaAntes : m_matriculaAgora;
        if (t.size() > 5 && t.size() > antes.size()) {
            // Moves the cursor back by the characters that are dropped. Typing 9 after the 2 in
            // 12345 gives 129345 with the cursor at 3; one character is over, so 12345 returns
            // with the cursor at 2. Pasting 4567 after 123 gives 1234567, which is cut to 12345,
            // and the cursor goes from 7 to 5.
            const int cursor = m_matricula->cursorPosition() - int(t.size() - qMax<qsizetype>(antes.size(), 5));
            m_matricula->setText(antes.size() >= 5 ? antes : t.left(5));
            m_matricula->setCursorPosition(qBound(0, cursor, int(m_matricula->text().size())));
        }
    });
    // Runs on Enter and when the field loses the focus; a number set by code does not raise it.
    connect(m_matricula, &QLineEdit::editingFinished, this, &CheckListWindow::saiMatricula);
    connect(m_pick, &QToolButton::clicked, this, &CheckListWindow::pesquisa);
    // The radio moves the tab, but a tab chosen by hand leaves the radio alone, and the prints
    // follow the radio.
    connect(tipos, &QButtonGroup::idClicked, this, [this](int id) { m_tabs->setCurrentIndex(id); });
    connect(ordens, &QButtonGroup::idClicked, this, &CheckListWindow::ordena);
    connect(bNovo, &QPushButton::clicked, this, &CheckListWindow::novo);
    connect(bCheck, &QPushButton::clicked, this, &CheckListWindow::imprimeCheckList);
    connect(bRel, &QPushButton::clicked, this, &CheckListWindow::imprimeRelacao);
    connect(bT, &QToolButton::clicked, this, &CheckListWindow::abreTermo);
    connect(pFechar, &QPushButton::clicked, this, &CheckListWindow::fechaTermo);
    connect(pClose, &QToolButton::clicked, this, &CheckListWindow::fechaTermo);
    connect(bFecha, &QPushButton::clicked, this, &QDialog::close);
    resize(1000, 640);
    mostra();
}

void CheckListWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_firstShow.once()) {
        // The padded number stays readable whole when the photo and the name take
        // room beside it; measured once the skin's margins are known.
        QStyleOptionFrame o;
        o.initFrom(m_matricula);
        o.lineWidth = m_matricula->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, m_matricula);
        const QFontMetrics fm(m_matricula->font());
        const QMargins tm = m_matricula->textMargins();
        // Room for eight zeros, the longest number the field takes, plus a few pixels of slack;
        // the style then adds its frame.
        const QSize text(fm.horizontalAdvance(QStringLiteral("00000000")) + 4 + tm.left() + tm.right() + 2,
                         fm.height());
        m_matricula->setMinimumWidth(
            m_matricula->style()->sizeFromContents(QStyle::CT_LineEdit, &o, text, m_matricula).width());
        // The row's layout keeps the one-line height it measured before the skin's
        // margins: the two-line print captions ask for their own.
        for (QPushButton *b : findChildren<QPushButton *>())
            if (b->text().contains(QLatin1Char('\n')))
                b->setMinimumHeight(b->sizeHint().height());
        m_matricula->setFocus();
    }
}

void CheckListWindow::closeEvent(QCloseEvent *e)
{
    // An edit of the term left open is saved, as "Fechar" would.
    if (m_termoAberto)
        fechaTermo();
    QDialog::closeEvent(e);
}

// Esc reaches a dialog here, and closing the window can pass through closeEvent and reject both.
// The flag that fechaTermo clears makes the second call do nothing, so the term is saved once.
void CheckListWindow::reject()
{
    if (m_termoAberto)
        fechaTermo();
    QDialog::reject();
}

int CheckListWindow::kindEscolhido() const
{
    for (int i = 0; i < 3; ++i)
        if (m_tipos[i]->isChecked())
            return i;
    return 0;
}

void CheckListWindow::mostra()
{
    // One date serves the three lists, so Tempo is counted from the same day even around midnight.
    const QDate today = Clock::current().today();
    for (int i = 0; i < 3; ++i) {
        m_models[i]->setRows(linhas(m_listas.of(i), today));
        grid::refit(m_grids[i]);
        grid::widenToFit(this, m_grids[i]); // all columns seen when the screen has room
        m_tabs->setTabText(i, QString::fromUtf8(kAbas[i]) + QStringLiteral(" (") + QString::number(m_listas.of(i).size())
                                  + QChar(')'));
    }
}

void CheckListWindow::saiMatricula()
{
    QString m;
    QSqlError err;
    const CheckEmployee e = leEmpregado(m_db, m_matricula, m_foto, &m, &err);
    // Unknown: the lists keep what they held, and so do the prints.
    if (confereEmpregado(err, e.found, m_nome) != Leitura::Encontrado)
        return;
    mostraEmpregado(e, m_nome, m_foto);
    // filtra loads the lists by m_empregado, so it is set before the call.
    m_empregado = m;
    filtra();
}

void CheckListWindow::pesquisa()
{
    escolheEmpregado(m_db, this, m_matricula);
    // Putting a number in the field by code raises no editingFinished, so the lookup is called
    // directly.
    saiMatricula();
}

bool CheckListWindow::filtra()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Loaded into a local set, so a failed read leaves m_listas and the grids as they were.
    CheckLists l;
    QSqlError err;
    const bool ok = CheckList::carrega(m_db, m_empregado, &l, &err);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        error(db::errorText(err));
        return false;
    }
    m_listas = l;
    // The order chosen on screen applies to the new lists too, and ordena ends in mostra, which
    // shows them.
    ordena();
    return true;
}

// Sorts the three lists in place, not just the one on view. The prints copy these lists, so they
// start from the order seen in the grid.
void CheckListWindow::ordena()
{
    Ordem o = Ordem::Data;
    if (m_ordens[1]->isChecked())
        o = Ordem::Codigo;
    else if (m_ordens[2]->isChecked())
        o = Ordem::Nome;
    else if (m_ordens[3]->isChecked())
        o = Ordem::Patrimonio;
    for (int i = 0; i < 3; ++i)
        CheckList::ordena(&m_listas.of(i), o);
    mostra();
}

void CheckListWindow::novo()
{
    m_foto->hide();
    m_nome->clear();
    m_nome->hide();
    m_matricula->clear();
    // With the lists empty, a print answers with the kind's empty message until another employee
    // is found.
    m_listas = CheckLists();
    m_empregado.clear();
    mostra();
    m_matricula->setFocus();
}

// Both prints take this path and differ in the name, the title, the makers and the builder called
// at the end. Nothing is read when the chosen list is empty. True means that the data were read
// and the preview was called, not that something was printed.
bool CheckListWindow::imprime(bool checkList)
{
    const int kind = kindEscolhido();
    if (m_listas.of(kind).isEmpty()) {
        info(CheckList::mensagemVazia(kind));
        return false;
    }
    CheckList::Dados d;
    d.kind = kind;
    d.rows = m_listas.of(kind);
    d.incluiTermo = m_incluiTermo->isChecked();
    d.hoje = Clock::current().today();
    QSqlError err;
    {
        // The employee whose lists are shown, the company, the term and the makers
        // read together.
        db::ReadSnapshot snap(m_db);
        // The enclosing block ends the snapshot before a message or the preview opens, so it is
        // not held while the user looks at the screen.
        d.empregado = CheckList::empregado(m_db, m_empregado, &err);
        // The reads share err: after the first failure the others are skipped, and that first
        // error is the one shown.
        if (!err.isValid())
            d.empresa = CheckList::empresa(m_db, &err);
        if (!err.isValid() && d.incluiTermo)
            d.termo = CheckList::termo(m_db, &err);
        // The makers are read for the plain list of EPIs alone, not for a check-list or the other
        // kinds.
        if (!err.isValid() && !checkList && kind == 0)
            CheckList::fabricantes(m_db, d.rows, &d.fabricantes, &err);
    }
    if (err.isValid()) {
        error(db::errorText(err));
        return false;
    }
    reporting::ReportKey key;
    key.numero = 52;
    key.nome = checkList ? CheckList::nomeCheckList(kind) : CheckList::nomeRelacao(kind);
    key.tituloPadrao = checkList ? CheckList::tituloCheckList(kind) : CheckList::tituloRelacao(kind);
    reporting::previewRelatorio(m_db, session(), key, checkList ? CheckList::checkList(d) : CheckList::relacao(d), this,
                                reporting::FonteLogo::Empresa);
    return true;
}

bool CheckListWindow::imprimeCheckList()
{
    return imprime(true);
}

bool CheckListWindow::imprimeRelacao()
{
    return imprime(false);
}

void CheckListWindow::abreTermo()
{
    QSqlError err;
    const QString t = CheckList::termo(m_db, &err);
    // A failed read leaves the panel closed and m_termoAberto false, so closing the window cannot
    // save a blank over the stored term.
    if (err.isValid()) {
        error(db::errorText(err));
        return;
    }
    m_termo->setPlainText(t);
    m_termoAberto = true;
    m_painel->show();
    m_painel->raise();
    m_termo->setFocus();
}

bool CheckListWindow::fechaTermo()
{
    if (!m_termoAberto)
        return true;
    // Cleared before saving, so a close that arrives meanwhile does not save a second time.
    m_termoAberto = false;
    // A failure is ignored, as the panel always closed.
    const bool ok = CheckList::gravaTermo(m_db, m_termo->toPlainText());
    m_painel->hide();
    return ok;
}

CheckListWindow::~CheckListWindow()
{
    // The QWidget base deletes the child widgets after this class's own members are gone; the call
    // is made here, while the members still exist.
    desligaFilhos(this);
}

} // namespace tav::custody
