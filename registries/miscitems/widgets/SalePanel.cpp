/*
 * Builds the frame in which a clerk enters the sale of one unit or looks at one already
 * registered, and passes the work to sales::Sales. open() decides between the two modes, and
 * setEntering() locks or unlocks the fields to match. m_sale is the sale on display: loadFields
 * copies it to the widgets, and readFields copies the widgets back just before registering. m_rows
 * holds the sales behind the left grid, so a clicked row can become m_sale. Widgets are fetched by
 * the names given in the constructor, so a name must be changed everywhere at once. A successful
 * registration or deletion hides the frame and then emits changed and closed.
 */
#include "registries/miscitems/widgets/SalePanel.h"

#include "data/Db.h"
#include "data/pickers/Pickers.h"
#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "registries/widgets/RecordWindow.h"
#include "registries/widgets/SupplierPanel.h"
#include "shell/formats/Formats.h"
#include "shell/windows/WindowRegistry.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {
namespace {

QTableView *makeGrid(RowsModel *model, QWidget *parent) { return rowsGrid(model, parent, RowsGridLook::fitted()); }

// For the grids only: the last argument asks for thousands separators, which loadFields leaves out
// of the field that is typed over.
QString money(double v) { return fmt::number(v, 2, true); }

} // namespace

// The widgets are laid out row by row with the running counters row and col, so the order of the
// calls below is the order on screen. Both this frame and m_sales work on the same connection.
SalePanel::SalePanel(QSqlDatabase db, QWidget *parent) : QFrame(parent), m_db(db), m_sales(db)
{
    setObjectName(QStringLiteral("PanelVenda"));
    const QFont bold = panelFrame(this, QStringLiteral("VENDA DO ITEM"))->font();
    // The cast relies on panelFrame having given this frame a vertical layout, so panelFrame must
    // run first.
    auto *v = static_cast<QVBoxLayout *>(layout());
    auto *head = new QGridLayout;
    // Creates an empty label and files it under its name; open() and loadFields fill in the text
    // later.
    auto label = [&](const QString &name, int r, int c) {
        auto *l = new QLabel(this);
        l->setObjectName(name);
        l->setFont(bold);
        m_controls.insert(name, l);
        head->addWidget(l, r, c);
    };
    label(QStringLiteral("V_Item"), 0, 0);
    label(QStringLiteral("V_Unidade"), 0, 1);
    v->addLayout(head);

    auto *g = new QGridLayout;
    int row = 0, col = 0;
    // The grid has eight columns. A caption takes one and the widget takes span, and a pair that
    // does not fit moves to the next row. At col 6 a span of 1 still fits (6 + 1 + 1 = 8), while a
    // span of 2 would need 9 and wraps.
    auto place = [&](const QString &caption, QWidget *w, int span = 1) {
        if (col + 1 + span > 8) {
            ++row;
            col = 0;
        }
        g->addWidget(new QLabel(caption, this), row, col, Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(w, row, col + 1, 1, span);
        col += 1 + span;
    };
    auto line = [&](const QString &name, const QString &caption, int width = 0, const QString &mask = {}) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        if (width > 0)
            e->setMinimumWidth(width);
        if (!mask.isEmpty())
            e->setInputMask(mask);
        // Sends the field's events through eventFilter, where Enter moves to the next field.
        e->installEventFilter(this);
        m_controls.insert(name, e);
        place(caption, e);
        return e;
    };
    // Puts a button in the next free column without the wrap test of place(), so it stays beside
    // the field just added. The caller must leave a column free for it.
    auto small = [&](const QString &name, const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_controls.insert(name, b);
        connect(b, &QPushButton::clicked, this, slot);
        g->addWidget(b, row, col++);
        return b;
    };
    // With this mask an empty field still returns its two slashes as text, so whether a date was
    // typed is tested by parsing and not by isEmpty().
    const QString dateMask = QStringLiteral("99/99/9999;_");
    line(QStringLiteral("NotaFiscal"), QStringLiteral("Nota Fiscal"))->setMaxLength(10);
    line(QStringLiteral("DtEmissao"), QStringLiteral("Dt Emissão"), 90, dateMask);
    auto *forn = line(QStringLiteral("CodFornece"), QStringLiteral("Fornecedor"), 60);
    connect(forn, &QLineEdit::editingFinished, this, &SalePanel::fornecedorLeft);
    // m_suppliers is created only at the end of the constructor. The lambda captures this and
    // reads the pointer on the click, when it is set.
    small(QStringLiteral("BtnVendaFornecedor"), QStringLiteral("..."), [this] { m_suppliers->open(); });
    ++row;
    col = 0;
    auto *data = line(QStringLiteral("Data"), QStringLiteral("Data da venda"), 90, dateMask);
    auto *hora = line(QStringLiteral("Hora"), QStringLiteral("Hora"), 50, QStringLiteral("99:99;_"));
    Q_UNUSED(hora);
    auto *venc = line(QStringLiteral("DtVenctoInicial"), QStringLiteral("Dt Vencto inicial"), 90, dateMask);
    // Proposes the sale date as first due date, but only while no valid due date is there, so one
    // already typed is kept.
    auto fillDue = [data, venc] {
        if (!fmt::parseDate(venc->text()).isValid() && fmt::parseDate(data->text()).isValid())
            venc->setText(data->text());
    };
    connect(data, &QLineEdit::editingFinished, this, fillDue);
    // Marks the field for eventFilter, which makes the same proposal when the field gets the
    // focus. That covers a sale date that was preset and never edited.
    venc->setProperty("fillDue", true);
    ++row;
    col = 0;
    // 0 is allowed and means a sale without vouchers; Sales::registra then asks for no first due
    // date.
    line(QStringLiteral("Parcelado"), QStringLiteral("Parcelas"), 40)->setValidator(new QIntValidator(0, 999, this));
    g->addWidget(new QLabel(QStringLiteral("vezes"), this), row, col++);
    line(QStringLiteral("intervalo"), QStringLiteral("Intervalo (caso parcelas>1)"), 40)->setValidator(new QIntValidator(0, 9999, this));
    g->addWidget(new QLabel(QStringLiteral("dias"), this), row, col++);
    line(QStringLiteral("valor"), QStringLiteral("Valor"), 80);
    ++row;
    col = 0;
    auto *mat = line(QStringLiteral("Matricula"), QStringLiteral("Matricula"), 80);
    mat->setMaxLength(8);
    connect(mat, &QLineEdit::editingFinished, this, &SalePanel::matriculaLeft);
    // The session carries the number both ways: the field's text goes in as the current employee,
    // and whatever the session holds after the picker goes back to the field and to the voucher
    // list. m_sale gets it later, through readFields.
    small(QStringLiteral("BtnVendaEmpregado"), QStringLiteral("..."), [this] {
        session().MatriculaAtual = edit(QStringLiteral("Matricula"))->text();
        pickers::chooseEmployee(m_db, this);
        edit(QStringLiteral("Matricula"))->setText(session().MatriculaAtual);
        listVouchers(session().MatriculaAtual);
    });
    auto *nome = new QLabel(this);
    nome->setObjectName(QStringLiteral("V_NomeEmpregado"));
    m_controls.insert(nome->objectName(), nome);
    g->addWidget(nome, row, col, 1, 3);
    col += 3;
    ++row;
    col = 0;
    // Editable, so a location that is not in the list can be shown and typed.
    auto *local = new QComboBox(this);
    local->setObjectName(QStringLiteral("Local"));
    local->setEditable(true);
    local->setMinimumWidth(180);
    local->installEventFilter(this);
    m_controls.insert(local->objectName(), local);
    place(QStringLiteral("Local de armazenagem"), local, 2);
    auto *locais = small(QStringLiteral("BtnVendaLocais"), QStringLiteral("..."), [this] {
        openWindow(QStringLiteral("TForm125"));
        auto *c = qobject_cast<QComboBox *>(control(QStringLiteral("Local")));
        // Refilling the list clears the text too, so it is kept and put back, even if it is no
        // longer among the locations.
        const QString keep = c->currentText();
        c->clear();
        db::Query q(m_db);
        if (q.run(QStringLiteral("SELECT Localizacao FROM localizacao ORDER BY Localizacao")))
            while (q.next())
                c->addItem(q.value(0).toString());
        c->setCurrentText(keep);
    });
    // The button is off when no window is registered under this key.
    locais->setEnabled(windowRegistry().contains(QStringLiteral("TForm125")));
    // The window is given no arguments; the item code and kind are left in the session, so both
    // must be set before it opens.
    auto *vButton = small(QStringLiteral("BtnVendaEstoque"), QStringLiteral("V"), [this] {
        session().CodigoItemAtual = m_sale.codigo;
        session().TipoItemAtual = QStringLiteral("I");
        openWindow(QStringLiteral("TForm155"));
    });
    vButton->setToolTip(QStringLiteral("Estoque por local de armazenagem"));
    vButton->setEnabled(windowRegistry().contains(QStringLiteral("TForm155")));
    ++row;
    col = 0;
    auto *obs = new QPlainTextEdit(this);
    obs->setObjectName(QStringLiteral("Observacoes"));
    obs->setMaximumHeight(50);
    obs->installEventFilter(this);
    m_controls.insert(obs->objectName(), obs);
    g->addWidget(new QLabel(QStringLiteral("Observações"), this), row, 0, Qt::AlignRight | Qt::AlignTop);
    // The caption uses the first column and the text box the other seven.
    g->addWidget(obs, row, 1, 1, 7);
    v->addLayout(g);
    auto *note = new QLabel(QStringLiteral("Será gerado vale ou vales de acordo com as \ninformações dt vencto inicial, parcelas e intervalo."), this);
    v->addWidget(note);

    auto *grids = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("VENDA DESTE ITEM"), this));
    // The seven headings must stay in the order of the values that listSales pushes for each row.
    m_salesModel = new RowsModel({QStringLiteral("Patrimônio"), QStringLiteral("Local origem do estoque"),
                                  QStringLiteral("Matrícula"), QStringLiteral("Nome do empregado"),
                                  QStringLiteral("descricao"), QStringLiteral("DtEmissao"), QStringLiteral("valor")},
                                 this);
    m_salesGrid = makeGrid(m_salesModel, this);
    m_salesGrid->setObjectName(QStringLiteral("GridVendas"));
    // The row number is used directly as an index into m_rows, which works because listSales
    // builds the grid from that list in the same order.
    connect(m_salesGrid, &QTableView::clicked, this, [this](const QModelIndex &i) { showSale(i.row()); });
    left->addWidget(m_salesGrid);
    grids->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("ITENS COM VENDA PARA ESTE  EMPREGADO"), this));
    // Eight headings, in the order of the values pushed by listVouchers.
    m_vouchersModel = new RowsModel({QStringLiteral("Item"), QStringLiteral("Descrição do Item"), QStringLiteral("Data"),
                                     QStringLiteral("Hora"), QStringLiteral("Nº"), QStringLiteral("Valor"),
                                     QStringLiteral("Dt Vencto"), QStringLiteral("Dt Pagto")},
                                    this);
    m_vouchersGrid = makeGrid(m_vouchersModel, this);
    m_vouchersGrid->setObjectName(QStringLiteral("GridVales"));
    right->addWidget(m_vouchersGrid);
    grids->addLayout(right, 1);
    v->addLayout(grids, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // Pairs of caption and name; the names are what the connections below look up.
    for (const auto &[caption, name] : {std::pair{QStringLiteral("Exclui"), QStringLiteral("BtnVendaExclui")},
                                        std::pair{QStringLiteral("Registra"), QStringLiteral("BtnVendaRegistra")},
                                        std::pair{QStringLiteral("Fecha"), QStringLiteral("BtnVendaFecha")}}) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        m_controls.insert(name, b);
        buttons->addWidget(b);
    }
    connect(qobject_cast<QPushButton *>(control(QStringLiteral("BtnVendaExclui"))), &QPushButton::clicked, this, &SalePanel::exclui);
    connect(qobject_cast<QPushButton *>(control(QStringLiteral("BtnVendaRegistra"))), &QPushButton::clicked, this, &SalePanel::registra);
    connect(qobject_cast<QPushButton *>(control(QStringLiteral("BtnVendaFecha"))), &QPushButton::clicked, this, &SalePanel::fecha);
    v->addLayout(buttons);

    // The suppliers of the sale: only "X" hands the code over.
    m_suppliers = new SupplierPanel(db, this);
    m_suppliers->setDoubleClickChooses(false);
    // Setting the text from code does not emit editingFinished, so fornecedorLeft does not run
    // here. The code is therefore also stored in m_sale directly.
    connect(m_suppliers, &SupplierPanel::chosen, this, [this](const QString &codigo) {
        edit(QStringLiteral("CodFornece"))->setText(codigo);
        m_sale.codFornece = codigo;
    });
    // The preferred size; open() makes it smaller when the parent has less room. The frame stays
    // hidden until then.
    resize(963, 500);
    hide();
}

