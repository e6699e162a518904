#include "registries/windows/ItemRegistryWindow.h"

#include "data/module/DataModule3.h"
#include "data/module/Dataset.h"
#include "data/pickers/Pickers.h"
#include "data/pickers/RowsModel.h"
#include "data/view/GridLook.h"
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "platform/barcode/Barcode.h"
#include "registries/core/AssetNumbers.h"
#include "registries/widgets/BoundFields.h"
#include "shell/formats/FieldRules.h"
#include "registries/widgets/CodeBarcodeView.h"
#include "registries/core/SupplierSearch.h"
#include "registries/miscitems/widgets/SalePanel.h"
#include "registries/widgets/SupplierPanel.h"
#include "shell/connection/Connection.h"
#include "shell/login/Login.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/formats/Formats.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tav {

namespace {

const QString kS = QStringLiteral("S");
const QString kN = QStringLiteral("N");

using fields::decimalKeys;
using fields::setEditable;
using fields::setWidgetText;
using fields::widgetText;
using fields::yesNo;
// Shown quantities and money in the program's format ("1,234.50"); a field typed over has no thousands.
QString num(double v) { return fmt::number(v, 2); }

} // namespace

ItemRegistryWindow::ItemRegistryWindow(const registry::RegistryKind &kind, QSqlDatabase db, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_db(db), m_reg(db, kind), m_units(db, kind), m_tabs(db, kind),
      m_lock(session().direitos)
{
    setObjectName(kind.windowName);
    setWindowTitle(kind.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    if (dm::DataModule3 *dmod = dm::DataModule3::current())
        m_cat = dmod->dataset(kind.catalogueDataset);
    if (!m_cat) {
        m_ownCat = std::make_unique<dm::Dataset>(db, kind.catalogueDataset, kind.item->catalogue);
        m_cat = m_ownCat.get();
    }
    if (!m_cat->isOpen()) {
        QString err;
        if (!m_cat->open(&err))
            error(err);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_pages, 1);
    buildItemPage();
    // Every edit bound to the catalogue takes its column's width from the schema.
    for (const Bound &b : std::as_const(m_bound))
        fields::limitToColumn(b.widget, *m_cat, b.column);
    if (m_kind.isMisc) {
        buildUnitsPage();
        buildPurchasesPage();
    } else {
        buildPurchasesPage();
        buildUnitsPage();
    }
    if (m_kind.hasComposition)
        buildCompositionPage();
    if (!m_kind.testsTable.isEmpty())
        buildTestsPage();
    buildHoldersPage();
    buildListPage();
    buildBar();
    buildPanels();
    layout->addWidget(control(QStringLiteral("bar")));
    // The page control's own minimum comes out a pixel short of its first page's boxes.
    m_pages->setMinimumHeight(m_pages->minimumSizeHint().height() + 2);
    resize(1100, 700);

    connect(m_cat, &dm::Dataset::currentChanged, this, [this] {
        if (m_cat->state() == dm::State::Browse)
            loadItem();
    });

    // Opening (FormShow).
    fillLookups();
    if (auto *cor = qobject_cast<QComboBox *>(control(QStringLiteral("Cor")))) {
        cor->clear();
        cor->addItems(m_reg.colours());
    }
    // The misc-item window ties "Compra" to no right.
    control(QStringLiteral("Compra"))->setEnabled((m_kind.isMisc || session().direitos.granted(QStringLiteral("VerAlerta")))
                                                    && windowRegistry().contains(QStringLiteral("TForm133")));
    // Enter moves the focus to the next control, except in the memos.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w)
            || qobject_cast<QAbstractSpinBox *>(w) || (m_kind.isMisc && qobject_cast<QPlainTextEdit *>(w)))
            w->installEventFilter(this);
    m_pages->setCurrentIndex(0);
    // An item handed over by another window (the alerts' double click) is shown.
    bool moved = false;
    if (session().TipoItemAtual.trimmed().toUpper() == QString(m_kind.item->letter) && !session().CodigoItemAtual.isEmpty())
        moved = moveToCode(session().CodigoItemAtual);
    setOrder(1); // "Nome"
    if (moved)
        moveToCode(session().CodigoItemAtual);
    else if (m_cat->currentIndex() < 0)
        m_cat->first();
    loadItem();
    atualizaCompra();
    lockWindow();
}

ItemRegistryWindow::~ItemRegistryWindow()
{
    // Losing the focus while the window goes away must not run the field checks.
    for (QWidget *w : findChildren<QWidget *>())
        w->blockSignals(true);
    removeEventFilter(this);
    m_controls.clear();
}

QTableView *ItemRegistryWindow::grid(RowsModel **model, const QStringList &headers, QWidget *parent)
{
    *model = new RowsModel(headers, this);
    auto *v = new QTableView(parent);
    v->setModel(*model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->setDefaultSectionSize(22);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setStretchLastSection(true);
    v->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return v;
}

QLineEdit *ItemRegistryWindow::field(const QString &column) const { return qobject_cast<QLineEdit *>(control(column)); }

QWidget *ItemRegistryWindow::control(const QString &name) const
{
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return nullptr;
}

void ItemRegistryWindow::buildItemPage()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    // Tight rows: embedded, the page fits the main window's work panel.
    grid->setVerticalSpacing(1);
    outer->setSpacing(2);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addLayout(grid);
    int row = 0, col = 0;
    auto place = [&](const QString &label, QWidget *w, int span = 1) {
        if (col + 1 + span > 6) {
            ++row;
            col = 0;
        }
        auto *l = new QLabel(label, page);
        l->setBuddy(w);
        grid->addWidget(l, row, col, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(w, row, col + 1, 1, span);
        col += 1 + span;
        fields::setLabel(w, label);
    };
    auto bind = [&](const QString &column, QWidget *w, bool lockable) {
        w->setObjectName(column);
        m_controls.insert(column, w);
        m_bound.push_back({column, w, lockable});
        if (lockable)
            m_itemLocked << w;
    };
    auto edit = [&](const QString &column, const QString &label, bool lockable, int span = 1, bool decimals = false) {
        auto *e = new QLineEdit(page);
        bind(column, e, lockable);
        if (decimals)
            decimalKeys(e);
        place(label, e, span);
        return e;
    };
    auto combo = [&](const QString &column, const QString &label, bool lockable, const QString &registry = {}) {
        auto *c = new QComboBox(page);
        c->setMinimumWidth(160);
        bind(column, c, lockable);
        if (registry.isEmpty()) {
            place(label, c);
        } else {
            auto *box = new QWidget(page);
            auto *h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(c, 1);
            auto *b = new QPushButton(QStringLiteral("..."), box);
            b->setObjectName(QStringLiteral("Btn") + column);
            b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            b->setToolTip(QStringLiteral("Cadastro"));
            grid::fitSmallButton(b);
            m_controls.insert(b->objectName(), b);
            m_itemLocked << b;
            b->setProperty("registry", registry);
            connect(b, &QPushButton::clicked, this, [this, registry] { openRegistry(registry); });
            h->addWidget(b);
            place(label, box);
        }
        return c;
    };
    auto check = [&](const QString &column, const QString &text, bool lockable) {
        auto *b = new QCheckBox(text, page);
        bind(column, b, lockable);
        if (col + 2 > 6) {
            ++row;
            col = 0;
        }
        grid->addWidget(b, row, col + 1, 1, 2);
        col += 3;
        return b;
    };
    auto ro = [&](const QString &column, const QString &label) {
        auto *e = new QLineEdit(page);
        e->setReadOnly(true);
        e->setObjectName(column);
        m_controls.insert(column, e);
        m_bound.push_back({column, e, false});
        place(label, e);
        return e;
    };

    auto *code = edit(QStringLiteral("Codigo"), QStringLiteral("Código"), true);
    QFont bold = code->font();
    bold.setBold(true);
    code->setFont(bold);
    code->installEventFilter(this);
    connect(code, &QLineEdit::editingFinished, this, &ItemRegistryWindow::codeLeft);
    auto *tButton = new QPushButton(QStringLiteral("T"), page);
    tButton->setObjectName(QStringLiteral("BtnAlteraCodigo"));
    tButton->setToolTip(QStringLiteral("Altera o código do item"));
    tButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid::fitSmallButton(tButton);
    m_controls.insert(tButton->objectName(), tButton);
    m_itemLocked << tButton;
    connect(tButton, &QPushButton::clicked, this, &ItemRegistryWindow::openCodeChange);
    grid->addWidget(tButton, row, col++);
    m_barcode = new CodeBarcodeView(page);
    m_barcode->setObjectName(QStringLiteral("CodigoBarras"));
    // Beside the code and right of "Nome" (which spans three columns of the next row).
    grid->addWidget(m_barcode, row, col + 1, 2, 2);
    ++row;
    col = 0;
    edit(QStringLiteral("Nome"), QStringLiteral("Nome"), true, 3);
    ++row;
    col = 0;
    auto *vida = edit(m_kind.item->lifeColumn, QStringLiteral("Vida útil (dias)"), !m_kind.isMisc);
    if (!m_kind.isMisc)
        vida->setValidator(new QIntValidator(0, 1000000, vida));
    auto *rButton = new QPushButton(QStringLiteral("R"), page);
    rButton->setObjectName(QStringLiteral("BtnRevalida"));
    rButton->setToolTip(m_kind.isEpi ? QStringLiteral("Revalidação de vida útil itens entregues")
                                     : QStringLiteral("Revalidação de vida útil nos itens entregues"));
    rButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid::fitSmallButton(rButton);
    m_controls.insert(rButton->objectName(), rButton);
    connect(rButton, &QPushButton::clicked, this, &ItemRegistryWindow::revalida);
    grid->addWidget(rButton, row, col++);
    edit(m_kind.item->minimumColumn, QStringLiteral("Min. Estoq"), true, 1, true);
    ++row;
    col = 0;
    edit(QStringLiteral("Maximo"), QStringLiteral("Máx. Estoq"), true, 1, true);
    combo(QStringLiteral("Unidade"), QStringLiteral("Unidade"), true, QStringLiteral("TFrmUnidade"));
    auto *limite = edit(QStringLiteral("Limite"), QStringLiteral("Limite"), true);
    limite->setValidator(new QIntValidator(-1000000, 1000000, limite));
    limite->setToolTip(QStringLiteral("Aqui deve ser informada a quantidade que deve ser entregue ao empregado no intervalo "
                                      "de tempo assinalado no campo periodicidade."));
    auto *periodo = combo(QStringLiteral("Periodo"), QStringLiteral("Periodicidade"), true);
    periodo->addItems({QStringLiteral("Sem limite"), QStringLiteral("Diária"), QStringLiteral("Semanal"),
                       QStringLiteral("Quinzenal"), QStringLiteral("Mensal"), QStringLiteral("Bimensal"),
                       QStringLiteral("Trimestral"), QStringLiteral("Semestral"), QStringLiteral("Anual"),
                       QStringLiteral("Bi-anual")});
    connect(limite, &QLineEdit::editingFinished, this, [this, limite, periodo] {
        if (!m_kind.isMisc && limite->text().toDouble() <= 0)
            periodo->setCurrentText(QStringLiteral("Sem limite"));
    });
    combo(QStringLiteral("TipoMaterial"), QStringLiteral("Tipo de material"), true, QStringLiteral("TForm126"));
    combo(QStringLiteral("Tipo_de_uso"), QStringLiteral("Tipo de Uso"), true, QStringLiteral("TFrmTipo"));
    edit(QStringLiteral("NCM"), QStringLiteral("NCM"), true);
    edit(QStringLiteral("UnitBase"), QStringLiteral("Vl Unit (padrão)"), true, 1, true);
    combo(QStringLiteral("Localizacao"), QStringLiteral("Local padrão de armazenagem"), true, QStringLiteral("TForm125"));
    combo(QStringLiteral("nompropria"), QStringLiteral("Nome do proprietário"), true, QStringLiteral("TForm169"));
    edit(QStringLiteral("CodCompra"), QStringLiteral("Cód. compra"), false);
    edit(QStringLiteral("valordia"), QStringLiteral("Vl Diária"), false, 1, true);
    ++row;
    col = 0;
    check(QStringLiteral("Consumivel"), QStringLiteral("Consumível - não retorna ao estoque"), true);
    {
        // "dias antes" beside the e-mail box, on its row.
        auto *box = new QWidget(page);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        auto *mail = new QCheckBox(QStringLiteral("Selecionado para envio de e-mail"), box);
        bind(QStringLiteral("emailsn"), mail, true);
        h->addWidget(mail);
        auto *antecede = new QLineEdit(box);
        bind(QStringLiteral("antecede"), antecede, false);
        decimalKeys(antecede);
        auto *l = new QLabel(QStringLiteral("dias antes"), box);
        l->setBuddy(antecede);
        h->addWidget(l);
        h->addWidget(antecede, 1);
        fields::setLabel(antecede, QStringLiteral("dias antes"));
        grid->addWidget(box, row, col + 1, 1, 2);
        col += 3;
    }
    ++row;
    col = 0;
    check(QStringLiteral("propria"), QStringLiteral("Item alugado"), true);
    auto *ajusta = check(QStringLiteral("ajustapat"), QStringLiteral("Estoque=Patrimônio"), false);
    ajusta->setToolTip(QStringLiteral("Ajustar o estoque de acordo com os  patrimônios cadastrados."));
    if (m_kind.isEpi) {
        ++row;
        col = 0;
        auto *cor = combo(QStringLiteral("Cor"), QStringLiteral("Cor predominante (se aplicável)"), false);
        cor->setEditable(true);
        // Its long caption wraps rather than widening the whole label column.
        for (QLabel *l : page->findChildren<QLabel *>())
            if (l->buddy() == cor)
                l->setWordWrap(true);
        auto *grupo = combo(QStringLiteral("grupoepi"), QStringLiteral("Grupo de EPI"), true, QStringLiteral("TForm163"));
        Q_UNUSED(grupo);
        auto *clear = new QPushButton(QStringLiteral("L"), page);
        clear->setObjectName(QStringLiteral("BtnLimpaGrupo"));
        clear->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        grid::fitSmallButton(clear);
        m_controls.insert(clear->objectName(), clear);
        m_itemLocked << clear;
        connect(clear, &QPushButton::clicked, this, [this] {
            if (auto *g = qobject_cast<QComboBox *>(control(QStringLiteral("grupoepi"))))
                g->setCurrentIndex(0);
        });
        grid->addWidget(clear, row, col++);
        ++row;
        col = 0;
        auto *caBox = new QGroupBox(QStringLiteral("CA utilizado como padrão para entregas"), page);
        auto *caLayout = new QHBoxLayout(caBox);
        caLayout->setContentsMargins(6, 3, 6, 3);
        caBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum); // never squeezed below its fields
        for (const auto &[column, label] : {std::pair{QStringLiteral("CA"), QStringLiteral("CA")},
                                            std::pair{QStringLiteral("Validade"), QStringLiteral("Validade CA")},
                                            std::pair{QStringLiteral("Fabricante"), QStringLiteral("Fabricante")}}) {
            caLayout->addWidget(new QLabel(label, caBox));
            auto *e = new QLineEdit(caBox);
            e->setReadOnly(true);
            e->setObjectName(column);
            m_controls.insert(column, e);
            m_bound.push_back({column, e, false});
            caLayout->addWidget(e);
        }
        auto *caButton = new QPushButton(QStringLiteral("CA padrão"), caBox);
        caButton->setObjectName(QStringLiteral("BtnCAPadrao"));
        caButton->setProperty("tavSideButton", true); // beside the CA: clicked, never an Enter stop
        m_controls.insert(caButton->objectName(), caButton);
        m_itemLocked << caButton;
        caButton->setProperty("registry", QStringLiteral("TForm92"));
        connect(caButton, &QPushButton::clicked, this, [this] {
            session().CodigoItemAtual = currentCode();
            openRegistry(QStringLiteral("TForm92"));
        });
        caLayout->addWidget(caButton);
        grid->addWidget(caBox, row, 0, 1, 6);
    }
    ++row;
    col = 0;
    auto *memoRow = new QHBoxLayout;
    for (const auto &[column, label] : {std::pair{m_kind.item->purchaseData, QStringLiteral("Dados para compra")},
                                        std::pair{m_kind.item->notesColumn, QStringLiteral("Observações")}}) {
        auto *box = new QVBoxLayout;
        box->addWidget(new QLabel(label, page));
        auto *m = new QPlainTextEdit(page);
        m->setMaximumHeight(38);
        bind(column, m, true);
        fields::setLabel(m, label);
        box->addWidget(m);
        memoRow->addLayout(box);
    }
    grid->addLayout(memoRow, row, 0, 1, 6);
    ++row;
    col = 0;
    auto *last = new QGroupBox(QStringLiteral("Informações sobre a última compra"), page);
    auto *lastLayout = new QHBoxLayout(last);
    lastLayout->setContentsMargins(6, 3, 6, 3);
    last->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    for (const auto &[column, label] : {std::pair{QStringLiteral("UltimaData"), QStringLiteral("Data")},
                                        std::pair{QStringLiteral("UltimoValorF"), QStringLiteral("Valor")},
                                        std::pair{QStringLiteral("NF_U"), QStringLiteral("Nota Fiscal")},
                                        std::pair{QStringLiteral("NomeFornecedor"), QStringLiteral("Fornecedor")}}) {
        lastLayout->addWidget(new QLabel(label, last));
        auto *e = new QLineEdit(last);
        e->setReadOnly(true);
        e->setObjectName(column);
        m_controls.insert(column, e);
        m_bound.push_back({column, e, false});
        lastLayout->addWidget(e);
    }
    if (m_kind.isMisc)
        for (const auto &[column, label] : {std::pair{QStringLiteral("NF_R"), QStringLiteral("NF Remessa")},
                                            std::pair{QStringLiteral("Documento"), QStringLiteral("Documento de compra")}}) {
            lastLayout->addWidget(new QLabel(label, last));
            auto *e = new QLineEdit(last);
            e->setReadOnly(true);
            e->setObjectName(column);
            m_controls.insert(column, e);
            m_bound.push_back({column, e, false});
            lastLayout->addWidget(e);
        }
    grid->addWidget(last, row, 0, 1, 6);
    ++row;
    col = 0;
    auto *estoque = ro(QStringLiteral("Quantidade"), QStringLiteral("Estoque"));
    QFont big = estoque->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    estoque->setFont(big);
    ro(QStringLiteral("UltimoValor"), QStringLiteral("Valor base"));
    ro(QStringLiteral("Total"), QStringLiteral("Total"));
    ++row;
    col = 0;
    ro(m_kind.isEpi ? QStringLiteral("Totalgeral") : QStringLiteral("TotalGeral"), QStringLiteral("Total Geral"));
    auto *locais = new QPushButton(QStringLiteral("Locais de armazenagem"), page);
    locais->setObjectName(QStringLiteral("BtnLocais"));
    m_controls.insert(locais->objectName(), locais);
    locais->setEnabled(windowRegistry().contains(QStringLiteral("TForm155")));
    connect(locais, &QPushButton::clicked, this, [this] {
        session().CodigoItemAtual = currentCode();
        session().TipoItemAtual = QString(m_kind.item->letter);
        openWindow(QStringLiteral("TForm155"));
    });
    grid->addWidget(locais, row, 2, 1, 2);
    m_extraButton = new QPushButton(QStringLiteral("Entradas Extras"), page);
    m_extraButton->setObjectName(QStringLiteral("BtnEntradasExtras"));
    m_controls.insert(m_extraButton->objectName(), m_extraButton);
    connect(m_extraButton, &QPushButton::clicked, this, &ItemRegistryWindow::openExtraEntries);
    grid->addWidget(m_extraButton, row, 4, 1, 2);

    // Photo column at the right.
    auto *photoBox = new QVBoxLayout;
    auto *photo = new QLabel(page);
    photo->setObjectName(QStringLiteral("Foto"));
    photo->setFixedSize(140, 140);
    photo->setFrameShape(QFrame::Box);
    photo->setAlignment(Qt::AlignCenter);
    m_controls.insert(QStringLiteral("FotoImagem"), photo);
    photoBox->addWidget(photo);
    auto *take = new QPushButton(QStringLiteral("Foto"), page);
    take->setObjectName(QStringLiteral("BtnFoto"));
    take->setToolTip(m_kind.isEpi || m_kind.isMisc
                         ? QStringLiteral("Utilize imagens na proporção de 1x1 em baixa resolução com tamanho até 30 kb.")
                         : QStringLiteral("Utilize imagens na proporção de 1x1 em baixa resolução."));
    take->setEnabled(windowRegistry().contains(QStringLiteral("TForm117")));
    connect(take, &QPushButton::clicked, this, [this] {
        session().FormChamador = m_kind.webcamCaller;
        openWindow(QStringLiteral("TForm117"));
        loadItem();
    });
    m_controls.insert(take->objectName(), take);
    photoBox->addWidget(take);
    auto *remove = new QPushButton(QStringLiteral("Remove foto"), page);
    remove->setObjectName(QStringLiteral("BtnRemoveFoto"));
    m_controls.insert(remove->objectName(), remove);
    connect(remove, &QPushButton::clicked, this, [this] {
        if (!ask(m_kind.photoQuestion + m_cat->value(QStringLiteral("Nome")).toString() + QStringLiteral(" ?")))
            return;
        if (m_cat->state() == dm::State::Browse)
            m_cat->edit();
        m_cat->setValue(QStringLiteral("foto"), QVariant());
        if (auto *l = qobject_cast<QLabel *>(control(QStringLiteral("FotoImagem"))))
            l->clear();
    });
    photoBox->addWidget(remove);
    photoBox->addStretch();
    grid->addLayout(photoBox, 0, 7, 6, 1);

    outer->addWidget(new QLabel(QStringLiteral("Solicitações do item em andamento"), page));
    auto *req = this->grid(&m_reqModel,
                           {QStringLiteral("Número"), QStringLiteral("Dt Entrega"), QStringLiteral("Tempo"),
                            QStringLiteral("Cód Forn"), QStringLiteral("Fornecedor"), QStringLiteral("Pedido"),
                            QStringLiteral("Qtdade"), QStringLiteral("Qtd Forn")},
                           page);
    req->setObjectName(QStringLiteral("GridSolicitacoes"));
    req->setMinimumHeight(req->horizontalHeader()->sizeHint().height() + 22 + 2 * req->frameWidth());
    outer->addWidget(req, 1);
    m_pages->addTab(page, m_kind.isEpi    ? QStringLiteral("Cadastramento do EPI")
                          : m_kind.isMisc ? QStringLiteral("Cadastramento do item")
                                          : QStringLiteral("Cadastramento da ferramenta"));
}

void ItemRegistryWindow::buildPurchasesPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *title = new QLabel(QStringLiteral("COMPRAS DO ITEM"), page);
    title->setObjectName(QStringLiteral("TituloCompras"));
    v->addWidget(title);
    auto *name = new QLabel(page);
    name->setObjectName(QStringLiteral("ItemCompras"));
    m_controls.insert(name->objectName(), name);
    v->addWidget(name);
    QStringList headers{QStringLiteral("NF"), m_kind.isEpi ? QStringLiteral("Fornec") : QStringLiteral("Cód Forn"),
                        QStringLiteral("Fornecedor"), QStringLiteral("Data"), QStringLiteral("Pedido"),
                        QStringLiteral("Qtdade"), QStringLiteral("Valor")};
    if (m_kind.isEpi)
        headers << QStringLiteral("CA") << QStringLiteral("Dataca");
    headers << QStringLiteral("Fabricante") << QStringLiteral("Local");
    auto *g = grid(&m_purchModel, headers, page);
    g->setObjectName(QStringLiteral("GridCompras"));
    v->addWidget(g, 1);
    auto *h = new QHBoxLayout;
    m_totalLabel = new QLabel(page);
    m_totalLabel->setObjectName(QStringLiteral("TotalCompras"));
    h->addWidget(m_totalLabel);
    h->addStretch();
    auto *compra = new QPushButton(QStringLiteral("Compra"), page);
    compra->setObjectName(QStringLiteral("BtnCompra"));
    m_controls.insert(QStringLiteral("Compra"), compra);
    auto open = [this, g] {
        const int r = g->currentIndex().isValid() ? g->currentIndex().row() : -1;
        session().CodigoItemAtual = currentCode();
        if (r >= 0 && r < m_purchRows.size())
            session().compra.NotaFiscal = m_purchRows.at(r).notaFiscal;
        openWindow(QStringLiteral("TForm133"));
    };
    connect(compra, &QPushButton::clicked, this, [this, open] {
        open();
        moveToCode(currentCode());
        atualizaCompra();
    });
    connect(g, &QTableView::doubleClicked, this, [this, open] {
        if (control(QStringLiteral("Compra"))->isEnabled())
            open();
    });
    h->addWidget(compra);
    v->addLayout(h);
    m_pages->addTab(page, QStringLiteral("Compras"));
}

