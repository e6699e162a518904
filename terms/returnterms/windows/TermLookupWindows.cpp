/*
 * Runs two read-only searches over issued terms and opens the reprint windows from their results.
 * The first dialog looks up a term number or a receipt and shows six fixed rows, one issued and
 * one returned for each kind; the second lists all registered terms of one employee in six tables.
 * Both hand a reprint to their opener, which by default calls openTermReprint. That function and
 * moveCurrentEmployee tie the dialogs to the rest of the program, because the chosen employee
 * travels through session().MatriculaAtual and the data module's employee table.
 */
#include "terms/returnterms/windows/TermLookupWindows.h"
#include "terms/returnterms/windows/ReturnTermOptions.h"
#include "terms/returnterms/windows/WindowGuard.h"
#include "terms/windows/TermWidgets.h"

#include "data/module/DataModule3.h"
#include "data/pickers/Pickers.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "shell/session/Session.h"
#include "terms/core/TermData.h"
#include "terms/returnterms/windows/ReturnReprintWindow.h"
#include "terms/windows/TermReprintWindow.h"
#include "terms/windows/TermWidgets.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace tav::terms {

// The session is changed first and stays changed even when the result is false. Without a data
// module there is no table to move, which counts as success; a missing table, one that cannot be
// opened or an unknown number gives false.
bool moveCurrentEmployee(const QString &matricula)
{
    session().MatriculaAtual = matricula;
    dm::DataModule3 *m = dm::DataModule3::current();
    if (!m)
        return true;
    dm::Dataset *ds = m->dataset(QStringLiteral("TblEmpregados"));
    if (!ds)
        return false;
    // Opened on demand, since locate needs an open table.
    if (!ds->isOpen() && !ds->open())
        return false;
    return ds->locate({QStringLiteral("Matricula")}, {matricula});
}

void openTermReprint(QSqlDatabase db, bool devolucao, const QString &matricula, QWidget *parent)
{
    // The reprints take their employee from the current one, moved here; without a
    // number they open on the employee that was current before.
    CurrentEmployee current;
    if (!matricula.isEmpty()) {
        moveCurrentEmployee(matricula);
        // Captures a copy, so the function stays valid whatever happens to the caller's string.
        current = [matricula] { return matricula; };
    }
    if (devolucao) {
        ReturnReprintWindow w(db, parent, current);
        // exec returns only when the window is closed, so a local object is enough.
        w.exec();
    } else {
        TermReprintWindow w(db, parent, current);
        w.exec();
    }
}

// ---- TForm78 -----------------------------------------------------------------------

