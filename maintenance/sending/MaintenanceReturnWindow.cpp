/*
 * Shows the rows the recorder lists as being in maintenance, lets their details be edited below
 * the grid, and closes a row by returning it to stock or writing it off. m_rows holds the rows and
 * m_current is the index of the one in the fields; showRow() copies that row into the fields and
 * saveCurrent() copies the fields back. Edits set m_dirty unless m_loading is on, and a change of
 * row goes through selectRow(), which attempts a save before it moves. executarAcao() checks the
 * quantity, saves, runs the action and reloads, in that order.
 */
#include "maintenance/sending/MaintenanceReturnWindow.h"
#include "maintenance/sending/WindowParts.h"

#include "data/module/DataModule3.h"
#include "data/module/Dataset.h"
#include "data/pickers/RowsModel.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "registries/widgets/SupplierPanel.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/FileOpener.h"
#include "stock/windows/WindowSupport.h"
#include "shell/formats/Formats.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {
using namespace maintenance;

namespace {
// Column positions of the grid. The order must match the captions given to RowsModel in the
// constructor, and reload() sizes each row for these 16 values, so a new column means a change in
// all three places.
enum Col {
    cFirma, cNF, cDataEntrada, cHora, cTipo, cPatrimonio, cCodigo, cNome, cQtd, cUn, cValor, cTelefone,
    cContato, cMatricula, cEmpregado, cLocal
};

// An invalid date or time becomes an empty string, so a missing value shows as a blank field and
// not as some default day.
QString dateText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QString timeText(const QTime &t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString(); }
// "00/00/0000" and a blank mask clear the date.
QTime parseTime(const QString &s) { return QTime::fromString(s.trimmed(), QStringLiteral("HH:mm")); }

// The units' datasets show the computed status; after a row left maintenance they
// are read again, as after any post of the maintenance table.
void refreshUnitDatasets()
{
    // There may be no current data module, and a dataset may be absent or closed; those are
    // skipped, so only datasets already open are read again.
    if (dm::DataModule3 *m = dm::DataModule3::current())
        for (const char *n : {"TblIndiFER", "TblIndiEPI", "TblIndiIDI", "Tblmanutencao"})
            if (dm::Dataset *ds = m->dataset(QLatin1String(n)); ds && ds->isOpen())
                ds->refresh();
}
} // namespace

