/*
 * Edits one company row at a time in a form whose line edits are keyed by column name. load()
 * fills the form and keeps the row as read in m_stored; post() compares the form with that copy
 * and writes only what differs. startNew() empties the form for a company that gets its row when
 * post() inserts it, with m_isNew marking the time between. Stepping, starting a new company and
 * inserting a logo call post() first and stop when it returns false. m_empresa holds the name the
 * stored row is found by, so it changes only after a write has succeeded.
 */
#include "registries/organisation/windows/CompanyWindow.h"

#include "data/module/ColumnLimits.h"
#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "registries/organisation/Cnpj.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/connection/Connection.h"
#include "shell/formats/FieldRules.h"
#include "shell/mainwindow/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav {

using Outcome = org::CompanyRecord::Outcome;

namespace {
// One function object shared by every window of this class. It starts empty, which chooseFile()
// takes as the sign to open the real dialog.
CompanyWindow::FileChooser &chooser()
{
    static CompanyWindow::FileChooser c;
    return c;
}
// An empty result means that nothing was chosen, and the callers then leave without touching the
// row. The replacement chooser gets no parent widget, only caption and filter.
QString chooseFile(QWidget *parent, const QString &caption, const QString &filter)
{
    if (chooser())
        return chooser()(caption, filter);
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}
// The width is a fallback: it limits the edit only when limitToColumn() returns false for the
// column.
struct Field {
    const char *column;
    const char *caption;
    int width;
};
// The order here is the order of the form's rows. The column text is also the key in m_edits,
// m_captions and m_stored and part of the widget's object name, so a changed spelling must match
// the lookups by literal such as "CNPJ" or "Bairro".
const Field kFields[] = {
    {"Empresa", "Empresa", 60},  {"Endereco", "Endereço", 50}, {"Bairro", "Bairro", 50},
    {"Cidade", "Cidade", 50},    {"UF", "UF", 2},              {"CNPJ", "CNPJ", 18},
    {"CentroCusto", "Centro de custo/Obra/Contrato", 50},      {"Emailadmin", "E-mail administrador", 140},
    {"nome5", "Nome para assinatura no crachá (1)", 50},       {"nome6", "Nome para assinatura no crachá (2)", 50},
};
} // namespace

// Takes effect at the next file choice, also in windows already open. An empty function brings the
// real dialog back.
void CompanyWindow::setFileChooser(FileChooser c) { chooser() = std::move(c); }

