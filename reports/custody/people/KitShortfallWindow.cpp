/*
 * Collects the filters, runs the search on "Consultar" and keeps its rows in m_rows, which the
 * grid, the print and the export all read. Changing a filter does not touch those rows until the
 * next search, but clicking an order sorts them in place without a new query. The employee number
 * is shared with the picker through session().MatriculaAtual, and the item field follows the kind
 * chosen.
 */
#include "reports/custody/people/KitShortfallWindow.h"

#include "data/ItemKind.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/report/Format.h"
#include "reports/custody/CustodyFilters.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav::custody {
namespace {

// Stands for all employees or all items in the two code fields, and is the value KitShortfall
// reads as no condition.
const QString kZeros = QStringLiteral("00000000");

} // namespace

KitShortfallWindow::KitShortfallWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, desenho(QStringLiteral("TForm166"),
                              QStringLiteral("Consulta e relação empregados c/ falta de item do kit"),
                              QStringLiteral("CONSULTA EMPREGADOS - FALTA ITEM DO KIT"), 160,
                              reporting::FonteLogo::Sessao, reporting::Exportacao::Dataset,
                              QStringLiteral("Exportar para Excel")), parent)
{
    auto *g = new QGridLayout(areaFiltros());
    g->addWidget(new QLabel(QStringLiteral("Matrícula do Empregado (zero para todos)"), areaFiltros()), 0, 0);
    m_matricula = new QLineEdit(kZeros, areaFiltros());
    m_matricula->setObjectName(QStringLiteral("MaskEdit1"));
    m_matricula->setMaxLength(8);
    auto *pickEmp = new QToolButton(areaFiltros());
    pickEmp->setObjectName(QStringLiteral("SpeedButton1"));
    pickEmp->setText(QStringLiteral("..."));
    pickEmp->setFocusPolicy(Qt::NoFocus);
    m_nomeEmp = new QLabel(QStringLiteral("Todos os empregados"), areaFiltros());
    auto *linhaEmp = new QHBoxLayout;
    linhaEmp->addWidget(m_matricula);
    linhaEmp->addWidget(pickEmp);
    linhaEmp->addWidget(m_nomeEmp, 1);
    g->addLayout(linhaEmp, 0, 1, 1, 3);

    m_kit = listaEditavel(QStringLiteral("ComboBox1"), areaFiltros());
    m_setor = listaEditavel(QStringLiteral("ComboBox2"), areaFiltros());
    m_cargo = listaEditavel(QStringLiteral("ComboBox3"), areaFiltros());
    g->addWidget(new QLabel(QStringLiteral("Descrição do Kit"), areaFiltros()), 1, 0);
    g->addWidget(m_kit, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Setor"), areaFiltros()), 2, 0);
    g->addWidget(m_setor, 2, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Cargo"), areaFiltros()), 3, 0);
    g->addWidget(m_cargo, 3, 1, 1, 3);

    // The captions must follow the order of KitFilter::Tipo, as filtro() turns the button's index
    // straight into the enum. The same holds for the order group below and KitFilter::Ordem.
    auto *boxTipo = grupoOpcoes(QStringLiteral("RadioGroup2"), QStringLiteral("Tipo de item"),
                                {QStringLiteral("Todos os tipos"), QStringLiteral("EPI"), QStringLiteral("Ferramenta"),
                                 QStringLiteral("Itens diversos")},
                                m_tipos, areaFiltros());
    auto *boxOrdem = grupoOpcoes(QStringLiteral("RadioGroup1"), QStringLiteral("Ordenação..."),
                                 {QStringLiteral("Nome do empregado"), QStringLiteral("Matrícula do empregado"),
                                  QStringLiteral("Código do item"), QStringLiteral("Descrição do item")},
                                 m_ordens, areaFiltros());
    QButtonGroup *tipos = boxTipo->findChild<QButtonGroup *>(), *ordens = boxOrdem->findChild<QButtonGroup *>();
    g->addWidget(boxTipo, 4, 0, 1, 2);
    g->addWidget(boxOrdem, 4, 2, 1, 2);

    // The kind is given as a function, so it can be read from the buttons when it is needed rather
    // than fixed at construction. With all kinds chosen it gives EPIs, but tipoMudou() has then
    // disabled the field.
    m_item = new reporting::CampoItem(
        db,
        [this]() -> const ItemKind & {
            return m_tipos[2]->isChecked() ? itemkind::tools()
                   : m_tipos[3]->isChecked() ? itemkind::miscellaneous() : itemkind::epis();
        },
        areaFiltros());
    m_item->edit()->setObjectName(QStringLiteral("Edit2"));
    m_item->edit()->setMaxLength(20);
    m_item->edit()->setText(kZeros);
    m_item->nome()->setText(QStringLiteral("Todos os itens"));
    m_item->setSemItem({kZeros});
    // On an empty lookup the text is padded, and only when that gives all zeros does the label say
    // that all items are meant.
    m_item->setReacao([this](const reporting::ItemLookup &r) {
        if (r.result == reporting::ItemLookup::Vazio) {
            m_item->edit()->setText(reporting::padCodigo(m_item->edit()->text()));
            if (m_item->edit()->text() == kZeros)
                m_item->nome()->setText(QStringLiteral("Todos os itens"));
        }
    });
    g->addWidget(new QLabel(QStringLiteral("Código do item (zero para todos)"), areaFiltros()), 5, 0);
    auto *linhaItem = new QHBoxLayout;
    linhaItem->addWidget(m_item->edit());
    linhaItem->addWidget(m_item->botaoPesquisa());
    linhaItem->addWidget(m_item->nome(), 1);
    g->addLayout(linhaItem, 5, 1, 1, 3);

    m_consulta = new QPushButton(QStringLiteral("Consultar"), areaFiltros());
    m_consulta->setObjectName(QStringLiteral("Button1"));
    g->addWidget(m_consulta, 6, 3);

    // The grid must exist before the lines below configure it and before mostra() fills it. Its
    // column headings come from rotulos(), so they match the positions mostra() writes to.
    criaGrade(KitShortfall::rotulos(), 260, areaFiltros(), this);
    m_grid->setAlternatingRowColors(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->resizeColumnsToContents();
    g->addWidget(m_grid, 7, 0, 1, 4);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    // A list whose statement fails keeps only its "all" entry.
    const KitListas l = KitShortfall::listas(db);
    reporting::preencheLista(m_kit, QStringLiteral("Todos os kits"), l.kits, l.kitsOk);
    reporting::preencheLista(m_setor, QStringLiteral("Todos os setores"), l.setores, l.setoresOk);
    reporting::preencheLista(m_cargo, QStringLiteral("Todos os cargos"), l.cargos, l.cargosOk);
    // Called directly because the group's signal comes only with a click, and the item field must
    // match the kind from the start.
    tipoMudou();

    connect(m_matricula, &QLineEdit::editingFinished, this, &KitShortfallWindow::saiMatricula);
    // The choice comes back through the session, so the field is reloaded from it after the picker
    // closes. The button takes no focus and setText() does not emit editingFinished, so
    // saiMatricula() is called here to pad the number and show the name.
    connect(pickEmp, &QToolButton::clicked, this, [this] {
        m_matricula->setText(session().MatriculaAtual);
        pickers::chooseEmployee(this->db(), this);
        m_matricula->setText(session().MatriculaAtual);
        saiMatricula();
    });
    connect(tipos, &QButtonGroup::idClicked, this, [this](int) { tipoMudou(); });
    // Sorts the rows already read, so no statement runs and filters edited since the last search
    // have no effect on them.
    connect(ordens, &QButtonGroup::idClicked, this, [this](int) {
        KitShortfall::ordena(&m_rows, filtro().ordem);
        mostra();
    });
    connect(m_consulta, &QPushButton::clicked, this, &KitShortfallWindow::consulta);
    resize(1000, 720);
}

// With all kinds chosen a single code has no catalogue to belong to, so the field goes back to
// zeros and is disabled. Choosing one kind enables it and leaves its text alone.
void KitShortfallWindow::tipoMudou()
{
    const bool todos = m_tipos[0]->isChecked();
    if (todos) {
        m_item->edit()->setText(kZeros);
        m_item->nome()->setText(QStringLiteral("Todos os itens"));
    }
    m_item->edit()->setEnabled(!todos);
    m_item->botaoPesquisa()->setEnabled(!todos);
    m_item->nome()->setEnabled(!todos);
}

// Runs when the number field is left and after the picker. It pads the number, then shows the
// employee's name or falls back to all employees.
void KitShortfallWindow::saiMatricula()
{
    session().MatriculaAtual = m_matricula->text();
    // Pads on the left to eight digits: "123" becomes "00000123", and an empty field becomes all
    // zeros, which means everyone and needs no query.
    const QString m = m_matricula->text().trimmed().rightJustified(8, QLatin1Char('0'));
    m_matricula->setText(m);
    if (m == kZeros) {
        m_nomeEmp->setText(QStringLiteral("Todos os empregados"));
        return;
    }
    bool found = false;
    const QString nome = KitShortfall::nomeEmpregado(db(), m, &found);
    if (found) {
        m_nomeEmp->setText(nome);
        return;
    }
    warn(QStringLiteral("Empregado não encontrado"));
    // The session is reset too, or the next click on the picker button would write the unknown
    // number back into the field.
    session().MatriculaAtual = kZeros;
    m_matricula->setText(kZeros);
    m_nomeEmp->setText(QStringLiteral("Todos os empregados"));
}

// Reads the widgets as they stand, with no query and no padding of its own.
KitFilter KitShortfallWindow::filtro() const
{
    KitFilter f;
    f.matricula = m_matricula->text();
    f.kit = m_kit->currentText();
    f.setor = m_setor->currentText();
    f.cargo = m_cargo->currentText();
    // Both groups have four buttons, so one loop serves them; the index is the enum's value. If no
    // button were checked, the filter's defaults would remain: all kinds, by name.
    for (int i = 0; i < 4; ++i) {
        if (m_tipos[i]->isChecked())
            f.tipo = KitFilter::Tipo(i);
        if (m_ordens[i]->isChecked())
            f.ordem = KitFilter::Ordem(i);
    }
    f.codigo = m_item->edit()->text();
    return f;
}

// le() fills a local result that replaces m_rows only on success. The old rows are cleared first,
// so after a failure the grid, the print and the export are all empty rather than showing an
// earlier search.
bool KitShortfallWindow::consulta()
{
    m_rows = reporting::Linhas();
    // The field names are set even without rows, as mostra() takes its column count from them and
    // the export still needs its fields.
    m_rows.campos = KitShortfall::campos();
    const KitFilter f = filtro();
    reporting::Linhas rows;
    const bool ok = executaMontagem([&](reporting::ReportBuild &b) { return KitShortfall::le(b, f, &rows); });
    if (ok)
        m_rows = rows;
    mostra();
    return ok;
}

// Rebuilds the grid from m_rows; call it after any change to them.
void KitShortfallWindow::mostra()
{
    m_model->removeRows(0, m_model->rowCount());
    m_model->setRowCount(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r)
        for (int c = 0; c < m_rows.campos.size(); ++c) {
            const QVariant v = m_rows.linhas.at(r).value(c);
            // Column 8 is quantidade in campos(); it is shown with two decimals and right aligned,
            // the others as plain text.
            auto *it = new QStandardItem(c == 8 ? report::formatValue(v, report::Format::Decimal2) : v.toString());
            if (c == 8)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The model takes ownership of the item, and removeRows() above deletes those of the
            // previous search.
            m_model->setItem(r, c, it);
        }
    m_grid->resizeColumnsToContents();
}

// Prints m_rows as last searched and sorted, without reading the shortfalls again. Only the paper
// size is queried, through the build's connection.
bool KitShortfallWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    // The rows consulted, also none; the paper of the session's company.
    reporting::ReportKey k = chave(QStringLiteral("Relato"), QStringLiteral("RELAÇÃO EMPREGADOS COM FALTA DE ITEM DO KIT"));
    k.criaRegistro = true;
    k.codigoFixo = QStringLiteral("REL-0161");
    k.dataRevisaoFixa = tav::today();
    out->push_back({k, KitShortfall::relatorio(m_rows, KitShortfall::papel(build.db(), session().NomeEmpresaPrincipal))});
    return true;
}

// Exports the same rows as the grid. Names and labels are paired by index, so campos() and
// rotulos() must have the same length and order.
bool KitShortfallWindow::montaDataset(reporting::ReportBuild &, reporting::DatasetExport *out)
{
    out->nome = QStringLiteral("TblConsultado");
    const QStringList c = KitShortfall::campos(), r = KitShortfall::rotulos();
    for (int i = 0; i < c.size(); ++i)
        out->campos.push_back({c.at(i), r.at(i)});
    out->linhas = m_rows;
    return true;
}

} // namespace tav::custody
