/*
 * Provides two dialogs that print papers for one employee: his ficha, with selectable contents,
 * and an authorisation for a chosen date. Both read the employee's number from the session when
 * constructed, so it must be set beforehand, and both make sure he has a company before going on.
 * Printing gathers the choices into an input structure, builds a prepared report from it, shows
 * the preview and then accepts the dialog. The ficha dialog also owns a term editor, which loads
 * the stored text on opening and saves it on closing.
 */
#include "registries/employees/windows/EmployeeFichaPanels.h"

#include "data/module/DataModule3.h"
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "registries/employees/EmployeeFichaReport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tav {

namespace {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 1);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Builds a titled box of radio buttons whose ids and object names follow the list index, so the
// prefix "Mostrar" gives Mostrar0, Mostrar1 and so on. The list must not be empty, because button
// 0 is checked without a test.
QButtonGroup *optionGroup(const QString &title, const QStringList &items, const QString &prefix, QWidget *parent,
                      QVBoxLayout *into)
{
    auto *box = new QGroupBox(title, parent);
    auto *v = new QVBoxLayout(box);
    auto *g = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        b->setObjectName(prefix + QString::number(i));
        g->addButton(b, i);
        v->addWidget(b);
    }
    g->button(0)->setChecked(true);
    into->addWidget(box);
    return g;
}

// The term panel: "Fechar" and its close box both save the text.
class TermPanel : public QDialog {
public:
    TermPanel(std::function<void()> onClose, QWidget *parent) : QDialog(parent), m_onClose(std::move(onClose)) {}

protected:
    // QDialog::closeEvent itself calls reject() on a visible dialog, so a single close can run the
    // callback twice. The callback must therefore tolerate repeated calls, which m_termSaved takes
    // care of.
    void closeEvent(QCloseEvent *e) override
    {
        m_onClose();
        QDialog::closeEvent(e);
    }
    // Escape reaches a dialog through reject(), so the text is saved on that way out too.
    void reject() override
    {
        m_onClose();
        QDialog::reject();
    }

private:
    std::function<void()> m_onClose;
};

} // namespace

// Rereads the open employee dataset after garanteEmpresa may have changed the record. It does so
// only in Browse state, leaving a record that is being edited or inserted alone; with no data
// module or a closed dataset it does nothing.
void refreshEmployeeDataset()
{
    dm::DataModule3 *m = dm::DataModule3::current();
    dm::Dataset *ds = m ? m->dataset(QStringLiteral("TblEmpregados")) : nullptr;
    if (ds && ds->isOpen() && ds->state() == dm::State::Browse)
        ds->refresh();
}

// ---- "FICHA DO EMPREGADO" --------------------------------------------------------

