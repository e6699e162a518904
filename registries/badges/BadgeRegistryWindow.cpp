/*
 * Edits one badge at a time, held in m_badge, with a second tab that lists badges by name.
 * toFields copies m_badge to the widgets and fromFields copies it back; gravar reads the widgets,
 * saves the badge and shows the result. Moving to another badge, printing and closing go through
 * gravar first, so edits are stored without a press of Gravar. showBadge then replaces m_badge as
 * a whole, and verplano redraws both card previews from it.
 */
#include "registries/badges/BadgeRegistryWindow.h"

#include "data/module/DataModule3.h"
#include "data/module/Dataset.h"
#include "data/pickers/Pickers.h"
#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "registries/badges/BadgeImages.h"
#include "registries/badges/BadgePrintWindow.h"
#include "shell/formats/Formats.h"
#include "shell/helpers/FieldExit.h"
#include "shell/windows/WindowRegistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::badges {

namespace {
// NoInsert keeps Enter from adding the typed text to the list; the choices come from the database
// each time the field is entered.
QComboBox *combo(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// frontCard and backCard take a QueuedBadge, so the badge being edited is put in that form without
// touching the print queue. The work card, PIS and admission fields stay empty here, as
// EmployeeFacts does not carry them.
QueuedBadge asQueued(const Badge &b, const EmployeeFacts &f)
{
    QueuedBadge q;
    q.numero = b.numero;
    q.emitida = b.emitida;
    q.inicio = b.inicio;
    q.dataExame = b.dataExame;
    q.validade = b.validade;
    q.matricula = b.matricula;
    q.nome = b.nome;
    q.funcao = b.funcao;
    q.obra = b.obra;
    q.empresa = b.empresa;
    q.autorizado = b.autorizado;
    q.observacao = b.observacao;
    q.foto = b.foto;
    q.grupoSangue = f.grupoSangue;
    q.cpf = f.cpf;
    q.rg = f.rg;
    q.expRg = f.expRg;
    return q;
}
} // namespace

// m_symbology is read through m_registry, so m_registry must be declared before it in the class.
// The setting is read once, and a change shows only in a newly opened window.
BadgeRegistryWindow::BadgeRegistryWindow(QSqlDatabase db, QWidget *parent)
    : QWidget(parent), m_db(db), m_registry(db), m_symbology(m_registry.previewSymbology())
{
    setObjectName(QStringLiteral("TForm95"));
    setWindowTitle(QStringLiteral("Emissão de crachá"));
    auto *heading = new QLabel(QStringLiteral("EMISSÃO DE CRACHÁ"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() + 3);
    heading->setFont(hf);
    heading->setAlignment(Qt::AlignCenter);

    m_tabs = new QTabWidget(this);
    auto *cad = new QWidget(m_tabs);
    m_emitida = new QLineEdit(cad);
    m_matricula = new QLineEdit(cad);
    m_matricula->setMaxLength(8);
    m_nome = new QLineEdit(cad);
    m_nome->setMaxLength(50);
    m_funcao = combo(cad);
    m_empresa = combo(cad);
    m_obra = combo(cad);
    m_autorizado = combo(cad);
    m_inicio = new QLineEdit(cad);
    m_exame = new QLineEdit(cad);
    m_validade = new QLineEdit(cad);
    m_observacao = new QPlainTextEdit(cad);
    m_observacao->setMaximumHeight(60);
    // A 0 in the mask allows a digit without requiring it, so an empty box still returns the text
    // "//". Test these boxes by parsing the date, not with isEmpty.
    for (QLineEdit *d : {m_emitida, m_inicio, m_exame, m_validade}) {
        d->setInputMask(QStringLiteral("00/00/0000;_"));
        d->setMaximumWidth(110);
    }
    m_numero = new QLabel(cad);
    m_sangue = new QLabel(cad);
    m_cpf = new QLabel(cad);
    m_rg = new QLabel(cad);
    m_exprg = new QLabel(cad);
    m_foto = new QLabel(cad);
    m_foto->setFixedSize(90, 120);
    m_foto->setFrameShape(QFrame::Box);
    m_foto->setScaledContents(true);
    auto *importa = new QPushButton(QStringLiteral("..."), cad);
    importa->setObjectName(QStringLiteral("SpeedButton6"));
    importa->setToolTip(QStringLiteral("Importa empregado do cadastro de empregados."));
    grid::fitSmallButton(importa);
    auto *camera = new QPushButton(QStringLiteral("Foto"), cad);
    camera->setObjectName(QStringLiteral("SpeedButton4"));
    camera->setToolTip(QStringLiteral("Utilize imagens na proporção de 3x4 em baixa resolução com tamanho até 30 kb."));
    // The button is enabled only when the camera window is registered under this name.
    camera->setEnabled(windowRegistry().contains(QStringLiteral("TForm117")));
    auto *semFoto = new QPushButton(QStringLiteral("Limpa foto"), cad);
    semFoto->setObjectName(QStringLiteral("SpeedButton5"));

    auto *form = new QGridLayout;
    int r = 0;
    // Each caption and widget pair takes two grid columns, so col 0 fills columns 0 and 1, and col
    // 1 fills 2 and 3. r is captured by reference: the ++r between calls starts the next line.
    auto row = [&](const QString &caption, QWidget *w, int col = 0, int span = 1) {
        form->addWidget(new QLabel(caption, cad), r, col * 2);
        form->addWidget(w, r, col * 2 + 1, 1, span);
    };
    row(QStringLiteral("Nº"), m_numero);
    row(QStringLiteral("Emitida"), m_emitida, 1);
    ++r;
    // Laid out by hand because row takes a single widget, and this cell holds the box together
    // with its import button.
    auto *mat = new QHBoxLayout;
    mat->addWidget(m_matricula);
    mat->addWidget(importa);
    form->addWidget(new QLabel(QStringLiteral("Matrícula"), cad), r, 0);
    form->addLayout(mat, r, 1);
    row(QStringLiteral("Nome"), m_nome, 1);
    ++r;
    row(QStringLiteral("Função"), m_funcao);
    row(QStringLiteral("Empresa"), m_empresa, 1);
    ++r;
    row(QStringLiteral("Obra"), m_obra);
    row(QStringLiteral("Autorizado a ..."), m_autorizado, 1);
    ++r;
    row(QStringLiteral("Dt Início"), m_inicio);
    row(QStringLiteral("Dt Exame"), m_exame, 1);
    ++r;
    row(QStringLiteral("Validade do crachá"), m_validade);
    row(QStringLiteral("Tipo sanguíneo"), m_sangue, 1);
    ++r;
    row(QStringLiteral("CPF nº"), m_cpf);
    row(QStringLiteral("RG"), m_rg, 1);
    ++r;
    row(QStringLiteral("Expedida por"), m_exprg);
    ++r;
    form->addWidget(new QLabel(QStringLiteral("Observação (impressão no verso)"), cad), r, 0);
    form->addWidget(m_observacao, r, 1, 1, 3);
    auto *photo = new QVBoxLayout;
    photo->addWidget(m_foto);
    photo->addWidget(camera);
    photo->addWidget(semFoto);
    photo->addStretch();

    m_frente = new QLabel(cad);
    m_verso = new QLabel(cad);
    for (QLabel *l : {m_frente, m_verso}) {
        l->setFixedSize(kCardWidth, kCardHeight);
        l->setFrameShape(QFrame::Box);
    }
    auto *previews = new QGridLayout;
    previews->addWidget(new QLabel(QStringLiteral("Crachá (frente)"), cad), 0, 0);
    previews->addWidget(new QLabel(QStringLiteral("Crachá (verso)"), cad), 0, 1);
    previews->addWidget(m_frente, 1, 0);
    previews->addWidget(m_verso, 1, 1);
    auto *nota = new QLabel(QStringLiteral("AS ASSINATURAS PARA O CRACHÁ SÃO CONFIGURADAS NA TELA DE CADASTRAMENTO DA "
                                           "EMPRESA."),
                            cad);
    previews->addWidget(nota, 2, 0, 1, 2);
    auto *top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(photo);
    auto *cl = new QVBoxLayout(cad);
    cl->addLayout(top);
    cl->addLayout(previews);
    cl->addStretch();
    m_tabs->addTab(cad, QStringLiteral("Cadastramento"));

    auto *reg = new QWidget(m_tabs);
    m_filtro = new QLineEdit(reg);
    m_filtro->setObjectName(QStringLiteral("Edit1"));
    auto *limpa = new QPushButton(QStringLiteral("Limpa filtro"), reg);
    limpa->setObjectName(QStringLiteral("SpeedButton3"));
    // The headings fix the column order that filtro must follow when it builds the rows.
    m_model = new RowsModel({QStringLiteral("Nº"), QStringLiteral("Emissão"), QStringLiteral("Matrícula"),
                             QStringLiteral("Nome"), QStringLiteral("Função"), QStringLiteral("Empresa"),
                             QStringLiteral("Obra")},
                            this);
    m_lista = new QTableView(reg);
    m_lista->setObjectName(QStringLiteral("SMDBGrid2"));
    m_lista->setModel(m_model);
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    // Column 3 is Nome, counting from 0.
    grid::apply(m_lista, {.stretchColumn = 3});
    auto *fl = new QHBoxLayout;
    fl->addWidget(new QLabel(QStringLiteral("Busca pelo nome"), reg));
    fl->addWidget(m_filtro, 1);
    fl->addWidget(limpa);
    auto *rl = new QVBoxLayout(reg);
    rl->addLayout(fl);
    rl->addWidget(m_lista, 1);
    m_tabs->addTab(reg, QStringLiteral("Registros"));

    auto *buttons = new QHBoxLayout;
    const std::pair<const char *, const char *> nav[4] = {{"|<", "first"}, {"<", "prior"}, {">", "next"}, {">|", "last"}};
    QPushButton *navButtons[4];
    for (int i = 0; i < 4; ++i) {
        navButtons[i] = new QPushButton(QString::fromLatin1(nav[i].first), this);
        grid::fitSmallButton(navButtons[i]);
        buttons->addWidget(navButtons[i]);
    }
    // The connections below use positions in this table, so a button moved or inserted here needs
    // its index changed there too.
    const std::pair<const char *, const char *> names[6] = {{"Novo", "sButton1"}, {"Gravar", "sButton3"},
                                                            {"Excluir", "sButton4"}, {"Procurar", "sButton5"},
                                                            {"Imprimir", "sButton6"}, {"Fecha", "sButton2"}};
    QPushButton *b[6];
    for (int i = 0; i < 6; ++i) {
        b[i] = new QPushButton(QString::fromUtf8(names[i].first), this);
        b[i]->setObjectName(QString::fromLatin1(names[i].second));
        // The stretch goes in before the last button and pushes Fecha to the far end.
        if (i == 5)
            buttons->addStretch();
        buttons->addWidget(b[i]);
    }
    auto *main = new QVBoxLayout(this);
    main->addWidget(heading);
    main->addWidget(m_tabs, 1);
    main->addLayout(buttons);

    connect(navButtons[0], &QPushButton::clicked, this, &BadgeRegistryWindow::first);
    connect(navButtons[1], &QPushButton::clicked, this, &BadgeRegistryWindow::prior);
    connect(navButtons[2], &QPushButton::clicked, this, &BadgeRegistryWindow::next);
    connect(navButtons[3], &QPushButton::clicked, this, &BadgeRegistryWindow::last);
    connect(b[0], &QPushButton::clicked, this, &BadgeRegistryWindow::novo);
    connect(b[1], &QPushButton::clicked, this, [this] { gravar(); });
    connect(b[2], &QPushButton::clicked, this, &BadgeRegistryWindow::excluir);
    connect(b[3], &QPushButton::clicked, this, &BadgeRegistryWindow::procurar);
    connect(b[4], &QPushButton::clicked, this, &BadgeRegistryWindow::imprimir);
    connect(b[5], &QPushButton::clicked, this, &QWidget::close);
    connect(importa, &QPushButton::clicked, this, &BadgeRegistryWindow::importEmployee);
    connect(semFoto, &QPushButton::clicked, this, &BadgeRegistryWindow::clearPhoto);
    // Saving first gives a new badge its row and number, which the lookup below needs. gravar
    // returns false for a blank new badge as well as for a failed save, and both stop here.
    connect(camera, &QPushButton::clicked, this, [this] {
        // The camera window stores the photo in the badge; read it back after it closes.
        if (!gravar())
            return;
        session().FormChamador = 95;
        // The camera window stores into the data module's current badge row.
        if (dm::DataModule3 *m = dm::DataModule3::current())
            if (dm::Dataset *ds = m->dataset(QStringLiteral("TblCracha")); ds && ds->isOpen())
                ds->locate({QStringLiteral("Numero")}, {m_badge.numero});
        openWindow(QStringLiteral("TForm117"));
        Badge again;
        // Only the photo is taken from the stored row; the other values stay as m_badge has them.
        // If the row cannot be read, the photo already held is kept.
        if (m_registry.load(m_badge.numero, &again))
            m_badge.foto = again.foto;
        toFields();
        verplano();
    });
    connect(m_filtro, &QLineEdit::textChanged, this, &BadgeRegistryWindow::filtro);
    connect(limpa, &QPushButton::clicked, this, [this] {
        m_filtro->clear();
        // clear() emits textChanged only when there was text, so this call reloads the list when
        // the filter was already empty.
        filtro();
    });
    connect(m_lista, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { openListed(i.row()); });
    // Index 1 is Registros, the second tab added. The list is read when that tab is shown, so it
    // takes in badges saved meanwhile.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1)
            filtro();
    });
    helpers::onFieldExit(m_matricula, [this] { employeeEntered(); });
    for (QLineEdit *d : {m_emitida}) {
        // Runs on entering and on leaving the box: a date that does not parse is replaced by
        // today's, a valid one stays.
        auto today = [this] {
            if (!fmt::parseDate(m_emitida->text()).isValid())
                m_emitida->setText(fmt::date(tav::today()));
        };
        helpers::onFieldExit(d, today);
        helpers::onFieldEnter(d, today);
    }
    // The names must match the ones distinctValues accepts, or the drop-down stays empty.
    for (QComboBox *c : {m_funcao, m_empresa, m_obra, m_autorizado}) {
        const QString column = c == m_funcao ? QStringLiteral("Funcao")
                               : c == m_empresa ? QStringLiteral("Empresa")
                               : c == m_obra    ? QStringLiteral("Obra")
                                                : QStringLiteral("Autorizado");
        helpers::onFieldEnter(c, [this, c, column] {
            // Kept aside because clear() also empties the edit text, and adding items to an empty
            // combo selects the first of them.
            const QString typed = c->currentText();
            c->clear();
            c->addItems(m_registry.distinctValues(column));
            c->setCurrentText(typed);
        });
    }
    // Must come last, since it reads and fills the widgets made above. Its gravar finds the number
    // and name boxes still blank and stores nothing.
    last();
}

