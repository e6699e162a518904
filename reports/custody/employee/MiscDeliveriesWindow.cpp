/*
 * Shows deliveries and returns of miscellaneous items in two tabs under one set of filters.
 * Changes to the controls lead to filtra, which gathers them into a MiscFilter, keeps it in
 * m_filtro and gives each tab's model its own query, so both tabs are refreshed together whichever
 * is in front. filtra does nothing until the constructor sets m_pronta, its last step before the
 * first refresh.
 */
#include "reports/custody/employee/MiscDeliveriesWindow.h"

#include "data/view/GridLook.h"
#include "reports/custody/CustodyFilters.h"
#include "deliveries/windows/PagedQueryModel.h"
#include "platform/Prompt.h"
#include "shell/reporting/ReportFilters.h"
#include "shell/reporting/ReportWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::custody {
namespace {

const QString kTodos = QStringLiteral("Todos os contratos");

// The number and the code field: padded to 8; "00000000" means no condition.
QString valorCampo(QLineEdit *e)
{
    // An empty result and eight zeros end alike, with the field cleared and an empty string
    // returned. Another value is written back padded, so the field shows exactly what the query
    // uses.
    const QString p = reporting::padCodigo(e->text());
    if (p.isEmpty() || p == QLatin1String("00000000")) {
        e->clear();
        return QString();
    }
    e->setText(p);
    return p;
}

} // namespace