FichaOptionsPanel::FichaOptionsPanel(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(std::move(db)), m_matricula(session().MatriculaAtual)
{
    setObjectName(QStringLiteral("TForm2000.Ficha"));
    setWindowTitle(employees::kFichaTitulo);
    // An employee without a company gets the first one before anything prints.
    employees::EmployeeFicha(m_db).garanteEmpresa(m_matricula);
    refreshEmployeeDataset();

    auto *v = new QVBoxLayout(this);
    v->addWidget(heading(employees::kFichaTitulo, this));
    // options() casts the button ids 0 to 2 straight to FichaOptions::Mostrar, so these captions
    // must stay in the order of that enum. The same goes for the four captions below and
    // FichaOptions::Tipos.
    m_mostrar = optionGroup(QStringLiteral("Mostrar itens ..."),
                        {QStringLiteral("Em poder do empregado"), QStringLiteral("Histórico de entregas"),
                         QStringLiteral("Nada consta")},
                        QStringLiteral("Mostrar"), this, v);
    m_tipos = optionGroup(QStringLiteral("Tipo de itens para apresentar..."),
                      {QStringLiteral("Todos os tipos"), QStringLiteral("Somente EPIs"), QStringLiteral("Somente Ferramentas"),
                       QStringLiteral("Somente itens diversos")},
                      QStringLiteral("Tipos"), this, v);
    m_valor = new QCheckBox(QStringLiteral("Incluir valor do item na relação"), this);
    m_valor->setObjectName(QStringLiteral("IncluirValor"));
    m_termo = new QCheckBox(QStringLiteral("Incluir termo na ficha"), this);
    m_termo->setObjectName(QStringLiteral("IncluirTermo"));
    m_consumiveis = new QCheckBox(QStringLiteral("Não mostrar consumíveis"), this);
    m_consumiveis->setObjectName(QStringLiteral("SemConsumiveis"));
    for (QCheckBox *c : {m_valor, m_termo, m_consumiveis})
        v->addWidget(c);
    auto *h = new QHBoxLayout;
    auto *t = new QPushButton(QStringLiteral("T"), this);
    t->setObjectName(QStringLiteral("BtnTermo"));
    t->setToolTip(QStringLiteral("TERMO PARA A FICHA DO EMPREGADO"));
    auto *print = new QPushButton(QStringLiteral("Imprimir"), this);
    print->setObjectName(QStringLiteral("BtnImprimir"));
    // Enter prints, as this is the dialog's default button.
    print->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("Fechar"), this);
    close->setObjectName(QStringLiteral("BtnFechar"));
    h->addWidget(t);
    h->addStretch();
    h->addWidget(print);
    h->addWidget(close);
    v->addLayout(h);
    connect(t, &QPushButton::clicked, this, &FichaOptionsPanel::editaTermo);
    connect(print, &QPushButton::clicked, this, &FichaOptionsPanel::imprimir);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // The term panel, built once; shown by "T".
    m_termPanel = new TermPanel([this] {
        if (m_termSaved)
            return;
        // Raised before saving, so a second call from the same close, even while the error message
        // is showing, returns at once. editaTermo lowers it again for the next opening.
        m_termSaved = true;
        QString err;
        // m_term is created after this callback is defined. That works because the member is read
        // when the panel closes, not when the callback is made.
        if (!employees::EmployeeFicha(m_db).gravaTermoNC(m_term->toPlainText(), &err))
            error(err);
    }, this);
    m_termPanel->setObjectName(QStringLiteral("PnTermo"));
    m_termPanel->setWindowTitle(QStringLiteral("TERMO PARA A FICHA DO EMPREGADO"));
    auto *tv = new QVBoxLayout(m_termPanel);
    tv->addWidget(heading(QStringLiteral("TERMO PARA A FICHA DO EMPREGADO"), m_termPanel));
    m_term = new QPlainTextEdit(m_termPanel);
    m_term->setObjectName(QStringLiteral("termoNC"));
    m_term->setMinimumSize(420, 200);
    tv->addWidget(m_term);
    auto *tclose = new QPushButton(QStringLiteral("Fechar"), m_termPanel);
    tclose->setObjectName(QStringLiteral("BtnFecharTermo"));
    // Push buttons in a QDialog are auto-default unless told otherwise, which would let Enter
    // press this one.
    tclose->setAutoDefault(false);
    auto *th = new QHBoxLayout;
    th->addStretch();
    th->addWidget(tclose);
    tv->addLayout(th);
    connect(tclose, &QPushButton::clicked, this, &FichaOptionsPanel::closeTermPanel);
}

// Turns the controls into a FichaOptions value. checkedId() is -1 when no button is checked, and
// max(0, -1) turns that into 0, the first choice.
employees::FichaOptions FichaOptionsPanel::options() const
{
    employees::FichaOptions o;
    o.mostrar = employees::FichaOptions::Mostrar(std::max(0, m_mostrar->checkedId()));
    o.tipos = employees::FichaOptions::Tipos(std::max(0, m_tipos->checkedId()));
    o.incluirValor = m_valor->isChecked();
    o.incluirTermo = m_termo->isChecked();
    o.semConsumiveis = m_consumiveis->isChecked();
    return o;
}

