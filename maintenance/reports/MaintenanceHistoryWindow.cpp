#include "maintenance/reports/MaintenanceHistoryWindow.h"
#include "maintenance/sending/WindowParts.h"

#include "data/ItemKind.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "platform/spreadsheet/Export.h"
#include "registries/widgets/SupplierPanel.h"
#include "shell/formats/FieldRules.h"
#include "shell/reporting/ReportHeader.h"
#include "registries/core/SupplierSearch.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {
using namespace maintenance;

namespace {
const QString kTodos = QStringLiteral("Todos os fornecedores");
const QString kVazia = QStringLiteral("00/00/0000");

QDate boxDate(const QLineEdit *e)
{
    return e->text() == kVazia ? QDate() : QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
}

QString notFound(QChar k)
{
    return k == QLatin1Char('F') ? QStringLiteral("Ferramenta não cadastrada!")
           : k == QLatin1Char('E') ? QStringLiteral("EPI não cadastrado!")
                                   : QStringLiteral("Item não cadastrado!");
}
} // namespace

// The listed rows as the grid reads them, without an item per cell: the history is
// long, and only the visible cells are ever asked for.
class MaintenanceHistoryWindow::Model : public QAbstractTableModel {
public:
    Model(QVector<HistoryRow> *rows, std::function<bool(int, int, const QVariant &)> save,
          std::function<QVector<HistoryRow>(int offset)> page, QObject *parent)
        : QAbstractTableModel(parent), m_rows(rows), m_save(std::move(save)), m_page(std::move(page))
    {
    }
    // The first page, or every row when all is set (the report and the export).
    void reset(QVector<HistoryRow> first, bool all)
    {
        beginResetModel();
        *m_rows = std::move(first);
        m_more = !all && m_rows->size() >= kPage;
        endResetModel();
    }
    bool canFetchMore(const QModelIndex &p) const override { return !p.isValid() && m_more; }
    void fetchMore(const QModelIndex &p) override
    {
        if (p.isValid() || !m_more)
            return;
        QVector<HistoryRow> next = m_page(int(m_rows->size()));
        m_more = next.size() >= kPage;
        if (next.isEmpty())
            return;
        beginInsertRows({}, int(m_rows->size()), int(m_rows->size() + next.size() - 1));
        m_rows->append(std::move(next));
        endInsertRows();
    }
    bool more() const { return m_more; }
    static constexpr int kPage = 500;
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(m_rows->size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(historyColumns().size()); }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!i.isValid() || i.row() >= m_rows->size())
            return {};
        const HistoryColumn &c = historyColumns()[i.column()];
        if (role == Qt::TextAlignmentRole)
            return c.type == QMetaType::Double || c.type == QMetaType::Int
                       ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                       : QVariant();
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const QVariant v = (*m_rows)[i.row()].values[i.column()];
        if (c.type == QMetaType::QTime && v.isValid() && !v.isNull())
            return v.toTime().toString(QStringLiteral("HH:mm"));
        if (role == Qt::DisplayRole && c.type == QMetaType::QDate && v.isValid() && !v.isNull())
            return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        return v;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < historyColumns().size())
            return QString::fromUtf8(historyColumns()[section].caption);
        return QAbstractTableModel::headerData(section, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        if (i.isValid() && historyColumns()[i.column()].column)
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex &i, const QVariant &v, int role) override
    {
        if (role != Qt::EditRole || !i.isValid() || i.row() >= m_rows->size())
            return false;
        if (!m_save(i.row(), i.column(), v))
            return false;
        (*m_rows)[i.row()].values[i.column()] = v;
        emit dataChanged(i, i);
        return true;
    }

private:
    QVector<HistoryRow> *m_rows;
    std::function<bool(int, int, const QVariant &)> m_save;
    std::function<QVector<HistoryRow>(int)> m_page;
    bool m_more = false;
};

