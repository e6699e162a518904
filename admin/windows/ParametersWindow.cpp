/*
 * Shows and saves the program's settings, which live in one parameter row, a set of sequence
 * counters and a local settings file. The page builders register the controls tied to the row in
 * m_bound; load() copies the row to them and set() copies a user's change back. Counters and local
 * choices stay in their controls until collected. prepare() fills everything on the first show,
 * and done() checks and saves, so closing is what commits. The CA list on the last page has its
 * own dataset and is posted by its own button.
 */
#include "admin/windows/ParametersWindow.h"

#include "admin/core/Repairs.h"
#include "platform/Clock.h"
#include "shell/helpers/JanelaAguarde.h"

#include "data/module/Counters.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "platform/secrets/SealedSecret.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/settings/ZodiSettings.h"
#include "shell/skins/Skins.h"
#include "shell/update/Updater.h"
#include "shell/windows/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace tav::admin {

namespace {
using Items = QList<QPair<QString, QString>>;
// In each pair the first text is the label and the second the code stored in the column, so
// choosing "Não" writes "N".
const Items kSimNao = {{QStringLiteral("Sim"), QStringLiteral("S")}, {QStringLiteral("Não"), QStringLiteral("N")}};

// The page is built without a parent: setWidget() gives it to the scroll area, and the tab widget
// then takes the area.
QWidget *scrolled(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(page);
    return area;
}

// Digits in a masked date edit, whether they make a date or not.
bool typedDate(const QLineEdit *e)
{
    // The slashes of the mask are in text() but are not digits, so an untouched edit gives false
    // and a lone day already gives true.
    const QString t = e->text();
    return std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); });
}

// displayText() keeps the mask's blanks, so the message quotes a half typed date just as the user
// sees it.
QString notADate(const QLineEdit *e) { return QStringLiteral("A data \"%1\" não é uma data válida.").arg(e->displayText()); }

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(false);
    return l;
}
} // namespace

// m_logic works on the dataset that m_row supplies, so m_row has to be initialised first; the
// order that counts is that of the declarations in the class. Only controls and connections are
// made here, and the values come with the first show.
ParametersWindow::ParametersWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_row(db, QStringLiteral("TblNumeros"), QStringLiteral("numeros"), {QStringLiteral("registro")}, this),
      m_semca(db, QStringLiteral("TblSemCA"), QStringLiteral("semca"), {QStringLiteral("CA")}, this), m_logic(m_row.get())
{
    setObjectName(QStringLiteral("TForm65"));
    setWindowTitle(QStringLiteral("Parâmetros do sistema"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The builders must all have run before prepare(): it walks the lists they fill, and mudando()
    // expects a button group for each of its three local keys.
    m_pages->addTab(scrolled(buildPage1()), QStringLiteral("Página 1"));
    m_pages->addTab(scrolled(buildPage2()), QStringLiteral("Página 2"));
    m_pages->addTab(scrolled(buildPage3()), QStringLiteral("Página 3"));
    m_pages->addTab(buildPage4(), QStringLiteral("Página 4"));

    auto *aviso = new QLabel(QStringLiteral("SOMENTE UTILIZE AS ROTINAS ABAIXO COM O SISTEMA FECHADO EM TODAS AS ESTAÇÕES"), this);
    QFont af = aviso->font();
    af.setBold(true);
    aviso->setFont(af);
    aviso->setStyleSheet(QStringLiteral("color: red;"));
    auto *buttons = new QHBoxLayout;
    const QString hint = QStringLiteral("Clique aqui para excluir inconsistências nas tabelas do aplicativo.");
    auto *acertos = orgwin::button(QStringLiteral("Rotina acertos"), "sButton2", this, buttons);
    acertos->setToolTip(hint);
    auto *termos = orgwin::button(QStringLiteral("Acerta registros de termos"), "sButton4", this, buttons);
    termos->setToolTip(hint);
    auto *autorizadas = orgwin::button(QStringLiteral("Rotinas autorizadas (administrador)"), "sButton3", this, buttons);
    autorizadas->setToolTip(QStringLiteral("Clique aqui para excluir empregados, ferramentas e epis sem restrição."));
    auto *codificacao = orgwin::button(QStringLiteral("Codificação de formulários"), "sButton5", this, buttons);
    buttons->addStretch();
    auto *fecha = orgwin::button(QStringLiteral("Fecha"), "sButton1", this, buttons);
    connect(acertos, &QPushButton::clicked, this, &ParametersWindow::rotinaAcertos);
    connect(termos, &QPushButton::clicked, this, &ParametersWindow::acertaTermos);
    // Each button works only if its window was registered by the time this one is built; a later
    // registration does not enable it.
    autorizadas->setEnabled(windowRegistry().contains(QStringLiteral("TForm71")));
    codificacao->setEnabled(windowRegistry().contains(QStringLiteral("TForm149")));
    connect(autorizadas, &QPushButton::clicked, this, [] { openWindow(QStringLiteral("TForm71")); });
    connect(codificacao, &QPushButton::clicked, this, [] { openWindow(QStringLiteral("TForm149")); });
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(orgwin::heading(QStringLiteral("Parâmetros"), this));
    layout->addWidget(m_pages, 1);
    layout->addWidget(aviso);
    layout->addLayout(buttons);
    resize(1000, 680);
}

ParametersWindow::~ParametersWindow()
{
    // QObject would cut such links only in its own destructor, when the members of this class are
    // already gone. Cutting them here keeps a signal of the dataset from reaching a window half
    // destroyed.
    disconnect(m_semca.get(), nullptr, this, nullptr);
    // Never left in edit behind a window that is gone (a test deletes it unclosed).
    if (m_row->state() == dm::State::Edit)
        m_row->cancel();
}

// Makes one radio button per pair and ties the group to a column. The code travels as a property
// of the button: a click passes it to set(), and load() compares it with the stored value to
// decide what to check. The vertical form is a titled box with the choices stacked.
QWidget *ParametersWindow::radioGroup(const QString &text, const QString &column, const Items &items, bool vertical)
{
    // A yes/no question reads as one line: the question, then its choices.
    QWidget *box = vertical ? static_cast<QWidget *>(new QGroupBox(text)) : new QWidget;
    box->setObjectName(QStringLiteral("rg_") + column);
    QBoxLayout *l = vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(box)) : new QHBoxLayout(box);
    if (!vertical) {
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(text, box));
        l->addStretch();
    }
    auto *group = new QButtonGroup(box);
    for (const auto &it : items) {
        auto *b = new QRadioButton(it.first, box);
        b->setProperty("code", it.second);
        group->addButton(b);
        l->addWidget(b);
        // clicked comes from the user and not from setChecked(), so filling the buttons in load()
        // writes nothing back to the row.
        connect(b, &QRadioButton::clicked, this, [this, column, code = it.second] { set(column, code); });
    }
    Bound bd;
    bd.column = column;
    bd.group = group;
    m_bound << bd;
    return box;
}

