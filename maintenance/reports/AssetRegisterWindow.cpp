/*
 * Dialog that gathers the filter for the asset register and prints or exports the result. Each
 * print or export goes through build, which queries afresh, stores the listing in m_listing and
 * sorts it by the chosen grouping; the output is then made from that member. The item code can be
 * typed or picked, and both ways check it against the catalogue of the selected kind and exchange
 * the current item with the session. Button ids and checkbox positions double as enum values and
 * array indexes, so their order matters.
 */
#include "maintenance/reports/AssetRegisterWindow.h"
#include "maintenance/sending/WindowParts.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "platform/spreadsheet/Export.h"
#include "shell/reporting/ReportHeader.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tav {
using namespace maintenance;

namespace {
const QString kTodosTipos = QStringLiteral("Todos os tipos de material");
const QString kNada = QStringLiteral("Não existem itens para a seleção");

// Shown when a typed code is unknown; notFound serves the code that comes from the picker.
QString notRegistered(QChar k)
{
    return k == QLatin1Char('F') ? QStringLiteral("Ferramenta não cadastrada!")
           : k == QLatin1Char('E') ? QStringLiteral("EPI não cadastrado!")
                                   : QStringLiteral("Item não cadastrado!");
}
QString notFound(QChar k)
{
    return k == QLatin1Char('F') ? QStringLiteral("Ferramenta não encontrada")
           : k == QLatin1Char('E') ? QStringLiteral("EPI não encontrado")
                                   : QStringLiteral("Item não encontrado");
}
} // namespace