// Gives null for a name that is unknown or belongs to another kind of widget, and callers use the
// result without a test. Combo boxes, labels and the notes box need their own cast.
QLineEdit *SalePanel::edit(const QString &name) const { return qobject_cast<QLineEdit *>(control(name)); }

bool SalePanel::eventFilter(QObject *watched, QEvent *event)
{
    // The property is set on the first due date only. The event is not consumed, so the field
    // still takes the focus in the usual way.
    if (event->type() == QEvent::FocusIn && watched->property("fillDue").toBool()) {
        auto *venc = qobject_cast<QLineEdit *>(watched);
        if (!fmt::parseDate(venc->text()).isValid() && fmt::parseDate(edit(QStringLiteral("Data"))->text()).isValid())
            venc->setText(edit(QStringLiteral("Data"))->text());
    }
    // True means the key press was used up to move on, so the field must not see it as well.
    if (enterMovesOn(watched, event, [this] { focusNextChild(); }))
        return true;
    return QFrame::eventFilter(watched, event);
}

// Switches between entering a new sale and viewing a stored one. Text fields become read-only, so
// they can still be selected and copied. The location is disabled instead, since a combo box has
// no read-only mode. "Exclui" is not switched here; exclui() tests m_entering itself.
void SalePanel::setEntering(bool on)
{
    m_entering = on;
    for (const char *n : {"NotaFiscal", "DtEmissao", "CodFornece", "Data", "Hora", "DtVenctoInicial", "Parcelado",
                          "intervalo", "valor", "Matricula"})
        edit(QLatin1String(n))->setReadOnly(!on);
    qobject_cast<QPlainTextEdit *>(control(QStringLiteral("Observacoes")))->setReadOnly(!on);
    control(QStringLiteral("Local"))->setEnabled(on);
    for (const char *n : {"BtnVendaRegistra", "BtnVendaFornecedor", "BtnVendaEmpregado"})
        control(QLatin1String(n))->setEnabled(on);
}

