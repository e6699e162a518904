// The item page: the catalogue fields of the current item, its barcode and photo.
#include "registries/windows/ItemRegistryParts.h"

namespace tav {

using namespace itemwin;

// Lays out the item page on a grid whose fields fill columns 0 to 5, with the photo in a further
// column at the right and the requests grid below. Small local helpers create a widget, tie it to
// a dataset column through bind() and put it beside its label. They all advance the same row and
// col, so the order of the calls is the order on the screen. Captions, columns and some whole
// blocks depend on m_kind. Widgets passed as lockable are gathered in m_locked, and those needed
// later by name go into m_controls.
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
    // A label and its field take 1 + span columns, and a pair that would pass column 6 starts a
    // new row. At col 4 a single-span field ends exactly at 6 and stays. At col 6, where Periodo
    // arrives after three pairs, 6 + 2 = 8 and it wraps. The helpers that capture by reference may
    // run only inside this method; the slots connected below capture this or copies of pointers
    // instead.
    auto place = [&](const QString &label, QWidget *w, int span = 1) {
        if (col + 1 + span > 6) {
            ++row;
            col = 0;
        }
        auto *l = new QLabel(label, page);
        // The buddy is whatever widget was passed in. For a combo with a registry button that is
        // the result of withButton(), not the combo itself.
        l->setBuddy(w);
        grid->addWidget(l, row, col, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(w, row, col + 1, 1, span);
        col += 1 + span;
        fields::setLabel(w, label);
    };
    // Has the same name as the member it wraps, so this-> is required: the bare name would mean
    // the lambda, which can't be used inside its own initializer.
    auto bind = [&](const QString &column, QWidget *w, bool lockable) {
        this->bind(column, w, lockable);
        if (lockable)
            m_locked << w;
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
        // Wide enough for its longest entry, narrow enough that three in a row fit the work
        // panel under a skin with larger type.
        c->setMinimumWidth(128);
        bind(column, c, lockable);
        if (registry.isEmpty()) {
            place(label, c);
        } else {
            // The button's name is built from the column, so "Unidade" gives "BtnUnidade".
            // Renaming a column here renames its button too.
            place(label, withButton(c, QStringLiteral("Btn") + column, registry, QStringLiteral("Cadastro")));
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
        // A check box carries its own text, so the label column stays empty and the box starts
        // where the fields do. It advances col by three, which puts two on a row: columns 1 to 2
        // and 4 to 5.
        grid->addWidget(b, row, col + 1, 1, 2);
        col += 3;
        return b;
    };
    auto ro = [&](const QString &column, const QString &label) {
        auto *e = new QLineEdit(page);
        e->setReadOnly(true);
        this->bind(column, e, false);
        place(label, e);
        return e;
    };

    // First call, at row 0 and col 0. The pointer is kept because the code field gets a bold font,
    // an event filter and a slot that the other fields don't have.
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
    // The local variable grid doesn't hide the namespace here: a name followed by :: is looked up
    // among namespaces and types only. A plain call to the member grid() is hidden, as the
    // requests grid further down shows.
    grid::fitSmallButton(tButton);
    m_controls.insert(tButton->objectName(), tButton);
    m_locked << tButton;
    connect(tButton, &QPushButton::clicked, this, &ItemRegistryWindow::openCodeChange);
    // The button takes column 2 and leaves col at 3, so the barcode added next covers columns 4
    // and 5 of rows 0 and 1. "Nome", on row 1, uses column 0 for its label and 1 to 3 for its
    // field, so the two touch without overlapping. Another widget on this row would push the
    // barcode out of place.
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
    // For the misc kind this field is not lockable and takes no validator. For the other kinds it
    // is lockable and accepts whole numbers from 0 to 1,000,000.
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
    // Uses the single column after the life field and leaves col at 3, so the minimum stock that
    // follows still fits: 3 + 2 = 5.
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
    // Outside the misc kind, a limit of zero or less leaves no period to choose: 0 or -5 sets "Sem
    // limite", while 3 keeps the current choice. The combo isn't editable, so setCurrentText()
    // works only while this text matches one of the entries added above, letter for letter.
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
        // The check box before it left col at 3, so this lands in columns 4 and 5, under the same
        // fields as a second check box would.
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
        // Has no registry button, so the combo itself is the label's buddy. The search below
        // depends on that: with a button, buddy() would return another widget and the caption
        // would not wrap.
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
        m_locked << clear;
        // The combo is looked up by its column name at the time of the click, and a missing one is
        // skipped. The first entry of the list becomes the current one.
        connect(clear, &QPushButton::clicked, this, [this] {
            if (auto *g = qobject_cast<QComboBox *>(control(QStringLiteral("grupoepi"))))
                g->setCurrentIndex(0);
        });
        grid->addWidget(clear, row, col++);
        ++row;
        col = 0;
        auto *caBox = new QGroupBox(QStringLiteral("CA utilizado como padrão para entregas"), page);
        auto *caLayout = new QHBoxLayout(caBox);
        caLayout->setContentsMargins(4, 2, 4, 2); // one row of fields: the skin's title padding is room enough
        caLayout->setContentsMargins(6, 3, 6, 3);
        caBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum); // never squeezed below its fields
        // Three read-only fields laid out inside the group box, so they don't use place() and
        // don't move col. They are bound as not lockable and therefore stay out of m_locked.
        for (const auto &[column, label] : {std::pair{QStringLiteral("CA"), QStringLiteral("CA")},
                                            std::pair{QStringLiteral("Validade"), QStringLiteral("Validade CA")},
                                            std::pair{QStringLiteral("Fabricante"), QStringLiteral("Fabricante")}}) {
            caLayout->addWidget(new QLabel(label, caBox));
            auto *e = new QLineEdit(caBox);
            e->setReadOnly(true);
            bind(column, e, false);
            caLayout->addWidget(e);
        }
        auto *caButton = new QPushButton(QStringLiteral("CA padrão"), caBox);
        caButton->setObjectName(QStringLiteral("BtnCAPadrao"));
        caButton->setProperty("tavSideButton", true); // beside the CA: clicked, never an Enter stop
        m_controls.insert(caButton->objectName(), caButton);
        m_locked << caButton;
        caButton->setProperty("registry", QStringLiteral("TForm92"));
        // The item code goes into the session before the registry opens, since openRegistry() is
        // given only the window's name.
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
    // The two column names come from m_kind.item, because they differ between the registries; the
    // captions are the same for all. The labels have no buddy, so setLabel() is what ties the
    // caption to the memo.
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
    lastLayout->setContentsMargins(4, 2, 4, 2);
    lastLayout->setContentsMargins(6, 3, 6, 3);
    last->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    for (const auto &[column, label] : {std::pair{QStringLiteral("UltimaData"), QStringLiteral("Data")},
                                        std::pair{QStringLiteral("UltimoValorF"), QStringLiteral("Valor")},
                                        std::pair{QStringLiteral("NF_U"), QStringLiteral("Nota Fiscal")},
                                        std::pair{QStringLiteral("NomeFornecedor"), QStringLiteral("Fornecedor")}}) {
        lastLayout->addWidget(new QLabel(label, last));
        auto *e = new QLineEdit(last);
        e->setReadOnly(true);
        bind(column, e, false);
        lastLayout->addWidget(e);
    }
    // Only the misc kind has these two columns on its page, so they are appended to the same row
    // of read-only fields.
    if (m_kind.isMisc)
        for (const auto &[column, label] : {std::pair{QStringLiteral("NF_R"), QStringLiteral("NF Remessa")},
                                            std::pair{QStringLiteral("Documento"), QStringLiteral("Documento de compra")}}) {
            lastLayout->addWidget(new QLabel(label, last));
            auto *e = new QLineEdit(last);
            e->setReadOnly(true);
            bind(column, e, false);
            lastLayout->addWidget(e);
        }
    grid->addWidget(last, row, 0, 1, 6);
    ++row;
    col = 0;
    auto *estoque = ro(QStringLiteral("Quantidade"), QStringLiteral("Estoque"));
    QFont big = estoque->font();
    // Taken from the field's own font, so the size follows the skin: 9 points become 13.
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    estoque->setFont(big);
    ro(QStringLiteral("UltimoValor"), QStringLiteral("Valor base"));
    ro(QStringLiteral("Total"), QStringLiteral("Total"));
    ++row;
    col = 0;
    // The column name differs by kind in the case of one letter, so keep both spellings.
    ro(m_kind.isEpi ? QStringLiteral("Totalgeral") : QStringLiteral("TotalGeral"), QStringLiteral("Total Geral"));
    auto *locais = new QPushButton(QStringLiteral("Locais de armazenagem"), page);
    locais->setObjectName(QStringLiteral("BtnLocais"));
    m_controls.insert(locais->objectName(), locais);
    locais->setEnabled(windowRegistry().contains(QStringLiteral("TForm155")));
    // Unlike the CA button, this one also passes the registry's letter, as the code alone doesn't
    // say which registry the item belongs to.
    connect(locais, &QPushButton::clicked, this, [this] {
        session().CodigoItemAtual = currentCode();
        session().TipoItemAtual = QString(m_kind.item->letter);
        openWindow(QStringLiteral("TForm155"));
    });
    // ro() left col at 2. This button and the next take fixed columns, 2 to 3 and 4 to 5, so
    // another field added to this row would overlap them.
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
    // Registered as "FotoImagem", although the object name is "Foto". The handler that removes the
    // photo looks it up by this key, so the two strings must stay the same.
    m_controls.insert(QStringLiteral("FotoImagem"), photo);
    photoBox->addWidget(photo);
    auto *take = new QPushButton(QStringLiteral("Foto"), page);
    take->setObjectName(QStringLiteral("BtnFoto"));
    take->setToolTip(m_kind.isEpi || m_kind.isMisc
                         ? QStringLiteral("Utilize imagens na proporção de 1x1 em baixa resolução com tamanho até 30 kb.")
                         : QStringLiteral("Utilize imagens na proporção de 1x1 em baixa resolução."));
    take->setEnabled(windowRegistry().contains(QStringLiteral("TForm117")));
    // The session is told which window is calling before the other one opens. The item is loaded
    // again once openWindow() returns.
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
    // Nothing happens unless the question is confirmed. A dataset in Browse is put into edit
    // first; one in another state is left as it is, so changes already begun go on. The photo
    // column is set to null and the picture cleared, but this handler makes no call to save the
    // record.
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
    // The stretch takes the spare height, which keeps the photo and buttons at the top. The column
    // goes into grid column 7, clear of the fields in 0 to 5.
    photoBox->addStretch();
    // Over nine rows: on fewer, the photo and its buttons make those rows taller than
    // their fields, and the page no longer fits the work panel under a larger type.
    grid->addLayout(photoBox, 0, 7, 9, 1);

    outer->addWidget(new QLabel(QStringLiteral("Solicitações do item em andamento"), page));
    // Needs this-> because the local layout called grid hides the member function.
    auto *req = this->grid(&m_reqModel,
                           {QStringLiteral("Número"), QStringLiteral("Dt Entrega"), QStringLiteral("Tempo"),
                            QStringLiteral("Cód Forn"), QStringLiteral("Fornecedor"), QStringLiteral("Pedido"),
                            QStringLiteral("Qtdade"), QStringLiteral("Qtd Forn")},
                           page);
    req->setObjectName(QStringLiteral("GridSolicitacoes"));
    // Adds the header's height, 22 pixels and both frame edges: a header of 24 with a frame of 1
    // gives 24 + 22 + 2 = 48. The stretch of 1 below hands it any height left over.
    req->setMinimumHeight(req->horizontalHeader()->sizeHint().height() + 22 + 2 * req->frameWidth());
    outer->addWidget(req, 1);
    // A double click on the list page switches to tab index 0, so this page has to be added before
    // the other tabs.
    m_pages->addTab(page, m_kind.isEpi    ? QStringLiteral("Cadastramento do EPI")
                          : m_kind.isMisc ? QStringLiteral("Cadastramento do item")
                                          : QStringLiteral("Cadastramento da ferramenta"));
}

} // namespace tav
