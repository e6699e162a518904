#include "returns/windows/SingleReturnDialog.h"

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
#include <cmath>

namespace tav::returns {

SingleReturnDialog::SingleReturnDialog(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db), m_look(db)
{
    setObjectName(QStringLiteral("TFrmTipoDv"));
    setWindowTitle(QStringLiteral("Devolução de ferramentas/EPis/Itens diversos"));
    const Session &s = session();
    m_kind = itemkind::fromWord(s.TipoItemAtual);
    if (!m_kind)
        m_kind = itemkind::fromAny(s.TipoItemAtual);
    if (!m_kind)
        m_kind = &itemkind::epis();
    const EntregaSelecionada &e = s.entrega;

    auto *main = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Devolução de ferramentas / EPI's / Itens diversos"), this);
    QFont hf = header->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.2);
    header->setFont(hf);
    main->addWidget(header);

    const auto emp = m_look.empregado(s.MatriculaAtual);
    auto *empBox = new QGroupBox(QStringLiteral("EMPREGADO"), this);
    auto *el = new QHBoxLayout(empBox);
    el->addWidget(new QLabel(emp ? emp->matricula : s.MatriculaAtual, empBox));
    el->addWidget(new QLabel(emp ? emp->nome : QString(), empBox), 1);
    main->addWidget(empBox);

    // PreparaItem: the item of the row, its unit value and whether it is consumable.
    const auto item = m_look.item(*m_kind, s.CodigoItemAtual);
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

    auto *form = new QFormLayout;
    m_qtd = numberField(this);
    m_qtd->setObjectName(QStringLiteral("edQtdDevolver"));
    form->addRow(QStringLiteral("Qtdade Devolver"), m_qtd);
    m_pagar = numberField(this);
    m_pagar->setObjectName(QStringLiteral("edQtPagar"));
    m_pagar->setText(QStringLiteral("0"));
    form->addRow(QStringLiteral("Qt Pagar (Vale)"), m_pagar);
    m_vale = numberField(this);
    m_vale->setObjectName(QStringLiteral("edValorVale"));
    m_vale->setText(QStringLiteral("0.00"));
    form->addRow(QStringLiteral("Valor do vale"), m_vale);
    m_data = new QDateEdit(today(), this);
    m_data->setObjectName(QStringLiteral("edData"));
    m_data->setCalendarPopup(true);
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    form->addRow(QStringLiteral("Data da devolução"), m_data);
    m_hora = timeField(this);
    m_hora->setObjectName(QStringLiteral("edHora"));
    m_hora->setText(now().time().toString(QStringLiteral("hh:mm")));
    form->addRow(QStringLiteral("Hora"), m_hora);
    m_motivo = reasonBox(m_look.motivos(), this);
    m_motivo->setObjectName(QStringLiteral("cbMotivo"));
    form->addRow(QStringLiteral("Motivo"), m_motivo);
    m_recibo = new QLineEdit(this);
    m_recibo->setObjectName(QStringLiteral("edRecibo"));
    fieldrules::limitToColumn(m_recibo, db, QStringLiteral("devolucao"), QStringLiteral("Recibo"));
    form->addRow(QStringLiteral("Recibo"), m_recibo);
    auto *irr = new QHBoxLayout;
    m_irrecuperavel = new QCheckBox(this);
    m_irrecuperavel->setObjectName(QStringLiteral("cbIrrecuperavel"));
    m_irrecLabel = new QLabel(this);
    irr->addWidget(m_irrecuperavel);
    irr->addWidget(m_irrecLabel, 1);
    form->addRow(irr);
    m_defeito = new QPlainTextEdit(this);
    m_defeito->setObjectName(QStringLiteral("mmDefeito"));
    m_defeito->setMaximumHeight(70);
    form->addRow(new QLabel(QStringLiteral("Descrição do motivo ou defeito (em caso de irrecuperável)"), this));
    form->addRow(m_defeito);
    main->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_devolver = new QPushButton(QStringLiteral("Devolver"), this);
    m_devolver->setObjectName(QStringLiteral("btDevolver"));
    m_devolver->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("btFecha"));
    buttons->addWidget(m_devolver);
    buttons->addWidget(close);
    main->addLayout(buttons);

    m_irrecuperavel->setChecked(false);
    if (m_item.consumivel) {
        m_irrecuperavel->hide();
        m_irrecLabel->setText(QStringLiteral("ITEM CONSUMÍVEL (não retorna ao estoque)"));
    } else {
        m_irrecLabel->setText(QStringLiteral("ITEM IRRECUPERÁVEL (não retornar ao estoque)"));
    }

    onFocus(m_qtd, [this] { entraQuantidade(); }, [this] { saiQuantidade(); });
    onFocus(m_pagar, {}, [this] { saiQtPagar(); });
    onFocus(m_vale, {}, [this] { saiValorVale(); });
    onFocus(m_data, {}, [this] { saiData(); });
    onFocus(m_motivo, {}, [this] { saiMotivo(); });
    connect(m_devolver, &QPushButton::clicked, this, &SingleReturnDialog::devolver);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    if (!item) {
        warn(m_kind->letter == QLatin1Char('F')   ? QStringLiteral("Ferramenta não cadastrada!")
             : m_kind->letter == QLatin1Char('E') ? QStringLiteral("EPI não cadastrado!")
                                                  : QStringLiteral("Item não cadastrado!"));
        return;
    }
    m_ready = true;
    m_qtd->setFocus();
}