// Shows a sale without touching m_sale or the mode. Callers set m_sale first and call setEntering
// after.
void SalePanel::loadFields(const sales::Sale &s)
{
    edit(QStringLiteral("NotaFiscal"))->setText(s.notaFiscal);
    edit(QStringLiteral("DtEmissao"))->setText(fmt::date(s.dtEmissao));
    edit(QStringLiteral("CodFornece"))->setText(s.codFornece);
    edit(QStringLiteral("Data"))->setText(fmt::date(s.data));
    edit(QStringLiteral("Hora"))->setText(fmt::time(s.hora));
    // The first due date is not part of a Sale, so nothing can be shown for a stored one and the
    // field is emptied to keep out the date of the sale shown before.
    edit(QStringLiteral("DtVenctoInicial"))->clear();
    edit(QStringLiteral("Parcelado"))->setText(QString::number(s.parcelado));
    edit(QStringLiteral("intervalo"))->setText(QString::number(s.intervalo));
    edit(QStringLiteral("valor"))->setText(fmt::number(s.valor, 2, false)); // typed over: no thousands
    edit(QStringLiteral("Matricula"))->setText(s.matricula);
    qobject_cast<QLabel *>(control(QStringLiteral("V_NomeEmpregado")))->setText(s.nomeEmpregado);
    qobject_cast<QComboBox *>(control(QStringLiteral("Local")))->setCurrentText(s.local);
    qobject_cast<QPlainTextEdit *>(control(QStringLiteral("Observacoes")))->setPlainText(s.observacoes);
    qobject_cast<QLabel *>(control(QStringLiteral("V_Unidade")))
        ->setText(QStringLiteral("Patrimônio: ") + s.patrimonio + QStringLiteral("  ") + s.descricao);
}