TermLookupWindow::TermLookupWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db), m_lookup(db)
{
    auto *root = bannerFrame(this, QStringLiteral("TForm78"), QStringLiteral("Consulta termos emitidos"),
                             QStringLiteral("CONSULTA TERMOS EMITIDOS"));
    opener = [this](bool d, const QString &m) { openTermReprint(m_db, d, m, this); };
    auto *form = new QHBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("Nº do termo"), this));
    m_numero = new QLineEdit(this);
    m_numero->setObjectName(QStringLiteral("Edit1"));
    // Entering either field wipes the result, so Tab must not land on one by accident; only a
    // click or setFocus enters them.
    m_numero->setFocusPolicy(Qt::ClickFocus);
    form->addWidget(m_numero);
    form->addSpacing(20);
    form->addWidget(new QLabel(QStringLiteral("Nº recibo"), this));
    m_recibo = new QLineEdit(this);
    m_recibo->setObjectName(QStringLiteral("Edit2"));
    m_recibo->setMaxLength(10);
    m_recibo->setFocusPolicy(Qt::ClickFocus);
    form->addWidget(m_recibo);
    form->addStretch(1);
    root->addLayout(form);
    // The filter sees FocusIn, for which QLineEdit has no signal; leaving a field is handled by
    // editingFinished below.
    m_numero->installEventFilter(this);
    m_recibo->installEventFilter(this);
    connect(m_numero, &QLineEdit::editingFinished, this, &TermLookupWindow::filtrar);
    connect(m_recibo, &QLineEdit::editingFinished, this, &TermLookupWindow::filtrar2);

    auto *grid = new QGridLayout;
    const QString heads[4] = {QStringLiteral("Data"), QStringLiteral("Matrícula"), QStringLiteral("Empregado"),
                              QStringLiteral("Termo")};
    for (int c = 0; c < 4; ++c) {
        auto *h = new QLabel(heads[c], this);
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
        grid->addWidget(h, 0, c + 1);
    }
    const QString sections[3] = {QStringLiteral("Ferramenta"), QStringLiteral("EPI"), QStringLiteral("Itens diversos")};
    const QString captions[6] = {QStringLiteral("EMITIDA.........."), QStringLiteral("DEVOLVIDA....."),
                                 QStringLiteral("EMITIDA.........."), QStringLiteral("DEVOLVIDO....."),
                                 QStringLiteral("EMITIDA.........."), QStringLiteral("DEVOLVIDO.....")};
    int line = 1;
    for (int r = 0; r < 6; ++r) {
        if (r % 2 == 0) {
            auto *s = new QLabel(sections[r / 2], this);
            QFont f = s->font();
            f.setBold(true);
            s->setFont(f);
            grid->addWidget(s, line++, 0, 1, 7);
        }
        grid->addWidget(new QLabel(captions[r], this), line, 0);
        for (int c = 0; c < 4; ++c) {
            m_cells[r][c] = new QLabel(this);
            m_cells[r][c]->setFrameShape(QFrame::StyledPanel);
            m_cells[r][c]->setMinimumWidth(c == 2 ? 240 : 80);
            // Column 0 is taken by the caption, so cell c sits in column c + 1, with the photo and
            // reprint buttons in columns 5 and 6.
            grid->addWidget(m_cells[r][c], line, c + 1);
        }
        auto *photo = new QToolButton(this);
        photo->setText(QStringLiteral("Foto"));
        photo->setObjectName(QStringLiteral("Foto%1").arg(r));
        connect(photo, &QToolButton::clicked, this, [this, r] { foto(r); });
        grid->addWidget(photo, line, 5);
        auto *print = new QToolButton(this);
        print->setText(QStringLiteral("Termo"));
        print->setToolTip(QStringLiteral("Reimpressão do termo"));
        print->setObjectName(QStringLiteral("Reimprime%1").arg(r));
        connect(print, &QToolButton::clicked, this, [this, r] { reimprime(r); });
        grid->addWidget(print, line, 6);
        ++line;
    }
    // Column 3 holds cell 2, the employee's name, which gets the spare width.
    grid->setColumnStretch(3, 1);
    root->addLayout(grid);

    m_photoPanel = new QGroupBox(QStringLiteral("Foto"), this);
    auto *pl = new QHBoxLayout(m_photoPanel);
    m_photo = new QLabel(m_photoPanel);
    m_photo->setFixedSize(96, 108);
    pl->addWidget(m_photo);
    auto *closePhoto = new QPushButton(QStringLiteral("Fechar"), m_photoPanel);
    connect(closePhoto, &QPushButton::clicked, m_photoPanel, &QWidget::hide);
    pl->addWidget(closePhoto);
    pl->addStretch(1);
    m_photoPanel->hide();
    root->addWidget(m_photoPanel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *nova = new QPushButton(QStringLiteral("Nova consulta"), this);
    nova->setObjectName(QStringLiteral("sButton1"));
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton2"));
    for (QPushButton *b : {nova, fecha}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Clearing comes first: if focus then leaves the receipt field, filtrar2 finds it empty and
    // searches nothing. The explicit call is also needed when the number field already has the
    // focus, as no FocusIn follows then.
    connect(nova, &QPushButton::clicked, this, [this] {
        limpa();
        m_numero->setFocus();
    });
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    root->addLayout(buttons);
    // Six blank rows, so rows() has its full size before the first search.
    m_rows.resize(6);
}

void TermLookupWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The window opens on the result for term number 1. setText does not emit editingFinished, so
    // the search is called directly.
    if (m_firstShow.once()) {
        m_numero->setText(QStringLiteral("1"));
        filtrar();
    }
}

bool TermLookupWindow::eventFilter(QObject *o, QEvent *e)
{
    if ((o == m_numero || o == m_recibo) && e->type() == QEvent::FocusIn)
        limpa();
    // The event is passed on, so the field still handles its own focus.
    return QDialog::eventFilter(o, e);
}

// Empties both fields and all six rows. The blockers keep the fields from sending signals while
// they are cleared.
void TermLookupWindow::limpa()
{
    const QSignalBlocker a(m_numero), b(m_recibo);
    m_numero->clear();
    m_recibo->clear();
    showRows(QVector<LookupRow>(6));
}

// Keeps the rows for foto and reimprime, which get only a row index, and fills the labels from
// them.
void TermLookupWindow::showRows(const QVector<LookupRow> &rows)
{
    m_rows = rows;
    for (int r = 0; r < 6; ++r) {
        // value() gives a blank row when the list is shorter than six, for example after a failed
        // search. The const reference keeps that temporary alive to the end of the pass.
        const LookupRow &l = rows.value(r);
        const QString texts[4] = {l.data, l.matricula, l.empregado, l.termo};
        for (int c = 0; c < 4; ++c)
            m_cells[r][c]->setText(texts[c]);
    }
}

void TermLookupWindow::filtrar()
{
    QVector<LookupRow> rows;
    QString error;
    const bool ok = m_lookup.filtrar(TermLookup::numeroDigitado(m_numero->text()), &rows, &error);
    // Shown before the error check, so the previous result is gone by the time the message
    // appears.
    showRows(rows);
    if (!ok)
        tav::error(error);
}

