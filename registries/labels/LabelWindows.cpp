/*
 * Provides the two label dialogs and the geometry panel they share. In the barcode window a code
 * is looked up, queued in the database and shown again from there, so the grid mirrors a queue
 * shared with other workstations; the asset-tag window collects its tags in memory and loses them
 * when it closes. Both exchange the current item with the pickers through the session. Printing
 * reads the stored geometry again, checks it and hands the finished sheet to the preview. Grid
 * rows and check-list rows are used as indexes into the lists behind them, so each model has to be
 * refilled whenever its list changes.
 */
#include "registries/labels/LabelWindows.h"

#include "data/pickers/Pickers.h"
#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "registries/labels/LabelSheet.h"
#include "shell/helpers/FieldExit.h"
#include "shell/windows/WindowRegistry.h"

#include <QAbstractListModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::labels {

// A check list over many entries (every employee): one flag per row, nothing per item.
class CheckListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Replaces the whole list inside a model reset, which also drops the views' selection and old
    // indexes. Earlier check marks are not carried over: each entry starts unchecked.
    void setEntries(QStringList texts)
    {
        beginResetModel();
        m_texts = std::move(texts);
        m_checked = QVector<bool>(m_texts.size(), false);
        endResetModel();
    }
    // Row numbers in ascending order. They index whatever list the caller built the texts from, so
    // that list must keep the order given to setEntries().
    QVector<int> checkedRows() const
    {
        QVector<int> out;
        for (int i = 0; i < m_checked.size(); ++i)
            if (m_checked.at(i))
                out << i;
        return out;
    }
    // Flips each flag on its own instead of setting them all alike: checked, unchecked, unchecked
    // becomes unchecked, checked, checked.
    void invertAll()
    {
        for (bool &c : m_checked)
            c = !c;
        // An empty list has no last row to name in the signal, hence the guard.
        if (!m_texts.isEmpty())
            emit dataChanged(index(0), index(int(m_texts.size()) - 1), {Qt::CheckStateRole});
    }
    // A valid parent has no children, as Qt expects of a flat list.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_texts.size()); }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!i.isValid() || i.row() >= m_texts.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_texts.at(i.row());
        if (role == Qt::CheckStateRole)
            return m_checked.at(i.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    // Only the check state can be changed; an edit of the text is refused by returning false.
    bool setData(const QModelIndex &i, const QVariant &v, int role) override
    {
        if (!i.isValid() || role != Qt::CheckStateRole)
            return false;
        m_checked[i.row()] = v.toInt() == Qt::Checked;
        // Without this signal the views would go on showing the old check mark.
        emit dataChanged(i, i, {Qt::CheckStateRole});
        return true;
    }
    // ItemIsUserCheckable is what lets a click on the box reach setData().
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        return i.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
    }

private:
    QStringList m_texts;
    // Runs parallel to m_texts, one flag per row; setEntries() is the only place that changes
    // either size.
    QVector<bool> m_checked;
};

namespace {
const QString kUnreadable = QStringLiteral("Não foi possível ler a configuração das etiquetas.");

// A typed "," or "." is the decimal separator, whatever the keyboard.
class DecimalBox : public QDoubleSpinBox {
public:
    // The box holds two decimals, so a stored length with more is rounded when it is loaded, and
    // the rounded value is what a later save writes. Negative values can be entered here;
    // printProblem() judges the geometry when a sheet is printed.
    explicit DecimalBox(QWidget *parent = nullptr) : QDoubleSpinBox(parent)
    {
        setDecimals(2);
        setRange(-999, 9999);
        setButtonSymbols(QAbstractSpinBox::NoButtons);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Compares the text and not the key code, so the numeric keypad's separator is covered
        // too.
        if (e->text() == QLatin1String(",") || e->text() == QLatin1String(".")) {
            const QString sep = locale().decimalPoint();
            // The base class accepts only the separator of its locale, so the key is replayed as
            // that one. With a decimal comma, typing "1.5" arrives as "1,5".
            QKeyEvent mapped(e->type(), sep == QLatin1String(",") ? Qt::Key_Comma : Qt::Key_Period, e->modifiers(), sep);
            QDoubleSpinBox::keyPressEvent(&mapped);
            return;
        }
        QDoubleSpinBox::keyPressEvent(e);
    }
};

QSpinBox *intBox(QWidget *parent)
{
    auto *b = new QSpinBox(parent);
    b->setRange(-999, 9999);
    b->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return b;
}

// Turns a check box back into the stored flag, changing the text only when its meaning changes. An
// empty flag that stays checked remains empty; unchecking it gives "N", and checking a stored "N"
// gives "S".
QString keepOrSet(const QString &stored, bool checked)
{
    // Must follow the same rule as Geometry::showCode() and showName(), or an untouched box would
    // rewrite the flag.
    const bool storedShows = stored.trimmed().toUpper() != QLatin1String("N");
    if (storedShows == checked)
        return stored;
    return checked ? QStringLiteral("S") : QStringLiteral("N");
}

// The prepared report is a local of this function and is destroyed as soon as showPreview()
// returns.
void showSheet(report::Report r, QWidget *parent)
{
    report::PreparedReport prepared(std::move(r));
    report::showPreview(prepared, parent);
}

// The stored geometry a sheet prints with; false after a message when it cannot be
// read or printed. onceRead runs between the two checks.
bool printable(QSqlDatabase db, Geometry *g, const std::function<void()> &onceRead = {})
{
    QString error;
    if (!readGeometry(db, g, &error)) {
        tav::errorWithDetail(kUnreadable, error);
        return false;
    }
    // The callback is skipped when reading failed, but it has run by the time a printing problem
    // is reported.
    if (onceRead)
        onceRead();
    const QString problem = printProblem(*g);
    if (!problem.isEmpty()) {
        tav::warn(problem);
        return false;
    }
    return true;
}

QPushButton *named(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The parts both windows are built of, top to bottom: heading, the kind box beside the
// form, the list beside its side panel, the geometry panel, the buttons.
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *h = new QLabel(text, parent);
    QFont f = h->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 3);
    h->setFont(f);
    return h;
}