MiscDeliveriesWindow::MiscDeliveriesWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(std::move(db))
{
    auto *layout = faixaDaJanela(this, QStringLiteral("TForm116"), QStringLiteral("Relação de itens diversos entregues"),
                                 QStringLiteral("Entrega de itens diversos para empregados"));

    auto *box = new QGroupBox(QStringLiteral("Filtro"), this);
    auto *g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("Período de entrega/devolução"), box), 0, 0, 1, 4);
    // Sets m_todas, m_de and m_ate, which the next lines lay out.
    datasComTodas(QStringLiteral("Todas"), QStringLiteral("DateEdit2"), QStringLiteral("DateEdit3"), box, &m_todas, &m_de,
                  &m_ate);
    g->addWidget(m_de, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("a"), box), 1, 1);
    g->addWidget(m_ate, 1, 2);
    g->addWidget(m_todas, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Matrícula"), box), 0, 4);
    m_matricula = new QLineEdit(box);
    m_matricula->setObjectName(QStringLiteral("Edit3"));
    m_matricula->setMaxLength(8);
    g->addWidget(m_matricula, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Código item"), box), 0, 5);
    m_codigo = new QLineEdit(box);
    m_codigo->setObjectName(QStringLiteral("Edit4"));
    m_codigo->setMaxLength(8);
    g->addWidget(m_codigo, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Contrato"), box), 0, 6);
    m_contrato = listaEditavel(QStringLiteral("ComboBox1"), box);
    g->addWidget(m_contrato, 1, 6);
    g->setColumnStretch(6, 1);

    auto *opcoes = new QGroupBox(QStringLiteral("opção para filtro"), box);
    opcoes->setObjectName(QStringLiteral("RadioGroup1"));
    auto *ol = new QHBoxLayout(opcoes);
    // The order matters: the index becomes the button's id and its place in m_opcoes, where filtra
    // reads 0 as without a printed term, 1 as with one and the rest as both.
    const char *const textos[3] = {"Somente SEM termo impresso", "Somente COM termo impresso", "COM e SEM termo impresso"};
    auto *grupo = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_opcoes[i] = new QRadioButton(QString::fromUtf8(textos[i]), opcoes);
        grupo->addButton(m_opcoes[i], i);
        ol->addWidget(m_opcoes[i]);
    }
    m_opcoes[2]->setChecked(true);
    g->addWidget(opcoes, 2, 0, 1, 7);
    auto *limpa = new QPushButton(QStringLiteral("Limpa filtro"), box);
    limpa->setObjectName(QStringLiteral("sButton10"));
    // Keeps Enter in a filter field from pressing this button and wiping the filter.
    limpa->setAutoDefault(false);
    g->addWidget(limpa, 2, 7);
    layout->addWidget(box);

    m_tabs = new QTabWidget(this);
    m_entregas = new deliveries::PagedQueryModel(m_db, 100, this);
    m_devolucoes = new deliveries::PagedQueryModel(m_db, 100, this);
    m_tabs->addTab(grade(m_entregas, {QStringLiteral("Nº Termo"), QStringLiteral("Dt Entrega"), QStringLiteral("Hora"),
                                      QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Código"),
                                      QStringLiteral("Descrição"), QStringLiteral("Qtdade"), QStringLiteral("Dt Devolver"),
                                      QStringLiteral("Patrimônio"), QStringLiteral("Contrato")}),
                   QStringLiteral("Entregas"));
    m_tabs->addTab(grade(m_devolucoes, {QStringLiteral("Nº Termo"), QStringLiteral("Dt Entrega"), QStringLiteral("Hora"),
                                        QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Código"),
                                        QStringLiteral("Descrição"), QStringLiteral("Recibo"), QStringLiteral("Qtdade"),
                                        QStringLiteral("Vale"), QStringLiteral("Vl Vale"), QStringLiteral("Patrimônio"),
                                        QStringLiteral("Contrato")}),
                   QStringLiteral("Devoluções"));
    layout->addWidget(m_tabs, 1);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton1"));
    fecha->setAutoDefault(false);
    row->addWidget(fecha);
    layout->addLayout(row);

    // Opening: the contracts, the first tab, the refresh.
    MiscDeliveries::contratos(m_db, &m_contratos);
    QStringList descricoes;
    // The list shows the descriptions in the order of m_contratos; filtra later hands the chosen
    // text back to escolheContrato together with m_contratos.
    for (const Contrato &c : m_contratos)
        descricoes << c.descricao;
    reporting::preencheLista(m_contrato, kTodos, descricoes);
    m_tabs->setCurrentIndex(0);

    // toggled also fires when code changes the box, unlike clicked, which is why limpa blocks the
    // signal.
    connect(m_todas, &QCheckBox::toggled, this, [this](bool on) {
        m_de->setEnabled(!on);
        m_ate->setEnabled(!on);
        filtra();
    });
    connect(m_matricula, &QLineEdit::editingFinished, this, [this] { saiCampo(m_matricula); });
    connect(m_codigo, &QLineEdit::editingFinished, this, [this] { saiCampo(m_codigo); });
    for (reporting::CampoData *d : {m_de, m_ate}) {
        connect(d, &QLineEdit::editingFinished, this, &MiscDeliveriesWindow::filtra);
        d->installEventFilter(this);
    }
    m_contrato->installEventFilter(this);
    // In an editable combo box this signal follows typing too, so the lists refresh with each
    // change of the text and not only when an entry is picked.
    connect(m_contrato, &QComboBox::currentTextChanged, this, &MiscDeliveriesWindow::filtra);
    // idClicked answers the user's click only; the setChecked above causes no refresh.
    connect(grupo, &QButtonGroup::idClicked, this, &MiscDeliveriesWindow::filtra);
    connect(limpa, &QPushButton::clicked, this, &MiscDeliveriesWindow::limpa);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 600);
    // Up to here a call to filtra returns at once. Set any earlier, a signal during the building
    // could run the queries with controls or contracts not yet in place.
    m_pronta = true;
    filtra();
}

// Titles are set by position, so each list has to follow the column order of the query its model
// is given.
QTableView *MiscDeliveriesWindow::grade(deliveries::PagedQueryModel *m, const QStringList &titulos)
{
    auto *v = new QTableView(this);
    v->setModel(m);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setAlternatingRowColors(true);
    for (int i = 0; i < titulos.size(); ++i)
        m->setHeaderData(i, Qt::Horizontal, titulos.at(i));
    // Column 6, counted from zero, is Descrição in both title lists; moving it in either one means
    // changing this number.
    grid::apply(v, {.stretchColumn = 6});
    return v;
}

