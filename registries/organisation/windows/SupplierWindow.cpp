/*
 * Edits one supplier at a time in line edits above a grid of the stored ones. m_rows holds the
 * rows as last read, m_current the one shown, and m_isNew marks an entry that is not stored yet;
 * unsaved text lives in the edits alone. post() writes what differs between the edits and m_rows,
 * while reload() reads the list again, refills the grid and overwrites the edits, so text that
 * must survive has to be posted first. Leaving the code edit runs commitCode(), which pads the
 * code, looks for a duplicate and renames a stored supplier.
 */
#include "registries/organisation/windows/SupplierWindow.h"

#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "registries/organisation/Cnpj.h"
#include "registries/organisation/MailLink.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/formats/FieldRules.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav {

using Outcome = org::SupplierRegistry::Outcome;

namespace {
struct Field {
    const char *column;
    const char *caption;
    // Maximum length in characters, used when limitToColumn() returns false for the column.
    int width;
};
const Field kData[] = {
    {"Codigo", "Código", 5},     {"Nome", "Nome", 50},     {"CGC", "CNPJ", 20},
    {"InscricaoEstadual", "Inscrição Estadual", 20},       {"Endereco", "Endereço", 50},
    {"Bairro", "Bairro", 50},    {"Cidade", "Cidade", 50}, {"Estado", "UF", 2},
    {"CEP", "CEP", 10},          {"Contato", "Contato", 50}, {"EMAIL", "E-mail", 120},
    {"HomePage", "Site", 120},   {"Telefone", "Telefone", 18}, {"FAX", "Fax", 18},
};
const Field kBank[] = {{"Banco", "Banco", 30}, {"Agencia", "Agência", 10}, {"Conta", "CC", 10}};
// The grid's columns, in order.
const char *kGrid[] = {"Codigo", "Nome", "Endereco", "Bairro", "Cidade", "Estado", "CEP", "Telefone", "FAX",
                       "CGC", "EMAIL", "HomePage", "InscricaoEstadual"};
// Runs parallel to kGrid, 13 entries each: the model gets one column per title and reload() reads
// kGrid at the same index, so both arrays must change together. The constructor also replaces
// titles 3 (Bairro) and 9 (CGC) by position.
const char *kGridTitle[] = {"Código", "Nome", "Endereço", "Bairro", "Cidade", "UF", "CEP", "Telefone", "FAX",
                            "CNPJ", "E-mail", "Site", "Inscrição Estadual"};
} // namespace