// The blood type, CPF and RG labels are not part of the badge: they are looked up by employee
// number on each call. A number of 0 shows as blank.
void BadgeRegistryWindow::toFields()
{
    m_numero->setText(m_badge.numero ? QString::number(m_badge.numero) : QString());
    m_emitida->setText(fmt::date(m_badge.emitida));
    m_matricula->setText(m_badge.matricula);
    m_nome->setText(m_badge.nome);
    m_funcao->setCurrentText(m_badge.funcao);
    m_empresa->setCurrentText(m_badge.empresa);
    m_obra->setCurrentText(m_badge.obra);
    m_autorizado->setCurrentText(m_badge.autorizado);
    m_inicio->setText(fmt::date(m_badge.inicio));
    m_exame->setText(fmt::date(m_badge.dataExame));
    m_validade->setText(fmt::date(m_badge.validade));
    m_observacao->setPlainText(m_badge.observacao);
    QImage photo;
    // Bytes that cannot be decoded as an image clear the picture box just as an empty photo does.
    if (!m_badge.foto.isEmpty() && photo.loadFromData(m_badge.foto))
        m_foto->setPixmap(QPixmap::fromImage(photo));
    else
        m_foto->clear();
    const EmployeeFacts f = m_registry.facts(m_badge.matricula);
    m_sangue->setText(f.grupoSangue);
    m_cpf->setText(f.cpf);
    m_rg->setText(f.rg);
    m_exprg->setText(f.expRg);
}

