#include "registries/employees/windows/EmployeeRegistryWindow.h"

#include "data/module/DataModule3.h"
#include "data/module/Dataset.h"
#include "data/pickers/Pickers.h"
#include "data/pickers/RowsModel.h"
#include "data/view/GridLook.h"
#include "data/session/Session.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "registries/organisation/MailLink.h"
#include "registries/organisation/windows/WindowParts.h"
#include "registries/widgets/BoundFields.h"
#include "registries/widgets/CodeBarcodeView.h"
#include "shell/connection/Connection.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/Biometric.h"
#include "shell/helpers/Helpers.h"
#include "shell/login/Login.h"
#include "shell/skins/ProgramStyle.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/formats/Formats.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

using fields::decimalKeys;
using fields::setEditable;
using fields::setWidgetText;
using fields::widgetText;

namespace {

const QString kN = QStringLiteral("N");
const QString kDestrava = QStringLiteral("Destrava");

QString day(const QDate &d) { return shownDate(d); }
QString hour(const QTime &t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString(); }
QString qty(double v) { return fmt::number(v, 2); }
QVariant blankZero(int v) { return v == 0 ? QVariant(QString()) : QVariant(v); }

QTableView *makeGrid(RowsModel *model, QWidget *parent, int stretch)
{
    auto *v = new QTableView(parent);
    v->setModel(model);
    grid::apply(v, {.stretchColumn = stretch});
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->setDefaultSectionSize(22);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

// The sorted lists of "Outras informações", as the users know them.
const QStringList &escolaridades()
{
    static const QStringList l{QStringLiteral("1º grau completo"),   QStringLiteral("1º grau incompl"),
                               QStringLiteral("2º grau completo"),   QStringLiteral("2º grau incompl"),
                               QStringLiteral("4a.série 1º  compl"), QStringLiteral("4a.série 1º incomp"),
                               QStringLiteral("Analfabeto"),         QStringLiteral("Superior compl"),
                               QStringLiteral("Superior incompl")};
    return l;
}
const QStringList &estadosCivis()
{
    static const QStringList l{QStringLiteral("Casado (a)"), QStringLiteral("Divorc. "), QStringLiteral("Solteiro (a)"),
                               QStringLiteral("União estável"), QStringLiteral("Viúvo (a)")};
    return l;
}
const QStringList &gruposSangue()
{
    static const QStringList l{QStringLiteral("A-"),  QStringLiteral("A+"), QStringLiteral("AB-"), QStringLiteral("AB+"),
                               QStringLiteral("B-"),  QStringLiteral("B+"), QStringLiteral("O-"),  QStringLiteral("O+")};
    return l;
}

const QStringList kHeldHeaders{QStringLiteral("Data"),      QStringLiteral("Hora"),    QStringLiteral("Código"),
                               QStringLiteral("Nome"),      QStringLiteral("Patrimônio"), QStringLiteral("Termo"),
                               QStringLiteral("Recibo"),    QStringLiteral("Vida útil"), QStringLiteral("Motivo"),
                               QStringLiteral("Quantidade"), QStringLiteral("Unidade"), QStringLiteral("Dt devolver")};
const QStringList kHistoryHeaders{QStringLiteral("Data"),      QStringLiteral("Hora"),     QStringLiteral("Tipo"),
                                  QStringLiteral("Código"),    QStringLiteral("Nome"),     QStringLiteral("Patrimônio"),
                                  QStringLiteral("Contrato"),  QStringLiteral("Quantidade"), QStringLiteral("Termo"),
                                  QStringLiteral("Recibo"),    QStringLiteral("Vida útil"), QStringLiteral("Motivo")};
const QStringList kKitHeaders{QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("QtKit"),
                              QStringLiteral("QtPoder")};

} // namespace

EmployeeRegistryWindow::EmployeeRegistryWindow(QSqlDatabase db, QWidget *parent)
    : QWidget(parent), m_db(db), m_reg(db), m_records(db), m_custody(db), m_lock(session().direitos), m_docs(db)
{
    setObjectName(QStringLiteral("TForm2000"));
    setWindowTitle(QStringLiteral("Cadastramento de empregados"));
    setAttribute(Qt::WA_DeleteOnClose);
    if (dm::DataModule3 *dmod = dm::DataModule3::current())
        m_emp = dmod->dataset(QStringLiteral("TblEmpregados"));
    if (!m_emp) {
        m_ownEmp = std::make_unique<dm::Dataset>(db, QStringLiteral("TblEmpregados"), QStringLiteral("empregados"));
        m_ownEmp->setOrder({QStringLiteral("Matricula")});
        m_emp = m_ownEmp.get();
    }
    if (!m_emp->isOpen()) {
        QString err;
        if (!m_emp->open(&err))
            error(err);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(orgwin::heading(QStringLiteral("CADASTRAMENTO DE EMPREGADOS"), this));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    skins::compactTabs(m_pages->tabBar()); // nine pages in the main window's width
    layout->addWidget(m_pages, 3);
    buildRecordPages();
    buildDocumentsPage();
    buildListPage();
    m_itemPages = new QTabWidget(this);
    m_itemPages->setObjectName(QStringLiteral("PageControl2"));
    layout->addWidget(m_itemPages, 2);
    buildItemPages();
    buildBar();
    buildNumberPanel();
    resize(1150, 760);
    // Every bound edit takes its column's width from the schema.
    for (const Bound &b : std::as_const(m_bound))
        fields::limitToColumn(b.widget, *m_emp, b.column);

    connect(m_emp, &dm::Dataset::currentChanged, this, [this] {
        if (m_emp->state() == dm::State::Browse)
            loadEmployee();
    });

    // Opening.
    const bool multiple = session().parametros.MultiplasEmpresas.trimmed().toUpper() == QLatin1String("S");
    m_companyBox->setVisible(multiple);
    if (auto *c = qobject_cast<QComboBox *>(control(QStringLiteral("Empresa")))) {
        c->clear();
        if (multiple)
            for (const QString &e : m_reg.companies())
                c->addItem(e, e);
    }
    control(QStringLiteral("PnSkelvano"))->setVisible(session().leitorBiometrico());
    if (session().parametros.Pais.trimmed().toUpper() == QLatin1String("PORTUGAL")) {
        qobject_cast<QLabel *>(control(QStringLiteral("LblTelefone")))->setText(QStringLiteral("Telemóvel"));
        qobject_cast<QLabel *>(control(QStringLiteral("LblCPF")))->setText(QStringLiteral("NIF"));
    }
    fillLookups();
    // Enter moves on, except in the memo.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w))
            w->installEventFilter(this);
    if (m_emp->currentIndex() < 0)
        m_emp->first();
    loadEmployee();
    lockWindow();
    m_pages->setCurrentIndex(0);
    m_itemPages->setCurrentIndex(0);
    m_heldPages->setCurrentIndex(0);
    verItens();
}

EmployeeRegistryWindow::~EmployeeRegistryWindow()
{
    // Losing the focus while the window goes away must not run the field checks.
    for (QWidget *w : findChildren<QWidget *>())
        w->blockSignals(true);
    m_controls.clear();
}

QWidget *EmployeeRegistryWindow::control(const QString &name) const
{
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return nullptr;
}

QLineEdit *EmployeeRegistryWindow::field(const QString &column) const { return qobject_cast<QLineEdit *>(control(column)); }

RowsModel *EmployeeRegistryWindow::heldModel(QChar kind) const { return m_heldModels.value(kind); }
RowsModel *EmployeeRegistryWindow::kitModel(QChar kind) const { return m_kitModels.value(kind); }

QWidget *EmployeeRegistryWindow::bind(const QString &column, QWidget *w, bool lockable)
{
    w->setObjectName(column);
    m_controls.insert(column, w);
    m_bound.push_back({column, w, lockable});
    return w;
}

QWidget *EmployeeRegistryWindow::withButton(QWidget *w, const QString &name, const QString &registry, const QString &tip)
{
    auto *box = new QWidget(w->parentWidget());
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(w, 1);
    auto *b = new QPushButton(QStringLiteral("..."), box);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid::fitSmallButton(b);
    m_controls.insert(name, b);
    m_lockedButtons << b;
    if (!registry.isEmpty()) {
        b->setProperty("registry", registry);
        connect(b, &QPushButton::clicked, this, [this, registry] { openRegistry(registry); });
    }
    h->addWidget(b);
    return box;
}

void EmployeeRegistryWindow::buildRecordPages()
{
    // One grid of label/control pairs per page, three pairs a row.
    struct Page {
        QWidget *widget;
        QGridLayout *grid;
        int row = 0, col = 0;
    };
    auto newPage = [this](const QString &title) {
        auto *w = new QWidget;
        auto *outer = new QVBoxLayout(w);
        auto *g = new QGridLayout;
        outer->addLayout(g);
        outer->addStretch();
        m_pages->addTab(w, title);
        return Page{w, g};
    };
    auto place = [this](Page &p, const QString &label, QWidget *w, const QString &labelName = {}) {
        if (p.col >= 6) {
            ++p.row;
            p.col = 0;
        }
        auto *l = new QLabel(label, p.widget);
        if (!labelName.isEmpty()) {
            l->setObjectName(labelName);
            m_controls.insert(labelName, l);
        }
        p.grid->addWidget(l, p.row, p.col, Qt::AlignRight | Qt::AlignVCenter);
        p.grid->addWidget(w, p.row, p.col + 1);
        p.col += 2;
        fields::setLabel(w, label.trimmed());
    };
    auto edit = [&](Page &p, const QString &column, const QString &label) {
        auto *e = new QLineEdit(p.widget);
        bind(column, e);
        place(p, label, e);
        return e;
    };
    auto date = [&](Page &p, const QString &column, const QString &label) {
        auto *e = edit(p, column, label);
        e->setMaxLength(10);
        e->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
        e->setProperty("date", true);
        return e;
    };
    auto check = [&](Page &p, const QString &column, const QString &text) {
        auto *b = new QCheckBox(text, p.widget);
        bind(column, b);
        if (p.col > 0) {
            ++p.row;
            p.col = 0;
        }
        p.grid->addWidget(b, p.row, 1, 1, 5);
        ++p.row;
        return b;
    };
    auto list = [&](Page &p, const QString &column, const QString &label, const QStringList &items) {
        auto *c = new QComboBox(p.widget);
        c->addItem(QString(), QString());
        for (const QString &i : items)
            c->addItem(i, i);
        bind(column, c);
        place(p, label, c);
        return c;
    };
    auto lookup = [&](Page &p, const QString &column, const QString &label, const QString &button, const QString &registry) {
        auto *c = new QComboBox(p.widget);
        // Room for a sector or position name as a store writes them, under every skin.
        c->setMinimumWidth(185);
        bind(column, c);
        place(p, label, withButton(c, button, registry, QStringLiteral("Cadastro")));
        return c;
    };

    // "Dados profissionais".
    {
        Page p = newPage(QStringLiteral("Dados profissionais"));
        auto *number = new QLineEdit(p.widget);
        QFont bold = number->font();
        bold.setBold(true);
        number->setFont(bold);
        bind(QStringLiteral("Matricula"), number);
        auto *nbox = withButton(number, QStringLiteral("BtnTrocaMatricula"), {}, QStringLiteral("Altera a matrícula"));
        auto *t = qobject_cast<QPushButton *>(control(QStringLiteral("BtnTrocaMatricula")));
        t->setText(QStringLiteral("T"));
        connect(t, &QPushButton::clicked, this, [this] { openNumberChange(); });
        place(p, QStringLiteral("Matrícula"), nbox);
        number->installEventFilter(this);
        connect(number, &QLineEdit::editingFinished, this, [this] { numberLeft(); });
        m_barcode = new CodeBarcodeView(p.widget, barcode::Symbology::Code128C);
        m_barcode->setObjectName(QStringLiteral("BarcodeMatricula"));
        m_barcode->setFixedWidth(150); // the photo's column, so the page fits the main window under every skin
        m_controls.insert(m_barcode->objectName(), m_barcode);
        edit(p, QStringLiteral("Nome"), QStringLiteral("Nome"));
        p.col = 6;
        lookup(p, QStringLiteral("Setor"), QStringLiteral("Setor"), QStringLiteral("BtnSetor"), QStringLiteral("TFrmSetor"));
        lookup(p, QStringLiteral("Cargo"), QStringLiteral("Cargo"), QStringLiteral("BtnCargo"), QStringLiteral("TFrmCargos"));
        auto *cbo = new QLineEdit(p.widget);
        cbo->setReadOnly(true);
        bind(QStringLiteral("CBO"), cbo, false);
        place(p, QStringLiteral("CBO"), cbo);
        lookup(p, QStringLiteral("Encarregado"), QStringLiteral("Encarregado"), QStringLiteral("BtnEncarregado"),
               QStringLiteral("TFrmEncarregados"));
        lookup(p, QStringLiteral("Supervisores"), QStringLiteral("Supervisor"), QStringLiteral("BtnSupervisor"),
               QStringLiteral("TForm7"));
        lookup(p, QStringLiteral("Turma"), QStringLiteral("Gerência"), QStringLiteral("BtnGerencia"), QStringLiteral("TForm98"));
        lookup(p, QStringLiteral("Contrato"), QStringLiteral("Contrato"), QStringLiteral("BtnContrato"), QStringLiteral("TForm62"));
        lookup(p, QStringLiteral("Turno"), QStringLiteral("Turno"), QStringLiteral("BtnTurno"), QStringLiteral("TForm87"));
        auto *kit = lookup(p, QStringLiteral("kitvincula"), QStringLiteral("Kit utilizado"), QStringLiteral("BtnDesvinculaKit"), {});
        auto *unbind = qobject_cast<QPushButton *>(control(QStringLiteral("BtnDesvinculaKit")));
        unbind->setText(QStringLiteral("X"));
        unbind->setToolTip(QStringLiteral("Desvincula o kit"));
        connect(unbind, &QPushButton::clicked, this, [this] { unbindKit(); });
        connect(kit, &QComboBox::activated, this, [this] {
            writeFieldsToDataset();
            verKit();
        });
        date(p, QStringLiteral("Dt_Admissao"), QStringLiteral("Dt Admissão"));
        date(p, QStringLiteral("Dt_Demissao"), QStringLiteral("Dt demissão"));
        check(p, QStringLiteral("somentekit"), QStringLiteral("Entrega restrita ao kit?"));
        check(p, QStringLiteral("Inativo"), QStringLiteral("Inativo devido a licença médica ou outrro afastamento do trabalho"));

        m_companyBox = new QGroupBox(QStringLiteral("Empresa em que o empregado é registrado"), p.widget);
        m_companyBox->setObjectName(QStringLiteral("GbEmpresa"));
        auto *cb = new QVBoxLayout(m_companyBox);
        auto *company = new QComboBox(m_companyBox);
        bind(QStringLiteral("Empresa"), company);
        cb->addWidget(company);
        p.grid->addWidget(m_companyBox, ++p.row, 0, 1, 6);

        // The photo at the right.
        auto *photoBox = new QVBoxLayout;
        m_photo = new QLabel(p.widget);
        m_photo->setObjectName(QStringLiteral("FotoImagem"));
        m_photo->setFixedSize(120, 140);
        m_photo->setFrameShape(QFrame::Box);
        m_photo->setAlignment(Qt::AlignCenter);
        m_photo->setScaledContents(true);
        m_controls.insert(m_photo->objectName(), m_photo);
        photoBox->addWidget(m_photo);
        auto *take = new QPushButton(QStringLiteral("Foto"), p.widget);
        take->setObjectName(QStringLiteral("BtnFoto"));
        take->setToolTip(QStringLiteral("Utilize imagens na proporção de 3x4 em baixa resolução com tamanho até 30 kb."));
        take->setProperty("registry", QStringLiteral("TForm117"));
        connect(take, &QPushButton::clicked, this, [this] { takePhoto(); });
        m_controls.insert(take->objectName(), take);
        m_lockedButtons << take;
        photoBox->addWidget(take);
        auto *remove = new QPushButton(QStringLiteral("Remove foto"), p.widget);
        remove->setObjectName(QStringLiteral("BtnRemoveFoto"));
        connect(remove, &QPushButton::clicked, this, [this] { clearPhoto(); });
        m_controls.insert(remove->objectName(), remove);
        m_lockedButtons << remove;
        photoBox->addWidget(remove);
        photoBox->addWidget(m_barcode);
        photoBox->addStretch();
        p.grid->addLayout(photoBox, 0, 7, 8, 1);
    }
    // "Dados cadastrais".
    {
        Page p = newPage(QStringLiteral("Dados cadastrais"));
        check(p, QStringLiteral("Autorizador"), QStringLiteral("É autorizador (liberar entregas) ?"));
        // The signature code is a secret: never read back into the edit, stored hashed.
        m_signature = new QLineEdit(p.widget);
        m_signature->setObjectName(QStringLiteral("AssinaturaDigital"));
        m_signature->setEchoMode(QLineEdit::Password);
        m_signature->setMaxLength(40);
        m_controls.insert(m_signature->objectName(), m_signature);
        m_signature->installEventFilter(this);
        place(p, QStringLiteral("Assinatura digital"), m_signature);
    }
    // "Dados de endereçamento".
    {
        Page p = newPage(QStringLiteral("Dados de endereçamento"));
        edit(p, QStringLiteral("Endereco"), QStringLiteral("Endereço"));
        edit(p, QStringLiteral("NumCasa"), QStringLiteral("Número"))->setProperty("integer", true);
        edit(p, QStringLiteral("Bairro"), QStringLiteral("Bairro"));
        edit(p, QStringLiteral("Cidade"), QStringLiteral("Cidade"));
        auto *uf = edit(p, QStringLiteral("Estado"), QStringLiteral("UF"));
        connect(uf, &QLineEdit::textEdited, uf, [uf](const QString &t) {
            if (t != t.toUpper())
                uf->setText(t.toUpper());
        });
        edit(p, QStringLiteral("Cep"), QStringLiteral("Cep"));
        auto *phone = new QLineEdit(p.widget);
        bind(QStringLiteral("Telefone"), phone);
        place(p, QStringLiteral("Telefone"), phone, QStringLiteral("LblTelefone"));
        edit(p, QStringLiteral("Celular"), QStringLiteral("Celular"));
        list(p, QStringLiteral("TipoTelefone"), QStringLiteral("Tipo"),
             {QStringLiteral("PRÓPRIO"), QStringLiteral("ALUGADO"), QStringLiteral("CEDIDO")});
        auto *mail = new QLineEdit(p.widget);
        bind(QStringLiteral("Email"), mail);
        auto *mbox = withButton(mail, QStringLiteral("BtnEmail"), {}, QStringLiteral("Envia e-mail"));
        m_lockedButtons.removeAll(control(QStringLiteral("BtnEmail")));
        connect(qobject_cast<QPushButton *>(control(QStringLiteral("BtnEmail"))), &QPushButton::clicked, this,
                [this] { sendMail(); });
        place(p, QStringLiteral("E-mail"), mbox);
        date(p, QStringLiteral("DataUEmail"), QStringLiteral("Dt Últ e-mail enviado"));
        auto *alerts = new QGroupBox(QStringLiteral("Envia e-mail alerta para:"), p.widget);
        auto *ah = new QHBoxLayout(alerts);
        for (const auto &[column, text] : {std::pair{QStringLiteral("EnviaEmail"), QStringLiteral("Empregado")},
                                           std::pair{QStringLiteral("egerente"), QStringLiteral("Gerente")},
                                           std::pair{QStringLiteral("esupervisor"), QStringLiteral("Supervisor")},
                                           std::pair{QStringLiteral("eencarregado"), QStringLiteral("Encarregado")}}) {
            auto *b = new QCheckBox(text, alerts);
            bind(column, b);
            ah->addWidget(b);
        }
        p.grid->addWidget(alerts, ++p.row, 0, 1, 6);
    }
    // "Documentação".
    {
        Page p = newPage(QStringLiteral("Documentação"));
        edit(p, QStringLiteral("RG"), QStringLiteral("RG"));
        edit(p, QStringLiteral("ExpRG"), QStringLiteral("Expedidor"));
        date(p, QStringLiteral("DtEmitRG"), QStringLiteral("Dt Expedição"));
        auto *cpf = new QLineEdit(p.widget);
        bind(QStringLiteral("CPF"), cpf);
        place(p, QStringLiteral("CPF nº "), cpf, QStringLiteral("LblCPF"));
        edit(p, QStringLiteral("CartTrabalho"), QStringLiteral("Carteira de trabalho"));
        edit(p, QStringLiteral("SerieTrabalho"), QStringLiteral("Série"));
        edit(p, QStringLiteral("PIS"), QStringLiteral("PIS"));
        edit(p, QStringLiteral("Pai"), QStringLiteral("Pai"));
        edit(p, QStringLiteral("Mae"), QStringLiteral("Mãe"));
    }
    // "Medidas".
    {
        Page p = newPage(QStringLiteral("Medidas"));
        edit(p, QStringLiteral("NCalca"), QStringLiteral("Calça"));
        edit(p, QStringLiteral("NCamisa"), QStringLiteral("Camisa"));
        edit(p, QStringLiteral("NBota"), QStringLiteral("Calçado"));
        edit(p, QStringLiteral("GuardaPO"), QStringLiteral("Guarda Pó/Jaleco"));
        edit(p, QStringLiteral("Macacao"), QStringLiteral("Macacão"));
        decimalKeys(edit(p, QStringLiteral("Altura"), QStringLiteral("Altura (m)")));
        decimalKeys(edit(p, QStringLiteral("Peso"), QStringLiteral("Peso (Kg)")));
        check(p, QStringLiteral("Acuidade"), QStringLiteral("Usa óculos para correção visual"));
    }
    // "Outras informações".
    {
        Page p = newPage(QStringLiteral("Outras informações"));
        check(p, QStringLiteral("PossuiDef"), QStringLiteral("Possui deficiência?"));
        edit(p, QStringLiteral("DescreDef"), QStringLiteral("Qual deficiência ?"));
        list(p, QStringLiteral("Escolaridade"), QStringLiteral("Escolaridade"), escolaridades());
        list(p, QStringLiteral("EstadoCivil"), QStringLiteral("Estado civil"), estadosCivis());
        list(p, QStringLiteral("GrupoSangue"), QStringLiteral("Grupo sanguíneo"), gruposSangue());
        date(p, QStringLiteral("DtNascimento"), QStringLiteral("Dt nascimento"));
        edit(p, QStringLiteral("Observacao"), QStringLiteral("Observação"));
        auto *acc = new QLabel(QStringLiteral("Em caso de acidente avisar para..."), p.widget);
        p.grid->addWidget(acc, ++p.row, 0, 1, 6);
        ++p.row;
        p.col = 0;
        edit(p, QStringLiteral("ContatoAci"), QStringLiteral("Contato"));
        edit(p, QStringLiteral("TelefoneAci"), QStringLiteral("Telefone"));
        edit(p, QStringLiteral("CelularAci"), QStringLiteral("Celular"));
        edit(p, QStringLiteral("Hora_Entrada"), QStringLiteral("Hora entrada"));
        edit(p, QStringLiteral("Hora_Saida"), QStringLiteral("Hora saída"));
        edit(p, QStringLiteral("Chapeira"), QStringLiteral("Chapeira (registro do ponto)"));
        decimalKeys(edit(p, QStringLiteral("Salario"), QStringLiteral("Salário")));
    }
    // "Histórico funcional".
    {
        auto *w = new QWidget;
        auto *v = new QVBoxLayout(w);
        auto *memo = new QPlainTextEdit(w);
        bind(QStringLiteral("Historico"), memo);
        v->addWidget(memo);
        m_pages->addTab(w, QStringLiteral("Histórico funcional"));
    }
}

void EmployeeRegistryWindow::buildListPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *situation = new QGroupBox(page);
    auto *sh = new QHBoxLayout(situation);
    m_situation = new QButtonGroup(this);
    int i = 0;
    for (const QString &t : {QStringLiteral("Ativos e desligados"), QStringLiteral("Somente ativos"),
                             QStringLiteral("Somente desligados")}) {
        auto *r = new QRadioButton(t, situation);
        r->setObjectName(QStringLiteral("Situacao") + QString::number(i));
        m_controls.insert(r->objectName(), r);
        m_situation->addButton(r, i++);
        sh->addWidget(r);
    }
    sh->addStretch();
    m_situation->button(0)->setChecked(true);
    connect(m_situation, &QButtonGroup::idClicked, this, [this](int id) { setSituation(id); });
    v->addWidget(situation);

    m_listModel = new dm::DatasetModel(m_emp, this);
    const QStringList cols{QStringLiteral("Matricula"), QStringLiteral("Nome"), QStringLiteral("Cargo"), QStringLiteral("Setor")};
    m_listModel->setColumns(cols);
    m_listModel->setHeaderData(0, Qt::Horizontal, QStringLiteral("Matrícula"));
    auto *view = new QTableView(page);
    view->setObjectName(QStringLiteral("GridEmpregados"));
    view->setModel(m_listModel);
    grid::apply(view, {.stretchColumn = 1});
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    connect(view, &QTableView::clicked, this, [this](const QModelIndex &i) {
        if (!postPending())
            return;
        m_emp->moveTo(i.row());
        verItens();
    });
    connect(view, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (!postPending())
            return;
        m_emp->moveTo(i.row());
        m_pages->setCurrentIndex(0);
        verItens();
        lockWindow();
    });
    v->addWidget(view);
    m_controls.insert(view->objectName(), view);
    m_pages->addTab(page, QStringLiteral("Empregados cadastrados"));
}