// A yes/no question kept in the local settings and not in the parameter row. It is therefore
// absent from m_bound and has no click handler: prepare() checks the right button, and mudando()
// reads the group when the settings are saved.
QWidget *ParametersWindow::localGroup(const QString &text, const QString &key)
{
    auto *box = new QWidget;
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(text, box));
    l->addStretch();
    auto *group = new QButtonGroup(box);
    auto *sim = new QRadioButton(QStringLiteral("Sim"), box);
    auto *nao = new QRadioButton(QStringLiteral("Não"), box);
    sim->setProperty("sim", true);
    nao->setProperty("sim", false);
    group->addButton(sim);
    group->addButton(nao);
    l->addWidget(sim);
    l->addWidget(nao);
    m_localGroups.insert(key, group);
    return box;
}

// An edit for a whole number column, with every accepted keystroke passed to set(). An emptied
// field, or a minus sign with no digits yet, is stored as null and not as 0.
QLineEdit *ParametersWindow::intEdit(const QString &column)
{
    auto *e = new QLineEdit;
    e->setObjectName(column);
    // Nine digits at most keep toInt() in range: 999999999 is below the 2147483647 an int can
    // hold.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}")), e));
    e->setMaximumWidth(110);
    connect(e, &QLineEdit::textEdited, this, [this, column](const QString &t) {
        set(column, t.trimmed().isEmpty() || t == QLatin1String("-") ? QVariant() : QVariant(t.toInt()));
    });
    Bound bd;
    bd.column = column;
    bd.edit = e;
    bd.integer = true;
    m_bound << bd;
    return e;
}

// An edit whose text goes to the column as typed, without trimming. A width of 0 or less sets no
// limit of its own on the length.
QLineEdit *ParametersWindow::textEdit(const QString &column, int width)
{
    auto *e = new QLineEdit;
    e->setObjectName(column);
    if (width > 0)
        e->setMaxLength(width);
    connect(e, &QLineEdit::textEdited, this, [this, column](const QString &t) { set(column, t); });
    Bound bd;
    bd.column = column;
    bd.edit = e;
    m_bound << bd;
    return e;
}

// The edit of a sequence counter. It is kept out of m_bound on purpose: its text must not go
// through set() with the row, because done() compares it with the number first shown and sends
// only real changes. The caption is kept for the message done() may give.
QLineEdit *ParametersWindow::counterEdit(const QString &column, const QString &text)
{
    auto *e = new QLineEdit;
    e->setObjectName(column);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
    e->setMaximumWidth(110);
    m_counters.insert(column, e);
    m_counterCaptions.insert(column, text);
    return e;
}

