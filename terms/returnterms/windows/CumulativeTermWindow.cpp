/*
 * Lets the user print the cumulative term of one employee, or of everyone in a period, for the
 * kind of item given to the constructor. The table of kinds supplies the captions, title and
 * header data, so the code has few branches on the kind. Leaving the registration field pads the
 * number, looks up the employee and refreshes the count. Each issue button gathers its lines
 * through m_term and passes them to a common print step, which builds the report, settles its
 * header and opens the preview. The individual tab uses the first two dates and the collective tab
 * the last two.
 */
#include "terms/returnterms/windows/CumulativeTermWindow.h"
#include "terms/returnterms/windows/WindowGuard.h"

#include "data/pickers/Pickers.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/session/Session.h"
#include "shell/settings/ZodiSettings.h"
#include "terms/returnterms/windows/TermLookupWindows.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace tav::terms {

// The title is settled once, here: a kind without a title key keeps the designed one, and the
// others take theirs from the settings file. A title changed in the settings afterwards shows only
// in a newly built window.
CumulativeTermWindow::CumulativeTermWindow(QSqlDatabase db, Kind kind, QWidget *parent, QString settingsPath)
    : QDialog(parent), m_db(db), m_kind(kind), m_term(db)
{
    const CumulativeKind &k = cumulativeKind(kind);
    setObjectName(k.window);
    setWindowTitle(k.caption);
    m_title = k.designedTitle;
    if (!k.titleKey.isEmpty()) {
        // The tools and misc windows write the blank titles back and take their kind's.
        if (settingsPath.isEmpty())
            settingsPath = zodi::defaultPath();
        // The loop doesn't stop at the matching key, because the keys after it would then not be
        // read and their blank titles not written back.
        for (const QString &key : zodi::termTitleKeys()) {
            const QString t = zodi::termTitle(key, settingsPath);
            if (key == k.titleKey)
                m_title = t;
        }
    }
    auto *root = new QVBoxLayout(this);
    auto *empRow = new QHBoxLayout;
    empRow->addWidget(new QLabel(QStringLiteral("Matrícula do funcionário"), this));
    m_matricula = new QLineEdit(this);
    m_matricula->setObjectName(QStringLiteral("Edit1"));
    // The limit equals the padding width used below. Padding lengthens a short number but doesn't
    // cut a long one, so longer input would reach the queries unpadded.
    m_matricula->setMaxLength(8);
    m_matricula->setMaximumWidth(110);
    empRow->addWidget(m_matricula);
    auto *pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("SpeedButton1"));
    pick->setText(QStringLiteral("..."));
    pick->setToolTip(QStringLiteral("Consulta de empregados"));
    empRow->addWidget(pick);
    m_nome = new QLabel(this);
    m_nome->setObjectName(QStringLiteral("Label3"));
    QFont nf = m_nome->font();
    nf.setBold(true);
    m_nome->setFont(nf);
    empRow->addWidget(m_nome, 1);
    m_foto = new QLabel(this);
    m_foto->setObjectName(QStringLiteral("DBImage1"));
    m_foto->setFixedSize(64, 72);
    m_foto->hide();
    empRow->addWidget(m_foto);
    root->addLayout(empRow);
    connect(m_matricula, &QLineEdit::editingFinished, this, &CumulativeTermWindow::saiMatricula);
    connect(pick, &QToolButton::clicked, this, &CumulativeTermWindow::picker);
    auto *countRow = new QHBoxLayout;
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("Label5"));
    countRow->addWidget(m_count);
    countRow->addWidget(new QLabel(k.countCaption, this));
    countRow->addStretch(1);
    root->addLayout(countRow);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    for (int p = 0; p < 2; ++p) {
        // Created without a parent because addTab below hands it to the tab widget, which then
        // owns it.
        auto *page = new QWidget;
        auto *pl = new QVBoxLayout(page);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Período da entrega"), page));
        if (p == 0) {
            m_period = new QCheckBox(page);
            m_period->setObjectName(QStringLiteral("CheckBox6"));
            row->addWidget(m_period);
        }
        for (int i = 0; i < 2; ++i) {
            // A reference to the array slot, so the new editor is stored in m_dates itself. With p
            // = 1 and i = 0 the slot is 2 and the object name DateEdit3: names run one ahead of
            // the indexes.
            QDateEdit *&d = m_dates[p * 2 + i];
            d = new QDateEdit(page);
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            d->setDate(tav::today());
            d->setObjectName(QStringLiteral("DateEdit%1").arg(p * 2 + i + 1));
            if (i == 1)
                row->addWidget(new QLabel(QStringLiteral("a"), page));
            row->addWidget(d);
            // Matches the period box, which starts unchecked; its toggled handler enables both
            // dates later.
            if (p == 0)
                d->setEnabled(false);
            if (p == 0 || kind == Kind::Epi)
                connect(d, &QDateEdit::editingFinished, this, &CumulativeTermWindow::contagem);
        }
        row->addStretch(1);
        pl->addLayout(row);
        auto *issueButton = new QPushButton(p == 0 ? QStringLiteral("Emitir termo do empregado")
                                            : QStringLiteral("Emitir termo geral do período"),
                                     page);
        issueButton->setObjectName(p == 0 ? QStringLiteral("sButton1") : QStringLiteral("sButton2"));
        connect(issueButton, &QPushButton::clicked, this,
                p == 0 ? &CumulativeTermWindow::termoIndividual : &CumulativeTermWindow::termoColetivo);
        pl->addWidget(issueButton);
        pl->addStretch(1);
        m_pages->addTab(page, p == 0 ? QStringLiteral("Individual") : QStringLiteral("Coletivo"));
    }
    // Ticking or clearing the box switches between a date range and the whole history, so the
    // count has to be taken again at once.
    connect(m_period, &QCheckBox::toggled, this, [this](bool on) {
        m_dates[0]->setEnabled(on);
        m_dates[1]->setEnabled(on);
        contagem();
    });
    root->addWidget(m_pages);
    m_hidden = new HiddenFieldsBox(this, true);
    root->addWidget(m_hidden);
    auto *buttons = new QHBoxLayout;
    auto *outra = new QPushButton(QStringLiteral("Outra matrícula"), this);
    outra->setObjectName(QStringLiteral("sButton3"));
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton4"));
    // Keeps these two out of the dialog's choice of a button for the Enter key.
    for (QPushButton *b : {outra, fecha}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(outra, &QPushButton::clicked, this, &CumulativeTermWindow::outraMatricula);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    root->addLayout(buttons);
    resize(640, 380);
}