// Creates the widgets, then connects them, and reads the rows last, because filling the grid leads
// through selectRow() to showRow(), which writes into the fields made here.
MaintenanceReturnWindow::MaintenanceReturnWindow(QSqlDatabase db, QWidget *parent)
    : QWidget(parent), m_db(db), m_rec(db)
{
    setObjectName(QStringLiteral("TFrmManutDev"));
    setWindowTitle(QStringLiteral("Itens na manutenção"));
    auto *main = new QVBoxLayout(this);
    main->addWidget(titleBand(QStringLiteral("MANUTENÇÃO"), this));

    m_model = new RowsModel({QStringLiteral("Empresa que vai realizar a manutenção"), QStringLiteral("NF Remessa"),
                             QStringLiteral("Dt Entrada"), QStringLiteral("Hora"), QStringLiteral("Tipo"),
                             QStringLiteral("Patrimônio"), QStringLiteral("Código"), QStringLiteral("Nome"),
                             QStringLiteral("Qtdade"), QStringLiteral("Un"), QStringLiteral("Valor"),
                             QStringLiteral("Telefone"), QStringLiteral("Contato"), QStringLiteral("Matrícula"),
                             QStringLiteral("Empregado"), QStringLiteral("Local")},
                            this);
    m_model->setRightAligned(cQtd);
    m_model->setRightAligned(cValor);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid::apply(m_grid, {.stretchColumn = cNome});
    m_grid->verticalHeader()->hide();
    main->addWidget(m_grid, 1);

    auto *nav = new QHBoxLayout;
    auto *prev = new QPushButton(QStringLiteral("◀ Anterior"), this);
    auto *next = new QPushButton(QStringLiteral("Próximo ▶"), this);
    nav->addWidget(prev);
    nav->addWidget(next);
    nav->addStretch();
    main->addLayout(nav);

    auto *form = new QGridLayout;
    // Builds a display-only field. It takes no focus and is not tied to markDirty(), since its
    // text comes from the row and is not among the details saveCurrent() stores.
    auto ro = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    // Builds an editable field. With max left at 0 the length comes from the manutencao column
    // whose name is the object name without its first two letters: "edNFRemessa" gives
    // "NFRemessa". Renaming such a field therefore changes which column is looked up.
    auto ed = [this](const char *name, int max = 0) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // An edit named after a column of the row ("edContato") takes its width.
        if (max)
            e->setMaxLength(max);
        else
            fieldrules::limitToColumn(e, m_db, QStringLiteral("manutencao"), QString::fromLatin1(name).mid(2));
        // textEdited fires for typing but not for setText(), so filling the field from showRow()
        // does not mark the row as changed.
        connect(e, &QLineEdit::textEdited, this, [this] { markDirty(); });
        return e;
    };
    auto put = [&](const QString &caption, QWidget *w, int r, int c, int span = 1) {
        form->addWidget(new QLabel(caption, this), r, c);
        form->addWidget(w, r, c + 1, 1, span);
    };
    m_codigo = ro("edCodigo");
    m_item = ro("edItem");
    m_tipo = ro("edTipo");
    m_qtd = ro("edQuantidade");
    m_patrimonio = ro("edPatrimonio");
    put(QStringLiteral("Código"), m_codigo, 0, 0);
    put(QStringLiteral("Item"), m_item, 0, 2, 3);
    put(QStringLiteral("Tipo"), m_tipo, 1, 0);
    put(QStringLiteral("Quantidade"), m_qtd, 1, 2);
    put(QStringLiteral("Patrimônio"), m_patrimonio, 1, 4);

    auto *firmRow = new QHBoxLayout;
    m_codFornece = ro("edCodFornece");
    m_codFornece->setMaximumWidth(80);
    m_firma = new QComboBox(this);
    m_firma->setObjectName(QStringLiteral("cbFirma"));
    m_firma->setEditable(true);
    m_firma->setInsertPolicy(QComboBox::NoInsert);
    m_firma->setMinimumContentsLength(30);
    m_firma->addItem(QString());
    m_firma->addItems(m_rec.supplierNames());
    // Connected after the names are added, so filling the list marks nothing. This signal also
    // fires when code changes the text, which is why markDirty() has to test m_loading.
    connect(m_firma, &QComboBox::currentTextChanged, this, [this] { markDirty(); });
    auto *firmButton = smallButton(QStringLiteral("..."), this);
    firmButton->setObjectName(QStringLiteral("btFornecedor"));
    firmRow->addWidget(m_codFornece);
    firmRow->addWidget(m_firma, 1);
    firmRow->addWidget(firmButton);
    form->addWidget(new QLabel(QStringLiteral("Empresa que efetua manutenção"), this), 2, 0);
    form->addLayout(firmRow, 2, 1, 1, 5);

    m_telefone = ed("edTelefone");
    m_contato = ed("edContato");
    put(QStringLiteral("Telefone"), m_telefone, 3, 0);
    put(QStringLiteral("Contato"), m_contato, 3, 2, 3);
    m_nf = ed("edNFRemessa");
    m_dataEnvio = ed("edDataEnvio");
    // In this mask a 0 stands for an optional digit, so the field may be left blank or half
    // filled; saveCurrent() does the real check through readDate().
    m_dataEnvio->setInputMask(QStringLiteral("00/00/0000;_"));
    m_horaEnvio = ed("edHoraEnvio");
    m_horaEnvio->setInputMask(QStringLiteral("00:00;_"));
    m_prazo = ed("edPrazo", 6);
    put(QStringLiteral("NF Remessa"), m_nf, 4, 0);
    put(QStringLiteral("Data envio"), m_dataEnvio, 4, 2);
    put(QStringLiteral("Hora envio"), m_horaEnvio, 4, 4);
    put(QStringLiteral("Prazo entrega"), m_prazo, 5, 0);
    m_nfDV = ed("edNFRemessaDV");
    m_dataDV = ed("edDataDV");
    m_dataDV->setInputMask(QStringLiteral("00/00/0000;_"));
    m_horaDV = ed("edHoraDV");
    m_horaDV->setInputMask(QStringLiteral("00:00;_"));
    put(QStringLiteral("NF Remessa DV"), m_nfDV, 6, 0);
    put(QStringLiteral("Data devolução"), m_dataDV, 6, 2);
    put(QStringLiteral("Hora devol."), m_horaDV, 6, 4);
    m_valor = ed("edValor");
    stockwin::decimalCommaToPoint(m_valor);
    put(QStringLiteral("Valor conserto"), m_valor, 5, 2);
    m_defeito = new QPlainTextEdit(this);
    m_defeito->setObjectName(QStringLiteral("mmDefeito"));
    m_defeito->setMaximumHeight(60);
    m_servtroca = new QPlainTextEdit(this);
    m_servtroca->setObjectName(QStringLiteral("mmServtroca"));
    m_servtroca->setMaximumHeight(60);
    // Plain text edits have no signal for typing alone: textChanged also fires on setPlainText(),
    // so here too m_loading keeps showRow() from marking the row.
    for (QPlainTextEdit *t : {m_defeito, m_servtroca})
        connect(t, &QPlainTextEdit::textChanged, this, [this] { markDirty(); });
    form->addWidget(new QLabel(QStringLiteral("Defeito do item selecionado"), this), 7, 0, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Serviços e trocas realizadas"), this), 7, 3, 1, 3);
    form->addWidget(m_defeito, 8, 0, 1, 3);
    form->addWidget(m_servtroca, 8, 3, 1, 3);
    main->addLayout(form);

    // The first lambda is true only while a row is current; the second marks that row as changed,
    // so that the paths go out with the next saveCurrent().
    auto *files = attachmentBox(this, m_caminhos, [this] { return m_current >= 0; }, [this] { m_dirty = true; });
    main->addWidget(files);

    auto *actions = new QHBoxLayout;
    auto *motivos = new QGroupBox(QStringLiteral("Motivos"), this);
    auto *ml = new QVBoxLayout(motivos);
    // Radio buttons exclude each other within one parent. The two reasons belong to motivos and
    // the two quantity choices to qbox, so a choice in one box leaves the other alone; giving all
    // four the same parent would break that.
    m_retorna = new QRadioButton(QStringLiteral("Retornar ao Estoque"), motivos);
    m_retorna->setObjectName(QStringLiteral("rbRetorna"));
    m_irrecuperavel = new QRadioButton(QStringLiteral("Enviar p/ irrecuperável"), motivos);
    m_irrecuperavel->setObjectName(QStringLiteral("rbIrrecuperavel"));
    m_retorna->setChecked(true);
    ml->addWidget(m_retorna);
    ml->addWidget(m_irrecuperavel);
    actions->addWidget(motivos);
    auto *qbox = new QGroupBox(QStringLiteral("Quantidade"), this);
    auto *ql = new QVBoxLayout(qbox);
    m_todas = new QRadioButton(QStringLiteral("Todas"), qbox);
    m_todas->setObjectName(QStringLiteral("rbTodas"));
    m_devolver = new QRadioButton(QStringLiteral("Devolver "), qbox);
    m_devolver->setObjectName(QStringLiteral("rbDevolver"));
    m_todas->setChecked(true);
    m_qtdParte = new QLineEdit(qbox);
    m_qtdParte->setObjectName(QStringLiteral("edQtdParte"));
    stockwin::decimalCommaToPoint(m_qtdParte);
    auto *partRow = new QHBoxLayout;
    partRow->addWidget(m_devolver);
    partRow->addWidget(m_qtdParte);
    ql->addWidget(m_todas);
    ql->addLayout(partRow);
    actions->addWidget(qbox);

    m_garantiaPanel = new QFrame(this);
    m_garantiaPanel->setObjectName(QStringLiteral("pnGarantia"));
    m_garantiaPanel->setFrameShape(QFrame::StyledPanel);
    auto *gl = new QVBoxLayout(m_garantiaPanel);
    auto *gt = new QLabel(QStringLiteral("GARANTIAS FORNECIDAS PELO EXECUTOR"), m_garantiaPanel);
    QFont gf = gt->font();
    gf.setBold(true);
    gt->setFont(gf);
    gl->addWidget(gt);
    gl->addWidget(new QLabel(QStringLiteral("Somente para itens do patrimônio"), m_garantiaPanel));
    m_garantia = new QPlainTextEdit(m_garantiaPanel);
    m_garantia->setObjectName(QStringLiteral("mmGarantia"));
    m_garantia->setMaximumHeight(50);
    gl->addWidget(m_garantia);
    auto *gclose = new QPushButton(QStringLiteral("Fecha"), m_garantiaPanel);
    gl->addWidget(gclose, 0, Qt::AlignRight);
    // Hiding the panel only takes it out of sight: executarAcao() reads the guarantee text whether
    // the panel is open or not.
    m_garantiaPanel->hide();
    actions->addWidget(m_garantiaPanel, 1);
    actions->addStretch();
    auto *bl = new QVBoxLayout;
    m_executar = new QPushButton(QStringLiteral("Executar ação"), this);
    m_executar->setObjectName(QStringLiteral("btExecutar"));
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("btFecha"));
    bl->addWidget(m_executar);
    bl->addWidget(fecha);
    actions->addLayout(bl);
    main->addLayout(actions);

    m_panel = new SupplierPanel(db, this);

    // Codes, dates and times read whole at any window width.
    const QFontMetrics fm(font());
    // The minimum width is that of an eleven-character sample in the window's font plus 16 pixels
    // for the frame, so it follows the font size.
    for (QLineEdit *e : {m_codigo, m_codFornece, m_dataEnvio, m_dataDV, m_tipo, m_qtd, m_horaEnvio, m_horaDV,
                         m_prazo, m_valor, m_nf, m_nfDV, m_telefone})
        e->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    m_patrimonio->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("0000000000000")) + 16);
    resize(1024, 760);

    // The view gets its selection model from setModel(), so this connection must come after that
    // call. An invalid index has row -1, which selectRow() takes as no row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) { selectRow(cur.row()); });
    // Both buttons stop at the ends of the list. With no rows m_current is -1, so the first test
    // fails and the second compares 0 < 0 and fails as well.
    connect(prev, &QPushButton::clicked, this, [this] { if (m_current > 0) selectRow(m_current - 1); });
    connect(next, &QPushButton::clicked, this, [this] {
        if (m_current + 1 < m_rows.size())
            selectRow(m_current + 1);
    });
    // Zeros typed over the whole date mean "no return date". Clearing them here, when the field is
    // left, keeps them from reaching readDate() as a date.
    connect(m_dataDV, &QLineEdit::editingFinished, this, [this] {
        if (m_dataDV->text() == QLatin1String("00/00/0000"))
            m_dataDV->clear();
    });
    // The same rule for the time: "00:00" counts as no time given and not as midnight.
    connect(m_horaDV, &QLineEdit::editingFinished, this, [this] {
        if (m_horaDV->text() == QLatin1String("00:00"))
            m_horaDV->clear();
    });
    // rbRetorna is checked from the start, so toggled would not fire on a click there; clicked
    // does, and so the panel can be opened again after "Fecha".
    connect(m_retorna, &QRadioButton::clicked, m_garantiaPanel, &QWidget::show);
    connect(gclose, &QPushButton::clicked, m_garantiaPanel, &QWidget::hide);
    connect(firmButton, &QPushButton::clicked, m_panel, &SupplierPanel::open);
    connect(m_panel, &SupplierPanel::chosen, this, [this](const QString &codigo) {
        if (m_current < 0)
            return;
        // The panel hands over only a code, so name and code are both taken from the recorder's
        // answer to keep the two fields in step.
        const auto s = m_rec.supplierByCode(codigo);
        m_firma->setCurrentText(s.nome);
        m_codFornece->setText(s.codigo);
        // Set by hand because choosing a supplier with the name already shown changes no text and
        // sends no signal, and saveCurrent() would then do nothing.
        m_dirty = true;
        saveCurrent();
    });
    connect(m_executar, &QPushButton::clicked, this, &MaintenanceReturnWindow::executarAcao);
    connect(fecha, &QPushButton::clicked, this, &QWidget::close);

    // Rows left with nothing at the firm go when the window opens.
    m_rec.cleanUp();
    // Read after cleanUp(), so that rows it has removed are not listed.
    reload();
}

