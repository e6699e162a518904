/*
 * Builds and reads widgets that several people windows have in common, leaving their placement to
 * the window. Ownership follows Qt's parents: the widgets belong to parent, the button group and
 * the grid's model to dono, and they go away with those objects.
 */
#include "reports/custody/people/PeopleWindowParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>

namespace tav::custody {

void criaOrdemEDemitidos(QObject *dono, QWidget *parent, QRadioButton **nome, QRadioButton **matricula,
                         QCheckBox **demitidos)
{
    *nome = new QRadioButton(QStringLiteral("Ordem Nome"), parent);
    (*nome)->setObjectName(QStringLiteral("RadioButton1"));
    *matricula = new QRadioButton(QStringLiteral("Ordem matrícula"), parent);
    (*matricula)->setObjectName(QStringLiteral("RadioButton2"));
    (*matricula)->setChecked(true);
    auto *ordem = new QButtonGroup(dono);
    ordem->addButton(*nome);
    ordem->addButton(*matricula);
    *demitidos = new QCheckBox(QStringLiteral("Incluir demitidos"), parent);
    (*demitidos)->setObjectName(QStringLiteral("CheckBox6"));
}

void lePessoas(QComboBox *const *listas, PessoasFiltro *f)
{
    // The order here is the contract with the caller: listas must hold at least seven non-null
    // combos in this same order, since they are dereferenced by position alone.
    QString *const campos[] = {&f->empresa, &f->gerencia, &f->supervisor, &f->setor,
                               &f->encarregado, &f->contrato, &f->turno};
    for (int i = 0; i < int(std::size(campos)); ++i)
        *campos[i] = listas[i]->currentText();
}

void ResultadoEmGrade::criaGrade(const QStringList &titulos, int alturaMinima, QWidget *parent, QObject *dono)
{
    // Starts with no rows and one column for each caption; rows added to the model later show in
    // the grid without further calls.
    m_model = new QStandardItemModel(0, int(titulos.size()), dono);
    m_model->setHorizontalHeaderLabels(titulos);
    m_grid = new QTableView(parent);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setMinimumHeight(alturaMinima);
}

} // namespace tav::custody
