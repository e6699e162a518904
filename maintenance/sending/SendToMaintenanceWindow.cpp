/*
 * Collects the data for sending an item out for maintenance and hands it to the recorder as one
 * SendRequest. The item code leads the form: identifyCode() checks it and sets m_itemCode, which
 * the stock figures, the list of units, the quantity check and aceitar() all read. Lists and
 * pickers fill the code field and then call the same identify methods as typing does. After a
 * successful send most entry fields stay locked until nova() opens them again. The chosen kind,
 * code and employee are also kept in session(), where the pickers exchange values with the form.
 */
#include "maintenance/sending/SendToMaintenanceWindow.h"
#include "maintenance/sending/WindowParts.h"

#include "data/locations/LocationFilter.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "registries/widgets/SupplierPanel.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/FileOpener.h"
#include "shell/windows/WindowRegistry.h"
#include "stock/windows/WindowSupport.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTime>
#include <QVBoxLayout>

namespace tav {
using namespace maintenance;

// Builds the form row by row, fills the lists and only then connects the signals. The starting
// state that the click handlers would otherwise set is therefore written out here.
SendToMaintenanceWindow::SendToMaintenanceWindow(QSqlDatabase db, QWidget *parent)
    : QWidget(parent), m_db(db), m_rec(db)
{
    setObjectName(QStringLiteral("TFrmtranf"));
    setWindowTitle(QStringLiteral("Transferência para a manutenção"));
    FiltraLocaisPermitidos(db);

    auto *main = new QVBoxLayout(this);
    main->addWidget(titleBand(QStringLiteral("TRANSFERÊNCIA PARA MANUTENÇÃO"), this));

    auto *kindBox = new QGroupBox(this);
    auto *kindRow = new QHBoxLayout(kindBox);
    m_kinds = new QButtonGroup(this);
    // The ids follow the order of this list: 0 tools, 1 EPIs, 2 miscellaneous. kind() and
    // setKind() use the same numbers, so a change of order has to be made in all three.
    int id = 0;
    for (const ItemKind *k : {&itemkind::tools(), &itemkind::epis(), &itemkind::miscellaneous()}) {
        auto *r = new QRadioButton(k->label, kindBox);
        r->setObjectName(QStringLiteral("rb%1").arg(k->letter));
        m_kinds->addButton(r, id++);
        kindRow->addWidget(r);
    }
    // setChecked() does not fire idClicked, so the handler below does not run for this first
    // choice; loadNames() and the session's item kind are handled separately in this constructor.
    m_kinds->button(0)->setChecked(true);
    main->addWidget(kindBox);

    auto *form = new QGridLayout;
    int row = 0;
    auto label = [&](const QString &text, int r, int c) {
        auto *l = new QLabel(text, this);
        form->addWidget(l, r, c);
        return l;
    };
    label(QStringLiteral("Data do envio"), row, 0);
    m_data = new QDateEdit(today(), this);
    m_data->setObjectName(QStringLiteral("edData"));
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_data->setCalendarPopup(true);
    form->addWidget(m_data, row, 1);
    label(QStringLiteral("Hora"), row, 2);
    m_hora = new QLineEdit(this);
    m_hora->setObjectName(QStringLiteral("edHora"));
    // A 9 in the mask is a required digit and a 0 an optional one, so the field starts with the
    // current time and needs at least its first digit.
    m_hora->setInputMask(QStringLiteral("90:00;_"));
    m_hora->setText(now().time().toString(QStringLiteral("HH:mm")));
    form->addWidget(m_hora, row, 3);
    ++row;

    m_codeLabel = label(itemkind::tools().label, row, 0);
    auto *codeRow = new QHBoxLayout;
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("edCodigo"));
    fieldrules::limitToColumn(m_code, m_db, QStringLiteral("manutencao"), QStringLiteral("Codigo"));
    codeRow->addWidget(m_code);
    auto *pick = smallButton(QStringLiteral("..."), this, "btItem");
    codeRow->addWidget(pick);
    form->addLayout(codeRow, row, 1);
    label(QStringLiteral("Descrição"), row, 2);
    m_names = new QComboBox(this);
    m_names->setObjectName(QStringLiteral("cbDescricao"));
    m_names->setEditable(true);
    m_names->setInsertPolicy(QComboBox::NoInsert);
    m_names->setMinimumContentsLength(30);
    form->addWidget(m_names, row, 3);
    ++row;

