/*
 * Runs the voucher dialog: its controls form a filter, two paged grids show the vouchers not yet
 * printed and those printed, and buttons start receipts, the list, the export, the discount term
 * and the maintenance window. Filter changes end in filtrar, which reloads both grids from one
 * Filtro. The employee reaches that filter through m_matricula, set by saiEmpregado or manutencao,
 * and not straight from the field. Printing and exporting read the vouchers again through m_book
 * and do not use the rows loaded in the grids. Edits to the term stay pending until
 * salvaTermoPendente writes them, which happens before a receipt with the term, before the term is
 * loaded again, and on closing.
 */
#include "returns/vouchers/VoucherWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/spreadsheet/Export.h"
#include "returns/vouchers/LooseVoucherWindow.h"
#include "returns/vouchers/VoucherFields.h"
#include "returns/vouchers/VoucherListModel.h"
#include "returns/vouchers/VoucherReports.h"
#include "returns/windows/EmployeeField.h"
#include "returns/windows/ReturnWidgets.h"
#include "shell/formats/FieldRules.h"
#include "shell/formats/Formats.h"
#include "shell/helpers/Helpers.h"
#include "shell/reporting/ReportHeader.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace tav::vouchers {
namespace {

QTableView *listGrid(QWidget *parent, const char *name, VoucherListModel *model)
{
    return returns::listGrid(QLatin1String(name), model, 8, parent);
}

} // namespace

