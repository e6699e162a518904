#include "terms/windows/TermReprintWindow.h"

#include "data/pickers/Pickers.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "shell/session/Session.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace tav::terms {

namespace {
const Kind kKinds[3] = {Kind::Epi, Kind::Tools, Kind::Misc};
}

TermReprintWindow::TermReprintWindow(QSqlDatabase db, QWidget *parent, CurrentEmployee current)
    : QDialog(parent), m_db(db), m_reprint(db), m_current(std::move(current))
{
    setObjectName(QStringLiteral("TForm61"));
    setWindowTitle(QStringLiteral("Reimpressão de termo de responsabilidade"));
    if (!m_current)
        m_current = currentEmployeeOfDataModule;
    auto *root = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    auto *empRow = new QHBoxLayout;
    auto *ef = new QFormLayout;
    auto *matRow = new QHBoxLayout;
    m_matricula = new QLineEdit(this);
    m_matricula->setObjectName(QStringLiteral("Edit1"));
    m_matricula->setMaxLength(8);
    m_picker = employeePickerButton(this);
    matRow->addWidget(m_matricula);
    matRow->addWidget(m_picker);
    ef->addRow(QStringLiteral("Matrícula"), matRow);
    m_nome = new QLabel(this);
    ef->addRow(QString(), m_nome);
    empRow->addLayout(ef, 1);
    m_foto = new QLabel(this);
    m_foto->setFixedSize(64, 72);
    m_foto->hide();
    empRow->addWidget(m_foto);
    left->addLayout(empRow);
    connect(m_matricula, &QLineEdit::editingFinished, this, &TermReprintWindow::entraMatricula);
    connect(m_picker, &QToolButton::clicked, this, &TermReprintWindow::picker);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    const char *gridNames[3] = {"DBGrid2", "DBGrid1", "DBGrid3"};
    for (int k = 0; k < 3; ++k) {
        m_models[k] = new QStandardItemModel(this);
        m_models[k]->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Número")});
        m_grids[k] = kindGrid(m_models[k], QString::fromLatin1(gridNames[k]), this);
        connect(m_grids[k], &QTableView::doubleClicked, this, [this, k](const QModelIndex &i) { escolhe(k, i.row()); });
        m_tabs->addTab(m_grids[k], termKind(kKinds[k]).tab);
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) { selectKind(i); });
    left->addWidget(m_tabs, 1);
    root->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *kindBox = new QGroupBox(QStringLiteral("Opção do tipo de Item"), this);
    kindBox->setObjectName(QStringLiteral("RadioGroup1"));
    auto *kl = new QHBoxLayout(kindBox);
    for (int k = 0; k < 3; ++k) {
        m_kind[k] = new QRadioButton(termKind(kKinds[k]).label, kindBox);
        kl->addWidget(m_kind[k]);
        connect(m_kind[k], &QRadioButton::clicked, this, [this, k] { selectKind(k); });
    }
    m_kind[0]->setChecked(true);
    right->addWidget(kindBox);
    auto *nf = new QFormLayout;
    m_numero = new QSpinBox(this);
    m_numero->setObjectName(QStringLiteral("XNumEdit1"));
    m_numero->setRange(0, 999999999);
    m_numero->setButtonSymbols(QAbstractSpinBox::NoButtons);
    connect(m_numero, &QSpinBox::editingFinished, this, &TermReprintWindow::saiNumero);
    nf->addRow(QStringLiteral("Número"), m_numero);
    m_caixa = new QLineEdit(this);
    m_caixa->setObjectName(QStringLiteral("Edit2"));
    nf->addRow(QStringLiteral("Nº Caixa ou bolsa (ferramenta/Epi)"), m_caixa);
    right->addLayout(nf);
    auto *order = new QGroupBox(QStringLiteral("Ordenar itens por ..."), this);
    order->setObjectName(QStringLiteral("RadioGroup2"));
    auto *ol = new QHBoxLayout(order);
    const QString orders[3] = {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Data entrega")};
    for (int i = 0; i < 3; ++i) {
        m_order[i] = new QRadioButton(orders[i], order);
        ol->addWidget(m_order[i]);
    }
    m_order[0]->setChecked(true);
    right->addWidget(order);
    right->addWidget(new QLabel(QStringLiteral("Observações:"), this));
    m_obs = observationsMemo(this);
    right->addWidget(m_obs);
    m_assinatura = new QCheckBox(QStringLiteral("Assinatura individual para cada item (ferramentas/EPI)"), this);
    m_assinatura->setObjectName(QStringLiteral("CheckBox3"));
    m_sintetica = new QCheckBox(QStringLiteral("Imprimir ficha sintética"), this);
    m_sintetica->setObjectName(QStringLiteral("CheckBox13"));
    m_colunas40 = new QCheckBox(QStringLiteral("Imprimir em impressora  40 colunas"), this);
    m_colunas40->setObjectName(QStringLiteral("CheckBox9"));
    m_termica = new QCheckBox(QStringLiteral("Imprimir em impressora  térmica 58mm"), this);
    m_termica->setObjectName(QStringLiteral("CheckBox1"));
    for (QCheckBox *b : {m_assinatura, m_sintetica, m_colunas40, m_termica})
        right->addWidget(b);
    makeExclusive({m_assinatura, m_sintetica, m_colunas40, m_termica});
    auto *valueRow = new QHBoxLayout;
    m_valueLabel = new QLabel(QStringLiteral("Mostrar campo"), this);
    m_valor = new QCheckBox(QStringLiteral("Valor do item"), this);
    m_valor->setObjectName(QStringLiteral("CheckBox2"));
    valueRow->addWidget(m_valueLabel);
    valueRow->addWidget(m_valor);
    valueRow->addStretch(1);
    right->addLayout(valueRow);
    m_hidden = new HiddenFieldsBox(this, true);
    right->addWidget(m_hidden);
    auto *buttons = new QHBoxLayout;
    m_nova = new QPushButton(QStringLiteral("Nova matrícula"), this);
    m_nova->setObjectName(QStringLiteral("sButton1"));
    m_imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    m_imprimir->setObjectName(QStringLiteral("sButton2"));
    m_fecha = new QPushButton(QStringLiteral("Fecha"), this);
    m_fecha->setObjectName(QStringLiteral("sButton3"));
    for (QPushButton *b : {m_nova, m_imprimir, m_fecha}) {
        b->setMinimumHeight(34);
        buttons->addWidget(b);
    }
    right->addLayout(buttons);
    right->addStretch(1);
    connect(m_nova, &QPushButton::clicked, this, &TermReprintWindow::novaMatricula);
    connect(m_imprimir, &QPushButton::clicked, this, &TermReprintWindow::imprimir);
    connect(m_fecha, &QPushButton::clicked, this, &QDialog::reject);
    root->addLayout(right, 1);
    resize(980, 560);
}

void TermReprintWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

int TermReprintWindow::kindIndex() const
{
    return tickedIndex(m_kind, 0);
}

void TermReprintWindow::selectKind(int k)
{
    m_kind[k]->setChecked(true);
    const QSignalBlocker b(m_tabs);
    m_tabs->setCurrentIndex(k);
}

void TermReprintWindow::formShow()
{
    applyValueOption(m_valueLabel, m_valor, m_reprint.data().valueOption());
    const QString current = m_current();
    if (!current.isEmpty())
        m_matricula->setText(current);
    selectKind(0);
    entraMatricula(); // lists the terms and aligns the register dates
}

void TermReprintWindow::entraMatricula()
{
    showPhoto(m_foto, {}, false);
    m_nome->hide();
    for (int k = 0; k < 3; ++k)
        m_tabs->setTabText(k, termKind(kKinds[k]).tab);
    m_matriculaTermo = m_matricula->text().rightJustified(8, QLatin1Char('0'));
    m_matricula->setText(m_matriculaTermo);
    const TermEmployee e = m_reprint.data().employee(m_matriculaTermo);
    if (!e.found) {
        tav::warn(QStringLiteral("Empregado não cadastrado"));
        return;
    }
    m_nome->setText(e.nome);
    m_nome->show();
    showPhoto(m_foto, m_reprint.data().photo(m_matriculaTermo), true);
    m_reprint.monta(m_matriculaTermo);
    listaTermos();
}

void TermReprintWindow::listaTermos()
{
    for (int k = 0; k < 3; ++k) {
        const auto rows = m_reprint.listaTermos(termKind(kKinds[k]), m_matriculaTermo);
        QStandardItemModel *m = m_models[k];
        m->removeRows(0, m->rowCount());
        for (const RegisterRow &r : rows)
            m->appendRow(termRow(r.data, r.numero, r.observacoes));
        m_tabs->setTabText(k, countedTab(termKind(kKinds[k]).tab, rows.size()));
    }
}

void TermReprintWindow::escolhe(int kind, int row)
{
    QStandardItem *n = m_models[kind]->item(row, 1);
    m_numero->setValue(n->data(Qt::DisplayRole).toInt());
    m_obs->setPlainText(n->data(Qt::UserRole).toString());
    selectKind(kind);
}

void TermReprintWindow::saiNumero()
{
    RegisterRow r;
    if (m_reprint.registerRow(termKind(kKinds[kindIndex()]), m_matriculaTermo, m_numero->value(), &r))
        m_obs->setPlainText(r.observacoes.toString());
    else
        m_obs->clear();
}

void TermReprintWindow::novaMatricula()
{
    showPhoto(m_foto, {}, false);
    m_nome->hide();
    m_numero->setValue(0);
    m_obs->clear();
    m_caixa->clear();
    m_matricula->setFocus();
}

void TermReprintWindow::picker()
{
    if (pickEmployee(m_db, m_current, m_matricula, this))
        entraMatricula();
}

void TermReprintWindow::imprimir()
{
    m_matriculaTermo = m_matricula->text();
    ReprintOptions o;
    o.kind = kKinds[kindIndex()];
    o.form = m_sintetica->isChecked() ? Form::Synthetic : m_assinatura->isChecked() ? Form::Signature : Form::Main;
    o.ticket = m_colunas40->isChecked() || m_termica->isChecked();
    o.numero = m_numero->value();
    o.matricula = m_matriculaTermo;
    o.caixa = m_caixa->text();
    o.observacoes = m_obs->toPlainText();
    o.order = m_order[1]->isChecked() ? LineOrder::Name : m_order[2]->isChecked() ? LineOrder::Date : LineOrder::Code;
    o.showValue = m_valor->isVisible() && m_valor->isChecked();
    o.hidden = m_hidden->value();
    QString error;
    if (!m_reprint.imprime(o, sessionContext(), this, &error) && !error.isEmpty())
        tav::warn(error);
}

} // namespace tav::terms