// Gives the row shown in the fields, or null when there is none. The pointer leads into m_rows, so
// it must not be kept across a reload(), which replaces that list.
const MaintenanceRow *MaintenanceReturnWindow::current() const
{
    return m_current >= 0 && m_current < m_rows.size() ? &m_rows[m_current] : nullptr;
}

// Reads the rows again, rebuilds the grid's cells from them and goes to the first row. Edits still
// in the fields are not saved by this, so a caller that wants them kept calls saveCurrent() first,
// as executarAcao() does.
void MaintenanceReturnWindow::reload()
{
    m_rows = m_rec.list();
    QVector<QVector<QVariant>> cells;
    cells.reserve(m_rows.size());
    for (const MaintenanceRow &r : m_rows) {
        QVector<QVariant> c(16);
        c[cFirma] = r.nomeFirma;
        c[cNF] = r.nfRemessa;
        // The cell keeps a real date and not its text; an invalid one becomes an empty QVariant.
        c[cDataEntrada] = r.dataEntrada.isValid() ? QVariant(r.dataEntrada) : QVariant();
        c[cHora] = timeText(r.hora);
        c[cTipo] = r.tipo;
        c[cPatrimonio] = r.patrimonio;
        c[cCodigo] = r.codigo;
        c[cNome] = r.nome;
        c[cQtd] = stockNumber(r.quantidade);
        c[cUn] = r.unidade;
        c[cValor] = fmt::number(r.valor, 2);
        c[cTelefone] = r.telefone;
        c[cContato] = r.contato;
        c[cMatricula] = r.matricula;
        c[cEmpregado] = r.nomefun;
        c[cLocal] = r.local;
        cells.push_back(c);
    }
    m_model->setRows(cells);
    grid::refit(m_grid);
    // Forgetting the old row lets selectRow(0) past its same-row test, and its saveCurrent() then
    // finds no current row. Otherwise the fields of the old list could be written to the new row
    // 0.
    m_current = -1;
    selectRow(m_rows.isEmpty() ? -1 : 0);
}