// The badge number and photo have no editable widget and live only in m_badge, so this leaves them
// alone. Call it before changing m_badge from code, or toFields will overwrite what was typed.
void BadgeRegistryWindow::fromFields()
{
    m_badge.emitida = fmt::parseDate(m_emitida->text());
    m_badge.matricula = m_matricula->text().trimmed();
    m_badge.nome = m_nome->text();
    m_badge.funcao = m_funcao->currentText();
    m_badge.empresa = m_empresa->currentText();
    m_badge.obra = m_obra->currentText();
    m_badge.autorizado = m_autorizado->currentText();
    m_badge.inicio = fmt::parseDateOver(m_inicio->text(), m_badge.inicio);
    m_badge.dataExame = fmt::parseDateOver(m_exame->text(), m_badge.dataExame);
    m_badge.validade = fmt::parseDateOver(m_validade->text(), m_badge.validade);
    m_badge.observacao = m_observacao->toPlainText();
}

// Draws from m_badge, not from the widgets, so typed changes appear only after fromFields. The
// backgrounds are those of the session's company, whatever company the badge names.
void BadgeRegistryWindow::verplano()
{
    const CompanyLook look = currentCompanyLook(m_db, session().NomeEmpresaPrincipal);
    const QueuedBadge q = asQueued(m_badge, m_registry.facts(m_badge.matricula));
    m_frente->setPixmap(QPixmap::fromImage(frontCard(q, loadPicture(look.frontPath))));
    m_verso->setPixmap(QPixmap::fromImage(backCard(q, loadPicture(look.backPath), m_symbology)));
}