void ItemRegistryWindow::buildUnitsPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *name = new QLabel(page);
    name->setObjectName(QStringLiteral("ItemPatrimonio"));
    m_controls.insert(name->objectName(), name);
    v->addWidget(name);
    auto *split = new QHBoxLayout;
    m_unitsGrid = grid(&m_unitsModel,
                       {QStringLiteral("Patrimônio"), QStringLiteral("Descrição"), QStringLiteral("Status"),
                        QStringLiteral("Matrícula"), QStringLiteral("Empregado"), QStringLiteral("Local")},
                       page);
    m_unitsGrid->setObjectName(QStringLiteral("GridPatrimonios"));
    connect(m_unitsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) { loadUnit(cur.row()); });
    connect(m_unitsGrid, &QTableView::clicked, this, [this] { enableSale(); });
    split->addWidget(m_unitsGrid, 3);
    auto *form = new QFormLayout;
    auto addUnit = [&](const QString &name, const QString &label, QWidget *w, bool lockable) {
        w->setObjectName(QStringLiteral("U_") + name);
        m_controls.insert(w->objectName(), w);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            fieldrules::limitToColumn(e, m_db, m_kind.item->unitsTable, name);
        if (lockable)
            m_unitLocked << w;
        form->addRow(label, w);
    };
    auto *pat = new QLineEdit(page);
    pat->installEventFilter(this);
    connect(pat, &QLineEdit::editingFinished, this, [this, pat] {
        const QString n = pat->text().trimmed();
        if (m_newUnit) {
            if (n.isEmpty())
                return;
            for (int i = 0; i < m_unitRows.size(); ++i)
                if (m_unitRows.at(i).unit.patrimonio.compare(n, Qt::CaseInsensitive) == 0) {
                    warn(registry::Units::duplicateMessage());
                    m_newUnit = false;
                    m_unitsGrid->selectRow(i);
                    loadUnit(i);
                    return;
                }
        } else if (pat->property("onEntry").toString() != pat->text() && !pat->property("onEntry").toString().isEmpty()) {
            pat->setText(pat->property("onEntry").toString()); // a saved number changes only with "T"
        }
    });
    addUnit(QStringLiteral("Patrimonio"), m_kind.isEpi ? QStringLiteral("Nº ") : QStringLiteral("Nº Patrimônio"), pat, true);
    for (const auto &[n, l] : {std::pair{QStringLiteral("Status"), QStringLiteral("Status")},
                               std::pair{QStringLiteral("Matricula"), QStringLiteral("Matrícula")},
                               std::pair{QStringLiteral("Empregado"), QStringLiteral("Empregado")},
                               std::pair{QStringLiteral("Contrato"), QStringLiteral("Contrato")},
                               std::pair{QStringLiteral("Data"), QStringLiteral("Data / Hora")}}) {
        auto *e = new QLineEdit(page);
        e->setReadOnly(true);
        addUnit(n, l, e, false);
    }
    addUnit(QStringLiteral("Descricao"), QStringLiteral("Descrição"), new QLineEdit(page), true);
    addUnit(QStringLiteral("NotaFiscal"), QStringLiteral("NF compra"), new QLineEdit(page), true);
    auto *fornRow = new QWidget(page);
    auto *fh = new QHBoxLayout(fornRow);
    fh->setContentsMargins(0, 0, 0, 0);
    auto *forn = new QLineEdit(fornRow);
    forn->setObjectName(QStringLiteral("U_CodFornece"));
    fieldrules::limitToColumn(forn, m_db, m_kind.item->unitsTable, QStringLiteral("CodFornece"));
    forn->setMaximumWidth(70);
    m_controls.insert(forn->objectName(), forn);
    m_unitLocked << forn;
    if (m_kind.isMisc)
        connect(forn, &QLineEdit::editingFinished, this, [this, forn] {
            if (forn->isReadOnly() || forn->text().trimmed().isEmpty())
                return;
            const QString padded = forn->text().trimmed().rightJustified(5, QLatin1Char('0'));
            if (padded != QLatin1String("00000") && suppliers::nameOf(m_db, padded).isEmpty()) {
                warn(QStringLiteral("Fornecedor não cadastrado!"));
                return;
            }
            forn->setText(padded);
        });
    fh->addWidget(forn);
    auto *fornName = new QLabel(fornRow);
    fornName->setObjectName(QStringLiteral("U_NomeFornece"));
    m_controls.insert(fornName->objectName(), fornName);
    fh->addWidget(fornName, 1);
    auto *fornButton = new QPushButton(QStringLiteral("..."), fornRow);
    fornButton->setObjectName(QStringLiteral("BtnFornecedor"));
    fornButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_controls.insert(fornButton->objectName(), fornButton);
    m_unitLocked << fornButton;
    fh->addWidget(fornButton);
    fornRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    form->addRow(QStringLiteral("Fornecedor"), fornRow);
    addUnit(QStringLiteral("Garantia"), QStringLiteral("Garantias (compra e manutenção)"), new QLineEdit(page), true);
    addUnit(QStringLiteral("desmobilizado"), QString(), new QCheckBox(QStringLiteral("Desmobilizado"), page), true);
    auto *local = new QComboBox(page);
    addUnit(QStringLiteral("local"), QStringLiteral("Local padrão de armazenagem"), local, true);
    auto *obs = new QPlainTextEdit(page);
    obs->setMaximumHeight(50);
    addUnit(QStringLiteral("Observa"), QStringLiteral("Observações"), obs, true);
    split->addLayout(form, 2);
    v->addLayout(split, 1);

    auto *buttons = new QGridLayout;
    auto button = [&](const QString &caption, const QString &name, bool lockable, int r, int c, auto slot) {
        auto *b = new QPushButton(caption, page);
        b->setObjectName(name);
        m_controls.insert(name, b);
        if (lockable)
            m_unitLocked << b;
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b, r, c);
        return b;
    };
    button(QStringLiteral("Novo"), QStringLiteral("BtnUnidadeNovo"), true, 0, 0, [this] { unitNovo(); });
    button(QStringLiteral("Grava"), QStringLiteral("BtnUnidadeGrava"), true, 0, 1, [this] { unitGrava(); });
    button(QStringLiteral("Exclui"), QStringLiteral("BtnUnidadeExclui"), true, 0, 2, [this] { unitExclui(); });
    button(QStringLiteral("T"), QStringLiteral("BtnUnidadeAltera"), true, 0, 3, [this] {
        auto *old = qobject_cast<QLineEdit *>(control(QStringLiteral("R_Antigo")));
        auto *nw = qobject_cast<QLineEdit *>(control(QStringLiteral("R_Novo")));
        const QString cur = qobject_cast<QLineEdit *>(control(QStringLiteral("U_Patrimonio")))->text();
        if (cur.isEmpty())
            return;
        old->setText(cur);
        nw->setText(cur);
        showPanel(m_renumberPanel);
    });
    button(QStringLiteral("G"), QStringLiteral("BtnUnidadeGera"), true, 0, 4, [this] { unitGera(); });
    button(QStringLiteral("Cria Patrimônio"), QStringLiteral("BtnCriaPatrimonio"), false, 1, 0, [this] {
        ensureUnits();
        const std::optional<assets::Parameters> p = assets::readParameters(m_db);
        qobject_cast<QLabel *>(control(QStringLiteral("C_Info")))
            ->setText(QStringLiteral("Código com: %1    Patrimônio com: %2    Iniciar em: %3")
                          .arg(p ? p->pcodigo : 0)
                          .arg(p ? p->pattamanho : 0)
                          .arg(m_unitRows.size() + 1));
        showPanel(m_createPanel);
    });
    button(m_kind.isEpi || m_kind.isMisc ? QStringLiteral("Soma") : QStringLiteral("Soma por Status"), QStringLiteral("BtnSoma"),
           false, 1, 1, [this] { showTotals(); });
    if (m_kind.isMisc) {
        m_sellButton = button(QStringLiteral("Venda"), QStringLiteral("BtnVenda"), true, 0, 5, [this] { venda(); });
        // The units navigator follows the situation list when it holds rows.
        auto step = [this](int delta) {
            ensureUnits();
            int r = m_unitsGrid->currentIndex().row() + delta;
            if (r >= 0 && r < m_unitRows.size()) {
                m_unitsGrid->selectRow(r);
                loadUnit(r);
            }
            if (m_sitModel && m_sitModel->rowCount() > 0) {
                auto *sit = qobject_cast<QTableView *>(control(QStringLiteral("GridSituacao")));
                const int sr = sit && sit->currentIndex().isValid() ? sit->currentIndex().row() : 0;
                const QString p = m_sitModel->cell(sr, 0).toString();
                for (int i = 0; i < m_unitRows.size(); ++i)
                    if (m_unitRows.at(i).unit.patrimonio == p) {
                        m_unitsGrid->selectRow(i);
                        loadUnit(i);
                    }
            }
            enableSale();
        };
        button(QStringLiteral("<"), QStringLiteral("BtnUnidadeAnterior"), true, 1, 5, [step] { step(-1); });
        button(QStringLiteral(">"), QStringLiteral("BtnUnidadeProximo"), true, 1, 6, [step] { step(1); });
    }
    button(QStringLiteral("Consulta Situação do Patrimônio"), QStringLiteral("BtnSituacao"), false, 1, 2, [this] {
        showPanel(m_situationPanel);
        showSituation(m_situation->currentText());
    });
    button(QStringLiteral("Ajusta Patrimônio"), QStringLiteral("BtnAjustaPatrimonio"), false, 1, 3, [this] { ajustaPatrimonio(); });
    m_adjustLabel = new QLabel(QStringLiteral("Patrimônio x Estoque"), page);
    m_adjustLabel->setObjectName(QStringLiteral("PatrimonioEstoque"));
    buttons->addWidget(m_adjustLabel, 1, 4);
    v->addLayout(buttons);
    m_unitsPage = m_pages->addTab(page, m_kind.isEpi ? QStringLiteral("Controle Patrimônio/Referência") : QStringLiteral("Controle Patrimônio"));
    // The units and their statuses are read when the page is shown (thousands of
    // units make the busiest items slow to pass by otherwise).
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == m_unitsPage)
            ensureUnits();
    });
}

