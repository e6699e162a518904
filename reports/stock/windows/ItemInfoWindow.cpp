/*
 * Shows the stock movements, balance and photo of one item on screen, for its whole history or for
 * a period. A code typed in the field arrives at achou as a lookup result, while pesquisa takes
 * one from the picker. achou stores the found code in m_codigo, loads the photo and calls calcula,
 * which fetches the figures and passes them to mostra. m_codigo is the switch for all
 * recalculation: while it is empty, changes to the tick or the dates fetch nothing. nova returns
 * the window to that state.
 */
#include "reports/stock/windows/ItemInfoWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "reports/stock/core/ItemCards.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "shell/formats/Formats.h"
#include "shell/helpers/FieldExit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace tav::stockreports {

using namespace reporting;

namespace {
// Chosen by the kind's letter: 'E' for EPIs, 'F' for tools, and the general wording for any other.
// Only pesquisa uses these messages.
QString mensagemPesquisa(const ItemKind &k)
{
    switch (k.letter.unicode()) {
    case 'E': return QStringLiteral("Código de EPI não encontrado");
    case 'F': return QStringLiteral("Código da Ferramenta não encontrado");
    default: return QStringLiteral("Código do item não encontrado");
    }
}
} // namespace

ItemInfoWindow::ItemInfoWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, ReportWindowSpec::padrao(QStringLiteral("TForm107")), parent)
{
    botaoImprime()->hide(); // screen only
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);
    tipo = new GrupoOpcoes(QString(), {QStringLiteral("EPI"), QStringLiteral("Ferramenta"), QStringLiteral("Itens diversos")},
                           QStringLiteral("RadioGroup1"), a, true);
    g->addWidget(tipo, 0, 0, 1, 4);

    codigo = new CampoItem(db, [this]() -> const ItemKind & { return kind(); }, a);
    codigo->edit()->setMaxLength(8);
    g->addWidget(new QLabel(QStringLiteral("Código"), a), 1, 0);
    g->addWidget(codigo->edit(), 1, 1);
    g->addWidget(codigo->botaoPesquisa(), 1, 2);
    g->addWidget(codigo->nome(), 1, 3);

    periodo = new QCheckBox(a);
    periodo->setObjectName(QStringLiteral("CheckBox1"));
    // The tick stands between the caption and the dates.
    QHBoxLayout *datas = linhaDatas(a, &data1, &data2, {.rotulo = QString(), .diaZero = true});
    // Both insertions go to position 0, so the later one ends up first: the row reads caption,
    // tick, dates.
    datas->insertWidget(0, periodo);
    datas->insertWidget(0, new QLabel(QStringLiteral("Período"), a));
    g->addLayout(datas, 2, 0, 1, 4);

    // Indexed like campos and like the array in mostra, so the three must keep one order. The
    // nullptr slots, 3 and 9, are the boxes that receive entradas and saidas and stand without a
    // caption.
    static const char *rotulos[11] = {"Compradas", "Entrada extra", "Devolvidas", nullptr, "Entregues",
                                      "Em manutenção", "Irrecuperáveis", "A ser enviada", "Venda", nullptr,
                                      "Em estoque"};
    auto *entradas = new QGroupBox(QStringLiteral("ENTRADAS"), a);
    auto *saidas = new QGroupBox(QStringLiteral("SAÍDAS"), a);
    auto *saldo = new QGroupBox(QStringLiteral("SALDO"), a);
    auto *le = new QGridLayout(entradas), *ls = new QGridLayout(saidas), *lb = new QGridLayout(saldo);
    for (int i = 0; i < 11; ++i) {
        // Fields 0 to 3 go to the entries box, 4 to 9 to the exits and 10 to the balance, with
        // rows counted anew in each box. Field 6, "Irrecuperáveis", lands in the exits at row 6 -
        // 4 = 2.
        QGroupBox *box = i < 4 ? entradas : i < 10 ? saidas : saldo;
        QGridLayout *l = i < 4 ? le : i < 10 ? ls : lb;
        const int row = i < 4 ? i : i < 10 ? i - 4 : 0;
        campos[i] = new QLineEdit(box);
        campos[i]->setObjectName(QStringLiteral("campo%1").arg(i));
        campos[i]->setReadOnly(true);
        campos[i]->setFocusPolicy(Qt::NoFocus);
        campos[i]->setAlignment(Qt::AlignRight);
        // The captions are plain char strings with accented letters, so they are decoded
        // explicitly as UTF-8.
        if (rotulos[i])
            l->addWidget(new QLabel(QString::fromUtf8(rotulos[i]), box), row, 0);
        l->addWidget(campos[i], row, 1);
    }
    auto *blocos = new QHBoxLayout;
    blocos->addWidget(entradas, 0, Qt::AlignTop);
    blocos->addWidget(saidas, 0, Qt::AlignTop);
    blocos->addWidget(saldo, 0, Qt::AlignTop);
    foto = new QLabel(a);
    foto->setObjectName(QStringLiteral("DBImage1"));
    foto->setFixedSize(150, 150);
    // The picture is stretched to the fixed 150 by 150 label whatever its proportions.
    foto->setScaledContents(true);
    foto->setFrameShape(QFrame::StyledPanel);
    blocos->addWidget(foto, 0, Qt::AlignTop);
    g->addLayout(blocos, 3, 0, 1, 4);

    novaConsulta = new QPushButton(QStringLiteral("Nova consulta"), a);
    novaConsulta->setObjectName(QStringLiteral("sButton1"));
    // Keeps Enter in a dialog from pressing this button and wiping the query.
    novaConsulta->setAutoDefault(false);
    g->addWidget(novaConsulta, 4, 0, 1, 2, Qt::AlignLeft);
    g->setColumnStretch(3, 1);

    connect(tipo, &GrupoOpcoes::clicado, this, [this] { foto->hide(); });
    // Entering the code field starts a new query, so the figures, name and photo of the last item
    // go away before a new code is typed. The session's kind is set here for whatever reads it
    // while the code is being entered.
    helpers::onFieldEnter(codigo->edit(), [this] {
        zera();
        session().TipoItemAtual = QString(kind().letter);
        codigo->nome()->clear();
        foto->hide();
    });
    codigo->setReacao([this](const ItemLookup &r) { achou(r); });
    // The picker here has its own messages.
    disconnect(codigo->botaoPesquisa(), nullptr, codigo, nullptr);
    connect(codigo->botaoPesquisa(), &QToolButton::clicked, this, &ItemInfoWindow::pesquisa);
    // The dates can be edited only while the tick is on. The figures are fetched again either way,
    // because the tick itself decides whether the period counts.
    connect(periodo, &QCheckBox::clicked, this, [this](bool on) {
        data1->setEnabled(on);
        data2->setEnabled(on);
        calcula();
    });
    helpers::onFieldExit(data1, [this] { calcula(); });
    helpers::onFieldExit(data2, [this] { calcula(); });
    connect(novaConsulta, &QPushButton::clicked, this, &ItemInfoWindow::nova);
    // Comes last because it touches the fields, the photo and the dates, which must all exist by
    // now.
    nova();
}