// The child widgets are destroyed by the base class, after the members of this class are gone. A
// field that loses focus then would emit editingFinished into a half-destroyed window, so the
// connections are cut first.
CumulativeTermWindow::~CumulativeTermWindow()
{
    disconnectChildren(this);
}

// Qt also sends show events when a minimized window is restored. The guard limits the reset to the
// first one, so a number already typed isn't wiped.
void CumulativeTermWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_firstShow.once())
        return;
    m_nome->clear();
    m_count->setText(QStringLiteral("0"));
    m_matricula->clear();
    m_pages->setCurrentIndex(0);
    m_matricula->setFocus();
}

// Runs when the field is left and, called directly, after a pick. An empty field ends after the
// photo is hidden, so passing through it brings no warning.
void CumulativeTermWindow::saiMatricula()
{
    showPhoto(m_foto, {}, false);
    if (m_matricula->text().isEmpty())
        return;
    // "123" becomes "00000123". The local copy is needed because an unknown number clears the
    // field before the count below uses it.
    const QString padded = m_matricula->text().rightJustified(8, QLatin1Char('0'));
    m_matricula->setText(padded);
    TermData data(m_db);
    const TermEmployee e = data.employee(padded);
    if (e.found) {
        m_nome->setText(e.nome);
        showPhoto(m_foto, data.photo(padded), true);
        moveCurrentEmployee(padded);
    } else {
        tav::warn(QStringLiteral("Matrícula não encontrada"));
        // Blocks the field's signals while it is cleared and focused again, so this correction
        // doesn't set off its own handlers.
        const QSignalBlocker b(m_matricula);
        m_matricula->clear();
        m_matricula->setFocus();
    }
    // The count is taken for the padded number either way.
    m_count->setText(QString::number(m_term.contagem(m_kind, padded, {!m_period->isChecked(), m_dates[0]->date(),
                                                                      m_dates[1]->date()})));
}