void ItemRegistryWindow::buildCompositionPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->addWidget(new QLabel(QStringLiteral("COMPOSIÇÃO DO ITEM"), page));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Patrimônio"), page));
    auto *unit = new QComboBox(page);
    unit->setObjectName(QStringLiteral("K_Unidade"));
    unit->setMinimumWidth(160);
    m_controls.insert(unit->objectName(), unit);
    connect(unit, &QComboBox::currentTextChanged, this, [this] { refreshComposition(); });
    top->addWidget(unit);
    top->addStretch();
    v->addLayout(top);
    m_compGrid = grid(&m_compModel,
                      {QStringLiteral("Código"), QStringLiteral("Item"), QStringLiteral("Patrimônio"),
                       QStringLiteral("Qtdade"), QStringLiteral("Mostra no termo")},
                      page);
    m_compGrid->setObjectName(QStringLiteral("GridComposicao"));
    m_compGrid->setToolTip(QStringLiteral("Duplo clique para alterar o componente."));
    v->addWidget(m_compGrid, 1);

    // COMPOSIÇÃO - ITEM: one component at a time, new or put into edit by a double
    // click; "Fecha" writes it.
    const bool misc = m_kind.isMisc; // components from insumos / indiidi, with their own texts
    QFrame *panelBox = panel(misc ? QStringLiteral("COMPOSIÇÃO DO ITEM") : QStringLiteral("COMPOSIÇÃO - ITEM"),
                             QStringLiteral("PanelComposicao"));
    auto *pv = static_cast<QVBoxLayout *>(panelBox->layout());
    auto *novo = new QPushButton(QStringLiteral("Novo"), panelBox);
    novo->setObjectName(QStringLiteral("BtnComposicaoNovo"));
    m_controls.insert(novo->objectName(), novo);
    auto *nrow = new QHBoxLayout;
    nrow->addWidget(novo);
    nrow->addStretch();
    pv->addLayout(nrow);
    auto *form = new QFormLayout;
    auto *owner = new QComboBox(panelBox);
    owner->setObjectName(QStringLiteral("K_Patrimonio"));
    owner->setMinimumWidth(160);
    m_controls.insert(owner->objectName(), owner);
    form->addRow(QStringLiteral("Patrimônio do Item"), owner);
    auto *code = new QLineEdit(panelBox);
    code->setObjectName(QStringLiteral("K_Codigo"));
    fields::limitToColumn(code, *m_cat, QStringLiteral("Codigo"));
    code->setMaximumWidth(90);
    m_controls.insert(code->objectName(), code);
    auto *pick = new QPushButton(QStringLiteral("..."), panelBox);
    pick->setObjectName(QStringLiteral("BtnComposicaoItem"));
    pick->setToolTip(misc ? QStringLiteral("Consulta item") : QStringLiteral("Consulta ferramenta"));
    pick->setAutoDefault(false);
    m_controls.insert(pick->objectName(), pick);
    auto *itemName = new QLabel(panelBox);
    itemName->setObjectName(QStringLiteral("K_Item"));
    itemName->setMinimumWidth(220);
    m_controls.insert(itemName->objectName(), itemName);
    auto *crow = new QHBoxLayout;
    crow->addWidget(code);
    crow->addWidget(pick);
    crow->addWidget(itemName, 1);
    form->addRow(QStringLiteral("Código "), crow);
    auto *patitem = new QComboBox(panelBox);
    patitem->setObjectName(QStringLiteral("K_Patitem"));
    patitem->setMinimumWidth(160);
    m_controls.insert(patitem->objectName(), patitem);
    form->addRow(QStringLiteral("Patrimônio"), patitem);
    auto *qtd = new QLineEdit(QStringLiteral("1"), panelBox);
    qtd->setObjectName(QStringLiteral("K_Quantidade"));
    qtd->setMaximumWidth(90);
    decimalKeys(qtd);
    m_controls.insert(qtd->objectName(), qtd);
    form->addRow(QStringLiteral("Qtdade"), qtd);
    auto *mostra = new QCheckBox(QStringLiteral("Mostra no termo"), panelBox);
    mostra->setObjectName(QStringLiteral("K_MostraTermo"));
    m_controls.insert(mostra->objectName(), mostra);
    form->addRow(QString(), mostra);
    pv->addLayout(form);

    // The component shown in the panel (contador 0: not written yet).
    auto edit = std::make_shared<registry::Component>();
    auto show = [this, edit, owner, code, itemName, patitem, qtd, mostra] {
        owner->clear();
        owner->addItems(m_tabs.assetNumbers(currentCode()));
        owner->setCurrentText(edit->patrimonio);
        code->setText(edit->coditem);
        itemName->setText(edit->item);
        patitem->clear();
        patitem->addItem(QStringLiteral("N/C"));
        if (!edit->coditem.isEmpty())
            patitem->addItems(m_tabs.assetNumbers(edit->coditem));
        if (patitem->findText(edit->patitem) < 0)
            patitem->addItem(edit->patitem);
        patitem->setCurrentText(edit->patitem);
        qtd->setText(fmt::number(edit->quantidade, 2, false));
        mostra->setChecked(edit->mostraTermo.trimmed().toUpper() == QLatin1String("S"));
    };
    // "Novo": a component of the current unit, shown on the term, its unit "N/C".
    auto fresh = [this, edit, show, unit, owner] {
        *edit = registry::Component{};
        edit->codigo = currentCode();
        edit->patrimonio = unit->currentText();
        edit->quantidade = 1;
        show();
        owner->setFocus();
    };
    // The code as typed or picked: an item's code takes its name and units; anything
    // else leaves the component's former code and name.
    auto apply = [this, edit, code, itemName, patitem](const QString &typed, const QString &notFound) {
        const QString c = typed.trimmed().rightJustified(8, QLatin1Char('0'));
        const QString nome = m_tabs.toolName(c);
        if (nome.isNull()) {
            code->setText(edit->coditem);
            warn(notFound);
            return;
        }
        edit->coditem = c;
        edit->item = nome;
        code->setText(c);
        itemName->setText(nome);
        patitem->clear();
        patitem->addItem(QStringLiteral("N/C"));
        patitem->addItems(m_tabs.assetNumbers(c));
        edit->patitem = QStringLiteral("N/C");
    };
    auto noUnit = [unit] { return unit->count() == 0 || unit->currentText().isEmpty(); };
    connect(novo, &QPushButton::clicked, this, [this, fresh, noUnit] {
        if (noUnit())
            return warn(QStringLiteral("Necessidade de cadastrar o patrimônio primeiro"));
        fresh();
    });
    connect(code, &QLineEdit::editingFinished, this, [code, edit, apply, misc] {
        if (code->text().trimmed().isEmpty() || code->text() == edit->coditem)
            return;
        apply(code->text(), misc ? QStringLiteral("Insumo não cadastrado!") : QStringLiteral("Ferramenta não cadastrada!"));
    });
    connect(pick, &QPushButton::clicked, this, [this, code, edit, apply, misc] {
        const QString letter(m_kind.item->letter);
        session().TipoItemAtual = letter;
        session().CodigoItemAtual = code->text();
        pickers::chooseItem(m_db, letter, code->text(), false, this);
        const QString chosen = session().CodigoItemAtual.trimmed();
        if (!chosen.isEmpty() && chosen == edit->coditem)
            return; // the same item again: its unit choice stays
        apply(chosen, misc ? QStringLiteral("Código do item não encontrado") : QStringLiteral("Código de ferramenta não encontrado"));
    });
    connect(m_compGrid, &QTableView::doubleClicked, this, [this, edit, show, panelBox](const QModelIndex &i) {
        if (!i.isValid() || i.row() >= m_compRows.size())
            return;
        *edit = m_compRows.at(i.row());
        show();
        showPanel(panelBox);
        if (auto *c = qobject_cast<QLineEdit *>(control(QStringLiteral("K_Codigo"))))
            c->setFocus();
    });
    auto *pbar = new QHBoxLayout;
    auto *exclui = new QPushButton(QStringLiteral("Excluir"), panelBox);
    exclui->setObjectName(QStringLiteral("BtnComposicaoExclui"));
    m_controls.insert(exclui->objectName(), exclui);
    m_itemLocked << exclui;
    connect(exclui, &QPushButton::clicked, this, [this, edit, fresh] {
        if (Prompt::current().question(QStringLiteral("Deseja excluir o registro atual?"), Prompt::Yes | Prompt::No, Prompt::No,
                                       QStringLiteral("Confirme"))
            != Prompt::Yes)
            return;
        QString err;
        if (edit->contador > 0 && !m_tabs.deleteComponent(edit->contador, &err))
            error(err);
        refreshComposition();
        fresh();
    });
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), panelBox);
    fecha->setObjectName(QStringLiteral("PanelComposicaoFecha"));
    m_controls.insert(fecha->objectName(), fecha);
    connect(fecha, &QPushButton::clicked, this, [this, edit, panelBox, owner, code, patitem, qtd, mostra] {
        // A quantity that is no number keeps the panel open, as typed.
        const fieldrules::NumberRead q = fieldrules::readNumber(qtd->text());
        if (!q.ok) {
            warn(q.message);
            qtd->setFocus();
            return;
        }
        panelBox->hide();
        if (code->text().trimmed() != edit->coditem && !code->text().trimmed().isEmpty())
            emit code->editingFinished();
        // A new component never given an item is dropped rather than written blank.
        if (edit->contador == 0 && edit->coditem.isEmpty()) {
            refreshComposition();
            return;
        }
        edit->patrimonio = owner->currentText();
        edit->patitem = patitem->currentText().isEmpty() ? QStringLiteral("N/C") : patitem->currentText();
        edit->quantidade = q.value;
        edit->mostraTermo = yesNo(mostra->isChecked());
        QString err;
        if (!m_tabs.saveComponent(*edit, &err))
            error(err);
        refreshComposition();
    });
    pbar->addWidget(exclui);
    pbar->addStretch();
    pbar->addWidget(fecha);
    pv->addLayout(pbar);

    auto *bar = new QHBoxLayout;
    auto addButton = [&](const QString &caption, const QString &name, auto slot) {
        auto *b = new QPushButton(caption, page);
        b->setObjectName(name);
        m_controls.insert(name, b);
        m_itemLocked << b;
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
    };
    addButton(misc ? QStringLiteral("Adicionar") : QStringLiteral("Adiciona"), QStringLiteral("BtnComposicaoAdiciona"), [this, fresh, noUnit, panelBox] {
        if (noUnit()) {
            warn(QStringLiteral("Necessidade de cadastrar o patrimônio primeiro"));
            return;
        }
        fresh();
        showPanel(panelBox);
    });
    addButton(QStringLiteral("Gerar a partir de outro"), QStringLiteral("BtnGerarComposicao"), [this] {
        for (const QString &n : {QStringLiteral("G_Origem"), QStringLiteral("G_Destino")}) {
            auto *c = qobject_cast<QComboBox *>(control(n));
            c->clear();
            c->addItem(QString());
            c->addItems(m_tabs.assetNumbers(currentCode()));
        }
        showPanel(m_generatePanel);
    });
    bar->addStretch();
    v->addLayout(bar);
    m_pages->addTab(page, misc ? QStringLiteral("Composição do item") : QStringLiteral("Composição do Item"));
}

