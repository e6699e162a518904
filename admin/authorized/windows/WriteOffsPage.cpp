/*
 * Shows two paged lists of write-offs, irrecoverable and consumed, and lets the user edit or
 * delete their rows. Both models fetch their pages through WriteOffCorrections, and hidden
 * trailing columns carry the record keys that saving and deleting need. An irrecoverable row is
 * edited in a panel that opens on a double click, while a consumed row is edited in the grid or in
 * the two term fields below it. The handlers that delete a row or save the panel read the affected
 * list again, even after an error. The lists are first loaded by the page in showStep(), not in
 * the constructor.
 */
#include "admin/authorized/windows/WriteOffsPage.h"

#include "admin/authorized/core/WriteOffCorrections.h"
#include "admin/authorized/windows/AuthorizedWindow.h"
#include "admin/authorized/windows/PagedRowsModel.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/formats/Formats.h"
#include "shell/helpers/FieldExit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::authorized {
namespace {

// Columns of the two lists past the shown ones (WriteOffCorrections' page layout).
constexpr int kIrrNumero = 11, kIrrMotivo = 12;
// Counted from 0 against the consumed list's twelve headings, 9 is "Nº Resp", 10 is "Nº Devol" and
// 11 is "Local". Only 12 lies past the last heading; it holds the key for saving and deleting.
// Moving a heading means changing these numbers too.
constexpr int kConsTermo = 9, kConsDevol = 10, kConsLocal = 11, kConsContador = 12;

// Turns unreadable text into a null variant that still has the date type. Wrapping the invalid
// QDate itself would not do the same, because in Qt 6 such a variant does not report itself as
// null.
QVariant typedDate(const QString &text)
{
    const QDate d = fmt::parseDate(text);
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

} // namespace

WriteOffsPage::WriteOffsPage(AuthorizedWindow &frame) : AuthorizedPage(frame)
{
    const QSqlDatabase db = frame.db();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(orgwin::heading(QStringLiteral("Modificações na tabela de irrecuperáveis"), this));

    m_irr = new PagedRowsModel({QStringLiteral("Tipo"), QStringLiteral("Matrícula"), QStringLiteral("Patrimônio"),
                                QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Data"),
                                QStringLiteral("Qtd"), QStringLiteral("Unid"), QStringLiteral("Dt Baixa"),
                                QStringLiteral("Hora"), QStringLiteral("Local")},
                               [this, db](int offset, int limit, QString *err) {
                                   // m_order is read when a page is fetched, not when the model is
                                   // built. The group is created further down, so no fetch may
                                   // happen before that point.
                                   return WriteOffCorrections(db).irrecoverablePage(m_order->checkedId(), offset, limit,
                                                                                    err);
                               },
                               this);
    m_irrView = rowList(QStringLiteral("SMDBGrid1"), m_irr, false);
    m_irrView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *upper = new QHBoxLayout;
    upper->addWidget(m_irrView, 1);
    auto *side = new QVBoxLayout;
    auto *orderBox = new QGroupBox(QStringLiteral("Ordenar por..."), this);
    orderBox->setObjectName(QStringLiteral("RadioGroup8"));
    auto *ol = new QVBoxLayout(orderBox);
    m_order = new QButtonGroup(this);
    const QStringList orders = irrecoverableOrders();
    for (int i = 0; i < orders.size(); ++i) {
        auto *b = new QRadioButton(orders.at(i), orderBox);
        // The button id is the position in irrecoverableOrders(), and that same number is passed
        // as the order to irrecoverablePage().
        m_order->addButton(b, i);
        ol->addWidget(b);
    }
    // Without a checked button checkedId() would return -1. This also requires
    // irrecoverableOrders() to name at least one order, since button(0) is null otherwise.
    m_order->button(0)->setChecked(true);
    side->addWidget(orderBox);
    auto *delIrr = new QPushButton(QStringLiteral("Excluir"), this);
    delIrr->setObjectName(QStringLiteral("sButton26"));
    side->addWidget(delIrr);
    side->addStretch();
    upper->addLayout(side);
    layout->addLayout(upper, 1);
    layout->addWidget(new QLabel(QStringLiteral("Duplo clique para editar o registro."), this));
    layout->addWidget(new QLabel(QStringLiteral("Ao excluir o item irrecuperável irá retornar ao estoque"), this));

    m_panel = new QGroupBox(QStringLiteral("EDITA IRRECUPERÁVEL"), this);
    m_panel->setObjectName(QStringLiteral("Panel5"));
    auto *pl = new QGridLayout(m_panel);
    m_data = new QLineEdit(m_panel);
    m_data->setInputMask(QStringLiteral("99/99/9999"));
    m_dataBaixa = new QLineEdit(m_panel);
    m_dataBaixa->setInputMask(QStringLiteral("99/99/9999"));
    m_hora = new QLineEdit(m_panel);
    m_hora->setInputMask(QStringLiteral("99:99"));
    m_motivo = new QLineEdit(m_panel);
    // The limit applies to text loaded by editIrrecoverable() as well as to typed text.
    m_motivo->setMaxLength(45);
    pl->addWidget(new QLabel(QStringLiteral("Data"), m_panel), 0, 0);
    pl->addWidget(new QLabel(QStringLiteral("Data da baixa"), m_panel), 0, 1);
    pl->addWidget(new QLabel(QStringLiteral("Hora"), m_panel), 0, 2);
    pl->addWidget(new QLabel(QStringLiteral("Motivo"), m_panel), 0, 3);
    pl->addWidget(m_data, 1, 0);
    pl->addWidget(m_dataBaixa, 1, 1);
    pl->addWidget(m_hora, 1, 2);
    pl->addWidget(m_motivo, 1, 3);
    auto *save = new QPushButton(QStringLiteral("Salva"), m_panel);
    save->setObjectName(QStringLiteral("Button3"));
    auto *close = new QPushButton(QStringLiteral("Fecha"), m_panel);
    close->setObjectName(QStringLiteral("Button2"));
    pl->addWidget(save, 1, 4);
    pl->addWidget(close, 1, 5);
    m_panel->hide();
    layout->addWidget(m_panel);

    layout->addWidget(orgwin::heading(QStringLiteral("Modificações na tabela de consumíveis"), this));
    m_cons = new PagedRowsModel({QStringLiteral("Tipo"), QStringLiteral("Código"), QStringLiteral("Patrimônio"),
                                 QStringLiteral("Nome"), QStringLiteral("Matrícula"), QStringLiteral("Qtdade"),
                                 QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Valor"),
                                 QStringLiteral("Nº Resp"), QStringLiteral("Nº Devol"), QStringLiteral("Local")},
                                [db](int offset, int limit, QString *err) {
                                    return WriteOffCorrections(db).consumedPage(offset, limit, err);
                                },
                                this);
    // The writer also handles kConsTermo, which is not among the columns editable in the grid,
    // because that number is changed through the m_termo field. Any column other than Local and
    // Termo falls through to ReturnTerm, so a newly editable column needs its own case here or it
    // would be written as the return term.
    m_cons->setEditable({kConsDevol, kConsLocal}, [db](const QVariantList &row, int column, const QVariant &value,
                                                       QString *err) {
        const ConsumedColumn c = column == kConsLocal   ? ConsumedColumn::Local
                                 : column == kConsTermo ? ConsumedColumn::Term
                                                        : ConsumedColumn::ReturnTerm;
        return WriteOffCorrections(db).saveConsumed(row.value(kConsContador).toInt(), c, value, err);
    });
    m_consView = rowList(QStringLiteral("SMDBGrid2"), m_cons, false);
    m_consView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    layout->addWidget(m_consView, 1);

    auto *lower = new QHBoxLayout;
    lower->addWidget(new QLabel(QStringLiteral("Nº termo respons/devolução (caso tenha sida feita a devolução ):"), this));
    m_termo = new QLineEdit(this);
    m_termo->setObjectName(QStringLiteral("DBEdit1"));
    m_termo->setMaximumWidth(90);
    m_devol = new QLineEdit(this);
    m_devol->setObjectName(QStringLiteral("DBEdit2"));
    m_devol->setMaximumWidth(90);
    lower->addWidget(m_termo);
    lower->addWidget(m_devol);
    auto *delCons = new QPushButton(QStringLiteral("Excluir"), this);
    delCons->setObjectName(QStringLiteral("sButton27"));
    lower->addWidget(delCons);
    lower->addStretch();
    lower->addWidget(frame.closeButton(this));
    layout->addLayout(lower);

    connect(m_order, &QButtonGroup::idClicked, this, [this](int) { carregaIrrecuperaveis(); });
    connect(m_irrView, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { editIrrecoverable(i.row()); });
    connect(save, &QPushButton::clicked, this, &WriteOffsPage::saveEdit);
    connect(close, &QPushButton::clicked, this, &WriteOffsPage::closeEdit);
    connect(delIrr, &QPushButton::clicked, this, &WriteOffsPage::deleteIrrecoverable);
    connect(delCons, &QPushButton::clicked, this, &WriteOffsPage::deleteConsumed);
    // The connection belongs to the selection model the view has now. Calling setModel() on the
    // view later would create another one, and the term fields would stop following the current
    // row.
    connect(m_consView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &) { showConsumedTerms(); });
    // These two fields have no save button: leaving one is what stores it, each with its own
    // column number.
    helpers::onFieldExit(m_termo, [this] { saveConsumedTerm(kConsTermo, m_termo); });
    helpers::onFieldExit(m_devol, [this] { saveConsumedTerm(kConsDevol, m_devol); });
}

