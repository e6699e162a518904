/*
 * Collects the filters of a stock inventory and sends the result to a print preview or a
 * spreadsheet. The two output buttons differ only in the letter they put in session().ModoSaida;
 * both then call gera(), which reads the widgets once through inputs(), has m_inv build the
 * inventory and looks at that letter to choose the output. The mode is shared session state, so it
 * has to be set before gera() runs.
 */
#include "stock/inventory/InventoryWindow.h"

#include "platform/Prompt.h"
#include "platform/report/Report.h"
#include "platform/spreadsheet/Export.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/session/Session.h"
#include "stock/replenishment/StockLists.h"
#include "stock/windows/WindowSupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tav {

InventoryWindow::InventoryWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db), m_inv(db)
{
    setObjectName(QStringLiteral("TForm42"));
    setWindowTitle(QStringLiteral("Inventário de estoque"));
    session().ModoSaida = QStringLiteral("I");
    auto *enter = new stockwin::EnterMovesFocus(this);
    auto *main = new QVBoxLayout(this);
    // Each button's group id is its position in the list, so checkedId() gives back the index that
    // inputs() interprets. The group is handed out through the reference, and the box owns it.
    auto radios = [&](const QString &title, const QStringList &texts, int checked, const char *name, QButtonGroup *&group) {
        auto *box = new QGroupBox(title, this);
        box->setObjectName(QLatin1String(name));
        auto *l = new QHBoxLayout(box);
        group = new QButtonGroup(box);
        for (int i = 0; i < texts.size(); ++i) {
            auto *b = new QRadioButton(texts[i], box);
            b->setChecked(i == checked);
            group->addButton(b, i);
            l->addWidget(b);
        }
        return box;
    };
    // inputs() maps these positions by number: 0 is EPI, 1 is tools and 2 is miscellaneous items.
    main->addWidget(radios(QStringLiteral("Tipo"), {QStringLiteral("EPI"), QStringLiteral("Ferramenta"), QStringLiteral("Itens diversos")},
                           0, "rgTipo", m_tipo));
    auto *grid = new QGridLayout;
    auto combo = [&](int row, const QString &label, const QString &all, const QStringList &items, const char *name) {
        grid->addWidget(new QLabel(label, this), row, 0);
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        // Being editable, the combo can hold text that is in none of its entries, and inputs()
        // passes on whatever it shows.
        c->setEditable(true);
        c->addItem(all);
        c->addItems(items);
        c->setCurrentIndex(0);
        c->setMinimumContentsLength(30);
        grid->addWidget(c, row, 1);
        enter->watch(c);
        return c;
    };
    m_local = combo(0, QStringLiteral("Local de armazenagem"), QStringLiteral("Todas as localizações"),
                    stocklists::locais(db), "cbLocal");
    // The combo itself takes the focus events even though it is editable, so the filter sits on it
    // and not on its inner line edit.
    m_local->installEventFilter(this);
    m_cadaLocal = new QCheckBox(QStringLiteral("Considerar cada local em separado"), this);
    m_cadaLocal->setObjectName(QStringLiteral("ckCadaLocal"));
    // The box can start enabled without a call to localSaiu(), because the location combo starts
    // on its "Todas" entry.
    m_cadaLocal->setChecked(true);
    grid->addWidget(m_cadaLocal, 0, 2);
    m_tipoMaterial = combo(1, QStringLiteral("Tipo de material"), QStringLiteral("Todos os tipos de material"),
                           stocklists::tiposMaterial(db), "cbTipoMaterial");
    m_tipoUso = combo(2, QStringLiteral("Tipo de uso"), QStringLiteral("Todos os tipos de uso"), stocklists::tiposUso(db),
                      "cbTipoUso");
    m_proprietario = combo(3, QStringLiteral("Nome do proprietário"), QStringLiteral("Todos os proprietários"),
                           stocklists::proprietarios(db), "cbProprietario");
    main->addLayout(grid);
    auto *rowRadios = new QHBoxLayout;
    rowRadios->addWidget(radios(QStringLiteral("Tipo de item"), {QStringLiteral("Próprio"), QStringLiteral("Alugado"), QStringLiteral("Ambos")},
                                2, "rgPropria", m_propria));
    rowRadios->addWidget(radios(QStringLiteral("Tipo de item"),
                                {QStringLiteral("Somente consumível"), QStringLiteral("Somente não consumível"), QStringLiteral("Ambos")},
                                2, "rgConsumo", m_consumo));
    main->addLayout(rowRadios);
    auto *order = new QHBoxLayout;
    // These two radio buttons need no group: they are the only ones whose parent is the dialog
    // itself, and Qt makes radio buttons of one parent exclusive. Adding another directly to the
    // dialog would join it to this pair.
    m_alfabetica = new QRadioButton(QStringLiteral("Ordenação Alfabética"), this);
    m_alfabetica->setObjectName(QStringLiteral("rbAlfabetica"));
    m_alfabetica->setChecked(true);
    m_codigo = new QRadioButton(QStringLiteral("Ordenação pelo código"), this);
    m_codigo->setObjectName(QStringLiteral("rbCodigo"));
    order->addWidget(m_alfabetica);
    order->addWidget(m_codigo);
    order->addStretch();
    main->addLayout(order);
    auto *buttons = new QHBoxLayout;
    auto button = [&](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("Imprime"), "btnImprime"), &QPushButton::clicked, this, &InventoryWindow::imprime);
    connect(button(QStringLiteral("Exporta para Planilha"), "btnExporta"), &QPushButton::clicked, this,
            &InventoryWindow::exportaParaPlanilha);
    buttons->addStretch();
    connect(button(QStringLiteral("Fecha"), "btnFecha"), &QPushButton::clicked, this, &InventoryWindow::fecha);
    main->addLayout(buttons);
}