AssetRegisterWindow::AssetRegisterWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db), m_register(db)
{
    setObjectName(QStringLiteral("TForm56"));
    setWindowTitle(QStringLiteral("Registro patrimonial"));
    auto *main = new QVBoxLayout(this);
    main->addWidget(maintenance::titleBand(QStringLiteral("Registro patrimonial"), this));

    auto *kindBox = new QGroupBox(this);
    auto *kl = new QHBoxLayout(kindBox);
    m_kinds = new QButtonGroup(this);
    const QStringList kn = {QStringLiteral("Ferramenta"), QStringLiteral("EPI"), QStringLiteral("Itens diversos")};
    // The ids 0, 1 and 2 are what kind() translates back into an item kind.
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(kn[i], kindBox);
        m_kinds->addButton(r, i);
        kl->addWidget(r);
    }
    m_kinds->button(0)->setChecked(true);
    main->addWidget(kindBox);

    auto *item = new QGroupBox(this);
    auto *il = new QGridLayout(item);
    m_todos = new QCheckBox(QStringLiteral("Para todos os itens"), item);
    m_todos->setChecked(true);
    il->addWidget(m_todos, 0, 0, 1, 3);
    il->addWidget(new QLabel(QStringLiteral("Código"), item), 1, 0);
    m_codigo = new QLineEdit(item);
    m_codigo->setObjectName(QStringLiteral("edCodigo"));
    // The same width to which codeLeft pads the code.
    m_codigo->setMaxLength(8);
    il->addWidget(m_codigo, 1, 1);
    m_pick = smallButton(QStringLiteral("..."), item);
    il->addWidget(m_pick, 1, 2);
    il->addWidget(new QLabel(QStringLiteral("Descrição"), item), 1, 3);
    m_nome = new QLineEdit(item);
    m_nome->setReadOnly(true);
    il->addWidget(m_nome, 1, 4);
    il->addWidget(new QLabel(QStringLiteral("Tipo de material"), item), 2, 0);
    m_tipo = new QComboBox(item);
    // The text can be typed freely, and the filter compares it exactly, letter case included.
    // NoInsert keeps typed texts from being added to the list.
    m_tipo->setEditable(true);
    m_tipo->setInsertPolicy(QComboBox::NoInsert);
    m_tipo->addItem(kTodosTipos);
    m_tipo->addItems(m_register.materialTypes());
    m_tipo->setCurrentText(kTodosTipos);
    il->addWidget(m_tipo, 2, 1, 1, 4);
    main->addWidget(item);

    auto *agrupa = new QGroupBox(QStringLiteral("Agrupar por...."), this);
    auto *al = new QGridLayout(agrupa);
    m_groupings = new QButtonGroup(this);
    const QStringList &gc = assetGroupingCaptions();
    for (int i = 0; i < gc.size(); ++i) {
        // The button id is the AssetGrouping value that currentFilter casts back. Buttons run down
        // in columns of five: index 7 lands in row 2 of column 1.
        auto *r = new QRadioButton(gc[i], agrupa);
        m_groupings->addButton(r, i);
        al->addWidget(r, i % 5, i / 5);
    }
    m_groupings->button(0)->setChecked(true);

    auto *st = new QGroupBox(QStringLiteral("Status"), this);
    auto *sl = new QVBoxLayout(st);
    const QStringList sn = {QStringLiteral("Em uso"),        QStringLiteral("Reservada"),
                            QStringLiteral("À disposição"),  QStringLiteral("Em manutenção"),
                            QStringLiteral("Irrecuperável"), QStringLiteral("Venda (caso itens diversos)")};
    // The order is that of AssetFilter::status; currentFilter copies the boxes across by index.
    for (int i = 0; i < 6; ++i) {
        m_status[i] = new QCheckBox(sn[i], st);
        m_status[i]->setChecked(true);
        sl->addWidget(m_status[i]);
    }
    m_comPatrimonio = new QCheckBox(QStringLiteral("Itens com patrimônio identificados"), st);
    m_comPatrimonio->setChecked(true);
    sl->addWidget(m_comPatrimonio);
    auto *mid = new QHBoxLayout;
    mid->addWidget(agrupa, 2);
    mid->addWidget(st, 1);
    main->addLayout(mid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    auto *exporta = new QPushButton(QStringLiteral("Exporta para planilha"), this);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    buttons->addWidget(imprimir);
    buttons->addWidget(exporta);
    buttons->addWidget(fecha);
    main->addLayout(buttons);
    // The checkbox was ticked before its signal was connected, so the matching disabled state is
    // set by hand.
    setSingleItem(false);

    // A code belongs to one kind's catalogue, so changing the kind discards it and returns to all
    // items. If single-item mode was on, ticking the box also disables the code fields through
    // toggled.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int) {
        m_codigo->clear();
        m_nome->clear();
        m_todos->setChecked(true);
    });
    connect(m_todos, &QCheckBox::toggled, this, [this](bool on) { setSingleItem(!on); });
    // Fires on Enter as well as when the field loses focus.
    connect(m_codigo, &QLineEdit::editingFinished, this, &AssetRegisterWindow::codeLeft);
    connect(m_pick, &QPushButton::clicked, this, [this] {
        const QChar k = kind().letter;
        // When the picker returns false, code and name stay as they were.
        if (!pickers::chooseItem(m_db, QString(k), m_codigo->text(), false, this))
            return;
        // The picker's choice is read from the session, then looked up again to obtain the name.
        const QString code = session().CodigoItemAtual;
        if (const std::optional<QString> nome = m_register.itemName(kind(), code)) {
            // setText does not emit editingFinished, so codeLeft does not run for a picked code.
            m_codigo->setText(code);
            m_nome->setText(*nome);
            return;
        }
        m_codigo->clear();
        m_nome->clear();
        error(notFound(k));
    });
    connect(imprimir, &QPushButton::clicked, this, &AssetRegisterWindow::imprimir);
    connect(exporta, &QPushButton::clicked, this, &AssetRegisterWindow::exporta);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
}

const ItemKind &AssetRegisterWindow::kind() const
{
    // checkedId() is -1 when nothing is checked, which falls through to tools just like id 0.
    const int k = m_kinds->checkedId();
    return k == 1 ? itemkind::epis() : k == 2 ? itemkind::miscellaneous() : itemkind::tools();
}

// Enables or disables the code, name and picker button together; what they contain is left alone.
void AssetRegisterWindow::setSingleItem(bool on)
{
    m_codigo->setEnabled(on);
    m_nome->setEnabled(on);
    m_pick->setEnabled(on);
}

