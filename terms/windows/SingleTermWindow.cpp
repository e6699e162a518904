/*
 * Issues or previews the custody term of one employee, whom the caller supplies through m_current.
 * formShow() preselects the kind from the session and verificaPendentes() looks up the employee
 * and whether that kind has pending items. Both buttons pass through readyToIssue(), which repeats
 * this lookup and so sets the number that is then handed to the issuer. options() and context()
 * gather the state of the widgets, the session data and the title at the moment of the click.
 * Printing ends by running formShow() again, while a preview leaves the form as it is.
 */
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
// The position is the index of the matching check box in m_kinds and the value chosen in
// formShow(), so the order must stay the same in all three places.
const Kind kKinds[3] = {Kind::Epi, Kind::Tools, Kind::Misc};
}

SingleTermWindow::SingleTermWindow(QSqlDatabase db, QWidget *parent, CurrentEmployee current, QString settingsPath)
    : TermDialog(db, parent, std::move(current)), m_issuer(db, Origin::SingleEmployee)
{
    setObjectName(QStringLiteral("TForm154"));
    setWindowTitle(QStringLiteral("Emissão de termo de Responsabilidade"));
    // The fifteen titles; a missing or empty one is written back with its default.
    if (settingsPath.isEmpty())
        settingsPath = zodi::defaultPath();
    for (const QString &key : zodi::termTitleKeys())
        m_titles.insert(key, zodi::termTitle(key, settingsPath));
    // The output gets the titles by kind, and context() takes its title from the same m_titles, so
    // both use the text read from the same settings file.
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
    m_foto = photoLabel(emp, QStringLiteral("DBImage1"));
    el->addWidget(m_numero);
    el->addWidget(m_nome, 1);
    el->addWidget(m_foto);
    root->addWidget(emp);

    root->addWidget(boxAndKit(this, &m_caixa, &m_kit));

    auto *kinds = kindBoxes(this, {termKind(kKinds[0]).label, termKind(kKinds[1]).label, termKind(kKinds[2]).label},
                            {"CheckBox1", "CheckBox2", "CheckBox5"}, m_kinds);
    for (int k = 0; k < 3; ++k) {
        // clicked is emitted for the user's action and not for setChecked, so unticking the other
        // boxes does not run this handler again. Ticking box 1 clears 0 and 2 and then checks
        // once. Unticking the current box leaves no kind, and so nothing pending.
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
    m_obs = observationsMemo(this);
    root->addWidget(m_obs);

    root->addWidget(orderBox(this, QStringLiteral("RadioGroup1"), m_order));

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
    // The three layouts rule each other out. Direct printing is left out of the group because it
    // can be combined with them.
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
    addButtons(buttons, {m_consulta, m_imprime, m_fecha}, 40);
    root->addLayout(buttons);
    connect(m_consulta, &QPushButton::clicked, this, &SingleTermWindow::consulta);
    connect(m_imprime, &QPushButton::clicked, this, &SingleTermWindow::imprime);
    connect(m_fecha, &QPushButton::clicked, this, &QDialog::reject);
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("sGauge1"));
    m_gauge->hide();
    root->addWidget(m_gauge);
}

// Runs on the first show and again after imprime(), so it must bear repeating. It resets the kind
// and the individual signature, but does not touch the box number, the observations, the line
// order or the ticket ticks.
void SingleTermWindow::formShow()
{
    m_matriculaTermo = m_current();
    applyValueOption(m_valueLabel, m_valor, m_issuer.data().valueOption());
    showPhoto(m_foto, {}, false);
    tickOnly(m_kinds, 0);
    m_assinatura->setChecked(false);
    offerKits(m_kit, m_issuer.data().kits());
    const QString tipo = session().TipoItemAtual.trimmed().toUpper();
    // "F" selects index 1 (tools) and "I" index 2 (misc); another value, or an empty one, selects
    // 0 (EPI). Trimming and upper-casing come first, so " f " also gives 1.
    const int pre = tipo == QLatin1String("F") ? 1 : tipo == QLatin1String("I") ? 2 : 0;
    tickOnly(m_kinds, pre);
    verificaPendentes();
}

int SingleTermWindow::kindIndex() const
{
    return tickedIndex(m_kinds, -1);
}

// Asks for the current employee afresh on each call, because the caller's choice may have changed.
// The pending flag is cleared first, so an early return or a missing kind leaves it false. An
// unknown number brings a warning, an empty one just clears the display.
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
    // Without a ticked kind the index is -1, which must not reach the array, so EPI stands in.
    // readyToIssue() has by then refused that case, as no kind means nothing pending.
    o.kind = kKinds[k < 0 ? 0 : k];
    o.form = m_assinatura->isChecked() ? Form::Signature : Form::Main;
    o.ticket = m_colunas40->isChecked() || m_termica->isChecked();
    o.direct = m_direta->isChecked();
    o.order = lineOrderOf(m_order);
    o.caixa = m_caixa->text();
    o.kit = m_kit->currentText();
    o.observacoes = m_obs->toPlainText();
    // A box hidden by the value option may still be ticked, so visibility counts too. isVisible()
    // is also false while the dialog itself is hidden, so the options have to be read with it on
    // screen.
    o.showValue = m_valor->isVisible() && m_valor->isChecked();
    o.hidden = m_hidden->value();
    return o;
}

// Starts from the session's context and sets the title of the ticked kind, with the same fallback
// to index 0 as options().
IssueContext SingleTermWindow::context() const
{
    IssueContext c = sessionContext();
    const int k = kindIndex();
    c.title = m_titles.value(termKind(kKinds[k < 0 ? 0 : k]).titleKey);
    return c;
}

bool SingleTermWindow::readyToIssue()
{
    if (m_current().isEmpty()) {
        tav::warn(QStringLiteral("Deve ser informado o empregado"));
        return false;
    }
    // Queried again at the click, since the items or the current employee may have changed after
    // the form was filled. This also refreshes m_matriculaTermo, which both callers use next.
    verificaPendentes();
    if (!m_temPendentes) {
        tav::warn(QStringLiteral("Não existe itens para emissão de termo!"));
        return false;
    }
    return true;
}

void SingleTermWindow::imprime()
{
    if (!readyToIssue())
        return;
    if (tav::ask(QStringLiteral("Deseja realmente imprimir o termo ?"))) {
        const IssueOutcome out = m_issuer.emiteTermos({m_matriculaTermo}, Mode::Issue, options(), context(), this,
                                                      gaugeProgress(m_gauge));
        // A stopped run shows its message and does not hide the gauge here; a completed one hides
        // it.
        if (out.stopped)
            tav::warn(out.message);
        else
            m_gauge->hide();
    }
    // Runs after a refusal as well as after printing, so the kind returns to the session's preset
    // and the pending items are checked anew.
    formShow();
}

void SingleTermWindow::consulta()
{
    if (!readyToIssue())
        return;
    // An empty message means there is nothing to report.
    const QString msg = m_issuer.consulta(m_matriculaTermo, options(), context(), this);
    if (!msg.isEmpty())
        tav::warn(msg);
}

} // namespace tav::terms