// Works from the field as it stands, padding it again because a date or the box may change before
// the number is left. An empty field pads to "00000000" and is counted as that number. The first
// value of the period is the inverse of the box: unchecked means everything.
void CumulativeTermWindow::contagem()
{
    const QString padded = m_matricula->text().rightJustified(8, QLatin1Char('0'));
    m_count->setText(QString::number(
        m_term.contagem(m_kind, padded, {!m_period->isChecked(), m_dates[0]->date(), m_dates[1]->date()})));
}

// Clears only what belongs to the employee. The period, its dates and the hidden-fields choice
// stay, so they apply to the next number too.
void CumulativeTermWindow::outraMatricula()
{
    showPhoto(m_foto, {}, false);
    m_nome->clear();
    m_count->setText(QStringLiteral("0"));
    const QSignalBlocker b(m_matricula);
    m_matricula->clear();
    m_matricula->setFocus();
}

// The choice comes back through the session, not through the return value. setText doesn't emit
// editingFinished, so saiMatricula is called by hand to load the employee. Cancelling leaves the
// window as it was.
void CumulativeTermWindow::picker()
{
    if (pickers::chooseEmployee(m_db, this)) {
        outraMatricula();
        m_matricula->setText(session().MatriculaAtual);
        saiMatricula();
    }
}

// Common end of both issue buttons; the caller supplies the lines and the wording of the period.
// It doesn't test for an empty list, so a period without items still opens a preview.
void CumulativeTermWindow::print(const QVector<CumulativeLine> &lines, const QString &periodLine)
{
    const CumulativeKind &k = cumulativeKind(m_kind);
    const bool portugal = session().parametros.Pais.compare(QStringLiteral("Portugal"), Qt::CaseInsensitive) == 0;
    report::Report r =
        m_term.relatorio(m_kind, lines, session().NomeEmpresaPrincipal, m_hidden->value(), periodLine, portugal);
    // The header rule of the preview; a row made now leaves this print's labels.
    reporting::ReportKey key;
    key.numero = k.headerNumero;
    key.nome = k.headerName;
    key.tituloPadrao = k.defaultTitle;
    // Only a kind with a fixed code asks for a header record to be created.
    key.criaRegistro = !k.codigoFixo.isEmpty();
    key.codigoFixo = k.codigoFixo;
    key.dataRevisaoFixa = tav::today();
    key.preencheDataRevisao = false;
    key.rotulosSoQuandoEncontrado = true;
    const reporting::HeaderTexts t = reporting::cabecalhoRelatorio(m_db, key);
    // The header texts are taken as a set: all three from the record found, or the window's title
    // with no code and no revision. They aren't mixed field by field.
    r.header.title = t.encontrado ? t.titulo : m_title;
    r.header.code = t.encontrado ? t.codigo : QString();
    r.header.revision = t.encontrado ? t.revisao : QString();
    report::showPreview(report::PreparedReport(std::move(r)), this);
}

void CumulativeTermWindow::termoIndividual()
{
    const QString padded = m_matricula->text().rightJustified(8, QLatin1Char('0'));
    // Override cursors stack, so each set needs exactly one restore. It comes before print, or the
    // preview would open under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CumulativePeriod p{!m_period->isChecked(), m_dates[0]->date(), m_dates[1]->date()};
    const QVector<CumulativeLine> lines = m_term.individual(m_kind, padded, p);
    QApplication::restoreOverrideCursor();
    print(lines, p.all ? QStringLiteral("Período: Geral ")
                       : QStringLiteral("Período de %1 a %2")
                             .arg(m_dates[0]->text(), m_dates[1]->text()));
}

// Needs no employee and has no period box, so its two dates go into each query and into the
// printed line.
void CumulativeTermWindow::termoColetivo()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QVector<CumulativeLine> lines = m_term.coletivo(m_kind, m_dates[2]->date(), m_dates[3]->date());
    QApplication::restoreOverrideCursor();
    print(lines, QStringLiteral("Período de %1 a %2").arg(m_dates[2]->text(), m_dates[3]->text()));
}

} // namespace tav::terms