// The book, the employee lookup and the child dialogs all work on the connection passed in.
// Widgets and models get a Qt parent, directly or through their layout, and are deleted with it,
// so the raw pointers kept here need no delete.
VoucherWindow::VoucherWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_book(db), m_look(db)
{
    setObjectName(QStringLiteral("TForm73"));
    setWindowTitle(QStringLiteral("Relação de vales para o período"));
    auto *main = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *per = new QGroupBox(QStringLiteral("Período"), this);
    auto *pl = new QHBoxLayout(per);
    m_de = dateField(per, "XDateEdit1");
    m_ate = dateField(per, "XDateEdit2");
    pl->addWidget(m_de);
    pl->addWidget(new QLabel(QStringLiteral("a"), per));
    pl->addWidget(m_ate);
    top->addWidget(per);

    auto *tipo = new QGroupBox(QStringLiteral("Tipo"), this);
    tipo->setObjectName(QStringLiteral("RadioGroup1"));
    auto *tl = new QVBoxLayout(tipo);
    m_porGeracao = new QRadioButton(QStringLiteral("Geração do vale"), tipo);
    m_porVencimento = new QRadioButton(QStringLiteral("Vencimento do vale"), tipo);
    m_porGeracao->setChecked(true);
    tl->addWidget(m_porGeracao);
    tl->addWidget(m_porVencimento);
    top->addWidget(tipo);

    auto *pag = new QGroupBox(QStringLiteral("Situação pagto"), this);
    pag->setObjectName(QStringLiteral("RadioGroup3"));
    auto *pgl = new QVBoxLayout(pag);
    const QString pagTexts[3] = {QStringLiteral("Pagos e não pagos"), QStringLiteral("Somente não pagos"),
                                 QStringLiteral("Somente pagos")};
    // The position carries the meaning: 0 is all, 1 unpaid and 2 paid. filtro and the click
    // handler below test m_pag by index, so the texts cannot be reordered alone.
    for (int i = 0; i < 3; ++i) {
        m_pag[i] = new QRadioButton(pagTexts[i], pag);
        pgl->addWidget(m_pag[i]);
    }
    m_pag[0]->setChecked(true);
    top->addWidget(pag);

    m_vencGroup = new QGroupBox(QStringLiteral("Situação vencimento"), this);
    m_vencGroup->setObjectName(QStringLiteral("RadioGroup2"));
    auto *vl = new QVBoxLayout(m_vencGroup);
    const QString vencTexts[3] = {QStringLiteral("Vencidos e não vencidos"), QStringLiteral("Somente não vencidos"),
                                  QStringLiteral("Somente vencidos")};
    // Read by index in filtro as well: 0 is all, 1 not yet due and 2 overdue.
    for (int i = 0; i < 3; ++i) {
        m_venc[i] = new QRadioButton(vencTexts[i], m_vencGroup);
        vl->addWidget(m_venc[i]);
    }
    m_venc[0]->setChecked(true);
    top->addWidget(m_vencGroup);
    top->addStretch(1);
    main->addLayout(top);

    auto *empRow = new QHBoxLayout;
    empRow->addWidget(new QLabel(QStringLiteral("Empregado"), this));
    m_emp = new QLineEdit(this);
    m_emp->setObjectName(QStringLiteral("Edit1"));
    fieldrules::limitToColumn(m_emp, db, QStringLiteral("empregados"), QStringLiteral("Matricula"));
    // Wide enough for nine zeros plus 16 pixels, one digit more than the eight to which
    // saiEmpregado pads.
    m_emp->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    empRow->addWidget(m_emp);
    auto *pick = new QPushButton(QStringLiteral("..."), this);
    pick->setObjectName(QStringLiteral("SpeedButton1"));
    grid::fitSmallButton(pick);
    empRow->addWidget(pick);
    m_nome = new QLabel(this);
    m_nome->setObjectName(QStringLiteral("Label4"));
    m_nome->hide();
    empRow->addWidget(m_nome, 1);
    m_comTermo = new QCheckBox(QStringLiteral("imprime com o termo de desconto"), this);
    m_comTermo->setObjectName(QStringLiteral("CheckBox1"));
    m_comTermo->setChecked(true);
    empRow->addWidget(m_comTermo);
    m_foto = returns::photoBox(empRow, this);
    empRow->addStretch(1);
    main->addLayout(empRow);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_nao = new VoucherListModel(db, Lista::NaoImpressos, this);
    m_imp = new VoucherListModel(db, Lista::Impressos, this);
    m_gridNao = listGrid(this, "SMDBGrid1", m_nao);
    m_gridImp = listGrid(this, "SMDBGrid2", m_imp);
    // The tab order matters: imprimeRecibo selects index 0 for a first receipt and index 1 for a
    // reprint.
    m_tabs->addTab(m_gridNao, QStringLiteral("Vales não impressos"));
    m_tabs->addTab(m_gridImp, QStringLiteral("Vales impressos"));
    main->addWidget(m_tabs, 1);

    // The choice panel of the list print and export.
    m_painel = new QGroupBox(QStringLiteral("SELECIONE"), this);
    m_painel->setObjectName(QStringLiteral("Panel2"));
    auto *cl = new QHBoxLayout(m_painel);
    const QString escolhas[3] = {QStringLiteral("Todos os vales"), QStringLiteral("Somente não impressos"),
                                 QStringLiteral("Somente impressos")};
    // executaPainel turns the index into a Lista: 1 is not printed, 2 is printed, and otherwise
    // all vouchers are taken.
    for (int i = 0; i < 3; ++i) {
        m_escolha[i] = new QRadioButton(escolhas[i], m_painel);
        cl->addWidget(m_escolha[i]);
    }
    m_escolha[0]->setChecked(true);
    cl->addStretch(1);
    m_acao = new QPushButton(QStringLiteral("Imprimir"), m_painel);
    m_acao->setObjectName(QStringLiteral("sButton8"));
    auto *cancela = new QPushButton(QStringLiteral("Cancela"), m_painel);
    cancela->setObjectName(QStringLiteral("sButton9"));
    cl->addWidget(m_acao);
    cl->addWidget(cancela);
    m_painel->hide();
    main->addWidget(m_painel);

    // The discount term the receipts carry.
    m_termoPainel = new QGroupBox(QStringLiteral("TERMO DE DESCONTO"), this);
    m_termoPainel->setObjectName(QStringLiteral("Panel3"));
    auto *tpl = new QVBoxLayout(m_termoPainel);
    auto *tph = new QHBoxLayout;
    tph->addStretch(1);
    auto *x = new QPushButton(QStringLiteral("X"), m_termoPainel);
    x->setObjectName(QStringLiteral("SpeedButton2"));
    grid::fitSmallButton(x);
    tph->addWidget(x);
    tpl->addLayout(tph);
    m_termo = new QPlainTextEdit(m_termoPainel);
    m_termo->setObjectName(QStringLiteral("DBMemo1"));
    // Limits the editor to about seven lines of text, so that opening the panel leaves room for
    // the grids.
    m_termo->setMaximumHeight(m_termo->fontMetrics().lineSpacing() * 7 + 12);
    tpl->addWidget(m_termo);
    m_termoPainel->hide();
    main->addWidget(m_termoPainel);

    auto *bar = new QHBoxLayout;
    // The order of this table fixes b[0] to b[5], which the connections below use by number. The
    // captions hold accented letters and are decoded as UTF-8, while the object names are plain
    // ASCII.
    const struct { const char *name, *text; } buttons[] = {
        {"sButton6", "Recibo"}, {"sButton7", "Recibo reimpressão"}, {"sButton1", "Imprimir relação"},
        {"sButton5", "Exporta para planilha"}, {"sButton3", "Termo"}, {"sButton4", "Manutenção e Vale avulso"}};
    QPushButton *b[6];
    for (int i = 0; i < 6; ++i) {
        b[i] = new QPushButton(QString::fromUtf8(buttons[i].text), this);
        b[i]->setObjectName(QLatin1String(buttons[i].name));
        bar->addWidget(b[i]);
    }
    bar->addStretch(1);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton2"));
    bar->addWidget(fecha);
    main->addLayout(bar);
    auto *nota = new QLabel(QStringLiteral("No caso de impressão do recibo de vales será identificada a data de impressão."), this);
    nota->setObjectName(QStringLiteral("Label6"));
    main->addWidget(nota);
    resize(1100, 640);

    connect(m_ate, &QLineEdit::editingFinished, this, &VoucherWindow::filtrar);
    // Unlike toggled, clicked is emitted only for the button the user presses, so a change of
    // choice reloads the lists once and not a second time for the button that goes off.
    for (QRadioButton *r : {m_porGeracao, m_porVencimento, m_venc[0], m_venc[1], m_venc[2]})
        connect(r, &QRadioButton::clicked, this, &VoucherWindow::filtrar);
    for (QRadioButton *r : m_pag)
        connect(r, &QRadioButton::clicked, this, [this] {
            // Choosing only paid vouchers greys out the due-date group. Its checked button is kept
            // and is still there when the group is enabled again.
            m_vencGroup->setEnabled(!m_pag[2]->isChecked());
            filtrar();
        });
    connect(m_emp, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when the focus merely passes through, so only typed changes
        // count; setText resets the flag, which keeps picked numbers from being handled twice. The
        // flag is cleared before the call because saiEmpregado moves the focus, which can emit the
        // signal again.
        if (m_emp->isModified()) {
            m_emp->setModified(false);
            saiEmpregado();
        }
    });
    connect(pick, &QPushButton::clicked, this, [this] {
        // The picker leaves its choice in the session's MatriculaAtual. When it returns false, the
        // field and the lists stay as they are.
        if (!pickers::chooseEmployee(m_db, this))
            return;
        m_emp->setText(session().MatriculaAtual);
        saiEmpregado();
    });
    // A double click makes the row's employee the selected one.
    for (QTableView *g : {m_gridNao, m_gridImp})
        connect(g, &QTableView::doubleClicked, this, [this, g](const QModelIndex &i) {
            // The cast holds because both grids were created with a VoucherListModel. The row is
            // checked against the rows loaded so far before at() is called.
            auto *model = static_cast<VoucherListModel *>(g->model());
            if (!i.isValid() || i.row() >= model->rowCount())
                return;
            m_emp->setText(model->at(i.row()).matricula);
            saiEmpregado();
        });
    connect(b[0], &QPushButton::clicked, this, &VoucherWindow::recibo);
    connect(b[1], &QPushButton::clicked, this, &VoucherWindow::reimpressao);
    connect(b[2], &QPushButton::clicked, this, [this] { abrePainel(false); });
    connect(b[3], &QPushButton::clicked, this, [this] { abrePainel(true); });
    connect(b[4], &QPushButton::clicked, this, &VoucherWindow::termo);
    connect(b[5], &QPushButton::clicked, this, &VoucherWindow::manutencao);
    connect(m_acao, &QPushButton::clicked, this, &VoucherWindow::executaPainel);
    connect(cancela, &QPushButton::clicked, m_painel, &QWidget::hide);
    connect(x, &QPushButton::clicked, this, &VoucherWindow::fechaTermo);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);

    // Every opening: all employees, the last 30 days.
    m_emp->setText(kTodos);
    const QDate hoje = tav::today();
    m_de->setText(fmt::date(hoje.addDays(-30)));
    m_ate->setText(fmt::date(hoje));
    // Setting the dates from code does not emit editingFinished, so the first load is requested
    // here, once both dates are in place.
    filtrar();
}

void VoucherWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_firstShow.once()) {
        m_de->setFocus();
    }
}

void VoucherWindow::done(int r)
{
    // Accepting, rejecting and closing the dialog all pass through done, so a pending term is
    // written whichever way the window ends.
    salvaTermoPendente();
    QDialog::done(r);
}

VoucherListModel *VoucherWindow::lista(Lista l) const { return l == Lista::Impressos ? m_imp : m_nao; }

// Takes a snapshot of the controls. A date that does not read arrives here as an invalid QDate, so
// callers test periodoValido or pass its result along. The current day is read on each call, so a
// window left open past midnight carries the new date.
Filtro VoucherWindow::filtro() const
{
    Filtro f;
    f.de = dateOf(m_de);
    f.ate = dateOf(m_ate);
    f.periodo = m_porVencimento->isChecked() ? Periodo::Vencimento : Periodo::Geracao;
    f.pagamento = m_pag[1]->isChecked() ? Pagamento::NaoPagos : m_pag[2]->isChecked() ? Pagamento::Pagos : Pagamento::Todos;
    f.vencimento = m_venc[1]->isChecked() ? Vencimento::NaoVencidos
                   : m_venc[2]->isChecked() ? Vencimento::Vencidos
                                            : Vencimento::Todos;
    f.matricula = m_matricula;
    f.hoje = tav::today();
    return f;
}