// The one way to change rows, used by the grid, the two buttons and reload(). Asking for the row
// already shown does nothing, which also ends the loop between this method and the grid's signal.
void MaintenanceReturnWindow::selectRow(int row)
{
    if (row == m_current)
        return;
    // Must come before m_current changes, because saveCurrent() writes the fields to the row
    // m_current points at.
    saveCurrent();
    m_current = row;
    // Moves the grid only when the call did not come from it. setCurrentIndex() fires
    // currentRowChanged and calls selectRow() again with the same row; since m_current is already
    // set, that inner call returns at once.
    if (row >= 0 && m_grid->currentIndex().row() != row)
        m_grid->setCurrentIndex(m_model->index(row, 0));
    showRow();
}

// Copies the current row into the fields. With no row it uses a default MaintenanceRow, so one
// path serves both filling and blanking.
void MaintenanceReturnWindow::showRow()
{
    // The firm box and the text edits send change signals while they are filled; with this on,
    // markDirty() ignores them.
    m_loading = true;
    const MaintenanceRow *r = current();
    const MaintenanceRow empty;
    const MaintenanceRow &v = r ? *r : empty;
    m_codigo->setText(v.codigo);
    m_item->setText(v.nome);
    m_tipo->setText(v.tipo);
    // Tested on r so that, without a row, the field is blank and does not show the default
    // quantity with a unit.
    m_qtd->setText(r ? stockNumber(v.quantidade) + QLatin1Char(' ') + v.unidade : QString());
    m_patrimonio->setText(v.patrimonio);
    m_codFornece->setText(v.codfornece);
    m_firma->setCurrentText(v.nomeFirma);
    m_telefone->setText(v.telefone);
    m_contato->setText(v.contato);
    m_nf->setText(v.nfRemessa);
    m_dataEnvio->setText(dateText(v.dataEntrada));
    m_horaEnvio->setText(timeText(v.hora));
    // The deadline is optional: a row without one shows a blank field, while a stored 0 shows as
    // "0".
    m_prazo->setText(v.prazo ? QString::number(*v.prazo) : QString());
    m_nfDV->setText(v.nfRemessaDV);
    m_dataDV->setText(dateText(v.dataDV));
    m_horaDV->setText(timeText(v.horaDV));
    m_valor->setText(r ? stockwin::quantityText(v.valor) : QString());
    m_defeito->setPlainText(v.defeito);
    m_servtroca->setPlainText(v.servtroca);
    for (int i = 0; i < 5; ++i)
        m_caminhos[i]->setText(v.caminhos[i]);
    m_loading = false;
    m_dirty = false;
}

