/*
 * Edits the codes and titles of the report catalogue over one dataset, with a grid to choose the
 * row and two line edits for its values. Typing puts the row in edit state and writes each
 * keystroke into the dataset; the row is posted when the user leaves it, prints or closes, and a
 * failed post stops that action. showRow() copies the dataset's current row back to the edits and
 * the grid, and m_loading keeps that copy from being taken for a user's selection. The list is
 * completed on the first show, not in the constructor.
 */
#include "admin/windows/CodificationWindow.h"

#include "admin/core/ReportCodes.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "registries/organisation/windows/WindowParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::admin {

CodificationWindow::CodificationWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db),
      m_rows(db, QStringLiteral("TblIsoRelato"), QStringLiteral("isorelato"), {QStringLiteral("Numero"), QStringLiteral("Nome")}, this)
{
    setObjectName(QStringLiteral("TForm149"));
    setWindowTitle(QStringLiteral("Codificação de formulários do sistema"));
    const struct {
        const char *f, *h;
    } headings[] = {{"Numero", "Identificação"}, {"Codigo", "Código"}, {"nomerelato", "Nome do Relatório"},
                    {"Revisao", "Revisão"}, {"datarevisa", "Dt Revisão"}};
    // A heading is set only where the dataset has none, so one already defined elsewhere wins; a
    // column the dataset lacks is skipped.
    for (const auto &h : headings)
        if (dm::FieldDef *fd = m_rows->field(QString::fromLatin1(h.f)); fd && fd->heading.isEmpty())
            fd->heading = QString::fromUtf8(h.h);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new dm::DatasetModel(m_rows.get(), this);
    m_model->setColumns({QStringLiteral("Numero"), QStringLiteral("Codigo"), QStringLiteral("nomerelato"),
                         QStringLiteral("Revisao"), QStringLiteral("datarevisa")});
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid::apply(m_grid, {.stretchColumn = 2});

    m_codigo = new QLineEdit(this);
    m_codigo->setObjectName(QStringLiteral("DBEdit1"));
    m_codigo->setMaxLength(10);
    m_codigo->setMaximumWidth(140);
    m_nome = new QLineEdit(this);
    m_nome->setObjectName(QStringLiteral("DBEdit3"));
    m_nome->setMaxLength(120);
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Código"), this), 0, 0);
    fields->addWidget(m_codigo, 1, 0);
    fields->addWidget(new QLabel(QStringLiteral("Nome do relatório"), this), 0, 1);
    fields->addWidget(m_nome, 1, 1);
    fields->setColumnStretch(1, 1);

    auto *nav = new QHBoxLayout;
    auto *anterior = orgwin::button(QStringLiteral("Anterior"), "nbPrior", this, nav);
    auto *proximo = orgwin::button(QStringLiteral("Próximo"), "nbNext", this, nav);
    auto *edita = orgwin::button(QStringLiteral("Edita"), "nbEdit", this, nav);
    auto *bGrava = orgwin::button(QStringLiteral("Grava"), "nbPost", this, nav);
    auto *cancela = orgwin::button(QStringLiteral("Cancela"), "nbCancel", this, nav);
    auto *atualiza = orgwin::button(QStringLiteral("Atualiza"), "nbRefresh", this, nav);
    nav->addStretch();
    auto *imprime = orgwin::button(QStringLiteral("Imprimir"), "sButton1", this, nav);
    auto *fecha = orgwin::button(QStringLiteral("Fecha"), "sButton3", this, nav);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(orgwin::heading(QStringLiteral("Codificação de formulários do sistema"), this));
    layout->addWidget(m_grid, 1);
    layout->addLayout(fields);
    layout->addLayout(nav);
    resize(820, 560);

    // Opens the row for edit only from Browse and only with a current row, so calling it at every
    // keystroke is harmless once the edit is under way.
    auto begin = [this] {
        if (m_rows->state() == dm::State::Browse && m_rows->currentIndex() >= 0)
            m_rows->edit();
    };
    connect(m_codigo, &QLineEdit::textEdited, this, [this, begin](const QString &t) {
        // setText() sends the cursor to the end, so its place is saved first; without this, typing
        // in the middle of a code would jump. setText() does not emit textEdited, so the slot does
        // not call itself.
        const int pos = m_codigo->cursorPosition();
        m_codigo->setText(t.toUpper()); // codes are kept in capitals
        m_codigo->setCursorPosition(pos);
        begin();
        // A code of blanks alone is stored as null, not as spaces.
        m_rows->setValue(QStringLiteral("Codigo"), t.trimmed().isEmpty() ? QVariant() : QVariant(t.toUpper()));
    });
    connect(m_nome, &QLineEdit::textEdited, this, [this, begin](const QString &t) {
        begin();
        m_rows->setValue(QStringLiteral("nomerelato"), t);
    });
    connect(anterior, &QPushButton::clicked, this, [this] {
        if (grava()) {
            m_rows->prior();
            showRow();
        }
    });
    connect(proximo, &QPushButton::clicked, this, [this] {
        if (grava()) {
            m_rows->next();
            showRow();
        }
    });
    connect(edita, &QPushButton::clicked, this, [this, begin] { begin(); });
    connect(bGrava, &QPushButton::clicked, this, &CodificationWindow::grava);
    // Drops the pending changes and shows the dataset's values again; it is the one button that
    // leaves an edit without posting it.
    connect(cancela, &QPushButton::clicked, this, [this] {
        m_rows->cancel();
        showRow();
    });
    // The dataset is reread only in Browse, so an edit under way survives; the fields are redrawn
    // either way.
    connect(atualiza, &QPushButton::clicked, this, [this] {
        if (m_rows->state() == dm::State::Browse)
            m_rows->refresh();
        showRow();
    });
    connect(imprime, &QPushButton::clicked, this, &CodificationWindow::imprimir);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        if (m_loading || !cur.isValid())
            return;
        // The grid has already moved when this runs. If the post fails, showRow() brings the
        // selection back to the row the dataset is still on.
        if (!grava()) {
            showRow();
            return;
        }
        m_rows->moveTo(cur.row());
        showRow();
    });
}

