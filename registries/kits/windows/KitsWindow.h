#pragma once
// The kits window TFrmKits ("Padrão de ferramentas, EPis e itens diversos (kits)")
// and the modal TFrmDescKit ("Consulta kits"). Thin: kits::Kits holds every
// statement; the lists are rebuilt when the kit, the kind or the filter changes.
#include "registries/kits/Kits.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <QSqlDatabase>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTableView;
class QFrame;

namespace tav {
class RowsModel;

class KitsWindow : public QWidget {
    Q_OBJECT
public:
    explicit KitsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QString currentKit() const { return m_kit; }
    kits::Kind kind() const { return m_kind; }
    QWidget *control(const QString &name) const;
    QListWidget *itemsList() const { return m_src; }
    QListWidget *kitList() const { return m_dst; }
    int buildCount() const { return m_builds; }

    // One per button, as a clerk clicks.
    void montaKit();
    void setKind(kits::Kind kind);
    void selectKit(const QString &kit);
    void adiciona();
    void remove();
    void novo();
    void nameLeft();      // the name field, on leaving
    void altera();        // shows the rename panel
    void renameLeft();    // the rename edit, on leaving
    void localizar();
    void excluir();
    void printKind(kits::Kind kind);
    void exportKind(kits::Kind kind);
    void agrupar();
    void visualiza();
    // The kind's report query as the last print or export ran it.
    QList<kits::Line> lastLines(kits::Kind kind) const;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void listKits(const QString &select);
    bool allowed(kits::Kind kind) const;
    QList<kits::Line> reportLines(kits::Kind kind);

    QSqlDatabase m_db;
    kits::Kits m_kits;
    kits::Kind m_kind = kits::Kind::Ferramenta;
    QString m_kit;          // the current kit
    QString m_previous;     // the name when the name field or "Altera" was entered
    bool m_pending = false; // "Novo": a kit row not saved yet
    int m_builds = 0;
    QHash<QString, QWidget *> m_controls;
    QLineEdit *m_name = nullptr, *m_filter = nullptr, *m_qty = nullptr, *m_rename = nullptr;
    QLabel *m_current = nullptr;
    QTableView *m_kitGrid = nullptr;
    RowsModel *m_kitModel = nullptr;
    QStringList m_kitNames;
    QListWidget *m_src = nullptr, *m_dst = nullptr;
    QButtonGroup *m_kinds = nullptr, *m_order = nullptr;
    QCheckBox *m_onlyCurrent = nullptr;
    QFrame *m_renamePanel = nullptr;
    QList<kits::Line> m_last[3];
};

// "Consulta kits": the current kit's three line lists, read-only.
class KitContentsDialog : public QDialog {
    Q_OBJECT
public:
    KitContentsDialog(QSqlDatabase db, const QString &kit, QWidget *parent = nullptr);
    QTableView *grid(kits::Kind kind) const { return m_grids[int(kind)]; }

private:
    QTableView *m_grids[3] = {};
};

// Tests run "Consulta kits" through their own runner; empty restores exec().
void setKitDialogRunner(std::function<int(QDialog &)> runner);


} // namespace tav