    label(QStringLiteral("Local da armazenagem"), row, 0);
    auto *localRow = new QHBoxLayout;
    m_local = new QComboBox(this);
    m_local->setObjectName(QStringLiteral("cbLocal"));
    m_local->setMinimumContentsLength(20);
    localRow->addWidget(m_local, 1);
    auto *locButton = smallButton(QStringLiteral("..."), this, "btLocal");
    // The button opens a window owned by another part of the program, so it is enabled only if
    // that window is registered when this form is built.
    locButton->setEnabled(windowRegistry().contains(QStringLiteral("TForm125")));
    localRow->addWidget(locButton);
    form->addLayout(localRow, row, 1);
    label(QStringLiteral("Patrimônio"), row, 2);
    m_patrimonio = new QComboBox(this);
    m_patrimonio->setObjectName(QStringLiteral("cbPatrimonio"));
    m_patrimonio->setMinimumContentsLength(16);
    form->addWidget(m_patrimonio, row, 3);
    ++row;

    label(QStringLiteral("Qt p/ manutenção"), row, 0);
    m_qtd = new QLineEdit(this);
    m_qtd->setObjectName(QStringLiteral("edQuantidade"));
    // Digits only, nine at most: no sign and no decimals can be typed, so the quantity is a whole
    // number from 0 to 999999999. A blank field is allowed and is read as 0.
    m_qtd->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), m_qtd));
    form->addWidget(m_qtd, row, 1);
    label(QStringLiteral("Qt estoque"), row, 2);
    m_estoque = new QLabel(this);
    m_estoque->setObjectName(QStringLiteral("lbEstoque"));
    m_estoque->setStyleSheet(QStringLiteral("background: #ffff80; padding: 2px 6px;"));
    m_estoque->hide();
    form->addWidget(m_estoque, row, 3, Qt::AlignLeft);
    ++row;

    auto *empLabel = new QLabel(
        QStringLiteral("Se achar necessário  informe a matrícula do empregado que utilizava este item "), this);
    empLabel->setWordWrap(true);
    form->addWidget(empLabel, row, 0, 1, 4);
    ++row;
    auto *empRow = new QHBoxLayout;
    m_matricula = new QLineEdit(this);
    m_matricula->setObjectName(QStringLiteral("edMatricula"));
    fieldrules::limitToColumn(m_matricula, m_db, QStringLiteral("manutencao"), QStringLiteral("Matricula"));
    empRow->addWidget(m_matricula);
    auto *empButton = smallButton(QStringLiteral("..."), this, "btEmpregado");
    empRow->addWidget(empButton);
    form->addLayout(empRow, row, 1);
    m_nomeFun = new QLabel(this);
    m_nomeFun->setObjectName(QStringLiteral("lbNomeEmpregado"));
    form->addWidget(m_nomeFun, row, 2, 1, 2);
    ++row;

    label(QStringLiteral("Defeito"), row, 0);
    m_defeito = new QPlainTextEdit(this);
    m_defeito->setObjectName(QStringLiteral("mmDefeito"));
    m_defeito->setMaximumHeight(70);
    form->addWidget(m_defeito, row, 1, 1, 3);
    ++row;

    label(QStringLiteral("Empresa executora da manutenção"), row, 0);
    auto *supRow = new QHBoxLayout;
    m_fornecedor = new QLineEdit(this);
    m_fornecedor->setObjectName(QStringLiteral("edFornecedor"));
    m_fornecedor->setMaxLength(6);
    supRow->addWidget(m_fornecedor);
    auto *supButton = smallButton(QStringLiteral("..."), this, "btFornecedor");
    supRow->addWidget(supButton);
    form->addLayout(supRow, row, 1);
    m_firma = new QComboBox(this);
    m_firma->setObjectName(QStringLiteral("cbFirma"));
    m_firma->setEditable(true);
    m_firma->setInsertPolicy(QComboBox::NoInsert);
    m_firma->setMinimumContentsLength(30);
    form->addWidget(m_firma, row, 2, 1, 2);
    ++row;

    label(QStringLiteral("Prazo de entrega"), row, 0);
    m_prazo = new QLineEdit(this);
    m_prazo->setObjectName(QStringLiteral("edPrazo"));
    // Up to five digits, so the deadline is at most 99999 and fits an int after the rounding in
    // aceitar().
    m_prazo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), m_prazo));
    form->addWidget(m_prazo, row, 1);
    label(QStringLiteral("Valor a ser  pago"), row, 2);
    m_valor = new QLineEdit(this);
    m_valor->setObjectName(QStringLiteral("edValor"));
    stockwin::decimalCommaToPoint(m_valor);
    form->addWidget(m_valor, row, 3);
    ++row;
    label(QStringLiteral("NF remessa"), row, 0);
    m_nf = new QLineEdit(this);
    m_nf->setObjectName(QStringLiteral("edNFRemessa"));
    fieldrules::limitToColumn(m_nf, m_db, QStringLiteral("manutencao"), QStringLiteral("NFRemessa"));
    form->addWidget(m_nf, row, 1);
    label(QStringLiteral("Contato"), row, 2);
    m_contato = new QLineEdit(this);
    m_contato->setObjectName(QStringLiteral("edContato"));
    fieldrules::limitToColumn(m_contato, m_db, QStringLiteral("manutencao"), QStringLiteral("Contato"));
    form->addWidget(m_contato, row, 3);
    ++row;
    main->addLayout(form);

    auto *files = attachmentBox(this, m_caminhos);
    main->addWidget(files);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *nova = m_nova = new QPushButton(QStringLiteral("Nova"), this);
    nova->setObjectName(QStringLiteral("btNova"));
    m_aceitar = new QPushButton(QStringLiteral("Aceitar"), this);
    m_aceitar->setObjectName(QStringLiteral("btAceitar"));
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("btFecha"));
    buttons->addWidget(nova);
    buttons->addWidget(m_aceitar);
    buttons->addWidget(fecha);
    main->addLayout(buttons);

    m_panel = new SupplierPanel(db, this);
    resize(900, 640);

    // Lists.
    m_local->addItem(QString());
    m_local->addItems(stockwin::visibleLocations(db, m_rec.locations()));
    m_firma->addItem(QString());
    m_firma->addItems(m_rec.supplierNames());
    loadNames();

    // Fires for a click but not for setChecked(). It drops the stock figure of the earlier kind
    // and reads the names and units again for the new one.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int) {
        const ItemKind &k = kind();
        session().TipoItemAtual = QString(k.letter);
        m_codeLabel->setText(k.letter == QLatin1Char('I') ? QStringLiteral("Item") : k.label);
        m_estoque->clear();
        m_estoque->hide();
        loadNames();
        loadUnits();
    });
    // editingFinished comes on Enter and again when the field loses focus, so identifyCode() can
    // run twice for one entry and has to give the same result each time.
    connect(m_code, &QLineEdit::editingFinished, this, &SendToMaintenanceWindow::identifyCode);
    connect(pick, &QPushButton::clicked, this, [this] {
        // The picker returns its choice through session().CodigoItemAtual. setText() does not fire
        // editingFinished, so identifyCode() is called by hand.
        if (pickers::chooseItem(m_db, QString(kind().letter), m_code->text(), false, this)) {
            m_code->setText(session().CodigoItemAtual);
            identifyCode();
        }
    });
    connect(m_names, &QComboBox::activated, this, [this](int index) {
        const QString code = m_names->itemData(index).toString();
        // The blank first entry, like any entry without a code, leaves the item as it is.
        if (code.isEmpty())
            return;
        m_code->setText(code);
        identifyCode();
    });
    // Both the figure for the location and the units on offer depend on the location, and
    // stockNumbers() renews the two together.
    connect(m_local, &QComboBox::activated, this, [this](int) { stockNumbers(); });
    connect(locButton, &QPushButton::clicked, this, [this] {
        openWindow(QStringLiteral("TForm125"));
        // The chosen location is remembered because the list is rebuilt from scratch. If it is no
        // longer in the list, setCurrentText() finds no match and the blank entry stays selected.
        const QString current = m_local->currentText();
        m_local->clear();
        m_local->addItem(QString());
        m_local->addItems(stockwin::visibleLocations(m_db, m_rec.locations()));
        m_local->setCurrentText(current);
    });
    connect(m_qtd, &QLineEdit::editingFinished, this, &SendToMaintenanceWindow::checkQuantity);
    // Leaving the deadline or the value checks the quantity once more, which catches a unit number
    // picked after the quantity was typed.
    connect(m_prazo, &QLineEdit::editingFinished, this, &SendToMaintenanceWindow::checkQuantity);
    connect(m_valor, &QLineEdit::editingFinished, this, &SendToMaintenanceWindow::checkQuantity);
    connect(m_matricula, &QLineEdit::editingFinished, this, &SendToMaintenanceWindow::identifyEmployee);
    connect(empButton, &QPushButton::clicked, this, [this] {
        // The session carries the employee number both ways: the typed one goes in before the
        // picker opens, and whatever it holds afterwards goes back into the field.
        session().MatriculaAtual = m_matricula->text();
        pickers::chooseEmployee(m_db, this);
        m_matricula->setText(session().MatriculaAtual);
        identifyEmployee();
    });
    connect(m_fornecedor, &QLineEdit::editingFinished, this, &SendToMaintenanceWindow::identifySupplierCode);
    connect(m_firma, &QComboBox::activated, this, [this](int) { supplierNameChosen(); });
    connect(supButton, &QPushButton::clicked, m_panel, &SupplierPanel::open);
    connect(m_panel, &SupplierPanel::chosen, this, [this](const QString &codigo) {
        m_fornecedor->setText(codigo);
        identifySupplierCode();
    });
    connect(nova, &QPushButton::clicked, this, &SendToMaintenanceWindow::nova);
    connect(m_aceitar, &QPushButton::clicked, this, &SendToMaintenanceWindow::aceitar);
    connect(fecha, &QPushButton::clicked, this, &QWidget::close);
    // The tools button was checked without a click, so the session is told the kind here.
    session().TipoItemAtual = QStringLiteral("F");
}