// buttons must have room for one pointer per caption. The caption order fixes the button indexes,
// which the windows cast straight to their kind enum.
QGroupBox *kindBox(const QString &title, const QStringList &captions, QRadioButton **buttons, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QStringLiteral("RadioGroup1"));
    auto *l = new QVBoxLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        buttons[i] = new QRadioButton(captions.at(i), box);
        l->addWidget(buttons[i]);
    }
    // Checked before the windows connect to toggled, so this first choice triggers none of their
    // handlers.
    buttons[0]->setChecked(true);
    return box;
}

// The checked one of the n kind buttons; the first when none is.
int checkedKind(QRadioButton *const *buttons, int n)
{
    for (int i = 0; i < n; ++i)
        if (buttons[i]->isChecked())
            return i;
    return 0;
}

// "Código" with its search button beside it.
QLineEdit *codeEdit(QWidget *parent, QPushButton **search)
{
    auto *code = new QLineEdit(parent);
    code->setObjectName(QStringLiteral("Edit1"));
    // Eight characters is also the width the item codes are padded to.
    code->setMaxLength(8);
    *search = named(QStringLiteral("..."), "SpeedButton2", parent);
    (*search)->setToolTip(QStringLiteral("Pesquisar"));
    grid::fitSmallButton(*search);
    return code;
}

QHBoxLayout *codeRow(QLineEdit *code, QPushButton *search)
{
    auto *row = new QHBoxLayout;
    row->addWidget(code);
    row->addWidget(search);
    return row;
}

// Single selection keeps currentIndex() matched to the one highlighted row, which the delete
// buttons act on. In both windows column 2 is the name, so that is the one stretched.
QTableView *listGrid(RowsModel *model, const char *name, QWidget *parent)
{
    auto *g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    grid::apply(g, {.stretchColumn = 2});
    return g;
}

// A hidden panel over a check list; its buttons go in `row` below the list.
QGroupBox *checkPanel(const QString &title, const char *name, CheckListModel *model, QListView **list, QHBoxLayout **row,
                      QWidget *parent)
{
    // The list and the button row are handed back through out parameters, because the caller still
    // has to fill the row and tune the list. Buttons added later need the returned box as parent,
    // so that they hide along with it.
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    *list = new QListView(box);
    (*list)->setModel(model);
    auto *l = new QVBoxLayout(box);
    l->addWidget(*list, 1);
    *row = new QHBoxLayout;
    l->addLayout(*row);
    // Hidden explicitly, as otherwise a child widget appears together with its window.
    box->hide();
    return box;
}

QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons, QPushButton *close)
{
    auto *row = new QHBoxLayout;
    for (QPushButton *b : buttons)
        row->addWidget(b);
    row->addStretch();
    row->addWidget(close);
    return row;
}

// Gives w its main layout, so it can run only once per window. A hidden side or geometry panel
// takes up no room, which leaves the list the full width until a panel is shown.
void arrange(QDialog *w, QLabel *title, QGroupBox *kinds, QLayout *form, QTableView *list, QGroupBox *side,
             GeometryPanel *config, QLayout *buttons)
{
    auto *top = new QHBoxLayout;
    top->addWidget(kinds);
    top->addLayout(form, 1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(list, 1);
    middle->addWidget(side, 1);
    auto *main = new QVBoxLayout(w);
    main->addWidget(title);
    main->addLayout(top);
    main->addLayout(middle, 1);
    main->addWidget(config);
    main->addLayout(buttons);
}
} // namespace

// ---------------------------------------------------------------- GeometryPanel

