/*
 * Delivers a whole kit of items to one employee. The kit name and quantity are turned by
 * carregaKit into m_lista, the rows to deliver; fillGrid draws them, and asset numbers typed in
 * the grid or in the panel are written back to m_lista. entregar copies that list and the other
 * fields into a KitRequest, has KitDelivery check it, asks for confirmation and then delivers.
 * m_lista is the real data and the grid just its picture, with grid row i standing for list index
 * i. The item kind is fixed when the window is built.
 */
#include "deliveries/batch/KitWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "deliveries/rules/DeliveryRules.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "shell/formats/FieldRules.h"
#include "shell/windows/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav::deliveries {

namespace {
// The order has to match the header labels and the item list in fillGrid. Patrimonio must stay the
// last real column, since fillGrid locks the columns before it; Count gives the model's width.
enum Column { Codigo, Nome, Qtdade, EP, Patrimonio, Count };

// An editable box that completes what is typed but does not add it to its list. With another
// insert policy, Enter could add an unknown text, and the "não está na lista" checks would then
// accept it.
QComboBox *completingBox(QWidget *parent, const QString &name)
{
    auto *b = new QComboBox(parent);
    b->setObjectName(name);
    b->setEditable(true);
    b->setInsertPolicy(QComboBox::NoInsert);
    // The completer exists only once the box is editable, so setEditable has to come earlier.
    b->completer()->setCompletionMode(QCompleter::InlineCompletion);
    b->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    return b;
}

QToolButton *tool(const QString &name, QWidget *parent, const QString &text = QStringLiteral("..."))
{
    auto *t = new QToolButton(parent);
    t->setObjectName(name);
    t->setText(text);
    return t;
}

// An unrecognised word in the session falls back to tools, so KitDelivery always gets a valid
// kind.
const ItemKind &kindOfSession()
{
    const ItemKind *k = itemkind::fromWord(session().TipoItemAtual);
    return k ? *k : itemkind::tools();
}

QString titleOf(const ItemKind &kind)
{
    if (kind == itemkind::tools())
        return QStringLiteral("Entregar padrão de ferramenta");
    if (kind == itemkind::epis())
        return QStringLiteral("Entregar padrão de EPI");
    return QStringLiteral("Entregar padrão de itens diversos");
}
} // namespace