// Returns true when the row is saved or there was nothing to save, and false when a field is
// refused or the recorder fails. The message has been shown by then, so callers need only stop.
bool MaintenanceReturnWindow::saveCurrent()
{
    const MaintenanceRow *r = current();
    if (!r || !m_dirty)
        return true;
    RowDetails d;
    d.nomeFirma = m_firma->currentText();
    d.telefone = m_telefone->text();
    d.contato = m_contato->text();
    d.nfRemessa = m_nf->text();
    d.nfRemessaDV = m_nfDV->text();
    // Dates and numbers by the shared rules: a slip is refused, never stored empty or 0.
    const fieldrules::DateRead envio = fieldrules::readDate(m_dataEnvio->text());
    const fieldrules::DateRead dv = fieldrules::readDate(m_dataDV->text());
    const fieldrules::NumberRead prazo = fieldrules::readNumber(m_prazo->text(), false);
    // Both decimal signs are accepted: "12,50" is turned into "12.50" before it is read.
    const fieldrules::NumberRead valor = fieldrules::readNumber(QString(m_valor->text()).replace(QLatin1Char(','), QLatin1Char('.')));
    // Shows only the first message, in the order sending date, return date, deadline, value.
    // Leaving here keeps m_dirty set and the fields as typed, so the user can correct them and
    // save again.
    for (const QString &why : {envio.message, dv.message, prazo.message, valor.message})
        if (!why.isEmpty()) {
            warn(why);
            return false;
        }
    d.dataEntrada = envio.date;
    d.hora = parseTime(m_horaEnvio->text());
    d.dataDV = dv.date;
    d.horaDV = parseTime(m_horaDV->text());
    // A blank deadline leaves d.prazo unset, which showRow() later shows as blank and not as 0.
    if (!prazo.empty)
        d.prazo = int(prazo.value);
    d.valor = valor.value;
    d.defeito = m_defeito->toPlainText();
    d.servtroca = m_servtroca->toPlainText();
    for (int i = 0; i < 5; ++i)
        d.caminhos[i] = m_caminhos[i]->text();
    const Outcome o = m_rec.saveDetails(r->cont, d);
    m_dirty = false;
    if (!o.ok()) {
        error(o.message);
        return false;
    }
    // Keep the shown copy in step with what was saved.
    MaintenanceRow &mine = m_rows[m_current];
    // showRow() reads m_rows and not the database, so without this copy a return to the row would
    // bring back the values from before the save. The grid's cells are filled only in reload().
    mine.nomeFirma = d.nomeFirma;
    mine.telefone = d.telefone;
    mine.contato = d.contato;
    mine.nfRemessa = d.nfRemessa;
    mine.nfRemessaDV = d.nfRemessaDV;
    mine.dataEntrada = d.dataEntrada;
    mine.hora = d.hora;
    mine.dataDV = d.dataDV;
    mine.horaDV = d.horaDV;
    mine.prazo = d.prazo;
    mine.valor = d.valor;
    mine.defeito = d.defeito;
    mine.servtroca = d.servtroca;
    mine.caminhos = d.caminhos;
    return true;
}

