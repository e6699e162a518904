/*
 * Lets the user filter purchase lines and take them as a grid, a printed report or a spreadsheet.
 * Each of these routes goes through inputs(), which packs the widgets into a HistoryInputs, and
 * m_history turns that into the model's query, a report or an export table. gerar() is the slot
 * the filters share, and printing and exporting call it first so that the grid shows the same
 * choices. The dates are tested before inputs() is used, since inputs() itself refuses nothing.
 */
#include "stock/history/PurchaseHistoryWindow.h"

#include "data/pickers/Pickers.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "platform/report/Report.h"
#include "platform/spreadsheet/Export.h"
#include "shell/formats/FieldRules.h"
#include "shell/formats/Formats.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/session/Session.h"
#include "stock/replenishment/StockLists.h"
#include "stock/windows/WindowSupport.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

// Widgets, model and starting period come first, then the text and combo signals, and one explicit
// gerar() fills the grid at the end. gerar() reads the filters through inputs(), so it must not
// run before they all exist.
PurchaseHistoryWindow::PurchaseHistoryWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_history(db)
{
    setObjectName(QStringLiteral("TForm33"));
    setWindowTitle(QStringLiteral("Histórico de compras ferramentas e EPIs"));
    auto *enter = new stockwin::EnterMovesFocus(this);
    auto *main = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Histórico de compras de ferramentas e EPI´s"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    main->addWidget(title);

    auto *g = new QGridLayout;
    // The label goes into the cell asked for, but the field is only created and watched. The
    // caller places it one row below, because the item field has to share its cell with the picker
    // button.
    auto edit = [&](int row, int col, const QString &label, const char *name) {
        g->addWidget(new QLabel(label, this), row, col);
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        enter->watch(e);
        return e;
    };
    m_fornecedor = edit(0, 0, QStringLiteral("Fornecedor"), "edFornecedor");
    g->addWidget(m_fornecedor, 1, 0);
    m_item = edit(0, 1, QStringLiteral("Código item"), "edItem");
    auto *itemRow = new QHBoxLayout;
    itemRow->addWidget(m_item);
    auto *picker = new QPushButton(QStringLiteral("..."), this);
    picker->setObjectName(QStringLiteral("btnItem"));
    // Push buttons in a QDialog are auto-default, so Enter in a field could press this one.
    picker->setAutoDefault(false);
    picker->setToolTip(QStringLiteral("Consulta item"));
    grid::fitSmallButton(picker);
    itemRow->addWidget(picker);
    g->addLayout(itemRow, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Período"), this), 0, 2);
    auto *per = new QHBoxLayout;
    m_de = new QLineEdit(this);
    m_de->setObjectName(QStringLiteral("edDe"));
    m_ate = new QLineEdit(this);
    m_ate->setObjectName(QStringLiteral("edAte"));
    for (QLineEdit *e : {m_de, m_ate}) {
        // Each 9 demands a digit, so Qt holds back editingFinished while a date is incomplete:
        // leaving the field at 12/03/____ does not run gerar().
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
        enter->watch(e);
        connect(e, &QLineEdit::editingFinished, this, &PurchaseHistoryWindow::gerar);
    }
    per->addWidget(m_de);
    per->addWidget(new QLabel(QStringLiteral("a"), this));
    per->addWidget(m_ate);
    per->addStretch();
    g->addLayout(per, 1, 2);
    m_contrato = edit(0, 3, QStringLiteral("Contrato"), "edContrato");
    g->addWidget(m_contrato, 1, 3);
    auto combo = [&](int row, int col, const QString &label, const QStringList &items, const char *name) {
        g->addWidget(new QLabel(label, this), row, col);
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        c->setCurrentIndex(0);
        g->addWidget(c, row + 1, col);
        enter->watch(c);
        return c;
    };
    m_local = combo(2, 0, QStringLiteral("Localização do item"),
                    QStringList{QStringLiteral("Todas as localizações")} + stocklists::locais(db), "cbLocal");
    m_tipoMaterial = combo(2, 1, QStringLiteral("Tipo de material"),
                           QStringList{QStringLiteral("Todos os tipos de material")} + stocklists::tiposMaterial(db),
                           "cbTipoMaterial");
    // The positions carry the meaning: inputs() tests this combo and the next for index 1, and
    // escolheItem() tests this one. Reordering the entries means changing those tests.
    m_tipoItem = combo(2, 2, QStringLiteral("Tipo de item"), {QStringLiteral("Ferramentas"), QStringLiteral("EPI´s")}, "cbTipoItem");
    m_relacao = combo(2, 3, QStringLiteral("Tipo de relação"),
                      {QStringLiteral("Agrupada por fornecedor"), QStringLiteral("Listagem simples para conferência")},
                      "cbRelacao");
    main->addLayout(g);

    m_model = new PurchaseListModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    // The stretched column is given by position, so it depends on the order of the columns in the
    // SELECT.
    grid::apply(m_grid, {.stretchColumn = 7});
    main->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("Imprime"), "btnImprime"), &QPushButton::clicked, this, &PurchaseHistoryWindow::imprime);
    connect(button(QStringLiteral("Exportapara planilha"), "btnExporta"), &QPushButton::clicked, this,
            &PurchaseHistoryWindow::exporta);
    buttons->addStretch();
    connect(button(QStringLiteral("Fecha"), "btnFecha"), &QPushButton::clicked, this, &QDialog::reject);
    main->addLayout(buttons);

    // setText() does not emit editingFinished, so filling the two dates starts no query.
    const auto [de, ate] = m_history.periodo();
    m_de->setText(fmt::date(de));
    m_ate->setText(fmt::date(ate));
    // textChanged fires at every keystroke, so each typed character runs the query again, with
    // only the first page read.
    for (QLineEdit *e : {m_fornecedor, m_item, m_contrato})
        connect(e, &QLineEdit::textChanged, this, &PurchaseHistoryWindow::gerar);
    // activated fires only on the user's own choice. m_relacao is not connected: its value is
    // picked up by the next gerar(), which printing and exporting run anyway.
    for (QComboBox *c : {m_local, m_tipoMaterial, m_tipoItem})
        connect(c, &QComboBox::activated, this, &PurchaseHistoryWindow::gerar);
    connect(picker, &QPushButton::clicked, this, &PurchaseHistoryWindow::escolheItem);
    resize(1100, 600);
    gerar();
}