void EmployeeRegistryWindow::buildItemPages()
{
    // "Em poder": one grid per kind.
    m_heldPages = new QTabWidget;
    m_heldPages->setObjectName(QStringLiteral("PageControlPoder"));
    for (const ItemKind *k : {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()}) {
        auto *model = new RowsModel(kHeldHeaders, this);
        model->setRightAligned(9);
        m_heldModels.insert(k->letter, model);
        auto *grid = makeGrid(model, m_heldPages, 3);
        grid->setObjectName(QStringLiteral("GridPoder") + k->letter);
        m_heldPages->addTab(grid, k->letter == QLatin1Char('I') ? QStringLiteral("Itens diversos")
                                  : k->letter == QLatin1Char('E') ? QStringLiteral("EPIs")
                                                                  : QStringLiteral("Ferramentas"));
    }
    m_itemPages->addTab(m_heldPages, QStringLiteral("Em poder"));

    m_historyModel = new RowsModel(kHistoryHeaders, this);
    m_historyModel->setRightAligned(7);
    auto *hist = makeGrid(m_historyModel, m_itemPages, 4);
    hist->setObjectName(QStringLiteral("GridHistorico"));
    m_itemPages->addTab(hist, QStringLiteral("Histórico de entregas"));

    auto *kitPage = new QWidget;
    auto *kv = new QHBoxLayout(kitPage);
    for (const auto &[k, title] : {std::pair{&itemkind::epis(), QStringLiteral("Kit EPIs para o empregado")},
                                   std::pair{&itemkind::tools(), QStringLiteral("Kit Ferramentas para o empregado")},
                                   std::pair{&itemkind::miscellaneous(), QStringLiteral("Kit Itens diversos para o empregado")}}) {
        auto *box = new QGroupBox(title, kitPage);
        auto *bv = new QVBoxLayout(box);
        auto *model = new RowsModel(kKitHeaders, this);
        model->setRightAligned(2);
        model->setRightAligned(3);
        m_kitModels.insert(k->letter, model);
        auto *grid = makeGrid(model, box, 1);
        grid->setObjectName(QStringLiteral("GridKit") + k->letter);
        bv->addWidget(grid);
        kv->addWidget(box);
    }
    m_itemPages->addTab(kitPage, QStringLiteral("Kit"));
}