void ItemRegistryWindow::buildTestsPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->addWidget(new QLabel(m_kind.isEpi ? QStringLiteral("REGISTRO DE TESTES") : QStringLiteral("REGISTRO DE AFERIÇÕES"), page));
    m_testGrid = grid(&m_testModel,
                      {QStringLiteral("Patrimônio"), QStringLiteral("Dt Saída"), QStringLiteral("Hora"),
                       QStringLiteral("Data Retorno"), QStringLiteral("Hora"), QStringLiteral("Responsável"),
                       QStringLiteral("Prevista")},
                      page);
    m_testGrid->setObjectName(QStringLiteral("GridTestes"));
    v->addWidget(m_testGrid, 1);
    auto *form = new QGridLayout;
    auto *unit = new QComboBox(page);
    unit->setObjectName(QStringLiteral("A_Patrimonio"));
    unit->setMinimumWidth(140);
    auto date = [&](const QString &n) {
        auto *d = new QDateEdit(page);
        d->setObjectName(n);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setSpecialValueText(QStringLiteral(" "));
        d->setMinimumDate(QDate(1900, 1, 1));
        d->setDate(d->minimumDate());
        m_controls.insert(n, d);
        return d;
    };
    auto time = [&](const QString &n) {
        auto *t = new QTimeEdit(page);
        t->setObjectName(n);
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        m_controls.insert(n, t);
        return t;
    };
    m_controls.insert(unit->objectName(), unit);
    auto *ida = date(QStringLiteral("A_DataIda"));
    auto *horaIda = time(QStringLiteral("A_HoraIda"));
    auto *volta = date(QStringLiteral("A_Data"));
    auto *hora = time(QStringLiteral("A_Hora"));
    auto *prev = date(QStringLiteral("A_DataPrevista"));
    auto *resp = new QLineEdit(page);
    resp->setObjectName(QStringLiteral("A_Reponsavel"));
    m_controls.insert(resp->objectName(), resp);
    auto *obs = new QPlainTextEdit(page);
    obs->setObjectName(QStringLiteral("A_Observacao"));
    obs->setMaximumHeight(50);
    m_controls.insert(obs->objectName(), obs);
    form->addWidget(new QLabel(QStringLiteral("Patrimônio"), page), 0, 0);
    form->addWidget(unit, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Data Saída"), page), 0, 2);
    form->addWidget(ida, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("Hora"), page), 0, 4);
    form->addWidget(horaIda, 0, 5);
    form->addWidget(new QLabel(QStringLiteral("Data Retorno"), page), 1, 2);
    form->addWidget(volta, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Hora"), page), 1, 4);
    form->addWidget(hora, 1, 5);
    form->addWidget(new QLabel(QStringLiteral("Nova previsão"), page), 2, 2);
    form->addWidget(prev, 2, 3);
    form->addWidget(new QLabel(QStringLiteral("Responsável"), page), 1, 0);
    form->addWidget(resp, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Observações"), page), 3, 0);
    form->addWidget(obs, 3, 1, 1, 5);
    v->addLayout(form);
    auto current = std::make_shared<qint64>(0);
    auto show = [=](int r) {
        if (r < 0 || r >= m_testRows.size())
            return;
        const registry::Calibration &c = m_testRows.at(r);
        *current = c.rid;
        unit->setCurrentText(c.patrimonio);
        ida->setDate(c.dataIda.isValid() ? c.dataIda : ida->minimumDate());
        horaIda->setTime(c.horaIda);
        volta->setDate(c.data.isValid() ? c.data : volta->minimumDate());
        hora->setTime(c.hora);
        prev->setDate(c.dataPrevista.isValid() ? c.dataPrevista : prev->minimumDate());
        resp->setText(c.reponsavel);
        obs->setPlainText(c.observacao);
    };
    connect(m_testGrid, &QTableView::clicked, this, [show](const QModelIndex &i) { show(i.row()); });
    connect(ida, &QDateEdit::editingFinished, this, [=] {
        if (ida->date() == ida->minimumDate() || unit->currentText().isEmpty())
            return;
        const qint64 rid = m_tabs.findCalibration(currentCode(), unit->currentText(), ida->date());
        if (rid > 0 && rid != *current) {
            info(QStringLiteral("Registro já criado. Reposicionando!"));
            for (int i = 0; i < m_testRows.size(); ++i)
                if (m_testRows.at(i).rid == rid) {
                    m_testGrid->selectRow(i);
                    show(i);
                }
        }
    });
    auto *bar = new QHBoxLayout;
    auto addButton = [&](const QString &caption, const QString &name, auto slot) {
        auto *b = new QPushButton(caption, page);
        b->setObjectName(name);
        m_controls.insert(name, b);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
    };
    addButton(QStringLiteral("Novo"), QStringLiteral("BtnTesteNovo"), [=] {
        if (currentCode().isEmpty())
            return;
        *current = 0;
        unit->clear();
        unit->addItems(m_tabs.assetNumbers(currentCode()));
        ida->setDate(ida->minimumDate());
        volta->setDate(volta->minimumDate());
        prev->setDate(prev->minimumDate());
        resp->clear();
        obs->clear();
        unit->setFocus();
    });
    addButton(QStringLiteral("Grava"), QStringLiteral("BtnTesteGrava"), [=] {
        if (currentCode().isEmpty() || unit->currentText().isEmpty())
            return;
        auto dateOf = [](QDateEdit *d) { return d->date() == d->minimumDate() ? QDate() : d->date(); };
        registry::Calibration c;
        c.rid = *current;
        c.codigo = currentCode();
        c.patrimonio = unit->currentText();
        c.dataIda = dateOf(ida);
        c.horaIda = horaIda->time();
        c.data = dateOf(volta);
        c.hora = c.data.isValid() ? hora->time() : QTime();
        c.dataPrevista = dateOf(prev);
        c.reponsavel = resp->text();
        c.observacao = obs->toPlainText();
        QString err;
        if (!m_tabs.saveCalibration(c, &err))
            error(err);
        *current = c.rid;
        refreshTests();
    });
    addButton(QStringLiteral("Exclui"), QStringLiteral("BtnTesteExclui"), [=] {
        if (*current <= 0)
            return;
        if (!ask(QStringLiteral("Deseja realmente apagar o \"%1\" ?").arg(unit->currentText())))
            return;
        QString err;
        if (!m_tabs.deleteCalibration(*current, &err))
            error(err);
        *current = 0;
        refreshTests();
    });
    bar->addStretch();
    v->addLayout(bar);
    m_pages->addTab(page, m_kind.testsPageCaption);
}

void ItemRegistryWindow::buildHoldersPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->addWidget(new QLabel(m_kind.isEpi ? QStringLiteral("EMPREGADOS COM O EPI EM PODER")
                                         : QStringLiteral("EMPREGADOS COM O ITEM EM PODER"),
                            page));
    auto *g = grid(&m_holdModel,
                   {QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Data"), QStringLiteral("Hora"),
                    QStringLiteral("Patrimônio"), QStringLiteral("Quantidade"), QStringLiteral("Nº Termo")},
                   page);
    g->setObjectName(QStringLiteral("GridEmPoder"));
    v->addWidget(g, 1);
    m_pages->addTab(page, m_kind.isEpi || m_kind.isMisc ? QStringLiteral("Em Poder") : QStringLiteral("Em poder"));
}

void ItemRegistryWindow::buildListPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    m_listModel = new dm::DatasetModel(m_cat, this);
    QStringList cols{QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Unidade"),
                     QStringLiteral("Localizacao"), QStringLiteral("EstoqueMinimo"), QStringLiteral("Quantidade"),
                     QStringLiteral("UltimoValor")};
    if (m_kind.isMisc)
        cols = QStringList{QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Localizacao"),
                           QStringLiteral("vidautil"), QStringLiteral("Minimo"), QStringLiteral("Maximo"),
                           QStringLiteral("Quantidade"), QStringLiteral("UltimoValor"), QStringLiteral("Unidade"),
                           QStringLiteral("TipoMaterial"), QStringLiteral("Tipo_de_uso")};
    else if (m_kind.isEpi)
        cols << QStringLiteral("Repor") << QStringLiteral("VidaUtil");
    else
        cols << QStringLiteral("VidaUtil") << QStringLiteral("Repor");
    QStringList present;
    for (const QString &c : cols)
        if (m_cat->fieldIndex(c) >= 0)
            present << c;
    m_listModel->setColumns(present);
    const QHash<QString, QString> headings{{QStringLiteral("Codigo"), QStringLiteral("Código")},
                                           {QStringLiteral("Unidade"), QStringLiteral("Un")},
                                           {QStringLiteral("Localizacao"), QStringLiteral("Localização")},
                                           {QStringLiteral("EstoqueMinimo"), QStringLiteral("Estq Min")},
                                           {QStringLiteral("Quantidade"), QStringLiteral("Qtde")},
                                           {QStringLiteral("UltimoValor"), QStringLiteral("Valor")},
                                           {QStringLiteral("VidaUtil"), QStringLiteral("Vida Útil")}};
    const QHash<QString, QString> miscHeadings{{QStringLiteral("Codigo"), QStringLiteral("Código")},
                                               {QStringLiteral("Localizacao"), QStringLiteral("Localização")},
                                               {QStringLiteral("vidautil"), QStringLiteral("Vida Útil")},
                                               {QStringLiteral("Minimo"), QStringLiteral("Mín")},
                                               {QStringLiteral("Maximo"), QStringLiteral("Máx")},
                                               {QStringLiteral("Quantidade"), QStringLiteral("Qtd Estq")},
                                               {QStringLiteral("UltimoValor"), QStringLiteral("Valor")},
                                               {QStringLiteral("Unidade"), QStringLiteral("Unid")},
                                               {QStringLiteral("TipoMaterial"), QStringLiteral("Tipo material")},
                                               {QStringLiteral("Tipo_de_uso"), QStringLiteral("Tipo uso")}};
    for (int i = 0; i < present.size(); ++i)
        m_listModel->setHeaderData(i, Qt::Horizontal,
                                   (m_kind.isMisc ? miscHeadings : headings).value(present.at(i), present.at(i)));
    auto *view = new QTableView(page);
    view->setObjectName(QStringLiteral("GridCadastrados"));
    view->setModel(m_listModel);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setColumnWidth(1, 320);
    connect(view, &QTableView::clicked, this, [this](const QModelIndex &i) {
        m_cat->moveTo(i.row());
        atualizaCompra();
    });
    connect(view, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        m_cat->moveTo(i.row());
        m_pages->setCurrentIndex(0);
        atualizaCompra();
        relock();
    });
    v->addWidget(view);
    m_controls.insert(view->objectName(), view);
    m_pages->addTab(page, m_kind.isEpi    ? QStringLiteral("EPI Cadastrados")
                          : m_kind.isMisc ? QStringLiteral("Itens cadastrados")
                                          : QStringLiteral("Ferramentas Cadastrados"));
}