void WriteOffsPage::showStep()
{
    carregaIrrecuperaveis();
    m_cons->reload();
    // Called by hand after a reload, because a model reset drops the current index without
    // emitting currentRowChanged, and the fields could keep the numbers of a row that is no longer
    // current.
    showConsumedTerms();
}

void WriteOffsPage::carregaIrrecuperaveis()
{
    // A failed read leaves the list empty, without a message.
    m_irr->reload();
    // Must follow the reload, since the widths are measured from the rows the model holds at that
    // moment.
    m_irrView->resizeColumnsToContents();
}

void WriteOffsPage::editIrrecoverable(int row)
{
    const QVariantList v = m_irr->rowValues(row);
    if (v.isEmpty())
        return;
    // Keeps the record's key rather than its row position, so choosing another order while the
    // panel is open does not change which record "Salva" writes.
    m_editing = v.value(kIrrNumero).toInt();
    // Positions 5, 8 and 9 are the "Data", "Dt Baixa" and "Hora" headings of the irrecoverable
    // list; the reason comes from a hidden column.
    m_data->setText(fmt::date(v.value(5).toDate()));
    m_dataBaixa->setText(fmt::date(v.value(8).toDate()));
    m_hora->setText(fmt::time(v.value(9).toTime()));
    m_motivo->setText(v.value(kIrrMotivo).toString());
    m_panel->show();
}

