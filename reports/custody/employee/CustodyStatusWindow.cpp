/*
 * Shows the custody situation of one employee in a tab per Lista with a six-row summary, and turns
 * the ticked situations into a history for printing or a spreadsheet. The employee number travels
 * through session().MatriculaAtual: the handlers store it there, and filtra and the output methods
 * read it back. Typing, picking and reopening all end in mostraListas, which fills models and sums
 * together. For output, leFiltros reads the lists again and rewrites the history rows, and
 * montaRelatorios and montaPlanilha then work from those stored rows, not from the grids, so
 * leFiltros has to succeed first. What differs between the two kinds of window comes from the
 * StatusKind.
 */
#include "reports/custody/employee/CustodyStatusWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "platform/report/Format.h"
#include "platform/spreadsheet/XlsxWriter.h"
#include "reports/custody/employee/EmployeeWindowParts.h"
#include "reports/custody/employee/RowsModel.h"
#include "shell/helpers/FieldExit.h"
#include "shell/formats/Formats.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav::custody {
namespace {

using C = RowsColumn;

// Takes the kind as a parameter because the base class is built from this result before m_k is
// set.
reporting::ReportWindowSpec specOf(const StatusKind &k)
{
    reporting::ReportWindowSpec s;
    s.nomeDesigner = k.nomeDesigner;
    s.titulo = k.titulo;
    s.faixa = k.faixa;
    s.numero = k.kind->letter == QChar('F') ? 19 : 23;
    s.exportacao = reporting::Exportacao::Planilha;
    return s;
}

// Each entry gives the heading, the field read from the row and, where needed, the display format.
// The headings are free to change, but montaAba finds its stretch column by the field name
// "Descricao".
QVector<RowsColumn> colunas(const StatusKind &k, Lista l)
{
    const C mat{QStringLiteral("Matrícula"), QStringLiteral("Matricula")};
    const C data{QStringLiteral("Data"), QStringLiteral("Data"), C::Data};
    const C hora{QStringLiteral("Hora"), QStringLiteral("Hora"), C::Hora};
    const C cod{QStringLiteral("Código"), QStringLiteral("Codigo")};
    const C pat{QStringLiteral("Patrimônio"), QStringLiteral("Patrimonio")};
    const C desc{QStringLiteral("Descrição"), QStringLiteral("Descricao")};
    const C qtd{QStringLiteral("Qtdade"), QStringLiteral("Quantidade"), C::Numero};
    const C valor{QStringLiteral("Valor"), QStringLiteral("ValAtual"), C::Dinheiro};
    const C total{QStringLiteral("Total"), QStringLiteral("Total"), C::Numero};
    const C vale{QStringLiteral("Vale"), QStringLiteral("Vale"), C::Numero};
    const C vlVale{QStringLiteral("Vl Vale"), QStringLiteral("ValorVale"), C::Dinheiro};
    switch (l) {
    case Lista::Pendentes:
        return {mat, data, hora, cod, desc, qtd, {QStringLiteral("Motivo pendência"), QStringLiteral("Motivo")}, valor, total};
    // Both variants hold the same ten columns; the flag only moves the reason from the end to just
    // before the value.
    case Lista::ParaEnvio: {
        const C motivo{QStringLiteral("Motivo envio"), QStringLiteral("Motivo")};
        if (k.motivoAntesValor)
            return {mat, data, hora, cod, pat, desc, qtd, motivo, valor, total};
        return {mat, data, hora, cod, pat, desc, qtd, valor, total, motivo};
    }
    // The list is built in steps because the CA column is optional and must fall between the total
    // and the return date.
    case Lista::EmPoder: {
        QVector<RowsColumn> c{mat, data, hora, cod, pat, desc, {QStringLiteral("Motivo do envio"), QStringLiteral("Motivo")},
                              qtd, {QStringLiteral("Nº Termo"), QStringLiteral("Documento")},
                              {QStringLiteral("Vida Útil"), QStringLiteral("VidaUtil")}, valor, total};
        if (k.caNoPoder)
            c << C{QStringLiteral("CA"), QStringLiteral("CA")};
        c << C{QStringLiteral("Dt Devolver"), QStringLiteral("Dtdevolver"), C::Data};
        return c;
    }
    // The two returned lists share their columns, and only the one with printed terms gets a
    // document number, inserted before value and total. The heading of the number column comes
    // from the kind.
    case Lista::DevolvidasImprimir:
    case Lista::DevolvidasImpressas: {
        QVector<RowsColumn> c{{k.matriculaDevolvidas, QStringLiteral("Matricula")}, data, hora, cod, pat, desc, qtd,
                              {QStringLiteral("Motivo da devolução"), QStringLiteral("Motivo")},
                              {QStringLiteral("Qt Pend"), QStringLiteral("QtdPendente"), C::Numero}, vale, vlVale};
        if (l == Lista::DevolvidasImpressas)
            c << C{QStringLiteral("Nº Devol"), QStringLiteral("Documento")};
        c << valor << total;
        return c;
    }
    // The heading is still "Data", but the field is DataBaixa, so the shared data column cannot be
    // used here.
    case Lista::Irrecuperaveis:
        return {mat, {QStringLiteral("Data"), QStringLiteral("DataBaixa"), C::Data}, hora, cod, pat, desc, qtd, valor, total};
    case Lista::Vales:
        return {mat, data, hora, cod, desc, {QStringLiteral("Nº termo"), QStringLiteral("Documento")}, vale, vlVale};
    }
    // Reached only by a value outside the cases above; the result is then a grid without columns.
    return {};
}

// In the order of the Lista values, since the constructor titles tab i with entry i. A new list
// needs its text at the same position.
const char *const kAbas[kListas] = {"Pendentes", "Para Envio", "Em poder do empregado", "Devolvidas (imprimir termo)",
                                    "Devolvidas (termos impressos)", "Devolvidas Irrecuperáveis", "Vales"};

// Trims and fills with zeros on the left: "123" becomes "00000123" and an empty field becomes
// "00000000", which leFiltros refuses as no employee. Longer text would not be cut; the field's
// maximum length of 8 prevents it.
QString pad8(const QString &typed)
{
    return typed.trimmed().rightJustified(8, QChar('0'));
}

} // namespace