// Copies the fields into m_sale and leaves contador, codigo and patrimonio alone, since those come
// from open(). It stops at a price that is no number: *message is set, false is returned, and the
// fields after the price are not copied.
bool SalePanel::readFields(QString *message)
{
    m_sale.notaFiscal = edit(QStringLiteral("NotaFiscal"))->text().trimmed();
    m_sale.dtEmissao = fmt::parseDateOver(edit(QStringLiteral("DtEmissao"))->text(), m_sale.dtEmissao);
    m_sale.codFornece = edit(QStringLiteral("CodFornece"))->text().trimmed();
    m_sale.data = fmt::parseDateOver(edit(QStringLiteral("Data"))->text(), m_sale.data);
    m_sale.hora = fmt::parseTime(edit(QStringLiteral("Hora"))->text());
    // A blank field gives 0, so clearing "Parcelas" means a sale without vouchers.
    m_sale.parcelado = edit(QStringLiteral("Parcelado"))->text().toInt();
    m_sale.intervalo = edit(QStringLiteral("intervalo"))->text().toInt();
    bool ok = true;
    const QString valor = edit(QStringLiteral("valor"))->text().trimmed();
    // A blank price counts as 0 and leaves ok true; only a text that does not parse is reported.
    // Whether the amount may be stored is decided in Sales::registra.
    m_sale.valor = valor.isEmpty() ? 0 : fmt::parseNumber(valor, &ok);
    if (!ok) {
        *message = QStringLiteral("'%1' não é um valor válido").arg(valor);
        return false;
    }
    m_sale.matricula = edit(QStringLiteral("Matricula"))->text().trimmed();
    m_sale.local = qobject_cast<QComboBox *>(control(QStringLiteral("Local")))->currentText().trimmed();
    m_sale.observacoes = qobject_cast<QPlainTextEdit *>(control(QStringLiteral("Observacoes")))->toPlainText();
    return true;
}