// Number 0, or a badge that cannot be loaded, gives an empty badge with numero 0, so a later save
// inserts a new row. The former m_badge is discarded here, which is why callers save first.
void BadgeRegistryWindow::showBadge(int numero)
{
    Badge b;
    if (numero && m_registry.load(numero, &b))
        m_badge = b;
    else
        m_badge = Badge{};
    toFields();
    verplano();
}

// The badge on screen is saved before it is replaced. Today's date alone does not count as typed,
// because gravar looks only at the number and name, so leaving the new badge untouched stores no
// row.
void BadgeRegistryWindow::novo()
{
    gravar();
    m_badge = Badge{};
    m_badge.emitida = tav::today();
    toFields();
    verplano();
    m_emitida->setFocus();
}

// False means either nothing to store or a failed save; only the failure shows a message.
bool BadgeRegistryWindow::gravar()
{
    fromFields();
    // Nothing typed into a new badge: nothing to keep.
    if (m_badge.numero == 0 && m_badge.matricula.isEmpty() && m_badge.nome.isEmpty())
        return false;
    QString error;
    if (!m_registry.save(&m_badge, &error)) {
        tav::errorWithDetail(QStringLiteral("O crachá não foi gravado."), error);
        return false;
    }
    // Shown again because a first save has just given the badge its number, and the employee
    // labels depend on the number typed.
    toFields();
    verplano();
    return true;
}

