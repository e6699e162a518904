/*
 * Builds the filter widgets that the report windows have in common. A date pair comes in a box
 * row, in a grid row or with a whole-period tick, and criaDatas makes the fields in each case, so
 * their names and blank handling agree. The combo helpers read their values and end in lista.
 * Nothing here parses a filter: the windows read the widgets themselves.
 */
#include "reports/stock/windows/PurchaseFilters.h"

#include "reports/stock/core/Lists.h"
#include "reports/stock/core/SupplierPurchases.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace tav::stockreports {

using namespace reporting;

ReportWindowSpec quadro(const QString &nome, const QString &faixa, const QString &rotuloExporta,
                        const QString &rotuloImprime)
{
    ReportWindowSpec s = ReportWindowSpec::padrao(nome);
    if (!faixa.isEmpty())
        s.faixa = faixa;
    if (!rotuloImprime.isEmpty())
        s.rotuloImprime = rotuloImprime;
    if (!rotuloExporta.isEmpty())
        s.rotuloExporta = rotuloExporta;
    return s;
}

// Maps an option's position to a kind: 1 is tools, 2 is miscellaneous, and 0 or anything else is
// EPI.
const ItemKind &tipoEpiPrimeiro(int i)
{
    return i == 1 ? itemkind::tools() : i == 2 ? itemkind::miscellaneous() : itemkind::epis();
}

// Positions 0 and 1 are swapped against tipoEpiPrimeiro, so a window has to call the one that
// matches the order of its captions: 1 is tools there and EPI here.
const ItemKind &tipoFerramentaPrimeiro(int i)
{
    return i == 1 ? itemkind::epis() : i == 2 ? itemkind::miscellaneous() : itemkind::tools();
}

namespace {
void criaDatas(QWidget *a, CampoData **de, CampoData **ate, const Periodo &p)
{
    *de = new CampoData(p.tipo, a);
    (*de)->setObjectName(p.nome + QLatin1Char('1'));
    *ate = new CampoData(p.tipo, a);
    (*ate)->setObjectName(p.nome + QLatin1Char('2'));
    (*de)->setVazioDiaZero(p.diaZero);
    (*ate)->setVazioDiaZero(p.diaZero);
}
} // namespace

QHBoxLayout *linhaDatas(QWidget *a, CampoData **de, CampoData **ate, const Periodo &p)
{
    criaDatas(a, de, ate, p);
    auto *datas = new QHBoxLayout;
    // With an empty caption there is no label, and a caller's rotuloDe pointer is left unwritten.
    if (!p.rotulo.isEmpty()) {
        auto *r = new QLabel(p.rotulo, a);
        datas->addWidget(r);
        if (p.rotuloDe)
            *p.rotuloDe = r;
    }
    datas->addWidget(*de);
    auto *entre = new QLabel(p.entre, a);
    datas->addWidget(entre);
    if (p.rotuloEntre)
        *p.rotuloEntre = entre;
    datas->addWidget(*ate);
    if (p.fecha)
        datas->addStretch(1);
    return datas;
}

// Unlike linhaDatas, this ignores fecha, rotuloDe and rotuloEntre, and adds the caption label even
// when its text is empty.
void gradeDatas(QGridLayout *g, int linha, QWidget *a, CampoData **de, CampoData **ate, const Periodo &p)
{
    criaDatas(a, de, ate, p);
    g->addWidget(new QLabel(p.rotulo, a), linha, 0);
    g->addWidget(*de, linha, 1);
    g->addWidget(new QLabel(p.entre, a), linha, 2);
    g->addWidget(*ate, linha, 3);
}

QGridLayout *linhaPeriodo(QWidget *a, const QString &rotulo, const QString &rotuloTodos, CampoData **de,
                          CampoData **ate, QCheckBox **todo)
{
    auto *g = new QGridLayout(a);
    QHBoxLayout *datas = linhaDatas(a, de, ate, {.rotulo = rotulo, .fecha = false});
    CampoData *data1 = *de, *data2 = *ate;
    auto *todos = new QCheckBox(rotuloTodos, a);
    todos->setObjectName(QStringLiteral("CheckBox1"));
    // The box is ticked before the connection exists, so the dates have to be switched off by hand
    // to match.
    todos->setChecked(true);
    data1->setEnabled(false);
    data2->setEnabled(false);
    datas->addWidget(todos);
    datas->addStretch(1);
    g->addLayout(datas, 0, 0, 1, 2);

    // The field pointers are captured by value, because de and ate may point at variables that are
    // gone when the box is toggled. With a as context, the connection ends when a is destroyed.
    QObject::connect(todos, &QCheckBox::toggled, a, [data1, data2](bool on) {
        data1->setEnabled(!on);
        data2->setEnabled(!on);
    });
    *todo = todos;
    return g;
}

QComboBox *lista(QGridLayout *g, QWidget *a, int linha, const Lista &l, const QStringList &valores, bool ok)
{
    auto *c = new QComboBox(a);
    c->setObjectName(l.nome);
    if (l.editavel)
        c->setEditable(true);
    // ok goes along so that a failed statement can be told from an empty result.
    preencheLista(c, l.todos, valores, ok);
    g->addWidget(new QLabel(l.rotulo, a), linha, 0);
    g->addWidget(c, linha, 1, 1, l.colunas);
    return c;
}

QComboBox *listaTiposMaterial(QSqlDatabase db, QGridLayout *g, QWidget *a, int linha, const Lista &l)
{
    QStringList valores;
    const bool ok = tiposMaterial(db, &valores);
    return lista(g, a, linha, l, valores, ok);
}

QComboBox *listaLocais(QSqlDatabase db, QGridLayout *g, QWidget *a, int linha, const Lista &l)
{
    QStringList valores;
    const bool ok = locais(db, &valores);
    return lista(g, a, linha, l, valores, ok);
}

// The object name is fixed as ComboBox1, so another list in the same window needs a different name
// to be found by it.
QComboBox *listaFornecedores(QSqlDatabase db, QGridLayout *g, QWidget *a, int linha, const QString &rotulo)
{
    QStringList nomes;
    const bool ok = ItensFornecedor::nomesFornecedores(db, &nomes);
    return lista(g, a, linha,
                 {.rotulo = rotulo,
                  .nome = QStringLiteral("ComboBox1"),
                  .todos = QStringLiteral("Todos os fornecedores"),
                  .editavel = true},
                 nomes, ok);
}

} // namespace tav::stockreports