// filtra runs before the widget handles the event, which is then passed on, so the click still
// places the cursor or opens the list.
bool MiscDeliveriesWindow::eventFilter(QObject *o, QEvent *e)
{
    // A click into a date field or into the contract list refreshes too.
    if (e->type() == QEvent::MouseButtonPress && (o == m_de || o == m_ate || o == m_contrato))
        filtra();
    else if (e->type() == QEvent::FocusOut && o == m_contrato)
        filtra();
    return QDialog::eventFilter(o, e);
}

void MiscDeliveriesWindow::saiCampo(QLineEdit *e)
{
    // An empty field is filled with eight zeros only for a moment: valorCampo, reached through
    // filtra, takes them as no condition and clears the field again.
    e->setText(reporting::padCodigo(e->text()).isEmpty() ? QStringLiteral("00000000") : reporting::padCodigo(e->text()));
    filtra();
}

// Resets the period, the number and the item code; the contract and the printed-term option stay
// as chosen.
void MiscDeliveriesWindow::limpa()
{
    m_de->setTexto(QString());
    m_ate->setTexto(QString());
    m_matricula->clear();
    m_codigo->clear();
    m_de->setEnabled(false);
    m_ate->setEnabled(false);
    // Let through, toggled would run filtra once from its handler and again from the call below.
    // Since the handler is silenced, the date fields are disabled by hand above.
    const bool was = m_todas->blockSignals(true);
    m_todas->setChecked(true);
    // Puts back the earlier blocking state instead of assuming that signals were on.
    m_todas->blockSignals(was);
    filtra();
}

void MiscDeliveriesWindow::filtra()
{
    if (!m_pronta)
        return;
    // Filled as a local, so a refused date returns with m_filtro, the count and both models
    // untouched. The number and code fields have by then already been padded or cleared by
    // valorCampo.
    MiscFilter f;
    MiscDeliveries::escolheContrato(m_contratos, m_contrato->currentText(), &f);
    f.matricula = valorCampo(m_matricula);
    f.codigo = valorCampo(m_codigo);
    f.termo = m_opcoes[0]->isChecked() ? MiscFilter::SemTermo
              : m_opcoes[1]->isChecked() ? MiscFilter::ComTermo : MiscFilter::Ambos;
    // For the whole period de and ate keep their defaults and the date fields are not checked.
    f.todoPeriodo = m_todas->isChecked();
    if (!f.todoPeriodo) {
        // A day that does not exist is said, and the lists stay as they were: read as
        // no date it emptied them without a word.
        if (!datasValidas(m_de, m_ate, &m_avisando))
            return;
        f.de = m_de->leitura().date;
        f.ate = m_ate->leitura().date;
    }
    m_filtro = f;
    // Counts only the refreshes that reach the queries; the early returns above do not add to it.
    ++m_refreshes;
    // A list that cannot be read stays empty, without a message.
    const MiscQuery e = MiscDeliveries::query(MiscDeliveries::Entregas, f);
    m_entregas->setQuery({e.sql, e.binds});
    const MiscQuery d = MiscDeliveries::query(MiscDeliveries::Devolucoes, f);
    m_devolucoes->setQuery({d.sql, d.binds});
}

MiscDeliveriesWindow::~MiscDeliveriesWindow()
{
    // Closing a window still shown hides it after this part is gone: a focus leaving
    // a field then must not run this window's handlers.
    for (QObject *c : findChildren<QObject *>()) {
        // findChildren goes down through all levels, so the fields inside the group box are
        // covered too, and the lambdas go with the rest because this is their context object.
        QObject::disconnect(c, nullptr, this, nullptr);
        c->removeEventFilter(this);
    }
}

} // namespace tav::custody
