/*
 * Collects the numbers of terms being forwarded, one at a time, and prints them as one document.
 * The chosen terms live in m_fw; the grid is only a picture of them, rebuilt after an addition or
 * a removal. A typed number goes to m_fw with its type, and m_fw answers whether it was added and
 * with what message. Printing reads its lines from m_fw too, so nothing in the grid's own state
 * affects the document.
 */
#include "terms/returnterms/windows/ForwardingWindow.h"
#include "terms/returnterms/windows/ReturnTermOptions.h"
#include "terms/returnterms/windows/WindowGuard.h"
#include "terms/windows/TermWidgets.h"

#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/session/Session.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolTip>

namespace tav::terms {

// There is no button to add a term: pressing Enter or leaving the number field does it. The type
// should therefore be chosen before the number is typed, since a click on a radio button can take
// the focus and add the term with the type set until then.
ForwardingWindow::ForwardingWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db), m_fw(db)
{
    auto *root = bannerFrame(this, QStringLiteral("TForm24"), QStringLiteral("Encaminhamento de ferramentas e epis"),
                             QStringLiteral("Encaminhamento de Ferramentas e EPI´s"));
    root->addWidget(new QLabel(QStringLiteral("Indique os números de termos de responsabilidade encaminhados."), this));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Nº do  Termo Resp."), this));
    m_termo = new QLineEdit(this);
    m_termo->setObjectName(QStringLiteral("Edit1"));
    m_termo->setMaximumWidth(120);
    row->addWidget(m_termo);
    auto *tipo = new QGroupBox(QStringLiteral("Tipo"), this);
    tipo->setObjectName(QStringLiteral("RadioGroup1"));
    auto *tl = new QHBoxLayout(tipo);
    m_ferr = new QRadioButton(QStringLiteral("Ferramenta"), tipo);
    m_epi = new QRadioButton(QStringLiteral("EPI"), tipo);
    tl->addWidget(m_ferr);
    tl->addWidget(m_epi);
    m_ferr->setChecked(true);
    row->addWidget(tipo);
    auto *outro = namedButton(QStringLiteral("Outro"), QStringLiteral("sButton4"), this);
    row->addWidget(outro);
    row->addStretch(1);
    root->addLayout(row);
    connect(m_termo, &QLineEdit::editingFinished, this, &ForwardingWindow::adiciona);
    connect(outro, &QPushButton::clicked, this, [this] {
        m_termo->clear();
        m_termo->setFocus();
    });

    root->addWidget(new QLabel(QStringLiteral("Termos Selecionados para encaminhamento"), this));
    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Termo"), QStringLiteral("Tipo"), QStringLiteral("Empregado")});
    m_grid = kindGrid(m_model, QStringLiteral("DBGrid1"), this, 2);
    root->addWidget(m_grid, 1);

    auto *exSel = namedButton(QStringLiteral("Exclui selecionado"), QStringLiteral("sButton1"), this);
    auto *exAll = namedButton(QStringLiteral("Exclui todos"), QStringLiteral("sButton2"), this);
    auto *imp = namedButton(QStringLiteral("Imprime"), QStringLiteral("sButton3"), this);
    auto *fecha = namedButton(QStringLiteral("Fecha"), QStringLiteral("sButton5"), this);
    auto *buttons = plainButtonRow({exSel, exAll, imp, fecha});
    // This button sits outside the row built above, so it is handled separately. Left as
    // auto-default, it could be pressed by Enter in the number field.
    outro->setAutoDefault(false);
    connect(exSel, &QPushButton::clicked, this, &ForwardingWindow::excluiSelecionado);
    connect(exAll, &QPushButton::clicked, this, &ForwardingWindow::excluiTodos);
    connect(imp, &QPushButton::clicked, this, &ForwardingWindow::imprime);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    root->addLayout(buttons);
    resize(640, 520);
}

// Rebuilds the grid from m_fw. Rows are removed instead of clearing the model, because a clear
// would also drop the column headers. appendRow passes ownership of the items to the model.
void ForwardingWindow::reload()
{
    m_model->removeRows(0, m_model->rowCount());
    int n = 0;
    for (const ChosenTerm &t : m_fw.termos()) {
        QList<QStandardItem *> row{new QStandardItem, new QStandardItem(QString(t.tipo)), new QStandardItem(t.empregado)};
        // Stored as a number, not as text, and read back the same way when the row is deleted.
        row[0]->setData(t.termo, Qt::DisplayRole);
        // Odd records on the tooltip colour, even ones on white.
        const QColor back = (++n % 2) ? QToolTip::palette().color(QPalette::ToolTipBase) : QColor(Qt::white);
        for (QStandardItem *i : row) {
            i->setBackground(back);
            // The text colour is fixed along with the backgrounds; a dark theme's light text would
            // vanish on the white rows.
            i->setForeground(Qt::black);
        }
        m_model->appendRow(row);
    }
    grid::refit(m_grid);
}

// The message and the result are tested separately, so a warning doesn't by itself mean that the
// grid stays as it is.
void ForwardingWindow::adiciona()
{
    QString message;
    const bool added = m_fw.adiciona(m_termo->text(), m_epi->isChecked() ? QLatin1Char('E') : QLatin1Char('F'), &message);
    // The blocker lasts to the end of the function and so covers the warning box too. The box
    // takes the focus from the field, which would otherwise emit editingFinished and enter this
    // method again.
    const QSignalBlocker b(m_termo);
    m_termo->clear();
    if (!message.isEmpty())
        tav::warn(message);
    if (added)
        reload();
}

// Number and type together identify the term, and both are read from the row. This relies on
// reload putting the type letter in the second column: at(0) needs a text that isn't empty.
void ForwardingWindow::excluiSelecionado()
{
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid())
        return;
    const int termo = m_model->item(i.row(), 0)->data(Qt::DisplayRole).toInt();
    const QChar tipo = m_model->item(i.row(), 1)->text().at(0);
    if (!tav::ask(QStringLiteral("Deseja realmente apagar %1 ?").arg(termo)))
        return;
    m_fw.remove(termo, tipo);
    reload();
}

void ForwardingWindow::excluiTodos()
{
    if (!tav::ask(QStringLiteral("Deseja realmente apagar todos ?")))
        return;
    m_fw.limpa();
    reload();
}

// The lines are gathered under the wait cursor, which is restored before the preview opens. The
// report is moved into the preview, so it can't be used after that call.
void ForwardingWindow::imprime()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QVector<ForwardLine> lines = m_fw.linhas();
    QApplication::restoreOverrideCursor();
    reporting::ReportKey key;
    key.numero = 24;
    key.nome = QStringLiteral("Relato");
    key.tituloPadrao = QStringLiteral("ENCAMINHAMENTO DE FERRAMENTAS / EPI´S");
    report::Report r = m_fw.relatorio(lines);
    // The header of the rule keeps the document's own fixed lines.
    reporting::previewRelatorio(m_db, session(), key, std::move(r), this);
}

ForwardingWindow::~ForwardingWindow()
{
    // A field losing its focus while the window goes must not call back into it.
    disconnectChildren(this);
}

} // namespace tav::terms