// Reloads the sales of the item in m_sale, so m_sale must be set before. m_rows and the grid are
// replaced together, and after a failed query both are empty.
void SalePanel::listSales()
{
    QString err;
    m_rows = m_sales.salesOfItem(m_sale.codigo, &err);
    if (!err.isEmpty())
        error(err);
    QVector<QVector<QVariant>> rows;
    for (const sales::Sale &s : std::as_const(m_rows))
        rows.push_back({s.patrimonio, s.local, s.matricula, s.nomeEmpregado, s.descricao, fmt::date(s.dtEmissao), money(s.valor)});
    m_salesModel->setRows(rows);
}

// An empty number gives an empty list, so calling this for a new sale also clears the vouchers of
// the buyer shown before.
void SalePanel::listVouchers(const QString &matricula)
{
    QVector<QVector<QVariant>> rows;
    for (const sales::Voucher &v : m_sales.vouchersOf(matricula))
        rows.push_back({v.item, v.nomeItem, fmt::date(v.data), fmt::time(v.hora), v.numeroDevol, money(v.valorVale),
                        fmt::date(v.dtVencto), fmt::date(v.dataPagto)});
    m_vouchersModel->setRows(rows);
}

// Fills the locations first, then picks the sale, then loads the lists and fields. The order
// matters: clearing the combo box after loadFields would wipe the sale's location, and listSales
// needs the item code from m_sale.
void SalePanel::open(const QString &codigo, const QString &nomeItem, const QString &patrimonio, double ultimoValor)
{
    m_nomeItem = nomeItem;
    qobject_cast<QLabel *>(control(QStringLiteral("V_Item")))->setText(codigo + QStringLiteral(" - ") + nomeItem);
    auto *local = qobject_cast<QComboBox *>(control(QStringLiteral("Local")));
    local->clear();
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Localizacao FROM localizacao ORDER BY Localizacao")))
        while (q.next())
            local->addItem(q.value(0).toString());
    QString err;
    const std::optional<sales::Sale> existing = m_sales.saleOf(codigo, patrimonio, &err);
    if (!err.isEmpty())
        error(err);
    // A unit already sold is shown as it was stored, with the fields locked; any other starts from
    // the defaults and can be typed in. ultimoValor matters only in the second case.
    m_sale = existing ? *existing : m_sales.defaults(codigo, patrimonio, ultimoValor);
    listSales();
    loadFields(m_sale);
    setEntering(!existing);
    listVouchers(m_sale.matricula);
    if (auto *p = parentWidget()) {
        // Fits the frame into its parent and places it centred, a third of the way down the free
        // height. In a parent of 800 x 600 it becomes 800 x 500 at x 0, y 33. qMax keeps the
        // corner visible if the frame cannot shrink that far.
        resize(qMin(963, p->width()), qMin(500, p->height()));
        move(qMax(0, (p->width() - width()) / 2), qMax(0, (p->height() - height()) / 3));
    }
    show();
    raise();
    // Only a new sale gets the cursor, as the fields of a stored one are read-only.
    if (!existing)
        edit(QStringLiteral("NotaFiscal"))->setFocus();
}