void ItemRegistryWindow::buildBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bar"));
    m_controls.insert(QStringLiteral("bar"), bar);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    auto add = [&](const QString &caption, const QString &name, auto slot) {
        auto *b = new QPushButton(caption, bar);
        b->setObjectName(name);
        m_controls.insert(name, b);
        connect(b, &QPushButton::clicked, this, slot);
        h->addWidget(b);
        return b;
    };
    add(QStringLiteral("Novo"), QStringLiteral("BtnNovo"), [this] { novo(); });
    m_lockButton = add(QStringLiteral("Destrava"), QStringLiteral("BtnTrava"), [this] { toggleLock(); });
    add(m_kind.saveCaption, QStringLiteral("BtnGrava"), [this] { grava(); });
    add(m_kind.deleteCaption, QStringLiteral("BtnExclui"), [this] { exclui(); });
    add(QStringLiteral("Procurar"), QStringLiteral("BtnProcurar"), [this] { procurar(); });
    add(QStringLiteral("Busca"), QStringLiteral("BtnBusca"), [this] { busca(); });
    add(QStringLiteral("Patrimônio"), QStringLiteral("BtnPatrimonio"), [this] { patrimonio(); });
    add(QStringLiteral("<"), QStringLiteral("BtnAnterior"), [this] {
        if (m_cat->state() != dm::State::Browse)
            grava();
        m_cat->prior();
        atualizaCompra();
        relock();
    })->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    add(QStringLiteral(">"), QStringLiteral("BtnProximo"), [this] {
        if (m_cat->state() != dm::State::Browse)
            grava();
        m_cat->next();
        atualizaCompra();
        relock();
    })->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *order = new QGroupBox(QStringLiteral("Ordenar por..."), bar);
    auto *oh = new QHBoxLayout(order);
    oh->setContentsMargins(4, 0, 4, 0);
    m_order = new QButtonGroup(this);
    int i = 0;
    for (const QString &t : {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Localização")}) {
        auto *r = new QRadioButton(t, order);
        r->setObjectName(QStringLiteral("Ordem") + QString::number(i));
        m_order->addButton(r, i++);
        oh->addWidget(r);
    }
    m_order->button(1)->setChecked(true);
    connect(m_order, &QButtonGroup::idClicked, this, [this](int id) { setOrder(id); });
    h->addWidget(order);
    h->addStretch();
    m_closeButton = add(QStringLiteral("Fecha"), QStringLiteral("BtnFecha"), [this] { close(); });
}

QFrame *ItemRegistryWindow::panel(const QString &title, const QString &objectName)
{
    auto *f = new QFrame(this);
    f->setObjectName(objectName);
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Raised);
    f->setAutoFillBackground(true);
    auto *v = new QVBoxLayout(f);
    auto *t = new QLabel(title, f);
    QFont bold = t->font();
    bold.setBold(true);
    t->setFont(bold);
    v->addWidget(t);
    f->hide();
    m_controls.insert(objectName, f);
    return f;
}

void ItemRegistryWindow::showPanel(QFrame *p)
{
    p->adjustSize();
    p->resize(qMax(p->width(), 380), p->height());
    p->move((width() - p->width()) / 2, qMax(10, (height() - p->height()) / 3));
    p->show();
    p->raise();
}

void ItemRegistryWindow::buildPanels()
{
    auto closeButton = [this](QFrame *f, const QString &caption = QStringLiteral("Fecha")) {
        auto *b = new QPushButton(caption, f);
        b->setObjectName(f->objectName() + QStringLiteral("Fecha"));
        connect(b, &QPushButton::clicked, f, &QWidget::hide);
        return b;
    };
    // ALTERA CÓDIGO
    m_codePanel = panel(QStringLiteral("ALTERA CÓDIGO"), QStringLiteral("PanelAlteraCodigo"));
    {
        auto *form = new QFormLayout;
        auto *old = new QLineEdit(m_codePanel);
        old->setReadOnly(true);
        old->setObjectName(QStringLiteral("CodigoAntes"));
        auto *nw = new QLineEdit(m_codePanel);
        nw->setObjectName(QStringLiteral("NovoCodigo"));
        fields::limitToColumn(nw, *m_cat, QStringLiteral("Codigo"));
        m_controls.insert(old->objectName(), old);
        m_controls.insert(nw->objectName(), nw);
        form->addRow(QStringLiteral("Código antes"), old);
        form->addRow(QStringLiteral("Novo código"), nw);
        static_cast<QVBoxLayout *>(m_codePanel->layout())->addLayout(form);
        auto *h = new QHBoxLayout;
        auto *altera = new QPushButton(QStringLiteral("Altera"), m_codePanel);
        altera->setObjectName(QStringLiteral("BtnAltera"));
        m_controls.insert(altera->objectName(), altera);
        m_itemLocked << altera;
        connect(altera, &QPushButton::clicked, this, &ItemRegistryWindow::applyCodeChange);
        h->addWidget(altera);
        h->addWidget(closeButton(m_codePanel));
        static_cast<QVBoxLayout *>(m_codePanel->layout())->addLayout(h);
    }
    // ALTERA PATRIMÔNIO
    m_renumberPanel = panel(QStringLiteral("ALTERA PATRIMÔNIO"), QStringLiteral("PanelAlteraPatrimonio"));
    {
        auto *form = new QFormLayout;
        auto *old = new QLineEdit(m_renumberPanel);
        old->setReadOnly(true);
        old->setObjectName(QStringLiteral("R_Antigo"));
        auto *nw = new QLineEdit(m_renumberPanel);
        nw->setObjectName(QStringLiteral("R_Novo"));
        m_controls.insert(old->objectName(), old);
        m_controls.insert(nw->objectName(), nw);
        form->addRow(QStringLiteral("Patrimônio atual"), old);
        form->addRow(QStringLiteral("Novo patrimônio"), nw);
        static_cast<QVBoxLayout *>(m_renumberPanel->layout())->addLayout(form);
        auto *h = new QHBoxLayout;
        auto *altera = new QPushButton(QStringLiteral("Altera"), m_renumberPanel);
        altera->setObjectName(QStringLiteral("BtnAlteraPatrimonio"));
        connect(altera, &QPushButton::clicked, this, [this, nw] { unitRenumber(nw->text()); });
        h->addWidget(altera);
        h->addWidget(closeButton(m_renumberPanel));
        static_cast<QVBoxLayout *>(m_renumberPanel->layout())->addLayout(h);
    }
    // FORNECEDORES
    m_supplierPanel = new SupplierPanel(m_db, this);
    m_supplierPanel->setDoubleClickChooses(!m_kind.isMisc);
    connect(qobject_cast<QPushButton *>(control(QStringLiteral("BtnFornecedor"))), &QPushButton::clicked, m_supplierPanel,
            &SupplierPanel::open);
    connect(m_supplierPanel, &SupplierPanel::chosen, this, [this](const QString &codigo) {
        qobject_cast<QLineEdit *>(control(QStringLiteral("U_CodFornece")))->setText(codigo);
    });
    // VENDA DO ITEM
    if (m_kind.isMisc) {
        m_salePanel = new SalePanel(m_db, this);
        connect(m_salePanel, &SalePanel::changed, this, [this] {
            refreshUnits();
            const QString code = currentCode();
            m_cat->refresh();
            moveToCode(code);
            loadItem();
        });
        // Every action of the panel enables "Venda" again.
        for (const char *name : {"BtnVendaExclui", "BtnVendaRegistra", "BtnVendaFecha"})
            if (auto *b = qobject_cast<QPushButton *>(m_salePanel->control(QLatin1String(name))))
                connect(b, &QPushButton::clicked, this, [this] { enableSale(); });
        connect(m_salePanel, &SalePanel::closed, this, [this] {
            m_unitsStale = true;
            ensureUnits();
            enableSale();
        });
    }
    // SOMA / TOTAIS
    m_totalsPanel = panel(m_kind.isEpi ? QStringLiteral("TOTAIS") : QStringLiteral("SOMA"), QStringLiteral("PanelSoma"));
    m_totalsText = new QLabel(m_totalsPanel);
    m_totalsText->setObjectName(QStringLiteral("TextoSoma"));
    m_totalsPanel->layout()->addWidget(m_totalsText);
    m_totalsPanel->layout()->addWidget(closeButton(m_totalsPanel));
    // SITUAÇÃO DO PATRIMÔNIO
    m_situationPanel = panel(QStringLiteral("SITUAÇÃO DO PATRIMÔNIO"), QStringLiteral("PanelSituacao"));
    {
        m_situation = new QComboBox(m_situationPanel);
        m_situation->setObjectName(QStringLiteral("Situacao"));
        m_situation->addItems({QStringLiteral("Todas as situações"), QStringLiteral("Em uso"), QStringLiteral("Empréstimo"),
                               m_kind.inTestStatus, QStringLiteral("Irrecuperável"), QStringLiteral("À disposição"),
                               QStringLiteral("Reservada"), QStringLiteral("Desmobilizado")});
        if (m_kind.isMisc)
            m_situation->addItem(QStringLiteral("Venda"));
        connect(m_situation, &QComboBox::currentTextChanged, this, [this](const QString &s) { showSituation(s); });
        m_situationPanel->layout()->addWidget(m_situation);
        auto *g = grid(&m_sitModel,
                       {QStringLiteral("Patrimônio"), QStringLiteral("Descrição"), QStringLiteral("Status"),
                        QStringLiteral("Matrícula"), QStringLiteral("Empregado"), QStringLiteral("Local")},
                       m_situationPanel);
        g->setObjectName(QStringLiteral("GridSituacao"));
        g->setSortingEnabled(false);
        g->setMinimumSize(640, 300);
        connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
            QVector<QVector<QVariant>> rows;
            for (int r = 0; r < m_sitModel->rowCount(); ++r) {
                QVector<QVariant> row;
                for (int c = 0; c < m_sitModel->columnCount(); ++c)
                    row << m_sitModel->cell(r, c);
                rows << row;
            }
            std::stable_sort(rows.begin(), rows.end(), [section](const auto &a, const auto &b) {
                return a.at(section).toString().localeAwareCompare(b.at(section).toString()) < 0;
            });
            m_sitModel->setRows(rows);
        });
        m_situationPanel->layout()->addWidget(g);
        m_situationPanel->layout()->addWidget(closeButton(m_situationPanel));
    }
    // CRIAR PATRIMÔNIO
    m_createPanel = panel(QStringLiteral("CRIAR PATRIMÔNIO"), QStringLiteral("PanelCriaPatrimonio"));
    {
        auto *infoLabel = new QLabel(m_createPanel);
        infoLabel->setObjectName(QStringLiteral("C_Info"));
        m_controls.insert(infoLabel->objectName(), infoLabel);
        m_createPanel->layout()->addWidget(infoLabel);
        auto *h = new QHBoxLayout;
        h->addWidget(new QLabel(QStringLiteral("Qtdade de patrimônios"), m_createPanel));
        auto *qtd = new QSpinBox(m_createPanel);
        qtd->setObjectName(QStringLiteral("C_Quantidade"));
        qtd->setRange(0, 100000);
        m_controls.insert(qtd->objectName(), qtd);
        h->addWidget(qtd);
        auto *gerar = new QPushButton(QStringLiteral("Gerar"), m_createPanel);
        gerar->setObjectName(QStringLiteral("BtnGerarPatrimonios"));
        connect(gerar, &QPushButton::clicked, this, [this, qtd] { createUnits(qtd->value()); });
        h->addWidget(gerar);
        h->addWidget(closeButton(m_createPanel));
        static_cast<QVBoxLayout *>(m_createPanel->layout())->addLayout(h);
    }
    // GERAR COMPOSIÇÃO
    m_generatePanel = panel(QStringLiteral("GERAR COMPOSIÇÃO"), QStringLiteral("PanelGerarComposicao"));
    {
        auto *form = new QFormLayout;
        auto *origem = new QComboBox(m_generatePanel);
        origem->setObjectName(QStringLiteral("G_Origem"));
        auto *destino = new QComboBox(m_generatePanel);
        destino->setObjectName(QStringLiteral("G_Destino"));
        m_controls.insert(origem->objectName(), origem);
        m_controls.insert(destino->objectName(), destino);
        form->addRow(QStringLiteral("Patrimônio a ser espelhado"), origem);
        form->addRow(QStringLiteral("Patrimônio destino"), destino);
        static_cast<QVBoxLayout *>(m_generatePanel->layout())->addLayout(form);
        auto *clear = new QCheckBox(QStringLiteral("Exclui todos os itens do destino antes de gerar"), m_generatePanel);
        clear->setObjectName(QStringLiteral("G_Limpa"));
        m_generatePanel->layout()->addWidget(clear);
        auto *h = new QHBoxLayout;
        auto *gerar = new QPushButton(QStringLiteral("Gerar"), m_generatePanel);
        gerar->setObjectName(QStringLiteral("BtnGerar"));
        connect(gerar, &QPushButton::clicked, this, [this, origem, destino, clear] {
            if (origem->currentText().isEmpty()) {
                warn(QStringLiteral("Patrimônio origem deve ser informado!"));
                return;
            }
            if (destino->currentText().isEmpty()) {
                warn(QStringLiteral("Patrimônio destino deve ser informado!"));
                return;
            }
            QString err;
            if (!m_tabs.copyComposition(currentCode(), origem->currentText(), destino->currentText(), clear->isChecked(), &err))
                error(err);
        });
        h->addWidget(gerar);
        auto *fechar = new QPushButton(QStringLiteral("Fechar"), m_generatePanel);
        connect(fechar, &QPushButton::clicked, this, [this] {
            m_generatePanel->hide();
            refreshComposition();
        });
        h->addWidget(fechar);
        static_cast<QVBoxLayout *>(m_generatePanel->layout())->addLayout(h);
    }
    // The extra stock entries; the misc-item window has its own caption and place.
    m_extraPanel = panel(m_kind.isMisc ? QStringLiteral("REGISTRO DE ENTRADA EXTRA NO ESTOQUE")
                                       : QStringLiteral("REGISTROS DE ENTRADAS EXTRAS NO ESTOQUE"),
                         QStringLiteral("PanelEntradasExtras"));
    {
        QStringList headers{QStringLiteral("Data"), m_kind.isMisc ? QStringLiteral("Qtdade") : QStringLiteral("Quantidade"),
                            QStringLiteral("Descrição"), QStringLiteral("Local")};
        if (m_kind.isEpi)
            headers << QStringLiteral("CA") << QStringLiteral("Dt Validade CA") << QStringLiteral("Fabricante");
        m_extraGrid = grid(&m_extraModel, headers, m_extraPanel);
        m_extraGrid->setObjectName(QStringLiteral("GridEntradasExtras"));
        m_extraGrid->setMinimumSize(m_kind.isEpi ? 980 : 1000, 300);
        m_extraPanel->layout()->addWidget(m_extraGrid);
        auto *form = new QHBoxLayout;
        auto *data = new QDateEdit(m_extraPanel);
        data->setObjectName(QStringLiteral("E_Data"));
        data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        data->setCalendarPopup(true);
        auto *qtd = new QLineEdit(m_extraPanel);
        qtd->setObjectName(QStringLiteral("E_Quantidade"));
        decimalKeys(qtd);
        auto *desc = new QLineEdit(m_extraPanel);
        desc->setObjectName(QStringLiteral("E_Descricao"));
        auto *local = new QComboBox(m_extraPanel);
        local->setObjectName(QStringLiteral("E_Local"));
        local->setEditable(true);
        for (QWidget *w : std::initializer_list<QWidget *>{data, qtd, desc, local})
            m_controls.insert(w->objectName(), w);
        form->addWidget(new QLabel(QStringLiteral("Data"), m_extraPanel));
        form->addWidget(data);
        form->addWidget(new QLabel(QStringLiteral("Quantidade"), m_extraPanel));
        form->addWidget(qtd);
        form->addWidget(new QLabel(QStringLiteral("Descrição"), m_extraPanel));
        form->addWidget(desc, 1);
        form->addWidget(new QLabel(QStringLiteral("Local"), m_extraPanel));
        form->addWidget(local);
        if (m_kind.isEpi) {
            auto *ca = new QLineEdit(m_extraPanel);
            ca->setObjectName(QStringLiteral("E_CA"));
            ca->setMaximumWidth(80);
            auto *dca = new QDateEdit(m_extraPanel);
            dca->setObjectName(QStringLiteral("E_dataca"));
            dca->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            auto *fab = new QComboBox(m_extraPanel);
            fab->setObjectName(QStringLiteral("E_Fabricante"));
            fab->setEditable(true);
            for (QWidget *w : std::initializer_list<QWidget *>{ca, dca, fab})
                m_controls.insert(w->objectName(), w);
            form->addWidget(new QLabel(QStringLiteral("CA"), m_extraPanel));
            form->addWidget(ca);
            form->addWidget(dca);
            form->addWidget(fab);
        }
        static_cast<QVBoxLayout *>(m_extraPanel->layout())->addLayout(form);
        auto current = std::make_shared<int>(0);
        connect(m_extraGrid, &QTableView::clicked, this, [this, current, data, qtd, desc, local](const QModelIndex &i) {
            if (i.row() < 0 || i.row() >= m_extraRows.size())
                return;
            const registry::ExtraEntry &e = m_extraRows.at(i.row());
            *current = e.numero;
            data->setDate(e.data);
            qtd->setText(QString::number(e.quantidade));
            desc->setText(e.descricao);
            local->setEditText(e.local);
            if (m_kind.isEpi) {
                qobject_cast<QLineEdit *>(control(QStringLiteral("E_CA")))->setText(e.ca);
                qobject_cast<QDateEdit *>(control(QStringLiteral("E_dataca")))->setDate(e.dataca);
                qobject_cast<QComboBox *>(control(QStringLiteral("E_Fabricante")))->setEditText(e.fabricante);
            }
        });
        auto *h = new QHBoxLayout;
        auto addButton = [&](const QString &caption, const QString &name, auto slot) {
            auto *b = new QPushButton(caption, m_extraPanel);
            b->setObjectName(name);
            m_controls.insert(name, b);
            connect(b, &QPushButton::clicked, this, slot);
            h->addWidget(b);
        };
        addButton(QStringLiteral("Nova"), QStringLiteral("BtnExtraNova"), [this, current, data, qtd, desc, local] {
            *current = 0;
            data->setDate(today());
            qtd->clear();
            desc->clear();
            local->setEditText(m_cat->value(QStringLiteral("Localizacao")).toString());
            data->setFocus();
        });
        addButton(QStringLiteral("Grava"), QStringLiteral("BtnExtraGrava"), [this, current, data, qtd, desc, local] {
            if (local->currentText().trimmed().isEmpty()) {
                warn(QStringLiteral("Entre com a localização do item!"));
                local->setFocus();
                return;
            }
            const fieldrules::NumberRead q = fieldrules::readNumber(qtd->text());
            if (!q.ok) {
                warn(q.message);
                qtd->setFocus();
                return;
            }
            registry::ExtraEntry e;
            e.numero = *current;
            e.codigo = currentCode();
            e.data = data->date();
            e.quantidade = q.value;
            e.descricao = desc->text();
            e.local = local->currentText().trimmed();
            if (m_kind.isEpi) {
                e.ca = qobject_cast<QLineEdit *>(control(QStringLiteral("E_CA")))->text();
                e.dataca = qobject_cast<QDateEdit *>(control(QStringLiteral("E_dataca")))->date();
                e.fabricante = qobject_cast<QComboBox *>(control(QStringLiteral("E_Fabricante")))->currentText();
            }
            QString err;
            if (!m_reg.saveExtraEntry(e, &err))
                error(err);
            else
                *current = e.numero;
            refreshExtras();
        });
        addButton(QStringLiteral("Exclui"), QStringLiteral("BtnExtraExclui"), [this, current, data] {
            if (*current <= 0)
                return;
            if (!ask(QStringLiteral("Deseja realmente apagar o registro de \"%1\" ?").arg(data->date().toString(QStringLiteral("dd/MM/yyyy")))))
                return;
            QString err;
            if (!m_reg.deleteExtraEntry(*current, &err))
                error(err);
            *current = 0;
            refreshExtras();
        });
        h->addStretch();
        addButton(QStringLiteral("Fecha"), QStringLiteral("BtnExtraFecha"), [this] { closeExtraEntries(); });
        static_cast<QVBoxLayout *>(m_extraPanel->layout())->addLayout(h);
    }
}