// Reads the item kind from the session here, so TipoItemAtual must be set before the window is
// built; a later change affects neither m_kit nor the title.
KitWindow::KitWindow(QSqlDatabase db, QWidget *parent)
    : parts::EnterDialog(parent), m_db(db), m_kit(std::make_unique<KitDelivery>(db, kindOfSession()))
{
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QStringLiteral("Entrega de padrão (kit)"));
    setModal(true);
    resize(1000, 680);
    auto *lay = new QVBoxLayout(this);
    m_titulo = new QLabel(titleOf(m_kit->kind()), this);
    QFont f = m_titulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    m_titulo->setFont(f);
    lay->addWidget(m_titulo);

    auto *top = new QGridLayout;
    int r = 0;
    top->addWidget(new QLabel(QStringLiteral("Matrícula"), this), r, 0);
    auto *empRow = new QHBoxLayout;
    m_matricula = new QLineEdit(this);
    m_matricula->setObjectName(QStringLiteral("Edit2"));
    fieldrules::limitToColumn(m_matricula, db, QStringLiteral("empregados"), QStringLiteral("Matricula"));
    m_matricula->setFixedWidth(m_matricula->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    auto *picker = tool(QStringLiteral("SpeedButton1"), this);
    m_f2 = tool(QStringLiteral("BitBtn1"), this, QStringLiteral("F2"));
    m_f2->hide();
    m_nome = new QLabel(this);
    QFont bf = m_nome->font();
    bf.setBold(true);
    m_nome->setFont(bf);
    m_setor = new QLabel(this);
    m_supervisor = new QLabel(this);
    empRow->addWidget(m_matricula);
    empRow->addWidget(picker);
    empRow->addWidget(m_f2);
    empRow->addWidget(m_nome, 1);
    top->addLayout(empRow, r, 1, 1, 3);
    ++r;
    top->addWidget(m_setor, r, 1);
    top->addWidget(m_supervisor, r, 2, 1, 2);
    ++r;
    top->addWidget(new QLabel(QStringLiteral("Padrão"), this), r, 0);
    m_kitBox = completingBox(this, QStringLiteral("ComboBox1"));
    top->addWidget(m_kitBox, r, 1);
    top->addWidget(new QLabel(QStringLiteral("Qtd kit"), this), r, 2);
    m_qtdKit = new QLineEdit(QStringLiteral("1"), this);
    m_qtdKit->setObjectName(QStringLiteral("Edit1"));
    m_qtdKit->setFixedWidth(60);
    top->addWidget(m_qtdKit, r, 3);
    ++r;
    top->addWidget(new QLabel(QStringLiteral("Data da entrega"), this), r, 0);
    m_data = new QDateEdit(this);
    m_data->setObjectName(QStringLiteral("DateEdit1"));
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_data->setCalendarPopup(true);
    top->addWidget(m_data, r, 1);
    top->addWidget(new QLabel(QStringLiteral("Hora"), this), r, 2);
    m_hora = new QTimeEdit(this);
    m_hora->setObjectName(QStringLiteral("MaskEdit1"));
    m_hora->setDisplayFormat(QStringLiteral("HH:mm"));
    top->addWidget(m_hora, r, 3);
    ++r;
    top->addWidget(new QLabel(QStringLiteral("Motivo"), this), r, 0);
    m_motivo = completingBox(this, QStringLiteral("ComboBox2"));
    top->addWidget(m_motivo, r, 1);
    top->addWidget(new QLabel(QStringLiteral("Data p/ devolução (opcional)"), this), r, 2);
    m_devolver = new QDateEdit(this);
    m_devolver->setObjectName(QStringLiteral("DateEdit2"));
    m_devolver->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_devolver->setCalendarPopup(true);
    // This minimum stands for "no return date" and shows as blank through the special text.
    m_devolver->setMinimumDate(QDate(1899, 12, 30));
    m_devolver->setSpecialValueText(QStringLiteral(" "));
    top->addWidget(m_devolver, r, 3);
    ++r;
    top->addWidget(new QLabel(QStringLiteral("Contrato"), this), r, 0);
    auto *ctRow = new QHBoxLayout;
    m_contrato = completingBox(this, QStringLiteral("ComboBox3"));
    m_contratoBt = tool(QStringLiteral("SpeedButton3"), this);
    ctRow->addWidget(m_contrato, 1);
    ctRow->addWidget(m_contratoBt);
    top->addLayout(ctRow, r, 1);
    top->addWidget(new QLabel(QStringLiteral("Nº do Recibo de entrega"), this), r, 2);
    m_recibo = new QLineEdit(this);
    m_recibo->setObjectName(QStringLiteral("Edit5"));
    top->addWidget(m_recibo, r, 3);
    ++r;
    top->addWidget(new QLabel(QStringLiteral("Local da armazenagem"), this), r, 0);
    auto *locRow = new QHBoxLayout;
    m_local = new QComboBox(this);
    m_local->setObjectName(QStringLiteral("DBLookupComboBox1"));
    m_local->setMaxVisibleItems(14);
    m_localBt = tool(QStringLiteral("SpeedButton5"), this);
    // Decided once, here, so TForm125 must be registered before this window is built.
    m_localBt->setEnabled(windowRegistry().contains(QStringLiteral("TForm125")));
    locRow->addWidget(m_local, 1);
    locRow->addWidget(m_localBt);
    top->addLayout(locRow, r, 1);
    m_localPadrao = new QCheckBox(QStringLiteral("Local padrão"), this);
    m_localPadrao->setObjectName(QStringLiteral("CheckBox1"));
    top->addWidget(m_localPadrao, r, 2, 1, 2);
    lay->addLayout(top);

    auto *nota = new QLabel(QStringLiteral("Obs.: \nO status de enviadas será assumido quando da emissão do termo.\n Caso "
                                           "EPI o CA será considerado o registrado como padrão na tela \n de cadastro de "
                                           "EPI.  Marque a opção local padrão para o item sair \n do estoque padrão "
                                           "definido no cadastro.\n Duplo clique no quadro para informar o patrimônio."),
                            this);
    lay->addWidget(nota);
    m_model = new QStandardItemModel(0, Count, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Qtdade"),
                                        QStringLiteral("E/P"), QStringLiteral("Patrimônio")});
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GExibe"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Double click is left out of the edit triggers because it opens the asset panel instead.
    m_grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    grid::apply(m_grid, {.stretchColumn = Nome});
    lay->addWidget(m_grid, 1);
    auto *bts = new QHBoxLayout;
    bts->addStretch(1);
    auto *limpa = new QPushButton(QStringLiteral("Limpa campos"), this);
    limpa->setObjectName(QStringLiteral("sButton3"));
    auto *entregar = new QPushButton(QStringLiteral("Entregar"), this);
    entregar->setObjectName(QStringLiteral("sButton1"));
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton2"));
    for (QPushButton *b : {limpa, entregar, fecha}) {
        b->setAutoDefault(false);
        bts->addWidget(b);
    }
    lay->addLayout(bts);

    connect(m_matricula, &QLineEdit::editingFinished, this, &KitWindow::employeeExit);
    // textEdited fires for typing but not for setText, so the name goes as soon as the number is
    // changed by hand and stays when the picker fills it in.
    connect(m_matricula, &QLineEdit::textEdited, this, [this] { clearEmployee(); });
    connect(picker, &QToolButton::clicked, this, [this] {
        if (!pickers::chooseEmployee(m_db, this))
            return;
        const QString mat = session().MatriculaAtual;
        // Empties the number field too, so the new number has to be set after it.
        limpaCampos();
        m_matricula->setText(mat);
        employeeExit();
    });
    // activated comes from a choice made by the user, not from filling the box in formShow; the
    // line editor's signal covers names that are typed.
    connect(m_kitBox, qOverload<int>(&QComboBox::activated), this, [this](int) { kitCheck(); });
    connect(m_kitBox->lineEdit(), &QLineEdit::editingFinished, this, &KitWindow::kitCheck);
    // An emptied quantity counts as one kit. The list is loaded again because its quantities
    // depend on this number.
    connect(m_qtdKit, &QLineEdit::editingFinished, this, [this] {
        if (m_qtdKit->text().trimmed().isEmpty())
            m_qtdKit->setText(QStringLiteral("1"));
        carregaKit();
    });
    connect(m_motivo->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString t = m_motivo->currentText();
        if (!t.isEmpty() && m_motivo->findText(t, Qt::MatchExactly) < 0) {
            warn(QStringLiteral("Motivo não está na lista"));
            m_motivo->setFocus();
        }
    });
    connect(m_contrato->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString t = m_contrato->currentText();
        if (!t.isEmpty() && m_contrato->findText(t, Qt::MatchExactly) < 0) {
            warn(QStringLiteral("Contrato não está na lista"));
            m_contrato->setFocus();
        }
    });
    // The contracts may have changed in the window just opened, so they are reread and the text
    // that was in the box is put back.
    connect(m_contratoBt, &QToolButton::clicked, this, [this] {
        openWindow(QStringLiteral("TForm62"));
        const QString cur = m_contrato->currentText();
        m_contrato->clear();
        m_contrato->addItems(m_kit->contratos());
        m_contrato->setCurrentText(cur);
    });
    connect(m_localBt, &QToolButton::clicked, this, [this] {
        openWindow(QStringLiteral("TForm125"));
        const QString cur = m_local->currentText();
        m_local->clear();
        m_local->addItem(QString());
        m_local->addItems(m_kit->locais());
        m_local->setCurrentText(cur);
    });
    // With the default place ticked the place box is locked; its text is kept, and entregar sends
    // both values.
    connect(m_localPadrao, &QCheckBox::toggled, this, [this](bool on) { m_local->setEnabled(!on); });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { painelPatrimonio(i.row()); });
    // Carries asset numbers typed into the grid back to m_lista, which is what entregar sends.
    // Without it the next fillGrid would wipe them.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *it) {
        // Changes made by fillGrid come from m_lista already and must not be written back to it.
        if (m_filling)
            return;
        if (it->column() == Patrimonio && it->row() < m_lista.size())
            m_lista[it->row()].patrimonio = it->text().trimmed();
    });
    connect(limpa, &QPushButton::clicked, this, &KitWindow::limpaCampos);
    connect(entregar, &QPushButton::clicked, this, &KitWindow::entregar);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because destroying m_kit needs the complete KitDelivery type.