void BadgeRegistryWindow::excluir()
{
    if (m_badge.numero == 0)
        return;
    if (!tav::ask(QStringLiteral("Deseja realmente apagar este crachá de ") + m_badge.matricula + QStringLiteral(" ?")))
        return;
    QString error;
    if (!m_registry.remove(m_badge.numero, &error)) {
        tav::errorWithDetail(QStringLiteral("O crachá não foi excluído."), error);
        return;
    }
    // last() calls gravar while m_badge still has the deleted number, so it runs an UPDATE that
    // matches no row. Setting numero to 0 before this call would make gravar insert the badge
    // again.
    last();
}

// The save comes before the question, so the current edits are stored even when the prompt is
// cancelled or finds nothing.
void BadgeRegistryWindow::procurar()
{
    gravar();
    QString typed;
    if (!Prompt::current().getText(QStringLiteral("Tavelmor"), QStringLiteral("Digite a Matrícula:"), &typed, false))
        return;
    const int n = m_registry.findByMatricula(typed);
    if (!n) {
        tav::info(QStringLiteral("Matrícula não encontrada !!!"));
        return;
    }
    showBadge(n);
    m_tabs->setCurrentIndex(0);
}

// The order matters: refreshQueued copies from the stored badges, so the edits on screen must be
// saved before it. If the refresh fails the message is shown and the print window still opens,
// with the copies as they were.
void BadgeRegistryWindow::imprimir()
{
    gravar();
    QString error;
    if (!refreshQueued(m_db, &error))
        tav::errorWithDetail(QStringLiteral("A lista de impressão não foi atualizada."), error);
    auto *w = new BadgePrintWindow(m_db, this);
    // show() returns at once even for a modal window, so nothing here could delete it afterwards;
    // closing it does.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setModal(true);
    w->show();
}

