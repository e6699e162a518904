/*
 * Builds two dialogs over the queries and reports of CalibrationLists. The record dialog queries
 * as soon as it is built and again after each change of a date or box: afericao() stores both row
 * sets in members and shows them in the two grids, and imprime() prints those stored rows without
 * asking the database again. The lists dialog shows no rows: imprimir() reads its boxes and dates,
 * runs one query and opens the preview. In both, the check boxes act as exclusive choices that may
 * also all be off, and then nothing is printed.
 */
#include "maintenance/tests/CalibrationWindows.h"

#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "shell/formats/FieldRules.h"
#include "shell/reporting/ReportHeader.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {
using namespace maintenance;

namespace {
QTableView *makeGrid(RowsModel *model, QWidget *parent)
{
    auto *g = new QTableView(parent);
    g->setModel(model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid::apply(g, {.stretchColumn = 1});
    g->verticalHeader()->hide();
    return g;
}

// Cells go in the order of the six headings given to both models in the record window's
// constructor; a column moved in one place must move in the other. An invalid date, such as the
// Data of an open row, is passed as an empty QVariant.
void fill(RowsModel *m, const QVector<CalibrationRow> &rows)
{
    QVector<QVector<QVariant>> cells;
    for (const CalibrationRow &r : rows)
        cells.push_back({r.codigo, r.nome, r.patrimonio, r.data.isValid() ? QVariant(r.data) : QVariant(),
                         r.dataPrevista.isValid() ? QVariant(r.dataPrevista) : QVariant(), r.reponsavel});
    m->setRows(cells);
}
} // namespace

// Builds the widgets, then wires the signals, then runs the first refresh. afericao() reads the
// boxes and dates and fills both models, so it can be called only once all of them exist.
CalibrationRecordWindow::CalibrationRecordWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TForm76"));
    setWindowTitle(QStringLiteral("Registro de testes e aferições"));
    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *periodo = new QGroupBox(QStringLiteral("Período"), this);
    auto *pl = new QHBoxLayout(periodo);
    m_inicio = new QDateEdit(tav::today(), periodo);
    m_inicio->setObjectName(QStringLiteral("edInicio"));
    // With Prevista ticked below, the first view is what is planned between today and 30 days on.
    m_fim = new QDateEdit(tav::today().addDays(30), periodo);
    m_fim->setObjectName(QStringLiteral("edFim"));
    for (QDateEdit *d : {m_inicio, m_fim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    pl->addWidget(m_inicio);
    pl->addWidget(new QLabel(QStringLiteral("a"), periodo));
    pl->addWidget(m_fim);
    top->addWidget(periodo);
    m_realizada = new QCheckBox(QStringLiteral("Realizada"), this);
    m_prevista = new QCheckBox(QStringLiteral("Prevista"), this);
    m_prevista->setChecked(true);
    m_todo = new QCheckBox(QStringLiteral("Todo o período"), this);
    top->addWidget(m_realizada);
    top->addWidget(m_prevista);
    top->addWidget(m_todo);
    top->addStretch();
    main->addLayout(top);

    auto *tabs = new QTabWidget(this);
    m_mTestes = new RowsModel({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Patrimônio"),
                               QStringLiteral("Últ Teste"), QStringLiteral("Próx Teste"), QStringLiteral("Responsável")},
                              this);
    m_mAfericoes = new RowsModel({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Patrimônio"),
                                  QStringLiteral("Últ Aferição"), QStringLiteral("Próx Aferição"),
                                  QStringLiteral("Responsável")},
                                 this);
    tabs->addTab(makeGrid(m_mTestes, tabs), QStringLiteral("Testes"));
    tabs->addTab(makeGrid(m_mAfericoes, tabs), QStringLiteral("Aferições"));
    main->addWidget(tabs, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *pt = new QPushButton(QStringLiteral("Imprime testes"), this);
    auto *pa = new QPushButton(QStringLiteral("Imprime aferições"), this);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    buttons->addWidget(pt);
    buttons->addWidget(pa);
    buttons->addWidget(fecha);
    main->addLayout(buttons);
    resize(900, 560);

    connect(m_inicio, &QDateEdit::editingFinished, this, &CalibrationRecordWindow::afericao);
    connect(m_fim, &QDateEdit::editingFinished, this, &CalibrationRecordWindow::afericao);
    // clicked is not emitted by setChecked(), so clearing the other box here does not start its
    // handler and a second refresh. The other box is cleared before afericao(), which would
    // otherwise find both ticked. A second click on a ticked box leaves both off, and the grids
    // are emptied.
    connect(m_realizada, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_prevista->setChecked(false);
        afericao();
    });
    connect(m_prevista, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_realizada->setChecked(false);
        afericao();
    });
    connect(m_todo, &QCheckBox::clicked, this, [this](bool on) {
        m_inicio->setEnabled(!on);
        m_fim->setEnabled(!on);
        afericao();
    });
    connect(pt, &QPushButton::clicked, this, [this] { imprime(CalibrationKind::Teste); });
    connect(pa, &QPushButton::clicked, this, [this] { imprime(CalibrationKind::Afericao); });
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
    afericao();
    m_inicio->setFocus();
}

// Reloads both lists, whichever tab is in front, so either print button has rows that match the
// boxes and dates.
void CalibrationRecordWindow::afericao()
{
    const bool todo = m_todo->isChecked();
    // An end before the start is moved up to it: 10/05 to 01/05 becomes the one day 10/05.
    // setDate() does not emit editingFinished, so this does not call the refresh again. With the
    // whole period ticked the dates do not count and are left alone.
    if (!todo && m_inicio->date() > m_fim->date())
        m_fim->setDate(m_inicio->date());
    // Cleared first, so that with neither box ticked the grids go blank instead of keeping the
    // last result.
    m_testes.clear();
    m_afericoes.clear();
    if (m_realizada->isChecked() || m_prevista->isChecked()) {
        // Realizada is looked at first here and in imprime(), so both choose the same date even if
        // both boxes were set from code.
        const RecordDate by = m_realizada->isChecked() ? RecordDate::Realizada : RecordDate::Prevista;
        m_testes = calibrationRecord(m_db, CalibrationKind::Teste, by, todo, m_inicio->date(), m_fim->date());
        m_afericoes = calibrationRecord(m_db, CalibrationKind::Afericao, by, todo, m_inicio->date(), m_fim->date());
    }
    fill(m_mTestes, m_testes);
    fill(m_mAfericoes, m_afericoes);
}

void CalibrationRecordWindow::imprime(CalibrationKind kind)
{
    const QVector<CalibrationRow> &rows = kind == CalibrationKind::Teste ? m_testes : m_afericoes;
    if (rows.isEmpty() || (!m_realizada->isChecked() && !m_prevista->isChecked()))
        return;
    const QString periodo = m_todo->isChecked() ? QStringLiteral("Período: Todos")
                                                : QStringLiteral("Período: ") + m_inicio->text()
                                                      + QStringLiteral(" a ") + m_fim->text();
    const RecordDate by = m_realizada->isChecked() ? RecordDate::Realizada : RecordDate::Prevista;
    report::Report r = calibrationRecordReport(kind, by, rows, periodo);
    const bool t = kind == CalibrationKind::Teste;
    const reporting::ReportKey key{76, t ? QStringLiteral("RelTestes") : QStringLiteral("RelAfere"),
                             t ? QStringLiteral("REGISTRO DE TESTES") : QStringLiteral("REGISTRO DE AFERIÇÕES")};
    reporting::previewRelatorio(m_db, session(), key, std::move(r), this, reporting::FonteLogo::Empresa);
}

// Nothing is queried while this window is built; the choices are read when Imprimir is pressed. It
// opens on tools and Vencidos.
CalibrationListsWindow::CalibrationListsWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TForm77"));
    setWindowTitle(QStringLiteral("Testes e aferições"));
    auto *main = new QVBoxLayout(this);
    auto *kinds = new QGroupBox(this);
    auto *kl = new QVBoxLayout(kinds);
    m_ferr = new QCheckBox(QStringLiteral("Aferição de ferramentas"), kinds);
    m_ferr->setChecked(true);
    m_epi = new QCheckBox(QStringLiteral("Teste em equipamento de proteção"), kinds);
    kl->addWidget(m_ferr);
    kl->addWidget(m_epi);
    main->addWidget(kinds);
    auto *lists = new QGroupBox(this);
    auto *ll = new QHBoxLayout(lists);
    const QStringList names = {QStringLiteral("Realizados"), QStringLiteral("Programados"), QStringLiteral("Vencidos")};
    // The index of a box is later cast to CalibrationList, so these names must stay in the order
    // of that enum: 0 Realizados, 1 Programados, 2 Vencidos.
    for (int i = 0; i < 3; ++i) {
        m_listas[i] = new QCheckBox(names[i], lists);
        ll->addWidget(m_listas[i]);
    }
    m_listas[2]->setChecked(true);
    main->addWidget(lists);
    auto *periodo = new QGroupBox(QStringLiteral("Período"), this);
    auto *pl = new QHBoxLayout(periodo);
    m_inicio = new QLineEdit(periodo);
    m_inicio->setObjectName(QStringLiteral("edInicio"));
    m_fim = new QLineEdit(periodo);
    m_fim->setObjectName(QStringLiteral("edFim"));
    // Disabled at first because Vencidos, the list ticked above, takes no period.
    for (QLineEdit *e : {m_inicio, m_fim}) {
        e->setInputMask(QStringLiteral("00/00/0000;_"));
        e->setEnabled(false);
    }
    pl->addWidget(m_inicio);
    pl->addWidget(new QLabel(QStringLiteral("a"), periodo));
    pl->addWidget(m_fim);
    main->addWidget(periodo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    buttons->addWidget(imprimir);
    buttons->addWidget(fecha);
    main->addLayout(buttons);

    connect(m_ferr, &QCheckBox::clicked, this, [this](bool on) { if (on) m_epi->setChecked(false); });
    connect(m_epi, &QCheckBox::clicked, this, [this](bool on) { if (on) m_ferr->setChecked(false); });
    // Ticking one list unticks the other two; setChecked() emits no clicked, so their handlers
    // stay quiet.
    for (int i = 0; i < 3; ++i)
        connect(m_listas[i], &QCheckBox::clicked, this, [this, i](bool on) {
            if (on)
                for (int j = 0; j < 3; ++j)
                    if (j != i)
                        m_listas[j]->setChecked(false);
            // Only a ticked Realizados or Programados opens the dates: ticking box 1 gives true,
            // unticking it gives false, and box 2 gives false either way.
            const bool dates = on && i != 2;
            m_inicio->setEnabled(dates);
            m_fim->setEnabled(dates);
        });
    connect(imprimir, &QPushButton::clicked, this, &CalibrationListsWindow::imprimir);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
}

// Settles the kind, the list and the dates before it queries and opens the preview. With no kind
// or no list ticked it returns silently, while a bad date shows an error.
void CalibrationListsWindow::imprimir()
{
    if (!m_ferr->isChecked() && !m_epi->isChecked())
        return;
    int which = -1;
    for (int i = 0; i < 3; ++i)
        if (m_listas[i]->isChecked())
            which = i;
    if (which < 0)
        return;
    const CalibrationKind kind = m_ferr->isChecked() ? CalibrationKind::Afericao : CalibrationKind::Teste;
    const CalibrationList list = CalibrationList(which);
    QDate ini, fim;
    // Vencidos is measured against today, so ini and fim stay null for it and the fields are not
    // checked.
    if (list != CalibrationList::Vencidos) {
        // Both ends of the period are needed: an empty one is refused like a slip.
        for (QLineEdit *e : {m_inicio, m_fim}) {
            // The start is read before the end, and the first bad field stops the print, so one
            // error is shown at a time.
            const fieldrules::DateRead d = fieldrules::readDate(e->text());
            if (!d.ok || d.date.isNull()) {
                error(fieldrules::invalidDateMessage(e->text()));
                return;
            }
            (e == m_inicio ? ini : fim) = d.date;
        }
    }
    const auto rows = calibrationList(m_db, kind, list, ini, fim, tav::today());
    const QString periodo = QStringLiteral("Período: ") + m_inicio->text() + QStringLiteral(" a ") + m_fim->text();
    const ListReportKey k = calibrationListKey(kind, list);
    reporting::previewRelatorio(m_db, session(), {77, k.nome, k.titulo}, calibrationListReport(kind, list, rows, periodo),
                                this, reporting::FonteLogo::Empresa);
}

} // namespace tav
