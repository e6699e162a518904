/*
 * Declares the window as a thin layer over CrewDelivery: it owns the input widgets and the mode,
 * while lookups and the delivery itself go through m_crew. The steps are public beside the widget
 * accessors, so the form can be driven by direct calls as well as by signals; formShow has to run
 * before the others, as it sets the mode.
 */
#pragma once
// Delivery to a foreman's crew (TForm51), modal; tool mode when TipoItemAtual is "F",
// EPI mode otherwise.
#include "deliveries/crew/CrewDelivery.h"
#include "deliveries/windows/WidgetDeclarations.h"
#include "deliveries/windows/WindowParts.h"

#include <QSqlDatabase>

namespace tav::deliveries {

class CrewWindow : public parts::EnterDialog {
    Q_OBJECT
public:
    explicit CrewWindow(QSqlDatabase db, QWidget *parent = nullptr);

    void formShow();
    void edit2Exit();        // leaving the item code
    void verifica();         // "Qtd necessária"
    void atualizaEstoque();  // "Estoque"
    void entregar();         // "Entregar"
    CrewDelivery &domain() { return m_crew; }

    QComboBox *encarregado() const { return m_encarregado; }
    QLineEdit *codigo() const { return m_codigo; }
    QLineEdit *qtd() const { return m_qtd; }
    QLabel *necessaria() const { return m_necessaria; }
    QLabel *estoque() const { return m_estoque; }
    QComboBox *local() const { return m_local; }
    QComboBox *ca() const { return m_ca; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    // The item kind that matches m_tools; it is passed to the lookups and put in the request.
    const ItemKind &kind() const;
    // Clears the name, needed quantity and stock labels, but not the input fields.
    void limpaItem();

    QSqlDatabase m_db;
    CrewDelivery m_crew;
    // Set anew from the session by formShow.
    bool m_tools = false;
    QLabel *m_titulo = nullptr, *m_itemLabel = nullptr, *m_nomeItem = nullptr, *m_necessaria = nullptr,
           *m_estoque = nullptr, *m_caLabel = nullptr;
    QComboBox *m_encarregado = nullptr, *m_motivo = nullptr, *m_local = nullptr, *m_ca = nullptr;
    QLineEdit *m_codigo = nullptr, *m_qtd = nullptr, *m_vida = nullptr, *m_recibo = nullptr;
    QDateEdit *m_data = nullptr, *m_devolver = nullptr;
    QTimeEdit *m_hora = nullptr;
};

} // namespace tav::deliveries