// Reacts when the location loses the focus, not at each typed letter. The event still goes on to
// the base class, so the combo handles its focus loss as usual.
bool InventoryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_local && event->type() == QEvent::FocusOut)
        localSaiu();
    return QDialog::eventFilter(watched, event);
}

// Only the first five letters count, with case: "Todas as localizações" enables the box, while a
// single location or an empty text disables it. Disabling keeps the check mark, and inputs() still
// reports it.
void InventoryWindow::localSaiu() { m_cadaLocal->setEnabled(m_local->currentText().left(5) == QLatin1String("Todas")); }

InventoryInputs InventoryWindow::inputs() const
{
    InventoryInputs in;
    const int t = m_tipo->checkedId();
    // Any id other than 1 or 2, including the -1 of an empty group, falls back to EPIs, so kind is
    // never null when gera() dereferences it.
    in.kind = t == 1 ? &itemkind::tools() : t == 2 ? &itemkind::miscellaneous() : &itemkind::epis();
    in.local = m_local->currentText();
    in.cadaLocal = m_cadaLocal->isChecked();
    in.tipoMaterial = m_tipoMaterial->currentText();
    in.tipoUso = m_tipoUso->currentText();
    in.proprietario = m_proprietario->currentText();
    // checkedId() is -1 when nothing is checked, and the bound turns that into 0 before the cast.
    // The order of the buttons must follow the values of the enumerators; "Alugado", for one,
    // arrives as 1.
    in.propria = static_cast<InventoryInputs::Ownership>(qBound(0, m_propria->checkedId(), 2));
    in.consumo = static_cast<InventoryInputs::Consumption>(qBound(0, m_consumo->checkedId(), 2));
    in.alfabetica = m_alfabetica->isChecked();
    return in;
}

void InventoryWindow::imprime()
{
    session().ModoSaida = QStringLiteral("I");
    gera();
}

void InventoryWindow::exportaParaPlanilha()
{
    session().ModoSaida = QStringLiteral("E");
    gera();
}

// Leaves a mode that gera() answers with no output, then closes the dialog as rejected.
void InventoryWindow::fecha()
{
    session().ModoSaida = QStringLiteral("N");
    reject();
}

// One set of inputs serves both the build and the output, so the two cannot disagree. relatorio()
// and planilha() are reached only after build() has succeeded.
void InventoryWindow::gera()
{
    const InventoryInputs in = inputs();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = m_inv.build(in, &error);
    // Restored before the result is tested, so that the wait cursor does not stay over the error
    // message or the preview.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // The local string hides the function of the same name, hence the qualified call.
        tav::error(error);
        return;
    }
    // Each output has its own letter, "I" for the preview and "E" for the spreadsheet; with any
    // other mode the build runs but nothing is shown.
    if (session().ModoSaida == QLatin1String("I"))
        reporting::previewRelatorio(m_db, session(), StockInventory::chaveRelatorio(*in.kind), m_inv.relatorio(in), this);
    else if (session().ModoSaida == QLatin1String("E"))
        sheet::exportaPlanilha(m_inv.planilha(in, session().NomeEmpresaPrincipal));
}

} // namespace tav
