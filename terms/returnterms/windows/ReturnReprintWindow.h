#pragma once
// "Reimpressão de termo de devolução" (TForm12): the return terms registered for an
// employee, per kind, and the print of one of them again from its history rows.
#include "terms/returnterms/core/ReturnTermReprint.h"
#include "terms/windows/ReprintDialog.h"

#include <QHash>

namespace tav::terms {

class ReturnReprintWindow : public ReprintDialog {
    Q_OBJECT
public:
    ReturnReprintWindow(QSqlDatabase db, QWidget *parent = nullptr, CurrentEmployee current = {},
                        QString settingsPath = QString());
    ~ReturnReprintWindow() override;

    void formShow() override;
    void entraMatricula(); // leaving "Matrícula"
    void verifica();       // the three lists and their counts
    void saiNumero();      // leaving "Número"
    void escolhe(int kind, int row);
    void novaMatricula();
    void imprimir();

    ReturnTermReprint &reprint() { return m_reprint; }

private:
    void selectKind(int k);
    void picker();

    ReturnTermReprint m_reprint;
    QHash<QString, QString> m_titles;
    QString m_listed; // the employee whose terms are listed

    QRadioButton *m_types[3] = {};
    QWidget *m_ticketPanel = nullptr;
    QCheckBox *m_semVale = nullptr;
};

} // namespace tav::terms