// Builds the first page; apart from the backup question, which is a local setting, its choices are
// tied to columns of the parameter row. The boxes are created first and placed in the two columns
// of the grid at the end.
QWidget *ParametersWindow::buildPage1()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);

    auto *inicio = new QGroupBox(QStringLiteral("Rotina ao iniciar o sistema"), page);
    auto *il = new QVBoxLayout(inicio);
    il->addWidget(radioGroup(QStringLiteral("Mostra tela com estoque mínimo ?"), QStringLiteral("LembreteMinimo"), kSimNao));
    il->addWidget(radioGroup(QStringLiteral("Ver itens liberados (autorizados) ao iniciar"), QStringLiteral("VerLiberados"), kSimNao));

    auto *alertas = new QGroupBox(QStringLiteral("Alertas"), page);
    auto *al = new QGridLayout(alertas);
    al->addWidget(radioGroup(QStringLiteral("Apresenta alerta  na abertura do sistema?"), QStringLiteral("AlertaInicio"), kSimNao), 0, 0, 1, 2);
    al->addWidget(caption(QStringLiteral("Tempo antecedência"), alertas), 1, 0);
    al->addWidget(intEdit(QStringLiteral("Tempoantes")), 1, 1);
    al->addWidget(caption(QStringLiteral("Velocidade do display"), alertas), 2, 0);
    al->addWidget(intEdit(QStringLiteral("TempoAlerta")), 2, 1);
    al->addWidget(radioGroup(QStringLiteral("Alerta validade C.A. de EPIs entregues?"), QStringLiteral("AlertaVenceCA"), kSimNao), 3, 0, 1, 2);
    al->addWidget(radioGroup(QStringLiteral("Alerta validade Vida Útil de itens entregues?"), QStringLiteral("AlertaVenceVida"), kSimNao), 4, 0, 1, 2);
    // Two check boxes that write "S" or "N". load() checks a box only for "S", so a null column
    // shows as unchecked and stays null until the user clicks.
    for (const auto &[col, text] : {std::pair{QStringLiteral("RolaAlerta"), QStringLiteral("Mostra alerta na tela principal rolagem")},
                                    std::pair{QStringLiteral("AlertaMSN"), QStringLiteral("Mostrar alerta como POP UP")}}) {
        auto *c = new QCheckBox(text, alertas);
        c->setObjectName(col);
        connect(c, &QCheckBox::clicked, this, [this, col](bool on) { set(col, on ? QStringLiteral("S") : QStringLiteral("N")); });
        Bound bd;
        bd.column = col;
        bd.check = c;
        m_bound << bd;
        // rowCount() is the next free row here: rows 0 to 4 are taken, so the first box lands in
        // row 5 and the second in row 6.
        al->addWidget(c, al->rowCount(), 0, 1, 2);
    }

    auto *motivo = new QGroupBox(QStringLiteral("Motivo padrão para entregas"), page);
    auto *ml = new QVBoxLayout(motivo);
    auto *motivos = new QComboBox(motivo);
    motivos->setObjectName(QStringLiteral("MotivoPadrao"));
    motivos->setMinimumContentsLength(24);
    ml->addWidget(motivos);
    // activated fires for a user's choice only, so the filling done by prepare() and load() does
    // not write. The column receives the text of the item, not its position.
    connect(motivos, &QComboBox::activated, this, [this, motivos](int i) { set(QStringLiteral("MotivoPadrao"), motivos->itemText(i)); });
    Bound mb;
    mb.column = QStringLiteral("MotivoPadrao");
    mb.combo = motivos;
    m_bound << mb;

    auto *pat = new QGroupBox(QStringLiteral("Patrimônio"), page);
    auto *pl = new QGridLayout(pat);
    pl->addWidget(radioGroup(QStringLiteral("Geração patrimônio incluir  o código?"), QStringLiteral("patcodigo"), kSimNao), 0, 0, 1, 4);
    pl->addWidget(radioGroup(QStringLiteral("Hífen separando cód/pat?"), QStringLiteral("hifen"), kSimNao), 1, 0, 1, 4);
    pl->addWidget(caption(QStringLiteral("Qtd Caracteres:"), pat), 2, 0);
    pl->addWidget(caption(QStringLiteral("Código"), pat), 2, 1);
    QLineEdit *pcodigo = intEdit(QStringLiteral("pcodigo"));
    pl->addWidget(pcodigo, 2, 2);
    pl->addWidget(caption(QStringLiteral("Parte Patr"), pat), 3, 1);
    QLineEdit *tamanho = intEdit(QStringLiteral("pattamanho"));
    pl->addWidget(tamanho, 3, 2);
    pl->addWidget(radioGroup(QStringLiteral("Tipo utilizado para gerar o patrimônio"), QStringLiteral("tipogera"),
                             {{QStringLiteral("Randômico"), QStringLiteral("R")}, {QStringLiteral("Sequencial"), QStringLiteral("S")}}),
                  4, 0, 1, 4);
    // The limits on these two sizes are applied when a field is left and not at each keystroke, so
    // a number may be out of bounds while it is being typed.
    for (QLineEdit *e : {pcodigo, tamanho})
        connect(e, &QLineEdit::editingFinished, this, &ParametersWindow::patrimonioLeft);

    auto *trava = new QGroupBox(QStringLiteral("Trava campo matrícula nas telas de..."), page);
    auto *tl = new QVBoxLayout(trava);
    tl->addWidget(radioGroup(QStringLiteral("Balcão"), QStringLiteral("TravaMatricula"), kSimNao));
    tl->addWidget(radioGroup(QStringLiteral("Entregas diversas"), QStringLiteral("trav_entr"), kSimNao));
    tl->addWidget(radioGroup(QStringLiteral("Entregas com código de barras"), QStringLiteral("trav_barra"), kSimNao));

    // Five exclusive choices share one column, with the codes S, D, E, F and N, so this is no
    // yes/no question in spite of the "S" and "N".
    QWidget *barras = radioGroup(QStringLiteral("Na entrega no balcão utiliza"), QStringLiteral("UtilizaBarras"),
                                 {{QStringLiteral("Leitor de código de barras para matrícula"), QStringLiteral("S")},
                                  {QStringLiteral("Assinatura digital para liberar campo matrícula"), QStringLiteral("D")},
                                  {QStringLiteral("Assinatura digital para finalizar entrega"), QStringLiteral("E")},
                                  {QStringLiteral("Assinatura digital para liberar matrícula e finalizar entrega "), QStringLiteral("F")},
                                  {QStringLiteral("Nenhum"), QStringLiteral("N")}},
                                 true);

    auto *geral = new QGroupBox(QStringLiteral("Entregas e estoque"), page);
    auto *col3 = new QVBoxLayout(geral);
    col3->addWidget(radioGroup(QStringLiteral("Permite alterar a data de entrega no balcão ?"), QStringLiteral("LiberaDataEnt"), kSimNao));
    col3->addWidget(radioGroup(QStringLiteral("Opção de valor no termo de entrega?"), QStringLiteral("opcaovalor"), kSimNao));
    col3->addWidget(radioGroup(QStringLiteral("Permite alteração na tela de localização?"), QStringLiteral("PermiteLoc"), kSimNao));
    // Sits among questions of the parameter row but is saved with the local settings by mudando().
    col3->addWidget(localGroup(QStringLiteral("Habilita backup ao finalizar"), zodi::kBackup));
    col3->addWidget(radioGroup(QStringLiteral("Itens da composição saem do estoque quando da entrega?"), QStringLiteral("composai"), kSimNao));
    col3->addWidget(radioGroup(QStringLiteral("Requer senha para acessar o sistema ?"), QStringLiteral("RequerSenha"), kSimNao));
    col3->addWidget(radioGroup(QStringLiteral("Itens c/patrimônio. Somente entregar se informado?"), QStringLiteral("sopatri"), kSimNao));

    auto *col1 = new QVBoxLayout;
    col1->addWidget(inicio);
    col1->addWidget(alertas);
    col1->addWidget(motivo);
    col1->addWidget(trava);
    col1->addStretch();
    auto *col2 = new QVBoxLayout;
    col2->addWidget(pat);
    col2->addWidget(barras);
    col2->addWidget(geral);
    col2->addStretch();
    g->addLayout(col1, 0, 0);
    g->addLayout(col2, 0, 1);
    return page;
}