// The kind is held by reference, so it must outlive the window.
CustodyStatusWindow::CustodyStatusWindow(QSqlDatabase db, const StatusKind &kind, QWidget *parent)
    : ReportWindow(db, specOf(kind), parent), m_k(kind), m_status(kind), m_history(db)
{
    auto *layout = new QVBoxLayout(areaFiltros());
    layout->setContentsMargins(0, 0, 0, 0);

    auto *top = new QHBoxLayout;
    auto *emp = new QGroupBox(QStringLiteral("EMPREGADO"), areaFiltros());
    auto *eg = new QGridLayout(emp);
    eg->addWidget(new QLabel(QStringLiteral("Matrícula"), emp), 0, 0);
    m_matricula = new QLineEdit(emp);
    m_matricula->setObjectName(QStringLiteral("Edit1"));
    m_matricula->setMaxLength(8);
    // Showing the window sends its focus field an entering of its own while the field
    // has no focus yet: that is no entering, the lists read at opening must stay.
    helpers::onFieldEnter(m_matricula, [this] {
        if (!m_focando && m_matricula->hasFocus())
            entraMatricula();
    });
    helpers::onFieldExit(m_matricula, [this] { saiMatricula(); });
    eg->addWidget(m_matricula, 1, 0);
    m_pick = new QToolButton(emp);
    m_pick->setObjectName(QStringLiteral("SpeedButton1"));
    m_pick->setText(QStringLiteral("..."));
    eg->addWidget(m_pick, 1, 1);
    m_nome = new QLabel(emp);
    m_nome->setObjectName(QStringLiteral("nome"));
    QFont bold = m_nome->font();
    bold.setBold(true);
    m_nome->setFont(bold);
    // Its room stays when it hides, so the number field does not jump on an unknown number.
    QSizePolicy keep = m_nome->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_nome->setSizePolicy(keep);
    m_nome->hide();
    eg->addWidget(m_nome, 2, 0, 1, 3);
    eg->setColumnStretch(2, 1);
    top->addWidget(emp, 1);

    auto *resumo = new QGroupBox(QStringLiteral("Quantidades por situação"), areaFiltros());
    auto *rg = new QGridLayout(resumo);
    // Row i is the same situation in the label, the quantity, the value and the tick box;
    // mostraSomas and leFiltros rely on that shared index.
    for (int i = 0; i < 6; ++i) {
        rg->addWidget(new QLabel(m_k.resumo[i], resumo), i, 0);
        m_qty[i] = new QLabel(QStringLiteral("0"), resumo);
        m_qty[i]->setObjectName(QStringLiteral("qtd%1").arg(i + 1));
        m_qty[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_val[i] = new QLabel(QStringLiteral("0.00"), resumo);
        m_val[i]->setObjectName(QStringLiteral("valor%1").arg(i + 1));
        m_val[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for the largest sums, so a new figure never shows cut.
        m_qty[i]->setMinimumWidth(m_qty[i]->fontMetrics().horizontalAdvance(QStringLiteral("999,999,999")));
        m_val[i]->setMinimumWidth(m_val[i]->fontMetrics().horizontalAdvance(QStringLiteral("9,999,999,999.99")));
        m_checks[i] = new QCheckBox(resumo);
        m_checks[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        // Everything starts ticked, so a print without further choice asks for all six situations.
        m_checks[i]->setChecked(true);
        rg->addWidget(m_qty[i], i, 1);
        rg->addWidget(m_val[i], i, 2);
        rg->addWidget(m_checks[i], i, 3);
    }
    top->addWidget(resumo);
    layout->addLayout(top);

    m_tabs = new QTabWidget(areaFiltros());
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    // Tabs are added in Lista order, so a tab's index is also its list's index in m_grids and
    // m_models.
    for (int i = 0; i < kListas; ++i)
        m_tabs->addTab(montaAba(Lista(i)), QString::fromUtf8(kAbas[i]));
    layout->addWidget(m_tabs, 1);

    m_outro = new QPushButton(QStringLiteral("Outro"), areaFiltros());
    m_outro->setObjectName(QStringLiteral("sButton1"));
    // In a dialog, Enter could otherwise press this button and replace the typed number with the
    // first employee.
    m_outro->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_outro);
    layout->addLayout(row);

    botaoImprime()->setObjectName(QStringLiteral("sButton2"));
    botaoExporta()->setObjectName(QStringLiteral("sButton3"));
    botaoFecha()->setObjectName(QStringLiteral("sButton4"));

    // Enter arrives with the focus still in the field, so moving the focus on lets the exit
    // handler run saiMatricula. When leaving the field ends the edit, hasFocus is already false
    // and nothing is done here.
    connect(m_matricula, &QLineEdit::editingFinished, this, [this] {
        // Enter and leaving the field both end the edit: look it up once.
        if (m_matricula->hasFocus())
            focusNextChild();
    });
    connect(m_pick, &QToolButton::clicked, this, &CustodyStatusWindow::pesquisa);
    connect(m_outro, &QPushButton::clicked, this, &CustodyStatusWindow::abre);
    resize(1000, 640);
}

// Model and grid start as children of the window; adding the grid to the tab widget then gives it
// its new parent. m_k must already be set, as the columns depend on it.
QWidget *CustodyStatusWindow::montaAba(Lista l)
{
    const int i = int(l);
    m_models[i] = new RowsModel(colunas(m_k, l), this);
    m_grids[i] = new QTableView(this);
    m_grids[i]->setObjectName(QStringLiteral("grade%1").arg(i + 1));
    m_grids[i]->setModel(m_models[i]);
    m_grids[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grids[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grids[i]->setAlternatingRowColors(true);
    // Stays -1 if no column shows the description, so no column index is passed on by mistake.
    int stretch = -1;
    for (int c = 0; c < m_models[i]->columns().size(); ++c)
        if (m_models[i]->columns().at(c).campo == QLatin1String("Descricao"))
            stretch = c;
    grid::apply(m_grids[i], {.stretchColumn = stretch});
    return m_grids[i];
}

void CustodyStatusWindow::showEvent(QShowEvent *e)
{
    ReportWindow::showEvent(e);
    // A show event also arrives when a minimized window is restored; running abre again would
    // replace the employee being viewed.
    if (m_firstShow.once()) {
        abre();
    }
}

void CustodyStatusWindow::closeEvent(QCloseEvent *e)
{
    fechaListas();
    ReportWindow::closeEvent(e);
}

// Goes back to the first employee, both at opening and from the "Outro" button. If none is found,
// the field stays empty, the name stays hidden, and the session number is left as it was.
void CustodyStatusWindow::abre()
{
    m_matricula->clear();
    m_nome->clear();
    m_nome->hide();
    QSqlError err;
    const EmployeeInfo first = primeiroEmpregado(db(), &err);
    if (first.found) {
        m_matricula->setText(first.matricula);
        session().MatriculaAtual = first.matricula;
        m_nome->setText(first.nome);
        m_nome->show();
        m_setor = first.setor;
    }
    // filtra looks up the session number, not the field, so the session has to be set before this
    // call.
    filtra();
    // Focus without the enter handler emptying what was just read.
    m_matricula->blockSignals(true);
    // Blocking signals does not stop focus events, so this flag is what keeps the enter handler
    // from calling entraMatricula. It spans only setFocus, so a later entering by the clerk still
    // empties the lists.
    m_focando = true;
    m_matricula->setFocus();
    m_focando = false;
    m_matricula->blockSignals(false);
}

// Empties only the grids' models; the sums, the name and the sector keep their last content.
void CustodyStatusWindow::fechaListas()
{
    for (RowsModel *m : m_models)
        m->clear();
}

void CustodyStatusWindow::entraMatricula()
{
    fechaListas();
}

// Runs on leaving the field and after the picker. The padded number goes to the session before the
// lookup, so a number that turns out to be unknown is still the current one afterwards.
void CustodyStatusWindow::saiMatricula()
{
    const QString m = pad8(m_matricula->text());
    session().MatriculaAtual = m;
    m_matricula->setText(m);
    QSqlError err;
    EmployeeInfo e;
    StatusLists s;
    // The employee and the lists come from one snapshot.
    m_status.le(db(), m, &e, &err, &s);
    // Three ways out: an unknown number empties the lists, a found one fills them, and any other
    // result, such as a read error, returns with the rows on screen untouched.
    const Leitura l = confereEmpregado(err, e.found, m_nome);
    if (l == Leitura::NaoCadastrado) {
        // The sector is printed in the heading of the spreadsheet; with mantemSetor, an unknown
        // number leaves the previous one in place.
        if (!m_k.mantemSetor)
            m_setor.clear();
        fechaListas();
    }
    if (l != Leitura::Encontrado)
        return;
    m_nome->setText(e.nome);
    m_nome->show();
    m_setor = e.setor;
    mostraListas(s);
}

void CustodyStatusWindow::pesquisa()
{
    if (m_k.fechaListasNoPicker)
        fechaListas();
    // The choice comes back through the session, not as a return value. If the session number did
    // not change, the same employee is simply read again by saiMatricula.
    pickers::chooseEmployee(db(), this);
    m_matricula->setText(session().MatriculaAtual);
    saiMatricula();
}

void CustodyStatusWindow::mostraSomas(const StatusLists &s)
{
    for (int i = 0; i < 6; ++i) {
        m_qty[i]->setText(fmt::number(s.quantidade[i], 0));
        m_val[i]->setText(report::formatMoney(s.valor[i]));
    }
}

// Shows whatever was read even when the result is false, so the caller must check the return value
// to know whether the lists are complete.
bool CustodyStatusWindow::filtra()
{
    StatusLists s;
    const bool ok = m_status.le(db(), session().MatriculaAtual, &s);
    mostraListas(s);
    return ok;
}

void CustodyStatusWindow::mostraListas(const StatusLists &s)
{
    for (int i = 0; i < kListas; ++i) {
        m_models[i]->setRows(s.listas[i]);
        // Refitting comes after setRows, so that it works on the new content.
        grid::refit(m_grids[i]);
    }
    mostraSomas(s);
}

// Prepares the output: checks the employee, reads the lists afresh and stores the history.
// Returning false at any step leaves the later ones undone, so the history is rewritten only from
// a complete read.
bool CustodyStatusWindow::leFiltros()
{
    const QString atual = session().MatriculaAtual;
    // The session number is tested before the field is copied into it. Both forms of "nobody" are
    // refused: never set, and the eight zeros that pad8 makes of an empty field.
    if (atual.isEmpty() || atual == QLatin1String("00000000")) {
        info(QStringLiteral("Selecione um empregado para a impressão!"));
        return false;
    }
    session().MatriculaAtual = m_matricula->text();
    QSqlError err;
    const EmployeeInfo e = procuraEmpregado(db(), m_matricula->text(), &err);
    const Leitura l = confereEmpregado(err, e.found, m_nome);
    if (l == Leitura::NaoCadastrado)
        m_setor.clear();
    if (l != Leitura::Encontrado)
        return false;
    // The lists of this moment; a list that cannot be read stops the print.
    StatusLists s;
    QSqlError first;
    const bool ok = m_status.le(db(), session().MatriculaAtual, &s, &first);
    // Rows and sums are shown before the failure check, so the window reflects this read even when
    // the output stops. The columns are not refitted, unlike in mostraListas.
    for (int i = 0; i < kListas; ++i)
        m_models[i]->setRows(s.listas[i]);
    mostraSomas(s);
    if (!ok) {
        // Falls back to a general text when the failed read left no valid database error.
        error(first.isValid() ? db::errorText(first) : QStringLiteral("Erro ao ler o banco de dados."));
        return false;
    }
    Marcadas marcadas;
    for (int i = 0; i < 6; ++i)
        marcadas[i] = m_checks[i]->isChecked();
    QString why;
    // Only the ticked situations are handed to linhas. The output methods read the stored result
    // back, so a failed write must stop here or they would work from other rows.
    if (!m_history.regrava(CustodyHistory::linhas(m_k, s, marcadas), &why)) {
        error(why.isEmpty() ? QStringLiteral("Erro ao gravar o histórico.") : why);
        return false;
    }
    return true;
}

// Without rows there is no report and the result is false, unlike montaPlanilha, which still
// delivers the headings.
bool CustodyStatusWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    reporting::Linhas rows;
    if (!m_history.le(build, &rows) || rows.isEmpty())
        return false;
    report::Report r;
    r.name = QStringLiteral("Relato");
    r.marginsMm = QMarginsF(20, 6.35, 6.35, 6.35);
    report::PageBand band;
    band.text(session().MatriculaAtual + QStringLiteral("  ") + m_nome->text(), QString(), 0, 180, 0,
              report::Format::Text, report::Style::bolded(9));
    band.text(m_k.legenda, QString(), 0, 30, 1, report::Format::Text, report::Style::bolded(7.5));
    band.text(QStringLiteral("E - Enviados     P - Pendente        I - Irrecup."), QString(), 32, 100, 1);
    band.text(QStringLiteral("A - À Enviar      D - Devolvidos    V - Vale"), QString(), 32, 100, 2);
    band.spaceAfterMm = 2;
    r.pageBands.push_back(band);
    report::Section &s = r.addSection(rows.fonte());
    // The two numbers are start and width, and columns must not overlap: "Data" takes 0 to 14 and
    // "Hora" starts at 15. The last column ends at 153 + 30 = 183, so widening one means shifting
    // or narrowing others.
    s.field(QStringLiteral("Data"), QStringLiteral("Data"), 0, 14, report::Align::Left, report::Format::ShortDate)
        .field(QStringLiteral("Hora"), QStringLiteral("Hora"), 15, 9, report::Align::Left, report::Format::Time)
        .field(QStringLiteral("Tipo"), QStringLiteral("Tipo"), 25, 7)
        .field(QStringLiteral("Termo nº"), QStringLiteral("Documento"), 33, 14)
        .field(QStringLiteral("Código"), QStringLiteral("Codigo"), 48, 15)
        .field(QStringLiteral("Descrição"), QStringLiteral("Descricao"), 64, 50)
        .field(QStringLiteral("Patrimônio"), QStringLiteral("Patrimonio"), 115, 22)
        .field(QStringLiteral("Qtdade"), QStringLiteral("Quantidade"), 138, 13, report::Align::Right,
               report::Format::Thousands0)
        .field(QStringLiteral("Motivo"), QStringLiteral("Motivo"), 153, 30);
    s.ruleBetweenRecords = true;
    // The report is moved into the list, so s, which refers to a section inside it, must not be
    // used after this line.
    out->push_back({chave(QStringLiteral("Relato"), m_k.tituloHistorico), std::move(r)});
    return true;
}

bool CustodyStatusWindow::montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out)
{
    reporting::Linhas rows;
    if (!m_history.le(build, &rows))
        return false;
    out->produto = QStringLiteral("Almoxarifado");
    out->titulo = m_k.tituloPlanilha;
    out->filtros = {QStringLiteral("Empregado: ") + session().MatriculaAtual + QStringLiteral(" - ") + m_nome->text(),
                    QStringLiteral("Setor:  ") + m_setor, QStringLiteral(" ")};
    // The headings must keep the order in which the cells are added below: nine columns, matching
    // positions 0 to 8 of a history row.
    out->cabecalhos = {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Tipo"), QStringLiteral("Código"),
                       QStringLiteral("Descrição"), QStringLiteral("Quantidade"), QStringLiteral("Motivo"),
                       QStringLiteral("Documento"), QStringLiteral("Patrimônio")};
    // An empty tenth heading goes with the empty cell added to each line below; both depend on the
    // same flag so that the widths agree.
    if (m_k.horaComoTexto)
        out->cabecalhos << QString();
    out->datas = sheet::DateMode::Value;
    for (const report::Values &v : rows.linhas) {
        QVector<QVariant> line;
        const QDate d = v.at(0).toDate();
        // An invalid date becomes an empty cell.
        line << (d.isValid() ? QVariant(d) : QVariant());
        // As text, 07:05:30 is cut to "07:05", and an invalid time gives an empty string.
        // Otherwise the cell gets the converted time value.
        if (m_k.horaComoTexto)
            line << v.at(1).toTime().toString(QStringLiteral("hh:mm:ss")).left(5);
        else
            line << sheet::timeValue(v.at(1).toTime());
        // The quantity is converted so the sheet receives a number, not text; a value that cannot
        // be converted becomes 0.
        line << v.at(2) << v.at(3) << v.at(4) << v.at(5).toDouble() << v.at(6) << v.at(7) << v.at(8);
        if (m_k.horaComoTexto)
            line << QString();
        out->linhas << line;
    }
    return true;
}

// The search also reaches nested children, such as the number field inside its group box.
// Disconnecting by receiver removes the lambdas too, where they were connected with this window as
// context.
CustodyStatusWindow::~CustodyStatusWindow()
{
    // Closing a window still shown hides it after this part is gone: a focus leaving
    // a field then must not run this window's handlers.
    for (QObject *c : findChildren<QObject *>()) {
        QObject::disconnect(c, nullptr, this, nullptr);
        c->removeEventFilter(this);
    }
}

} // namespace tav::custody
