#pragma once
// "Reimpressão de termo de responsabilidade": the terms registered for an employee,
// per kind, and the print of one of them again from its history rows. Modal.
#include "terms/core/TermReprint.h"
#include "terms/windows/ReprintDialog.h"

namespace tav::terms {

class TermReprintWindow : public ReprintDialog {
    Q_OBJECT
public:
    TermReprintWindow(QSqlDatabase db, QWidget *parent = nullptr, CurrentEmployee current = {});

    void formShow() override;
    void entraMatricula();   // leaving "Matrícula"
    void listaTermos();
    void saiNumero();        // leaving "Número"
    void escolhe(int kind, int row); // double click on a term grid
    void novaMatricula();
    void imprimir();

    TermReprint &reprint() { return m_reprint; }

private:
    void selectKind(int k);
    void picker();

    TermReprint m_reprint;
    QString m_matriculaTermo;

    QLineEdit *m_caixa = nullptr;
    QRadioButton *m_order[3] = {};
    QCheckBox *m_assinatura = nullptr, *m_sintetica = nullptr;
};

} // namespace tav::terms