// Turns the checked button into its item kind. Tools is the default, so the result is valid even
// when no button is checked and the id is -1.
const ItemKind &SendToMaintenanceWindow::kind() const
{
    switch (m_kinds->checkedId()) {
    case 1: return itemkind::epis();
    case 2: return itemkind::miscellaneous();
    default: return itemkind::tools();
    }
}

void SendToMaintenanceWindow::setKind(QChar letter)
{
    const int id = letter == QLatin1Char('E') ? 1 : letter == QLatin1Char('I') ? 2 : 0;
    m_kinds->button(id)->click();
}

// Each entry carries its code as item data, which is how a chosen name leads to a code and how
// identifyCode() finds the name. The blank entry comes first, so nothing is chosen after a reload.
void SendToMaintenanceWindow::loadNames()
{
    m_names->clear();
    m_names->addItem(QString());
    for (const auto &item : m_rec.itemNames(kind()))
        m_names->addItem(item.nome, item.codigo);
}

// Checks the typed code against the stock and makes it the form's current item. Typing, the picker
// and the list of names all end here.
void SendToMaintenanceWindow::identifyCode()
{
    QString code = m_code->text().trimmed();
    if (code.isEmpty())
        return;
    // Short codes are filled with zeros on the left to eight characters: "123" becomes "00000123".
    // Longer ones are not cut.
    code = code.rightJustified(8, QLatin1Char('0'));
    session().CodigoItemAtual = code;
    m_code->setText(code);
    const auto f = m_rec.stockFigures(kind(), code, m_local->currentText());
    if (!f.found) {
        const QChar k = kind().letter;
        error(k == QLatin1Char('F')   ? QStringLiteral("Ferramenta não cadastrada!")
              : k == QLatin1Char('E') ? QStringLiteral("EPI não cadastrado!")
                                      : QStringLiteral("Item não cadastrado!"));
        m_code->clear();
        // With no current item aceitar() refuses to send and loadUnits() offers no units, so an
        // unknown code cannot go through with the data of the one before.
        m_itemCode.clear();
        return;
    }
    // Set before the calls below, because stockNumbers() and loadUnits() read the code from this
    // member and not from the field.
    m_itemCode = code;
    stockNumbers();
    // The label shows the total alone until a location is chosen.
    m_estoque->setText(stockNumber(f.total));
    m_estoque->show();
    // A code missing from the list gives -1 and leaves the name as it is. setCurrentIndex() does
    // not fire activated, so this does not come back to identifyCode().
    const int i = m_names->findData(code);
    if (i >= 0)
        m_names->setCurrentIndex(i);
    loadUnits();
}