CodificationWindow::~CodificationWindow()
{
    // The dataset may be the data module's and outlive the window, so it is not left in edit
    // state.
    if (m_rows->state() == dm::State::Edit)
        m_rows->cancel();
}

void CodificationWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_firstShow.once()) {
        organiza();
    }
}

void CodificationWindow::organiza()
{
    const ReportCodes::Organised o = ReportCodes(m_db).organiza();
    // A failure is reported but does not stop the list from being reread and shown.
    if (!o.ok)
        errorWithDetail(QStringLiteral("Os relatórios não foram codificados."), o.error);
    m_rows->refresh();
    m_rows->first();
    showRow();
}

void CodificationWindow::showRow()
{
    // setCurrentIndex() below fires currentRowChanged; the flag makes that slot return at once
    // instead of posting and moving again.
    m_loading = true;
    const bool has = m_rows->currentIndex() >= 0;
    m_codigo->setText(has ? m_rows->value(QStringLiteral("Codigo")).toString() : QString());
    m_nome->setText(has ? m_rows->value(QStringLiteral("nomerelato")).toString() : QString());
    const int at = m_rows->currentIndex();
    if (at >= 0 && at < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(at, 0));
    m_loading = false;
}

// Answers whether the caller may go on: true when there was nothing to post or the post succeeded,
// false after the error has been shown, with the row not posted.
bool CodificationWindow::grava()
{
    if (m_rows->state() != dm::State::Edit)
        return true;
    if (m_rows->post() != dm::PostResult::Posted) {
        errorWithDetail(QStringLiteral("O relatório não foi gravado."), m_rows->lastErrorText());
        return false;
    }
    return true;
}

void CodificationWindow::imprimir()
{
    // The report is built from the database, so a pending edit is posted first or it would be
    // absent from the print.
    if (!grava())
        return;
    QString err;
    report::Report r = ReportCodes(m_db).relatorio(session(), &err);
    if (!err.isEmpty()) {
        error(err);
        return;
    }
    report::PreparedReport prepared(std::move(r));
    report::showPreview(prepared, this);
    m_rows->refresh(); // the header rule may have filled the list's own title
    showRow();
}

// Fecha, Esc and the title bar's close button all come through here, so returning early keeps the
// window open with the unposted row.
void CodificationWindow::done(int r)
{
    if (!grava())
        return;
    QDialog::done(r);
}

} // namespace tav::admin