void EmployeeRegistryWindow::buildBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bar"));
    // Two rows: in one the twenty buttons need more than the main window's 1180 px,
    // and an embedded window squeezed below its minimum cuts their captions.
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *first = new QHBoxLayout;
    auto *h = new QHBoxLayout;
    rows->addLayout(first);
    rows->addLayout(h);
    QBoxLayout *row = first;
    auto add = [&](const QString &caption, const QString &name, auto slot, QWidget *parent = nullptr, QBoxLayout *into = nullptr) {
        auto *b = new QPushButton(caption, parent ? parent : bar);
        b->setObjectName(name);
        m_controls.insert(name, b);
        connect(b, &QPushButton::clicked, this, slot);
        (into ? into : row)->addWidget(b);
        return b;
    };
    add(QStringLiteral("Novo"), QStringLiteral("BtnNovo"), [this] { novo(); });
    m_lockButton = add(kDestrava, QStringLiteral("sBitBtn22"), [this] { toggleLock(); });
    add(QStringLiteral("Excluir"), QStringLiteral("BtnExcluir"), [this] { exclui(); });
    add(QStringLiteral("Mostra"), QStringLiteral("BtnMostra"), [this] { mostra(); });
    add(QStringLiteral("Localizar"), QStringLiteral("BtnLocalizar"), [this] { localizar(); });
    m_orderButton = add(QStringLiteral("Ordem NOME"), QStringLiteral("BtnOrdem"), [this] { toggleOrder(); });
    // The navigator.
    for (const auto &[caption, name, step] : {std::tuple{"|<", "NavPrimeiro", -2}, std::tuple{"<", "NavAnterior", -1},
                                              std::tuple{">", "NavProximo", 1}, std::tuple{">|", "NavUltimo", 2}})
        add(QString::fromLatin1(caption), QString::fromLatin1(name), [this, s = step] { navigate(s); })
            ->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    add(QStringLiteral("Grava"), QStringLiteral("NavGrava"), [this] { grava(); });
    add(QStringLiteral("Cancela"), QStringLiteral("NavCancela"), [this] { cancela(); });
    first->addStretch();
    add(QStringLiteral("Fecha"), QStringLiteral("BtnFecha"), [this] { close(); });
    row = h;
    // Windows of the reports and badges, once they exist.
    for (const auto &[caption, name, window] : {std::tuple{"Ficha", "BtnFicha", "TForm2000.Ficha"},
                                                std::tuple{"Emite crachá", "BtnCracha", "TForm95"},
                                                std::tuple{"Bloqueio de itens", "BtnBloqueio", "TForm152"}}) {
        const QString w = QString::fromLatin1(window);
        auto *b = add(QString::fromUtf8(caption), QString::fromLatin1(name), [this, w] {
            const QString number = currentNumber();
            if (!postPending())
                return;
            session().MatriculaAtual = number;
            openWindow(w);
            moveToNumber(number);
            verItens();
        });
        b->setProperty("registry", w);
    }
    // The biometric panel.
    auto *bio = new QGroupBox(QStringLiteral("Skelvano"), bar);
    bio->setObjectName(QStringLiteral("PnSkelvano"));
    m_controls.insert(bio->objectName(), bio);
    auto *bh = new QHBoxLayout(bio);
    bh->setContentsMargins(4, 0, 4, 0);
    auto *autoriza = add(QStringLiteral("Autorização"), QStringLiteral("BtnAutorizacao"), [this] {
        // Saved first: the panel reads him from the table and may give him a company.
        const QString number = currentNumber();
        if (!postPending())
            return;
        session().MatriculaAtual = number;
        openWindow(QStringLiteral("TForm2000.Autorizacao"));
        moveToNumber(number);
    }, bio, bh);
    autoriza->setProperty("registry", QStringLiteral("TForm2000.Autorizacao"));
    m_lockedButtons << autoriza;
    add(QStringLiteral("Skelvano (INSERT)"), QStringLiteral("BtnSkelvano"), [this] { enrol(); }, bio, bh);
    add(QStringLiteral("Consulta"), QStringLiteral("BtnConsulta"), [this] { identify(); }, bio, bh);
    h->addWidget(bio);
    h->addStretch();
    layout()->addWidget(bar);
}

