/*
 * Runs the dialog that fills the print queue of badges and sends it to paper or to picture files.
 * The queue lives in the database and m_queue is only the last reading of it, so each change goes
 * to the database first and refresh then reloads both m_queue and the grid. Badges are added when
 * the user leaves one of the two entry fields. Printing, protocol and picture generation each read
 * the queue again before using it. The third model prints nothing itself: it opens a panel whose
 * button starts generate.
 */
#include "registries/badges/BadgePrintWindow.h"

#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "registries/badges/BadgeRegistryWindow.h"
#include "registries/badges/BadgeSheets.h"
#include "shell/helpers/FieldExit.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/windows/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace tav::badges {

namespace {
// Builds one exclusive group and hands its buttons back through out in caption order. The array
// must have at least as many places as there are captions, because the loop doesn't check.
QGroupBox *radios(const QString &title, std::initializer_list<const char *> captions, QRadioButton **out,
                  QWidget *parent)
{
    auto *g = new QGroupBox(title, parent);
    auto *l = new QVBoxLayout(g);
    int i = 0;
    for (const char *c : captions) {
        // The captions are plain char strings with accented letters, so they must be decoded as
        // UTF-8.
        out[i] = new QRadioButton(QString::fromUtf8(c), g);
        l->addWidget(out[i]);
        ++i;
    }
    // One button is checked from the start and exclusive buttons keep it so. That lets emitBadges
    // and generate test only the later buttons and take the first as the default.
    out[0]->setChecked(true);
    return g;
}
} // namespace