SupplierWindow::SupplierWindow(QSqlDatabase db, QWidget *parent) : QWidget(parent), m_db(db), m_registry(db)
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("Cadastramento de fornecedores"));
    setAutoFillBackground(true); // embedded, it covers what the panel held
    auto *main = new QVBoxLayout(this);
    main->addWidget(orgwin::heading(QStringLiteral("CADASTRAMENTO DE FORNECEDORES"), this));

    const bool portugal = org::isPortugal(session().parametros.Pais);
    auto addFields = [&](QGroupBox *box, const Field *fields, int count, int perRow) {
        auto *g = new QGridLayout(box);
        for (int i = 0; i < count; ++i) {
            const QString col = QString::fromLatin1(fields[i].column);
            QString caption = QString::fromUtf8(fields[i].caption);
            if (portugal && col == QLatin1String("CGC"))
                caption = QStringLiteral("NIF:");
            if (portugal && col == QLatin1String("Bairro"))
                caption = QStringLiteral("Local");
            auto *l = new QLabel(caption, box);
            auto *e = new QLineEdit(box);
            e->setObjectName(QStringLiteral("ed") + col);
            if (!fieldrules::limitToColumn(e, m_db, QStringLiteral("fornecedores"), col))
                e->setMaxLength(fields[i].width);
            l->setBuddy(e);
            m_labels.insert(col, l);
            m_edits.insert(col, e);
            // A field takes two grid columns, label then edit. With three per row, field 4
            // (Endereco) gets r = 1 and c = 2, so its label is in column 2 and its edit in column
            // 3.
            const int r = i / perRow, c = (i % perRow) * 2;
            g->addWidget(l, r, c);
            if (col == QLatin1String("EMAIL")) {
                auto *h = new QHBoxLayout;
                h->addWidget(e, 1);
                auto *mail = new QToolButton(box);
                mail->setObjectName(QStringLiteral("SpeedButton1"));
                mail->setText(QStringLiteral("@"));
                mail->setToolTip(QStringLiteral("Enviar e-mail"));
                connect(mail, &QToolButton::clicked, this, &SupplierWindow::openMail);
                h->addWidget(mail);
                g->addLayout(h, r, c + 1);
            } else {
                g->addWidget(e, r, c + 1);
            }
        }
    };
    auto *data = new QGroupBox(QStringLiteral("Dados do Fornecedores"), this);
    addFields(data, kData, int(std::size(kData)), 3);
    auto *bank = new QGroupBox(QStringLiteral("   DADOS BANCÁRIOS"), this);
    addFields(bank, kBank, int(std::size(kBank)), 3);
    main->addWidget(data);
    main->addWidget(bank);
    m_edits.value(QStringLiteral("Estado"))->setMaxLength(2);
    // textEdited fires for the user's typing but not for setText(), so neither the upper-casing
    // here nor showCurrent() triggers this handler again.
    connect(m_edits.value(QStringLiteral("Estado")), &QLineEdit::textEdited, this, [this](const QString &t) {
        QLineEdit *e = m_edits.value(QStringLiteral("Estado"));
        if (t != t.toUpper())
            e->setText(t.toUpper());
    });
    // Codes are typed only after "Novo" with typed codes.
    m_edits.value(QStringLiteral("Codigo"))->setEnabled(false);
    // These three edits act as soon as the user leaves them; the other fields wait for post().
    for (const char *c : {"Codigo", "Nome", "CGC"})
        m_edits.value(QString::fromLatin1(c))->installEventFilter(this);

    auto *searchRow = new QHBoxLayout;
    auto *searchLabel = new QLabel(QStringLiteral("Busca pelo nome"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Edit1"));
    searchLabel->setBuddy(m_search);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);
    main->addLayout(searchRow);
    connect(m_search, &QLineEdit::textChanged, this, &SupplierWindow::buscaPeloNome);

    auto *gridBox = new QGroupBox(QStringLiteral("Fornecedores Cadastrados"), this);
    auto *gl = new QVBoxLayout(gridBox);
    QStringList titles;
    for (const char *t : kGridTitle)
        titles << QString::fromUtf8(t);
    if (portugal) {
        titles[3] = QStringLiteral("Local");
        titles[9] = QStringLiteral("NIF");
    }
    m_model = new QStandardItemModel(0, int(titles.size()), this);
    m_model->setHorizontalHeaderLabels(titles);
    m_grid = orgwin::grid(gridBox, m_model, "DBGrid1", 1);
    gl->addWidget(m_grid);
    main->addWidget(gridBox, 1);
    // The selection model belongs to the model set in orgwin::grid(), so this connection has to
    // follow that call. The validity test ignores the signal sent when novo() clears the
    // selection, and m_loading the ones sent while reload() refills the grid.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &c) {
        if (!m_loading && c.isValid() && (c.row() != m_current || m_isNew))
            selectRow(c.row());
    });

    auto *access = new QGroupBox(QStringLiteral("Botões de Acesso"), this);
    auto *buttons = new QHBoxLayout(access);
    QPushButton *novoB = orgwin::button(QStringLiteral("Novo"), "sButton1", access, buttons);
    QPushButton *excl = orgwin::button(QStringLiteral("Excluir"), "sButton3", access, buttons);
    // Created with the longer caption because button() fixes the minimum width from its first
    // text; the button then keeps its size when ordena() swaps captions.
    m_order = orgwin::button(QStringLiteral("Ordena CODIGO"), "sButton4", access, buttons);
    m_order->setText(QStringLiteral("Ordena NOME"));
    QPushButton *proc = orgwin::button(QStringLiteral("Procurar"), "sButton5", access, buttons);
    QPushButton *fecha = orgwin::button(QStringLiteral("Fecha"), "sButton6", access, buttons);
    main->addWidget(access);
    connect(novoB, &QPushButton::clicked, this, &SupplierWindow::novo);
    connect(excl, &QPushButton::clicked, this, &SupplierWindow::excluir);
    connect(m_order, &QPushButton::clicked, this, &SupplierWindow::ordena);
    connect(proc, &QPushButton::clicked, this, &SupplierWindow::procurar);
    connect(fecha, &QPushButton::clicked, this, &QWidget::close);

    resize(900, 680);
    reload();
}