// Reads the figures for the current item and location, keeps them for checkQuantity() and shows
// them as location figure, slash, total. Without an item both are 0 and the label is not touched.
void SendToMaintenanceWindow::stockNumbers()
{
    m_total = 0;
    m_noLocal = 0;
    if (!m_itemCode.isEmpty()) {
        const auto f = m_rec.stockFigures(kind(), m_itemCode, m_local->currentText());
        m_total = f.total;
        m_noLocal = f.noLocal;
        m_estoque->setText(stockNumber(m_noLocal) + QLatin1Char('/') + stockNumber(m_total));
        m_estoque->show();
    }
    loadUnits();
}

// Offers the units of the current item at the chosen location. Both must be known; until then the
// list holds only the blank entry, which stands for no unit number. An earlier choice is lost on
// each call.
void SendToMaintenanceWindow::loadUnits()
{
    m_patrimonio->clear();
    m_patrimonio->addItem(QString());
    if (m_itemCode.isEmpty() || m_local->currentText().isEmpty())
        return;
    m_patrimonio->addItems(m_rec.availableUnits(kind(), m_itemCode, m_local->currentText()));
}

// Keeps the quantity within two rules: a unit number goes with at most one piece, and no more may
// be sent than the stock total. With a unit chosen, 1 passes and 2 is refused.
void SendToMaintenanceWindow::checkQuantity()
{
    const double q = m_qtd->text().toDouble();
    if (q > 1 && !m_patrimonio->currentText().isEmpty()) {
        error(QStringLiteral("Número de patrimônio é individual"));
        m_patrimonio->clear();
    }
    // Compares with m_total and not with the figure for the location. With a total of 5, a
    // quantity of 5 passes and 6 is set back to 0. Without an item there is no total to compare
    // with, so the test is skipped.
    if (!m_itemCode.isEmpty() && q > m_total) {
        const QChar k = kind().letter;
        error(k == QLatin1Char('F')   ? QStringLiteral("Não há ferramenta suficiente no estoque ")
              : k == QLatin1Char('E') ? QStringLiteral("Não há EPI suficiente no estoque ")
                                      : QStringLiteral("Não há Item suficiente no estoque "));
        m_qtd->setText(QStringLiteral("0"));
    }
}