KitWindow::~KitWindow() = default;

void KitWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    formShow();
}

// Starts each showing with no rows and freshly read choice lists. The employee field is not
// touched here; limpaCampos does that.
void KitWindow::formShow()
{
    m_lista.clear();
    fillGrid();
    // Needs both the user's right, stored as "S", and a registered contracts window.
    m_contratoBt->setEnabled(session().direitos.value(QStringLiteral("VerCadastC")) == QLatin1String("S")
                             && windowRegistry().contains(QStringLiteral("TForm62")));
    m_motivo->clear();
    m_motivo->addItems(m_kit->motivos());
    // A combo box selects the first row added to it; -1 leaves the choice open. The kit and
    // contract boxes get the same treatment.
    m_motivo->setCurrentIndex(-1);
    m_kitBox->clear();
    m_kitBox->addItems(m_kit->kits());
    m_kitBox->setCurrentIndex(-1);
    m_contrato->clear();
    m_contrato->addItems(m_kit->contratos());
    m_contrato->setCurrentIndex(-1);
    m_local->clear();
    // The blank row lets the form start with no storage place; without a place the asset panel
    // offers no free numbers.
    m_local->addItem(QString());
    m_local->addItems(m_kit->locais());
    const QDateTime agora = now();
    m_data->setDate(agora.date());
    m_hora->setTime(QTime(agora.time().hour(), agora.time().minute()));
    m_devolver->setDate(m_devolver->minimumDate());
}