// Empty for a new entry and when no row is current, which callers use as "no stored supplier".
QString SupplierWindow::currentCode() const
{
    return (m_current >= 0 && m_current < m_rows.size() && !m_isNew) ? m_rows[m_current].value(QStringLiteral("Codigo")).toString()
                                                                     : QString();
}

// Ends any new entry and drops unsaved text. Selects the row whose code is selectCode; without a
// match, or with an empty selectCode, the first row, and -1 when the list is empty.
void SupplierWindow::reload(const QString &selectCode)
{
    QString err;
    m_rows = m_registry.list(m_byName, &err);
    if (!err.isEmpty())
        error(err);
    // Refilling and selecting move the grid's current row. Without this flag the handler would
    // call selectRow(), which posts and reloads again in the middle of the refill.
    m_loading = true;
    const int select = orgwin::refill(
        m_model, int(m_rows.size()),
        [this](int row, int c) { return m_rows[row].value(QString::fromLatin1(kGrid[c])).toString(); },
        [&](int row) { return !selectCode.isEmpty() && m_rows[row].value(QStringLiteral("Codigo")).toString() == selectCode; });
    m_isNew = false;
    m_current = select;
    orgwin::setCurrentRow(m_grid, select);
    m_loading = false;
    showCurrent();
}

void SupplierWindow::showCurrent()
{
    m_loading = true;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        it.value()->setText((m_current >= 0 && !m_isNew) ? m_rows[m_current].value(it.key()).toString() : QString());
    // Baseline for commitCode(): the code as shown, before the user touches it. It is empty for a
    // new entry.
    m_codigoAnterior = m_edits.value(QStringLiteral("Codigo"))->text();
    m_loading = false;
}

// Each name in supplierColumns() needs an edit made from kData or kBank, since value() gives a
// null pointer for an unknown column and it is dereferenced here.
QVariantMap SupplierWindow::editedValues() const
{
    QVariantMap v;
    for (const QString &c : org::supplierColumns())
        v.insert(c, m_edits.value(c)->text());
    return v;
}

void SupplierWindow::moveTo(const QString &codigo)
{
    reload(codigo);
}

void SupplierWindow::selectRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // The code is read before post(), because that can reload m_rows in a different order. If a
    // new supplier is inserted at index 0, the one that was at row 2 is now at row 3, and the row
    // number alone would pick the wrong one.
    const QString target = m_rows[row].value(QStringLiteral("Codigo")).toString();
    post();
    reload(target);
}