// The employee is optional, so an empty number just clears the name. An unknown number gives an
// error and no name.
void SendToMaintenanceWindow::identifyEmployee()
{
    const QString m = m_matricula->text();
    session().MatriculaAtual = m;
    if (m.isEmpty()) {
        m_nomeFun->clear();
        return;
    }
    const auto e = m_rec.employee(m);
    if (!e.found) {
        error(QStringLiteral("Empregado não encontrado"));
        m_nomeFun->clear();
        return;
    }
    m_nomeFun->setText(e.nome);
    // A dismissed employee is only a warning: the name stays and the transfer can go on, since
    // that person may have been the last to use the item.
    if (e.demitido)
        warn(QStringLiteral("Este empregado está registrado como DEMITIDO."));
}

// Fills code, name and contact from one record, whichever of them the search began with. Setting
// them from code fires neither editingFinished nor activated, so the two searches do not call each
// other.
void SendToMaintenanceWindow::applySupplier(const MaintenanceRecorder::SupplierInfo &s)
{
    m_fornecedor->setText(s.codigo);
    m_firma->setCurrentText(s.nome);
    m_contato->setText(s.contato);
}

void SendToMaintenanceWindow::identifySupplierCode()
{
    const QString code = m_fornecedor->text().trimmed();
    if (code.isEmpty())
        return;
    const auto s = m_rec.supplierByCode(code);
    if (!s.found) {
        // Name and contact keep their contents when the code is unknown.
        error(QStringLiteral("Fornecedor não cadastrado"));
        return;
    }
    applySupplier(s);
    m_contato->setFocus();
}