QWidget *ParametersWindow::buildPage2()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);

    auto *seq = new QGroupBox(QStringLiteral("Sequência automática?"), page);
    auto *sl = new QGridLayout(seq);
    // Each line pairs two columns that are saved by different paths: the flag goes through set()
    // with the row, the counter through the list of changes in done(). "Ferramentas", for one, has
    // SeqItem as its flag and NumeroFerramenta as its counter.
    const struct {
        const char *text, *flag, *counter;
    } seqs[] = {{"Ferramentas", "SeqItem", "NumeroFerramenta"},  {"EPI", "SeqEPI", "NumeroEPI"},
                {"Fornecedor", "SeqFornece", "NumeroFornecedor"}, {"Solicitações/requisições", "SeqRequisita", "NumeroRequisita"},
                {"Transferência", "SeqTransfere", "NumeroTransfere"}, {"Itens diversos", "SeqInsumo", "NumInsumo"}};
    int r = 0;
    for (const auto &s : seqs) {
        const QString text = QString::fromUtf8(s.text);
        sl->addWidget(radioGroup(text, QString::fromLatin1(s.flag), kSimNao), r, 0);
        sl->addWidget(caption(QStringLiteral("Sequência"), seq), r, 1);
        sl->addWidget(counterEdit(QString::fromLatin1(s.counter), text), r, 2);
        ++r;
    }

    auto *termos = new QGroupBox(QStringLiteral("Sequência numérica para termos"), page);
    auto *tl = new QGridLayout(termos);
    // These counters have no flag beside them. The dots only lead the eye to the field; done()
    // strips them before it quotes a caption in a message.
    const struct {
        const char *text, *counter;
    } terms[] = {{"Termo de Responsabilidade...............", "NumeroResp"},
                 {"Termo de Devolução.........................", "NumeroDevol"},
                 {"Termo de Entrega empréstimo...........", "NTEmprestimo"},
                 {"Termo de Devolução empréstimo......", "NDEmprestimo"},
                 {"Termo de  entrega itens diversos......", "NumeroTermoEntIns"},
                 {"Termo de Devolução itens diversos..", "NumeroTermoDevIns"},
                 {"Protocolo de envio de termos............", "SeqProtocolo"}};
    r = 0;
    for (const auto &t : terms) {
        const QString text = QString::fromUtf8(t.text);
        tl->addWidget(caption(text, termos), r, 0);
        tl->addWidget(counterEdit(QString::fromLatin1(t.counter), text), r, 1);
        ++r;
    }

    auto *tela = new QGroupBox(QStringLiteral("Configuração de tela"), page);
    auto *tel = new QHBoxLayout(tela);
    m_skin = new QLineEdit(tela);
    m_skin->setObjectName(QStringLiteral("Edit1"));
    // Read only, since its text is the path of a style sheet or "none" and changes only through
    // the two buttons or F2.
    m_skin->setReadOnly(true);
    m_skin->setMinimumWidth(260);
    auto *escolhe = new QPushButton(QStringLiteral("..."), tela);
    escolhe->setObjectName(QStringLiteral("sBitBtn1"));
    escolhe->setToolTip(QStringLiteral("Escolhe a configuração de tela (F2)"));
    grid::fitSmallButton(escolhe);
    auto *limpa = new QPushButton(QStringLiteral("X"), tela);
    limpa->setObjectName(QStringLiteral("sBitBtn2"));
    grid::fitSmallButton(limpa);
    tel->addWidget(m_skin, 1);
    tel->addWidget(escolhe);
    tel->addWidget(limpa);
    connect(escolhe, &QPushButton::clicked, this, &ParametersWindow::chooseSkin);
    connect(limpa, &QPushButton::clicked, this, &ParametersWindow::clearSkin);

    auto *ca = new QGroupBox(QStringLiteral("Caminho para consulta CA (site do MTe)"), page);
    auto *cal = new QVBoxLayout(ca);
    cal->addWidget(textEdit(QStringLiteral("LocalConsultaCA"), 180));

    auto *multi = new QGroupBox(QStringLiteral("Múltiplas empresas"), page);
    // The company combo stores the chosen name as text. Clearing it needs the "L" button, since
    // the combo offers only the names in its list.
    auto *mul = new QGridLayout(multi);
    auto *texto = new QLabel(QStringLiteral("Recurso para habilitar cadastramento de empregados de mais de uma empresa "
                                            "utilizando o mesmo estoque."),
                             multi);
    texto->setWordWrap(true);
    mul->addWidget(texto, 0, 0, 1, 3);
    mul->addWidget(caption(QStringLiteral("Nome a ser exibido na tela principal em caso de usar múltiplas empresas"), multi), 1, 0, 1, 3);
    mul->addWidget(textEdit(QStringLiteral("EmpresaGrupo"), 60), 2, 0, 1, 3);
    mul->addWidget(caption(QStringLiteral("Empresa principal"), multi), 3, 0);
    auto *empresas = new QComboBox(multi);
    empresas->setObjectName(QStringLiteral("EmpresaPrincipal"));
    empresas->setMinimumContentsLength(24);
    mul->addWidget(empresas, 3, 1);
    auto *l = new QPushButton(QStringLiteral("L"), multi);
    l->setObjectName(QStringLiteral("SpeedButton1"));
    l->setToolTip(QStringLiteral("Limpa a empresa principal"));
    grid::fitSmallButton(l);
    mul->addWidget(l, 3, 2);
    mul->addWidget(radioGroup(QStringLiteral("Habilita múltiplas empresas"), QStringLiteral("MultiplasEmpresas"), kSimNao), 4, 0, 1, 3);
    connect(empresas, &QComboBox::activated, this, [this, empresas](int i) { set(QStringLiteral("EmpresaPrincipal"), empresas->itemText(i)); });
    connect(l, &QPushButton::clicked, this, &ParametersWindow::clearCompany);
    Bound eb;
    eb.column = QStringLiteral("EmpresaPrincipal");
    eb.combo = empresas;
    m_bound << eb;

    auto *col2 = new QVBoxLayout;
    col2->addWidget(tela);
    col2->addWidget(localGroup(QStringLiteral("Habilita telas embutidas na tela principal?"), zodi::kTelaEmbutida));
    col2->addWidget(ca);
    col2->addWidget(localGroup(QStringLiteral("Habilitar leitor biométrico nessa máquina?"), zodi::kBiometrico));
    col2->addWidget(multi);
    col2->addStretch();
    auto *col1 = new QVBoxLayout;
    col1->addWidget(seq);
    col1->addWidget(termos);
    col1->addStretch();
    g->addLayout(col1, 0, 0);
    g->addLayout(col2, 0, 1);
    return page;
}