void TermLookupWindow::filtrar2()
{
    // Merely passing through the empty receipt field must not replace the rows on screen.
    if (m_recibo->text().isEmpty())
        return;
    QVector<LookupRow> rows;
    QString error;
    const bool ok = m_lookup.filtrar2(m_recibo->text(), &rows, &error);
    showRows(rows);
    if (!ok)
        tav::error(error);
}

// Does nothing on a row without an employee. Otherwise it also makes that employee the current
// one, so looking at a photo changes the session too.
void TermLookupWindow::foto(int row)
{
    const QString m = m_rows.value(row).matricula;
    if (m.isEmpty())
        return;
    moveCurrentEmployee(m);
    showPhoto(m_photo, TermData(m_db).photo(m), true);
    m_photo->show();
    m_photoPanel->show();
}

// The type comes from the row itself and not from its position. Only type and employee are handed
// over, not the term number.
void TermLookupWindow::reimprime(int row)
{
    const LookupRow &r = m_rows.value(row);
    if (r.matricula.isEmpty())
        return;
    opener(r.devolucao, r.matricula);
}

// ---- TForm122 ----------------------------------------------------------------------

namespace {
// Kind for each table column, in the order that list() maps back to an index.
const Kind kColumns[3] = {Kind::Tools, Kind::Epi, Kind::Misc};
// Stands for "no employee"; it is also what padding an empty field to eight digits gives.
const QString kZero = QStringLiteral("00000000");
} // namespace

EmployeeTermsWindow::EmployeeTermsWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db), m_lookup(db)
{
    auto *root = bannerFrame(this, QStringLiteral("TForm122"), QStringLiteral("Consulta termos emitidos da matrícula"),
                             QStringLiteral("CONSULTA TERMOS EMITIDOS PARA A MATRÍCULA"));
    opener = [this](bool d, const QString &m) { openTermReprint(m_db, d, m, this); };
    auto *top = new QHBoxLayout;
    auto *hint = new QLabel(QStringLiteral("Digite a Matrícula\npara poder localizar na tabela"), this);
    top->addWidget(hint);
    m_matricula = new QLineEdit(this);
    m_matricula->setObjectName(QStringLiteral("MaskEdit1"));
    m_matricula->setMaxLength(8);
    m_matricula->setMaximumWidth(110);
    top->addWidget(m_matricula);
    auto *pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("SpeedButton1"));
    pick->setText(QStringLiteral("..."));
    pick->setToolTip(QStringLiteral("Consulta de empregados"));
    top->addWidget(pick);
    m_nome = new QLabel(this);
    m_nome->setObjectName(QStringLiteral("DBText1"));
    top->addWidget(m_nome, 1);
    m_foto = new QLabel(this);
    m_foto->setObjectName(QStringLiteral("DBImage1"));
    m_foto->setFixedSize(64, 72);
    top->addWidget(m_foto);
    root->addLayout(top);
    connect(m_matricula, &QLineEdit::editingFinished, this, &EmployeeTermsWindow::saiMatricula);
    connect(pick, &QToolButton::clicked, this, &EmployeeTermsWindow::picker);

    auto *grid = new QGridLayout;
    const QString heads[3] = {QStringLiteral("Ferramenta"), QStringLiteral("EPI"), QStringLiteral("Itens diversos")};
    for (int c = 0; c < 3; ++c) {
        auto *h = new QLabel(heads[c], this);
        h->setAlignment(Qt::AlignCenter);
        grid->addWidget(h, 0, c);
    }
    const QString bands[2] = {QStringLiteral("*** ENTREGAS ***"), QStringLiteral("*** DEVOLUÇÕES ***")};
    for (int d = 0; d < 2; ++d) {
        auto *b = new QLabel(bands[d], this);
        b->setAlignment(Qt::AlignCenter);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        grid->addWidget(b, 1 + d * 2, 0, 1, 3);
        for (int c = 0; c < 3; ++c) {
            QStandardItemModel *&m = m_lists[d * 3 + c];
            m = new QStandardItemModel(this);
            m->setHorizontalHeaderLabels({QStringLiteral("Numero"), QStringLiteral("Data")});
            auto *v = new QTableView(this);
            v->setObjectName(QStringLiteral("DBGrid%1").arg(d * 3 + c + 1));
            v->setModel(m);
            // Here grid is the namespace, although a local variable has the same name: a name
            // before :: is looked up only among namespaces and types.
            grid::apply(v, {.stretchColumn = 1});
            v->setEditTriggers(QAbstractItemView::NoEditTriggers);
            v->verticalHeader()->hide();
            grid->addWidget(v, 2 + d * 2, c);
        }
    }
    root->addLayout(grid, 1);
    auto *resp = namedButton(QStringLiteral("Termo de responsabilidade"), QStringLiteral("sButton1"), this);
    auto *dev = namedButton(QStringLiteral("Termo de devolução"), QStringLiteral("sButton2"), this);
    auto *nova = namedButton(QStringLiteral("Nova consulta"), QStringLiteral("sButton3"), this);
    auto *fecha = namedButton(QStringLiteral("Fecha"), QStringLiteral("sButton4"), this);
    auto *buttons = plainButtonRow({resp, dev, nova, fecha});
    connect(resp, &QPushButton::clicked, this, [this] { reimprime(false); });
    connect(dev, &QPushButton::clicked, this, [this] { reimprime(true); });
    connect(nova, &QPushButton::clicked, this, [this] {
        novaConsulta();
        m_matricula->setFocus();
    });
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    root->addLayout(buttons);
    resize(760, 520);
}