// Leaves the number field alone, since it runs while the user is typing there.
void KitWindow::clearEmployee()
{
    m_nome->clear();
    m_setor->clear();
    m_supervisor->clear();
    m_nomeEmpregado.clear();
}

// Shows the employee whose number was entered and warns about pending items. No result from
// typedEmployee leaves the labels as they are; an employee not found clears them. In both cases
// the session keeps its former number.
void KitWindow::employeeExit()
{
    QString mat;
    const std::optional<EmployeeInfo> e = parts::typedEmployee(m_db, m_matricula, &mat);
    if (!e)
        return;
    if (!e->found) {
        clearEmployee();
        return;
    }
    m_nomeEmpregado = e->nome;
    m_nome->setText(e->nome);
    m_setor->setText(e->setor);
    m_supervisor->setText(e->supervisores);
    // Set before the pending list is opened further down, so the session already names this
    // employee by then.
    session().MatriculaAtual = mat;
    if (e->demitido)
        info(QStringLiteral("Este empregado está registrado como DEMITIDO."));
    if (m_kit->temPendencias(mat)) {
        info(m_kit->pendenciasAviso());
        // Tools go to TForm8, EPIs to TForm9 and other kinds to TForm131. When that window is not
        // registered, the notice above is all the user gets.
        const QString list = m_kit->kind() == itemkind::tools() ? QStringLiteral("TForm8")
                             : m_kit->kind() == itemkind::epis() ? QStringLiteral("TForm9")
                                                                 : QStringLiteral("TForm131");
        if (windowRegistry().contains(list))
            openWindow(list);
    }
}