QWidget *ParametersWindow::buildPage3()
{
    auto *page = new QWidget;
    auto *outer = new QHBoxLayout(page);
    auto *mail = new QGroupBox(QStringLiteral("Configurações p / envio de e-mail"), page);
    auto *g = new QGridLayout(mail);
    int r = 0;
    // r is captured by reference, so the groups placed directly with r++ and the rows added
    // through here share one numbering and never fall on the same line.
    auto row = [&](const QString &text, QWidget *w) {
        g->addWidget(caption(text, mail), r, 0);
        g->addWidget(w, r, 1);
        ++r;
    };
    row(QStringLiteral("E-mail para envio de alertas (1)"), textEdit(QStringLiteral("EmailAdmin"), 200));
    row(QStringLiteral("Frequência (2)"), intEdit(QStringLiteral("Frequencia")));
    row(QStringLiteral("Tempo entre consultas"), intEdit(QStringLiteral("TempoConsulta")));
    auto *data = new QLineEdit(mail);
    data->setObjectName(QStringLiteral("DataUEmail"));
    data->setInputMask(QStringLiteral("00/00/0000;_"));
    data->setMaximumWidth(110);
    // Three outcomes: a valid date is stored, an edit with nothing but slashes stores null, and
    // anything in between is left out of the row. With only day 12 typed, removing the slashes
    // leaves "12", which is not empty, so the row keeps its earlier date and done() refuses to
    // close.
    connect(data, &QLineEdit::editingFinished, this, [this, data] {
        const QDate d = QDate::fromString(data->text(), QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            set(QStringLiteral("DataUEmail"), d);
        else if (data->text().remove(QLatin1Char('/')).trimmed().isEmpty())
            set(QStringLiteral("DataUEmail"), QVariant());
    });
    // The date flag makes load() format the value as dd/MM/yyyy; plain toString() on the variant
    // would not fit the mask.
    Bound dateBound;
    dateBound.column = QStringLiteral("DataUEmail");
    dateBound.edit = data;
    dateBound.date = true;
    m_bound << dateBound;
    row(QStringLiteral("Data último e-mail enviado"), data);
    g->addWidget(radioGroup(QStringLiteral("Modo de envio"), QStringLiteral("ModoServer"),
                            {{QStringLiteral("SMTP"), QStringLiteral("SMTP")}, {QStringLiteral("PHP"), QStringLiteral("PHP")}}),
                 r++, 0, 1, 2);
    g->addWidget(radioGroup(QStringLiteral("Tipo de arquivo a ser enviado (3)"), QStringLiteral("TipoArqEnvio"),
                            {{QStringLiteral("Texto"), QStringLiteral("T")}, {QStringLiteral("PDF"), QStringLiteral("P")}}),
                 r++, 0, 1, 2);
    row(QStringLiteral("Servidor onde está o arquivo (email.php)"), textEdit(QStringLiteral("ServidorPHP"), 200));
    row(QStringLiteral("Host (smtp)"), textEdit(QStringLiteral("Hostsmtp"), 140));
    row(QStringLiteral("Porta"), intEdit(QStringLiteral("Portasmtp")));
    row(QStringLiteral("UserID"), textEdit(QStringLiteral("UserIdsmtp"), 140));
    // Sealed in the row and never opened here: a stored value shows as the mask, an
    // untouched field keeps it, what is typed replaces it, an emptied field clears it.
    auto *senha = new QLineEdit;
    senha->setObjectName(QStringLiteral("PasswordSmtp"));
    senha->setMaxLength(20);
    senha->setEchoMode(QLineEdit::Password);
    connect(senha, &QLineEdit::textEdited, this, [this, senha](const QString &t) {
        QString typed = t;
        // load() sets "masked" when it shows a stored value. At the first edit the flag is dropped
        // and only what typedPart() gives back stays in the field; later keystrokes are taken
        // whole. The setText() does not bring this slot up again, as it does not emit textEdited.
        if (senha->property("masked").toBool()) {
            senha->setProperty("masked", false);
            typed = secrets::typedPart(t);
            if (typed != t)
                senha->setText(typed);
        }
        QVariant v;
        QString why;
        // If the text can't be prepared for storing, the reason is shown and the row keeps the
        // value it had; plain text is never written in its place.
        if (!secrets::toStore(typed, &v, &why)) {
            error(why);
            return;
        }
        set(QStringLiteral("PasswordSmtp"), v);
    });
    Bound secret;
    secret.column = QStringLiteral("PasswordSmtp");
    secret.edit = senha;
    secret.secret = true;
    m_bound << secret;
    row(QStringLiteral("Password"), senha);
    g->setRowStretch(r, 1);

    auto *nota = new QPlainTextEdit(page);
    nota->setObjectName(QStringLiteral("Memo1"));
    nota->setReadOnly(true);
    nota->setPlainText(QStringLiteral("Observações:\n   (1) - E-mail que receberá o alerta\n"
                                      "   (2) - Frequência que o e-mail será enviado em dias\n"
                                      "   (3) - Envio modo PHP o alerta incorporado no texto da msg\n"
                                      "   (4) - Modo de envio do e-mail - smtp ou PHP"));
    nota->setMinimumWidth(360);
    outer->addWidget(mail, 2);
    outer->addWidget(nota, 1);
    return page;
}

// Builds the page of listed CAs. Unlike the other pages it does not use set() or m_bound: the
// three fields are copied into the dataset only by Grava, and showSemCa() redraws them after each
// action.
QWidget *ParametersWindow::buildPage4()
{
    auto *page = new QWidget;
    auto *box = new QGroupBox(QStringLiteral("CA NÃO UTILIZADOS PARA CONSULTA NAS ENTREGAS"), page);
    auto *bl = new QVBoxLayout(box);
    // Headings are filled in only where the dataset has none, and a column it lacks is skipped.
    for (const auto &[f, h] : {std::pair{"CA", "CA"}, std::pair{"DATA", "Dt Inclusão"}, std::pair{"MOTIVO", "Motivo"}})
        if (dm::FieldDef *fd = m_semca->field(QString::fromLatin1(f)); fd && fd->heading.isEmpty())
            fd->heading = QString::fromUtf8(h);
    m_semcaGrid = new QTableView(box);
    m_semcaGrid->setObjectName(QStringLiteral("DBGrid1"));
    m_semcaModel = new dm::DatasetModel(m_semca.get(), this);
    m_semcaModel->setColumns({QStringLiteral("CA"), QStringLiteral("DATA"), QStringLiteral("MOTIVO")});
    m_semcaGrid->setModel(m_semcaModel);
    m_semcaGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_semcaGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_semcaGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid::apply(m_semcaGrid, {.stretchColumn = 2});
    bl->addWidget(m_semcaGrid, 1);

    m_caEdit = new QLineEdit(box);
    m_caEdit->setObjectName(QStringLiteral("DBEdit_CA"));
    m_caEdit->setMaxLength(15);
    m_caData = new QLineEdit(box);
    m_caData->setObjectName(QStringLiteral("DBDateEdit1"));
    m_caData->setInputMask(QStringLiteral("00/00/0000;_"));
    m_caData->setMaximumWidth(110);
    m_caMotivo = new QLineEdit(box);
    m_caMotivo->setObjectName(QStringLiteral("DBEdit_Motivo"));
    m_caMotivo->setMaxLength(50);
    auto *fields = new QGridLayout;
    fields->addWidget(caption(QStringLiteral("CA"), box), 0, 0);
    fields->addWidget(m_caEdit, 1, 0);
    fields->addWidget(caption(QStringLiteral("Dt da inclusão"), box), 0, 1);
    fields->addWidget(m_caData, 1, 1);
    fields->addWidget(caption(QStringLiteral("Motivo"), box), 0, 2);
    fields->addWidget(m_caMotivo, 1, 2);
    fields->setColumnStretch(2, 1);
    bl->addLayout(fields);

    auto *nav = new QHBoxLayout;
    auto *anterior = orgwin::button(QStringLiteral("Anterior"), "nbPrior", box, nav);
    auto *proximo = orgwin::button(QStringLiteral("Próximo"), "nbNext", box, nav);
    auto *novo = orgwin::button(QStringLiteral("Novo"), "nbInsert", box, nav);
    auto *exclui = orgwin::button(QStringLiteral("Exclui"), "nbDelete", box, nav);
    auto *edita = orgwin::button(QStringLiteral("Edita"), "nbEdit", box, nav);
    auto *grava = orgwin::button(QStringLiteral("Grava"), "nbPost", box, nav);
    nav->addStretch();
    bl->addLayout(nav);

    auto editing = [this] { return m_semca->state() == dm::State::Edit || m_semca->state() == dm::State::Insert; };
    // Each navigator button ends in showSemCa(), which brings the fields, their read-only state
    // and the grid selection into line with the dataset.
    connect(anterior, &QPushButton::clicked, this, [this] { m_semca->prior(); showSemCa(); });
    connect(proximo, &QPushButton::clicked, this, [this] { m_semca->next(); showSemCa(); });
    // The fields are writable only while the dataset is in Insert or Edit, so insert() comes
    // before showSemCa() and the focus is set last.
    connect(novo, &QPushButton::clicked, this, [this] {
        m_semca->insert();
        showSemCa();
        m_caEdit->setFocus();
    });
    connect(edita, &QPushButton::clicked, this, [this] {
        if (m_semca->currentIndex() >= 0)
            m_semca->edit();
        showSemCa();
    });
    // On a row being inserted, Exclui just abandons it, without a question, since nothing has been
    // stored yet. An existing row is removed only after confirmation, and a refusal by the dataset
    // is shown.
    connect(exclui, &QPushButton::clicked, this, [this] {
        if (m_semca->state() == dm::State::Insert) {
            m_semca->cancel();
        } else if (m_semca->currentIndex() >= 0 &&
                   ask(QStringLiteral("Deseja realmente excluir o CA %1 ?").arg(m_semca->value(QStringLiteral("CA")).toString()))) {
            if (!m_semca->remove())
                error(m_semca->lastErrorText());
        }
        showSemCa();
    });
    // The checks come before the first setValue(), so a refused row leaves the dataset's values
    // unchanged and the user can correct the text and press Grava again.
    connect(grava, &QPushButton::clicked, this, [this, editing] {
        if (!editing())
            return;
        // A blank CA or a mistyped date is never written: the row stays as typed.
        if (m_caEdit->text().trimmed().isEmpty()) {
            warn(QStringLiteral("Informe o número do CA."));
            m_caEdit->setFocus();
            return;
        }
        // An untouched date is allowed and is stored as null below; only digits that make no date
        // are refused, such as day 31 of month 02.
        const QDate d = QDate::fromString(m_caData->text(), QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid() && typedDate(m_caData)) {
            warn(notADate(m_caData));
            m_caData->setFocus();
            return;
        }
        m_semca->setValue(QStringLiteral("CA"), m_caEdit->text());
        m_semca->setValue(QStringLiteral("DATA"), d.isValid() ? QVariant(d) : QVariant());
        m_semca->setValue(QStringLiteral("MOTIVO"), m_caMotivo->text());
        // A CA already listed goes back to its row (the module's rule); the reason is shown.
        if (m_semca->post() == dm::PostResult::Failed)
            error(m_semca->lastErrorText());
        showSemCa();
    });
    connect(m_semcaGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        // Outside Browse a click in the grid moves nothing in the dataset, so the row under edit
        // keeps its place and its fields. m_loading screens out the selection made by showSemCa()
        // itself.
        if (m_loading || !cur.isValid() || m_semca->state() != dm::State::Browse)
            return;
        m_semca->moveTo(cur.row());
        showSemCa();
    });
    auto *l = new QVBoxLayout(page);
    l->addWidget(box);
    return page;
}