const ItemKind &ItemInfoWindow::kind() const
{
    const int i = tipo->escolhido();
    // The order here is EPI, tool, misc items, with EPI as the fallback. ItemCardsWindow has tools
    // first, so an index from one window does not fit the other.
    return i == 1 ? itemkind::tools() : i == 2 ? itemkind::miscellaneous() : itemkind::epis();
}

void ItemInfoWindow::showEvent(QShowEvent *e)
{
    ReportWindow::showEvent(e);
    // The focus is placed on the first show only; showing the window again leaves it where it was.
    if (m_firstShow.once()) {
        codigo->edit()->setFocus();
    }
}

void ItemInfoWindow::nova()
{
    codigo->edit()->clear();
    codigo->nome()->clear();
    // Forgetting the code makes calcula return early, so moving through the dates afterwards does
    // not bring back the old item's figures.
    m_codigo.clear();
    // The tick and the typed dates survive a new query; only the enabled state is brought in line
    // with the tick.
    data1->setEnabled(periodo->isChecked());
    data2->setEnabled(periodo->isChecked());
    zera();
    foto->hide();
    codigo->edit()->setFocus();
}

void ItemInfoWindow::zera()
{
    // Shows the values of a default InfoItem through the same path as real figures. m_info itself
    // is not touched.
    mostra(InfoItem());
}