void EmployeeRegistryWindow::buildNumberPanel()
{
    m_numberPanel = new QFrame(this);
    m_numberPanel->setObjectName(QStringLiteral("PnTroca"));
    m_numberPanel->setFrameShape(QFrame::Panel);
    m_numberPanel->setFrameShadow(QFrame::Raised);
    m_numberPanel->setAutoFillBackground(true);
    m_controls.insert(m_numberPanel->objectName(), m_numberPanel);
    auto *v = new QVBoxLayout(m_numberPanel);
    auto *title = new QLabel(QStringLiteral("ALTERA MATRÍCULA"), m_numberPanel);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    v->addWidget(title);
    auto *g = new QGridLayout;
    auto *before = new QLineEdit(m_numberPanel);
    before->setObjectName(QStringLiteral("MatriculaAntes"));
    before->setReadOnly(true);
    m_controls.insert(before->objectName(), before);
    auto *after = new QLineEdit(m_numberPanel);
    after->setObjectName(QStringLiteral("NovaMatricula"));
    fields::limitToColumn(after, *m_emp, QStringLiteral("Matricula"));
    m_controls.insert(after->objectName(), after);
    g->addWidget(new QLabel(QStringLiteral("Matrícula antes"), m_numberPanel), 0, 0);
    g->addWidget(before, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Nova matrícula"), m_numberPanel), 1, 0);
    g->addWidget(after, 1, 1);
    v->addLayout(g);
    auto *h = new QHBoxLayout;
    auto *alter = new QPushButton(QStringLiteral("Altera"), m_numberPanel);
    alter->setObjectName(QStringLiteral("BtnAltera"));
    m_controls.insert(alter->objectName(), alter);
    connect(alter, &QPushButton::clicked, this, [this] { applyNumberChange(); });
    auto *close = new QPushButton(QStringLiteral("Fecha"), m_numberPanel);
    close->setObjectName(QStringLiteral("BtnFechaTroca"));
    m_controls.insert(close->objectName(), close);
    connect(close, &QPushButton::clicked, m_numberPanel, &QWidget::hide);
    h->addWidget(alter);
    h->addWidget(close);
    v->addLayout(h);
    m_numberPanel->hide();
}

void EmployeeRegistryWindow::fillLookups()
{
    using L = employees::EmployeeRegistry::Lookup;
    const QList<QPair<QString, L>> lists{{QStringLiteral("Setor"), L::Setor},
                                         {QStringLiteral("Cargo"), L::Cargo},
                                         {QStringLiteral("Encarregado"), L::Encarregado},
                                         {QStringLiteral("Supervisores"), L::Supervisores},
                                         {QStringLiteral("Turma"), L::Gerencia},
                                         {QStringLiteral("Contrato"), L::Contrato},
                                         {QStringLiteral("kitvincula"), L::Kit}};
    for (const auto &[column, which] : lists) {
        auto *c = qobject_cast<QComboBox *>(control(column));
        const QString keep = widgetText(c);
        c->clear();
        c->addItem(QString(), QString());
        for (const QString &v : m_reg.lookup(which))
            c->addItem(v, v);
        setWidgetText(c, keep);
    }
    if (auto *t = qobject_cast<QComboBox *>(control(QStringLiteral("Turno")))) {
        const QString keep = widgetText(t);
        t->clear();
        t->addItem(QString(), QString());
        for (const auto &[turno, descricao] : m_reg.shifts())
            t->addItem(descricao.isEmpty() ? turno : descricao, turno);
        setWidgetText(t, keep);
    }
}

QString EmployeeRegistryWindow::currentNumber() const
{
    if (!m_emp || m_emp->state() == dm::State::Inactive || m_emp->isEmpty())
        return QString();
    return m_emp->value(QStringLiteral("Matricula")).toString();
}

void EmployeeRegistryWindow::loadEmployee()
{
    for (const Bound &b : std::as_const(m_bound)) {
        const int idx = m_emp->fieldIndex(b.column);
        setWidgetText(b.widget, idx >= 0 && !m_emp->isEmpty() ? m_emp->value(idx) : QVariant());
    }
    m_signature->clear();
    const QString number = currentNumber();
    m_barcode->setCode(number);
    m_folder->setText(m_emp->isEmpty() ? QString() : m_emp->value(QStringLiteral("PastaDocumentos")).toString());
    for (const QString &n : {QStringLiteral("DocMatricula"), QStringLiteral("DocNome")})
        if (auto *e = field(n))
            e->setText(m_emp->isEmpty() ? QString()
                                        : m_emp->value(n == QLatin1String("DocNome") ? QStringLiteral("Nome")
                                                                                   : QStringLiteral("Matricula")).toString());
    refreshDocuments();
    // Only the current employee's photo is read.
    QPixmap px;
    if (!number.isEmpty() && m_emp->state() != dm::State::Insert)
        px.loadFromData(m_emp->blob(QStringLiteral("Foto")));
    if (px.isNull())
        m_photo->clear();
    else
        m_photo->setPixmap(px);
}

bool EmployeeRegistryWindow::writeFieldsToDataset()
{
    if (m_emp->state() == dm::State::Inactive)
        return false;
    if (m_emp->state() == dm::State::Browse && m_emp->isEmpty())
        return false;
    // Everything is read first: one field that cannot be stored refuses the whole
    // record, with nothing written and what was typed left in the fields.
    QVector<QPair<QString, QVariant>> changes;
    for (const Bound &b : std::as_const(m_bound)) {
        const int idx = m_emp->fieldIndex(b.column);
        if (idx < 0 || !b.lockable)
            continue;
        const dm::FieldDef &f = m_emp->fields().at(idx);
        if (f.kind != dm::FieldKind::Stored || b.column == QLatin1String("Matricula"))
            continue;
        // The company box is the clerk's only with several companies; hidden or empty
        // it never writes over the company the record has.
        if (b.column == QLatin1String("Empresa") && (m_companyBox->isHidden() || widgetText(b.widget).isEmpty()))
            continue;
        QVariant v;
        QString refusal;
        if (!fields::readValue(*m_emp, f, b.widget, &v, &refusal)) {
            m_refusal = refusal;
            m_refusedWidget = b.widget;
            return false;
        }
        if (!fields::sameValue(f, m_emp->value(idx), v))
            changes.append({b.column, v});
    }
    for (const auto &[column, v] : std::as_const(changes)) {
        if (m_emp->state() == dm::State::Browse && !m_emp->edit())
            return false;
        m_emp->setValue(column, v);
    }
    return true;
}

bool EmployeeRegistryWindow::showRefusal()
{
    if (m_refusal.isEmpty())
        return false;
    const QString text = m_refusal;
    m_refusal.clear();
    error(text);
    if (QWidget *w = m_refusedWidget.data()) {
        // The field's page comes up with the field, so the clerk sees what to mend.
        for (int i = 0; i < m_pages->count(); ++i)
            if (m_pages->widget(i)->isAncestorOf(w))
                m_pages->setCurrentIndex(i);
        w->setFocus();
    }
    return true;
}

// Saves what is being edited. A refused save shows the database's message and keeps
// the row as typed: false then, and the caller stops instead of leaving the row.
bool EmployeeRegistryWindow::postPending()
{
    if (m_emp->state() == dm::State::Inactive)
        return true;
    // A field that cannot be stored: said at once, the record stays as typed.
    if (!writeFieldsToDataset() && showRefusal())
        return false;
    if (m_emp->state() == dm::State::Browse)
        return true;
    if (m_emp->value(QStringLiteral("Matricula")).toString().trimmed().isEmpty()) {
        m_emp->cancel(); // a new row never given a number
        return true;
    }
    // An employee belongs to a company: the first one when the record has none (one
    // registered since the window opened counts); with none registered yet the
    // record waits, as typed, until there is one.
    if (m_emp->value(QStringLiteral("Empresa")).toString().trimmed().isEmpty()) {
        const QString company = m_reg.firstCompany();
        if (company.isEmpty()) {
            error(employees::kCadastreEmpresa);
            return false;
        }
        m_emp->setValue(QStringLiteral("Empresa"), company);
    }
    const dm::PostResult r = m_emp->post();
    if (r == dm::PostResult::Failed && m_emp->state() != dm::State::Browse) {
        connection::reportRefusal(m_emp->lastErrorText(), m_emp->lastServerText());
        return false;
    }
    if (r == dm::PostResult::Failed)
        connection::reportRefusal(m_emp->lastErrorText(), m_emp->lastServerText()); // the module went back to the row that holds the key
    return true;
}

void EmployeeRegistryWindow::applyLock()
{
    const bool open = !m_lock.locked();
    for (const Bound &b : std::as_const(m_bound))
        if (b.lockable)
            setEditable(b.widget, open);
    setEditable(m_signature, open);
    for (QWidget *w : std::as_const(m_lockedButtons)) {
        bool on = open;
        if (w->property("registry").isValid())
            on = on && windowRegistry().contains(w->property("registry").toString());
        w->setEnabled(on);
    }
    for (const QString &n : {QStringLiteral("BtnFicha"), QStringLiteral("BtnCracha"), QStringLiteral("BtnBloqueio")})
        if (QWidget *b = control(n))
            b->setEnabled(windowRegistry().contains(b->property("registry").toString()));
    m_lockButton->setText(m_lock.caption());
    applyDocLock();
}

void EmployeeRegistryWindow::lockWindow()
{
    m_lock.lock();
    applyLock();
}

void EmployeeRegistryWindow::toggleLock()
{
    m_lock.toggle([this] { return login::DideduzovAdmin(m_db); });
    applyLock();
    if (!m_lock.locked() && m_pages->currentIndex() == 0)
        field(QStringLiteral("Matricula"))->setFocus();
}

bool EmployeeRegistryWindow::moveToNumber(const QString &matricula)
{
    if (matricula.isEmpty())
        return false;
    const bool found = m_emp->locate({QStringLiteral("Matricula")}, {matricula});
    loadEmployee();
    return found;
}

void EmployeeRegistryWindow::novo()
{
    if (!postPending())
        return;
    m_pages->setCurrentIndex(0);
    m_lock.unlock();
    applyLock();
    if (m_emp->state() != dm::State::Insert) {
        if (!m_emp->insert()) {
            connection::reportRefusal(m_emp->lastErrorText(), m_emp->lastServerText());
            return;
        }
        for (const QString &c : {QStringLiteral("Acuidade"), QStringLiteral("Inativo"), QStringLiteral("Autorizador"),
                                 QStringLiteral("EnviaEmail"), QStringLiteral("egerente"), QStringLiteral("eencarregado"),
                                 QStringLiteral("esupervisor")})
            m_emp->setValue(c, kN);
        const QString company = m_reg.firstCompany();
        if (!company.isEmpty())
            m_emp->setValue(QStringLiteral("Empresa"), company);
    }
    loadEmployee();
    verItens();
    m_numberOnEntry.clear();
    field(QStringLiteral("Matricula"))->setFocus();
}

void EmployeeRegistryWindow::numberEntered() { m_numberOnEntry = currentNumber(); }

void EmployeeRegistryWindow::numberLeft()
{
    if (m_inNumberRule)
        return;
    m_inNumberRule = true;
    auto *edit = field(QStringLiteral("Matricula"));
    const bool inserting = m_emp->state() == dm::State::Insert;
    const employees::NumberEntry r = m_reg.numberLeft(m_numberOnEntry, edit->text(), inserting);
    switch (r.outcome) {
    case employees::NumberEntry::Cancel:
        if (m_emp->state() != dm::State::Browse) {
            m_emp->cancel();
            if (inserting)
                lockWindow(); // "Novo" unlocked it; that must not reach an existing employee
        }
        loadEmployee();
        verItens();
        break;
    case employees::NumberEntry::Unchanged:
        edit->setText(r.matricula);
        break;
    case employees::NumberEntry::PutBack:
        edit->setText(r.matricula);
        break;
    case employees::NumberEntry::Taken:
        session().MatriculaAtual = r.matricula;
        warn(employees::kMatriculaJaCadastrada);
        m_emp->cancel();
        moveToNumber(r.matricula);
        lockWindow();
        verItens();
        break;
    case employees::NumberEntry::Accept:
        session().MatriculaAtual = r.matricula;
        edit->setText(r.matricula);
        m_emp->setValue(QStringLiteral("Matricula"), r.matricula);
        m_barcode->setCode(r.matricula);
        m_numberOnEntry = r.matricula;
        verItens();
        break;
    }
    m_inNumberRule = false;
}

void EmployeeRegistryWindow::signatureLeft()
{
    const QString code = m_signature->text();
    if (code.trimmed().isEmpty() || m_emp->isEmpty())
        return;
    const QString number = currentNumber();
    if (m_reg.signatureTaken(number, code)) {
        warn(employees::kEscolhaOutraSenha);
        m_signature->clear();
        applyLock();
        return;
    }
    // A new employee is saved first: the code is stored on his row.
    if (m_emp->state() == dm::State::Insert) {
        writeFieldsToDataset();
        if (m_emp->value(QStringLiteral("Matricula")).toString().trimmed().isEmpty() || !postPending()) {
            applyLock();
            return;
        }
    }
    QString err;
    switch (m_reg.setSignature(number, code, &err)) {
    case employees::EmployeeRegistry::Signature::Stored:
        break;
    case employees::EmployeeRegistry::Signature::Taken:
        warn(employees::kEscolhaOutraSenha);
        break;
    case employees::EmployeeRegistry::Signature::Failed:
        error(err);
        break;
    }
    m_signature->clear();
    applyLock();
}

void EmployeeRegistryWindow::mostra()
{
    if (!postPending())
        return;
    const QString number = currentNumber();
    session().MatriculaAtual = number;
    pickers::chooseRegisteredEmployee(m_db, this);
    if (!moveToNumber(session().MatriculaAtual))
        moveToNumber(number);
    verItens();
    lockWindow();
}

void EmployeeRegistryWindow::localizar()
{
    if (!postPending())
        return;
    QString answer;
    if (Prompt::current().getText(QStringLiteral("Tavelmor"), QStringLiteral("Digite a matrícula do empregado :"), &answer,
                                  false)) {
        setOrder(false);
        const QString found = m_reg.localizar(answer);
        if (found.isEmpty() || !moveToNumber(found))
            warn(employees::kFuncionarioNaoExiste);
    }
    verItens();
    m_pages->setCurrentIndex(0);
    lockWindow();
}

void EmployeeRegistryWindow::setOrder(bool byName)
{
    m_byName = byName;
    m_orderButton->setText(byName ? QStringLiteral("Ordem MATRÍCULA") : QStringLiteral("Ordem NOME"));
    const QString number = currentNumber();
    m_emp->setOrder({byName ? QStringLiteral("Nome") : QStringLiteral("Matricula")});
    m_emp->refresh();
    moveToNumber(number);
}

void EmployeeRegistryWindow::toggleOrder()
{
    if (!postPending())
        return;
    lockWindow();
    setOrder(!m_byName);
}

void EmployeeRegistryWindow::setSituation(int which)
{
    if (!postPending())
        return;
    if (m_situation->button(which))
        m_situation->button(which)->setChecked(true);
    const QString number = currentNumber();
    if (which == 1)
        m_emp->setRowFilter([] { return dm::Dataset::RowCondition{QStringLiteral("Dt_Demissao IS NULL"), {}}; });
    else if (which == 2)
        m_emp->setRowFilter([] { return dm::Dataset::RowCondition{QStringLiteral("Dt_Demissao IS NOT NULL"), {}}; });
    else
        m_emp->setRowFilter({});
    m_emp->refresh();
    if (!moveToNumber(number))
        m_emp->first();
    loadEmployee();
    verItens();
}

void EmployeeRegistryWindow::grava()
{
    // Refused: the record stays open with what was typed.
    if (!postPending())
        return;
    loadEmployee();
    verItens();
    lockWindow();
}

void EmployeeRegistryWindow::cancela()
{
    if (m_emp->state() != dm::State::Browse)
        m_emp->cancel();
    loadEmployee();
    verItens();
    lockWindow();
}

void EmployeeRegistryWindow::navigate(int step)
{
    if (!postPending())
        return;
    switch (step) {
    case -2: m_emp->first(); break;
    case -1: m_emp->prior(); break;
    case 1: m_emp->next(); break;
    default: m_emp->last(); break;
    }
    loadEmployee();
    verItens();
    lockWindow();
}

void EmployeeRegistryWindow::exclui()
{
    const QString number = currentNumber();
    if (number.isEmpty() || m_emp->state() == dm::State::Insert)
        return;
    if (!postPending())
        return;
    verItens();
    lockWindow();
    if (ask(QStringLiteral("Deseja realmente apagar a Matrícula ") + number + QStringLiteral(" ?"))) {
        QString err;
        switch (m_records.deleteEmployee(number, &err)) {
        case employees::EmployeeRecords::DeleteOutcome::Deleted:
            m_emp->refresh();
            orgwin::refreshDatasets({QStringLiteral("bloqueio")});
            break;
        case employees::EmployeeRecords::DeleteOutcome::Restricted:
            warn(employees::kRestricaoExclusao);
            break;
        case employees::EmployeeRecords::DeleteOutcome::NotFound:
            m_emp->refresh();
            break;
        case employees::EmployeeRecords::DeleteOutcome::Failed:
            error(err.isEmpty() ? employees::kRestricaoExclusao : err);
            break;
        }
    }
    loadEmployee();
    verItens();
    lockWindow();
}

void EmployeeRegistryWindow::openNumberChange()
{
    const QString number = currentNumber();
    if (number.isEmpty() || m_emp->state() == dm::State::Insert)
        return;
    qobject_cast<QLineEdit *>(control(QStringLiteral("MatriculaAntes")))->setText(number);
    qobject_cast<QLineEdit *>(control(QStringLiteral("NovaMatricula")))->setText(number);
    m_numberPanel->adjustSize();
    m_numberPanel->resize(qMax(m_numberPanel->width(), 320), m_numberPanel->height());
    m_numberPanel->move((width() - m_numberPanel->width()) / 2, qMax(10, (height() - m_numberPanel->height()) / 3));
    m_numberPanel->show();
    m_numberPanel->raise();
}

void EmployeeRegistryWindow::applyNumberChange()
{
    auto *beforeEdit = qobject_cast<QLineEdit *>(control(QStringLiteral("MatriculaAntes")));
    auto *afterEdit = qobject_cast<QLineEdit *>(control(QStringLiteral("NovaMatricula")));
    const QString before = beforeEdit->text();
    if (afterEdit->text() == before) {
        m_numberPanel->hide();
        return;
    }
    const QString after = NormalizaMatricula(afterEdit->text());
    afterEdit->setText(after);
    if (after == before) {
        m_numberPanel->hide();
        return;
    }
    if (!ask(QStringLiteral("Deseja realmente trocar a Matrícula ") + before + QStringLiteral(" por ") + after
             + QStringLiteral("?"))) {
        m_numberPanel->hide();
        return;
    }
    // Pending changes of the employee are saved first; the change itself is one transaction.
    if (!postPending())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const employees::NumberChange r = m_records.changeNumber(before, after);
    QApplication::restoreOverrideCursor();
    switch (r.outcome) {
    case employees::NumberChange::Duplicate:
        warn(employees::kMatriculaJaCadastrada);
        moveToNumber(r.depois);
        lockWindow(); // another employee is current now
        break;
    case employees::NumberChange::Changed:
        m_emp->refresh();
        orgwin::refreshDatasets({QStringLiteral("bloqueio"), QStringLiteral("bancoimagens"), QStringLiteral("cracha")});
        session().MatriculaAtual = r.depois;
        moveToNumber(r.depois);
        break;
    case employees::NumberChange::NotFound:
        m_emp->refresh();
        break;
    case employees::NumberChange::Failed:
        error(r.error.isEmpty() ? QStringLiteral("Troca de matrícula não realizada.") : r.error);
        break;
    case employees::NumberChange::Unchanged:
        break;
    }
    m_numberPanel->hide();
    loadEmployee();
    verItens();
}

void EmployeeRegistryWindow::unbindKit()
{
    if (m_emp->isEmpty())
        return;
    if (m_emp->state() == dm::State::Browse)
        m_emp->edit();
    m_emp->setValue(QStringLiteral("kitvincula"), QVariant(QMetaType(QMetaType::QString)));
    setWidgetText(control(QStringLiteral("kitvincula")), QString());
    if (!postPending())
        return;
    loadEmployee();
    verItens();
}

void EmployeeRegistryWindow::clearPhoto()
{
    if (m_emp->isEmpty())
        return;
    if (!ask(QStringLiteral("Deseja realmente excluir a imagem do ") + m_emp->value(QStringLiteral("Nome")).toString()
             + QStringLiteral(" ?")))
        return;
    writeFieldsToDataset();
    if (m_emp->state() == dm::State::Browse)
        m_emp->edit();
    m_emp->setValue(QStringLiteral("Foto"), QVariant(QMetaType(QMetaType::QByteArray)));
    m_photo->clear();
}

void EmployeeRegistryWindow::takePhoto()
{
    if (!postPending())
        return;
    const QString number = currentNumber();
    session().FormChamador = 2000;
    session().MatriculaAtual = number;
    openWindow(QStringLiteral("TForm117"));
    m_emp->refresh();
    moveToNumber(number);
}

void EmployeeRegistryWindow::sendMail()
{
    const QString address = widgetText(control(QStringLiteral("Email"))).trimmed();
    if (address.isEmpty())
        return;
    org::openMail(address);
}

void EmployeeRegistryWindow::enrol()
{
    if (!session().leitorBiometrico() || m_emp->isEmpty())
        return;
    if (!postPending())
        return;
    const QString number = currentNumber();
    session().MatriculaAtual = number;
    CadastraDigitais(number, m_emp->value(QStringLiteral("Empresa")).toString(), m_reader);
}

void EmployeeRegistryWindow::identify()
{
    if (!session().leitorBiometrico())
        return;
    if (!postPending())
        return;
    session().MatriculaAtual.clear();
    BiometricReader own;
    BiometricReader &reader = m_reader ? *m_reader : own;
    const BiometricAnswer a = reader.identify(m_db, session().NomeEmpresaPrincipal);
    switch (a.kind) {
    case BiometricAnswer::Found:
        if (m_emp->locate({QStringLiteral("Matricula"), QStringLiteral("Empresa")}, {a.matricula, a.empresa})) {
            session().MatriculaAtual = a.matricula;
            loadEmployee();
            verItens();
            lockWindow();
        } else {
            info(employees::kEmpregadoEmpresaNaoCadastrado);
        }
        break;
    case BiometricAnswer::NoMatch:
        break;
    case BiometricAnswer::NotRegistered:
        info(employees::kEmpregadoEmpresaNaoCadastrado);
        break;
    case BiometricAnswer::Failed:
        error(QStringLiteral("Problema na execução do aplicativo de leitor!"));
        break;
    }
}

void EmployeeRegistryWindow::verItens()
{
    const QString number = currentNumber();
    // An employee without a company gets the first one (the record stays in editing).
    if (!number.isEmpty() && m_emp->value(QStringLiteral("Empresa")).toString().trimmed().isEmpty()) {
        const QString company = m_reg.firstCompany();
        if (!company.isEmpty() && (m_emp->state() != dm::State::Browse || m_emp->edit())) {
            m_emp->setValue(QStringLiteral("Empresa"), company);
            setWidgetText(control(QStringLiteral("Empresa")), company);
        }
    }
    QVector<QVector<QVariant>> hist;
    if (!number.isEmpty())
        for (const employees::HistoryRow &r : m_custody.history(number))
            hist.append({day(r.data), hour(r.hora), r.tipo, r.codigo, r.nome, r.patrimonio, r.contrato, qty(r.quantidade),
                         blankZero(r.numeroTermo), r.recibo, blankZero(r.vidaUtil), r.motivo});
    m_historyModel->setRows(hist);
    int tab = 0;
    for (const ItemKind *k : {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()}) {
        QVector<QVector<QVariant>> rows;
        if (!number.isEmpty())
            for (const employees::HeldRow &r : m_custody.held(*k, number))
                rows.append({day(r.data), hour(r.hora), r.codigo, r.nome, r.patrimonio, blankZero(r.numeroTermo), r.recibo,
                             blankZero(r.vidaUtil), r.motivo, qty(r.quantidade), r.unidade, day(r.dtDevolver)});
        const QString plain = k->letter == QLatin1Char('I') ? QStringLiteral("Itens diversos")
                            : k->letter == QLatin1Char('E') ? QStringLiteral("EPIs")
                                                            : QStringLiteral("Ferramentas");
        m_heldPages->setTabText(tab++, rows.isEmpty() ? plain : plain + QStringLiteral(" (") + QString::number(rows.size())
                                                                  + QStringLiteral(")"));
        m_heldModels.value(k->letter)->setRows(rows);
    }
    verKit();
}

void EmployeeRegistryWindow::verKit()
{
    const QString number = currentNumber();
    const QString kit = m_emp->isEmpty() ? QString() : m_emp->value(QStringLiteral("kitvincula")).toString();
    for (const ItemKind *k : {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()}) {
        QVector<QVector<QVariant>> rows;
        if (!number.isEmpty())
            for (const employees::KitRow &r : m_custody.kit(*k, kit, number))
                rows.append({r.codigo, r.nome, qty(r.qtKit), r.qtPoder});
        m_kitModels.value(k->letter)->setRows(rows);
    }
}

void EmployeeRegistryWindow::buildDocumentsPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *who = new QHBoxLayout;
    for (const auto &[name, label] : {std::pair{QStringLiteral("DocMatricula"), QStringLiteral("Matrícula")},
                                      std::pair{QStringLiteral("DocNome"), QStringLiteral("Nome")}}) {
        auto *e = new QLineEdit(page);
        e->setObjectName(name);
        e->setReadOnly(true);
        m_controls.insert(name, e);
        who->addWidget(new QLabel(label, page));
        who->addWidget(e, name == QLatin1String("DocNome") ? 1 : 0);
    }
    v->addLayout(who);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Local padrão para documentos do empregado (caso não exista será criada)"), page));
    m_folder = new QLineEdit(page);
    m_folder->setObjectName(QStringLiteral("PastaDocumentos"));
    fields::limitToColumn(m_folder, *m_emp, QStringLiteral("PastaDocumentos"));
    m_controls.insert(m_folder->objectName(), m_folder);
    m_folder->installEventFilter(this);
    folderRow->addWidget(m_folder, 1);
    auto smallButton = [&](const QString &caption, const QString &name, const QString &tip, QBoxLayout *into, auto slot,
                           bool locked) {
        auto *b = new QPushButton(caption, page);
        b->setObjectName(name);
        b->setToolTip(tip);
        grid::fitSmallButton(b);
        m_controls.insert(name, b);
        if (locked)
            m_docLocked << b;
        connect(b, &QPushButton::clicked, this, slot);
        into->addWidget(b);
        return b;
    };
    smallButton(QStringLiteral("..."), QStringLiteral("BtnPasta"), QStringLiteral("Escolhe a pasta"), folderRow,
                [this] { chooseFolder(); }, true);
    smallButton(QStringLiteral("Arquivos"), QStringLiteral("BtnListaPasta"),
                QStringLiteral("Mostra arquivos na pasta padrão de documento do empregado."), folderRow,
                [this] { showFolderFiles(); }, true)
        ->setProperty("tavSideButton", true); // beside the folder field
    v->addLayout(folderRow);

    m_docModel = new RowsModel({QStringLiteral("Descrição do documento"), QStringLiteral("Caminho do documento")}, this);
    m_docGrid = makeGrid(m_docModel, page, 1);
    m_docGrid->setObjectName(QStringLiteral("GridDocumentos"));
    m_controls.insert(m_docGrid->objectName(), m_docGrid);
    connect(m_docGrid, &QTableView::clicked, this, [this](const QModelIndex &i) { docSelect(i.row()); });
    connect(m_docGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        docSelect(i.row());
        docVisualiza();
    });
    v->addWidget(m_docGrid, 1);

    auto *g = new QGridLayout;
    m_docDesc = new QLineEdit(page);
    m_docDesc->setObjectName(QStringLiteral("DocDescricao"));
    fieldrules::limitToColumn(m_docDesc, m_db, QStringLiteral("bancoimagens"), QStringLiteral("Descricao"));
    m_controls.insert(m_docDesc->objectName(), m_docDesc);
    m_docPath = new QLineEdit(page);
    m_docPath->setObjectName(QStringLiteral("DocCaminho"));
    fieldrules::limitToColumn(m_docPath, m_db, QStringLiteral("bancoimagens"), QStringLiteral("Caminho"));
    m_controls.insert(m_docPath->objectName(), m_docPath);
    g->addWidget(new QLabel(QStringLiteral("Descrição do documento"), page), 0, 0);
    g->addWidget(m_docDesc, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Caminho do documento"), page), 1, 0);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_docPath, 1);
    smallButton(QStringLiteral("..."), QStringLiteral("BtnArquivo"), QStringLiteral("Escolhe o arquivo"), pathRow,
                [this] { docChooseFile(); }, true);
    smallButton(QStringLiteral("X"), QStringLiteral("BtnLimpaCaminho"), QStringLiteral("Limpa o caminho"), pathRow,
                [this] { docClearPath(); }, true);
    g->addLayout(pathRow, 1, 1);
    v->addLayout(g);

    auto *bar = new QHBoxLayout;
    smallButton(QStringLiteral("Nova"), QStringLiteral("BtnDocNova"), {}, bar, [this] { docNova(); }, false);
    smallButton(QStringLiteral("Grava"), QStringLiteral("BtnDocGrava"), {}, bar, [this] { docGrava(); }, false);
    smallButton(QStringLiteral("Exclui"), QStringLiteral("BtnDocExclui"), {}, bar, [this] { docExclui(); }, false);
    auto *scan = smallButton(QStringLiteral("Obter"), QStringLiteral("BtnObter"), QStringLiteral("Digitaliza um documento"),
                             bar, [this] { docObter(); }, true);
    scan->setProperty("registry", QStringLiteral("TForm124"));
    smallButton(QStringLiteral("Visualiza"), QStringLiteral("BtnVisualiza"), {}, bar, [this] { docVisualiza(); }, false);
    bar->addStretch();
    v->addLayout(bar);

    // The folder panel.
    m_folderPanel = new QFrame(page);
    m_folderPanel->setObjectName(QStringLiteral("PnPasta"));
    m_folderPanel->setFrameShape(QFrame::Panel);
    m_folderPanel->setFrameShadow(QFrame::Raised);
    m_controls.insert(m_folderPanel->objectName(), m_folderPanel);
    auto *fv = new QVBoxLayout(m_folderPanel);
    auto *title = new QLabel(QStringLiteral("ARQUIVOS NA PASTA PADRÃO DO EMPREGADO"), m_folderPanel);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    fv->addWidget(title);
    m_folderLabel = new QLabel(m_folderPanel);
    m_folderLabel->setObjectName(QStringLiteral("LblPasta"));
    fv->addWidget(m_folderLabel);
    m_folderList = new QListWidget(m_folderPanel);
    m_folderList->setObjectName(QStringLiteral("FileListBox1"));
    m_controls.insert(m_folderList->objectName(), m_folderList);
    connect(m_folderList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            folderFileSelected(item->data(Qt::UserRole).toString());
    });
    fv->addWidget(m_folderList, 1);
    auto *fh = new QHBoxLayout;
    m_folderDesc = new QLineEdit(m_folderPanel);
    m_folderDesc->setObjectName(QStringLiteral("PastaDescricao"));
    fieldrules::limitToColumn(m_folderDesc, m_db, QStringLiteral("bancoimagens"), QStringLiteral("Descricao"));
    m_folderDesc->setEnabled(false);
    m_folderDesc->installEventFilter(this);
    m_controls.insert(m_folderDesc->objectName(), m_folderDesc);
    fh->addWidget(new QLabel(QStringLiteral("Descrição"), m_folderPanel));
    fh->addWidget(m_folderDesc, 1);
    auto *insere = new QPushButton(QStringLiteral("Insere"), m_folderPanel);
    insere->setObjectName(QStringLiteral("BtnInsere"));
    insere->setEnabled(false);
    m_controls.insert(insere->objectName(), insere);
    connect(insere, &QPushButton::clicked, this, [this] { docInsere(); });
    fh->addWidget(insere);
    auto *close = new QPushButton(QStringLiteral("Fecha"), m_folderPanel);
    close->setObjectName(QStringLiteral("BtnFechaPasta"));
    connect(close, &QPushButton::clicked, m_folderPanel, &QWidget::hide);
    fh->addWidget(close);
    fv->addLayout(fh);
    v->addWidget(m_folderPanel, 1);
    m_folderPanel->hide();

    m_pages->addTab(page, QStringLiteral("Documentos"));
}

