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
    void setEntries(QStringList texts)
    {
        beginResetModel();
        m_texts = std::move(texts);
        m_checked = QVector<bool>(m_texts.size(), false);
        endResetModel();
    }
    QVector<int> checkedRows() const
    {
        QVector<int> out;
        for (int i = 0; i < m_checked.size(); ++i)
            if (m_checked.at(i))
                out << i;
        return out;
    }
    void invertAll()
    {
        for (bool &c : m_checked)
            c = !c;
        if (!m_texts.isEmpty())
            emit dataChanged(index(0), index(int(m_texts.size()) - 1), {Qt::CheckStateRole});
    }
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
    bool setData(const QModelIndex &i, const QVariant &v, int role) override
    {
        if (!i.isValid() || role != Qt::CheckStateRole)
            return false;
        m_checked[i.row()] = v.toInt() == Qt::Checked;
        emit dataChanged(i, i, {Qt::CheckStateRole});
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        return i.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
    }

private:
    QStringList m_texts;
    QVector<bool> m_checked;
};

namespace {
// A typed "," or "." is the decimal separator, whatever the keyboard.
class DecimalBox : public QDoubleSpinBox {
public:
    explicit DecimalBox(QWidget *parent = nullptr) : QDoubleSpinBox(parent)
    {
        setDecimals(2);
        setRange(-999, 9999);
        setButtonSymbols(QAbstractSpinBox::NoButtons);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->text() == QLatin1String(",") || e->text() == QLatin1String(".")) {
            const QString sep = locale().decimalPoint();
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

QString keepOrSet(const QString &stored, bool checked)
{
    const bool storedShows = stored.trimmed().toUpper() != QLatin1String("N");
    if (storedShows == checked)
        return stored;
    return checked ? QStringLiteral("S") : QStringLiteral("N");
}

void showSheet(report::Report r, QWidget *parent)
{
    report::PreparedReport prepared(std::move(r));
    report::showPreview(prepared, parent);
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
    if (tabSkipsDerived)
        for (QWidget *w : {static_cast<QWidget *>(m_width), static_cast<QWidget *>(m_etqLinhas),
                           static_cast<QWidget *>(m_pRight), static_cast<QWidget *>(m_pBottom)})
            w->setFocusPolicy(Qt::ClickFocus);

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

bool GeometryPanel::load(QSqlDatabase db)
{
    Geometry g;
    QString error;
    if (!readGeometry(db, &g, &error)) {
        tav::errorWithDetail(QStringLiteral("Não foi possível ler a configuração das etiquetas."), error);
        return false;
    }
    setGeometryValues(g);
    return true;
}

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
    auto *heading = new QLabel(QStringLiteral("Impressão de etiquetas"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() + 3);
    heading->setFont(hf);

    auto *tipo = new QGroupBox(QStringLiteral("Tipo"), this);
    tipo->setObjectName(QStringLiteral("RadioGroup1"));
    auto *tl = new QVBoxLayout(tipo);
    const char *captions[5] = {"Ferramenta", "EPI", "Itens diversos", "Empregados", "Avulsa"};
    for (int i = 0; i < 5; ++i) {
        m_kinds[i] = new QRadioButton(QString::fromUtf8(captions[i]), tipo);
        tl->addWidget(m_kinds[i]);
    }
    m_kinds[0]->setChecked(true);

    m_codigo = new QLineEdit(this);
    m_codigo->setObjectName(QStringLiteral("Edit1"));
    m_codigo->setMaxLength(8);
    auto *busca = new QPushButton(QStringLiteral("..."), this);
    busca->setObjectName(QStringLiteral("SpeedButton2"));
    busca->setToolTip(QStringLiteral("Pesquisar"));
    grid::fitSmallButton(busca);
    m_nome = new QLineEdit(this);
    m_nome->setObjectName(QStringLiteral("Edit2"));
    m_nome->setMaxLength(50);
    m_nome->setReadOnly(true);
    m_quantidade = new QSpinBox(this);
    m_quantidade->setObjectName(QStringLiteral("XNumEdit1"));
    m_quantidade->setRange(0, 9999);
    m_quantidade->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_adiciona = new QPushButton(QStringLiteral("Adiciona"), this);
    m_adiciona->setObjectName(QStringLiteral("sButton1"));
    m_adiciona->setEnabled(false);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Código/Matrícula"), this), 0, 0);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_codigo);
    codeRow->addWidget(busca);
    form->addLayout(codeRow, 1, 0);
    form->addWidget(new QLabel(QStringLiteral("Descrição/Nome"), this), 0, 1);
    form->addWidget(m_nome, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Quantidade"), this), 0, 2);
    form->addWidget(m_quantidade, 1, 2);
    form->addWidget(m_adiciona, 1, 3);
    form->setColumnStretch(1, 1);
    form->setRowStretch(2, 1); // the fields stay at the top beside the taller kind box

    m_model = new RowsModel({QStringLiteral("Tipo"), QStringLiteral("Código"), QStringLiteral("Nome")}, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("SMDBGrid2"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid::apply(m_grid, {.stretchColumn = 2});

    auto *exclui = new QPushButton(QStringLiteral("Exclui selecionado"), this);
    exclui->setObjectName(QStringLiteral("sButton3"));
    auto *limpar = new QPushButton(QStringLiteral("Limpar"), this);
    limpar->setObjectName(QStringLiteral("sButton4"));
    auto *multiplas = new QPushButton(QStringLiteral("Múltiplas"), this);
    multiplas->setObjectName(QStringLiteral("sButton10"));
    auto *configura = new QPushButton(QStringLiteral("Configura"), this);
    configura->setObjectName(QStringLiteral("sButton5"));
    auto *imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    imprimir->setObjectName(QStringLiteral("sButton6"));
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton2"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {exclui, limpar, multiplas, configura, imprimir})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(fecha);

    m_multi = new QGroupBox(QStringLiteral("Seleção múltipla"), this);
    m_multi->setObjectName(QStringLiteral("PnMultiplas"));
    m_multiModel = new CheckListModel(this);
    m_multiList = new QListView(m_multi);
    m_multiList->setModel(m_multiModel);
    m_multiList->setUniformItemSizes(true);
    m_multiQtd = new QSpinBox(m_multi);
    m_multiQtd->setObjectName(QStringLiteral("XNumEdit2"));
    m_multiQtd->setRange(0, 9999);
    m_multiQtd->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto *multiAdd = new QPushButton(QStringLiteral("Adiciona"), m_multi);
    multiAdd->setObjectName(QStringLiteral("sButton11"));
    auto *multiClose = new QPushButton(QStringLiteral("Fecha"), m_multi);
    multiClose->setObjectName(QStringLiteral("sButton9"));
    auto *ml = new QVBoxLayout(m_multi);
    ml->addWidget(m_multiList, 1);
    auto *mb = new QHBoxLayout;
    mb->addWidget(new QLabel(QStringLiteral("Quantidade"), m_multi));
    mb->addWidget(m_multiQtd);
    mb->addStretch();
    mb->addWidget(multiAdd);
    mb->addWidget(multiClose);
    ml->addLayout(mb);
    m_multi->hide();

    m_config = new GeometryPanel(true, this);
    m_config->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(tipo);
    top->addLayout(form, 1);
    auto *main = new QVBoxLayout(this);
    main->addWidget(heading);
    main->addLayout(top);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_grid, 1);
    middle->addWidget(m_multi, 1);
    main->addLayout(middle, 1);
    main->addWidget(m_config);
    main->addLayout(buttons);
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
    connect(m_quantidade, &QSpinBox::valueChanged, this, [this] { updateAddButton(); });
    helpers::onFieldExit(m_codigo, [this] { lookUpCode(); });
    helpers::onFieldEnter(m_codigo, [this] { m_nome->clear(); });
    for (int i = 0; i < 5; ++i)
        connect(m_kinds[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                m_nome->setReadOnly(kind() != LabelKind::Avulsa);
        });

    fillDefaults(m_db); // an old parameter row gets the sheet's defaults; a failure leaves them unset
    refresh();
}

QAbstractListModel *BarcodeLabelsWindow::multipleModel() const { return m_multiModel; }

LabelKind BarcodeLabelsWindow::kind() const
{
    for (int i = 0; i < 5; ++i)
        if (m_kinds[i]->isChecked())
            return LabelKind(i);
    return LabelKind::Ferramenta;
}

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

void BarcodeLabelsWindow::updateAddButton()
{
    m_adiciona->setEnabled(m_codigoEncontrado && m_quantidade->value() > 0);
}

void BarcodeLabelsWindow::lookUpCode()
{
    m_codigoEncontrado = false;
    const QString typed = m_codigo->text();
    if (typed == QLatin1String(" "))
        return;
    session().CodigoItemAtual = typed;
    const LabelKind k = kind();
    m_nome->setReadOnly(k != LabelKind::Avulsa);
    const Lookup r = lookUp(m_db, k, typed);
    if (k != LabelKind::Empregados && k != LabelKind::Avulsa)
        m_codigo->setText(r.code);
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

void BarcodeLabelsWindow::search()
{
    const LabelKind k = kind();
    session().TipoItemAtual = listTipo(k);
    if (k == LabelKind::Avulsa || m_codigo->text() == QLatin1String(" "))
        return;
    const QString padded = m_codigo->text().trimmed().rightJustified(8, QLatin1Char('0'));
    session().CodigoItemAtual = padded;
    m_codigo->setText(padded);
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
    m_quantidade->setValue(0);
    m_codigoEncontrado = false;
    m_adiciona->setEnabled(false);
    refresh();
}

void BarcodeLabelsWindow::openMultiple()
{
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
    for (int row : m_multiModel->checkedRows())
        chosen << m_multiEntries.at(row);
    QString error;
    if (!addMany(m_db, chosen, m_multiQtd->value(), &error))
        tav::errorWithDetail(QStringLiteral("As etiquetas não foram incluídas."), error);
    m_multi->hide();
    refresh();
}

void BarcodeLabelsWindow::removeSelected()
{
    m_config->hide();
    const QModelIndex cur = m_grid->currentIndex();
    if (!cur.isValid() || cur.row() >= m_queue.size())
        return;
    const Label l = m_queue.at(cur.row());
    if (!tav::ask(QStringLiteral("Deseja realmente excluir o item ") + l.nome + QStringLiteral(" ?")))
        return;
    QString error;
    if (removeLabel(m_db, l.codigo, l.tipo, &error) < 0)
        tav::errorWithDetail(QStringLiteral("A etiqueta não foi excluída."), error);
    refresh();
}

void BarcodeLabelsWindow::clearAll()
{
    m_config->hide();
    QString error;
    if (!clearQueue(m_db, &error))
        tav::errorWithDetail(QStringLiteral("A fila de etiquetas não foi esvaziada."), error);
    refresh();
}

void BarcodeLabelsWindow::openConfiguration()
{
    if (m_config->load(m_db))
        m_config->show();
}

void BarcodeLabelsWindow::closeConfiguration()
{
    m_config->save(m_db);
    m_config->hide();
}

void BarcodeLabelsWindow::standard()
{
    m_config->setGeometryValues(standardForLabels());
    m_config->save(m_db);
}

void BarcodeLabelsWindow::print()
{
    // What the panel holds unsaved is dropped: the sheet prints the stored geometry.
    Geometry g;
    QString error;
    if (!readGeometry(m_db, &g, &error)) {
        tav::errorWithDetail(QStringLiteral("Não foi possível ler a configuração das etiquetas."), error);
        return;
    }
    m_config->hide();
    const QString problem = printProblem(g);
    if (!problem.isEmpty()) {
        tav::warn(problem);
        return;
    }
    refresh();
    showSheet(labelSheet(g, m_queue), this);
}

// ---------------------------------------------------------------- AssetTagsWindow

AssetTagsWindow::AssetTagsWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(std::move(db))
{
    setObjectName(QStringLiteral("TForm145"));
    setWindowTitle(QStringLiteral("Impressão de etiquetas - Patrimônio"));
    auto *heading = new QLabel(QStringLiteral("Impressão de etiquetas - Patrimônio"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() + 3);
    heading->setFont(hf);

    auto *tipo = new QGroupBox(QStringLiteral("Tipo do item"), this);
    tipo->setObjectName(QStringLiteral("RadioGroup1"));
    auto *tl = new QVBoxLayout(tipo);
    const char *captions[3] = {"EPIs", "Ferramentas", "Itens diversos"};
    for (int i = 0; i < 3; ++i) {
        m_kinds[i] = new QRadioButton(QString::fromUtf8(captions[i]), tipo);
        tl->addWidget(m_kinds[i]);
    }
    m_kinds[0]->setChecked(true);

    m_codigo = new QLineEdit(this);
    m_codigo->setObjectName(QStringLiteral("Edit1"));
    m_codigo->setMaxLength(8);
    auto *busca = new QPushButton(QStringLiteral("..."), this);
    busca->setObjectName(QStringLiteral("SpeedButton2"));
    busca->setToolTip(QStringLiteral("Pesquisar"));
    grid::fitSmallButton(busca);
    m_nomeItem = new QLabel(this);
    m_nomeItem->setObjectName(QStringLiteral("Label3"));
    m_quantidade = new QLineEdit(QStringLiteral("1"), this);
    m_quantidade->setObjectName(QStringLiteral("Edit2"));
    m_quantidade->setMaxLength(5);
    auto *seleciona = new QPushButton(QStringLiteral("Selecionar Patrimônio"), this);
    seleciona->setObjectName(QStringLiteral("SpeedButton1"));
    m_soNumeros = new QCheckBox(QStringLiteral("Na impressão suprimir caracteres não numéricos"), this);
    m_soNumeros->setObjectName(QStringLiteral("CheckBox1"));
    m_soNumeros->setChecked(true);
    auto *nota = new QLabel(QStringLiteral("Leitores de código de barras normalmente conseguem ler até 10 caracteres "
                                           "numéricos"),
                            this);
    nota->setWordWrap(true);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Código"), this), 0, 0);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_codigo);
    codeRow->addWidget(busca);
    form->addLayout(codeRow, 1, 0);
    form->addWidget(m_nomeItem, 1, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Qtdade etiqueta"), this), 2, 0);
    form->addWidget(m_quantidade, 3, 0);
    form->addWidget(seleciona, 3, 1);
    form->addWidget(nota, 4, 0, 1, 3);
    form->addWidget(m_soNumeros, 5, 0, 1, 3);
    form->setColumnStretch(2, 1);

    m_model = new RowsModel({QStringLiteral("Código"), QStringLiteral("Patrimônio"), QStringLiteral("Nome")}, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid::apply(m_grid, {.stretchColumn = 2});

    m_selecao = new QGroupBox(QStringLiteral("Seleção de Patrimônios"), this);
    m_selecao->setObjectName(QStringLiteral("PnSeleciona"));
    m_selecaoModel = new CheckListModel(this);
    m_selecaoList = new QListView(m_selecao);
    m_selecaoList->setModel(m_selecaoModel);
    m_selecaoList->setViewMode(QListView::ListMode);
    m_selecaoList->setFlow(QListView::TopToBottom);
    m_selecaoList->setWrapping(true); // two columns when the list is long
    m_selecaoList->setResizeMode(QListView::Adjust);
    auto *marca = new QPushButton(QStringLiteral("Marca/Desmarca"), m_selecao);
    marca->setObjectName(QStringLiteral("SpeedButton3"));
    auto *grava = new QPushButton(QStringLiteral("Grava"), m_selecao);
    grava->setObjectName(QStringLiteral("sButton5"));
    auto *fechaSel = new QPushButton(QStringLiteral("Fecha"), m_selecao);
    fechaSel->setObjectName(QStringLiteral("sButton4"));
    auto *sl = new QVBoxLayout(m_selecao);
    sl->addWidget(m_selecaoList, 1);
    auto *sb = new QHBoxLayout;
    sb->addWidget(marca);
    sb->addStretch();
    sb->addWidget(grava);
    sb->addWidget(fechaSel);
    sl->addLayout(sb);
    m_selecao->hide();

    m_config = new GeometryPanel(false, this);
    m_config->hide();

    auto *nova = new QPushButton(QStringLiteral("Nova"), this);
    nova->setObjectName(QStringLiteral("sButton3"));
    auto *imprime = new QPushButton(QStringLiteral("Imprime Etiqueta"), this);
    imprime->setObjectName(QStringLiteral("sButton2"));
    auto *exclui = new QPushButton(QStringLiteral("Excluir selecionada"), this);
    exclui->setObjectName(QStringLiteral("sButton7"));
    auto *limpa = new QPushButton(QStringLiteral("Limpa lista"), this);
    limpa->setObjectName(QStringLiteral("sButton1"));
    auto *configuracao = new QPushButton(QStringLiteral("Configuração"), this);
    configuracao->setObjectName(QStringLiteral("Button3"));
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton6"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {nova, imprime, exclui, limpa, configuracao})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(fecha);

    auto *top = new QHBoxLayout;
    top->addWidget(tipo);
    top->addLayout(form, 1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_grid, 1);
    middle->addWidget(m_selecao, 1);
    auto *main = new QVBoxLayout(this);
    main->addWidget(heading);
    main->addLayout(top);
    main->addLayout(middle, 1);
    main->addWidget(m_config);
    main->addLayout(buttons);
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
    for (int i = 0; i < 3; ++i)
        connect(m_kinds[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                clearItem();
        });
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

TagKind AssetTagsWindow::kind() const
{
    for (int i = 0; i < 3; ++i)
        if (m_kinds[i]->isChecked())
            return TagKind(i);
    return TagKind::Epi;
}

void AssetTagsWindow::refresh()
{
    QVector<QVector<QVariant>> rows;
    rows.reserve(m_tags.size());
    for (const Tag &t : m_tags.tags())
        rows.push_back({t.codigo, t.patrimonio, t.nome});
    m_model->setRows(std::move(rows));
}

void AssetTagsWindow::clearItem()
{
    m_codigo->clear();
    m_nomeItem->clear();
    m_codigoAtual.clear();
    m_nomeAtual.clear();
}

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
    bool ok = false;
    const int n = m_quantidade->text().trimmed().toInt(&ok);
    m_quantidadeEtiquetas = ok ? n : 1;
    if (m_codigoAtual.isEmpty()) {
        tav::info(QStringLiteral("Código deve ter um valor"));
        return;
    }
    m_selecaoModel->setEntries(assetNumbers(m_db, kind(), m_codigoAtual));
    m_selecao->show();
    m_selecao->raise();
}

void AssetTagsWindow::toggleAll() { m_selecaoModel->invertAll(); }

void AssetTagsWindow::saveSelection()
{
    QStringList chosen;
    for (int row : m_selecaoModel->checkedRows())
        chosen << m_selecaoModel->index(row).data().toString();
    m_tags.add(m_codigoAtual, chosen, m_nomeAtual, m_quantidadeEtiquetas, m_soNumeros->isChecked());
    m_selecao->hide();
    refresh();
}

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

void AssetTagsWindow::clearList()
{
    if (!tav::ask(QStringLiteral("Deseja realmente limpar a lista de etiquetas ?")))
        return;
    m_tags.clear();
    refresh();
}

void AssetTagsWindow::openConfiguration()
{
    if (m_config->load(m_db))
        m_config->show();
}

void AssetTagsWindow::closeConfiguration()
{
    m_config->save(m_db);
    m_config->hide();
}

void AssetTagsWindow::standard()
{
    m_config->setGeometryValues(standardForTags());
    m_config->save(m_db);
}

void AssetTagsWindow::print()
{
    m_selecao->hide();
    Geometry g;
    QString error;
    if (!readGeometry(m_db, &g, &error)) {
        tav::errorWithDetail(QStringLiteral("Não foi possível ler a configuração das etiquetas."), error);
        return;
    }
    const QString problem = printProblem(g);
    if (!problem.isEmpty()) {
        tav::warn(problem);
        return;
    }
    showSheet(tagSheet(g, m_tags.tags()), this);
}

void registerLabelWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    registry.add(QStringLiteral("TForm97"), WindowMode::Modal,
                 [connection](QWidget *p) { return new BarcodeLabelsWindow(connection(), p); });
    registry.add(QStringLiteral("TForm145"), WindowMode::Modal,
                 [connection](QWidget *p) { return new AssetTagsWindow(connection(), p); });
}

} // namespace tav::labels
