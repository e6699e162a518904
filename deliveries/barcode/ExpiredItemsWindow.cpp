/*
 * Modal dialog that lists an employee's held items in a read-only grid and lets the user pick one.
 * Showing it reads the employee and the kind from the session, so both must be set beforehand; the
 * result is kept in m_list and copied row by row into the grid's model. A double-click writes the
 * chosen item's code back to the session and accepts, while Fecha rejects and leaves that code as
 * it was.
 */
#include "deliveries/barcode/ExpiredItemsWindow.h"

#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "deliveries/rules/DeliveryRules.h"
#include "platform/Clock.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "shell/formats/Formats.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::deliveries {
namespace {

// The order is shared with the header labels and with the add calls in formShow; a new column has
// to go into all three at the same position.
enum Column { Tipo, Codigo, Nome, VidaUtil, DtEntrega, Hora, NumeroResp, Qtdade, CA, DtDevolver, DtVctoCA, DtVenceVU, Count };

QString dateText(const QDate &d) { return shownDate(d); }

} // namespace

ExpiredItemsWindow::ExpiredItemsWindow(QSqlDatabase db, QWidget *parent)
    : parts::EnterDialog(parent), m_db(std::move(db))
{
    setObjectName(QStringLiteral("TForm121"));
    setWindowTitle(QStringLiteral("Consulta Itens com  Vencidos"));
    setModal(true);
    resize(980, 480);
    auto *lay = new QVBoxLayout(this);
    m_titulo = new QLabel(QStringLiteral("Consulta em poder"), this);
    QFont f = m_titulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    m_titulo->setFont(f);
    lay->addWidget(m_titulo);
    m_model = new QStandardItemModel(0, Count, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Código"), QStringLiteral("Nome"),
                                        QStringLiteral("Vida Útil"), QStringLiteral("Dt Entrega"), QStringLiteral("Hora"),
                                        QStringLiteral("Nº Resp"), QStringLiteral("Qtdade"), QStringLiteral("CA"),
                                        QStringLiteral("Dt Devolver"), QStringLiteral("Dt Vcto CA"),
                                        QStringLiteral("Dt Vence VU")});
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid::apply(m_grid, {.stretchColumn = Nome});
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { escolhe(i.row()); });
    lay->addWidget(m_grid, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton1"));
    // Push buttons in a QDialog are auto-default, so otherwise Enter could press Fecha and close
    // the dialog.
    fecha->setAutoDefault(false);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(fecha);
    lay->addLayout(row);
}

void ExpiredItemsWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    formShow();
}

void ExpiredItemsWindow::formShow()
{
    // Drops the rows of an earlier show but keeps the column headers, which clear() would remove
    // too.
    m_model->removeRows(0, m_model->rowCount());
    const Session &s = session();
    m_list = itensVencidos(m_db, s.MatriculaAtual, s.TipoItemAtual, today());
    if (!m_list.titulo.isEmpty())
        m_titulo->setText(m_list.titulo);
    // No return after the message: a failed read leaves no rows, so the loop adds nothing and the
    // grid stays empty.
    if (!m_list.ok)
        error(m_list.error);
    const QDate hoje = today();
    for (const HeldItem &h : m_list.rows) {
        QList<QStandardItem *> items;
        auto add = [&](const QString &text, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
            auto *it = new QStandardItem(text);
            it->setTextAlignment(a);
            items << it;
        };
        add(QString(h.tipo), Qt::AlignCenter);
        add(h.codigo, Qt::AlignRight | Qt::AlignVCenter);
        add(h.nome);
        add(QString::number(h.vidaUtil), Qt::AlignRight | Qt::AlignVCenter);
        add(dateText(h.data));
        add(h.hora.isValid() ? h.hora.toString(QStringLiteral("HH:mm")) : QString());
        add(QString::number(h.numeroResp), Qt::AlignRight | Qt::AlignVCenter);
        add(fmt::number(h.quantidade, 2), Qt::AlignRight | Qt::AlignVCenter);
        add(h.ca);
        add(dateText(h.dtDevolver));
        add(dateText(h.dtVenceCA));
        add(dateText(h.dtVenceVU));
        // Listed does not mean red: an EPI with no return date, and with CA and life end still
        // ahead, passes the list's filter but keeps the normal colour.
        if (pintaVermelho(h, hoje))
            for (QStandardItem *it : items)
                it->setForeground(QColor(Qt::red));
        // The model takes ownership of the items here.
        m_model->appendRow(items);
    }
    // Set on each show, since the kind may differ from last time; hiding leaves the column numbers
    // unchanged.
    m_grid->setColumnHidden(CA, !m_list.showCA);
    m_grid->setColumnHidden(DtVctoCA, !m_list.showCA);
    // The first row current but not highlighted, so its painting shows.
    if (m_model->rowCount() > 0)
        m_grid->selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
}

void ExpiredItemsWindow::escolhe(int row)
{
    // The grid's row number indexes m_list directly, so the model must keep the list's order.
    if (row < 0 || row >= m_list.rows.size())
        return;
    // Stored before accept, so the code is in place once the dialog reports its result.
    session().CodigoItemAtual = m_list.rows.at(row).codigo;
    accept();
}

} // namespace tav::deliveries