void KitWindow::kitCheck()
{
    const QString t = m_kitBox->currentText();
    if (t.isEmpty())
        return;
    // Case counts here although completion ignores it: "kit a" does not match "Kit A".
    if (m_kitBox->findText(t, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        warn(QStringLiteral("Padrão não está na lista"));
        m_kitBox->setFocus();
    }
    carregaKit();
}

// Replaces m_lista with the rows of the chosen kit, or empties it when no kit is named. Asset
// numbers already entered go with the old rows, so kit and quantity should be settled before them.
void KitWindow::carregaKit()
{
    m_lista.clear();
    if (!m_kitBox->currentText().isEmpty()) {
        bool ok = false;
        int n = m_qtdKit->text().trimmed().toInt(&ok);
        // An empty field or "2,5" does not parse and becomes 1, in the field as well, so the
        // screen agrees with the rows. "0" and negative numbers do parse and are passed on as
        // typed.
        if (!ok) {
            m_qtdKit->setText(QStringLiteral("1"));
            n = 1;
        }
        m_lista = m_kit->carregaKit(m_kitBox->currentText(), n);
    }
    fillGrid();
}

// Redraws the grid from m_lista. Rows are appended in list order, and that is what lets the
// handlers use a grid row as a list index.
void KitWindow::fillGrid()
{
    // The view must hear of every row, so signals flow; only our own edit handler
    // sits this out.
    const QScopedValueRollback<bool> filling(m_filling, true);
    m_model->removeRows(0, m_model->rowCount());
    for (const KitListRow &row : m_lista) {
        QList<QStandardItem *> items{new QStandardItem(row.codigo), new QStandardItem(row.nome),
                                     new QStandardItem(QString::number(row.quantidade)),
                                     new QStandardItem(row.spatrimonio ? QStringLiteral("S") : QStringLiteral("N")),
                                     new QStandardItem(row.patrimonio)};
        // Locks the columns before Patrimonio, so the asset number is the one value that can be
        // edited in place.
        for (int c = 0; c < Patrimonio; ++c)
            items[c]->setEditable(false);
        items[Qtdade]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // White marks rows that take an asset number ("S" in E/P), grey those that do not ("N").
        items[Patrimonio]->setBackground(row.spatrimonio ? QColor(Qt::white) : QColor(0xc0, 0xc0, 0xc0));
        m_model->appendRow(items);
    }
}

// Writes through m_lista and redraws instead of changing the cell, so list and grid stay equal. A
// row outside the list is ignored.
void KitWindow::setPatrimonio(int row, const QString &patrimonio)
{
    if (row < 0 || row >= m_lista.size())
        return;
    m_lista[row].patrimonio = patrimonio;
    fillGrid();
}

// Opens a small modal panel for the asset number of one row. Rows that take no asset number, and
// the -1 of an invalid index, open nothing.
void KitWindow::painelPatrimonio(int row)
{
    if (row < 0 || row >= m_lista.size() || !m_lista.at(row).spatrimonio)
        return;
    // Refers into m_lista, so the list must not be reloaded while the panel is open; the new
    // number is stored after exec has returned.
    const KitListRow &r = m_lista.at(row);
    QDialog panel(this);
    panel.setWindowTitle(QStringLiteral("Informação do patrimônio"));
    auto *form = new QFormLayout(&panel);
    form->addRow(QStringLiteral("Código"), new QLabel(r.codigo, &panel));
    form->addRow(QStringLiteral("Nome"), new QLabel(r.nome, &panel));
    auto *serials = new QComboBox(&panel);
    serials->setEditable(true);
    // Free numbers are looked up per item and storage place. Without a place the list stays empty
    // and the number has to be typed.
    if (!r.codigo.isEmpty() && !m_local->currentText().isEmpty())
        serials->addItems(m_kit->patrimoniosLivres(r.codigo, m_local->currentText()));
    serials->setCurrentText(r.patrimonio);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(serials, 1);
    auto *search = new QPushButton(QStringLiteral("Pesquisa"), &panel);
    search->setAutoDefault(false);
    searchRow->addWidget(search);
    form->addRow(QStringLiteral("Patrimônio"), searchRow);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), &panel);
    form->addRow(fecha);
    const QString caption = m_kit->kind() == itemkind::tools() ? QStringLiteral("Tavelmor - Entregas de Ferramenta")
                            : m_kit->kind() == itemkind::epis() ? QStringLiteral("Tavelmor - Entregas de EPI")
                                                                : QStringLiteral("Tavelmor - Entregas de Itens diversos");
    // Capturing by reference works because exec blocks below: the locals used here live as long as
    // the panel can emit a click.
    connect(search, &QPushButton::clicked, &panel, [&] {
        QString p;
        // Cancelling or entering only blanks ends the search and leaves the number field as it
        // was.
        if (!Prompt::current().getText(caption, QStringLiteral("Informe o número do patrimônio"), &p, false)
            || p.trimmed().isEmpty())
            return;
        const QString msg = m_kit->procuraPatrimonio(r.codigo, p);
        if (!msg.isEmpty())
            warn(msg);
        serials->setCurrentText(QString());
    });
    connect(fecha, &QPushButton::clicked, &panel, &QDialog::accept);
    panel.exec();
    // Runs however the panel was closed, as the result of exec is not used. An emptied field
    // removes the row's asset number.
    setPatrimonio(row, serials->currentText().trimmed());
}