GeometryPanel::GeometryPanel(bool tabSkipsDerived, QWidget *parent) : QGroupBox(QStringLiteral("Configurações"), parent)
{
    setObjectName(QStringLiteral("PnConfigura"));
    m_pWidht = intBox(this);
    m_pHeight = intBox(this);
    m_colCount = intBox(this);
    m_etqLinhas = intBox(this);
    m_height = new DecimalBox(this);
    m_width = new DecimalBox(this);
    m_colSpacing = new DecimalBox(this);
    m_linSpacing = new DecimalBox(this);
    m_pTop = new DecimalBox(this);
    m_pLeft = new DecimalBox(this);
    m_pRight = new DecimalBox(this);
    m_pBottom = new DecimalBox(this);
    m_codi = new QCheckBox(QStringLiteral("Código na barra"), this);
    m_nome = new QCheckBox(QStringLiteral("Nome na etiqueta"), this);
    m_padrao = new QPushButton(QStringLiteral("Padrão"), this);
    m_fecha = new QPushButton(QStringLiteral("Fecha"), this);
    // Click focus takes the width, row count, right and bottom margins out of the Tab order while
    // the mouse can still reach them.
    if (tabSkipsDerived)
        for (QWidget *w : {static_cast<QWidget *>(m_width), static_cast<QWidget *>(m_etqLinhas),
                           static_cast<QWidget *>(m_pRight), static_cast<QWidget *>(m_pBottom)})
            w->setFocusPolicy(Qt::ClickFocus);

    // Adding a row moves the field from the panel into the group box, which then owns it. The
    // captions pass through fromUtf8() because some hold non-ASCII characters such as "Nº".
    auto group = [this](const QString &title, std::initializer_list<std::pair<const char *, QWidget *>> rows) {
        auto *g = new QGroupBox(title, this);
        auto *f = new QFormLayout(g);
        for (const auto &[caption, w] : rows)
            f->addRow(QString::fromUtf8(caption), w);
        return g;
    };
    auto *grid = new QGridLayout(this);
    grid->addWidget(group(QStringLiteral("Papel (em mm)"), {{"Largura", m_pWidht}, {"Altura", m_pHeight}}), 0, 0);
    grid->addWidget(group(QStringLiteral("Etiqueta"), {{"Nº colunas", m_colCount},
                                                       {"Altura (mm)", m_height},
                                                       {"Largura(mm)", m_width},
                                                       {"Nº linhas", m_etqLinhas}}),
                    0, 1, 2, 1);
    grid->addWidget(group(QStringLiteral("Espaçamentos (em mm)"), {{"Colunas", m_colSpacing}, {"Linhas", m_linSpacing}}),
                    1, 0);
    grid->addWidget(group(QStringLiteral("Margens (em mm)"), {{"Topo", m_pTop},
                                                              {"Esquerda", m_pLeft},
                                                              {"Direita", m_pRight},
                                                              {"Rodapé", m_pBottom}}),
                    0, 2, 2, 1);
    auto *checks = new QHBoxLayout;
    checks->addWidget(m_codi);
    checks->addWidget(m_nome);
    checks->addStretch();
    checks->addWidget(m_padrao);
    checks->addWidget(m_fecha);
    grid->addLayout(checks, 2, 0, 1, 3);
}

// Fills the fields without saving anything. Values outside a box's range are clamped by the spin
// box, so what geometryValues() returns can differ from what was passed in.
void GeometryPanel::setGeometryValues(const Geometry &g)
{
    m_pWidht->setValue(g.pWidht);
    m_pHeight->setValue(g.pHeight);
    m_colCount->setValue(g.colCount);
    m_etqLinhas->setValue(g.etqLinhas);
    m_height->setValue(g.height);
    m_width->setValue(g.width);
    m_colSpacing->setValue(g.colSpacing);
    m_linSpacing->setValue(g.linSpacing);
    m_pTop->setValue(g.pTop);
    m_pLeft->setValue(g.pLeft);
    m_pRight->setValue(g.pRight);
    m_pBottom->setValue(g.pBottom);
    // The raw flags are kept beside the check boxes, because a box cannot tell an empty flag from
    // "S".
    m_codiOther = g.imprimeCodi;
    m_nomeOther = g.imprimeNome;
    m_codi->setChecked(g.showCode());
    m_nome->setChecked(g.showName());
}

Geometry GeometryPanel::geometryValues() const
{
    Geometry g;
    g.pWidht = m_pWidht->value();
    g.pHeight = m_pHeight->value();
    g.colCount = m_colCount->value();
    g.etqLinhas = m_etqLinhas->value();
    g.height = m_height->value();
    g.width = m_width->value();
    g.colSpacing = m_colSpacing->value();
    g.linSpacing = m_linSpacing->value();
    g.pTop = m_pTop->value();
    g.pLeft = m_pLeft->value();
    g.pRight = m_pRight->value();
    g.pBottom = m_pBottom->value();
    g.imprimeCodi = keepOrSet(m_codiOther, m_codi->isChecked());
    g.imprimeNome = keepOrSet(m_nomeOther, m_nome->isChecked());
    return g;
}

// When the read fails a message is shown and the fields keep what they had.
bool GeometryPanel::load(QSqlDatabase db)
{
    Geometry g;
    QString error;
    if (!readGeometry(db, &g, &error)) {
        tav::errorWithDetail(kUnreadable, error);
        return false;
    }
    setGeometryValues(g);
    return true;
}

// Shown only after a successful load: closing the panel saves its fields, and unloaded ones would
// overwrite the stored geometry.
void GeometryPanel::open(QSqlDatabase db)
{
    if (load(db))
        show();
}

// Hides even when saving failed. The typed values are then lost from view, as the next open()
// loads the stored ones again.
void GeometryPanel::saveAndHide(QSqlDatabase db)
{
    save(db);
    hide();
}

// Writes the standard at once, without waiting for the panel to be closed. The standards leave
// both print flags empty, so the two boxes become checked and the flags are stored as NULL.
void GeometryPanel::reset(QSqlDatabase db, const Geometry &g)
{
    setGeometryValues(g);
    save(db);
}

// Stores whatever the fields hold without asking printProblem(), which is consulted only when
// printing. A refused write is reported, not returned, so callers carry on either way.
void GeometryPanel::save(QSqlDatabase db)
{
    QString error;
    if (!labels::saveGeometry(db, geometryValues(), &error))
        tav::errorWithDetail(QStringLiteral("A configuração das etiquetas não foi gravada."), error);
}

