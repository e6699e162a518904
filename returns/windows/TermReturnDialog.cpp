/*
 * Finds a custody row by term number, item code and kind, and returns all or part of it. Leaving
 * the code field runs busca, which stores the row in m_hit and sets m_found; the field rules and
 * devolver then work from m_hit, with m_found guarding the quantity, the date and the return
 * itself. A successful return ends in nova, which prepares the form for the next term. The kind
 * comes from the check boxes, and its word is copied to the session's TipoItemAtual.
 */
#include "returns/windows/TermReturnDialog.h"

#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "returns/windows/ReturnWidgets.h"
#include "shell/formats/FieldRules.h"
#include "stock/core/StockService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tav::returns {
namespace {
const QString kTermoInvalido = QStringLiteral("Número do termo não é válido!");
}

TermReturnDialog::TermReturnDialog(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db), m_look(db)
{
    setObjectName(QStringLiteral("TForm139"));
    setWindowTitle(QStringLiteral("Devolução de itens pelo número do termo de entrega"));
    auto *main = new QVBoxLayout(this);
    main->addWidget(heading(QStringLiteral("Devolução pelo número do termo de responsabilidade"), 1.2, this, false));
    auto *kinds = new QHBoxLayout;
    // Stored in the order KindBoxes expects (tools, EPI, misc) but shown with EPI first, hence the
    // 1, 0, 2 in the loop below.
    m_boxes[1] = new QCheckBox(QStringLiteral("EPI"), this);
    m_boxes[0] = new QCheckBox(QStringLiteral("Ferramentas"), this);
    m_boxes[2] = new QCheckBox(QStringLiteral("Itens diversos"), this);
    m_boxes[1]->setObjectName(QStringLiteral("CheckBox1"));
    m_boxes[0]->setObjectName(QStringLiteral("CheckBox2"));
    m_boxes[2]->setObjectName(QStringLiteral("CheckBox3"));
    for (int i : {1, 0, 2})
        kinds->addWidget(m_boxes[i]);
    kinds->addStretch(1);
    main->addLayout(kinds);
    m_kinds = new KindBoxes(m_boxes[0], m_boxes[1], m_boxes[2], true, this);
    m_kinds->set(itemkind::epis());
    // The boxes follow the user's rights, as the return screen's do.
    m_kinds->applyRights();
    // Without the right to EPIs, the first permitted kind is chosen. If none is permitted, EPI
    // stays checked though disabled, and busca refuses the search.
    if (!KindBoxes::allowed(itemkind::epis()))
        for (const ItemKind *k : itemkind::all())
            if (KindBoxes::allowed(*k)) {
                m_kinds->set(*k);
                break;
            }
    // Written directly because set() emits no changed, and the handler that copies the kind to the
    // session is connected only further down.
    session().TipoItemAtual = kind().word;

    auto *look = new QFormLayout;
    m_termo = new QLineEdit(this);
    m_termo->setObjectName(QStringLiteral("Edit1"));
    look->addRow(QStringLiteral("Nº TERMO:"), m_termo);
    m_codigo = new QLineEdit(this);
    m_codigo->setObjectName(QStringLiteral("Edit2"));
    fieldrules::limitToColumn(m_codigo, db, QStringLiteral("itens"), QStringLiteral("Codigo"));
    look->addRow(QStringLiteral("CÓDIGO ITEM:"), m_codigo);
    main->addLayout(look);

    m_panel = new QGroupBox(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    auto *pl = new QVBoxLayout(m_panel);
    m_empregado = new QLabel(m_panel);
    m_item = new QLabel(m_panel);
    m_emPoder = new QLabel(m_panel);
    m_emPoder->setObjectName(QStringLiteral("lbEmPoder"));
    pl->addWidget(m_empregado);
    pl->addWidget(m_item);
    pl->addWidget(m_emPoder);
    m_panel->hide();
    main->addWidget(m_panel);

    QFormLayout *form = m_form.build(this, db, m_look,
                                     {.qtdCaption = QStringLiteral("Qt Devolver"),
                                      .qtd = "XNumEdit2",
                                      .pagar = "XNumEdit3",
                                      .vale = "XNumEdit1",
                                      .when = {"DateEdit1", "MaskEdit1", "RxLookupEdit1", "Edit3"},
                                      .irrecuperavel = "CheckBox4",
                                      .irrecLabel = "Label3",
                                      .defeito = "Memo1",
                                      .defeitoHeight = 60});
    m_form.irrecuperavel->hide();
    main->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_devolver = new QPushButton(QStringLiteral("Devolver"), this);
    m_devolver->setObjectName(QStringLiteral("sButton1"));
    m_devolver->setEnabled(false);
    auto *again = new QPushButton(QStringLiteral("Nova"), this);
    again->setObjectName(QStringLiteral("sButton2"));
    auto *close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton6"));
    buttons->addWidget(m_devolver);
    buttons->addWidget(again);
    buttons->addWidget(close);
    main->addLayout(buttons);

    connect(m_kinds, &KindBoxes::changed, this, [this](const ItemKind *k) {
        if (k)
            session().TipoItemAtual = k->word;
    });
    // Going back to the term number hides the details of the previous find; they show again only
    // after a new busca succeeds.
    onFocus(m_termo, [this] { m_panel->hide(); }, [this] { saiTermo(); });
    onFocus(m_codigo, {}, [this] { busca(); });
    onFocus(m_form.qtd, [this] { entraQuantidade(); }, [this] { saiQuantidade(); });
    onFocus(m_form.pagar, {}, [this] { saiQtPagar(); });
    onFocus(m_form.vale, {}, [this] { saiValorVale(); });
    onFocus(m_form.when.data, {}, [this] { saiData(); });
    onFocus(m_form.when.motivo, {}, [this] { checkReason(m_form.when.motivo, m_look); });
    connect(m_devolver, &QPushButton::clicked, this, &TermReturnDialog::devolver);
    connect(again, &QPushButton::clicked, this, &TermReturnDialog::nova);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_termo->setFocus();
}

const ItemKind &TermReturnDialog::kind() const
{
    return m_kinds->current() ? *m_kinds->current() : itemkind::epis();
}

void TermReturnDialog::saiTermo()
{
    m_panel->hide();
    bool ok = false;
    // Only ok matters here. Text such as "12a" fails, and so does a number beyond the int range,
    // such as 3000000000. An empty field is let through, though busca will refuse it.
    m_termo->text().trimmed().toInt(&ok);
    if (!m_termo->text().trimmed().isEmpty() && !ok)
        warn(kTermoInvalido);
}

void TermReturnDialog::busca()
{
    // Cleared first, so each early return below leaves devolver with nothing to send, even if an
    // earlier search succeeded.
    m_found = false;
    m_devolver->setEnabled(false);
    bool ok = false;
    const int termo = m_termo->text().trimmed().toInt(&ok);
    if (!ok) {
        warn(kTermoInvalido);
        return;
    }
    // Pads to eight characters: "123" becomes "00000123". A longer code is not cut, and an empty
    // field turns into eight zeros and is still searched.
    const QString codigo = m_codigo->text().trimmed().rightJustified(8, QLatin1Char('0'));
    session().CodigoItemAtual = codigo;
    m_codigo->setText(codigo);
    // A disabled box can still be the checked one, when no kind is permitted, so the right is
    // tested again before the search.
    if (!KindBoxes::allowed(kind())) {
        warn(QStringLiteral("Usuário sem permissão para devolver este tipo de item."));
        return;
    }
    m_hit = HoldingsQuery(m_db).porTermo(kind(), termo, codigo);
    if (!m_hit.error.isEmpty()) {
        warn(m_hit.error);
        return;
    }
    // Set only once porTermo has come back without an error text, since m_hit is overwritten even
    // by a failed search.
    m_found = true;
    m_empregado->setText(m_hit.matricula + QStringLiteral("  ") + m_hit.nomeEmpregado);
    m_item->setText(m_hit.item.codigo + QStringLiteral("  ") + m_hit.item.nome);
    m_emPoder->setText(QStringLiteral("Quantidade em poder do funcionário: ") + numberText(m_hit.row.quantidade, 3));
    m_panel->show();
    m_devolver->setEnabled(true);
    m_form.showKind(m_hit.item.consumivel);
}

void TermReturnDialog::entraQuantidade()
{
    // Each entry offers the whole quantity found, so 3 in custody shows as "3.000"; before a find
    // the field is left alone.
    if (m_found)
        m_form.qtd->setText(numberText(m_hit.row.quantidade, 3));
}

void TermReturnDialog::saiQuantidade() { m_form.saiQuantidade(m_hit.row.quantidade, kind(), m_found, m_found, m_devolver); }
void TermReturnDialog::saiQtPagar() { m_form.saiQtPagar(roundTo4(m_hit.item.ultimoValor)); }
void TermReturnDialog::saiValorVale() { m_form.saiValorVale(); }

void TermReturnDialog::saiData()
{
    if (m_found)
        m_form.saiData(m_hit.row.data);
}

void TermReturnDialog::devolver()
{
    if (!m_found)
        return;
    // checkReason accepts an empty reason when the field is left, so it is stopped here, before a
    // request is built.
    if (m_form.when.motivo->currentText().isEmpty()) {
        warn(ReturnRecorder::motivoVazio(true));
        m_devolver->setEnabled(false);
        return;
    }
    SingleRequest rq;
    rq.kind = &kind();
    // Employee, counter and code come from the row found, not from the session as in the
    // single-row dialog.
    rq.matricula = m_hit.matricula;
    rq.usuario = session().UsuarioAtual;
    rq.contador = m_hit.row.contador;
    rq.codigo = m_hit.item.codigo;
    m_form.fill(rq, roundTo4(m_hit.item.ultimoValor));
    // Assigned after fill, so that this value stands whatever fill puts there.
    rq.horaEntregaInsumo = false;
    const Outcome o = ReturnRecorder(m_db).devolve(rq);
    present(o);
    m_devolver->setEnabled(false);
    // After a refusal or failure the entries stay for correction; leaving the code field searches
    // again and, if the row is found, turns the button back on.
    if (o.ok)
        nova();
}

void TermReturnDialog::nova()
{
    // Date, time, reason and the chosen kind keep their values for the next return. m_hit is not
    // emptied either; setting m_found to false is what stops devolver from using it.
    m_form.irrecuperavel->hide(); // its mark stays as it was
    m_form.irrecLabel->clear();
    m_panel->hide();
    m_termo->clear();
    m_codigo->clear();
    m_form.qtd->clear();
    m_form.pagar->clear();
    m_form.vale->clear();
    m_form.defeito->clear();
    m_form.when.recibo->clear();
    m_found = false;
    m_devolver->setEnabled(false);
    m_termo->setFocus();
}

} // namespace tav::returns