// Draws the dataset's current row in the three fields and the grid. It overwrites whatever was
// typed there, so text not yet copied into the dataset is lost when it runs.
void ParametersWindow::showSemCa()
{
    const bool editing = m_semca->state() == dm::State::Edit || m_semca->state() == dm::State::Insert;
    // A row being inserted counts as present whatever the current index says, so its initial
    // values are shown too.
    const bool has = editing || m_semca->currentIndex() >= 0;
    m_caEdit->setText(has ? m_semca->value(QStringLiteral("CA")).toString() : QString());
    const QDate d = has ? m_semca->value(QStringLiteral("DATA")).toDate() : QDate();
    m_caData->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    m_caMotivo->setText(has ? m_semca->value(QStringLiteral("MOTIVO")).toString() : QString());
    for (QLineEdit *e : {m_caEdit, m_caData, m_caMotivo})
        e->setReadOnly(!editing);
    // Without the flag, setCurrentIndex() would fire currentRowChanged, whose slot calls moveTo()
    // and this method again.
    m_loading = true;
    const int at = m_semca->currentIndex();
    // An empty list gives -1, and an index beyond the model's rows is left alone as well.
    if (at >= 0 && at < m_semcaModel->rowCount())
        m_semcaGrid->setCurrentIndex(m_semcaModel->index(at, 0));
    m_loading = false;
}

void ParametersWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The values are read on the first show only; hiding the window and showing it again keeps
    // what the controls hold.
    if (m_firstShow.once()) {
        prepare();
    }
}

