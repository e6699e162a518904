/*
 * Runs the tabbed dialog and the rules its pages share. The constructor builds one page per
 * pageList() entry; the first show runs the pages' opening steps in their own order, and done()
 * runs the closing steps and refreshes the datasets. Pages register code fields with
 * attachCodeField: entering a field clears it, leaving it pads and looks up the code, and a
 * picker's valid choice ends in the same leave step. Whether a field's code was found is kept in
 * m_fields, beside the field's description.
 */
#include "admin/authorized/windows/AuthorizedWindow.h"

#include "admin/authorized/windows/AuthorizedPage.h"
#include "admin/authorized/windows/InconsistencyPage.h"
#include "admin/authorized/windows/StockAdjustmentPage.h"
#include "admin/authorized/windows/TermsPage.h"
#include "admin/authorized/windows/WriteOffsPage.h"
#include "admin/authorized/windows/CaRegistrationPage.h"
#include "admin/authorized/windows/ContractPage.h"
#include "admin/authorized/windows/ExclusionsPage.h"
#include "admin/authorized/windows/MergePage.h"
#include "admin/authorized/windows/TermIdentificationPage.h"
#include "admin/authorized/windows/TransferPage.h"
#include "data/session/Session.h"
#include "data/pickers/Pickers.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/formats/Formats.h"
#include "shell/helpers/FieldExit.h"
#include "shell/helpers/JanelaAguarde.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tav::authorized {

// The position is the tab's place, and the number is its place among the show steps. The two are
// independent, so moving a tab does not change when its step runs.
QList<PageEntry> AuthorizedWindow::pageList()
{
    return {
        {QStringLiteral("Exclusões"), 1, makePage<ExclusionsPage>},
        {QStringLiteral("Modifica Irrecup/Consumíveis"), 5, makePage<WriteOffsPage>},
        {QStringLiteral("Agrupar itens"), 0, makePage<MergePage>},
        {QStringLiteral("Modifica contrato"), 0, makePage<ContractPage>},
        {QStringLiteral("Ident Termo Resp"), 4, makePage<TermIdentificationPage>},
        {QStringLiteral("Termos (exclui/altera)"), 0, makePage<TermsPage>},
        {QStringLiteral("Transf Itens / Dupl Composição"), 0, makePage<TransferPage>},
        {QStringLiteral("Registra CA"), 0, makePage<CaRegistrationPage>},
        {QStringLiteral("Inconsistência"), 3, makePage<InconsistencyPage>},
        {QStringLiteral("Acerto estoque"), 2, makePage<StockAdjustmentPage>},
    };
}

// Pages receive the window while it is still being built. The database and the tab widget are set
// before the loop, so a page's constructor can use them, but page() and pageOf() do not find a
// page until its own constructor has returned.
AuthorizedWindow::AuthorizedWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(std::move(db))
{
    setObjectName(QStringLiteral("TForm71"));
    setWindowTitle(QStringLiteral("Modificações autorizadas (administrador)"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(orgwin::heading(QStringLiteral("Rotinas de  exclusão e agrupamento autorizadas"), this));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_tabs);
    for (const PageEntry &e : pageList()) {
        AuthorizedPage *p = e.make(*this);
        m_tabs->addTab(p, e.caption);
        m_pages << p;
        // Grows in step with m_pages: showEvent reads both lists by the same index.
        m_showOrder << e.showOrder;
    }
    resize(900, 620);
}

QPushButton *AuthorizedWindow::closeButton(QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("Fecha"), parent);
    b->setObjectName(QStringLiteral("sButton1"));
    // reject() ends in done(), so this button also runs the closing steps and the refresh.
    connect(b, &QPushButton::clicked, this, &QDialog::reject);
    return b;
}

void AuthorizedWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_firstShow.once())
        return;
    // The pages' opening steps run in the order the window has always run them,
    // which is not the order of the tabs.
    QList<int> order;
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_showOrder.at(i) > 0)
            order << i;
    // Sorts tab indexes, not pages. With the present list, 0, 1, 4, 8, 9 carry the numbers 1, 5,
    // 4, 3, 2 and come out as 0, 9, 8, 4, 1. Being stable, the sort keeps equal numbers in tab
    // order.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return m_showOrder.at(a) < m_showOrder.at(b); });
    for (int i : order)
        m_pages.at(i)->showStep();
    // Comes after the steps, so the window opens on the first tab whichever one they left current.
    m_tabs->setCurrentIndex(0);
}

