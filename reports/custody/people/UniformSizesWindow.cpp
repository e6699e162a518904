/*
 * Shows how many employees have each uniform size, one table for each piece, narrowed by five
 * lists. The constructor fills the lists and creates an empty model for each piece, then runs gera
 * once; after that the tables change only when gera runs again. gera reads the lists into a
 * PessoasFiltro, has UniformSizes::conta do the counting and rewrites the models.
 */
#include "reports/custody/people/UniformSizesWindow.h"

#include "reports/custody/CustodyFilters.h"
#include "shell/reporting/ReportFilters.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::custody {

UniformSizesWindow::UniformSizesWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(std::move(db))
{
    const QString titulo = QStringLiteral("Resumo de tamanhos para uniformes");
    auto *layout = faixaDaJanela(this, QStringLiteral("TForm137"), titulo, titulo);

    struct Def {
        const char *rotulo, *todos;
        ListaPessoas lista;
    };
    // Rows follow the enum Lista, because gera picks a combo by that index: Setor is 2, the third
    // row.
    static const Def defs[Listas] = {
        {"Gerência", "Todas as Gerencias", ListaPessoas::Gerencias},
        {"Supervisor", "Todos os Supervisores", ListaPessoas::Supervisores},
        {"Setor", "Todos os Setores", ListaPessoas::Setores},
        {"Encarregado", "Todos os Encarregados", ListaPessoas::Encarregados},
        {"Contrato", "Todos os Contratos", ListaPessoas::Contratos},
    };
    auto *g = new QGridLayout;
    for (int i = 0; i < Listas; ++i) {
        g->addWidget(new QLabel(QString::fromUtf8(defs[i].rotulo), this), i, 0);
        m_listas[i] = listaEditavel(QStringLiteral("ComboBox%1").arg(i + 1), this);
        bool ok = true;
        // m_db is used here, since db was moved from in the initializer.
        const QStringList valores = listaPessoas(m_db, defs[i].lista, &ok);
        reporting::preencheLista(m_listas[i], QString::fromUtf8(defs[i].todos), valores, ok);
        g->addWidget(m_listas[i], i, 1);
    }
    g->setColumnStretch(1, 1);
    layout->addLayout(g);

    auto *caixas = new QHBoxLayout;
    for (int p = 0; p < UniformSizes::Pecas; ++p) {
        auto *box = new QGroupBox(UniformSizes::titulo(UniformSizes::Peca(p)), this);
        auto *bl = new QVBoxLayout(box);
        // The window owns the model and keeps it in m_modelos, so gera can refill it without
        // touching the view.
        m_modelos[p] = new QStandardItemModel(0, 2, this);
        m_modelos[p]->setHorizontalHeaderLabels({QStringLiteral("Tamanho"), QStringLiteral("Qtdade")});
        auto *grid = new QTableView(box);
        grid->setModel(m_modelos[p]);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->verticalHeader()->hide();
        // Both columns in the narrow grid: the size takes what the count leaves.
        grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        bl->addWidget(grid);
        caixas->addWidget(box);
    }
    layout->addLayout(caixas, 1);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    m_gera = new QPushButton(QStringLiteral("Gerar"), this);
    m_gera->setObjectName(QStringLiteral("sBitBtn1"));
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton1"));
    botoes->addWidget(m_gera);
    botoes->addWidget(fecha);
    layout->addLayout(botoes);
    connect(m_gera, &QPushButton::clicked, this, &UniformSizesWindow::gera);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 560);
    m_listas[Gerencia]->setFocus();
    // Comes last, because gera reads the five lists and writes the models made above.
    gera();
}

void UniformSizesWindow::gera()
{
    // Company, shift and name are left unset; conta puts its own values in those fields.
    PessoasFiltro f;
    f.gerencia = m_listas[Gerencia]->currentText();
    f.supervisor = m_listas[Supervisor]->currentText();
    f.setor = m_listas[Setor]->currentText();
    f.encarregado = m_listas[Encarregado]->currentText();
    f.contrato = m_listas[Contrato]->currentText();
    // A failed statement leaves the boxes empty.
    const UniformSizes s = UniformSizes::conta(m_db, f);
    for (int p = 0; p < UniformSizes::Pecas; ++p) {
        QStandardItemModel *m = m_modelos[p];
        // Removing the rows leaves the column captions in place, which clear would drop, and keeps
        // a second run from adding to the first one's lines.
        m->removeRows(0, m->rowCount());
        for (const SizeCount &c : s.pecas[p]) {
            // The count goes in as text, so its alignment is set by hand; appendRow then gives
            // both items to the model.
            auto *q = new QStandardItem(QString::number(c.qtdade));
            q->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m->appendRow({new QStandardItem(c.tamanho), q});
        }
    }
}

} // namespace tav::custody
