#include "reports/stock/windows/PurchaseFilters.h"

#include "reports/stock/core/SupplierPurchases.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace tav::stockreports {

using namespace reporting;

ReportWindowSpec quadroCompras(const QString &nome, const QString &rotuloExporta, const QString &rotuloImprime)
{
    ReportWindowSpec s = ReportWindowSpec::padrao(nome);
    if (!rotuloImprime.isEmpty())
        s.rotuloImprime = rotuloImprime;
    s.rotuloExporta = rotuloExporta;
    return s;
}

QGridLayout *linhaPeriodo(QWidget *a, const QString &rotulo, const QString &rotuloTodos, CampoData **de,
                          CampoData **ate, QCheckBox **todo)
{
    auto *g = new QGridLayout(a);
    auto *data1 = new CampoData(CampoData::Mascara, a);
    data1->setObjectName(QStringLiteral("DateEdit1"));
    auto *data2 = new CampoData(CampoData::Mascara, a);
    data2->setObjectName(QStringLiteral("DateEdit2"));
    auto *todos = new QCheckBox(rotuloTodos, a);
    todos->setObjectName(QStringLiteral("CheckBox1"));
    todos->setChecked(true);
    data1->setEnabled(false);
    data2->setEnabled(false);
    auto *datas = new QHBoxLayout;
    datas->addWidget(new QLabel(rotulo, a));
    datas->addWidget(data1);
    datas->addWidget(new QLabel(QStringLiteral("a"), a));
    datas->addWidget(data2);
    datas->addWidget(todos);
    datas->addStretch(1);
    g->addLayout(datas, 0, 0, 1, 2);

    QObject::connect(todos, &QCheckBox::toggled, a, [data1, data2](bool on) {
        data1->setEnabled(!on);
        data2->setEnabled(!on);
    });
    *de = data1;
    *ate = data2;
    *todo = todos;
    return g;
}

QComboBox *listaFornecedores(QSqlDatabase db, QGridLayout *g, QWidget *a, int linha, const QString &rotulo)
{
    QStringList nomes;
    const bool ok = ItensFornecedor::nomesFornecedores(db, &nomes);
    auto *fornecedor = new QComboBox(a);
    fornecedor->setObjectName(QStringLiteral("ComboBox1"));
    fornecedor->setEditable(true);
    preencheLista(fornecedor, QStringLiteral("Todos os fornecedores"), nomes, ok);
    g->addWidget(new QLabel(rotulo, a), linha, 0);
    g->addWidget(fornecedor, linha, 1);
    return fornecedor;
}

} // namespace tav::stockreports