bool SupplierWindow::post()
{
    const QString code = m_edits.value(QStringLiteral("Codigo"))->text();
    if (m_isNew) {
        if (code.trimmed().isEmpty()) { // a supplier without code is not stored
            reload();
            return true;
        }
        const org::SupplierRegistry::Result r = m_registry.insert(code, editedValues());
        if (r.outcome == Outcome::Duplicate) {
            warn(QStringLiteral("Fornecedor já cadastrado"));
            reload(r.codigo);
            return false;
        }
        if (r.outcome != Outcome::Done) {
            // No reload here: the typed values stay in the edits and m_isNew stays set, so the
            // user can correct them and post again.
            error(r.error);
            return false;
        }
        reload(r.codigo);
        return true;
    }
    if (m_current < 0)
        return true;
    // Only columns whose text differs from m_rows are sent. A null value reads as empty text and
    // equals an empty edit, so it is not written back. With just the phone edited, changed holds
    // Telefone alone.
    QVariantMap changed;
    const QVariantMap values = editedValues();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.value().toString() != m_rows[m_current].value(it.key()).toString())
            changed.insert(it.key(), it.value());
    if (changed.isEmpty())
        return true;
    const org::SupplierRegistry::Result r = m_registry.save(currentCode(), changed);
    if (r.outcome == Outcome::Error) {
        error(r.error);
        return false;
    }
    // If Codigo is among the changes, m_rows must have it before currentCode() is read; otherwise
    // reload() would look for the old code and fall back to the first row.
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        m_rows[m_current].insert(it.key(), it.value());
    const QString keep = currentCode();
    reload(keep);
    return true;
}

void SupplierWindow::novo()
{
    // showCurrent() below blanks the edits, so pending changes are stored first.
    post();
    QLineEdit *code = m_edits.value(QStringLiteral("Codigo"));
    if (!m_registry.sequenciaAutomatica()) {
        code->setEnabled(true); // stays enabled while the window is open
        m_isNew = true;
        m_current = -1;
        m_grid->selectionModel()->clear();
        showCurrent();
        code->setFocus();
        return;
    }
    code->setEnabled(false);
    const org::SupplierRegistry::Result r = m_registry.novoCodigo();
    if (r.outcome != Outcome::Done) {
        warn(QStringLiteral("Não foi possível gravar a sequência!"));
        return;
    }
    // Set before showCurrent(), which blanks the edits for a new entry instead of showing a row.
    m_isNew = true;
    m_current = -1;
    m_grid->selectionModel()->clear();
    showCurrent();
    code->setText(r.codigo);
    // With an empty baseline the generated code counts as changed, so commitCode() goes on to
    // check whether it is already in use.
    m_codigoAnterior.clear();
    commitCode();
    // If the code was in use, commitCode() has moved to that supplier and cleared m_isNew, so the
    // name edit does not take the focus.
    if (m_isNew)
        m_edits.value(QStringLiteral("Nome"))->setFocus();
}

// Works on the padded code. An unchanged code ends the call and a code in use shows the supplier
// that has it. Otherwise a stored supplier is renamed through changeCode(), while for a new one
// the code is only remembered until post() inserts it.
void SupplierWindow::commitCode()
{
    if (m_loading)
        return;
    QLineEdit *code = m_edits.value(QStringLiteral("Codigo"));
    if (code->text().trimmed().isEmpty())
        return;
    const QString padded = org::padCodigoFornecedor(code->text());
    code->setText(padded);
    if (padded == m_codigoAnterior)
        return;
    if (m_registry.exists(padded)) {
        warn(QStringLiteral("Fornecedor já cadastrado"));
        moveTo(padded); // the edit is dropped
        return;
    }
    // An empty m_codigoAnterior means that no stored supplier was shown, so there is no code to
    // rename from.
    if (!m_isNew && !m_codigoAnterior.isEmpty()) {
        const org::SupplierRegistry::Result r = m_registry.changeCode(m_codigoAnterior, padded);
        if (r.outcome == Outcome::Duplicate) {
            warn(QStringLiteral("Fornecedor já cadastrado"));
            moveTo(padded);
            return;
        }
        if (r.outcome != Outcome::Done) {
            error(r.error);
            code->setText(m_codigoAnterior);
            return;
        }
        post();
        m_rows[m_current].insert(QStringLiteral("Codigo"), padded);
        reload(padded);
        return;
    }
    m_codigoAnterior = padded;
}