// Like the other three moves, it saves before reading the numbers, because a save can add a badge
// or change the employee number that orders them. With no badges it shows an empty one.
void BadgeRegistryWindow::first()
{
    gravar();
    const QVector<int> n = m_registry.numbers();
    showBadge(n.isEmpty() ? 0 : n.first());
}

void BadgeRegistryWindow::last()
{
    gravar();
    const QVector<int> n = m_registry.numbers();
    showBadge(n.isEmpty() ? 0 : n.last());
}

// With numbers 7, 3, 9 and badge 3 shown, i is 1 and badge 7 comes up. On badge 7 i is 0 and it
// stays there; a badge not in the list gives -1 and also goes to the first.
void BadgeRegistryWindow::prior()
{
    gravar();
    const QVector<int> n = m_registry.numbers();
    const int i = n.indexOf(m_badge.numero);
    showBadge(i > 0 ? n.at(i - 1) : (n.isEmpty() ? 0 : n.first()));
}

// With numbers 7, 3, 9 and badge 3 shown, i + 1 is 2 and badge 9 comes up. On badge 9, i + 1
// equals the size and it stays there; a badge not in the list goes to the last.
void BadgeRegistryWindow::next()
{
    gravar();
    const QVector<int> n = m_registry.numbers();
    const int i = n.indexOf(m_badge.numero);
    showBadge(i >= 0 && i + 1 < n.size() ? n.at(i + 1) : (n.isEmpty() ? 0 : n.last()));
}

// Reads the form first so that the other boxes survive the toFields at the end. When the employee
// exists, name, photo, function and company are replaced, while a start date already set is kept.
// It saves directly, so a new badge gets its row and number here.
void BadgeRegistryWindow::employeeEntered()
{
    fromFields();
    m_registry.fillFromEmployee(&m_badge, session().NomeEmpresaPrincipal, tav::today());
    // Found or not, the padded number is kept with what the badge holds.
    QString error;
    if (!m_registry.save(&m_badge, &error))
        tav::errorWithDetail(QStringLiteral("O crachá não foi gravado."), error);
    toFields();
    verplano();
}

void BadgeRegistryWindow::importEmployee()
{
    if (!pickers::chooseEmployee(m_db, this))
        return;
    // The picker leaves its choice in the session. Setting the text from code is not leaving the
    // field, so the lookup is called by hand.
    m_matricula->setText(session().MatriculaAtual);
    employeeEntered();
}

// Changes only the badge in memory; the next save writes the empty photo as NULL.
void BadgeRegistryWindow::clearPhoto()
{
    m_badge.foto.clear();
    m_foto->clear();
}

// m_rows and the model are refilled together in the same order, so a row index in the table is
// also an index in m_rows, as openListed needs.
void BadgeRegistryWindow::filtro()
{
    m_rows = m_registry.list(m_filtro->text());
    QVector<QVector<QVariant>> rows;
    int current = -1;
    for (const BadgeRegistry::Row &r : m_rows) {
        if (r.numero == m_badge.numero)
            current = int(rows.size());
        rows.push_back({r.numero, fmt::date(r.emitida), r.matricula, r.nome, r.funcao, r.empresa, r.obra});
    }
    m_model->setRows(std::move(rows));
    // The badge being edited is selected again; when the filter leaves it out, current stays -1
    // and no row is chosen.
    if (current >= 0)
        m_lista->setCurrentIndex(m_model->index(current, 0));
}

// The list may be older than the table: a badge deleted since it was read fails to load, and
// showBadge then shows an empty one.
void BadgeRegistryWindow::openListed(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    gravar();
    showBadge(m_rows.at(row).numero);
    m_tabs->setCurrentIndex(0);
}

// Stores the last edits; the close goes ahead whatever gravar returns.
void BadgeRegistryWindow::closeEvent(QCloseEvent *e)
{
    gravar();
    QWidget::closeEvent(e);
}

} // namespace tav::badges