AssetFilter AssetRegisterWindow::currentFilter() const
{
    AssetFilter f;
    // The filter holds only a pointer to the kind, so the kind object has to outlive it.
    f.kind = &kind();
    f.todosItens = m_todos->isChecked();
    // Passed on even when all items are selected; filtra ignores it then.
    f.codigo = m_codigo->text();
    f.tipoMaterial = m_tipo->currentText();
    // The lower bound turns -1, no button checked, into Codigo.
    f.grouping = AssetGrouping(std::max(0, m_groupings->checkedId()));
    for (int i = 0; i < 6; ++i)
        f.status[i] = m_status[i]->isChecked();
    f.comPatrimonio = m_comPatrimonio->isChecked();
    return f;
}

void AssetRegisterWindow::codeLeft()
{
    const QChar k = kind().letter;
    // Set before the empty check, so the session learns the kind even when no code was typed.
    session().TipoItemAtual = QString(k);
    if (m_codigo->text().isEmpty())
        return;
    // Codes are stored in the form of eight characters with leading zeros: "123" becomes
    // "00000123" before the lookup and in the field.
    const QString code = m_codigo->text().trimmed().rightJustified(8, QLatin1Char('0'));
    m_codigo->setText(code);
    session().CodigoItemAtual = code;
    if (const std::optional<QString> nome = m_register.itemName(kind(), code)) {
        m_nome->setText(*nome);
        return;
    }
    // Cleared before the message appears. Should the message take the focus and editingFinished
    // fire again, codeLeft finds an empty field and returns without a second message.
    m_codigo->clear();
    m_nome->clear();
    error(notRegistered(k));
}

// Refills m_listing from the current controls and returns false, after telling the user, when it
// is empty. Callers must stop on false.
bool AssetRegisterWindow::build()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Read once, so the query and the sort work with the same grouping.
    const AssetFilter f = currentFilter();
    m_listing = m_register.filtra(f);
    // Restored before the message below, which would otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (m_listing.isEmpty()) {
        info(kNada);
        return false;
    }
    AssetRegister::sort(m_listing, f.grouping);
    return true;
}

bool AssetRegisterWindow::imprimir()
{
    if (!build())
        return false;
    // The grouping used for sorting in build must also choose the report's name and layout,
    // because the group breaks rely on that order.
    const AssetGrouping g = currentFilter().grouping;
    reporting::previewRelatorio(m_db, session(),
                                {56, AssetRegister::reportName(g), QStringLiteral("REGISTRO DE PATRIMÔNIO")},
                                AssetRegister::buildReport(m_listing, g, m_tipo->currentText()), this);
    // True means the listing was not empty and the preview was called; the preview's own outcome
    // is not reported.
    return true;
}

bool AssetRegisterWindow::exporta()
{
    if (!build())
        return false;
    const ItemKind &k = kind();
    sheet::ExportTable t;
    t.title.company = reporting::carregaEmpresa(m_db).nome;
    t.title.product = QStringLiteral("Almoxarifado");
    t.title.title = QStringLiteral("REGISTRO DE PATRIMÔNIO");
    t.title.filters = {k.letter == QLatin1Char('F')   ? QStringLiteral("Tipo de Item: Ferramentas")
                       : k.letter == QLatin1Char('E') ? QStringLiteral("Tipo de Item: EPI")
                                                      : QStringLiteral("Tipo de Item: Itens diversos"),
                       QString()};
    t.headings = AssetRegister::exportHeadings(k);
    int i = 0;
    // Hands over one row per call and returns false at the end, leaving out untouched. Both i and
    // k are captured by reference, so the table must not be used after this function returns.
    t.next = [this, &i, &k](QVector<QVariant> &out) {
        if (i >= m_listing.size())
            return false;
        out = AssetRegister::exportRow(m_listing[i++], k);
        return true;
    };
    // Unlike printing, the result reflects whether the export itself succeeded.
    return sheet::exportaPlanilha(t).ok;
}

} // namespace tav