void AuthorizedWindow::done(int result)
{
    // A second call that arrives while the closing steps or the refresh are running goes straight
    // to QDialog, so neither starts again.
    if (m_closing) {
        QDialog::done(result);
        return;
    }
    m_closing = true;
    // Before the refresh, so that it also covers what a closing step writes.
    for (AuthorizedPage *p : m_pages)
        p->closeStep();
    {
        // Every other window sees what the routines changed.
        JanelaAguarde wait(QStringLiteral("Aguarde, atualizando tabelas..."), this);
        orgwin::refreshDatasets({
            QStringLiteral("ferramentas"), QStringLiteral("envioepi"), QStringLiteral("envioferramenta"),
            QStringLiteral("histdev"), QStringLiteral("histepi"), QStringLiteral("irrecuperavel"),
            QStringLiteral("ferramentasdep"), QStringLiteral("devolucao"), QStringLiteral("devolveepi"),
            QStringLiteral("epidep"), QStringLiteral("aenviarepi"), QStringLiteral("histmanut"),
            QStringLiteral("manutencao"), QStringLiteral("insumos"), QStringLiteral("comprainsumos"),
            QStringLiteral("saidainsumos"), QStringLiteral("devolveinsumos"), QStringLiteral("indifer"),
            QStringLiteral("indiepi"), QStringLiteral("indiidi"), QStringLiteral("historicoenvios"),
            QStringLiteral("registrosdevresp"), QStringLiteral("registrode_epi"), QStringLiteral("vendas"),
            QStringLiteral("estoquee"), QStringLiteral("estoquef"), QStringLiteral("estoquei"),
        });
    }
    QDialog::done(result);
    // Cleared so that a window shown again goes through the whole closing once more.
    m_closing = false;
}

// ---- code fields ----

AuthorizedWindow::Attached *AuthorizedWindow::attached(QLineEdit *edit)
{
    // The pointer leads into m_fields and may dangle once another field is attached. Use it at
    // once and do not store it.
    for (Attached &a : m_fields)
        if (a.field.edit == edit)
            return &a;
    return nullptr;
}

const AuthorizedWindow::Attached *AuthorizedWindow::attached(QLineEdit *edit) const
{
    for (const Attached &a : m_fields)
        if (a.field.edit == edit)
            return &a;
    return nullptr;
}

// Only the edit and the kind function are required. Attach an edit once: attached() stops at the
// first match, while the enter and leave handlers would be connected twice.
void AuthorizedWindow::attachCodeField(const CodeField &field)
{
    Q_ASSERT(field.edit && field.kind);
    m_fields.append(Attached{field, false});
    QLineEdit *edit = field.edit;
    // The handlers capture the edit and search for its entry on each call, because an entry's
    // address can change as the list grows.
    helpers::onFieldEnter(edit, [this, edit] { enterField(edit); });
    helpers::onFieldExit(edit, [this, edit] { leaveField(edit); });
    if (field.picker)
        connect(field.picker, &QPushButton::clicked, this, [this, edit] { pick(edit); });
}

bool AuthorizedWindow::found(QLineEdit *edit) const
{
    const Attached *a = attached(edit);
    return a && a->found;
}

void AuthorizedWindow::clearLabels(const CodeField &f)
{
    if (f.name)
        f.name->clear();
    if (f.second)
        f.second->clear();
}

// Entering starts the field afresh: the old code is gone and the action stays disabled until a
// leave step finds a new one. That is what ties an enabled action to the code in the field.
void AuthorizedWindow::enterField(QLineEdit *edit)
{
    Attached *a = attached(edit);
    if (!a)
        return;
    const CodeField &f = a->field;
    a->found = false;
    f.edit->clear();
    if (f.variant != CodeField::Variant::TermSearch)
        clearLabels(f);
    if (f.action)
        f.action->setEnabled(false);
    if (f.variant == CodeField::Variant::Contract && f.progress)
        f.progress->setValue(0);
}

void AuthorizedWindow::applyFound(Attached &a, const FoundCode &found)
{
    const CodeField &f = a.field;
    const CodeKind kind = f.kind();
    a.found = true;
    if (f.name)
        f.name->setText(found.nome);
    // The second label depends on the kind: the contract for an employee, the quantity for an
    // item.
    if (f.second)
        f.second->setText(kind == CodeKind::Employee ? found.contrato : fmt::number(found.quantidade, 3));
    if (f.action && f.enablesAction)
        f.action->setEnabled(true);
    // leaveField has already hidden the photo, so an item leaves it hidden.
    if (f.photo && kind == CodeKind::Employee)
        showPhoto(f.photo, found.foto);
}