// ---------------------------------------------------------------- BarcodeLabelsWindow

BarcodeLabelsWindow::BarcodeLabelsWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(std::move(db))
{
    setObjectName(QStringLiteral("TForm97"));
    setWindowTitle(QStringLiteral("Impressão de código de barras"));
    auto *title = heading(QStringLiteral("Impressão de etiquetas"), this);
    // The captions must stay in the order of LabelKind, since kind() casts the button index to it.
    auto *tipo = kindBox(QStringLiteral("Tipo"),
                         {QStringLiteral("Ferramenta"), QStringLiteral("EPI"), QStringLiteral("Itens diversos"),
                          QStringLiteral("Empregados"), QStringLiteral("Avulsa")},
                         m_kinds, this);

    QPushButton *busca = nullptr;
    m_codigo = codeEdit(this, &busca);
    m_nome = new QLineEdit(this);
    m_nome->setObjectName(QStringLiteral("Edit2"));
    m_nome->setMaxLength(50);
    // The name comes from the registry; it becomes editable for "Avulsa" only, where the user
    // supplies the text.
    m_nome->setReadOnly(true);
    m_quantidade = new QSpinBox(this);
    m_quantidade->setObjectName(QStringLiteral("XNumEdit1"));
    m_quantidade->setRange(0, 9999);
    m_quantidade->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_adiciona = named(QStringLiteral("Adiciona"), "sButton1", this);
    // Stays off until a code has been found and the quantity is above zero.
    m_adiciona->setEnabled(false);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Código/Matrícula"), this), 0, 0);
    form->addLayout(codeRow(m_codigo, busca), 1, 0);
    form->addWidget(new QLabel(QStringLiteral("Descrição/Nome"), this), 0, 1);
    form->addWidget(m_nome, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Quantidade"), this), 0, 2);
    form->addWidget(m_quantidade, 1, 2);
    form->addWidget(m_adiciona, 1, 3);
    form->setColumnStretch(1, 1);
    form->setRowStretch(2, 1); // the fields stay at the top beside the taller kind box

    m_model = new RowsModel({QStringLiteral("Tipo"), QStringLiteral("Código"), QStringLiteral("Nome")}, this);
    m_grid = listGrid(m_model, "SMDBGrid2", this);

    auto *exclui = named(QStringLiteral("Exclui selecionado"), "sButton3", this);
    auto *limpar = named(QStringLiteral("Limpar"), "sButton4", this);
    auto *multiplas = named(QStringLiteral("Múltiplas"), "sButton10", this);
    auto *configura = named(QStringLiteral("Configura"), "sButton5", this);
    auto *imprimir = named(QStringLiteral("Imprimir"), "sButton6", this);
    auto *fecha = named(QStringLiteral("Fecha"), "sButton2", this);
    QLayout *buttons = buttonRow({exclui, limpar, multiplas, configura, imprimir}, fecha);

    m_multiModel = new CheckListModel(this);
    QHBoxLayout *mb = nullptr;
    m_multi = checkPanel(QStringLiteral("Seleção múltipla"), "PnMultiplas", m_multiModel, &m_multiList, &mb, this);
    // The list can hold every employee; uniform sizes spare the view from measuring each row.
    m_multiList->setUniformItemSizes(true);
    m_multiQtd = new QSpinBox(m_multi);
    m_multiQtd->setObjectName(QStringLiteral("XNumEdit2"));
    m_multiQtd->setRange(0, 9999);
    m_multiQtd->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto *multiAdd = named(QStringLiteral("Adiciona"), "sButton11", m_multi);
    auto *multiClose = named(QStringLiteral("Fecha"), "sButton9", m_multi);
    mb->addWidget(new QLabel(QStringLiteral("Quantidade"), m_multi));
    mb->addWidget(m_multiQtd);
    mb->addStretch();
    mb->addWidget(multiAdd);
    mb->addWidget(multiClose);

    // Tab passes over the derived fields in this window; the asset-tag window leaves them in the
    // Tab order.
    m_config = new GeometryPanel(true, this);
    m_config->hide();
    arrange(this, title, tipo, form, m_grid, m_multi, m_config, buttons);
    resize(860, 660);

    connect(busca, &QPushButton::clicked, this, &BarcodeLabelsWindow::search);
    connect(m_adiciona, &QPushButton::clicked, this, &BarcodeLabelsWindow::add);
    connect(exclui, &QPushButton::clicked, this, &BarcodeLabelsWindow::removeSelected);
    connect(limpar, &QPushButton::clicked, this, &BarcodeLabelsWindow::clearAll);
    connect(multiplas, &QPushButton::clicked, this, &BarcodeLabelsWindow::openMultiple);
    connect(multiAdd, &QPushButton::clicked, this, &BarcodeLabelsWindow::addMultiple);
    connect(multiClose, &QPushButton::clicked, m_multi, &QWidget::hide);
    connect(configura, &QPushButton::clicked, this, &BarcodeLabelsWindow::openConfiguration);
    connect(m_config->closeButton(), &QPushButton::clicked, this, &BarcodeLabelsWindow::closeConfiguration);
    connect(m_config->standardButton(), &QPushButton::clicked, this, &BarcodeLabelsWindow::standard);
    connect(imprimir, &QPushButton::clicked, this, &BarcodeLabelsWindow::print);
    connect(fecha, &QPushButton::clicked, this, &QDialog::close);
    // The lambda drops the signal's value, as updateAddButton() reads the box itself.
    connect(m_quantidade, &QSpinBox::valueChanged, this, [this] { updateAddButton(); });
    // The look-up runs on leaving the field, not on each keystroke. Entering the field clears the
    // name, so an old one does not stand beside a code being retyped.
    helpers::onFieldExit(m_codigo, [this] { lookUpCode(); });
    helpers::onFieldEnter(m_codigo, [this] { m_nome->clear(); });
    // Changing the kind fires toggled twice, for the button that goes off and the one that goes
    // on; only the second is handled.
    for (int i = 0; i < 5; ++i)
        connect(m_kinds[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                m_nome->setReadOnly(kind() != LabelKind::Avulsa);
        });

    fillDefaults(m_db); // an old parameter row gets the sheet's defaults; a failure leaves them unset
    refresh();
}

QAbstractListModel *BarcodeLabelsWindow::multipleModel() const { return m_multiModel; }

// The button index is the enum value: the fourth button, index 3, is Empregados.
LabelKind BarcodeLabelsWindow::kind() const { return LabelKind(checkedKind(m_kinds, 5)); }

// Reads the queue again and rebuilds the grid from it, so that grid row i is m_queue[i];
// removeSelected() depends on that. After a failed read both are empty and a message has been
// shown.
void BarcodeLabelsWindow::refresh()
{
    QString error;
    m_queue = queue(m_db, &error);
    if (!error.isEmpty())
        tav::error(QStringLiteral("Não foi possível ler a fila de etiquetas."), error);
    QVector<QVector<QVariant>> rows;
    rows.reserve(m_queue.size());
    for (const Label &l : m_queue)
        rows.push_back({l.tipo, l.codigo, l.nome});
    m_model->setRows(std::move(rows));
}

// Called after a successful look-up and on each change of the quantity, since either may be the
// last condition to be met.
void BarcodeLabelsWindow::updateAddButton()
{
    m_adiciona->setEnabled(m_codigoEncontrado && m_quantidade->value() > 0);
}

void BarcodeLabelsWindow::lookUpCode()
{
    // Cleared first, so that every early return leaves the code counted as not found.
    m_codigoEncontrado = false;
    const QString typed = m_codigo->text();
    // A code of exactly one blank is not looked up.
    if (typed == QLatin1String(" "))
        return;
    session().CodigoItemAtual = typed;
    const LabelKind k = kind();
    m_nome->setReadOnly(k != LabelKind::Avulsa);
    const Lookup r = lookUp(m_db, k, typed);
    // Item codes go back into the box padded, "12" as "00000012", because add() queues the text of
    // the box. Employee numbers and free text stay as typed.
    if (k != LabelKind::Empregados && k != LabelKind::Avulsa)
        m_codigo->setText(r.code);
    // The message comes first, then both fields and the button are reset so that nothing of the
    // missing code can be added.
    if (!r.found) {
        tav::info(r.message);
        m_codigo->clear();
        m_nome->clear();
        m_adiciona->setEnabled(false);
        return;
    }
    m_nome->setText(r.name);
    m_codigoEncontrado = true;
    updateAddButton();
}

// Runs the picker and then the same look-up as typing a code, so name, found flag and button are
// set in one place. The session carries the kind and code to the picker and the choice back.
void BarcodeLabelsWindow::search()
{
    const LabelKind k = kind();
    // Set before the early return, so the session holds the kind even when no picker opens.
    session().TipoItemAtual = listTipo(k);
    if (k == LabelKind::Avulsa || m_codigo->text() == QLatin1String(" "))
        return;
    const QString padded = m_codigo->text().trimmed().rightJustified(8, QLatin1Char('0'));
    // Stored before the picker opens, so if nothing new is put in the session the code already in
    // the box is looked up again.
    session().CodigoItemAtual = padded;
    m_codigo->setText(padded);
    // The employee picker answers through MatriculaAtual, so its choice is copied to
    // CodigoItemAtual, which the common path below reads. The copy is made only when the picker
    // reports a choice.
    if (k == LabelKind::Empregados) {
        session().MatriculaAtual = padded;
        if (pickers::chooseEmployee(m_db, this))
            session().CodigoItemAtual = session().MatriculaAtual;
    } else {
        pickers::chooseItem(m_db, session().TipoItemAtual, padded, false, this);
    }
    m_codigo->setText(session().CodigoItemAtual);
    lookUpCode();
}

// Queues the code and name as they stand in the boxes. The fields are emptied after a failed
// insert too, once the message has been shown.
void BarcodeLabelsWindow::add()
{
    if (m_quantidade->value() == 0) {
        tav::info(QStringLiteral("Quantidade não indicada"));
        return;
    }
    QString error;
    if (!addCopies(m_db, {0, queueTipo(kind()), m_codigo->text(), m_nome->text()}, m_quantidade->value(), &error))
        tav::errorWithDetail(QStringLiteral("As etiquetas não foram incluídas."), error);
    m_codigo->clear();
    m_nome->clear();
    // Triggers updateAddButton() through valueChanged while the found flag is still set; with a
    // quantity of zero the button goes off regardless.
    m_quantidade->setValue(0);
    m_codigoEncontrado = false;
    m_adiciona->setEnabled(false);
    refresh();
}

// Lists the registry of the checked kind. After a failed read the panel still opens, with an empty
// list.
void BarcodeLabelsWindow::openMultiple()
{
    // Hides the geometry panel without saving, so edits in it are dropped.
    m_config->hide();
    QString error;
    const QVector<Label> entries = selectable(m_db, kind(), &error);
    if (!error.isEmpty())
        tav::errorWithDetail(QStringLiteral("Não foi possível montar a lista."), error);
    QStringList texts;
    texts.reserve(entries.size());
    for (const Label &e : entries)
        texts << e.codigo + QLatin1Char(' ') + e.nome;
    m_multiModel->setEntries(std::move(texts));
    // Kept in the same order as the texts just given to the model, because addMultiple() uses the
    // checked rows as indexes into it.
    m_multiEntries = entries;
    m_multi->show();
}

void BarcodeLabelsWindow::addMultiple()
{
    if (m_multiQtd->value() == 0) {
        tav::info(QStringLiteral("Quantidade não indicada"));
        return;
    }
    QVector<Label> chosen;
    // Each entry keeps the type it was listed with, so changing the kind while the panel is open
    // does not alter what is queued.
    for (int row : m_multiModel->checkedRows())
        chosen << m_multiEntries.at(row);
    QString error;
    // With nothing checked addMany() succeeds without inserting, and the panel simply closes.
    if (!addMany(m_db, chosen, m_multiQtd->value(), &error))
        tav::errorWithDetail(QStringLiteral("As etiquetas não foram incluídas."), error);
    m_multi->hide();
    refresh();
}

// Deletes by code and type, not by row: with three copies of a label queued, selecting one of them
// removes all three.
void BarcodeLabelsWindow::removeSelected()
{
    m_config->hide();
    const QModelIndex cur = m_grid->currentIndex();
    // A view may have no current row, and an index past the end of m_queue must not be used.
    if (!cur.isValid() || cur.row() >= m_queue.size())
        return;
    const Label l = m_queue.at(cur.row());
    if (!tav::ask(QStringLiteral("Deseja realmente excluir o item ") + l.nome + QStringLiteral(" ?")))
        return;
    QString error;
    // Only a negative result is an error. Zero means no such row was left, for instance because
    // another workstation removed it, and the refresh then shows that.
    if (removeLabel(m_db, l.codigo, l.tipo, &error) < 0)
        tav::errorWithDetail(QStringLiteral("A etiqueta não foi excluída."), error);
    refresh();
}

// Empties the table at once, without a question, and so for every workstation.
void BarcodeLabelsWindow::clearAll()
{
    m_config->hide();
    QString error;
    if (!clearQueue(m_db, &error))
        tav::errorWithDetail(QStringLiteral("A fila de etiquetas não foi esvaziada."), error);
    refresh();
}

void BarcodeLabelsWindow::openConfiguration() { m_config->open(m_db); }

void BarcodeLabelsWindow::closeConfiguration() { m_config->saveAndHide(m_db); }

// Also stores the derived values: width 40.7, 15 rows, right margin 5.2 and bottom margin 9.95.
void BarcodeLabelsWindow::standard() { m_config->reset(m_db, standardForLabels()); }

void BarcodeLabelsWindow::print()
{
    // What the panel holds unsaved is dropped: the sheet prints the stored geometry.
    Geometry g;
    // The panel is hidden between the read and the check, so it stays open when the geometry
    // cannot be read but is gone before a printing problem is reported.
    if (!printable(m_db, &g, [this] { m_config->hide(); }))
        return;
    // Brings in labels queued elsewhere since the last refresh, so that sheet and grid show the
    // same rows. Printing does not remove them from the queue.
    refresh();
    showSheet(labelSheet(g, m_queue), this);
}

// ---------------------------------------------------------------- AssetTagsWindow

AssetTagsWindow::AssetTagsWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(std::move(db))
{
    setObjectName(QStringLiteral("TForm145"));
    setWindowTitle(QStringLiteral("Impressão de etiquetas - Patrimônio"));
    auto *title = heading(QStringLiteral("Impressão de etiquetas - Patrimônio"), this);
    // These captions follow the order of TagKind, which begins with EPI, unlike LabelKind in the
    // other window.
    auto *tipo = kindBox(QStringLiteral("Tipo do item"),
                         {QStringLiteral("EPIs"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")}, m_kinds,
                         this);

    QPushButton *busca = nullptr;
    m_codigo = codeEdit(this, &busca);
    m_nomeItem = new QLabel(this);
    m_nomeItem->setObjectName(QStringLiteral("Label3"));
    // A plain text field, so it can hold something that is no number; readQuantity() and
    // openSelection() both deal with that.
    m_quantidade = new QLineEdit(QStringLiteral("1"), this);
    m_quantidade->setObjectName(QStringLiteral("Edit2"));
    m_quantidade->setMaxLength(5);
    auto *seleciona = named(QStringLiteral("Selecionar Patrimônio"), "SpeedButton1", this);
    m_soNumeros = new QCheckBox(QStringLiteral("Na impressão suprimir caracteres não numéricos"), this);
    m_soNumeros->setObjectName(QStringLiteral("CheckBox1"));
    m_soNumeros->setChecked(true);
    auto *nota = new QLabel(QStringLiteral("Leitores de código de barras normalmente conseguem ler até 10 caracteres "
                                           "numéricos"),
                            this);
    nota->setWordWrap(true);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Código"), this), 0, 0);
    form->addLayout(codeRow(m_codigo, busca), 1, 0);
    form->addWidget(m_nomeItem, 1, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Qtdade etiqueta"), this), 2, 0);
    form->addWidget(m_quantidade, 3, 0);
    form->addWidget(seleciona, 3, 1);
    form->addWidget(nota, 4, 0, 1, 3);
    form->addWidget(m_soNumeros, 5, 0, 1, 3);
    form->setColumnStretch(2, 1);

    m_model = new RowsModel({QStringLiteral("Código"), QStringLiteral("Patrimônio"), QStringLiteral("Nome")}, this);
    m_grid = listGrid(m_model, "DBGrid1", this);

    m_selecaoModel = new CheckListModel(this);
    QHBoxLayout *sb = nullptr;
    m_selecao = checkPanel(QStringLiteral("Seleção de Patrimônios"), "PnSeleciona", m_selecaoModel, &m_selecaoList, &sb, this);
    m_selecaoList->setViewMode(QListView::ListMode);
    m_selecaoList->setFlow(QListView::TopToBottom);
    m_selecaoList->setWrapping(true); // two columns when the list is long
    m_selecaoList->setResizeMode(QListView::Adjust);
    auto *marca = named(QStringLiteral("Marca/Desmarca"), "SpeedButton3", m_selecao);
    auto *grava = named(QStringLiteral("Grava"), "sButton5", m_selecao);
    auto *fechaSel = named(QStringLiteral("Fecha"), "sButton4", m_selecao);
    sb->addWidget(marca);
    sb->addStretch();
    sb->addWidget(grava);
    sb->addWidget(fechaSel);

    m_config = new GeometryPanel(false, this);
    m_config->hide();

    auto *nova = named(QStringLiteral("Nova"), "sButton3", this);
    auto *imprime = named(QStringLiteral("Imprime Etiqueta"), "sButton2", this);
    auto *exclui = named(QStringLiteral("Excluir selecionada"), "sButton7", this);
    auto *limpa = named(QStringLiteral("Limpa lista"), "sButton1", this);
    auto *configuracao = named(QStringLiteral("Configuração"), "Button3", this);
    auto *fecha = named(QStringLiteral("Fecha"), "sButton6", this);
    arrange(this, title, tipo, form, m_grid, m_selecao, m_config, buttonRow({nova, imprime, exclui, limpa, configuracao}, fecha));
    resize(860, 560);

    connect(busca, &QPushButton::clicked, this, &AssetTagsWindow::search);
    connect(seleciona, &QPushButton::clicked, this, &AssetTagsWindow::openSelection);
    connect(marca, &QPushButton::clicked, this, &AssetTagsWindow::toggleAll);
    connect(grava, &QPushButton::clicked, this, &AssetTagsWindow::saveSelection);
    connect(fechaSel, &QPushButton::clicked, m_selecao, &QWidget::hide);
    connect(nova, &QPushButton::clicked, this, &AssetTagsWindow::clearItem);
    connect(imprime, &QPushButton::clicked, this, &AssetTagsWindow::print);
    connect(exclui, &QPushButton::clicked, this, &AssetTagsWindow::removeSelected);
    connect(limpa, &QPushButton::clicked, this, &AssetTagsWindow::clearList);
    connect(configuracao, &QPushButton::clicked, this, &AssetTagsWindow::openConfiguration);
    connect(m_config->closeButton(), &QPushButton::clicked, this, &AssetTagsWindow::closeConfiguration);
    connect(m_config->standardButton(), &QPushButton::clicked, this, &AssetTagsWindow::standard);
    connect(fecha, &QPushButton::clicked, this, &QDialog::close);
    // A code belongs to one kind's registry, so choosing another kind clears the item.
    for (int i = 0; i < 3; ++i)
        connect(m_kinds[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                clearItem();
        });
    // Entering the field empties it, so merely passing through leaves it empty; the test keeps
    // that from raising a "not found" message.
    helpers::onFieldExit(m_codigo, [this] {
        if (!m_codigo->text().isEmpty())
            lookUpCode();
    });
    helpers::onFieldEnter(m_codigo, [this] { clearItem(); });
    helpers::onFieldExit(m_quantidade, [this] { readQuantity(); });

    fillDefaults(m_db); // an old parameter row gets the sheet's defaults; a failure leaves them unset
    refresh();
}

QAbstractListModel *AssetTagsWindow::selectionModel() const { return m_selecaoModel; }

TagKind AssetTagsWindow::kind() const { return TagKind(checkedKind(m_kinds, 3)); }

// Shows the tags in the list's own order, so a grid row is also the index removeAt() expects.
void AssetTagsWindow::refresh()
{
    QVector<QVector<QVariant>> rows;
    rows.reserve(m_tags.size());
    for (const Tag &t : m_tags.tags())
        rows.push_back({t.codigo, t.patrimonio, t.nome});
    m_model->setRows(std::move(rows));
}

// An empty m_codigoAtual means that no item has been found, and openSelection() then refuses to
// open the list. The quantity is not touched.
void AssetTagsWindow::clearItem()
{
    m_codigo->clear();
    m_nomeItem->clear();
    m_codigoAtual.clear();
    m_nomeAtual.clear();
}

// Puts the padded code into the box and the session before it is known to exist. Only a found item
// sets m_codigoAtual and m_nomeAtual, the pair the tags are made from.
void AssetTagsWindow::lookUpCode()
{
    const TagKind k = kind();
    const ItemLookup r = lookUpItem(m_db, k, m_codigo->text());
    session().CodigoItemAtual = r.code;
    m_codigo->setText(r.code);
    if (!r.found) {
        tav::info(missingTypedMessage(k));
        clearItem();
        return;
    }
    m_codigoAtual = r.code;
    m_nomeAtual = r.name;
    m_nomeItem->setText(r.name);
}

// Looks the picked code up twice: first to give the message meant for picked codes, then through
// lookUpCode() to fill the fields. If the picker puts nothing new in the session, the typed code
// is what gets checked.
void AssetTagsWindow::search()
{
    const TagKind k = kind();
    session().TipoItemAtual = pickerTipo(k);
    session().CodigoItemAtual = m_codigo->text();
    pickers::chooseItem(m_db, session().TipoItemAtual, m_codigo->text(), false, this);
    const ItemLookup r = lookUpItem(m_db, k, session().CodigoItemAtual);
    if (!r.found) {
        tav::info(missingPickedMessage(k));
        clearItem();
        return;
    }
    m_codigo->setText(r.code);
    lookUpCode();
}

// Blanks around the number are ignored, so " 3 " gives 3. Text that is no whole number is reported
// and replaced by 1, in the box as well.
void AssetTagsWindow::readQuantity()
{
    bool ok = false;
    const int n = m_quantidade->text().trimmed().toInt(&ok);
    if (!ok) {
        tav::info(QStringLiteral("Quantidade inválida!"));
        m_quantidade->setText(QStringLiteral("1"));
        m_quantidadeEtiquetas = 1;
        return;
    }
    m_quantidadeEtiquetas = n;
}

void AssetTagsWindow::openSelection()
{
    if (m_codigo->text().isEmpty()) {
        tav::info(QStringLiteral("Código não informado"));
        return;
    }
    if (m_quantidade->text().isEmpty()) {
        tav::info(QStringLiteral("Quantidade deve ter um valor"));
        return;
    }
    // Read again without a message: text that is no number counts as 1 here, and the box keeps it.
    bool ok = false;
    const int n = m_quantidade->text().trimmed().toInt(&ok);
    m_quantidadeEtiquetas = ok ? n : 1;
    // Reached when the box holds a code that no look-up has confirmed.
    if (m_codigoAtual.isEmpty()) {
        tav::info(QStringLiteral("Código deve ter um valor"));
        return;
    }
    // A failed read arrives as an empty list too, so the panel opens without entries in either
    // case.
    m_selecaoModel->setEntries(assetNumbers(m_db, kind(), m_codigoAtual));
    m_selecao->show();
    m_selecao->raise();
}

void AssetTagsWindow::toggleAll() { m_selecaoModel->invertAll(); }

// Makes tags from the checked asset numbers, with the item and quantity held in the members and
// not the current text of the boxes. The digits-only choice is applied now, so "PAT-0012/A" enters
// the list as "0012" and changing the box later leaves existing tags alone.
void AssetTagsWindow::saveSelection()
{
    QStringList chosen;
    // The display text of a row is the asset number itself, so no parallel list is needed here.
    for (int row : m_selecaoModel->checkedRows())
        chosen << m_selecaoModel->index(row).data().toString();
    m_tags.add(m_codigoAtual, chosen, m_nomeAtual, m_quantidadeEtiquetas, m_soNumeros->isChecked());
    m_selecao->hide();
    refresh();
}

// Takes out the one selected tag; other copies of the same asset number stay, unlike in the
// barcode window.
void AssetTagsWindow::removeSelected()
{
    if (m_tags.size() == 0)
        return;
    const QModelIndex cur = m_grid->currentIndex();
    if (!cur.isValid())
        return;
    if (!tav::ask(QStringLiteral("Deseja realmente excluir a selecionada ?")))
        return;
    m_tags.removeAt(cur.row());
    refresh();
}

// Only the list in this window is emptied; no table is touched.
void AssetTagsWindow::clearList()
{
    if (!tav::ask(QStringLiteral("Deseja realmente limpar a lista de etiquetas ?")))
        return;
    m_tags.clear();
    refresh();
}

void AssetTagsWindow::openConfiguration() { m_config->open(m_db); }

void AssetTagsWindow::closeConfiguration() { m_config->saveAndHide(m_db); }

void AssetTagsWindow::standard() { m_config->reset(m_db, standardForTags()); }

// Prints the tags in grid order with the stored geometry. An open geometry panel stays open, and
// its unsaved values do not count.
void AssetTagsWindow::print()
{
    m_selecao->hide();
    Geometry g;
    if (printable(m_db, &g))
        showSheet(tagSheet(g, m_tags.tags()), this);
}

// Both factories keep their own copy of the connection function and call it each time a window is
// created, so the database is not needed at registration.
void registerLabelWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // An empty function is replaced by one that returns Qt's default connection.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm97"), WindowMode::Modal,
                 [connection](QWidget *p) { return new BarcodeLabelsWindow(connection(), p); });
    registry.add(QStringLiteral("TForm145"), WindowMode::Modal,
                 [connection](QWidget *p) { return new AssetTagsWindow(connection(), p); });
}

} // namespace tav::labels
