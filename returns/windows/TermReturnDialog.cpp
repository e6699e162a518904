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
#include <cmath>

namespace tav::returns {
namespace {
const QString kTermoInvalido = QStringLiteral("Número do termo não é válido!");
}

TermReturnDialog::TermReturnDialog(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db), m_look(db)
{
    setObjectName(QStringLiteral("TForm139"));
    setWindowTitle(QStringLiteral("Devolução de itens pelo número do termo de entrega"));
    auto *main = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Devolução pelo número do termo de responsabilidade"), this);
    QFont hf = header->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.2);
    header->setFont(hf);
    main->addWidget(header);
    auto *kinds = new QHBoxLayout;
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
    if (!KindBoxes::allowed(itemkind::epis()))
        for (const ItemKind *k : itemkind::all())
            if (KindBoxes::allowed(*k)) {
                m_kinds->set(*k);
                break;
            }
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

    auto *form = new QFormLayout;
    m_qtd = numberField(this);
    m_qtd->setObjectName(QStringLiteral("XNumEdit2"));
    form->addRow(QStringLiteral("Qt Devolver"), m_qtd);
    m_pagar = numberField(this);
    m_pagar->setObjectName(QStringLiteral("XNumEdit3"));
    form->addRow(QStringLiteral("Qt Pagar (Vale)"), m_pagar);
    m_vale = numberField(this);
    m_vale->setObjectName(QStringLiteral("XNumEdit1"));
    form->addRow(QStringLiteral("Valor do vale"), m_vale);
    m_data = new QDateEdit(today(), this);
    m_data->setObjectName(QStringLiteral("DateEdit1"));
    m_data->setCalendarPopup(true);
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    form->addRow(QStringLiteral("Data da devolução"), m_data);
    m_hora = timeField(this);
    m_hora->setObjectName(QStringLiteral("MaskEdit1"));
    m_hora->setText(now().time().toString(QStringLiteral("hh:mm")));
    form->addRow(QStringLiteral("Hora"), m_hora);
    m_motivo = reasonBox(m_look.motivos(), this);
    m_motivo->setObjectName(QStringLiteral("RxLookupEdit1"));
    form->addRow(QStringLiteral("Motivo"), m_motivo);
    m_recibo = new QLineEdit(this);
    m_recibo->setObjectName(QStringLiteral("Edit3"));
    fieldrules::limitToColumn(m_recibo, db, QStringLiteral("devolucao"), QStringLiteral("Recibo"));
    form->addRow(QStringLiteral("Recibo"), m_recibo);
    auto *irr = new QHBoxLayout;
    m_irrecuperavel = new QCheckBox(this);
    m_irrecuperavel->setObjectName(QStringLiteral("CheckBox4"));
    m_irrecuperavel->hide();
    m_label3 = new QLabel(this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    irr->addWidget(m_irrecuperavel);
    irr->addWidget(m_label3, 1);
    form->addRow(irr);
    form->addRow(new QLabel(QStringLiteral("Descrição do motivo ou defeito (em caso de irrecuperável)"), this));
    m_defeito = new QPlainTextEdit(this);
    m_defeito->setObjectName(QStringLiteral("Memo1"));
    m_defeito->setMaximumHeight(60);
    form->addRow(m_defeito);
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
    onFocus(m_termo, [this] { m_panel->hide(); }, [this] { saiTermo(); });
    onFocus(m_codigo, {}, [this] { busca(); });
    onFocus(m_qtd, [this] { entraQuantidade(); }, [this] { saiQuantidade(); });
    onFocus(m_pagar, {}, [this] { saiQtPagar(); });
    onFocus(m_vale, {}, [this] { saiValorVale(); });
    onFocus(m_data, {}, [this] { saiData(); });
    onFocus(m_motivo, {}, [this] {
        const QString m = m_motivo->currentText();
        if (!m.isEmpty() && !m_look.motivoExiste(m)) {
            warn(QStringLiteral("Motivo não está na lista"));
            m_motivo->setFocus();
        }
    });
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
    m_termo->text().trimmed().toInt(&ok);
    if (!m_termo->text().trimmed().isEmpty() && !ok)
        warn(kTermoInvalido);
}

void TermReturnDialog::busca()
{
    m_found = false;
    m_devolver->setEnabled(false);
    bool ok = false;
    const int termo = m_termo->text().trimmed().toInt(&ok);
    if (!ok) {
        warn(kTermoInvalido);
        return;
    }
    const QString codigo = m_codigo->text().trimmed().rightJustified(8, QLatin1Char('0'));
    session().CodigoItemAtual = codigo;
    m_codigo->setText(codigo);
    if (!KindBoxes::allowed(kind())) {
        warn(QStringLiteral("Usuário sem permissão para devolver este tipo de item."));
        return;
    }
    m_hit = HoldingsQuery(m_db).porTermo(kind(), termo, codigo);
    if (!m_hit.error.isEmpty()) {
        warn(m_hit.error);
        return;
    }
    m_found = true;
    m_empregado->setText(m_hit.matricula + QStringLiteral("  ") + m_hit.nomeEmpregado);
    m_item->setText(m_hit.item.codigo + QStringLiteral("  ") + m_hit.item.nome);
    m_emPoder->setText(QStringLiteral("Quantidade em poder do funcionário: ") + numberText(m_hit.row.quantidade, 3));
    m_panel->show();
    m_devolver->setEnabled(true);
    if (!m_hit.item.consumivel) {
        m_irrecuperavel->show();
        m_label3->setText(QStringLiteral("ITEM IRRECUPERÁVEL (não retornar ao estoque)"));
    } else {
        m_irrecuperavel->hide();
        m_label3->setText(QStringLiteral("ITEM CONSUMÍVEL (não retorna ao estoque)"));
    }
}

void TermReturnDialog::entraQuantidade()
{
    if (m_found)
        m_qtd->setText(numberText(m_hit.row.quantidade, 3));
}

void TermReturnDialog::saiQuantidade()
{
    if (m_found && roundTo4(numberOf(m_qtd)) > roundTo4(m_hit.row.quantidade)) {
        warn(ReturnRecorder::maiorQueEnviada(kind()));
        m_devolver->setEnabled(false);
        m_pagar->setFocus();
        return;
    }
    m_devolver->setEnabled(m_found);
}

void TermReturnDialog::saiQtPagar()
{
    const double q = numberOf(m_pagar);
    m_valorVale = roundTo4(q * roundTo4(m_hit.item.ultimoValor));
    const bool cents = roundTo4(std::round(m_valorVale * 100) / 100) == m_valorVale;
    m_vale->setText(numberText(m_valorVale, cents ? 2 : 4));
    if (m_irrecuperavel->isVisibleTo(this))
        m_irrecuperavel->setChecked(q > 0);
}

void TermReturnDialog::saiValorVale()
{
    if (numberOf(m_vale) > 0 && numberOf(m_pagar) == 0) {
        warn(QStringLiteral("Coloque a quantidade de itens para pagamento."));
        m_pagar->setFocus();
    }
}

void TermReturnDialog::saiData()
{
    if (m_found && m_data->date() < m_hit.row.data)
        warn(QStringLiteral("ATENÇÃO: Item com data de entrega posterior!"));
}

void TermReturnDialog::devolver()
{
    if (!m_found)
        return;
    if (m_motivo->currentText().isEmpty()) {
        warn(ReturnRecorder::motivoVazio(true));
        m_devolver->setEnabled(false);
        return;
    }
    SingleRequest rq;
    rq.kind = &kind();
    rq.matricula = m_hit.matricula;
    rq.usuario = session().UsuarioAtual;
    rq.contador = m_hit.row.contador;
    rq.codigo = m_hit.item.codigo;
    rq.quantidade = numberOf(m_qtd);
    rq.qtdPagar = numberOf(m_pagar);
    const double typed = roundTo4(numberOf(m_vale));
    rq.valorVale = typed == roundTo4(m_valorVale) ? m_valorVale : typed;
    rq.data = m_data->date();
    rq.hora = m_hora->text();
    rq.motivo = m_motivo->currentText();
    rq.reciboD = m_recibo->text();
    rq.irrecuperavel = m_irrecuperavel->isVisibleTo(this) && m_irrecuperavel->isChecked();
    rq.defeito = m_defeito->toPlainText();
    rq.valorUnitario = roundTo4(m_hit.item.ultimoValor);
    rq.horaEntregaInsumo = false;
    const Outcome o = ReturnRecorder(m_db).devolve(rq);
    present(o);
    m_devolver->setEnabled(false);
    if (o.ok)
        nova();
}

void TermReturnDialog::nova()
{
    m_irrecuperavel->hide(); // its mark stays as it was
    m_label3->clear();
    m_panel->hide();
    m_termo->clear();
    m_codigo->clear();
    m_qtd->clear();
    m_pagar->clear();
    m_vale->clear();
    m_defeito->clear();
    m_recibo->clear();
    m_found = false;
    m_devolver->setEnabled(false);
    m_termo->setFocus();
}

} // namespace tav::returns