MaintenanceHistoryWindow::MaintenanceHistoryWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_history(db)
{
    setObjectName(QStringLiteral("TForm60"));
    setWindowTitle(QStringLiteral("Histórico de manutenções"));
    m_normalised = m_history.normalise();

    auto *main = new QVBoxLayout(this);
    main->addWidget(maintenance::titleBand(QStringLiteral("Histórico de manutenções"), this));

    auto *filters = new QGridLayout;
    auto *periodo = new QGroupBox(QStringLiteral("Período entrada na manutenção"), this);
    auto *pl = new QHBoxLayout(periodo);
    m_inicio = new QLineEdit(kVazia, periodo);
    m_inicio->setObjectName(QStringLiteral("edInicio"));
    m_inicio->setInputMask(QStringLiteral("00/00/0000"));
    m_fim = new QLineEdit(kVazia, periodo);
    m_fim->setObjectName(QStringLiteral("edFim"));
    m_fim->setInputMask(QStringLiteral("00/00/0000"));
    auto *limpa = smallButton(QStringLiteral("Limpar"), periodo);
    pl->addWidget(m_inicio);
    pl->addWidget(new QLabel(QStringLiteral("a"), periodo));
    pl->addWidget(m_fim);
    pl->addWidget(limpa);
    filters->addWidget(periodo, 0, 0);

    auto *forn = new QGroupBox(QStringLiteral("Fornecedor"), this);
    auto *fl = new QHBoxLayout(forn);
    m_fornecedor = new QComboBox(forn);
    m_fornecedor->setObjectName(QStringLiteral("cbFornecedor"));
    m_fornecedor->setEditable(true);
    m_fornecedor->setInsertPolicy(QComboBox::NoInsert);
    m_fornecedor->setMinimumContentsLength(28);
    QList<suppliers::Supplier> all;
    suppliers::search(db, QString(), &all);
    QStringList names;
    for (const auto &s : all)
        if (!names.contains(s.nome))
            names << s.nome;
    names.sort(Qt::CaseInsensitive);
    m_fornecedor->addItems(names);
    m_fornecedor->addItem(kTodos);
    m_fornecedor->setCurrentText(kTodos);
    auto *busca = smallButton(QStringLiteral("..."), forn);
    auto *todos = smallButton(QStringLiteral("Todos"), forn);
    fl->addWidget(m_fornecedor, 1);
    fl->addWidget(busca);
    fl->addWidget(todos);
    filters->addWidget(forn, 0, 1);

    auto *mod = new QGroupBox(QStringLiteral("Modalidade da ação realizada:"), this);
    auto *ml = new QVBoxLayout(mod);
    const QStringList ev = {QStringLiteral("Envios para irrecuperável"), QStringLiteral("Retornos ao estoque"),
                            QStringLiteral("Transferências para a manutenção")};
    for (int i = 0; i < 3; ++i) {
        m_eventos[i] = new QCheckBox(ev[i], mod);
        m_eventos[i]->setChecked(true);
        ml->addWidget(m_eventos[i]);
    }
    filters->addWidget(mod, 1, 0);

    auto *tipo = new QGroupBox(QStringLiteral("Tipo"), this);
    auto *tl = new QHBoxLayout(tipo);
    m_tipos = new QButtonGroup(this);
    const QStringList tn = {QStringLiteral("Ferramentas"), QStringLiteral("EPIs"), QStringLiteral("Itens diversos"),
                            QStringLiteral("Todos")};
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(tn[i], tipo);
        m_tipos->addButton(r, i);
        tl->addWidget(r);
    }
    m_tipos->button(3)->setChecked(true);
    filters->addWidget(tipo, 1, 1);

    auto *item = new QGroupBox(this);
    auto *il = new QGridLayout(item);
    il->addWidget(new QLabel(QStringLiteral("Código"), item), 0, 0);
    m_codigo = new QLineEdit(QStringLiteral("00000000"), item);
    m_codigo->setObjectName(QStringLiteral("edCodigo"));
    m_codigo->setMaxLength(20);
    il->addWidget(m_codigo, 0, 1);
    auto *pick = smallButton(QStringLiteral("..."), item);
    il->addWidget(pick, 0, 2);
    il->addWidget(new QLabel(QStringLiteral("00000000 para todos"), item), 0, 3);
    m_nomeItem = new QLabel(item);
    il->addWidget(m_nomeItem, 1, 1, 1, 3);
    il->addWidget(new QLabel(QStringLiteral("Patrimônio"), item), 2, 0);
    m_patrimonio = new QLineEdit(item);
    m_patrimonio->setObjectName(QStringLiteral("edPatrimonio"));
    m_patrimonio->setMaxLength(20);
    il->addWidget(m_patrimonio, 2, 1);
    filters->addWidget(item, 2, 0);

    auto *ordem = new QGroupBox(QStringLiteral("Ordenar por..."), this);
    auto *ol = new QVBoxLayout(ordem);
    m_porFornecedor = new QRadioButton(QStringLiteral("Fornecedor"), ordem);
    m_porCodigo = new QRadioButton(QStringLiteral("Código do item"), ordem);
    m_porFornecedor->setChecked(true);
    ol->addWidget(m_porFornecedor);
    ol->addWidget(m_porCodigo);
    m_defeito = new QCheckBox(QStringLiteral("Na impressão mostrar defeito"), ordem);
    ol->addWidget(m_defeito);
    filters->addWidget(ordem, 2, 1);
    main->addLayout(filters);

    m_model = new Model(
        &m_rows,
        [this](int row, int column, const QVariant &v) {
            QString err;
            if (m_history.saveCell(m_rows[row].contador, column, v, &err))
                return true;
            if (!err.isEmpty())
                error(err);
            return false;
        },
        [this](int offset) { return m_history.filter(m_shown, false, Model::kPage, offset); }, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Corrections are typed (or F2); a double click copies the row back.
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grid::apply(m_grid, {.stretchColumn = 3});
    m_grid->verticalHeader()->hide();
    main->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    auto *exporta = new QPushButton(QStringLiteral("Exporta para Planilha"), this);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    buttons->addWidget(imprimir);
    buttons->addWidget(exporta);
    buttons->addWidget(fecha);
    main->addLayout(buttons);
    m_panel = new SupplierPanel(db, this);
    resize(1100, 720);

    connect(limpa, &QPushButton::clicked, this, [this] {
        m_inicio->setText(kVazia);
        m_fim->setText(kVazia);
        filtrar();
    });
    connect(m_fim, &QLineEdit::editingFinished, this, &MaintenanceHistoryWindow::filtrar);
    connect(m_fornecedor, &QComboBox::activated, this, [this](int) { filtrar(); });
    connect(m_fornecedor->lineEdit(), &QLineEdit::editingFinished, this, &MaintenanceHistoryWindow::filtrar);
    connect(todos, &QPushButton::clicked, this, [this] {
        m_fornecedor->setCurrentText(kTodos);
        filtrar();
    });
    connect(busca, &QPushButton::clicked, m_panel, &SupplierPanel::open);
    connect(m_panel, &SupplierPanel::chosen, this, [this](const QString &codigo) {
        m_fornecedor->setCurrentText(suppliers::nameOf(m_db, codigo));
        filtrar();
    });
    for (QCheckBox *c : m_eventos)
        connect(c, &QCheckBox::clicked, this, &MaintenanceHistoryWindow::filtrar);
    connect(m_porFornecedor, &QRadioButton::toggled, this, &MaintenanceHistoryWindow::filtrar);
    connect(m_tipos, &QButtonGroup::idClicked, this, [this](int) {
        m_codigo->setText(QStringLiteral("00000000"));
        m_nomeItem->clear();
        filtrar();
    });
    connect(m_patrimonio, &QLineEdit::editingFinished, this, &MaintenanceHistoryWindow::filtrar);
    connect(m_codigo, &QLineEdit::editingFinished, this, &MaintenanceHistoryWindow::codeLeft);
    connect(pick, &QPushButton::clicked, this, [this] {
        const int t = m_tipos->checkedId();
        if (t == 3) {
            info(QStringLiteral("Selecione o tipo do item!"));
            return;
        }
        const QString k = QString(QStringLiteral("FEI").at(t));
        if (pickers::chooseItem(m_db, k, m_codigo->text(), false, this)) {
            m_codigo->setText(session().CodigoItemAtual);
            codeLeft();
        }
    });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { copyBack(i.row()); });
    connect(imprimir, &QPushButton::clicked, this, &MaintenanceHistoryWindow::imprimir);
    connect(exporta, &QPushButton::clicked, this, &MaintenanceHistoryWindow::exporta);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
    filtrar();
}