// Takes the widgets as they stand, with combo choices passed on as their visible text. Callers
// test the dates first.
HistoryInputs PurchaseHistoryWindow::inputs() const
{
    HistoryInputs in;
    in.fornecedor = m_fornecedor->text();
    in.codigoItem = m_item->text();
    in.contrato = m_contrato->text();
    in.de = fmt::parseDate(m_de->text());
    in.ate = fmt::parseDate(m_ate->text());
    in.local = m_local->currentText();
    in.tipoMaterial = m_tipoMaterial->currentText();
    // Comparing with 1 makes index 0, and -1 for no selection, both mean tools; escolheItem()
    // falls back to "F" in the same way.
    in.ferramentas = m_tipoItem->currentIndex() != 1;
    in.agrupada = m_relacao->currentIndex() != 1;
    return in;
}

// Returns nothing, so a caller cannot tell a refusal from a fresh list; imprime() and exporta()
// therefore need their own date test.
void PurchaseHistoryWindow::gerar()
{
    // A day that does not exist is said; the list stays as it was.
    if (fieldrules::refusesImpossibleDate({m_de, m_ate}))
        return;
    m_history.gerar(inputs(), m_model);
    grid::refit(m_grid);
}

// The picker opens on the chosen kind and the text already typed. Its result is read from the
// shared session, not from a return value.
void PurchaseHistoryWindow::escolheItem()
{
    pickers::chooseItem(m_db, m_tipoItem->currentIndex() == 1 ? QStringLiteral("E") : QStringLiteral("F"), m_item->text(),
                        false, this);
    {
        // Without the blocker a changed code would emit textChanged and run gerar() once here and
        // again below. The inner scope ends the blocking before that one call.
        QSignalBlocker b(m_item);
        m_item->setText(session().CodigoItemAtual);
    }
    gerar();
}

void PurchaseHistoryWindow::imprime()
{
    if (fieldrules::refusesImpossibleDate({m_de, m_ate}))
        return;
    // Brings the grid up to date with choices that did not trigger a query themselves, such as the
    // relation type.
    gerar();
    const HistoryInputs in = inputs();
    QString err;
    report::Report r = m_history.relatorio(in, &err);
    // A failed read leaves the report empty, so the message is shown in place of a blank preview.
    if (!err.isEmpty()) {
        error(err);
        return;
    }
    // The key and the report come from the same inputs, so the grouped or plain layout matches the
    // data.
    reporting::previewRelatorio(m_db, session(), PurchaseHistory::chaveRelatorio(in.agrupada), std::move(r), this);
}

// The export runs its own read from the inputs, so it is not limited to the pages the grid has
// fetched so far.
void PurchaseHistoryWindow::exporta()
{
    if (fieldrules::refusesImpossibleDate({m_de, m_ate}))
        return;
    gerar();
    sheet::ExportOptions o;
    sheet::exportaPlanilha(m_history.planilha(inputs(), session().NomeEmpresaPrincipal), o);
}

} // namespace tav