bool VoucherWindow::periodoValido() const { return dateOf(m_de).isValid() && dateOf(m_ate).isValid(); }

void VoucherWindow::filtrar()
{
    // A date that does not read leaves the lists empty until the next refresh.
    const bool ok = periodoValido();
    const Filtro f = filtro();
    m_nao->reload(f, ok);
    m_imp->reload(f, ok);
}

void VoucherWindow::saiEmpregado()
{
    QString m = m_emp->text().trimmed();
    // Short numbers are filled with zeros on the left: 123 becomes 00000123, and an empty field
    // becomes eight zeros. Text of eight or more characters is left unchanged.
    if (m.size() < 8)
        m = m.rightJustified(8, QLatin1Char('0'));
    m_emp->setText(m);
    m_matricula = m;
    // kTodos stands for no particular employee, so there is no record to look up and no photo to
    // show.
    if (m != kTodos) {
        const auto e = m_look.empregado(m);
        if (!e) {
            warn(QStringLiteral("Empregado não cadastrado"));
            m_nome->clear();
            m_nome->hide();
            m_foto->hide();
            return;
        }
        returns::showPhoto(m_foto, e->foto);
        m_nome->setText(e->nome);
    } else {
        m_foto->hide();
        m_nome->setText(QStringLiteral("Todos os empregados"));
    }
    m_nome->show();
    filtrar();
    // The picker and the double click come through here too, so the focus ends on the same control
    // however the employee was chosen.
    m_comTermo->setFocus();
}