// Takes a copy of the clicked sale and goes to viewing mode, so a new sale being typed is dropped.
// From here exclui() acts on the clicked sale, which may belong to another unit than the one
// open() was called for.
void SalePanel::showSale(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_sale = m_rows.at(row);
    loadFields(m_sale);
    setEntering(false);
    listVouchers(m_sale.matricula);
}

// Runs when the field is left. "12" becomes "00000012", and only a number that exists is written
// back and used to list vouchers; an unknown one stays as typed after the warning. Eight zeros are
// let through without a lookup. Sales::registra looks the buyer up again under a lock.
void SalePanel::matriculaLeft()
{
    auto *e = edit(QStringLiteral("Matricula"));
    if (e->isReadOnly() || e->text().trimmed().isEmpty())
        return;
    const QString padded = sales::padMatricula(e->text());
    if (padded != QLatin1String("00000000") && !m_sales.employeeExists(padded)) {
        warn(QStringLiteral("Empregado não cadastrado!"));
        return;
    }
    e->setText(padded);
    m_sale.matricula = padded;
    listVouchers(padded);
}

// Works like matriculaLeft with five digits: "42" becomes "00042", and "00000" is accepted without
// a lookup.
void SalePanel::fornecedorLeft()
{
    auto *e = edit(QStringLiteral("CodFornece"));
    if (e->isReadOnly() || e->text().trimmed().isEmpty())
        return;
    const QString padded = sales::padFornecedor(e->text());
    if (padded != QLatin1String("00000") && !m_sales.supplierExists(padded)) {
        warn(QStringLiteral("Fornecedor não cadastrado!"));
        return;
    }
    e->setText(padded);
    m_sale.codFornece = padded;
}

void SalePanel::registra()
{
    if (!m_entering)
        return;
    QString message;
    if (!readFields(&message)) {
        warn(message);
        return;
    }
    // readFields has just taken the field's raw text, which may not be padded. An empty number is
    // left empty on purpose: padded it would be eight zeros, and the check for a missing buyer in
    // Sales::registra would no longer catch it.
    if (!m_sale.matricula.isEmpty())
        m_sale.matricula = sales::padMatricula(m_sale.matricula);
    // Sales::registra writes the new contador into m_sale when it succeeds.
    const sales::Result r = m_sales.registra(m_sale, fmt::parseDate(edit(QStringLiteral("DtVenctoInicial"))->text()));
    // The panel stays open in entering mode with the typed values, so the clerk can correct them
    // and try again.
    if (!r.ok) {
        if (!r.message.isEmpty())
            warn(r.message);
        else
            error(r.error);
        return;
    }
    setEntering(false);
    hide();
    listVouchers(m_sale.matricula);
    // The signals come last, when the panel is already hidden and m_sale holds the registered
    // sale.
    emit changed();
    emit closed();
}

void SalePanel::exclui()
{
    // Nothing to delete while a sale is being entered or when the one shown has no number yet.
    if (m_entering || m_sale.contador <= 0 || m_rows.isEmpty())
        return;
    if (ask(QStringLiteral("Deseja realmente apagar este registro de venda  ?"))) {
        // Only the number is handed over; Sales::exclui reads the buyer, item and location itself
        // instead of relying on what the panel shows.
        const sales::Result r = m_sales.exclui(m_sale.contador);
        if (!r.ok) {
            if (!r.message.isEmpty())
                warn(r.message);
            else
                error(r.error);
        } else {
            hide();
            emit changed();
            emit closed();
        }
    }
    // Reached after a refusal to confirm, a failure and a success alike. The vouchers are listed
    // again because a deletion removes the unprinted ones.
    setEntering(false);
    listVouchers(m_sale.matricula);
}

void SalePanel::fecha()
{
    // A sale not registered is dropped: nothing of it was written.
    m_entering = false;
    // The supplier list may still be open from the "..." button, so it is closed along with the
    // sale.
    m_suppliers->hide();
    hide();
    // Only closed is emitted, not changed, since closing the panel writes nothing.
    emit closed();
}

} // namespace tav