// Marks the field as not found before anything else, so each early return leaves it that way; only
// applyFound sets the mark again.
void AuthorizedWindow::leaveField(QLineEdit *edit)
{
    Attached *a = attached(edit);
    if (!a)
        return;
    const CodeField &f = a->field;
    a->found = false;
    const QString code = padCode(f.edit->text());
    // The padded code is written back, so the routine that later reads the field gets the same
    // text that was looked up.
    f.edit->setText(code);
    if (f.photo)
        f.photo->hide();
    const CodeKind kind = f.kind();
    // With no kind chosen there is no table to search. The code stays in the field, padded, and
    // only the action is disabled.
    if (kind == CodeKind::None) {
        if (f.action)
            f.action->setEnabled(false);
        return;
    }
    // The photo is requested only when the field has a label to show it.
    const auto hit = lookupCode(m_db, kind, code, f.photo != nullptr);
    if (hit) {
        applyFound(*a, *hit);
        return;
    }
    if (f.action)
        f.action->setEnabled(false);
    if (f.variant == CodeField::Variant::TermSearch) {
        warn(QStringLiteral("Empregado não encontrado!"));
        return;
    }
    f.edit->clear();
    clearLabels(f);
}

void AuthorizedWindow::pick(QLineEdit *edit)
{
    Attached *a = attached(edit);
    if (!a)
        return;
    // A copy, so it does not depend on m_fields staying as it is while the picker is open.
    const CodeField f = a->field;
    const CodeKind kind = f.kind();
    if (kind == CodeKind::None)
        return;
    Session &s = session();
    if (kind == CodeKind::Employee) {
        if (f.variant == CodeField::Variant::Contract && f.progress)
            f.progress->setValue(0);
        // The session value carries the number both ways: it is set from the field before the
        // picker opens and read back as the choice.
        s.MatriculaAtual = f.edit->text();
        pickers::chooseEmployee(m_db, this);
        f.edit->setText(s.MatriculaAtual);
        const auto hit = lookupCode(m_db, kind, s.MatriculaAtual, f.photo != nullptr);
        if (!hit) {
            if (f.variant != CodeField::Variant::Contract)
                warn(QStringLiteral("Empregado não encontrado"));
            return;
        }
        f.edit->setText(hit->codigo);
        // The lookup above only decides whether to warn. The leave step repeats it with the found
        // code and fills the labels, photo and action, so picking and typing end alike.
        leaveField(edit);
        return;
    }
    const QString letter = letterOf(kind);
    s.TipoItemAtual = letter;
    s.CodigoItemAtual = f.edit->text();
    pickers::chooseItem(m_db, letter, f.edit->text(), false, this);
    // The choice is read from the session, not from a return value. The field is written only
    // after a hit, so an unknown code leaves its text as it was.
    const auto hit = lookupCode(m_db, kind, s.CodigoItemAtual);
    if (!hit) {
        warn(kind == CodeKind::Tool  ? QStringLiteral("Código de ferramenta não encontrado")
             : kind == CodeKind::Epi ? QStringLiteral("Código de EPI não encontrado")
                                     : QStringLiteral("Código de item não encontrado"));
        return;
    }
    f.edit->setText(hit->codigo);
    leaveField(edit);
}

// Accepts edits that were never attached; those are just cleared. The kind chosen on the page is
// not touched.
void AuthorizedWindow::novo(const QList<QLineEdit *> &fields, QPushButton *action, QWidget *focus)
{
    for (QLineEdit *e : fields) {
        e->clear();
        if (Attached *a = attached(e)) {
            a->found = false;
            clearLabels(a->field);
            if (a->field.photo)
                a->field.photo->hide();
        }
    }
    if (action)
        action->setEnabled(false);
    // Last, because disabling a button that has the focus makes Qt move the focus on.
    if (focus)
        focus->setFocus();
}

void AuthorizedWindow::showPhoto(QLabel *label, const QByteArray &foto)
{
    QPixmap p;
    // Missing data and data Qt cannot decode are treated alike: the label is emptied and hidden,
    // so the previous employee's photo does not remain.
    if (!foto.isEmpty() && p.loadFromData(foto)) {
        // The picture fits inside the label with its proportions kept: in a 96 by 120 label, 300
        // by 400 is scaled by 0.3 to 90 by 120.
        label->setPixmap(p.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        label->show();
    } else {
        label->clear();
        label->hide();
    }
}

} // namespace tav::authorized