void EmployeeRegistryWindow::applyDocLock()
{
    if (!m_folderPanel)
        return;
    const bool open = !m_lock.locked();
    for (QWidget *w : std::as_const(m_docLocked)) {
        bool on = open;
        if (w->property("registry").isValid())
            on = on && windowRegistry().contains(w->property("registry").toString());
        w->setEnabled(on);
    }
}

void EmployeeRegistryWindow::refreshDocuments()
{
    if (!m_docModel)
        return;
    const QString number = currentNumber();
    m_docRows = number.isEmpty() || m_emp->state() == dm::State::Insert ? QList<employees::Document>()
                                                                       : m_docs.list(number);
    QVector<QVector<QVariant>> rows;
    for (const employees::Document &d : std::as_const(m_docRows))
        rows.append({d.descricao, d.caminho});
    m_docModel->setRows(rows);
    m_doc = employees::Document();
    m_docEditing = false;
    m_docDesc->clear();
    m_docPath->clear();
    if (!m_docRows.isEmpty())
        docSelect(0);
}

void EmployeeRegistryWindow::docSelect(int row)
{
    if (row < 0 || row >= m_docRows.size())
        return;
    m_doc = m_docRows.at(row);
    m_docEditing = false;
    m_docDesc->setText(m_doc.descricao);
    m_docPath->setText(m_doc.caminho);
    m_docGrid->selectRow(row);
}