// A name the recorder does not find is no error here: the text stays and aceitar() sends it as the
// firm's name.
void SendToMaintenanceWindow::supplierNameChosen()
{
    const auto s = m_rec.supplierByName(m_firma->currentText());
    if (s.found)
        applySupplier(s);
}

// Opens the form for the next transfer after a send has locked it. Code, location and the other
// fields kept by aceitar() are left as they are.
void SendToMaintenanceWindow::nova()
{
    m_nomeFun->clear();
    m_estoque->clear();
    m_estoque->hide();
    loadNames();
    // Must come before setFocus(), because a disabled widget cannot take the focus.
    setEntryLocked(false);
    m_names->setFocus();
}

// Sends the item to maintenance. Quantity and location are checked first, then the item, and the
// user is asked only when all of them pass; nothing is recorded before the answer is yes.
void SendToMaintenanceWindow::aceitar()
{
    const QString refusal = MaintenanceRecorder::checkSendFields(m_qtd->text(), m_local->currentText());
    if (!refusal.isEmpty()) {
        error(refusal);
        return;
    }
    if (m_itemCode.isEmpty()) {
        error(QStringLiteral("Informe o item."));
        return;
    }
    if (!ask(QStringLiteral("Deseja realmente efetuar a transferência  ?")))
        return;
    SendRequest r;
    // kind() returns a reference to a kind kept by itemkind, so the request can hold its address.
    r.kind = &kind();
    // Taken from m_itemCode, the code identifyCode() has accepted, and not from the text in the
    // field.
    r.codigo = m_itemCode;
    r.local = m_local->currentText();
    r.patrimonio = m_patrimonio->currentText();
    r.quantidade = m_qtd->text().toDouble();
    r.matricula = m_matricula->text();
    r.defeito = m_defeito->toPlainText();
    // The request carries the firm by name; the supplier code on the form only helps to find it.
    r.firma = m_firma->currentText();
    r.contato = m_contato->text();
    // A blank deadline reads as 0.
    r.prazo = qRound(m_prazo->text().toDouble());
    double valor = 0;
    stockwin::parseQuantity(m_valor->text(), &valor);
    r.valor = valor;
    r.nfRemessa = m_nf->text();
    r.dataEnvio = m_data->date();
    r.hora = QTime::fromString(m_hora->text(), QStringLiteral("HH:mm"));
    for (int i = 0; i < 5; ++i)
        r.caminhos[i] = m_caminhos[i]->text();
    session().CodigoItemAtual = m_itemCode;
    const Outcome o = m_rec.send(r);
    if (!o.ok()) {
        error(o.message);
        // After a failure the entries stay for another try, but the figures are read again in case
        // the stock has changed meanwhile.
        stockNumbers();
        return;
    }
    // The entry fields lock until "Nova"; code, location, supplier code, deadline,
    // value and paths keep their contents.
    m_qtd->setText(QStringLiteral("0"));
    m_matricula->clear();
    m_nomeFun->clear();
    m_contato->clear();
    m_nf->clear();
    m_defeito->clear();
    setEntryLocked(true);
    m_estoque->clear();
    m_estoque->hide();
    // The send may have changed which units are available, so the list is read again.
    loadUnits();
    m_nova->setFocus();
}

// Locks or opens the fields entered anew for each transfer. Kind, code, location, date and time
// are not in the list and stay open.
void SendToMaintenanceWindow::setEntryLocked(bool locked)
{
    // The list type is spelled out because the members are pointers to different widget classes,
    // from which the compiler could not deduce a common one.
    for (QWidget *w : std::initializer_list<QWidget *>{m_names, m_patrimonio, m_qtd, m_matricula, m_defeito,
                                                        m_firma, m_contato, m_nf})
        w->setEnabled(!locked);
}

} // namespace tav