void ItemRegistryWindow::fillLookups()
{
    using L = registry::ItemRegistry::Lookup;
    const QList<QPair<QString, L>> lists{{QStringLiteral("Unidade"), L::Unidade},
                                         {QStringLiteral("TipoMaterial"), L::TipoMaterial},
                                         {QStringLiteral("Tipo_de_uso"), L::TipoUso},
                                         {QStringLiteral("Localizacao"), L::Localizacao},
                                         {QStringLiteral("nompropria"), L::Proprietario}};
    QStringList locations;
    for (const auto &[column, which] : lists) {
        auto *c = qobject_cast<QComboBox *>(control(column));
        if (!c)
            continue;
        const QString keep = widgetText(c);
        c->clear();
        c->addItem(QString(), QString());
        const QStringList values = m_reg.lookup(which);
        for (const QString &v : values)
            c->addItem(v, v);
        if (which == L::Localizacao)
            locations = values;
        // A value not in the list (the new item's "Geral" on a new database) stays.
        setWidgetText(c, keep);
    }
    if (auto *g = qobject_cast<QComboBox *>(control(QStringLiteral("grupoepi")))) {
        g->clear();
        g->addItem(QString(), QString());
        for (const auto &[codigo, nome] : m_reg.epiGroups())
            g->addItem(nome, codigo);
    }
    for (const QString &n : {QStringLiteral("U_local"), QStringLiteral("E_Local")})
        if (auto *c = qobject_cast<QComboBox *>(control(n))) {
            c->clear();
            c->addItems(locations);
        }
    if (auto *f = qobject_cast<QComboBox *>(control(QStringLiteral("E_Fabricante")))) {
        f->clear();
        f->addItems(m_reg.extraManufacturers());
    }
    // Registry buttons open windows of later issues only once registered.
    for (QWidget *w : std::as_const(m_controls))
        if (w->property("registry").isValid())
            w->setProperty("registered", windowRegistry().contains(w->property("registry").toString()));
}

QString ItemRegistryWindow::currentCode() const
{
    if (!m_cat || m_cat->state() == dm::State::Inactive)
        return QString();
    return m_cat->value(QStringLiteral("Codigo")).toString();
}

void ItemRegistryWindow::loadItem()
{
    for (const Bound &b : std::as_const(m_bound)) {
        const int idx = m_cat->fieldIndex(b.column);
        setWidgetText(b.widget, idx >= 0 ? m_cat->value(idx) : QVariant());
    }
    if (auto *cor = qobject_cast<QComboBox *>(control(QStringLiteral("Cor"))); cor && cor->currentText().isEmpty())
        cor->setEditText(QStringLiteral("Não aplicável"));
    const QString code = currentCode();
    m_barcode->setCode(code);
    const QString title = code + QStringLiteral(" - ") + m_cat->value(QStringLiteral("Nome")).toString();
    for (const QString &n : {QStringLiteral("ItemCompras"), QStringLiteral("ItemPatrimonio")})
        if (auto *l = qobject_cast<QLabel *>(control(n)))
            l->setText(title);
    if (auto *photo = qobject_cast<QLabel *>(control(QStringLiteral("FotoImagem")))) {
        QPixmap px;
        if (m_cat->fieldIndex(QStringLiteral("foto")) >= 0 && !code.isEmpty())
            px.loadFromData(m_cat->blob(QStringLiteral("foto")));
        if (px.isNull())
            photo->clear();
        else
            photo->setPixmap(px.scaled(photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    m_loadedCode = code;
}

bool ItemRegistryWindow::writeFieldsToDataset()
{
    if (m_cat->state() == dm::State::Inactive)
        return false;
    // Everything is read first: one field that cannot be stored refuses the record,
    // nothing is written and what was typed stays in the fields.
    QVector<QPair<QString, QVariant>> changes;
    for (const Bound &b : std::as_const(m_bound)) {
        const int idx = m_cat->fieldIndex(b.column);
        if (idx < 0)
            continue;
        const dm::FieldDef &f = m_cat->fields().at(idx);
        if (f.kind != dm::FieldKind::Stored)
            continue;
        auto *e = qobject_cast<QLineEdit *>(b.widget);
        if (e && e->isReadOnly() && !b.lockable)
            continue;
        const QVariant cur = m_cat->value(idx);
        QVariant v;
        if (b.column == QLatin1String("Cor") && widgetText(b.widget) == QLatin1String("Não aplicável")) {
            v = cur.toString().isEmpty() ? QString() : widgetText(b.widget);
        } else if (!fields::readValue(*m_cat, f, b.widget, &v, &m_refusal)) {
            m_refusedWidget = b.widget;
            return false;
        }
        if (!fields::sameValue(f, cur, v))
            changes.append({b.column, v});
    }
    for (const auto &[column, v] : std::as_const(changes)) {
        if (m_cat->state() == dm::State::Browse && !m_cat->edit())
            return false;
        m_cat->setValue(column, v);
    }
    return true;
}

bool ItemRegistryWindow::showRefusal()
{
    if (m_refusal.isEmpty())
        return false;
    const QString text = m_refusal;
    m_refusal.clear();
    error(text);
    if (QWidget *w = m_refusedWidget.data()) {
        m_pages->setCurrentIndex(0);
        w->setFocus();
    }
    return true;
}

void ItemRegistryWindow::applyLock()
{
    const bool item = m_lock.itemEditable();
    for (const Bound &b : std::as_const(m_bound))
        if (b.lockable)
            setEditable(b.widget, item);
    for (QWidget *w : std::as_const(m_itemLocked)) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w))
            continue;
        bool on = item;
        if (w->property("registry").isValid())
            on = on && windowRegistry().contains(w->property("registry").toString());
        w->setEnabled(on);
    }
    // Automatic codes keep the code field closed.
    if (auto *code = field(QStringLiteral("Codigo")))
        code->setReadOnly(!item || !m_inserting || code->property("automatic").toBool());
    const bool units = m_lock.unitsEditable();
    for (QWidget *w : std::as_const(m_unitLocked))
        setEditable(w, units);
    m_extraButton->setEnabled(m_lock.extraEntriesEnabled());
    m_lockButton->setText(m_lock.caption());
}

void ItemRegistryWindow::lockWindow()
{
    m_lock.lock();
    m_inserting = false;
    applyLock();
}

void ItemRegistryWindow::setOrder(int which)
{
    if (m_cat->state() != dm::State::Browse)
        grava();
    const QString code = currentCode();
    QStringList order;
    switch (which) {
    case 0: order = {QStringLiteral("Codigo")}; break;
    case 2: order = {QStringLiteral("Localizacao"), QStringLiteral("Nome")}; break;
    default: order = {QStringLiteral("Nome")}; break;
    }
    if (m_order && m_order->button(which))
        m_order->button(which)->setChecked(true);
    m_cat->setOrder(order);
    m_cat->refresh();
    if (!code.isEmpty())
        m_cat->locate({QStringLiteral("Codigo")}, {code});
    lockWindow();
}

bool ItemRegistryWindow::moveToCode(const QString &codigo)
{
    if (codigo.isEmpty())
        return false;
    return m_cat->locate({QStringLiteral("Codigo")}, {codigo});
}