// Makes the form ready for the next employee. The chosen kit, reason, contract, place and dates
// stay, but the rows are gone, so the kit has to be loaded again; carregaKit then turns the
// emptied quantity into 1.
void KitWindow::limpaCampos()
{
    m_lista.clear();
    fillGrid();
    m_qtdKit->clear();
    m_matricula->clear();
    clearEmployee();
    m_matricula->setFocus();
}

// Checks, asks, then delivers, in that order, so the user is not asked to confirm a request that
// verifica has already turned down.
void KitWindow::entregar()
{
    KitRequest r;
    r.kit = m_kitBox->currentText();
    r.qtdKit = m_qtdKit->text();
    r.matricula = m_matricula->text();
    r.local = m_local->currentText();
    r.localPadrao = m_localPadrao->isChecked();
    r.data = m_data->date();
    r.hora = m_hora->time();
    r.motivo = m_motivo->currentText();
    r.recibo = m_recibo->text();
    r.contrato = m_contrato->currentText();
    r.usuario = session().UsuarioAtual;
    // The blank date, 30/12/1899, fails this test, so dtDevolver is left unset.
    if (m_devolver->date() > QDate(1900, 1, 1))
        r.dtDevolver = m_devolver->date();
    r.sopatri = session().parametros.sopatri == QLatin1String("S");
    // Takes the rows with the asset numbers entered so far, not the text shown in the grid.
    r.lista = m_lista;
    const QStringList checks = m_kit->verifica(r);
    if (!checks.isEmpty()) {
        // Shows every complaint one after the other, then stops with the fields untouched so they
        // can be corrected together.
        for (const QString &c : checks)
            warn(c);
        return;
    }
    if (ask(KitDelivery::confirmacao(m_kit->kind()))) {
        // Failed is shown as an error and Refused as a warning. Both return before limpaCampos, so
        // nothing has to be typed again for another try.
        const KitResult res = m_kit->entrega(r);
        if (res.status == KitResult::Failed) {
            error(res.message);
            return;
        }
        if (res.status == KitResult::Refused) {
            warn(res.message);
            return;
        }
        info(res.message);
    }
    limpaCampos();
}

} // namespace tav::deliveries