void WriteOffsPage::saveEdit()
{
    // -1 means that no record is being edited, and then nothing is written. Dates or a time that
    // cannot be read are passed as typed nulls, without a message.
    if (m_editing >= 0) {
        const QTime hora = fmt::parseTime(m_hora->text());
        QString err;
        if (!WriteOffCorrections(frame().db())
                 .saveIrrecoverable(m_editing, typedDate(m_data->text()), typedDate(m_dataBaixa->text()),
                                    hora.isValid() ? QVariant(hora) : QVariant(QMetaType::fromType<QTime>()),
                                    m_motivo->text(), &err))
            error(err);
    }
    // Runs after a failed write too: the error is shown, the panel closes and the typed values are
    // dropped, so another try starts with a new double click.
    m_editing = -1;
    m_panel->hide();
    carregaIrrecuperaveis();
}

void WriteOffsPage::closeEdit()
{
    // Forgetting the key makes a later saveEdit() write nothing. No reload is needed because the
    // list was not changed.
    m_editing = -1;
    m_panel->hide();
}

void WriteOffsPage::deleteIrrecoverable()
{
    const int row = m_irrView->currentIndex().row();
    // With no current row the index gives -1, and the empty list then ends the handler before any
    // question. The row is copied here, so the code shown in the question and the key deleted
    // afterwards come from the same record.
    const QVariantList v = m_irr->rowValues(row);
    if (v.isEmpty())
        return;
    if (!ask(QStringLiteral("Deseja realmente apagar %1 ?").arg(v.value(3).toString())))
        return;
    const WriteOffResult r = WriteOffCorrections(frame().db()).deleteIrrecoverable(v.value(kIrrNumero).toInt());
    if (!r.ok)
        error(r.error);
    // The list is read again even when the deletion failed, so it shows what the database holds.
    carregaIrrecuperaveis();
}

void WriteOffsPage::deleteConsumed()
{
    const QVariantList v = m_cons->rowValues(m_consView->currentIndex().row());
    if (v.isEmpty())
        return;
    // The item code is column 1 in this list but column 3 in the irrecoverable one, so the two
    // handlers cannot share that index.
    if (!ask(QStringLiteral("Deseja realmente apagar %1 ?").arg(v.value(1).toString())))
        return;
    const WriteOffResult r = WriteOffCorrections(frame().db()).deleteConsumed(v.value(kConsContador).toInt());
    if (!r.ok)
        error(r.error);
    m_cons->reload();
    showConsumedTerms();
}

void WriteOffsPage::showConsumedTerms()
{
    const QVariantList v = m_cons->rowValues(m_consView->currentIndex().row());
    // With no current row both fields are emptied, so they do not show the numbers of a deleted
    // record.
    m_termo->setText(v.isEmpty() ? QString() : v.value(kConsTermo).toString());
    m_devol->setText(v.isEmpty() ? QString() : v.value(kConsDevol).toString());
}

void WriteOffsPage::saveConsumedTerm(int column, QLineEdit *edit)
{
    // With the list empty there is no row to change: the edit is ignored.
    const int row = m_consView->currentIndex().row();
    if (m_cons->rowValues(row).isEmpty())
        return;
    const QString text = edit->text().trimmed();
    // Starts as a null of integer type, so an emptied field clears the number instead of storing
    // 0. For example, " 12 " is trimmed and stored as 12, blanks alone give null, and "12a" shows
    // the error.
    QVariant value(QMetaType::fromType<int>());
    if (!text.isEmpty()) {
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok) {
            error(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
            // Nothing is stored and the field keeps the typed text, so it can differ from the row
            // until it is corrected or another row becomes current.
            return;
        }
        value = n;
    }
    m_cons->store(row, column, value);
}

} // namespace tav::authorized