void ItemRegistryWindow::novo()
{
    if (!postPending())
        return;
    m_pages->setCurrentIndex(0);
    m_lock.unlock();
    setOrder(0);
    m_lock.unlock();
    if (auto *cor = qobject_cast<QComboBox *>(control(QStringLiteral("Cor")))) {
        cor->clear();
        cor->addItems(m_reg.colours());
    }
    const registry::NewCode n = m_reg.novo();
    auto *code = field(QStringLiteral("Codigo"));
    if (n.outcome == registry::NewCode::CounterFailed || n.outcome == registry::NewCode::Failed) {
        error(n.error.isEmpty() ? QStringLiteral("Não foi possível gravar a sequência!") : n.error);
        applyLock();
        return;
    }
    if (n.outcome == registry::NewCode::Duplicate) {
        warn(m_kind.duplicateMessage);
        moveToCode(n.codigo);
        lockWindow();
        return;
    }
    if (!m_cat->insert()) {
        connection::reportRefusal(m_cat->lastErrorText(), m_cat->lastServerText());
        return;
    }
    m_inserting = true;
    const bool automatic = n.outcome == registry::NewCode::Automatic;
    code->setProperty("automatic", automatic);
    if (automatic)
        m_cat->setValue(QStringLiteral("Codigo"), n.codigo);
    if (!m_kind.isMisc) {
        m_cat->setValue(QStringLiteral("Estado"), QStringLiteral("Novo"));
        m_cat->setValue(QStringLiteral("Motivo"), QStringLiteral("Normal"));
    }
    m_cat->setValue(QStringLiteral("Consumivel"), kN);
    m_cat->setValue(QStringLiteral("Localizacao"), QStringLiteral("Geral"));
    m_cat->setValue(QStringLiteral("propria"), kN);
    loadItem();
    if (auto *cor = qobject_cast<QComboBox *>(control(QStringLiteral("Cor"))))
        cor->setEditText(QStringLiteral("Não aplicável"));
    applyLock();
    if (automatic) {
        m_codeOnEntry.clear();
        codeLeft();
        field(QStringLiteral("Nome"))->setFocus();
    } else {
        code->setFocus();
    }
}

void ItemRegistryWindow::codeLeft()
{
    auto *code = field(QStringLiteral("Codigo"));
    const QString typed = code->text();
    if (m_cat->state() == dm::State::Browse && typed == currentCode())
        return;
    if (typed.trimmed().isEmpty()) {
        if (m_cat->state() != dm::State::Browse) {
            m_cat->cancel();
            m_inserting = false;
            loadItem();
            lockWindow();
        }
        return;
    }
    const QString normal = registry::normalizeCode(typed, true);
    code->setText(normal);
    if (m_inserting && m_codeOnEntry.trimmed().isEmpty()) {
        if (m_reg.exists(normal)) {
            warn(m_kind.duplicateMessage);
            m_cat->cancel();
            m_inserting = false;
            moveToCode(normal);
            loadItem();
            lockWindow();
            return;
        }
        m_cat->setValue(QStringLiteral("Codigo"), normal);
        m_barcode->setCode(normal);
        m_codeOnEntry = normal;
        return;
    }
    if (!m_codeOnEntry.isEmpty() && normal != m_codeOnEntry)
        code->setText(m_codeOnEntry); // a code once set changes only through "T"
}

bool ItemRegistryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && !m_controls.isEmpty()) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Misc items: a "," or "." typed anywhere is the decimal separator.
        if (m_kind.isMisc && (k->text() == QLatin1String(",") || k->text() == QLatin1String("."))) {
            if (auto *e = qobject_cast<QLineEdit *>(watched); e && !e->isReadOnly()) {
                e->insert(QStringLiteral("."));
                return true;
            }
            if (auto *m = qobject_cast<QPlainTextEdit *>(watched); m && !m->isReadOnly()) {
                m->insertPlainText(QStringLiteral("."));
                return true;
            }
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !qobject_cast<QPlainTextEdit *>(watched)) {
            if (auto *e = qobject_cast<QLineEdit *>(watched))
                emit e->editingFinished();
            focusNextChild();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && !m_controls.isEmpty()) {
        if (watched == field(QStringLiteral("Codigo")))
            m_codeOnEntry = m_inserting && currentCode().isEmpty() ? QString() : field(QStringLiteral("Codigo"))->text();
        else if (watched == control(QStringLiteral("U_Patrimonio"))) {
            watched->setProperty("onEntry", m_newUnit ? QString() : qobject_cast<QLineEdit *>(watched)->text());
            enableSale();
        }
    }
    if (event->type() == QEvent::FocusOut && watched == control(QStringLiteral("U_Patrimonio")))
        enableSale();
    return QWidget::eventFilter(watched, event);
}

// Saves what is being edited. A refused save shows the database's message; unless the
// data module went back to the row holding the same key, the row stays as typed and
// the result is false, so the caller stops instead of leaving it.
bool ItemRegistryWindow::postPending()
{
    if (m_cat->state() == dm::State::Inactive)
        return true;
    // A field that cannot be stored: said at once, the item stays open as typed.
    if (!writeFieldsToDataset() && showRefusal())
        return false;
    if (m_cat->state() == dm::State::Browse)
        return true;
    if (m_cat->post() != dm::PostResult::Failed)
        return true;
    connection::reportRefusal(m_cat->lastErrorText(), m_cat->lastServerText());
    return m_cat->state() == dm::State::Browse;
}

void ItemRegistryWindow::grava()
{
    if (!postPending())
        return;
    m_inserting = false;
    loadItem();
    atualizaCompra();
    relock();
    control(QStringLiteral("BtnNovo"))->setFocus();
}

void ItemRegistryWindow::exclui()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    QString err;
    const qint64 n = m_reg.guardCount(code, &err);
    if (n != 0) {
        if (n > 0)
            warn(m_kind.restrictionMessage);
        else
            error(err);
        return;
    }
    if (ask(QStringLiteral("Deseja realmente apagar o \"%1\" ?").arg(m_cat->value(QStringLiteral("Nome")).toString()))) {
        if (m_cat->state() != dm::State::Browse)
            m_cat->cancel();
        const registry::ItemRegistry::DeleteOutcome r = m_reg.deleteItem(code, &err);
        if (r == registry::ItemRegistry::DeleteOutcome::Restricted)
            warn(m_kind.restrictionMessage);
        else if (r == registry::ItemRegistry::DeleteOutcome::Failed)
            error(err);
        m_cat->refresh();
        if (dm::DataModule3 *dmod = dm::DataModule3::current())
            for (const QString &name : {m_kind.unitsDataset, m_kind.extraDataset, m_kind.testsDataset,
                                        m_kind.compositionDataset})
                if (dm::Dataset *d = name.isEmpty() ? nullptr : dmod->dataset(name); d && d->isOpen())
                    d->refresh();
        if (r == registry::ItemRegistry::DeleteOutcome::Restricted)
            return;
    }
    loadItem();
    atualizaCompra();
    relock();
}

void ItemRegistryWindow::procurar()
{
    QString answer;
    const QString prompt = m_kind.isMisc ? QStringLiteral("Digite o código ou nome do insumo :")
                                         : QStringLiteral("Digite o código ou nome do item :");
    if (!Prompt::current().getText(QStringLiteral("Tavelmor"), prompt, &answer, false) || answer.isEmpty()) {
        atualizaCompra();
        relock();
        return;
    }
    const registry::ItemRegistry::Search s = m_reg.procurar(answer);
    if (!s.error.isEmpty())
        error(s.error);
    if (!s.found) {
        atualizaCompra();
        relock();
        return;
    }
    if (s.byPattern) {
        m_cat->setOrder({QStringLiteral("Nome")});
        m_order->button(1)->setChecked(true);
        m_cat->refresh();
    }
    moveToCode(s.codigo);
    atualizaCompra();
}

void ItemRegistryWindow::busca()
{
    session().TipoItemAtual = QString(m_kind.item->letter);
    session().CodigoItemAtual = currentCode();
    pickers::chooseItem(m_db, QString(m_kind.item->letter), currentCode(), false, this);
    if (!moveToCode(session().CodigoItemAtual))
        warn(m_kind.notFoundMessage);
    atualizaCompra();
    relock();
}

void ItemRegistryWindow::patrimonio()
{
    QString answer;
    if (!Prompt::current().getText(QStringLiteral("Tavelmor - Entregas de ferramentas"),
                                   QStringLiteral("Informe o número do patrimônio"), &answer, false))
        return;
    const QString codigo = m_reg.itemOfAsset(answer.trimmed());
    if (codigo.isEmpty()) {
        warn(m_kind.assetNotFoundMessage);
        return;
    }
    moveToCode(codigo);
    if (!m_kind.isMisc)
        atualizaCompra();
    ensureUnits();
    for (int i = 0; i < m_unitRows.size(); ++i)
        if (m_unitRows.at(i).unit.patrimonio == answer.trimmed()) {
            m_unitsGrid->selectRow(i);
            loadUnit(i);
        }
    if (!m_kind.isMisc)
        lockWindow();
}

void ItemRegistryWindow::toggleLock()
{
    m_lock.toggle([this] { return login::DideduzovAdmin(m_db); });
    if (m_lock.locked())
        m_inserting = false;
    applyLock();
    enableSale();
}

void ItemRegistryWindow::relock()
{
    if (m_kind.isMisc)
        enableSale();
    else
        lockWindow();
}

void ItemRegistryWindow::enableSale()
{
    if (m_sellButton)
        m_sellButton->setEnabled(true);
}

void ItemRegistryWindow::venda()
{
    if (!m_salePanel || currentCode().isEmpty())
        return;
    ensureUnits();
    const int r = m_unitsGrid->currentIndex().row();
    if (r < 0 || r >= m_unitRows.size() || m_newUnit)
        return; // no unit: nothing to sell
    m_salePanel->open(currentCode(), m_cat->value(QStringLiteral("Nome")).toString(), m_unitRows.at(r).unit.patrimonio,
                      m_cat->value(QStringLiteral("UltimoValor")).toDouble());
}

void ItemRegistryWindow::openCodeChange()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    qobject_cast<QLineEdit *>(control(QStringLiteral("CodigoAntes")))->setText(code);
    qobject_cast<QLineEdit *>(control(QStringLiteral("NovoCodigo")))->setText(code);
    showPanel(m_codePanel);
}

void ItemRegistryWindow::applyCodeChange()
{
    auto *oldField = qobject_cast<QLineEdit *>(control(QStringLiteral("CodigoAntes")));
    auto *newField = qobject_cast<QLineEdit *>(control(QStringLiteral("NovoCodigo")));
    const QString old = oldField->text();
    if (newField->text() == old) {
        m_codePanel->hide();
        return;
    }
    newField->setText(newField->text().rightJustified(8, QLatin1Char('0')));
    const QString nw = registry::normalizeCode(newField->text(), true);
    newField->setText(nw);
    if (nw == old) {
        m_codePanel->hide();
        return;
    }
    if (!ask(QStringLiteral("Deseja realmente trocar o código ") + old + QStringLiteral(" por ") + nw + QStringLiteral("?"))) {
        m_codePanel->hide();
        return;
    }
    // Pending changes of the item are saved first; the change itself is one transaction.
    if (!postPending()) {
        m_codePanel->hide();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const keychange::Result r = m_reg.changeCode(old, nw);
    QApplication::restoreOverrideCursor();
    if (r.duplicate) {
        warn(m_kind.duplicateMessage);
        moveToCode(nw);
    } else if (!r.ok) {
        error(r.error.isEmpty() ? QStringLiteral("Troca de código não realizada.") : r.error);
    } else {
        m_cat->refresh();
        if (dm::DataModule3 *dmod = dm::DataModule3::current())
            for (const QString &name : {m_kind.unitsDataset, m_kind.stockDataset, m_kind.extraDataset, m_kind.testsDataset})
                if (dm::Dataset *d = dmod->dataset(name); d && d->isOpen())
                    d->refresh();
        moveToCode(nw);
    }
    m_codePanel->hide();
    loadItem();
    atualizaCompra();
}

void ItemRegistryWindow::revalida()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    if (!ask(QStringLiteral("Deseja realmente revalidar vida útil nas entregas de \"%1\" ?")
                 .arg(m_cat->value(QStringLiteral("Nome")).toString())))
        return;
    m_reg.revalidaVidaUtil(code);
}

void ItemRegistryWindow::openExtraEntries()
{
    grava();
    refreshExtras();
    if (auto *d = qobject_cast<QDateEdit *>(control(QStringLiteral("E_Data"))))
        d->setDate(today());
    if (auto *l = qobject_cast<QComboBox *>(control(QStringLiteral("E_Local"))))
        l->setEditText(m_cat->value(QStringLiteral("Localizacao")).toString());
    if (m_kind.isMisc) {
        // At the left edge, 120 pixels from the top, 1038 x 521.
        m_extraPanel->setGeometry(0, 120, 1038, 521);
        m_extraPanel->show();
        m_extraPanel->raise();
    } else {
        showPanel(m_extraPanel);
    }
    m_closeButton->setEnabled(false);
}

void ItemRegistryWindow::closeExtraEntries()
{
    m_extraPanel->hide();
    m_closeButton->setEnabled(true);
    const QString code = currentCode();
    m_cat->refresh();
    moveToCode(code);
    loadItem();
}

void ItemRegistryWindow::refreshExtras()
{
    m_extraRows = m_reg.extraEntries(currentCode());
    QVector<QVector<QVariant>> rows;
    for (const registry::ExtraEntry &e : std::as_const(m_extraRows)) {
        QVector<QVariant> r{shownDate(e.data), num(e.quantidade), e.descricao, e.local};
        if (m_kind.isEpi)
            r << e.ca << shownDate(e.dataca) << e.fabricante;
        rows << r;
    }
    m_extraModel->setRows(rows);
}