void ItemInfoWindow::mostra(const InfoItem &i)
{
    // Listed in field order, not in the order of the structure: position 3 goes to the uncaptioned
    // entries box, 9 to the uncaptioned exits box and 10 to the balance.
    const double v[11] = {i.compradas, i.extra, i.devolvidas, i.entradas, i.entregues, i.manutencao,
                          i.irrecuperaveis, i.aEnviar, i.venda, i.saidas, i.emEstoque};
    for (int k = 0; k < 11; ++k)
        campos[k]->setText(fmt::number(v[k], 3));
}

void ItemInfoWindow::achou(const ItemLookup &r)
{
    // An unknown code clears m_codigo, so a later change of date cannot recalculate the previous
    // item under the wrong code.
    if (r.result == ItemLookup::NaoCadastrado) {
        m_codigo.clear();
        codigo->edit()->setFocus();
        return;
    }
    // An empty or failed lookup ends here with m_codigo as it was.
    if (r.result != ItemLookup::Encontrado)
        return;
    // Must be set before calcula, which does nothing while it is empty.
    m_codigo = r.codigo;
    session().TipoItemAtual = QString(kind().letter);
    const QImage img = imagemItem(InformacoesItem::foto(db(), kind(), r.codigo));
    foto->setPixmap(QPixmap::fromImage(img));
    foto->show();
    calcula();
}

void ItemInfoWindow::pesquisa()
{
    zera();
    const ItemKind &k = kind();
    session().TipoItemAtual = QString(k.letter);
    // The picker's answer is read back from this session field, so it is loaded with the typed
    // text first. Closing the picker without a choice then leaves the typed text to be looked up.
    session().CodigoItemAtual = codigo->edit()->text();
    pickers::chooseItem(db(), QString(k.letter), codigo->edit()->text(), false, this);
    const QString escolhido = session().CodigoItemAtual;
    // Located as it stands: a typed code the picker left unpadded is not found.
    const ItemLookup r = procuraItem(db(), k, escolhido);
    // The second test compares the code with its padded form: a typed "123" that padCodigo would
    // lengthen is refused even if the lookup finds an item.
    if (r.result != ItemLookup::Encontrado || padCodigo(escolhido) != escolhido) {
        if (r.result == ItemLookup::Falhou)
            error(r.erro);
        else
            warn(mensagemPesquisa(k));
        codigo->edit()->clear();
        return;
    }
    codigo->edit()->setText(r.codigo);
    codigo->nome()->setText(r.nome);
    codigo->sai();
}

void ItemInfoWindow::calcula()
{
    if (m_codigo.isEmpty())
        return;
    const ItemKind &k = kind();
    session().TipoItemAtual = QString(k.letter);
    // A date that cannot be read counts as day zero.
    auto dataDe = [](CampoData *c) {
        const QDate d = c->vazio() ? QDate() : fmt::parseDate(c->displayText());
        return d.isValid() ? d : dataVazia();
    };
    const bool p = periodo->isChecked();
    // Both dates are read even with the tick off; p tells the query whether to apply them.
    const QDate de = dataDe(data1), ate = dataDe(data2);
    InfoItem info;
    // The figures go into a local first, so a failed query leaves both m_info and the fields as
    // they were.
    if (!executaMontagem([&](ReportBuild &b) { return InformacoesItem::calcula(b, k, m_codigo, p, de, ate, &info); }))
        return;
    m_info = info;
    mostra(info);
}

} // namespace tav::stockreports
