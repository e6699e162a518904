#include "terms/windows/SingleTermWindow.h"

#include "platform/Prompt.h"
#include "shell/session/Session.h"
#include "shell/settings/ZodiSettings.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace tav::terms {

namespace {
const Kind kKinds[3] = {Kind::Epi, Kind::Tools, Kind::Misc};
}

SingleTermWindow::SingleTermWindow(QSqlDatabase db, QWidget *parent, CurrentEmployee current, QString settingsPath)
    : QDialog(parent), m_db(db), m_issuer(db, Origin::SingleEmployee), m_current(std::move(current))
{
    setObjectName(QStringLiteral("TForm154"));
    setWindowTitle(QStringLiteral("Emissão de termo de Responsabilidade"));
    if (!m_current)
        m_current = currentEmployeeOfDataModule;
    // The fifteen titles; a missing or empty one is written back with its default.
    if (settingsPath.isEmpty())
        settingsPath = zodi::defaultPath();
    for (const QString &key : zodi::termTitleKeys())
        m_titles.insert(key, zodi::termTitle(key, settingsPath));
    for (Kind k : kKinds)
        m_issuer.output().setBuiltInTitle(k, m_titles.value(termKind(k).titleKey));

    auto *root = new QVBoxLayout(this);
    auto *banner = new QLabel(QStringLiteral("Emissão de termo de responsabilidade"), this);
    QFont bf = banner->font();
    bf.setBold(true);
    bf.setPointSizeF(bf.pointSizeF() + 2);
    banner->setFont(bf);
    banner->setAlignment(Qt::AlignCenter);
    root->addWidget(banner);
    root->addWidget(new QLabel(QStringLiteral("Informações para impressão de  termo de responsabilidade"), this));

    auto *emp = new QGroupBox(QStringLiteral("Empregado"), this);
    auto *el = new QHBoxLayout(emp);
    m_numero = new QLabel(emp);
    m_numero->setObjectName(QStringLiteral("DBText1"));
    m_nome = new QLabel(emp);
    m_nome->setObjectName(QStringLiteral("DBText2"));
    m_foto = new QLabel(emp);
    m_foto->setObjectName(QStringLiteral("DBImage1"));
    m_foto->setFixedSize(64, 72);
    m_foto->hide();
    el->addWidget(m_numero);
    el->addWidget(m_nome, 1);
    el->addWidget(m_foto);
    root->addWidget(emp);

    auto *extra = new QGroupBox(QStringLiteral("Informações adicionas para ferramenta e EPI"), this);
    auto *ef = new QFormLayout(extra);
    m_caixa = new QLineEdit(extra);
    m_caixa->setObjectName(QStringLiteral("Edit2"));
    ef->addRow(QStringLiteral("Nº Cx ou bolsa"), m_caixa);
    m_kit = new QComboBox(extra);
    m_kit->setObjectName(QStringLiteral("ComboBox1"));
    m_kit->setEditable(true);
    ef->addRow(QStringLiteral("Se kit informe...."), m_kit);
    root->addWidget(extra);

    auto *kinds = new QHBoxLayout;
    const char *kindNames[3] = {"CheckBox1", "CheckBox2", "CheckBox5"};
    for (int k = 0; k < 3; ++k) {
        m_kinds[k] = new QCheckBox(termKind(kKinds[k]).label, this);
        m_kinds[k]->setObjectName(QString::fromLatin1(kindNames[k]));
        kinds->addWidget(m_kinds[k]);
        connect(m_kinds[k], &QCheckBox::clicked, this, [this, k](bool on) {
            if (on)
                for (int o = 0; o < 3; ++o)
                    if (o != k)
                        m_kinds[o]->setChecked(false);
            verificaPendentes();
        });
    }
    root->addLayout(kinds);

    root->addWidget(new QLabel(QStringLiteral("Observações"), this));
    m_obs = new QPlainTextEdit(this);
    m_obs->setObjectName(QStringLiteral("Memo1"));
    m_obs->setTabChangesFocus(true);
    m_obs->setMaximumHeight(70);
    root->addWidget(m_obs);

    auto *order = new QGroupBox(QStringLiteral("Ordenar itens por ..."), this);
    order->setObjectName(QStringLiteral("RadioGroup1"));
    auto *ol = new QHBoxLayout(order);
    const QString orders[3] = {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Data entrega")};
    for (int i = 0; i < 3; ++i) {
        m_order[i] = new QRadioButton(orders[i], order);
        ol->addWidget(m_order[i]);
    }
    m_order[0]->setChecked(true);
    root->addWidget(order);

    m_assinatura = new QCheckBox(QStringLiteral("Assinatura individual para cada item (ferramenta/epi)"), this);
    m_assinatura->setObjectName(QStringLiteral("CheckBox3"));
    m_direta = new QCheckBox(QStringLiteral("Impressão direta para a impressora (sem visualização)"), this);
    m_direta->setObjectName(QStringLiteral("CheckBox4"));
    m_colunas40 = new QCheckBox(QStringLiteral("Imprimir em impressora  40 colunas"), this);
    m_colunas40->setObjectName(QStringLiteral("CheckBox9"));
    m_termica = new QCheckBox(QStringLiteral("Imprimir em impressora térmica 58 mm"), this);
    m_termica->setObjectName(QStringLiteral("CheckBox11"));
    for (QCheckBox *b : {m_assinatura, m_direta, m_colunas40, m_termica})
        root->addWidget(b);
    makeExclusive({m_assinatura, m_colunas40, m_termica});

    m_hidden = new HiddenFieldsBox(this);
    m_hidden->setTitle(QStringLiteral("NO TERMO NÃO MOSTRAR OS CAMPOS "));
    m_hidden->encarregado->setObjectName(QStringLiteral("CheckBox10"));
    m_hidden->supervisor->setObjectName(QStringLiteral("CheckBox13"));
    root->addWidget(m_hidden);
    auto *valueRow = new QHBoxLayout;
    m_valueLabel = new QLabel(QStringLiteral("Mostrar campo"), this);
    m_valor = new QCheckBox(QStringLiteral("Valor do item"), this);
    m_valor->setObjectName(QStringLiteral("CheckBox12"));
    valueRow->addWidget(m_valueLabel);
    valueRow->addWidget(m_valor);
    valueRow->addStretch(1);
    root->addLayout(valueRow);

    auto *buttons = new QHBoxLayout;
    m_consulta = new QPushButton(QStringLiteral("Consulta termo"), this);
    m_consulta->setObjectName(QStringLiteral("sButton3"));
    m_consulta->setToolTip(QStringLiteral("Clique aqui e visualize o termo de responsabilidade. Nesta opção o termo não "
                                          "ficará com a opção de enviado."));
    m_imprime = new QPushButton(QStringLiteral("Imprime termo"), this);
    m_imprime->setObjectName(QStringLiteral("sButton1"));
    m_imprime->setToolTip(QStringLiteral("Clique aqui e imprima o termo de responsabilidade. Nesta opção o termo "
                                         "ficará com a opção de enviado."));
    m_fecha = new QPushButton(QStringLiteral("Fecha"), this);
    m_fecha->setObjectName(QStringLiteral("sButton2"));
    for (QPushButton *b : {m_consulta, m_imprime, m_fecha}) {
        b->setMinimumHeight(40);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(m_consulta, &QPushButton::clicked, this, &SingleTermWindow::consulta);
    connect(m_imprime, &QPushButton::clicked, this, &SingleTermWindow::imprime);
    connect(m_fecha, &QPushButton::clicked, this, &QDialog::reject);
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("sGauge1"));
    m_gauge->hide();
    root->addWidget(m_gauge);
}

void SingleTermWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

void SingleTermWindow::formShow()
{
    m_matriculaTermo = m_current();
    const bool valueOption = m_issuer.data().valueOption();
    m_valor->setVisible(valueOption);
    m_valueLabel->setVisible(valueOption);
    m_valor->setChecked(valueOption);
    showPhoto(m_foto, {}, false);
    m_kinds[0]->setChecked(true);
    m_kinds[1]->setChecked(false);
    m_kinds[2]->setChecked(false);
    m_assinatura->setChecked(false);
    m_kit->clear();
    m_kit->addItems(m_issuer.data().kits());
    m_kit->setEditText(QString());
    const QString tipo = session().TipoItemAtual.trimmed().toUpper();
    const int pre = tipo == QLatin1String("F") ? 1 : tipo == QLatin1String("I") ? 2 : 0;
    for (int k = 0; k < 3; ++k)
        m_kinds[k]->setChecked(k == pre);
    verificaPendentes();
}

int SingleTermWindow::kindIndex() const
{
    for (int k = 0; k < 3; ++k)
        if (m_kinds[k]->isChecked())
            return k;
    return -1;
}

void SingleTermWindow::verificaPendentes()
{
    m_matriculaTermo = m_current();
    m_temPendentes = false;
    const TermEmployee e = m_issuer.data().employee(m_matriculaTermo);
    m_numero->setText(e.found ? e.matricula : m_matriculaTermo);
    m_nome->setText(e.nome);
    if (!e.found) {
        showPhoto(m_foto, {}, false);
        if (!m_matriculaTermo.isEmpty())
            tav::warn(QStringLiteral("Matrícula não encontrada"));
        return;
    }
    showPhoto(m_foto, m_issuer.data().photo(m_matriculaTermo), true);
    const int k = kindIndex();
    if (k >= 0)
        m_temPendentes = m_issuer.data().hasPending(termKind(kKinds[k]), m_matriculaTermo);
}

IssueOptions SingleTermWindow::options() const
{
    IssueOptions o;
    const int k = kindIndex();
    o.kind = kKinds[k < 0 ? 0 : k];
    o.form = m_assinatura->isChecked() ? Form::Signature : Form::Main;
    o.ticket = m_colunas40->isChecked() || m_termica->isChecked();
    o.direct = m_direta->isChecked();
    o.order = m_order[1]->isChecked() ? LineOrder::Name : m_order[2]->isChecked() ? LineOrder::Date : LineOrder::Code;
    o.caixa = m_caixa->text();
    o.kit = m_kit->currentText();
    o.observacoes = m_obs->toPlainText();
    o.showValue = m_valor->isVisible() && m_valor->isChecked();
    o.hidden = m_hidden->value();
    return o;
}

IssueContext SingleTermWindow::context() const
{
    IssueContext c = sessionContext();
    const int k = kindIndex();
    c.title = m_titles.value(termKind(kKinds[k < 0 ? 0 : k]).titleKey);
    return c;
}

void SingleTermWindow::imprime()
{
    if (m_current().isEmpty()) {
        tav::warn(QStringLiteral("Deve ser informado o empregado"));
        return;
    }
    verificaPendentes();
    if (!m_temPendentes) {
        tav::warn(QStringLiteral("Não existe itens para emissão de termo!"));
        return;
    }
    if (tav::ask(QStringLiteral("Deseja realmente imprimir o termo ?"))) {
        const IssueOutcome out = m_issuer.emiteTermos({m_matriculaTermo}, Mode::Issue, options(), context(), this,
                                                      [this](int done, int total) {
                                                          m_gauge->setMaximum(total);
                                                          m_gauge->setValue(done);
                                                          m_gauge->show();
                                                      });
        if (out.stopped)
            tav::warn(out.message);
        else
            m_gauge->hide();
    }
    formShow();
}

void SingleTermWindow::consulta()
{
    if (m_current().isEmpty()) {
        tav::warn(QStringLiteral("Deve ser informado o empregado"));
        return;
    }
    verificaPendentes();
    if (!m_temPendentes) {
        tav::warn(QStringLiteral("Não existe itens para emissão de termo!"));
        return;
    }
    const QString msg = m_issuer.consulta(m_matriculaTermo, options(), context(), this);
    if (!msg.isEmpty())
        tav::warn(msg);
}

} // namespace tav::terms
