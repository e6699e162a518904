/*
 * Takes back one custody row that the session already describes. The constructor resolves the
 * kind, the employee and the catalogue item from the session and builds the form; the focus
 * handlers then run the field rules of m_form, and devolver turns session and form into a
 * SingleRequest for ReturnRecorder. Handlers read the session afresh, so its employee, item and
 * entrega must be set before the dialog is created and stay unchanged until it closes.
 */
#include "returns/windows/SingleReturnDialog.h"

#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "returns/windows/ReturnWidgets.h"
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

SingleReturnDialog::SingleReturnDialog(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db), m_look(db)
{
    setObjectName(QStringLiteral("TFrmTipoDv"));
    setWindowTitle(QStringLiteral("Devolução de ferramentas/EPis/Itens diversos"));
    const Session &s = session();
    // The stored text is tried as the kind's word first, then in whatever form fromAny accepts;
    // the last resort is EPIs, so m_kind is not null from here on.
    m_kind = itemkind::fromWord(s.TipoItemAtual);
    if (!m_kind)
        m_kind = itemkind::fromAny(s.TipoItemAtual);
    if (!m_kind)
        m_kind = &itemkind::epis();
    const EntregaSelecionada &e = s.entrega;

    auto *main = new QVBoxLayout(this);
    main->addWidget(heading(QStringLiteral("Devolução de ferramentas / EPI's / Itens diversos"), 1.2, this, false));

    const auto emp = m_look.empregado(s.MatriculaAtual);
    auto *empBox = new QGroupBox(QStringLiteral("EMPREGADO"), this);
    auto *el = new QHBoxLayout(empBox);
    // An unknown employee does not stop the dialog: the session's number is shown with an empty
    // name.
    el->addWidget(new QLabel(emp ? emp->matricula : s.MatriculaAtual, empBox));
    el->addWidget(new QLabel(emp ? emp->nome : QString(), empBox), 1);
    main->addWidget(empBox);

    // PreparaItem: the item of the row, its unit value and whether it is consumable.
    const auto item = m_look.item(*m_kind, s.CodigoItemAtual);
    // When the item is missing, m_item keeps its defaults and the window is still built; the
    // warning follows at the end.
    if (item)
        m_item = *item;
    auto *itemBox = new QGroupBox(QStringLiteral("ITEM"), this);
    auto *il = new QHBoxLayout(itemBox);
    il->addWidget(new QLabel(m_item.codigo, itemBox));
    il->addWidget(new QLabel(m_item.nome, itemBox), 1);
    il->addWidget(new QLabel(QStringLiteral("Quantidade em poder:"), itemBox));
    m_emPoder = new QLabel(numberText(e.QuantidadeAtual, 3), itemBox);
    m_emPoder->setObjectName(QStringLiteral("lbEmPoder"));
    il->addWidget(m_emPoder);
    il->addWidget(new QLabel(QStringLiteral("Nº termo:"), itemBox));
    m_termo = new QLabel(QString::number(e.NumeroTermoAtual), itemBox);
    il->addWidget(m_termo);
    main->addWidget(itemBox);
    m_valorUnitario = roundTo4(m_item.ultimoValor);

    QFormLayout *form = m_form.build(this, db, m_look,
                                     {.qtdCaption = QStringLiteral("Qtdade Devolver"),
                                      .qtd = "edQtdDevolver",
                                      .pagar = "edQtPagar",
                                      .vale = "edValorVale",
                                      .when = {"edData", "edHora", "cbMotivo", "edRecibo"},
                                      .irrecuperavel = "cbIrrecuperavel",
                                      .irrecLabel = nullptr,
                                      .defeito = "mmDefeito",
                                      .defeitoHeight = 70});
    m_form.pagar->setText(QStringLiteral("0"));
    m_form.vale->setText(QStringLiteral("0.00"));
    main->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_devolver = new QPushButton(QStringLiteral("Devolver"), this);
    m_devolver->setObjectName(QStringLiteral("btDevolver"));
    // Disabled at first; saiQuantidade hands the button to the form's quantity rule, the only
    // place besides devolver that works on it later.
    m_devolver->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("btFecha"));
    buttons->addWidget(m_devolver);
    buttons->addWidget(close);
    main->addLayout(buttons);

    m_form.irrecuperavel->setChecked(false);
    m_form.showKind(m_item.consumivel);

    onFocus(m_form.qtd, [this] { entraQuantidade(); }, [this] { saiQuantidade(); });
    onFocus(m_form.pagar, {}, [this] { saiQtPagar(); });
    onFocus(m_form.vale, {}, [this] { saiValorVale(); });
    onFocus(m_form.when.data, {}, [this] { saiData(); });
    onFocus(m_form.when.motivo, {}, [this] { saiMotivo(); });
    connect(m_devolver, &QPushButton::clicked, this, &SingleReturnDialog::devolver);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Checked last, when all fields and handlers exist. Returning here leaves m_ready false, which
    // ready() reports and saiQuantidade passes to the form.
    if (!item) {
        warn(m_kind->letter == QLatin1Char('F')   ? QStringLiteral("Ferramenta não cadastrada!")
             : m_kind->letter == QLatin1Char('E') ? QStringLiteral("EPI não cadastrado!")
                                                  : QStringLiteral("Item não cadastrado!"));
        return;
    }
    m_ready = true;
    m_form.qtd->setFocus();
}

void SingleReturnDialog::entraQuantidade() { m_form.qtd->setText(numberText(session().entrega.QuantidadeAtual, 3)); }

void SingleReturnDialog::saiQuantidade()
{
    m_form.saiQuantidade(session().entrega.QuantidadeAtual, *m_kind, true, m_ready, m_devolver);
}

void SingleReturnDialog::saiQtPagar() { m_form.saiQtPagar(m_valorUnitario); }
double SingleReturnDialog::valorDoVale() const { return m_form.valorDoVale(); }
void SingleReturnDialog::saiValorVale() { m_form.saiValorVale(); }
void SingleReturnDialog::saiData() { m_form.saiData(session().entrega.DataEntregaAtual); }
void SingleReturnDialog::saiMotivo() { checkReason(m_form.when.motivo, m_look); }

void SingleReturnDialog::devolver()
{
    const Session &s = session();
    SingleRequest rq;
    rq.kind = m_kind;
    rq.matricula = s.MatriculaAtual;
    rq.usuario = s.UsuarioAtual;
    rq.contador = m_kind->letter == QLatin1Char('I') ? s.entrega.ContadorInsumoAtual : s.entrega.ContadorAtual;
    rq.codigo = s.CodigoItemAtual;
    m_form.fill(rq, m_valorUnitario);
    const Outcome o = ReturnRecorder(m_db).devolve(rq);
    present(o);
    // Switched off whatever the outcome, so a dialog that stays open cannot send the same request
    // by a second click.
    m_devolver->setEnabled(false);
    // An item gone from the catalogue keeps the dialog open; anything else closes it.
    if (!o.ok && o.message == ReturnRecorder::itemNaoEncontrado(*m_kind))
        return;
    // Refusals and other failures also end here, so an Accepted result does not mean that the
    // return was recorded.
    accept();
}

} // namespace tav::returns
