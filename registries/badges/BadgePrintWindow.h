#pragma once
// "Impressão de crachá": the shared print queue of badges, the two printed models,
// the picture files for a card printer and the delivery protocol.
#include "registries/badges/BadgeImages.h"
#include "registries/badges/BadgeQueue.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTableView;

namespace tav {
class RowsModel;
class WindowRegistry;
}

namespace tav::badges {

class BadgePrintWindow : public QDialog {
    Q_OBJECT
public:
    explicit BadgePrintWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QLineEdit *numberField() const { return m_numero; }
    QLineEdit *employeeField() const { return m_matricula; }
    QTableView *queueView() const { return m_grid; }
    QRadioButton *modelButton(int i) const { return m_modelos[i]; }
    QCheckBox *authorizationBox() const { return m_autorizacao; }
    QCheckBox *siteBox() const { return m_obra; }
    QGroupBox *picturePanel() const { return m_painel; }
    QRadioButton *pictureTypeButton(int i) const { return m_tipos[i]; }
    QRadioButton *faceButton(int i) const { return m_faces[i]; }
    QRadioButton *turnButton(int i) const { return m_giros[i]; }
    int numeroCracha() const { return m_numeroCracha; }
    // Where "Gerar" writes ("Cracha" in the data folder unless set).
    void setPictureFolder(const QString &folder) { m_pasta = folder; }
    QString pictureFolder() const;

public slots:
    void numberEntered();   // leaving "Número" with text
    void employeeEntered(); // leaving "Matrícula" with text
    void removeCurrent();   // "Exclui"
    void clearAll();        // "Limpar"
    void emitBadges();      // "Emite crachá"
    void protocol();        // "Protocolo"
    void generate();        // the panel's "Gerar"

private:
    void refresh();

    QSqlDatabase m_db;
    QLineEdit *m_numero, *m_matricula;
    QTableView *m_grid;
    RowsModel *m_model;
    QVector<QueuedBadge> m_queue;
    QRadioButton *m_modelos[3];
    QCheckBox *m_autorizacao, *m_obra;
    QGroupBox *m_painel;
    QRadioButton *m_tipos[2], *m_faces[2], *m_giros[3];
    int m_numeroCracha = 0;
    QString m_pasta;
};

void registerBadgeWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});

} // namespace tav::badges
