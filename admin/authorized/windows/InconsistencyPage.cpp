/*
 * Lists pending deliveries with inconsistencies for either EPIs or tools, and only when asked.
 * consultar() reads the kind, gets the whole list in one call and fills a model of five columns,
 * which the grid shows without editing. Showing the step empties the model, so results of an
 * earlier visit do not linger.
 */
#include "admin/authorized/windows/InconsistencyPage.h"

#include "admin/authorized/core/Inconsistencies.h"
#include "admin/authorized/windows/AuthorizedWindow.h"
#include "admin/authorized/windows/TermsPage.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/formats/Formats.h"

#include <QButtonGroup>
#include <QLabel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::authorized {

InconsistencyPage::InconsistencyPage(AuthorizedWindow &frame) : AuthorizedPage(frame)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(orgwin::heading(QStringLiteral("CONSULTA INCONSISTÊNCIA REGISTRO DE ENTREGAS"), this));
    auto *top = new QHBoxLayout;
    auto *group = new QGroupBox(QStringLiteral("Tipo"), this);
    group->setObjectName(QStringLiteral("RadioGroup7"));
    auto *gl = new QHBoxLayout(group);
    m_kind = new QButtonGroup(this);
    auto *epi = new QRadioButton(QStringLiteral("EPI"), group);
    auto *tool = new QRadioButton(QStringLiteral("Ferramenta"), group);
    epi->setChecked(true);
    // consultar() tests for id 1 and takes anything else as EPI, so these two ids must stay as
    // they are.
    m_kind->addButton(epi, 0);
    m_kind->addButton(tool, 1);
    gl->addWidget(epi);
    gl->addWidget(tool);
    top->addWidget(group);
    auto *consult = new QPushButton(QStringLiteral("Consultar"), this);
    consult->setObjectName(QStringLiteral("sButton17"));
    top->addWidget(consult);
    top->addStretch();
    layout->addLayout(top);

    // The order of the headers must match the order of the items in consultar(), since the columns
    // are tied only by position.
    m_model = new QStandardItemModel(0, 5, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Código"),
                                        QStringLiteral("Descrição"), QStringLiteral("Entregue")});
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid5"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(frame.closeButton(this));
    layout->addLayout(bottom);

    connect(consult, &QPushButton::clicked, this, &InconsistencyPage::consultar);
    // The kind choice here also rebuilds the term tab's lists, as it always did.
    connect(m_kind, &QButtonGroup::idClicked, this, [this](int) {
        // The terms page may be absent, and then the click changes only this page. The explicit
        // this-> is needed because the constructor's parameter is also called frame and would hide
        // the method.
        if (TermsPage *terms = this->frame().pageOf<TermsPage>())
            terms->kindClicked();
    });
}

// Removes the rows but keeps the column headers, which the model's clear() would drop too.
void InconsistencyPage::showStep() { m_model->removeRows(0, m_model->rowCount()); }

// Lines that came back are shown even when the list reports an error; the message opens after they
// are in the grid.
void InconsistencyPage::consultar()
{
    m_model->removeRows(0, m_model->rowCount());
    const ItemKind &kind = m_kind->checkedId() == 1 ? itemkind::tools() : itemkind::epis();
    const InconsistencyList list = pendingInconsistencies(frame().db(), kind);
    for (const InconsistencyLine &l : list.lines) {
        // The quantity is stored as text with two decimals and needs its alignment set by hand.
        // Once appended, the items belong to the model, which deletes them when their rows are
        // removed.
        auto *qty = new QStandardItem(fmt::number(l.entregue, 2));
        qty->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow({new QStandardItem(l.matricula), new QStandardItem(l.nome), new QStandardItem(l.codigo),
                            new QStandardItem(l.descricao), qty});
    }
    // Comes after the loop because the widths are measured from the rows present.
    m_grid->resizeColumnsToContents();
    if (!list.ok)
        error(list.error);
}

} // namespace tav::authorized