void EmployeeRegistryWindow::docNova()
{
    if (currentNumber().isEmpty())
        return;
    m_doc = employees::Document();
    m_doc.matricula = currentNumber();
    m_docEditing = true;
    m_docDesc->clear();
    m_docPath->clear();
    m_docDesc->setFocus();
}

void EmployeeRegistryWindow::docGrava()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    QString err;
    m_doc.descricao = m_docDesc->text();
    m_doc.caminho = m_docPath->text().trimmed();
    bool ok = true;
    if (m_doc.numero == 0) {
        if (!m_docEditing && m_doc.caminho.isEmpty() && m_doc.descricao.isEmpty())
            return;
        ok = m_docs.add(number, m_doc.descricao, m_doc.caminho, &err) > 0;
    } else {
        ok = m_docs.update(m_doc, &err);
    }
    if (!ok)
        error(err);
    refreshDocuments();
}

void EmployeeRegistryWindow::docExclui()
{
    if (m_doc.numero == 0)
        return;
    if (!ask(QStringLiteral("Deseja excluir realmente \"\n") + m_doc.descricao + QStringLiteral("\" ?")))
        return;
    QString err;
    if (!m_docs.remove(m_doc.numero, &err))
        error(err);
    refreshDocuments();
}

void EmployeeRegistryWindow::docObter()
{
    const QString number = currentNumber();
    if (number.isEmpty() || !windowRegistry().contains(QStringLiteral("TForm124")))
        return;
    if (!postPending())
        return;
    const QString folder = m_folder->text().trimmed();
    employees::EmployeeDocuments::ensureFolder(folder);
    const QString preset = employees::EmployeeDocuments::scanPreset(folder, number);
    session().ArquivoDigitalizado = preset;
    openWindow(QStringLiteral("TForm124"));
    // A row only for a file the scanning window saved; the current row is left as it was.
    const QString saved = employees::EmployeeDocuments::scannedFile(preset, session().ArquivoDigitalizado);
    if (!saved.isEmpty() && m_docs.findByPath(number, saved).numero == 0) {
        QString err;
        if (m_docs.add(number, QStringLiteral("Doc_") + number, saved, &err) == 0)
            error(err);
    }
    refreshDocuments();
    for (int i = 0; i < m_docRows.size(); ++i)
        if (!saved.isEmpty() && m_docRows.at(i).caminho == saved)
            docSelect(i);
}