BadgePrintWindow::BadgePrintWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(std::move(db))
{
    setObjectName(QStringLiteral("TForm96"));
    setWindowTitle(QStringLiteral("Impressão de crachá"));
    auto *heading = new QLabel(QStringLiteral("Impressão de crachás: Seleção"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() + 3);
    heading->setFont(hf);

    m_numero = new QLineEdit(this);
    m_numero->setObjectName(QStringLiteral("Edit1"));
    m_matricula = new QLineEdit(this);
    m_matricula->setObjectName(QStringLiteral("Edit4"));
    // Matches the eight places employeeEntered pads to.
    m_matricula->setMaxLength(8);
    auto *entry = new QGridLayout;
    entry->addWidget(new QLabel(QStringLiteral("Informe número do crachá ou matrícula para adicionar a lista"), this),
                     0, 0, 1, 2);
    entry->addWidget(new QLabel(QStringLiteral("Número"), this), 1, 0);
    entry->addWidget(new QLabel(QStringLiteral("Matrícula"), this), 1, 1);
    entry->addWidget(m_numero, 2, 0);
    entry->addWidget(m_matricula, 2, 1);

    // The column order has to agree with the values refresh puts in each row.
    m_model = new RowsModel({QStringLiteral("Nº"), QStringLiteral("Matríic"), QStringLiteral("Nome")}, this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Column 2 is the name, which takes the spare width.
    grid::apply(m_grid, {.stretchColumn = 2});

    // The slots read these buttons by index, so reordering the captions changes what they do.
    QGroupBox *modelo = radios(QStringLiteral("Modelo"),
                               {"Padrão", "Pimaco 6095", "Imagem p/ impressora de crachá  (85x55mm)"}, m_modelos, this);
    m_autorizacao = new QCheckBox(QStringLiteral("Mostra informação sobre autorização"), this);
    m_autorizacao->setChecked(true);
    m_obra = new QCheckBox(QStringLiteral("Mostra obra que está autorizado"), this);
    m_obra->setChecked(true);

    m_painel = new QGroupBox(QStringLiteral("Tipo de Imagem"), this);
    auto *pl = new QHBoxLayout(m_painel);
    pl->addWidget(radios(QStringLiteral("Tipo de imagem"), {"Bitmap", "Jpeg"}, m_tipos, m_painel));
    pl->addWidget(radios(QStringLiteral("Selecione"), {"Frente", "Verso"}, m_faces, m_painel));
    pl->addWidget(radios(QStringLiteral("Selecione"), {"Normal", "Girar sentido horário", "Girar sentido anti-horário"},
                         m_giros, m_painel));
    auto *gerar = new QPushButton(QStringLiteral("Gerar"), m_painel);
    gerar->setObjectName(QStringLiteral("sButton7"));
    auto *fechaPainel = new QPushButton(QStringLiteral("Fecha"), m_painel);
    fechaPainel->setObjectName(QStringLiteral("sButton8"));
    auto *pb = new QVBoxLayout;
    pb->addWidget(gerar);
    pb->addWidget(fechaPainel);
    pb->addStretch();
    pl->addLayout(pb);
    // Stays out of sight until emitBadges is called with the third model chosen.
    m_painel->hide();

    auto *novo = new QPushButton(QStringLiteral("Novo"), this);
    novo->setObjectName(QStringLiteral("sButton1"));
    auto *exclui = new QPushButton(QStringLiteral("Exclui"), this);
    exclui->setObjectName(QStringLiteral("sButton3"));
    auto *limpar = new QPushButton(QStringLiteral("Limpar"), this);
    limpar->setObjectName(QStringLiteral("sButton4"));
    auto *emite = new QPushButton(QStringLiteral("Emite crachá"), this);
    emite->setObjectName(QStringLiteral("sButton6"));
    auto *protocolo = new QPushButton(QStringLiteral("Protocolo"), this);
    protocolo->setObjectName(QStringLiteral("sButton5"));
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton2"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {novo, exclui, limpar, emite, protocolo})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(fecha);

    auto *options = new QVBoxLayout;
    options->addWidget(modelo);
    options->addWidget(m_autorizacao);
    options->addWidget(m_obra);
    options->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_grid, 1);
    middle->addLayout(options);
    auto *main = new QVBoxLayout(this);
    main->addWidget(heading);
    main->addLayout(entry);
    main->addLayout(middle, 1);
    main->addWidget(m_painel);
    main->addLayout(buttons);
    resize(760, 520);

    // Adds nothing by itself; it only readies the number field, and the badge is added when that
    // field is left.
    connect(novo, &QPushButton::clicked, this, [this] {
        m_numero->clear();
        m_numero->setFocus();
    });
    connect(exclui, &QPushButton::clicked, this, &BadgePrintWindow::removeCurrent);
    connect(limpar, &QPushButton::clicked, this, &BadgePrintWindow::clearAll);
    connect(emite, &QPushButton::clicked, this, &BadgePrintWindow::emitBadges);
    connect(protocolo, &QPushButton::clicked, this, &BadgePrintWindow::protocol);
    connect(gerar, &QPushButton::clicked, this, &BadgePrintWindow::generate);
    connect(fechaPainel, &QPushButton::clicked, m_painel, &QWidget::hide);
    connect(fecha, &QPushButton::clicked, this, &QDialog::close);
    // Leaving an empty field must stay silent. The entry slots clear their field after an attempt,
    // and without this test tabbing on would report an invalid number.
    helpers::onFieldExit(m_numero, [this] {
        if (!m_numero->text().isEmpty())
            numberEntered();
    });
    helpers::onFieldExit(m_matricula, [this] {
        if (!m_matricula->text().isEmpty())
            employeeEntered();
    });
    refresh();
    // The zero timer sets the focus once the event loop runs, after the construction is over.
    // qOverload picks the setFocus that takes no argument.
    QTimer::singleShot(0, m_numero, qOverload<>(&QWidget::setFocus));
}

QString BadgePrintWindow::pictureFolder() const
{
    // The folder need not exist yet, since writeFaces creates it.
    return m_pasta.isEmpty() ? QDir(paths::dataDir()).filePath(QStringLiteral("Cracha")) : m_pasta;
}

void BadgePrintWindow::refresh()
{
    QString error;
    // If the query fails the result is empty, so the grid is emptied as well and doesn't keep
    // showing old rows.
    m_queue = queue(m_db, &error);
    if (!error.isEmpty())
        tav::errorWithDetail(QStringLiteral("Não foi possível ler a lista de crachás."), error);
    QVector<QVector<QVariant>> rows;
    // Grid row i is entry i of m_queue; removeCurrent depends on this match.
    for (const QueuedBadge &b : m_queue)
        rows.push_back({b.numero, b.matricula, b.nome});
    m_model->setRows(std::move(rows));
}

void BadgePrintWindow::numberEntered()
{
    bool ok = false;
    const int n = m_numero->text().trimmed().toInt(&ok);
    // Text that isn't a number stays in the field so that it can be corrected.
    if (!ok) {
        tav::info(QStringLiteral("Não é um número válido"));
        return;
    }
    // Records the typed number even if the badge is then refused; employeeEntered records one only
    // after a successful add.
    m_numeroCracha = n;
    const AddResult r = addByNumber(m_db, m_numero->text());
    if (!r.added)
        tav::info(r.message);
    // From here on the field is emptied whether or not the badge was added.
    m_numero->clear();
    refresh();
}

void BadgePrintWindow::employeeEntered()
{
    // Employee numbers are kept with leading zeros, so "1234" becomes "00001234" before the
    // search.
    m_matricula->setText(m_matricula->text().trimmed().rightJustified(8, QLatin1Char('0')));
    const AddResult r = addByEmployee(m_db, m_matricula->text());
    if (r.added)
        m_numeroCracha = r.numero;
    else
        tav::info(r.message);
    m_matricula->clear();
    refresh();
}

void BadgePrintWindow::removeCurrent()
{
    const QModelIndex cur = m_grid->currentIndex();
    // Covers both no current row and an index beyond the last reading of the queue.
    if (!cur.isValid() || cur.row() >= m_queue.size())
        return;
    // This refers to an element inside m_queue, so refresh, which replaces the list, must come
    // after its last use.
    const QueuedBadge &b = m_queue.at(cur.row());
    if (!tav::ask(QStringLiteral("Deseja realmente excluir este crachá de ") + b.matricula
                  + QStringLiteral(" da emissão ?")))
        return;
    QString error;
    if (!removeQueued(m_db, b.numero, &error))
        tav::errorWithDetail(QStringLiteral("O crachá não foi excluído da lista."), error);
    // Reloading after a failure too shows what the queue really holds.
    refresh();
}

void BadgePrintWindow::clearAll()
{
    if (!tav::ask(QStringLiteral("Deseja realmente excluir TODOS os crachás da lista para imprimir ?")))
        return;
    QString error;
    // Empties the whole table, including badges queued since this window last read it.
    if (!clearQueue(m_db, &error))
        tav::errorWithDetail(QStringLiteral("A lista de crachás não foi esvaziada."), error);
    refresh();
}

void BadgePrintWindow::emitBadges()
{
    // The card printer model needs type, face and turn first, so only the panel is opened here.
    if (m_modelos[2]->isChecked()) {
        m_painel->show();
        return;
    }
    refresh();
    PrintOptions o;
    o.showAuthorization = m_autorizacao->isChecked();
    o.showSite = m_obra->isChecked();
    // The third model has already returned, so anything but the second button means the standard
    // sheet. The sheet gets the looks of all companies as well as that of the session's main
    // company.
    report::PreparedReport prepared(badgeSheet(m_modelos[1]->isChecked() ? Model::Pimaco6095 : Model::Padrao, m_queue,
                                               companyLooks(m_db),
                                               currentCompanyLook(m_db, session().NomeEmpresaPrincipal), o));
    report::showPreview(prepared, this);
}

void BadgePrintWindow::protocol()
{
    refresh();
    reporting::previewRelatorio(m_db, session(), {96, QStringLiteral("Protocolo"),
                                                  QStringLiteral("PROTOCOLO DE ENTREGA DE CRACHÁ")},
                                protocolReport(m_queue), this, reporting::FonteLogo::Empresa);
}

void BadgePrintWindow::generate()
{
    refresh();
    const Face face = m_faces[1]->isChecked() ? Face::Back : Face::Front;
    const PictureType type = m_tipos[1]->isChecked() ? PictureType::Jpeg : PictureType::Bitmap;
    // With neither turning button checked the picture stays as drawn.
    const Turn turn = m_giros[1]->isChecked() ? Turn::Clockwise
                      : m_giros[2]->isChecked() ? Turn::CounterClockwise
                                                : Turn::Normal;
    const GenerationResult r = writeFaces(m_queue, companyLooks(m_db), pictureFolder(), face, type, turn);
    // The panel closes whatever the outcome, so another attempt starts again from the emit button.
    m_painel->hide();
    // Refused numbers and a write error are separate results of one run, and both messages can
    // appear.
    if (!r.refused.isEmpty())
        tav::warn(QStringLiteral("Matrícula com caracteres que não podem formar o nome do arquivo: %1. "
                                 "Nenhuma imagem foi gravada para ela.")
                      .arg(r.refused.join(QStringLiteral(", "))));
    if (!r.error.isEmpty())
        tav::error(r.error);
}

void registerBadgeWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection)
{
    // The default asks for the application's default connection each time a window is opened, not
    // once at registration.
    if (!connection)
        connection = [] { return QSqlDatabase::database(); };
    // The lambda copies connection, so it can be called long after this function has returned.
    registry.add(QStringLiteral("TForm96"), WindowMode::Modal,
                 [connection](QWidget *p) { return new BadgePrintWindow(connection(), p); });
    registry.add(QStringLiteral("TForm95"), WindowMode::Embedded,
                 [connection](QWidget *p) { return new BadgeRegistryWindow(connection(), p); });
}

} // namespace tav::badges