// Fills the controls, local settings first, so these are shown even when the parameter row can't
// be prepared. In that case the reason is given and the method stops, leaving the counters, the
// bound controls and the CA list unfilled.
void ParametersWindow::prepare()
{
    m_pages->setCurrentIndex(0);
    m_local = leLocais(session(), zodi::defaultPath());
    for (auto it = m_localGroups.cbegin(); it != m_localGroups.cend(); ++it) {
        // A key that is neither kBiometrico nor kBackup is taken as telaEmbutida. A new local
        // question needs a branch here and a line in mudando().
        const bool sim = it.key() == zodi::kBiometrico ? m_local.biometrico
                         : it.key() == zodi::kBackup  ? m_local.backup
                                                      : m_local.telaEmbutida;
        for (QAbstractButton *b : it.value()->buttons())
            if (b->property("sim").toBool() == sim)
                b->setChecked(true);
    }
    m_skin->setText(m_local.skinEdit);

    // The lists go in before load(), which looks for the stored text among the items and would
    // otherwise add it as a value no longer listed.
    if (QComboBox *c = lookup(QStringLiteral("MotivoPadrao")))
        c->addItems(m_logic.motivos());
    if (QComboBox *c = lookup(QStringLiteral("EmpresaPrincipal")))
        c->addItems(m_logic.empresas());
    QString why;
    if (!m_logic.prepara(&why)) {
        error(why);
        return;
    }
    // m_shown keeps the numbers as they were read. done() measures the user's changes against it,
    // so it must match what is put in the edits here.
    m_shown = m_logic.contadores(&why);
    for (auto it = m_counters.cbegin(); it != m_counters.cend(); ++it)
        it.value()->setText(QString::number(m_shown.value(it.key())));
    load();
    m_semca->first();
    showSemCa();
}

// Copies the row to every bound control, choosing by which pointer of the Bound is set. It also
// serves to redraw after the row was changed by code and not by the user. Counters and local
// choices aren't touched.
void ParametersWindow::load()
{
    // While the flag is up set() returns at once, so a control that reacts to being filled can't
    // mark the row as edited.
    m_loading = true;
    for (const Bound &b : std::as_const(m_bound)) {
        const QVariant v = m_row->value(b.column);
        if (b.group) {
            // An exclusive group does not let its checked button be unchecked, so an old choice
            // would remain when the column is null or holds an unknown code. With the rule lifted,
            // "N" leaves only "Não" checked and a null leaves both clear.
            b.group->setExclusive(false);
            for (QAbstractButton *x : b.group->buttons())
                x->setChecked(x->property("code").toString() == v.toString());
            b.group->setExclusive(true);
        } else if (b.check) {
            b.check->setChecked(v.toString() == QLatin1String("S"));
        } else if (b.combo) {
            // findText() gives -1 for a text not in the list, and that index clears the combo; an
            // empty value therefore shows as no choice and adds no item.
            b.combo->setCurrentIndex(b.combo->findText(v.toString()));
            if (b.combo->currentIndex() < 0 && !v.toString().isEmpty()) {
                b.combo->addItem(v.toString()); // a value no longer listed is still shown
                b.combo->setCurrentIndex(b.combo->count() - 1);
            }
        } else if (b.edit) {
            if (b.date) {
                b.edit->setText(v.toDate().isValid() ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString());
            } else if (b.secret) {
                b.edit->setText(secrets::shown(v));
                // The mark is set again at each load, so the next keystroke is treated as the
                // first one over a stored value. An empty field has no mask to strip.
                b.edit->setProperty("masked", !b.edit->text().isEmpty());
            } else
                b.edit->setText(v.isNull() ? QString() : v.toString());
        }
    }
    m_loading = false;
}

// The way from a bound control to the row. The first change takes the row from Browse to Edit and
// later ones find it there; if edit() is refused the value is dropped. Nothing is posted here: the
// values wait for done().
void ParametersWindow::set(const QString &column, const QVariant &v)
{
    if (m_loading || !m_firstShow.done())
        return;
    if (m_row->state() == dm::State::Browse && !m_row->edit())
        return;
    m_row->setValue(column, v);
}

// limitaPatrimonio() works on the same row the two size edits write to, so the controls are loaded
// again afterwards to show what it left there. Before the first show there are no values to limit.
void ParametersWindow::patrimonioLeft()
{
    if (!m_firstShow.done())
        return;
    m_logic.limitaPatrimonio();
    load();
}

// The column is changed through m_logic and not through the combo, which shows the result only
// after load().
void ParametersWindow::clearCompany()
{
    m_logic.limpaEmpresaPrincipal();
    load();
}

// Offers the style sheets by name, with the present one selected, or none if its name is not in
// the list. An answer outside the list leaves the field as it was, but mudando() runs either way,
// so the local yes/no choices are saved at this point too.
void ParametersWindow::chooseSkin()
{
    const QStringList names = skinSheets();
    const int current = names.indexOf(skinName(m_skin->text()));
    const int i = Prompt::current().choose(QStringLiteral("Configuração de tela"), QStringLiteral("Escolha a configuração de tela"),
                                           names, current);
    if (i >= 0 && i < names.size())
        m_skin->setText(QDir(skins::folder()).filePath(names[i] + QStringLiteral(".qss")));
    mudando(); // the new skin holds before the window closes
}

// Changes the field only; the setting is written the next time mudando() runs, at closing or after
// a skin is chosen.
void ParametersWindow::clearSkin() { m_skin->setText(QStringLiteral("none")); }