// Supplies the name for the confirmation question: that of the current row, or of the first row
// when none is current or the index lies beyond the loaded rows. With an empty list it is an empty
// string.
QString VoucherWindow::nomeDaLinha(QTableView *grid, VoucherListModel *model) const
{
    if (model->rowCount() == 0)
        return QString();
    const QModelIndex cur = grid->currentIndex();
    const int row = cur.isValid() && cur.row() < model->rowCount() ? cur.row() : 0;
    return model->at(row).nome;
}

// True means that nothing is left to save, either because nothing had changed or because the write
// succeeded. False follows only a failed write, which has already been reported to the user.
bool VoucherWindow::salvaTermoPendente()
{
    // An empty company name means that no term has been loaded or that no company was found, so
    // there is no record to write to. The comparison avoids a write when the text is as it was
    // read.
    if (m_empresaTermo.isEmpty() || m_termo->toPlainText() == m_termoLido)
        return true;
    const Gravacao g = m_book.salvaTermoDesconto(m_empresaTermo, m_termo->toPlainText());
    if (!g.ok) {
        errorWithDetail(QStringLiteral("Não foi possível gravar o termo de desconto."), g.erro, QStringLiteral("Erro"));
        return false;
    }
    // The reference text moves on only after a successful write, so after a failure the edit still
    // counts as pending and the next call tries again.
    m_termoLido = m_termo->toPlainText();
    return true;
}

void VoucherWindow::imprimeRecibo(bool reimpressao)
{
    if (!periodoValido()) {
        warn(QStringLiteral("Informe um período válido"));
        return;
    }
    const QString campo = m_emp->text().trimmed();
    // A receipt belongs to one employee, so an empty field and the code for all are refused before
    // the user is asked to confirm.
    if (campo.isEmpty() || campo == kTodos) {
        warn(QStringLiteral("Informe o nome do empregado"));
        return;
    }
    // Brings forward the list about to be printed, the same one from which the name for the
    // question is taken.
    m_tabs->setCurrentIndex(reimpressao ? 1 : 0);
    const QString nome = reimpressao ? nomeDaLinha(m_gridImp, m_imp) : nomeDaLinha(m_gridNao, m_nao);
    const QString pergunta = reimpressao ? QStringLiteral("Deseja realmente reimprimir o recibo para ")
                                         : QStringLiteral("Deseja realmente imprimir o recibo para ");
    if (!ask(pergunta + QLatin1Char('"') + nome + QStringLiteral("\" ?")))
        return;
    QString termo;
    if (m_comTermo->isChecked()) {
        // The term is read back from the company record and not from the editor, so pending edits
        // have to be written first to reach the receipt.
        salvaTermoPendente();
        termo = m_book.primeiraEmpresa().termoDesconto;
    }
    const Filtro f = filtro();
    // The qualifier is needed because inside this class a plain recibo means the slot of that name
    // and not the function that builds the receipt.
    Recibo r = vouchers::recibo(m_book, f, reimpressao, termo);
    if (!r.ok) {
        error(QStringLiteral("Não foi possível ler os vales do recibo."), QStringLiteral("Erro"));
        return;
    }
    // Only the report is moved out of r; contadores is a separate member and is still intact for
    // the marking below.
    reporting::previewRelatorio(m_db, session(), chaveRecibo(reimpressao), std::move(r.report), this);
    // A reprint leaves the recorded print dates as they were.
    if (!reimpressao) {
        // Opening the receipt marks exactly the vouchers it printed.
        const Gravacao g = m_book.marcaImpressos(r.contadores, tav::today());
        if (!g.ok)
            errorWithDetail(QStringLiteral("Não foi possível registrar a data de impressão dos vales; nenhum vale foi marcado."),
                            g.erro, QStringLiteral("Erro"));
    }
    // Vouchers just marked belong in the other list now, so both grids are read again.
    filtrar();
}