HistoryFilter MaintenanceHistoryWindow::currentFilter() const
{
    HistoryFilter f;
    f.fornecedor = m_fornecedor->currentText();
    f.inicio = boxDate(m_inicio);
    f.fim = boxDate(m_fim);
    f.irrecuperaveis = m_eventos[0]->isChecked();
    f.retornos = m_eventos[1]->isChecked();
    f.envios = m_eventos[2]->isChecked();
    const int t = m_tipos->checkedId();
    if (t >= 0 && t < 3)
        f.tipo = QStringLiteral("FEI").at(t);
    f.codigo = m_codigo->text();
    f.patrimonio = m_patrimonio->text();
    f.porCodigo = m_porCodigo->isChecked();
    return f;
}

bool MaintenanceHistoryWindow::load(bool withTexts)
{
    // "00/00/0000" is no date; a day that does not exist is said and nothing is read.
    if (fieldrules::refusesImpossibleDate({m_inicio, m_fim}, kVazia))
        return false;
    if (!m_eventos[0]->isChecked() && !m_eventos[1]->isChecked() && !m_eventos[2]->isChecked())
        for (QCheckBox *c : m_eventos)
            c->setChecked(true);
    // The filter as it was when listed: later pages read with it, not with boxes
    // changed meanwhile.
    m_shown = currentFilter();
    m_model->reset(withTexts ? m_history.filter(m_shown, true) : m_history.filter(m_shown, false, Model::kPage, 0),
                   withTexts);
    grid::refit(m_grid);
    return true;
}