void ParametersWindow::keyPressEvent(QKeyEvent *e)
{
    // F2 is used up here and does not go on to QDialog.
    if (e->key() == Qt::Key_F2) {
        chooseSkin();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Collects the local choices from their controls, writes them and lets leConfiguracao() act on the
// session after the write. done() calls it once the parameter row is saved, chooseSkin() at any
// moment.
void ParametersWindow::mudando()
{
    auto sim = [this](const QString &key) {
        // The group is used without a null test, so each key asked for below must have been given
        // to localGroup(). A group with no button checked counts as "Não".
        QAbstractButton *b = m_localGroups.value(key)->checkedButton();
        return b && b->property("sim").toBool();
    };
    m_local.biometrico = sim(zodi::kBiometrico);
    m_local.backup = sim(zodi::kBackup);
    m_local.telaEmbutida = sim(zodi::kTelaEmbutida);
    m_local.skinEdit = m_skin->text();
    gravaLocais(m_local, session(), zodi::defaultPath()); // a failure leaves the file as it was
    zodi::leConfiguracao(session());
}

// The Fecha button is connected to reject(), which ends here, so there is no way of closing that
// discards the changes. Each early return keeps the window open. The order matters: the checks,
// then the parameter row and counters, and only after their success the session, the local
// settings and the notice to the updater.
void ParametersWindow::done(int r)
{
    // A window never shown, or one without a parameter row, closes without saving, the local
    // settings included.
    if (m_firstShow.done() && !m_row->isEmpty()) {
        // A date half typed or impossible never reaches the row (the edit only hands
        // over valid ones): closing would drop it in silence.
        if (QLineEdit *e = edit(QStringLiteral("DataUEmail")); e && typedDate(e) && !QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy")).isValid()) {
            warn(notADate(e) + QStringLiteral(" (\"Data último e-mail enviado\", Página 3)"));
            m_pages->setCurrentIndex(2);
            e->setFocus();
            return;
        }
        QList<CounterChange> changes;
        // Texts are compared, not numbers. With 120 shown, "120" is skipped, "150" is sent as a
        // change from 120 to 150, and an emptied field as a change to 0. The number first shown
        // goes along with the typed one, so the saving side can tell what the user was looking at.
        for (auto it = m_counters.cbegin(); it != m_counters.cend(); ++it) {
            const qint64 shown = m_shown.value(it.key());
            const QString text = it.value()->text().trimmed();
            if (text == QString::number(shown))
                continue; // untouched: never written
            changes.append({it.key(), shown, text.isEmpty() ? 0 : text.toLongLong()});
        }
        QList<CounterStored> stored;
        QString why;
        // On failure load() puts the row's values back in the bound controls. The counters keep
        // what was typed, as load() does not handle them, and are compared afresh at the next
        // attempt.
        if (!m_logic.grava(changes, &stored, &why)) {
            errorWithDetail(QStringLiteral("Os parâmetros não foram gravados."), why);
            load();
            return;
        }
        // The number kept can differ from the one typed: if 150 was typed and 152 is reported as
        // stored, the user is told both. This is information only and does not hold the window
        // open.
        for (const CounterStored &s : stored)
            if (s.stored != s.typed)
                info(QStringLiteral("\"%1\" ficou em %2, não em %3: outra estação tomou números enquanto a janela estava aberta.")
                         .arg(m_counterCaptions.value(s.column).remove(QLatin1Char('.')).trimmed())
                         .arg(s.stored)
                         .arg(s.typed));
        // Copied only after grava() succeeded, so the running session never takes on values the
        // database refused.
        m_logic.copiaParaSessao(session());
        mudando();
        update::settingsSaved();
    }
    QDialog::done(r);
}

namespace {
// Nothing fails in silence: the steps the database refused, with its reasons.
void showFailures(const QList<RepairFailure> &failures)
{
    // With no failures there is no dialog, so callers may pass the list without looking at it.
    // Otherwise each refused step gives one line, its name followed by its error.
    if (failures.isEmpty())
        return;
    QStringList lines;
    for (const RepairFailure &f : failures)
        lines << QStringLiteral("%1 %2").arg(f.step, f.error);
    errorWithDetail(QStringLiteral("Algumas etapas não foram realizadas:"), lines.join(QLatin1Char('\n')));
}
} // namespace

// Runs the repair behind a wait window whose text follows the messages from Repairs, then
// refreshes the datasets named below. The refresh takes place even when steps failed, since the
// others may have changed their tables.
void ParametersWindow::rotinaAcertos()
{
    QList<RepairFailure> failures;
    {
        JanelaAguarde wait(QStringLiteral("Aguarde, realizando a rotina de acerto..."), this);
        // The callback holds a reference to wait, so r must not outlive it; declared after it in
        // the same block, r is destroyed first.
        Repairs r(m_row->database(), [&wait](const QString &m) { wait.mostraMensagem(m); });
        failures = r.rotinaAcertos(zodi::defaultPath(), today());
        wait.mostraMensagem(QStringLiteral("Finalizando..."));
        orgwin::refreshDatasets({QStringLiteral("registrode_epi"), QStringLiteral("registrosdevresp"),
                                 QStringLiteral("empregados"), QStringLiteral("historicoenvios"), QStringLiteral("aquisicoes"),
                                 QStringLiteral("devolveinsumos"), QStringLiteral("devolveepi"), QStringLiteral("devolucao"),
                                 QStringLiteral("epi"), QStringLiteral("itens"), QStringLiteral("insumos")});
    }
    // Outside the block on purpose: the wait window is gone before the error dialog asks for the
    // user's attention.
    showFailures(failures);
}

// Follows the same course as rotinaAcertos() with another repair, one that needs no settings path,
// and a shorter list of datasets to refresh.
void ParametersWindow::acertaTermos()
{
    QList<RepairFailure> failures;
    {
        JanelaAguarde wait(QStringLiteral("Aguarde, realizando a rotina de acerto..."), this);
        Repairs r(m_row->database(), [&wait](const QString &m) { wait.mostraMensagem(m); });
        failures = r.acertaTermos(today());
        wait.mostraMensagem(QStringLiteral("Finalizando..."));
        orgwin::refreshDatasets({QStringLiteral("registrode_epi"), QStringLiteral("registrosdevresp"),
                                 QStringLiteral("reginsumos"), QStringLiteral("notascompra")});
    }
    showFailures(failures);
}

// Finds the button by the "code" property that radioGroup() gave it. An unknown column or a code
// the group does not offer gives null.
QRadioButton *ParametersWindow::radio(const QString &column, const QString &code) const
{
    for (const Bound &b : m_bound)
        if (b.group && b.column == column)
            for (QAbstractButton *x : b.group->buttons())
                if (x->property("code").toString() == code)
                    return qobject_cast<QRadioButton *>(x);
    return nullptr;
}

// Sees only the edits in m_bound, so the name of a counter column gives null. done() relies on it
// to reach the date of the last e-mail.
QLineEdit *ParametersWindow::edit(const QString &column) const
{
    for (const Bound &b : m_bound)
        if (b.edit && b.column == column)
            return b.edit;
    return nullptr;
}

QCheckBox *ParametersWindow::check(const QString &column) const
{
    for (const Bound &b : m_bound)
        if (b.check && b.column == column)
            return b.check;
    return nullptr;
}

// prepare() uses it to fill the two combos, so the column names there must match those the page
// builders registered.
QComboBox *ParametersWindow::lookup(const QString &column) const
{
    for (const Bound &b : m_bound)
        if (b.combo && b.column == column)
            return b.combo;
    return nullptr;
}

// Takes a local settings key, not a column name; an unknown key gives null.
QRadioButton *ParametersWindow::localRadio(const QString &key, bool sim) const
{
    if (QButtonGroup *g = m_localGroups.value(key))
        for (QAbstractButton *b : g->buttons())
            if (b->property("sim").toBool() == sim)
                return qobject_cast<QRadioButton *>(b);
    return nullptr;
}

} // namespace tav::admin