// The reverse of options(). The enum values must match existing button ids, 0 to 2 for mostrar and
// 0 to 3 for tipos, since button() returns null for any other id.
void FichaOptionsPanel::setOptions(const employees::FichaOptions &o)
{
    m_mostrar->button(int(o.mostrar))->setChecked(true);
    m_tipos->button(int(o.tipos))->setChecked(true);
    m_valor->setChecked(o.incluirValor);
    m_termo->setChecked(o.incluirTermo);
    m_consumiveis->setChecked(o.semConsumiveis);
}

// Prints with the current choices. If montaFicha fails, the message is shown and the dialog stays
// open so that the choices can be changed; otherwise it closes after the preview.
void FichaOptionsPanel::imprimir()
{
    employees::FichaInput in;
    QString err;
    // The country is compared without outer spaces or regard to case, so " Portugal " counts as a
    // match.
    const bool portugal = session().parametros.Pais.trimmed().toUpper() == QLatin1String("PORTUGAL");
    if (!employees::montaFicha(m_db, m_matricula, options(), portugal, &in, &err)) {
        error(err);
        return;
    }
    report::PreparedReport prepared(employees::fichaCompleta(m_db, in));
    report::showPreview(prepared, this);
    accept();
}

// Loads the stored term each time, so the editor never shows leftovers from an earlier opening.
// open() returns at once, which is why saving is left to the panel's close callback instead of
// following this call.
void FichaOptionsPanel::editaTermo()
{
    m_term->setPlainText(employees::EmployeeFicha(m_db).termoNC());
    m_termSaved = false;
    m_termPanel->open();
}

// close() sends the close event, and through it TermPanel runs the callback that saves the text.
void FichaOptionsPanel::closeTermPanel()
{
    m_termPanel->close();
}

// ---- "DATA PARA AUTORIZAÇÃO" -----------------------------------------------------

AutorizaDatePanel::AutorizaDatePanel(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(std::move(db)), m_matricula(session().MatriculaAtual)
{
    setObjectName(QStringLiteral("TForm2000.Autorizacao"));
    setWindowTitle(QStringLiteral("DATA PARA AUTORIZAÇÃO"));
    employees::EmployeeFicha rec(m_db);
    rec.garanteEmpresa(m_matricula);
    refreshEmployeeDataset();
    // Read after garanteEmpresa so that m_emp already has its company, which the next line needs
    // to find the authorising one.
    m_emp = rec.empregado(m_matricula);
    m_empresa = rec.empresaAutoriza(m_emp.empresa, session().NomeEmpresaPrincipal);

    auto *v = new QVBoxLayout(this);
    v->addWidget(heading(QStringLiteral("DATA PARA AUTORIZAÇÃO"), this));
    v->addWidget(new QLabel(QStringLiteral("Informe a data"), this));
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("DataAutorizacao"));
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setCalendarPopup(true);
    // Suggests the admission date, or today when the record has no valid one. An admission on
    // 03/02/2020 opens the field at 03/02/2020.
    m_date->setDate(m_emp.admissao.isValid() ? m_emp.admissao : today());
    v->addWidget(m_date);
    auto *print = new QPushButton(QStringLiteral("Imprimir"), this);
    print->setObjectName(QStringLiteral("BtnImprimir"));
    print->setDefault(true);
    v->addWidget(print);
    connect(print, &QPushButton::clicked, this, &AutorizaDatePanel::imprimir);
}

QDate AutorizaDatePanel::date() const { return m_date->date(); }
void AutorizaDatePanel::setDate(const QDate &d) { m_date->setDate(d); }

void AutorizaDatePanel::imprimir()
{
    // The dialog is out of sight during the preview, so the preview is given the parent window
    // instead of this one.
    hide();
    employees::AutorizaInput in;
    // Employee and company are those read when the dialog was constructed; the date is taken from
    // the field at this moment.
    in.empregado = m_emp;
    in.empresa = m_empresa;
    in.data = date();
    report::PreparedReport prepared(employees::autorizaCompleta(m_db, in, session().NomeEmpresaPrincipal));
    report::showPreview(prepared, parentWidget());
    accept();
}

} // namespace tav