// Same index as in the constructor; EPI returns give 3 + 1 = 4.
QStandardItemModel *EmployeeTermsWindow::list(Kind kind, bool devolucao) const
{
    const int c = kind == Kind::Tools ? 0 : kind == Kind::Epi ? 1 : 2;
    return m_lists[(devolucao ? 3 : 0) + c];
}

void EmployeeTermsWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_firstShow.once())
        novaConsulta();
}

// Resets the field and the session to "00000000" but leaves the data module's employee where it
// was, which is what a reprint without a number falls back on.
void EmployeeTermsWindow::novaConsulta()
{
    m_nome->hide();
    showPhoto(m_foto, {}, false);
    session().MatriculaAtual = kZero;
    const QSignalBlocker b(m_matricula);
    m_matricula->setText(kZero);
}

// An unknown number brings no message: field and session go back to "00000000", while name and
// photo stay hidden. The lists are reloaded in both cases.
void EmployeeTermsWindow::saiMatricula()
{
    m_nome->hide();
    showPhoto(m_foto, {}, false);
    const QString padded = m_matricula->text().rightJustified(8, QLatin1Char('0'));
    TermData data(m_db);
    const TermEmployee e = data.employee(padded);
    if (e.found) {
        session().MatriculaAtual = e.matricula;
        m_matricula->setText(e.matricula);
        m_nome->setText(e.nome);
        m_nome->show();
        showPhoto(m_foto, data.photo(e.matricula), true);
        moveCurrentEmployee(e.matricula);
    } else {
        session().MatriculaAtual = kZero;
        m_matricula->setText(kZero);
    }
    // Comes last because filtro reads the number from the field, which has just been set to its
    // final value.
    filtro();
}

// Runs one query per table, six in all. The columns are number then date, the reverse of the
// grouping window's lists.
void EmployeeTermsWindow::filtro()
{
    for (int d = 0; d < 2; ++d)
        for (int c = 0; c < 3; ++c) {
            QStandardItemModel *m = m_lists[d * 3 + c];
            m->removeRows(0, m->rowCount());
            for (const RegisterEntry &r :
                 m_lookup.registros(kColumns[c], d ? QStringLiteral("D") : QStringLiteral("R"), m_matricula->text())) {
                auto *n = new QStandardItem;
                n->setData(r.numero, Qt::DisplayRole);
                auto *dt = new QStandardItem;
                dt->setData(r.data, Qt::DisplayRole);
                m->appendRow({n, dt});
            }
            // The tables are not kept as members, so each is found by the object name given in the
            // constructor; the two formulas must stay alike.
            if (auto *v = findChild<QTableView *>(QStringLiteral("DBGrid%1").arg(d * 3 + c + 1)))
                grid::refit(v);
        }
}

void EmployeeTermsWindow::picker()
{
    if (pickers::chooseEmployee(m_db, this)) {
        m_matricula->setText(session().MatriculaAtual);
        // Setting the text does not emit editingFinished, so the employee is loaded explicitly.
        saiMatricula();
    }
}

void EmployeeTermsWindow::reimprime(bool devolucao)
{
    const QString m = m_matricula->text();
    if (m.isEmpty())
        return;
    // "00000000": the reprint opens on the employee that was current before.
    const bool known = TermData(m_db).employee(m).found;
    // An empty string makes openTermReprint leave the current employee alone.
    opener(devolucao, known ? m : QString());
}

// Both search fields are wired to editingFinished and are deleted only after this body, in the
// base destructor.
TermLookupWindow::~TermLookupWindow()
{
    // A field losing its focus while the window goes must not call back into it.
    disconnectChildren(this);
}

// Here the guarded handler is saiMatricula, which would query the database and write to labels and
// models.
EmployeeTermsWindow::~EmployeeTermsWindow()
{
    // A field losing its focus while the window goes must not call back into it.
    disconnectChildren(this);
}

} // namespace tav::terms
