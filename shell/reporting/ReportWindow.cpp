/*
 * Provides the dialog the report windows share, its date and item code fields, and the table of
 * settings per window. Printing and exporting follow one sequence: leFiltros reads the filters,
 * executaMontagem runs the window's build inside a ReportBuild, and the result is previewed or
 * written to a sheet only once that build is gone. The order matters because the preview's header
 * may write to isorelato, which the read-only snapshot would refuse. CampoData and CampoItem react
 * to field exit and show their own refusals.
 */
#include "shell/reporting/ReportWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "shell/helpers/FieldExit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace tav::reporting {

namespace {

// What an empty Zeros field reports as its text; vazio() also counts it as empty, and setTexto
// turns it back into a blank field.
const QString kZeros = QStringLiteral("00/00/0000");

// The hourglass for the length of a build, back before any message shows.
class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { end(); }
    void end()
    {
        // Qt keeps override cursors on a stack, so m_on makes sure this one is popped once, even
        // when end() is called before the destructor calls it again.
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

// One row of kWindows, copied into a ReportWindowSpec by padrao. Titles hold accented UTF-8 text
// and are read with fromUtf8; the names are plain ASCII, so a Latin-1 comparison is enough.
struct Entry {
    const char *nome;
    const char *titulo;
    // Ends up in ReportKey::numero and so selects the isorelato rows: with another number the
    // window no longer finds its stored titles and codes.
    int numero;
    FonteLogo logo;
    Exportacao exportacao;
    EmpresaPlanilha empresa;
};

using L = FonteLogo;
using X = Exportacao;
using P = EmpresaPlanilha;
// Window numbers 34, 36, 159 and 158 are not the class numbers: the keys were made
// with them. The four windows without a logo rule take the session's sizes.
const Entry kWindows[] = {
    {"TForm94", "Relação de entradas e saídas", 94, L::Empresa, X::Planilha, P::PrimeiraEmpresa},
    {"TForm25", "Relação de entregas no período", 25, L::Sessao, X::Planilha, P::Principal},
    {"TForm86", "Relação com previsão de data para devolução", 86, L::Empresa, X::Nenhuma, P::Principal},
    {"TForm83", "Itens com data prevista para devolução", 83, L::Sessao, X::Nenhuma, P::Principal},
    {"TForm101", "Impressão de termos impressos no período", 101, L::Empresa, X::Nenhuma, P::Principal},
    {"TForm132", "Comparativo mensal de entregas realizadas", 132, L::Sessao, X::Planilha, P::Principal},
    {"TForm140", "Relação de entradas e saídas x contratos", 140, L::Empresa, X::Planilha, P::PrimeiraEmpresa},
    {"TFrmItensfor", "Itens do fornecedores", 34, L::Sessao, X::Dataset, P::Principal},
    {"TFrmFornItem", "Fornecedores do item", 36, L::Sessao, X::Dataset, P::Principal},
    {"TForm118", "Histórico de compras de itens diversos", 118, L::Empresa, X::Planilha, P::PrimeiraEmpresa},
    {"TForm88", "Consulta e relatório pela data de validade do CA", 88, L::Empresa, X::Nenhuma, P::Principal},
    {"TForm138", "Relação de EPIs Adquiridos (CA e validade)", 138, L::Sessao, X::Dataset, P::Principal},
    {"TForm164", "Relação de itens c/ última compra, fornecedor e valor", 159, L::Sessao, X::Dataset, P::Principal},
    {"TForm168", "Relação de compras x entregas", 168, L::Sessao, X::Dataset, P::Principal},
    {"TForm147", "Relação de itens diversos vendidos no período", 147, L::Sessao, X::Dataset, P::Principal},
    {"TForm26", "Resumo financeiro", 26, L::Sessao, X::Planilha, P::Principal},
    {"TForm107", "Informações sobre o item", 0, L::Sessao, X::Nenhuma, P::Principal},
    {"TForm157", "Estoque total x estoque localizado", 157, L::Sessao, X::Dataset, P::Principal},
    {"TForm144", "Ficha do Item (ferramenta, epi e itens diversos)", 144, L::Sessao, X::Nenhuma, P::Principal},
    {"TForm170", "Relatório de Entradas Extras", 170, L::Sessao, X::Dataset, P::Principal},
    {"TForm172", "Relação de vida útil dos itens", 158, L::Sessao, X::Dataset, P::Principal},
    {"TForm17", "Localização de ferramentas/epis/itens diversos", 17, L::Sessao, X::Planilha, P::Principal},
    {"TForm82", "Relação de itens irrecuperáveis", 82, L::Sessao, X::Planilha, P::PrimeiraEmpresa},
    {"TForm128", "Consulta Testes e Aferições", 128, L::Sessao, X::Nenhuma, P::Principal},
    {"TForm110", "Relatório por vencimento de CA", 110, L::Empresa, X::Nenhuma, P::Principal},
};

} // namespace

ReportWindowSpec ReportWindowSpec::padrao(const QString &nomeDesigner)
{
    ReportWindowSpec s;
    s.nomeDesigner = nomeDesigner;
    // The name must match exactly, case included: "TForm164" gets number 159. An unknown name
    // leaves every field but nomeDesigner at its default.
    for (const Entry &e : kWindows) {
        if (nomeDesigner != QLatin1String(e.nome))
            continue;
        s.titulo = QString::fromUtf8(e.titulo);
        s.numero = e.numero;
        s.fonteLogo = e.logo;
        s.exportacao = e.exportacao;
        s.empresaPlanilha = e.empresa;
        break;
    }
    return s;
}

// ---- period date field ---------------------------------------------------------

CampoData::CampoData(Tipo tipo, QWidget *parent) : QLineEdit(parent), m_tipo(tipo)
{
    // The part after the semicolon makes a space the blank character. The slashes belong to the
    // mask, so displayText() of an untouched field is slashes and spaces, not an empty string, and
    // vazio() has to allow for that.
    setInputMask(QStringLiteral("99/99/9999; "));
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
}

void CampoData::mousePressEvent(QMouseEvent *e)
{
    // The base class places the cursor where the click fell, so it must run first. A field without
    // a digit from 1 to 9, "00/00/0000" included, then gets the cursor at its start; a selection
    // is left alone.
    QLineEdit::mousePressEvent(e);
    if (!hasSelectedText() && !displayText().contains(QRegularExpression(QStringLiteral("[1-9]"))))
        setCursorPosition(0);
}

bool CampoData::vazio() const
{
    const QString shown = displayText();
    // Only the first position decides for this kind: " 5/03/2024" counts as empty, while a Zeros
    // field with the same text does not.
    if (m_tipo == Mascara)
        return shown.isEmpty() || shown.at(0) == QLatin1Char(' ');
    return QString(shown).remove(QLatin1Char('/')).trimmed().isEmpty() || shown == kZeros;
}

QString CampoData::texto() const
{
    if (m_tipo == Zeros && vazio())
        return kZeros;
    return displayText();
}

void CampoData::setTexto(const QString &text)
{
    // The reverse of texto(): the zeros become a blank field, so the user types into an empty
    // mask.
    setText(m_tipo == Zeros && text == kZeros ? QString() : text);
}

void CampoData::setData(const QDate &d)
{
    // Day and month need their leading zeros to fall on the right mask positions: 5 March 2024 is
    // set as "05/03/2024". An invalid date clears the field.
    setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

fieldrules::DateRead CampoData::leitura(const QString &recusa) const
{
    // An empty field never reaches readDate, so recusa plays no part in it. Its date is
    // dataVazia() when m_vazioDiaZero is set, otherwise whatever a fresh DateRead holds.
    if (vazio()) {
        fieldrules::DateRead r;
        if (m_vazioDiaZero)
            r.date = dataVazia();
        return r;
    }
    return fieldrules::readDate(displayText(), recusa);
}

void CampoData::confereAoSair()
{
    helpers::onFieldExit(this, [this] {
        // Taking the focus back leaves the field it went to: when that is another
        // refused date, one message is enough (and the two never pass it to and fro).
        static bool refusing = false;
        if (refusing)
            return;
        const fieldrules::DateRead r = leitura();
        if (r.ok)
            return;
        // The flag is static, shared by all date fields, and must cover both the message and the
        // focus change; cleared any earlier, the exit of another field could raise a second
        // message.
        refusing = true;
        warn(r.message);
        setFocus(Qt::OtherFocusReason);
        refusing = false;
    });
}

void CampoData::copiaAoEntrar(CampoData *primeira, CampoData *segunda)
{
    // Only an empty second field is filled, so an end date typed before is kept. The handler holds
    // plain pointers: primeira must live as long as segunda can still be entered.
    helpers::onFieldEnter(segunda, [primeira, segunda] {
        if (segunda->vazio())
            segunda->setText(primeira->displayText());
    });
}

// ---- item code field -------------------------------------------------------------

CampoItem::CampoItem(QSqlDatabase db, std::function<const ItemKind &()> tipo, QWidget *parent)
    : QObject(parent), m_db(std::move(db)), m_tipo(std::move(tipo)),
      m_edit(new QLineEdit(parent)), m_nome(new QLabel(parent)), m_pick(new QToolButton(parent))
{
    m_edit->setObjectName(QStringLiteral("codigoItem"));
    m_pick->setText(QStringLiteral("..."));
    m_pick->setToolTip(QStringLiteral("Consulta item"));
    // Without taking the focus, a click on the button does not leave the code field, so a
    // half-typed code is not looked up and refused before the picker opens.
    m_pick->setFocusPolicy(Qt::NoFocus);
    // Room for a catalogue name, so the window opens wide enough for it.
    m_nome->setMinimumWidth(m_nome->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 22);
    helpers::onFieldExit(m_edit, [this] { sai(); });
    connect(m_pick, &QToolButton::clicked, this, &CampoItem::pesquisa);
}

ItemLookup CampoItem::sai()
{
    ItemLookup r;
    const QString typed = m_edit->text();
    // Blank text and the codes in m_semItem skip the look-up, but m_reacao still runs, with result
    // Vazio and the text as typed. Both spellings are tried: if the list holds "00000000", typing
    // "0" matches through its padded form.
    if (typed.trimmed().isEmpty() || m_semItem.contains(typed) || m_semItem.contains(padCodigo(typed))) {
        r.codigo = typed;
        if (m_reacao)
            m_reacao(r);
        return r;
    }
    const ItemKind &kind = m_tipo();
    r = procuraItem(m_db, kind, typed);
    // The field takes the padded code even when the look-up misses or fails: "12" then shows as
    // "00000012".
    m_edit->setText(r.codigo);
    switch (r.result) {
    case ItemLookup::Encontrado:
        m_nome->setText(r.nome);
        break;
    case ItemLookup::NaoCadastrado:
        m_nome->clear();
        warn(m_mensagem ? m_mensagem(kind) : mensagemNaoCadastrado(kind));
        break;
    case ItemLookup::Falhou:
        m_nome->clear();
        error(r.erro);
        break;
    // Not reached, since blank text has returned above; it is listed so the switch covers each
    // result.
    case ItemLookup::Vazio:
        break;
    }
    // Runs last, so the reaction finds the code and name already updated and any message already
    // shown.
    if (m_reacao)
        m_reacao(r);
    return r;
}

void CampoItem::pesquisa()
{
    const ItemKind &kind = m_tipo();
    // A cancelled choice leaves code and name as they were.
    if (!pickers::chooseItem(m_db, QString(kind.letter), m_edit->text(), false, m_edit->window()))
        return;
    // The picker hands its choice back through the session. Going through sai() then gives a
    // picked code the same look-up, name and reaction as a typed one.
    m_edit->setText(session().CodigoItemAtual);
    sai();
}

// ---- the window --------------------------------------------------------------------

ReportWindow::ReportWindow(QSqlDatabase db, ReportWindowSpec spec, QWidget *parent)
    : QDialog(parent), m_db(std::move(db)), m_spec(std::move(spec))
{
    setObjectName(m_spec.nomeDesigner);
    setWindowTitle(m_spec.titulo);
    setModal(true);
    // Closing only hides the dialog; whoever created it still owns it and can go on using it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *layout = new QVBoxLayout(this);
    m_faixa = new QLabel(m_spec.faixa.isEmpty() ? m_spec.titulo : m_spec.faixa, this);
    m_faixa->setObjectName(QStringLiteral("faixa"));
    QFont f = m_faixa->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    m_faixa->setFont(f);
    m_faixa->setAlignment(Qt::AlignCenter);
    m_faixa->setFrameShape(QFrame::StyledPanel);
    m_faixa->setMargin(6);
    layout->addWidget(m_faixa);

    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("filtros"));
    layout->addWidget(m_area, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_print = new QPushButton(m_spec.rotuloImprime, this);
    m_print->setObjectName(QStringLiteral("imprime"));
    buttons->addWidget(m_print);
    // A window without an export gets no button, which is why the loop below tests for null.
    if (m_spec.exportacao != Exportacao::Nenhuma) {
        m_export = new QPushButton(m_spec.rotuloExporta, this);
        m_export->setObjectName(QStringLiteral("exporta"));
        buttons->addWidget(m_export);
        connect(m_export, &QPushButton::clicked, this, [this] { exporta(); });
    }
    m_close = new QPushButton(QStringLiteral("Fecha"), this);
    m_close->setObjectName(QStringLiteral("fecha"));
    // Clicking "Fecha" leaves the field where it is: a field that refuses what was
    // typed and keeps the focus would otherwise hold the clerk in the window.
    m_close->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    // QDialog makes its push buttons auto-default, so Enter in a filter field would otherwise
    // click one of them.
    for (QPushButton *b : {m_print, m_export, m_close})
        if (b)
            b->setAutoDefault(false);

    connect(m_print, &QPushButton::clicked, this, [this] { imprime(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

ReportWindow::~ReportWindow() = default;

ReportKey ReportWindow::chave(const QString &nome, const QString &tituloPadrao, const QString &tituloLayout) const
{
    // The other members keep their defaults: criaRegistro stays false, so a missing row is not
    // inserted unless the caller changes the returned key.
    ReportKey k;
    k.numero = m_spec.numero;
    k.nome = nome;
    k.tituloPadrao = tituloPadrao;
    k.tituloLayout = tituloLayout;
    return k;
}

bool ReportWindow::executaMontagem(const std::function<bool(ReportBuild &)> &monta, Erro erro)
{
    bool made = false, failed = false;
    QString failure;
    {
        // Declared before the build and so destroyed after it: leaving this block ends the
        // snapshot first and then restores the cursor, both ahead of any message.
        Hourglass hourglass;
        ReportBuild build(m_db);
        // When the snapshot could not be opened, monta is not called at all.
        made = build.ok() && monta(build);
        // Asked even when monta returned true: a statement that failed unnoticed inside it still
        // makes the whole build fail.
        failed = !build.termina();
        failure = build.erro();
    }
    // The snapshot and the hourglass are over: now the message.
    const QString aviso = std::exchange(m_aviso, QString());
    // A failed build shows only its error. The notice was taken out of m_aviso in either case, so
    // it cannot turn up after a later build.
    if (!failed && !aviso.isEmpty())
        warn(aviso);
    if (failed) {
        // Silencioso drops the error box only; the caller still gets false.
        if (erro == Silencioso)
            return false;
        error(failure.isEmpty() ? QStringLiteral("Erro ao ler o banco de dados.") : failure);
        return false;
    }
    // False here means monta itself stopped although no statement failed; the only message then is
    // the notice it may have left.
    return made;
}

bool ReportWindow::leData(CampoData *campo, QDate *out, const QString &recusa)
{
    const fieldrules::DateRead r = campo->leitura(recusa);
    // On a refusal *out keeps its old value, so the caller must stop on false.
    if (!r.ok) {
        error(r.message);
        campo->setFocus();
        return false;
    }
    *out = r.date;
    return true;
}

bool ReportWindow::imprime()
{
    if (!leFiltros())
        return false;
    std::vector<Relatorio> reports;
    if (!executaMontagem([&](ReportBuild &b) { return montaRelatorios(b, &reports); }))
        return false;
    // The reports were all built in one snapshot before the first preview opens, so they show the
    // same state of the data.
    for (Relatorio &r : reports)
        previewRelatorio(m_db, session(), r.chave, std::move(r.report), this, m_spec.fonteLogo);
    return true;
}

bool ReportWindow::montaPlanilha(ReportBuild &, PlanilhaExport *)
{
    // A window that exports a sheet without its own montaPlanilha stops here: exporta returns
    // before anything is written. montaDataset below works the same way.
    return false;
}

bool ReportWindow::montaDataset(ReportBuild &, DatasetExport *)
{
    return false;
}

sheet::TitleBlock ReportWindow::blocoTitulo(const PlanilhaExport &p) const
{
    sheet::TitleBlock t = tituloPlanilha(session(), p.titulo, p.filtros, p.produto);
    // Called without a name, carregaEmpresa takes the first company by name; with no company row
    // the sheet's company is empty.
    if (m_spec.empresaPlanilha == EmpresaPlanilha::PrimeiraEmpresa)
        t.company = carregaEmpresa(m_db).nome;
    return t;
}

bool ReportWindow::exporta()
{
    // Cleared first, so an export that is refused or fails does not leave the previous result to
    // be read as its own.
    m_lastExport = {};
    if (m_spec.exportacao == Exportacao::Nenhuma || !leFiltros())
        return false;
    if (m_spec.exportacao == Exportacao::Planilha) {
        PlanilhaExport p;
        if (!executaMontagem([&](ReportBuild &b) { return montaPlanilha(b, &p); }))
            return false;
        sheet::ExportTable t;
        t.title = blocoTitulo(p);
        t.headings = p.cabecalhos;
        t.dates = p.datas;
        // A row function supplied by the window needs its own total. It is called after the build
        // has been destroyed, so it must not read through that build.
        if (p.proxima) {
            t.next = p.proxima;
            t.rowCount = p.total;
        } else {
            int next = 0;
            // Each line is handed over once: the list and the sheet never hold it twice.
            t.next = [&](QVector<QVariant> &row) {
                if (next >= p.linhas.size())
                    return false;
                row = std::move(p.linhas[next]);
                p.linhas[next++] = QVector<QVariant>();
                return true;
            };
            t.rowCount = p.linhas.size();
        }
        m_lastExport = sheet::exportaPlanilha(t, m_exportOptions);
        return m_lastExport.ok;
    }
    DatasetExport d;
    if (!executaMontagem([&](ReportBuild &b) { return montaDataset(b, &d); }))
        return false;
    QVector<int> cols;
    QStringList labels;
    // Without a field list every column goes out, in statement order and under its own name.
    if (d.campos.isEmpty()) {
        for (int c = 0; c < d.linhas.campos.size(); ++c) {
            cols << c;
            labels << d.linhas.campos.at(c);
        }
    } else {
        for (const CampoDataset &c : d.campos) {
            // cols and labels grow together, so position i in both means the same column. Memo
            // fields and names the statement lacks are skipped: of Codigo, Nome and a memo Obs at
            // 0, 1 and 2, cols keeps 0 and 1.
            const int at = d.linhas.coluna(c.nome);
            if (c.memo || at < 0)
                continue;
            cols << at;
            labels << (c.rotulo.isEmpty() ? c.nome : c.rotulo);
        }
    }
    // The rows are copied into a model because exportModel takes one. Values go in as QVariants,
    // not as formatted text, so numbers and dates keep their types.
    QStandardItemModel model(int(d.linhas.size()), int(cols.size()));
    model.setHorizontalHeaderLabels(labels);
    for (int r = 0; r < d.linhas.size(); ++r)
        for (int c = 0; c < cols.size(); ++c)
            model.setData(model.index(r, c), d.linhas.linhas.at(r).value(cols.at(c)), Qt::EditRole);
    m_lastExport = sheet::exportModel(model, d.nome, m_spec.titulo, m_exportOptions);
    return m_lastExport.ok;
}

} // namespace tav::reporting