// Builds the whole form first and loads a company last, because load() writes to every edit, box
// and logo label made here.
CompanyWindow::CompanyWindow(QSqlDatabase db, QWidget *parent) : QWidget(parent), m_db(db), m_record(db)
{
    setObjectName(QStringLiteral("TForm66"));
    setWindowTitle(QStringLiteral("Cadastramento da empresa"));
    setAutoFillBackground(true); // embedded, it covers what the panel held
    auto *main = new QVBoxLayout(this);
    main->addWidget(orgwin::heading(QStringLiteral("CADASTRAMENTO DA EMPRESA"), this));

    auto *top = new QHBoxLayout;
    auto *form = new QFormLayout;
    for (const Field &f : kFields) {
        const QString col = QString::fromLatin1(f.column);
        // The object name is the column with "ed" before it, for example edCidade.
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("ed") + col);
        if (!fieldrules::limitToColumn(e, db, QStringLiteral("empresa"), col))
            e->setMaxLength(f.width);
        auto *l = new QLabel(QString::fromUtf8(f.caption), this);
        l->setBuddy(e);
        m_edits.insert(col, e);
        m_captions.insert(col, l);
        form->addRow(l, e);
        // The country row is added inside the loop so that it comes right after the city. Its box
        // is no QLineEdit and stays out of m_edits, which is why load(), startNew() and
        // editedValues() each treat it on its own.
        if (col == QLatin1String("Cidade")) {
            m_pais = new QComboBox(this);
            m_pais->setObjectName(QStringLiteral("edPais"));
            m_pais->setEditable(true);
            fieldrules::limitToColumn(m_pais->lineEdit(), db, QStringLiteral("empresa"), QStringLiteral("Pais"));
            m_pais->addItems({QStringLiteral("Brasil"), QStringLiteral("Portugal")});
            auto *pl = new QLabel(QStringLiteral("País"), this);
            m_captions.insert(QStringLiteral("Pais"), pl);
            form->addRow(pl, m_pais);
            // activated comes from a choice by the user, not from setCurrentText(), so filling the
            // form does not run countryChanged(). Text typed by hand is picked up by the event
            // filter when the field is left.
            connect(m_pais, &QComboBox::activated, this, &CompanyWindow::countryChanged);
            m_pais->installEventFilter(this);
        }
    }
    m_edits.value(QStringLiteral("CNPJ"))->installEventFilter(this);
    // The two background paths are read-only and change only through their buttons. As they sit in
    // m_edits under their column names, load() and post() handle them like the typed fields.
    for (bool back : {false, true}) {
        const QString col = back ? QStringLiteral("crimagemv") : QStringLiteral("crimagem");
        auto *row = new QHBoxLayout;
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("ed") + col);
        e->setReadOnly(true);
        fieldrules::limitToColumn(e, db, QStringLiteral("empresa"), col);
        auto *choose = new QToolButton(this);
        choose->setObjectName(back ? QStringLiteral("btnFundoVerso") : QStringLiteral("btnFundoFrente"));
        choose->setText(QStringLiteral("..."));
        choose->setToolTip(QStringLiteral("Escolher a imagem"));
        auto *clear = new QToolButton(this);
        clear->setObjectName(back ? QStringLiteral("btnLimpaVerso") : QStringLiteral("btnLimpaFrente"));
        clear->setText(QStringLiteral("X"));
        clear->setToolTip(QStringLiteral("Limpar o caminho"));
        row->addWidget(e, 1);
        row->addWidget(choose);
        row->addWidget(clear);
        auto *l = new QLabel(back ? QStringLiteral("Caminho da imagem de fundo para crachá (verso)")
                                  : QStringLiteral("Caminho da imagem de fundo para crachá (frente)"),
                             this);
        m_edits.insert(col, e);
        m_captions.insert(col, l);
        form->addRow(l, row);
        // back is captured by value: the loop variable is gone long before the button is clicked.
        connect(choose, &QToolButton::clicked, this, [this, back] { escolheFundo(back); });
        connect(clear, &QToolButton::clicked, this, [this, back] { limpaFundo(back); });
    }
    top->addLayout(form, 3);

    // Logos with their size.
    auto *logos = new QGridLayout;
    // The left logo takes grid column 0 and the right one column 1. Both share the single pair of
    // size boxes below them.
    for (bool right : {false, true}) {
        auto *title = new QLabel(right ? QStringLiteral("Logo direita") : QStringLiteral("Logo esquerda"), this);
        auto *img = new QLabel(this);
        img->setObjectName(right ? QStringLiteral("logopatrocinado") : QStringLiteral("Logo"));
        img->setFrameShape(QFrame::Box);
        img->setAlignment(Qt::AlignCenter);
        (right ? m_logoRight : m_logoLeft) = img;
        auto *ins = new QPushButton(QStringLiteral("Insere logo"), this);
        ins->setObjectName(right ? QStringLiteral("btnInsereLogoDireita") : QStringLiteral("btnInsereLogo"));
        ins->setAutoDefault(false);
        auto *rem = new QPushButton(QStringLiteral("Remove logo"), this);
        rem->setObjectName(right ? QStringLiteral("btnRemoveLogoDireita") : QStringLiteral("btnRemoveLogo"));
        rem->setAutoDefault(false);
        const int c = right ? 1 : 0;
        logos->addWidget(title, 0, c);
        logos->addWidget(img, 1, c, Qt::AlignCenter);
        logos->addWidget(ins, 2, c);
        logos->addWidget(rem, 3, c);
        connect(ins, &QPushButton::clicked, this, [this, right] { insereLogo(right); });
        connect(rem, &QPushButton::clicked, this, [this, right] { removeLogo(right); });
    }
    auto *sizes = new QHBoxLayout;
    sizes->addWidget(new QLabel(QStringLiteral("Altura       x    Largura"), this));
    m_altura = new QSpinBox(this);
    m_altura->setObjectName(QStringLiteral("edComprimento"));
    // The box clamps to its range, so a stored height of 200 would show as 137.
    m_altura->setRange(0, 137);
    m_largura = new QSpinBox(this);
    m_largura->setObjectName(QStringLiteral("edLargura"));
    m_largura->setRange(0, 171);
    sizes->addWidget(m_altura);
    sizes->addWidget(m_largura);
    logos->addLayout(sizes, 4, 0, 1, 2);
    auto *paper = new QHBoxLayout;
    paper->addWidget(new QLabel(QStringLiteral("Altura do papel para termos"), this));
    m_papel = new QDoubleSpinBox(this);
    m_papel->setObjectName(QStringLiteral("edPapel"));
    m_papel->setRange(148.0, 297.0);
    m_papel->setDecimals(1);
    paper->addWidget(m_papel);
    logos->addLayout(paper, 5, 0, 1, 2);
    top->addLayout(logos, 2);
    main->addLayout(top);
    // Connected to both boxes, so each change of a size stores the form and redraws the logos.
    // load() and startNew() set m_loading to keep their own setValue() calls out of this.
    connect(m_altura, &QSpinBox::valueChanged, this, &CompanyWindow::sizeChanged);
    connect(m_largura, &QSpinBox::valueChanged, this, &CompanyWindow::sizeChanged);

    m_several = new QGroupBox(QStringLiteral("Habilitação de múltiplas empresas"), this);
    m_several->setObjectName(QStringLiteral("GroupBox1"));
    auto *sv = new QHBoxLayout(m_several);
    QPushButton *novaB = orgwin::button(QStringLiteral("Nova"), "btnNova", m_several, sv);
    QPushButton *exclB = orgwin::button(QStringLiteral("Exclui"), "btnExclui", m_several, sv);
    QPushButton *prior = orgwin::button(QStringLiteral("<"), "btnAnterior", m_several, sv);
    QPushButton *next = orgwin::button(QStringLiteral(">"), "btnProxima", m_several, sv);
    connect(novaB, &QPushButton::clicked, this, &CompanyWindow::nova);
    connect(exclB, &QPushButton::clicked, this, &CompanyWindow::exclui);
    connect(prior, &QPushButton::clicked, this, [this] { step(-1); });
    connect(next, &QPushButton::clicked, this, [this] { step(1); });
    // The group is built in any case and only hidden when several companies are not enabled, so
    // severalCompanies() returns a widget either way.
    m_several->setVisible(session().parametros.MultiplasEmpresas == QLatin1String("S"));
    main->addWidget(m_several);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *fecha = orgwin::button(QStringLiteral("Fecha"), "sButton4", this, buttons);
    connect(fecha, &QPushButton::clicked, this, &QWidget::close);
    main->addLayout(buttons);
    main->addStretch();

    // Showing: the company the program works with, sizes 0 become the defaults.
    QString empresa = session().NomeEmpresaPrincipal;
    // The session's company is looked up without regard to case. When the list lacks it the first
    // company is taken, and with no companies at all value(0) is empty, which sends load() to
    // startNew().
    const QStringList all = m_record.companies();
    if (!all.contains(empresa, Qt::CaseInsensitive))
        empresa = all.value(0);
    load(empresa);
    resize(980, 600);
}

