#pragma once
// TForm137, "Resumo de tamanhos para uniformes": five boxes counting the current
// employees per size of each piece, for the filters in force when "Gerar" was
// pressed (also at opening). Counting is in UniformSizes.
#include "reports/custody/people/UniformSizes.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QStandardItemModel;

namespace tav::custody {

class UniformSizesWindow : public QDialog {
    Q_OBJECT
public:
    explicit UniformSizesWindow(QSqlDatabase db, QWidget *parent = nullptr);

    enum Lista { Gerencia, Supervisor, Setor, Encarregado, Contrato, Listas };
    QComboBox *lista(Lista l) const { return m_listas[l]; }
    QStandardItemModel *modelo(UniformSizes::Peca p) const { return m_modelos[p]; }
    QPushButton *botaoGera() const { return m_gera; }

    void gera();

private:
    QSqlDatabase m_db;
    QComboBox *m_listas[Listas] = {};
    QStandardItemModel *m_modelos[UniformSizes::Pecas] = {};
    QPushButton *m_gera = nullptr;
};

} // namespace tav::custody