void EmployeeRegistryWindow::docVisualiza()
{
    const QString msg = employees::EmployeeDocuments::viewMessage(employees::EmployeeDocuments::view(m_docPath->text()));
    if (!msg.isEmpty())
        info(msg);
}

void EmployeeRegistryWindow::docChooseFile()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Documento"), m_folder->text().trimmed());
    if (file.isEmpty())
        return;
    m_docPath->setText(QDir::toNativeSeparators(file));
    m_docEditing = true;
}

void EmployeeRegistryWindow::docClearPath()
{
    m_docPath->clear();
    m_docEditing = true;
}

void EmployeeRegistryWindow::folderLeft()
{
    if (m_emp->isEmpty())
        return;
    const QString folder = m_folder->text().trimmed();
    if (folder != m_emp->value(QStringLiteral("PastaDocumentos")).toString()) {
        writeFieldsToDataset();
        if (m_emp->state() != dm::State::Browse || m_emp->edit())
            m_emp->setValue(QStringLiteral("PastaDocumentos"), folder);
        if (!postPending())
            return;
    }
    if (!folder.isEmpty())
        employees::EmployeeDocuments::ensureFolder(folder);
}

void EmployeeRegistryWindow::chooseFolder()
{
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Pasta"), m_folder->text().trimmed());
    if (dir.isEmpty())
        return;
    m_folder->setText(QDir::toNativeSeparators(dir));
    folderLeft();
}