// Shows a stored company and drops whatever the form held. It does not post, so a caller that
// wants to keep edits must call post() before it, as step() does.
void CompanyWindow::load(const QString &empresa)
{
    if (empresa.isEmpty()) {
        // No company row yet (a new database): the first one is made when named.
        startNew();
        return;
    }
    // Without this flag the setValue() calls below would reach sizeChanged() and post a form that
    // is only half filled, mixing values of the old and the new company.
    m_loading = true;
    m_isNew = false;
    m_empresa = empresa;
    if (!empresa.isEmpty())
        m_record.fixSizes(empresa);
    // Read after fixSizes(), so that m_stored holds the sizes as they are then in the row and
    // post() compares against those.
    m_stored = m_record.load(empresa);
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        it.value()->setText(m_stored.value(it.key()).toString());
    const QString pais = m_stored.value(QStringLiteral("Pais")).toString();
    m_pais->setCurrentText(pais.isEmpty() ? QStringLiteral("Brasil") : pais);
    m_altura->setValue(m_stored.value(QStringLiteral("Comprimento")).toInt());
    m_largura->setValue(m_stored.value(QStringLiteral("Largura")).toInt());
    m_papel->setValue(m_stored.value(QStringLiteral("Papel")).toDouble());
    applyCountryCaptions(pais);
    m_loading = false;
    showLogos();
    m_edits.value(QStringLiteral("Empresa"))->setFocus();
}

