/*
 * Collects one delivery to a foreman's crew and hands it to CrewDelivery, which does the lookups
 * and the recording. formShow sets the mode from the session and fills the lists; edit2Exit or the
 * picker settles the item, and verifica and atualizaEstoque refresh the needed quantity and the
 * stock as their inputs change. entregar gathers the fields into a CrewRequest and shows the
 * outcome. m_tools, through kind(), decides which item kind the lookups use, so it has to be set
 * before any of them.
 */
#include "deliveries/batch/CrewWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "deliveries/rules/DeliveryRules.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "shell/windows/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace tav::deliveries {

CrewWindow::CrewWindow(QSqlDatabase db, QWidget *parent) : parts::EnterDialog(parent), m_db(db), m_crew(db)
{
    setObjectName(QStringLiteral("TForm51"));
    setModal(true);
    resize(720, 560);
    auto *lay = new QVBoxLayout(this);
    m_titulo = new QLabel(this);
    QFont f = m_titulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    m_titulo->setFont(f);
    lay->addWidget(m_titulo);
    auto *form = new QFormLayout;
    m_encarregado = new QComboBox(this);
    m_encarregado->setObjectName(QStringLiteral("ComboBox1"));
    m_encarregado->setEditable(false);
    form->addRow(QStringLiteral("Encarregado"), m_encarregado);
    auto *itemRow = new QHBoxLayout;
    m_codigo = new QLineEdit(this);
    m_codigo->setObjectName(QStringLiteral("Edit2"));
    m_codigo->setMaxLength(8);
    // Room for nine zeros plus 16 pixels, one digit more than the eight accepted: with digits 7
    // pixels wide, 9 * 7 + 16 = 79.
    m_codigo->setFixedWidth(m_codigo->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    auto *picker = new QToolButton(this);
    picker->setObjectName(QStringLiteral("SpeedButton2"));
    picker->setText(QStringLiteral("..."));
    m_nomeItem = new QLabel(this);
    itemRow->addWidget(m_codigo);
    itemRow->addWidget(picker);
    itemRow->addWidget(m_nomeItem, 1);
    m_itemLabel = new QLabel(QStringLiteral("EPI"), this);
    form->addRow(m_itemLabel, itemRow);
    auto *qRow = new QHBoxLayout;
    m_qtd = new QLineEdit(QStringLiteral("0"), this);
    m_qtd->setObjectName(QStringLiteral("Edit3"));
    m_qtd->setFixedWidth(80);
    m_necessaria = new QLabel(this);
    qRow->addWidget(m_qtd);
    qRow->addWidget(new QLabel(QStringLiteral("Qtd necessária"), this));
    qRow->addWidget(m_necessaria, 1);
    form->addRow(QStringLiteral("Qtd"), qRow);
    m_vida = new QLineEdit(this);
    m_vida->setFixedWidth(80);
    form->addRow(QStringLiteral("Vida útil"), m_vida);
    m_ca = new QComboBox(this);
    m_ca->setEditable(true);
    m_caLabel = new QLabel(QStringLiteral("CA"), this);
    form->addRow(m_caLabel, m_ca);
    m_data = new QDateEdit(this);
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_data->setCalendarPopup(true);
    form->addRow(QStringLiteral("Data da entrega"), m_data);
    m_hora = new QTimeEdit(this);
    m_hora->setDisplayFormat(QStringLiteral("HH:mm"));
    form->addRow(QStringLiteral("Hora"), m_hora);
    m_motivo = new QComboBox(this);
    m_motivo->setEditable(true);
    form->addRow(QStringLiteral("Motivo"), m_motivo);
    m_devolver = new QDateEdit(this);
    m_devolver->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_devolver->setCalendarPopup(true);
    // Shown in place of the minimum date, so the field looks blank when no return date is given.
    // It has to be a space, since Qt takes an empty string as no special text.
    m_devolver->setSpecialValueText(QStringLiteral(" "));
    m_devolver->setMinimumDate(QDate(1899, 12, 30));
    form->addRow(QStringLiteral("Data p/ devolver (opcional)"), m_devolver);
    auto *locRow = new QHBoxLayout;
    m_local = new QComboBox(this);
    m_local->setObjectName(QStringLiteral("DBLookUpcombobox200"));
    auto *locBt = new QToolButton(this);
    locBt->setObjectName(QStringLiteral("SpeedButton5"));
    locBt->setText(QStringLiteral("..."));
    // Tested once, here: TForm125 must be in the registry before this window is built, or the
    // button stays disabled.
    locBt->setEnabled(windowRegistry().contains(QStringLiteral("TForm125")));
    locRow->addWidget(m_local, 1);
    locRow->addWidget(locBt);
    form->addRow(QStringLiteral("Local da armazenagem"), locRow);
    m_estoque = new QLabel(this);
    form->addRow(QStringLiteral("Estoque"), m_estoque);
    m_recibo = new QLineEdit(this);
    form->addRow(QStringLiteral("Nº do Recibo de entrega"), m_recibo);
    lay->addLayout(form);
    auto *nota = new QLabel(QStringLiteral("Obs.: O status de enviadas será assumido quando da emissão do termo de "
                                           "responsabilidade. \nNesta modalidade os itens são enviados sem número de "
                                           "patrimônio. "),
                            this);
    lay->addWidget(nota);
    auto *bts = new QHBoxLayout;
    bts->addStretch(1);
    auto *entregar = new QPushButton(QStringLiteral("Entregar"), this);
    entregar->setObjectName(QStringLiteral("sButton1"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could
    // then press one of them.
    entregar->setAutoDefault(false);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton2"));
    fecha->setAutoDefault(false);
    bts->addWidget(entregar);
    bts->addWidget(fecha);
    lay->addLayout(bts);

    connect(m_codigo, &QLineEdit::editingFinished, this, &CrewWindow::edit2Exit);
    connect(m_qtd, &QLineEdit::editingFinished, this, &CrewWindow::verifica);
    connect(m_encarregado, &QComboBox::currentTextChanged, this, &CrewWindow::verifica);
    connect(m_local, &QComboBox::currentTextChanged, this, &CrewWindow::atualizaEstoque);
    connect(picker, &QToolButton::clicked, this, [this] {
        pickers::chooseItem(m_db, m_tools ? QStringLiteral("F") : QStringLiteral("E"), m_codigo->text(), false, this);
        // The picker leaves its choice in CodigoItemAtual. It is looked up again under the current
        // kind, and the code field changes only when that finds an item.
        const CrewItem it = m_crew.item(kind(), session().CodigoItemAtual);
        if (it.found) {
            m_codigo->setText(session().CodigoItemAtual);
            m_nomeItem->setText(it.nome);
        }
        atualizaEstoque();
        verifica();
    });
    connect(locBt, &QToolButton::clicked, this, [this] {
        openWindow(QStringLiteral("TForm125"));
        // The places may have changed in the window just opened, so the list is reread and the
        // former choice is restored by its text, as its index may have moved.
        const QString cur = m_local->currentText();
        m_local->clear();
        m_local->addItems(m_crew.locais());
        m_local->setCurrentText(cur);
    });
    connect(entregar, &QPushButton::clicked, this, &CrewWindow::entregar);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
}

// Follows m_tools, which is false until the first formShow, so a call before that gets the EPI
// kind.
const ItemKind &CrewWindow::kind() const { return m_tools ? itemkind::tools() : itemkind::epis(); }

void CrewWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    formShow();
}

// Resets mode, date, time and choice lists on each show event. The code, quantity and receipt
// fields are left as they are.
void CrewWindow::formShow()
{
    // Comes first because the captions, the CA field and kind() depend on it.
    m_tools = session().TipoItemAtual == QLatin1String("F");
    const QDateTime agora = now();
    // Drops the seconds, which the field does not show: 14:35:48 becomes 14:35:00.
    m_hora->setTime(QTime(agora.time().hour(), agora.time().minute()));
    m_data->setDate(agora.date());
    // The minimum date stands for "no return date"; entregar leaves it out of the request.
    m_devolver->setDate(m_devolver->minimumDate());
    m_ca->setVisible(!m_tools);
    m_caLabel->setVisible(!m_tools);
    setWindowTitle(m_tools ? QStringLiteral("Entregas de Ferramentas (encarregado)") : QStringLiteral("Entrega de EPI (Encarregado)"));
    m_titulo->setText(m_tools ? QStringLiteral("ENTREGA FERRAMENTA EMPREGADOS") : QStringLiteral("ENTREGA EPI EMPREGADOS"));
    m_itemLabel->setText(m_tools ? QStringLiteral("Ferramenta") : QStringLiteral("EPI"));
    // Clearing and refilling would emit currentTextChanged and run verifica on half-filled lists;
    // the storage place below is blocked for the same reason, with atualizaEstoque.
    m_encarregado->blockSignals(true);
    m_encarregado->clear();
    // The blank first row makes the box start with no foreman chosen, since a combo box selects
    // the first row added to it.
    m_encarregado->addItem(QString());
    m_encarregado->addItems(m_crew.encarregados());
    m_encarregado->blockSignals(false);
    m_motivo->clear();
    m_motivo->addItems(m_crew.motivos());
    // Adding rows to an empty box selects the first one; -1 undoes that, so a reason has to be
    // chosen on purpose.
    m_motivo->setCurrentIndex(-1);
    m_local->blockSignals(true);
    m_local->clear();
    m_local->addItem(QString());
    m_local->addItems(m_crew.locais());
    m_local->blockSignals(false);
    m_encarregado->setFocus();
}

void CrewWindow::limpaItem()
{
    m_nomeItem->clear();
    m_necessaria->clear();
    m_estoque->clear();
}

// Pads the typed code, looks the item up and fills in what depends on it. An empty field is
// ignored, so passing through it raises no warning. An unknown code is wiped together with its
// labels, which keeps it from reaching entregar.
void CrewWindow::edit2Exit()
{
    if (m_codigo->text().trimmed().isEmpty())
        return;
    const QString codigo = padCode(m_codigo->text());
    m_codigo->setText(codigo);
    const CrewItem it = m_crew.item(kind(), codigo);
    if (!it.found) {
        warn(m_tools ? QStringLiteral("Ferramenta não cadastrada!") : QStringLiteral("EPI não cadastrado!"));
        limpaItem();
        m_codigo->clear();
        return;
    }
    m_nomeItem->setText(it.nome);
    atualizaEstoque();
    if (!m_tools) {
        // An item without a service life leaves the field blank, and entregar then sends none.
        m_vida->setText(it.vidaUtil ? QString::number(*it.vidaUtil) : QString());
        m_ca->clear();
        m_ca->addItems(m_crew.cas(codigo));
        // Set after the list is filled. The box is editable, so the item's own CA shows even if
        // the list lacks it.
        m_ca->setCurrentText(it.ca);
    }
    verifica();
}

void CrewWindow::verifica()
{
    bool ok = false;
    const double q = m_qtd->text().trimmed().toDouble(&ok);
    const double need = ok ? m_crew.necessaria(m_encarregado->currentText(), q) : 0;
    m_necessaria->setText(QString::number(need));
}

void CrewWindow::atualizaEstoque()
{
    // Stays on display when there is no item code to ask about.
    m_estoque->setText(QStringLiteral("0/0"));
    if (m_codigo->text().isEmpty())
        return;
    // Passes the code as it stands in the field, so it relies on edit2Exit having padded it or the
    // picker having filled it.
    m_estoque->setText(m_crew.estoqueTexto(kind(), m_codigo->text(), m_local->currentText()));
}

// Builds the request and shows the outcome. On failure or refusal the fields stay as they are, so
// the entry can be corrected and sent again; after a success the foreman, place, reason and dates
// remain, ready for the next item.
void CrewWindow::entregar()
{
    CrewRequest r;
    r.kind = &kind();
    r.encarregado = m_encarregado->currentText();
    // A blank code is passed on as empty instead of being padded.
    r.codigo = m_codigo->text().trimmed().isEmpty() ? QString() : padCode(m_codigo->text());
    r.local = m_local->currentText();
    r.motivo = m_motivo->currentText();
    r.recibo = m_recibo->text();
    bool ok = false;
    const double q = m_qtd->text().trimmed().toDouble(&ok);
    // Whole quantities only: "3" gives 3, while "2.5" and "abc" both give 0.
    r.qtd = ok && q == std::floor(q) ? q : 0;
    r.data = m_data->date();
    r.hora = m_hora->time();
    // The blank state is 30/12/1899, which fails this test and leaves dtDevolver unset.
    if (m_devolver->date() > QDate(1900, 1, 1))
        r.dtDevolver = m_devolver->date();
    bool vidaOk = false;
    const int vida = m_vida->text().toInt(&vidaOk);
    if (vidaOk)
        r.vidaUtil = vida;
    // In tool mode the CA box is hidden but may still hold text, so it is not sent.
    if (!m_tools)
        r.ca = m_ca->currentText();
    const CrewResult res = m_crew.entrega(r);
    if (res.status == CrewResult::Failed) {
        error(res.message);
        return;
    }
    if (!res.ok()) {
        warn(res.message);
        // Matched by the exact wording, so changing this message in CrewDelivery would stop the
        // focus from moving to the date.
        if (res.message == QStringLiteral("Data da criação não é válida!"))
            m_data->setFocus();
        return;
    }
    info(res.message);
    limpaItem();
    m_qtd->setText(QStringLiteral("0"));
    m_codigo->clear();
}

} // namespace tav::deliveries