void SupplierWindow::nameLeft()
{
    if (m_isNew && m_edits.value(QStringLiteral("Codigo"))->text().trimmed().isEmpty())
        reload(); // a name without a code: the new supplier is not stored
}

// Only informs: the message does not stop post(), and the number stays as typed. The country in
// the session's parameters is passed along with it.
void SupplierWindow::checkCnpj()
{
    const QString msg = org::cnpjMessage(org::checkSupplierCnpj(m_edits.value(QStringLiteral("CGC"))->text(),
                                                                session().parametros.Pais));
    if (!msg.isEmpty())
        info(msg);
}

void SupplierWindow::ordena()
{
    const QString keep = currentCode();
    post();
    // The caption names the order the next click gives. While it reads "Ordena NOME", m_byName is
    // false; the click makes it true and the caption becomes "Ordena CODIGO".
    m_byName = m_order->text() == QLatin1String("Ordena NOME");
    m_order->setText(m_byName ? QStringLiteral("Ordena CODIGO") : QStringLiteral("Ordena NOME"));
    reload(keep);
}

void SupplierWindow::procurar()
{
    post();
    if (m_byName) {
        m_byName = false;
        m_order->setText(QStringLiteral("Ordena NOME"));
    }
    QString typed;
    if (!Prompt::current().getText(QStringLiteral("Tavelmor"), QStringLiteral("Digite o Código do Fornecedor !!!"), &typed, false))
        return;
    // Padded by the same function as in commitCode(), so a typed search code is compared in the
    // form in which codes are entered.
    const QString code = org::padCodigoFornecedor(typed);
    if (m_registry.exists(code))
        reload(code);
    else {
        reload(currentCode());
        info(QStringLiteral("Fornecedor não existe"));
    }
}

// Runs on each change of the search text. Text that finds nothing leaves the current supplier in
// place. A code found by the registry but absent from m_rows needs a fresh read of the list, hence
// the post and reload at the end.
void SupplierWindow::buscaPeloNome(const QString &text)
{
    const QString code = m_registry.findByName(text);
    if (code.isEmpty())
        return;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].value(QStringLiteral("Codigo")).toString() == code) {
            selectRow(i);
            return;
        }
    post();
    reload(code);
}

void SupplierWindow::excluir()
{
    // A new entry has no stored row to delete, so dropping the edits is enough and no question is
    // asked.
    if (m_isNew) {
        reload();
        return;
    }
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    if (!ask(QStringLiteral("Deseja realmente excluir o fornecedor ") + code + QStringLiteral(" ?")))
        return;
    const org::SupplierRegistry::Result r = m_registry.remove(code);
    if (r.outcome == Outcome::Error)
        error(r.error);
    // Runs after a failed delete too, so the grid shows what the database holds; the first row
    // becomes current.
    reload();
}

void SupplierWindow::openMail()
{
    org::openMail(m_edits.value(QStringLiteral("EMAIL"))->text());
}

bool SupplierWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Takes the stored code as baseline each time the code edit gains focus. A new entry keeps its
    // own, as currentCode() is empty for it.
    if (event->type() == QEvent::FocusIn && watched == m_edits.value(QStringLiteral("Codigo")))
        m_codigoAnterior = m_isNew ? m_codigoAnterior : currentCode();
    if (orgwin::leftField(event)) {
        if (watched == m_edits.value(QStringLiteral("Codigo")))
            commitCode();
        else if (watched == m_edits.value(QStringLiteral("Nome")))
            nameLeft();
        else if (watched == m_edits.value(QStringLiteral("CGC")))
            checkCnpj();
    }
    return QWidget::eventFilter(watched, event);
}

void SupplierWindow::closeEvent(QCloseEvent *e)
{
    // Posted before the refresh, so the shared datasets of the table read the saved row.
    post();
    orgwin::refreshDatasets({QStringLiteral("fornecedores")});
    QWidget::closeEvent(e);
}

} // namespace tav