void VoucherWindow::recibo() { imprimeRecibo(false); }
void VoucherWindow::reimpressao() { imprimeRecibo(true); }

void VoucherWindow::abrePainel(bool exportar)
{
    // Print and export share one panel. The choice is remembered here because the action button
    // has a single handler, executaPainel.
    m_exportar = exportar;
    m_acao->setText(exportar ? QStringLiteral("Exportar") : QStringLiteral("Imprimir"));
    m_painel->show();
}

void VoucherWindow::executaPainel()
{
    if (!periodoValido()) {
        warn(QStringLiteral("Informe um período válido"));
        return;
    }
    const Lista l = m_escolha[1]->isChecked() ? Lista::NaoImpressos
                    : m_escolha[2]->isChecked() ? Lista::Impressos
                                                : Lista::Todos;
    const Filtro f = filtro();
    QString erro;
    if (m_exportar) {
        sheet::ExportTable t = planilha(m_book, f, l, m_book.primeiraEmpresa().nome, &erro);
        // The table is filled from the cursor only while it is being exported, so the error is
        // tested first; a list that could not be opened would otherwise give a sheet without
        // vouchers.
        if (!erro.isEmpty()) {
            error(erro, QStringLiteral("Erro"));
            return;
        }
        sheet::exportaPlanilha(t);
        return; // the panel stays open
    }
    m_painel->hide();
    report::Report r = relacao(m_book, f, l, &erro);
    if (!erro.isEmpty()) {
        error(erro, QStringLiteral("Erro"));
        return;
    }
    // The key is built from the same l as the report, so the name in the key and the name in the
    // report agree.
    reporting::previewRelatorio(m_db, session(), chaveRelatorio(l), std::move(r), this);
}

void VoucherWindow::termo()
{
    if (!m_comTermo->isChecked()) {
        info(QStringLiteral("Selecione a opção para imprimir termo"));
        return;
    }
    // Loading the term replaces the editor's text, so earlier edits are saved first. If that
    // fails, the text stays in the editor and nothing is loaded over it.
    if (!salvaTermoPendente())
        return;
    const auto e = m_book.primeiraEmpresa();
    // Without a company the name stays empty, which turns off saving in salvaTermoPendente, and
    // the editor is made read-only to match.
    m_empresaTermo = e.encontrada ? e.nome : QString();
    m_termoLido = e.termoDesconto;
    m_termo->setPlainText(e.termoDesconto);
    m_termo->setReadOnly(!e.encontrada);
    m_termoPainel->show();
    m_termo->setFocus();
}

void VoucherWindow::fechaTermo()
{
    // When the save fails the panel stays open, so the user keeps the typed text in view and can
    // try again.
    if (salvaTermoPendente())
        m_termoPainel->hide();
}

void VoucherWindow::manutencao()
{
    QString m = m_emp->text().trimmed();
    // Pads as saiEmpregado does, so 123 is looked up as 00000123, but the result goes only to
    // m_matricula and is not written back to the field.
    if (m.size() < 8)
        m = m.rightJustified(8, QLatin1Char('0'));
    m_matricula = m;
    if (m == kTodos) {
        warn(QStringLiteral("Informe a matrícula do empregado"));
        // m_matricula has just been set to the code for all employees, so the grids are reloaded
        // to match it.
        filtrar();
        return;
    }
    const auto e = m_look.empregado(m);
    if (!e) {
        warn(QStringLiteral("Empregado não cadastrado"));
        return;
    }
    // The session and the maintenance window both receive the matricula as stored in the employee
    // record, not as typed.
    session().MatriculaAtual = e->matricula;
    LooseVoucherWindow w(m_db, e->matricula, this);
    returns::runDialog(w);
    // Vouchers may have been changed in the maintenance window, so both lists are read again once
    // it has returned.
    filtrar();
}

} // namespace tav::vouchers