// Takes the label size from the spin boxes and the picture from the database, so it must run after
// both boxes are set. The picture is stretched to the box without keeping its proportions: a 100 x
// 100 logo with width 171 and height 137 is drawn 171 x 137.
void CompanyWindow::showLogos()
{
    for (bool right : {false, true}) {
        QLabel *l = logoImage(right);
        // The boxes allow 0, and a picture scaled to an empty size would be null, so each side is
        // at least 1 pixel.
        l->setFixedSize(qMax(1, m_largura->value()), qMax(1, m_altura->value()));
        QImage img;
        // A new company has no row to read a logo from. Empty or undecodable bytes clear the
        // label, which keeps the logo of the company shown before from staying on screen.
        const QByteArray bytes = m_isNew ? QByteArray() : m_record.logo(m_empresa, right);
        if (!bytes.isEmpty() && img.loadFromData(bytes))
            l->setPixmap(QPixmap::fromImage(img).scaled(l->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        else
            l->clear();
    }
}

// Only the labels change; the edits and their columns stay the same for both countries.
void CompanyWindow::applyCountryCaptions(const QString &pais)
{
    m_captions.value(QStringLiteral("Bairro"))->setText(org::bairroCaption(pais));
    m_captions.value(QStringLiteral("CNPJ"))->setText(org::cnpjCaption(pais));
}

// The keys must be the column names used in m_stored, because post() looks up the old value by the
// same key.
QVariantMap CompanyWindow::editedValues() const
{
    QVariantMap v;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        v.insert(it.key(), it.value()->text());
    v.insert(QStringLiteral("Pais"), org::normalizaPais(m_pais->currentText()));
    v.insert(QStringLiteral("Comprimento"), m_altura->value());
    v.insert(QStringLiteral("Largura"), m_largura->value());
    // The paper height goes to the row as a whole number: 210.4 becomes 210 and 210.5 becomes 211.
    v.insert(QStringLiteral("Papel"), qRound(m_papel->value()));
    return v;
}

// Stores the form when there is something to store. True means the caller may go on, which
// includes the cases where nothing was written; false means the row was refused and the form still
// holds what was typed.
bool CompanyWindow::post()
{
    const QVariantMap values = editedValues();
    const QString name = values.value(QStringLiteral("Empresa")).toString();
    if (m_isNew) {
        if (name.trimmed().isEmpty())
            return true; // nothing typed: no new company
        // All values go in with the insert, as a new row has nothing to compare with. Only after
        // Done does the window leave the new state, so a refused name can be corrected and posted
        // again.
        const org::CompanyRecord::Result r = m_record.insert(name, values);
        if (r.outcome != Outcome::Done) {
            error(r.error.isEmpty() ? QStringLiteral("Empresa já cadastrada.") : r.error);
            return false;
        }
        m_isNew = false;
        m_empresa = name;
        // Read back so that the next comparison uses what the database holds, not what was typed.
        m_stored = m_record.load(name);
        // The first company of an empty database becomes the one the session works with.
        if (session().NomeEmpresaPrincipal.isEmpty())
            session().NomeEmpresaPrincipal = name;
        return true;
    }
    if (m_empresa.isEmpty())
        return true;
    QVariantMap changed;
    // Compared as text, because the edits give strings and the row may give numbers: a box value
    // of 100 equals a stored "100" and is not written. A missing or null column reads as an empty
    // string, equal to an empty edit.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.value().toString() != m_stored.value(it.key()).toString())
            changed.insert(it.key(), it.value());
    if (changed.isEmpty())
        return true;
    // The row is addressed by its old name, even when the name is among the changes.
    const org::CompanyRecord::Result r = m_record.save(m_empresa, changed);
    if (r.outcome == Outcome::Error || r.outcome == Outcome::Duplicate) {
        error(r.error);
        return false;
    }
    if (r.outcome == Outcome::Empty)
        return false; // the row keeps its name
    // After a rename the old name finds no row any more, so m_empresa follows before the reload
    // below. The session's name follows only if it was this company.
    if (changed.contains(QStringLiteral("Empresa"))) {
        if (session().NomeEmpresaPrincipal == m_empresa)
            session().NomeEmpresaPrincipal = name;
        m_empresa = name;
    }
    m_stored = m_record.load(m_empresa);
    return true;
}

// Posts the whole form, not just the sizes, so other pending edits are stored with it. A new
// company with a name typed gets its row here.
void CompanyWindow::sizeChanged()
{
    if (m_loading)
        return;
    post(); // errors are ignored: the row stays as typed
    showLogos();
}

void CompanyWindow::insereLogo(bool right)
{
    const QString path = chooseFile(this, QStringLiteral("Logo"), QStringLiteral("Bitmaps (*.bmp)"));
    if (path.isEmpty())
        return;
    // Checked before the file is read, so a file that is too big never gets into memory.
    if (org::checkFileSize(path, org::kLimiteLogo) == org::FileCheck::TooBig) {
        warn(org::tooBigMessage(org::kLimiteLogo));
        return;
    }
    QFile f(path);
    QImage img;
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    // A file that cannot be opened leaves bytes empty and ends in the same message as one that
    // does not decode. The decoding is only a test: the file's own bytes are stored, not the
    // decoded picture.
    if (bytes.isEmpty() || !img.loadFromData(bytes)) {
        error(QStringLiteral("O arquivo %1 não é uma imagem válida.").arg(QFileInfo(path).fileName()));
        return;
    }
    // The logo is written to the row named m_empresa, so a new or renamed company must be stored
    // first.
    if (!post())
        return;
    const org::CompanyRecord::Result r = m_record.setLogo(m_empresa, right, bytes);
    if (r.outcome == Outcome::Error)
        error(r.error);
    showLogos();
}

// An empty byte array stands for no logo. The form is not posted here, so other edits stay
// pending.
void CompanyWindow::removeLogo(bool right)
{
    if (m_isNew || m_empresa.isEmpty())
        return;
    const org::CompanyRecord::Result r = m_record.setLogo(m_empresa, right, QByteArray());
    if (r.outcome == Outcome::Error)
        error(r.error);
    showLogos();
}

void CompanyWindow::escolheFundo(bool back)
{
    const QString path = chooseFile(this, QStringLiteral("Imagem de fundo"),
                                    QStringLiteral("Imagens (*.bmp *.jpg *.jpeg *.png);;Todos (*)"));
    if (path.isEmpty())
        return;
    if (org::checkFileSize(path, org::kLimiteFundo) == org::FileCheck::TooBig) {
        warn(org::tooBigMessage(org::kLimiteFundo));
        return;
    }
    // A path the column cannot hold is refused, never cut.
    const QString col = back ? QStringLiteral("crimagemv") : QStringLiteral("crimagem");
    // Made absolute before the check, so that the text tested for length is the very text put into
    // the edit. An empty answer from textRefusal() means that it fits.
    const QString full = QFileInfo(path).absoluteFilePath();
    if (const QString why = dm::textRefusal(m_db, QStringLiteral("empresa"), col, full, QStringLiteral("Imagem de fundo"));
        !why.isEmpty()) {
        warn(why);
        return;
    }
    // Only the edit changes; the row gets the path with the next post().
    m_edits.value(col)->setText(full);
}

void CompanyWindow::limpaFundo(bool back)
{
    m_edits.value(back ? QStringLiteral("crimagemv") : QStringLiteral("crimagem"))->clear();
}

// Allows two countries only. The comparison is exact, so "portugal" or any other typed text turns
// into "Brasil". The session's country changes at once, before the row is posted, and checkCnpj()
// goes by that value.
void CompanyWindow::countryChanged()
{
    if (m_loading)
        return;
    const QString pais = m_pais->currentText();
    if (pais != QLatin1String("Portugal")) {
        m_pais->setCurrentText(QStringLiteral("Brasil"));
        session().parametros.Pais = QStringLiteral("Brasil");
    } else {
        session().parametros.Pais = QStringLiteral("Portugal");
    }
    applyCountryCaptions(session().parametros.Pais);
}

// Only informs: the number stays as typed and the focus is free to move on.
void CompanyWindow::checkCnpj()
{
    const QString msg = org::cnpjMessage(org::checkCompanyCnpj(m_edits.value(QStringLiteral("CNPJ"))->text(),
                                                               session().parametros.Pais));
    if (!msg.isEmpty())
        info(msg);
}

void CompanyWindow::nova()
{
    if (!post())
        return;
    startNew();
}

// Writes nothing. m_empresa is cleared because no stored row belongs to the form yet, and m_stored
// because nothing of the previous company may be compared with the new one.
void CompanyWindow::startNew()
{
    m_loading = true;
    m_isNew = true;
    m_empresa.clear();
    m_stored.clear();
    for (QLineEdit *e : std::as_const(m_edits))
        e->clear();
    m_pais->setCurrentText(QStringLiteral("Brasil"));
    m_altura->setValue(org::kAlturaPadrao);
    m_largura->setValue(org::kLarguraPadrao);
    m_papel->setValue(org::kPapelPadrao);
    applyCountryCaptions(QStringLiteral("Brasil"));
    m_loading = false;
    showLogos();
    m_edits.value(QStringLiteral("Empresa"))->setFocus();
}

void CompanyWindow::exclui()
{
    // A new company has no row to delete, so the button just drops what was typed and returns to
    // the first stored company.
    if (m_isNew) {
        load(m_record.companies().value(0));
        return;
    }
    if (m_record.companies().size() <= 1) {
        warn(QStringLiteral("Impossível excluir esta empresa!"));
        return;
    }
    if (!ask(QStringLiteral("Deseja realmente apagar a empresa ") + m_empresa + QStringLiteral(" ?")))
        return;
    // remove() can still answer LastCompany after the count above, so that outcome is handled here
    // too.
    const org::CompanyRecord::Result r = m_record.remove(m_empresa);
    if (r.outcome == Outcome::LastCompany)
        warn(QStringLiteral("Impossível excluir esta empresa!"));
    else if (r.outcome == Outcome::Error)
        error(r.error);
    load(m_record.companies().value(0));
}

// The names are read after post(), which may have inserted or renamed a row. The target is held
// inside the list: with three companies and the last one shown, +1 gives 3, is bound to 2 and
// reloads the same company. From an unnamed new company indexOf() gives -1, and both directions
// lead to the first.
void CompanyWindow::step(int delta)
{
    if (!post())
        return;
    const QStringList all = m_record.companies();
    const int at = all.indexOf(m_empresa);
    const int to = qBound(0, at + delta, int(all.size()) - 1);
    if (!all.isEmpty())
        load(all.value(to));
}

// Acts when a field is left but passes the event on, so the widget still does its own focus
// handling.
bool CompanyWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (orgwin::leftField(event)) {
        if (watched == m_pais)
            countryChanged();
        else if (watched == m_edits.value(QStringLiteral("CNPJ")))
            checkCnpj();
    }
    return QWidget::eventFilter(watched, event);
}

// Does nothing without a main window or an open database. The logos are those of the session's
// company, which need not be the one in the form; m_empresa serves only when the session names
// none.
void CompanyWindow::refreshMainWindow()
{
    MainWindow *w = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if ((w = qobject_cast<MainWindow *>(t)))
            break;
    if (!w || !m_db.isOpen())
        return;
    const QString empresa = session().NomeEmpresaPrincipal.isEmpty() ? m_empresa : session().NomeEmpresaPrincipal;
    const connection::Logos logos = connection::loadLogos(m_db, empresa);
    session().LogoAltura = logos.altura;
    session().LogoLargura = logos.largura;
    connection::showLogo(w->logoLabel(), logos.empresa, logos.largura, logos.altura);
    connection::showLogo(w->secondLogoLabel(), logos.patrocinado, logos.largura, logos.altura);
    w->companyTitleLabel()->setText(session().parametros.MultiplasEmpresas == QLatin1String("S")
                                        ? session().parametros.EmpresaGrupo
                                        : m_stored.value(QStringLiteral("Empresa")).toString());
}

// post() comes first because the main window's logos are read from the database and its title may
// come from m_stored, both of which must hold the new values by then.
void CompanyWindow::closeEvent(QCloseEvent *e)
{
    // Refused, the message is up and what was typed stays; a name cleared leaves the
    // row its name, as it always did.
    if (!post() && !m_edits.value(QStringLiteral("Empresa"))->text().trimmed().isEmpty()) {
        e->ignore();
        return;
    }
    session().parametros.Pais = org::normalizaPais(m_pais->currentText());
    refreshMainWindow();
    orgwin::refreshDatasets({QStringLiteral("empresa")});
    QWidget::closeEvent(e);
}

} // namespace tav