void ItemRegistryWindow::atualizaCompra()
{
    const QString code = currentCode();
    QVector<QVector<QVariant>> rows;
    for (const registry::Holder &h : m_tabs.holders(code))
        rows.push_back({h.matricula, h.nome, shownDate(h.data), h.hora.toString(QStringLiteral("HH:mm")),
                        h.patrimonio, num(h.quantidade), h.numeroresp});
    m_holdModel->setRows(rows);
    double total = 0;
    m_purchRows = m_tabs.purchases(code, &total);
    rows.clear();
    for (const registry::Purchase &p : std::as_const(m_purchRows)) {
        QVector<QVariant> r{p.notaFiscal, p.fornecedor, p.nomeFornece, shownDate(p.data), p.pedido,
                            num(p.qtdade), num(p.valUnitario)};
        if (m_kind.isEpi)
            r << p.ca << shownDate(p.dataca);
        r << p.fabricante << p.local;
        rows << r;
    }
    m_purchModel->setRows(rows);
    m_totalLabel->setText(QStringLiteral("Total de compras..... ") + num(total));
    rows.clear();
    for (const registry::Requisition &q : m_tabs.openRequisitions(code))
        rows.push_back({q.numero, shownDate(q.dtEntrega), q.atraso, q.fornecedor, q.nomeFornecedor,
                        q.pedido, num(q.qtdade), num(q.qtdFornece)});
    m_reqModel->setRows(rows);
    m_unitsStale = true;
    if (m_pages->currentIndex() == m_unitsPage)
        ensureUnits();
    const QStringList numbers = m_tabs.assetNumbers(code);
    refreshTests();
    if (auto *unit = qobject_cast<QComboBox *>(control(QStringLiteral("A_Patrimonio")))) {
        const QString keep = unit->currentText();
        unit->clear();
        unit->addItems(numbers);
        unit->setCurrentText(keep);
    }
    if (m_kind.hasComposition) {
        auto *unit = qobject_cast<QComboBox *>(control(QStringLiteral("K_Unidade")));
        const QSignalBlocker block(unit);
        unit->clear();
        unit->addItems(numbers);
        refreshComposition();
    }
}

void ItemRegistryWindow::ensureUnits()
{
    if (m_unitsStale)
        refreshUnits();
}

void ItemRegistryWindow::refreshUnits()
{
    m_unitsStale = false;
    m_unitRows = m_units.list(currentCode());
    QVector<QVector<QVariant>> rows;
    rows.reserve(m_unitRows.size());
    for (const registry::UnitWithStatus &u : std::as_const(m_unitRows))
        rows.push_back({u.unit.patrimonio, u.unit.descricao, u.status.status, u.status.matricula, u.status.empregado, u.unit.local});
    m_unitsModel->setRows(rows);
    m_newUnit = false;
    m_generatedUnit = false;
    if (!m_unitRows.isEmpty()) {
        m_unitsGrid->selectRow(0);
        loadUnit(0);
    } else {
        loadUnit(-1);
    }
}

void ItemRegistryWindow::loadUnit(int row)
{
    const bool has = row >= 0 && row < m_unitRows.size();
    const registry::UnitWithStatus u = has ? m_unitRows.at(row) : registry::UnitWithStatus{};
    auto setText = [this](const QString &n, const QString &v) {
        if (auto *e = qobject_cast<QLineEdit *>(control(n)))
            e->setText(v);
    };
    setText(QStringLiteral("U_Patrimonio"), u.unit.patrimonio);
    setText(QStringLiteral("U_Status"), u.status.status);
    setText(QStringLiteral("U_Matricula"), u.status.matricula);
    setText(QStringLiteral("U_Empregado"), u.status.empregado);
    setText(QStringLiteral("U_Contrato"), u.status.contrato);
    setText(QStringLiteral("U_Data"), !isEmptyDate(u.status.data) ? shownDate(u.status.data) + QLatin1Char(' ')
                                                                    + u.status.hora.toString(QStringLiteral("HH:mm"))
                                                              : QString());
    setText(QStringLiteral("U_Descricao"), u.unit.descricao);
    setText(QStringLiteral("U_NotaFiscal"), u.unit.notaFiscal);
    setText(QStringLiteral("U_CodFornece"), u.unit.codFornece);
    setText(QStringLiteral("U_Garantia"), u.unit.garantia);
    qobject_cast<QLabel *>(control(QStringLiteral("U_NomeFornece")))->setText(u.status.nomefornece);
    qobject_cast<QCheckBox *>(control(QStringLiteral("U_desmobilizado")))->setChecked(u.unit.desmobilizado.trimmed().toUpper() == kS);
    qobject_cast<QComboBox *>(control(QStringLiteral("U_local")))->setCurrentText(u.unit.local);
    qobject_cast<QPlainTextEdit *>(control(QStringLiteral("U_Observa")))->setPlainText(u.unit.observa);
    m_newUnit = false;
    m_generatedUnit = false;
}

registry::Unit ItemRegistryWindow::unitFromFields() const
{
    registry::Unit u;
    u.codigo = currentCode();
    u.patrimonio = qobject_cast<QLineEdit *>(control(QStringLiteral("U_Patrimonio")))->text().trimmed();
    u.descricao = qobject_cast<QLineEdit *>(control(QStringLiteral("U_Descricao")))->text();
    u.notaFiscal = qobject_cast<QLineEdit *>(control(QStringLiteral("U_NotaFiscal")))->text();
    u.codFornece = qobject_cast<QLineEdit *>(control(QStringLiteral("U_CodFornece")))->text();
    u.garantia = qobject_cast<QLineEdit *>(control(QStringLiteral("U_Garantia")))->text();
    u.desmobilizado = yesNo(qobject_cast<QCheckBox *>(control(QStringLiteral("U_desmobilizado")))->isChecked());
    u.local = qobject_cast<QComboBox *>(control(QStringLiteral("U_local")))->currentText();
    u.observa = qobject_cast<QPlainTextEdit *>(control(QStringLiteral("U_Observa")))->toPlainText();
    return u;
}

void ItemRegistryWindow::unitNovo()
{
    ensureUnits();
    if (currentCode().isEmpty())
        return;
    loadUnit(-1);
    qobject_cast<QComboBox *>(control(QStringLiteral("U_local")))->setCurrentText(m_cat->value(QStringLiteral("Localizacao")).toString());
    m_newUnit = true;
    m_unitsGrid->clearSelection();
    control(QStringLiteral("U_Patrimonio"))->setFocus();
}

void ItemRegistryWindow::unitGrava()
{
    if (currentCode().isEmpty())
        return;
    const registry::Unit u = unitFromFields();
    if (u.patrimonio.isEmpty())
        return;
    QString err;
    if (m_newUnit) {
        const registry::Units::SaveOutcome r = m_units.insert(u, m_generatedUnit, &err);
        if (r == registry::Units::SaveOutcome::Duplicate || r == registry::Units::SaveOutcome::Taken)
            warn(registry::Units::duplicateMessage());
        else if (r == registry::Units::SaveOutcome::Failed)
            error(err);
    } else if (!m_units.update(u, &err)) {
        error(err);
    }
    refreshUnits();
    enableSale();
    for (int i = 0; i < m_unitRows.size(); ++i)
        if (m_unitRows.at(i).unit.patrimonio == u.patrimonio) {
            m_unitsGrid->selectRow(i);
            loadUnit(i);
        }
}

void ItemRegistryWindow::unitExclui()
{
    ensureUnits();
    const int r = m_unitsGrid->currentIndex().row();
    if (r < 0 || r >= m_unitRows.size() || m_newUnit)
        return;
    const QString p = m_unitRows.at(r).unit.patrimonio;
    if (!ask(QStringLiteral("Deseja realmente apagar o \"%1\" ?").arg(p)))
        return;
    QString err;
    const registry::Units::DeleteOutcome out = m_units.remove(currentCode(), p, &err);
    if (out == registry::Units::DeleteOutcome::Restricted)
        warn(registry::Units::restrictionMessage());
    else if (out == registry::Units::DeleteOutcome::Failed)
        error(err);
    refreshUnits();
}

void ItemRegistryWindow::unitGera()
{
    ensureUnits();
    if (currentCode().isEmpty())
        return;
    const assets::Generated g = assets::GeraPatrimonio(m_db, *m_kind.item, currentCode());
    if (!g.ok) {
        warn(g.error);
        return;
    }
    if (m_unitRows.isEmpty() || !m_newUnit)
        unitNovo();
    qobject_cast<QLineEdit *>(control(QStringLiteral("U_Patrimonio")))->setText(g.patrimonio);
    m_generatedUnit = true;
}

void ItemRegistryWindow::unitRenumber(const QString &newNumber)
{
    const QString old = qobject_cast<QLineEdit *>(control(QStringLiteral("R_Antigo")))->text();
    if (newNumber == old || old.isEmpty()) {
        m_renumberPanel->hide();
        return;
    }
    if (!ask(QStringLiteral("Deseja realmente trocar o patrimônio ") + old + QStringLiteral(" por ") + newNumber + QStringLiteral("?"))) {
        m_renumberPanel->hide();
        return;
    }
    QString err;
    const registry::Units::RenumberOutcome r = m_units.renumber(currentCode(), old, newNumber, &err);
    if (r == registry::Units::RenumberOutcome::Duplicate)
        warn(QStringLiteral("patrimônio já cadastrado!"));
    else if (r != registry::Units::RenumberOutcome::Renumbered)
        error(err);
    m_renumberPanel->hide();
    refreshUnits();
    const QString target = r == registry::Units::RenumberOutcome::Renumbered ? newNumber : newNumber;
    for (int i = 0; i < m_unitRows.size(); ++i)
        if (m_unitRows.at(i).unit.patrimonio == target) {
            m_unitsGrid->selectRow(i);
            loadUnit(i);
        }
}

void ItemRegistryWindow::showTotals()
{
    const registry::StatusTotals t = m_units.totals(currentCode());
    QList<QPair<QString, int>> lines{{QStringLiteral("Em uso..."), t.emUso},
                                     {QStringLiteral("Empréstimo..."), t.emprestimo},
                                     {QStringLiteral("Em manutenção..."), t.manutencao}};
    if (m_kind.isMisc)
        lines << qMakePair(QStringLiteral("Irrecuperável..."), t.irrecuperavel) << qMakePair(QStringLiteral("Venda..."), t.venda);
    else
        lines << qMakePair(m_kind.inTestStatus + QStringLiteral("..."), t.emTeste)
              << qMakePair(QStringLiteral("Irrecuperável..."), t.irrecuperavel);
    lines << qMakePair(QStringLiteral("À disposição..."), t.aDisposicao) << qMakePair(QStringLiteral("Reservada..."), t.reservada)
          << qMakePair(QStringLiteral("Desmobilizado..."), t.desmobilizado) << qMakePair(QStringLiteral("TOTAL..."), t.total());
    QString html = QStringLiteral("<table cellspacing='2'>");
    for (const auto &[label, n] : lines)
        html += QStringLiteral("<tr><td>%1</td><td align='right'>&nbsp;&nbsp;%2</td></tr>").arg(label.toHtmlEscaped()).arg(n);
    m_totalsText->setText(html + QStringLiteral("</table>"));
    showPanel(m_totalsPanel);
}

void ItemRegistryWindow::showSituation(const QString &situacao)
{
    QVector<QVector<QVariant>> rows;
    for (const registry::UnitWithStatus &u : m_units.situation(currentCode(), situacao))
        rows.push_back({u.unit.patrimonio, u.unit.descricao, u.status.status, u.status.matricula, u.status.empregado, u.unit.local});
    m_sitModel->setRows(rows);
}

void ItemRegistryWindow::ajustaPatrimonio()
{
    const registry::AdjustResult r = m_units.adjust(currentCode());
    if (!r.ok) {
        error(r.error);
        return;
    }
    for (const QString &m : r.messages)
        warn(m);
    m_adjustLabel->setText(QStringLiteral("Patrimônio x Estoque ") + num(r.difference));
    const QString code = currentCode();
    m_cat->refresh();
    moveToCode(code);
    loadItem();
}

void ItemRegistryWindow::createUnits(int quantity)
{
    const std::optional<assets::Parameters> p = assets::readParameters(m_db);
    if (!p)
        return;
    session().CodigoItemAtual = currentCode();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString err;
    m_units.bulkCreate(currentCode(), p->pcodigo, p->pattamanho, p->withHyphen(), quantity,
                       m_cat->value(QStringLiteral("Localizacao")).toString(), &err);
    QApplication::restoreOverrideCursor();
    if (!err.isEmpty())
        error(err);
    refreshUnits();
}

void ItemRegistryWindow::refreshComposition()
{
    if (!m_kind.hasComposition)
        return;
    auto *unit = qobject_cast<QComboBox *>(control(QStringLiteral("K_Unidade")));
    m_compRows = unit->currentText().isEmpty() ? QList<registry::Component>{}
                                               : m_tabs.components(currentCode(), unit->currentText());
    QVector<QVector<QVariant>> rows;
    for (const registry::Component &c : std::as_const(m_compRows))
        rows.push_back({c.coditem, c.item, c.patitem, num(c.quantidade), c.mostraTermo});
    m_compModel->setRows(rows);
}

void ItemRegistryWindow::refreshTests()
{
    if (!m_testModel)
        return; // misc items have no calibrations or tests
    m_testRows = m_tabs.calibrations(currentCode());
    QVector<QVector<QVariant>> rows;
    for (const registry::Calibration &c : std::as_const(m_testRows))
        rows.push_back({c.patrimonio, shownDate(c.dataIda), c.horaIda.toString(QStringLiteral("HH:mm")),
                        shownDate(c.data), c.hora.toString(QStringLiteral("HH:mm")), c.reponsavel,
                        shownDate(c.dataPrevista)});
    m_testModel->setRows(rows);
}

void ItemRegistryWindow::openRegistry(const QString &name)
{
    if (!windowRegistry().contains(name))
        return;
    if (name == QLatin1String("TForm163"))
        session().GrupoEPIAtual = widgetText(control(QStringLiteral("grupoepi")));
    openWindow(name);
    fillLookups();
    if (name == QLatin1String("TForm163")) {
        if (auto *g = qobject_cast<QComboBox *>(control(QStringLiteral("grupoepi")))) {
            const int i = g->findData(session().GrupoEPIAtual);
            if (i >= 0)
                g->setCurrentIndex(i);
        }
    }
    if (name == QLatin1String("TForm92")) {
        const QString code = currentCode();
        m_cat->refresh();
        moveToCode(code);
        loadItem();
    }
}

void ItemRegistryWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    control(QStringLiteral("BtnNovo"))->setFocus();
}

void ItemRegistryWindow::closeEvent(QCloseEvent *e)
{
    if (!m_closeButton->isEnabled()) {
        e->ignore(); // the extra entries panel is open
        return;
    }
    if (!postPending())
        m_cat->cancel(); // the user was told nothing was saved
    QWidget::closeEvent(e);
}

} // namespace tav