void MaintenanceHistoryWindow::codeLeft()
{
    QString code = m_codigo->text().trimmed().rightJustified(8, QLatin1Char('0'));
    m_codigo->setText(code);
    const int t = m_tipos->checkedId();
    if (t == 3) {
        info(QStringLiteral("Selecione o tipo do item!"));
        return;
    }
    if (code == QLatin1String("00000000")) {
        m_nomeItem->clear();
        filtrar();
        return;
    }
    const ItemKind &k = *itemkind::fromLetter(QString(QStringLiteral("FEI").at(t)));
    if (const std::optional<QString> nome = m_history.itemName(k, code)) {
        m_nomeItem->setText(*nome);
        filtrar();
        return;
    }
    error(notFound(k.letter));
    m_codigo->setFocus();
}

void MaintenanceHistoryWindow::copyBack(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const HistoryRow &r = m_rows[row];
    if (!ask(QStringLiteral("Deseja gravar na tabela de manutenções ") + r.values[3].toString() + QStringLiteral(" ?")))
        return;
    m_history.copyBack(r.contador); // a refused copy is dropped, as it always was
}

void MaintenanceHistoryWindow::imprimir()
{
    if (!load(true))
        return;
    const QString periodo = QStringLiteral("Período: ") + m_inicio->text() + QStringLiteral(" a ") + m_fim->text();
    report::Report r = MaintenanceHistory::buildReport(m_rows, periodo, m_defeito->isChecked());
    reporting::previewRelatorio(m_db, session(),
                                {60, QStringLiteral("Relato"), QStringLiteral("HISTÓRICO DE MOVIMENTAÇÃO DE MANUTENÇÃO")},
                                std::move(r), this);
}

void MaintenanceHistoryWindow::exporta()
{
    if (!load(true))
        return;
    sheet::ExportTable t;
    t.title.company = reporting::carregaEmpresa(m_db).nome;
    t.title.title = QStringLiteral("HISTÓRICO DE MANUTENÇÕES");
    t.title.filters = {QStringLiteral("Fornecedor: ") + m_fornecedor->currentText(),
                       QStringLiteral("Período entrada: ") + m_inicio->text() + QStringLiteral(" a ") + m_fim->text()};
    t.headings = {"Fornecedor", "Patrimônio", "Matrícula", "Empregado", "Data Entrada", "Hora", "NT remessa", "Tipo",
                  "Código", "Descrição", "Prazo", "Motivo", "Defeito", "Serviços/Trocas", "Data Saída", "Hora",
                  "Quantidade", "Unidade", "Valor"};
    t.dates = sheet::DateMode::Value;
    int i = 0;
    t.next = [this, &i](QVector<QVariant> &out) {
        if (i >= m_rows.size())
            return false;
        const HistoryRow &r = m_rows[i++];
        const auto &v = r.values;
        out = {v[7], v[8], v[9], r.empregado, v[0], sheet::timeValue(v[1].toTime()), v[10], v[4], v[2], v[3], v[11],
               v[6], r.defeito, r.servtroca, v[16], sheet::timeValue(v[14].toTime()), v[5], r.unidade, v[15]};
        return true;
    };
    sheet::exportaPlanilha(t);
}

} // namespace tav