void EmployeeRegistryWindow::showFolderFiles()
{
    folderLeft();
    const QString folder = m_folder->text().trimmed();
    m_folderLabel->setText(QStringLiteral("Pasta: ") + folder);
    m_folderList->blockSignals(true);
    m_folderList->clear();
    for (const QString &f : employees::EmployeeDocuments::folderFiles(folder)) {
        auto *item = new QListWidgetItem(QFileInfo(f).fileName(), m_folderList);
        item->setData(Qt::UserRole, QDir::toNativeSeparators(f));
    }
    m_folderList->blockSignals(false);
    m_folderFile.clear();
    m_folderDesc->clear();
    m_folderDesc->setEnabled(false);
    control(QStringLiteral("BtnInsere"))->setEnabled(false);
    m_folderPanel->show();
}

void EmployeeRegistryWindow::folderFileSelected(const QString &path)
{
    m_folderFile = path;
    const employees::Document d = m_docs.findByPath(currentNumber(), path);
    if (d.numero != 0) {
        for (int i = 0; i < m_docRows.size(); ++i)
            if (m_docRows.at(i).numero == d.numero)
                docSelect(i);
        m_folderDesc->setText(d.descricao);
        m_folderDesc->setEnabled(true);
        control(QStringLiteral("BtnInsere"))->setEnabled(false);
    } else {
        m_doc = employees::Document();
        m_folderDesc->clear();
        m_folderDesc->setEnabled(false);
        control(QStringLiteral("BtnInsere"))->setEnabled(true);
    }
}

void EmployeeRegistryWindow::docInsere()
{
    m_doc = employees::Document();
    m_doc.matricula = currentNumber();
    m_docEditing = true;
    m_folderDesc->clear();
    m_folderDesc->setEnabled(true);
    m_folderDesc->setFocus();
}

void EmployeeRegistryWindow::folderDescriptionLeft()
{
    if (!m_folderDesc->isEnabled())
        return;
    const QString number = currentNumber();
    if (m_folderFile.isEmpty() || number.isEmpty()) {
        m_doc = employees::Document(); // no file: the row is dropped
        m_docEditing = false;
        return;
    }
    QString err;
    m_doc.descricao = m_folderDesc->text().trimmed().isEmpty() ? QStringLiteral("N/D") : m_folderDesc->text();
    m_doc.caminho = m_folderFile;
    const bool ok = m_doc.numero == 0 ? m_docs.add(number, m_doc.descricao, m_doc.caminho, &err) > 0
                                      : m_docs.update(m_doc, &err);
    if (!ok)
        error(err);
    m_folderDesc->setText(m_doc.descricao);
    refreshDocuments();
    folderFileSelected(m_folderFile);
}

void EmployeeRegistryWindow::openRegistry(const QString &name)
{
    if (!windowRegistry().contains(name))
        return;
    openWindow(name);
    fillLookups();
    setWidgetText(control(QStringLiteral("Turno")), m_emp->isEmpty() ? QVariant() : m_emp->value(QStringLiteral("Turno")));
}

bool EmployeeRegistryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_controls.isEmpty())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (auto *e = qobject_cast<QLineEdit *>(watched))
                emit e->editingFinished();
            if (watched == m_signature)
                signatureLeft();
            focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_Insert) {
            enrol();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && watched == field(QStringLiteral("Matricula")))
        numberEntered();
    if (watched == m_signature && orgwin::leftField(event))
        signatureLeft();
    if (watched == m_folder && orgwin::leftField(event))
        folderLeft();
    if (watched == m_folderDesc && orgwin::leftField(event))
        folderDescriptionLeft();
    return QWidget::eventFilter(watched, event);
}

void EmployeeRegistryWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Insert) {
        enrol();
        return;
    }
    QWidget::keyPressEvent(e);
}

void EmployeeRegistryWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    applyLock();
}

void EmployeeRegistryWindow::closeEvent(QCloseEvent *e)
{
    if (!postPending())
        m_emp->cancel(); // the user was told nothing was saved
    if (m_situation->checkedId() != 0) {
        m_emp->setRowFilter({});
        m_emp->refresh();
    }
    QWidget::closeEvent(e);
}

} // namespace tav