void SingleReturnDialog::entraQuantidade() { m_qtd->setText(numberText(session().entrega.QuantidadeAtual, 3)); }

void SingleReturnDialog::saiQuantidade()
{
    if (roundTo4(numberOf(m_qtd)) > roundTo4(session().entrega.QuantidadeAtual)) {
        warn(ReturnRecorder::maiorQueEnviada(*m_kind));
        m_devolver->setEnabled(false);
        m_pagar->setFocus();
        return;
    }
    m_devolver->setEnabled(m_ready);
}

void SingleReturnDialog::saiQtPagar()
{
    const double q = numberOf(m_pagar);
    m_valorVale = roundTo4(q * m_valorUnitario);
    // Cents as money reads; the fourth decimal only when the value has one.
    const bool cents = roundTo4(std::round(m_valorVale * 100) / 100) == m_valorVale;
    m_vale->setText(numberText(m_valorVale, cents ? 2 : 4));
    if (m_irrecuperavel->isVisibleTo(this))
        m_irrecuperavel->setChecked(q > 0);
}

double SingleReturnDialog::valorDoVale() const
{
    // The figure computed from the quantity to pay, unless the clerk typed another.
    const double typed = roundTo4(numberOf(m_vale));
    return typed == roundTo4(m_valorVale) ? m_valorVale : typed;
}

void SingleReturnDialog::saiValorVale()
{
    if (numberOf(m_vale) > 0 && numberOf(m_pagar) == 0) {
        warn(QStringLiteral("Coloque a quantidade de itens para pagamento."));
        m_pagar->setFocus();
    }
}

void SingleReturnDialog::saiData()
{
    if (m_data->date() < session().entrega.DataEntregaAtual)
        warn(QStringLiteral("ATENÇÃO: Item com data de entrega posterior!"));
}

void SingleReturnDialog::saiMotivo()
{
    const QString m = m_motivo->currentText();
    if (!m.isEmpty() && !m_look.motivoExiste(m)) {
        warn(QStringLiteral("Motivo não está na lista"));
        m_motivo->setFocus();
    }
}

void SingleReturnDialog::devolver()
{
    const Session &s = session();
    SingleRequest rq;
    rq.kind = m_kind;
    rq.matricula = s.MatriculaAtual;
    rq.usuario = s.UsuarioAtual;
    rq.contador = m_kind->letter == QLatin1Char('I') ? s.entrega.ContadorInsumoAtual : s.entrega.ContadorAtual;
    rq.codigo = s.CodigoItemAtual;
    rq.quantidade = numberOf(m_qtd);
    rq.qtdPagar = numberOf(m_pagar);
    rq.valorVale = valorDoVale();
    rq.data = m_data->date();
    rq.hora = m_hora->text();
    rq.motivo = m_motivo->currentText();
    rq.reciboD = m_recibo->text();
    rq.irrecuperavel = m_irrecuperavel->isVisibleTo(this) && m_irrecuperavel->isChecked();
    rq.defeito = m_defeito->toPlainText();
    rq.valorUnitario = m_valorUnitario;
    const Outcome o = ReturnRecorder(m_db).devolve(rq);
    present(o);
    m_devolver->setEnabled(false);
    // An item gone from the catalogue keeps the dialog open; anything else closes it.
    if (!o.ok && o.message == ReturnRecorder::itemNaoEncontrado(*m_kind))
        return;
    accept();
}

} // namespace tav::returns
