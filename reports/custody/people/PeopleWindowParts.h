#pragma once
// The pieces the people windows build alike: the name/number order with the box of
// dismissed employees (listing, record sheets), the filter lists read into the
// employee filter, and the read-only grid of a search's results (kit shortfall,
// useful life).
#include "reports/custody/people/PeopleFilter.h"

class QCheckBox;
class QComboBox;
class QObject;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class QWidget;

namespace tav::custody {

// "Ordem Nome" and "Ordem matrícula" (chosen), one group owned by dono, then
// "Incluir demitidos"; the window places them.
void criaOrdemEDemitidos(QObject *dono, QWidget *parent, QRadioButton **nome, QRadioButton **matricula,
                         QCheckBox **demitidos);

// The texts of the company, management, supervisor, sector, foreman, contract and
// shift lists, in that order, into f.
void lePessoas(QComboBox *const *listas, PessoasFiltro *f);

// The results of a window's search in a read-only grid over a model of those captions.
class ResultadoEmGrade {
public:
    QStandardItemModel *modelo() const { return m_model; }

protected:
    // The model (owned by dono) and its grid, at least alturaMinima high; the window
    // adds what its grid has more and places it.
    void criaGrade(const QStringList &titulos, int alturaMinima, QWidget *parent, QObject *dono);

    QStandardItemModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
};

} // namespace tav::custody