// Carries out the chosen action on the current row, then refreshes everything that shows
// maintenance rows. Nothing is recorded if the quantity is refused, no row is current or the
// pending edits cannot be saved.
void MaintenanceReturnWindow::executarAcao()
{
    const MaintenanceRow *r = current();
    const Action action = m_retorna->isChecked() ? Action::ReturnToStock : Action::WriteOff;
    const bool all = m_todas->isChecked();
    // Runs before the test for a row, so the quantity on hand is given as 0 when there is none.
    const ActionQuantity q = checkActionQuantity(action, all, m_qtdParte->text(), r ? r->quantidade : 0);
    if (!q.ok) {
        error(q.message);
        return;
    }
    if (!r)
        return;
    // The details are stored first because the action may close the row, after which there would
    // be nothing left to save them to.
    if (!saveCurrent())
        return;
    // An empty optional stands for the whole row; a number is passed only when "Devolver" is
    // chosen.
    const Outcome o = m_rec.execute(r->cont, action, all ? std::nullopt : std::optional<double>(q.quantidade),
                                    m_garantia->toPlainText());
    if (o.kind == Outcome::Information)
        info(o.message);
    else if (!o.ok())
        error(o.message);
    else if (!o.message.isEmpty())
        info(o.message);
    // Runs before reload() so that a row emptied by the action is gone from the new list.
    m_rec.cleanUp();
    // An information here is a refusal ("maior do que existe"): nothing was done.
    if (o.ok())
        info(texts::ProcessoConcluido);
    // Other windows may have these datasets open, so they are read again too.
    refreshUnitDatasets();
    reload();
}

} // namespace tav
