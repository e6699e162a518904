#pragma once
// TForm150: a CA's new validity written into the EPIs reserved, held and delivered
// with it, optionally from a delivery date on. A failure is reported and the fields
// are kept; after a renewal the CA and the date are cleared (the start date stays).
#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;

namespace tav::admin {

class CaRenewalWindow : public QDialog {
    Q_OBJECT
public:
    explicit CaRenewalWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QLineEdit *ca() const { return m_ca; }
    QLineEdit *validade() const { return m_validade; }
    QLineEdit *inicio() const { return m_inicio; }

public slots:
    void renovar();
    void consultaCA();

private:
    QSqlDatabase m_db;
    QLineEdit *m_ca = nullptr, *m_validade = nullptr, *m_inicio = nullptr;
};

} // namespace tav::admin
