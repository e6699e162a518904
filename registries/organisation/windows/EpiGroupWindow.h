/*
 * Declares the dialog and the state its slots share. The group list, the current index and the
 * new-group flag are set together in reload(), while the member panel works on a separate copy of
 * one member. The accessors hand out widgets that remain owned by the dialog.
 */
#pragma once
// TForm163, "Cadastramento de Grupo de EPI's": the groups of EPIs that are one
// article in several sizes, their members (size and EPI), and the choice of a group
// by a double click (GrupoEPIAtual) for the EPI registry.
#include "registries/organisation/EpiGroups.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace tav {

class EpiGroupWindow : public QDialog {
    Q_OBJECT
public:
    explicit EpiGroupWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QLineEdit *codeEdit() const { return m_code; }
    QLineEdit *nameEdit() const { return m_name; }
    QComboBox *kindBox() const { return m_kind; }
    QTableView *groupGrid() const { return m_groupGrid; }
    QTableView *memberGrid() const { return m_memberGrid; }
    QTableView *epiGrid() const { return m_epiGrid; }
    QGroupBox *memberPanel() const { return m_memberPanel; }
    QGroupBox *epiPanel() const { return m_epiPanel; }
    QLineEdit *sizeEdit() const { return m_size; }
    QLineEdit *memberCodeEdit() const { return m_memberCode; }
    int groupCount() const { return int(m_groups.size()); }
    int memberCount() const { return int(m_members.size()); }
    QString currentCode() const;
    bool editingNew() const { return m_isNew; }

public slots:
    void novo();
    void exclui();
    void selectGroup(int row);
    // False when pending edits were refused or failed; novo() then does not start a new group.
    bool post();
    void commitCode();
    void checkKind();
    void chooseByDoubleClick(int row);
    // AtualizaVariacoes: the members of the current group, read again.
    void atualizaVariacoes();
    // Member panel.
    void criaVariacao();
    void editMember(int row);
    void novaVariacao();
    void listaEpis();
    void chooseEpi(int row);
    void gravaVariacao();
    void fechaVariacao();
    void excluiVariacao();
    void memberStep(int delta);

protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload(const QString &selectCode = QString());
    void showGroup();
    void showMember();
    bool saveMember();

    QSqlDatabase m_db;
    org::EpiGroupRegistry m_registry;
    QList<org::EpiGroup> m_groups;
    QList<org::GroupMember> m_members;
    // Code and name of the EPIs in the list panel, in the order of its rows.
    QList<std::pair<QString, QString>> m_epis;
    // Index into m_groups and row of the group grid; -1 in new mode or when there are no groups.
    int m_current = -1;
    // True while the form holds a group not yet stored; m_current is then -1.
    bool m_isNew = false;
    bool m_loading = false;
    QString m_rememberedCode;
    // Working copy shown in the member panel and passed to the registry by saveMember().
    org::GroupMember m_member;
    // Row m_member was taken from, the starting point of memberStep(); -1 for a new member.
    int m_memberRow = -1;

    QLineEdit *m_code = nullptr, *m_name = nullptr;
    QComboBox *m_kind = nullptr;
    QTableView *m_groupGrid = nullptr, *m_memberGrid = nullptr, *m_epiGrid = nullptr;
    QStandardItemModel *m_groupModel = nullptr, *m_memberModel = nullptr, *m_epiModel = nullptr;
    QGroupBox *m_memberPanel = nullptr, *m_epiPanel = nullptr;
    QLineEdit *m_memberCode = nullptr, *m_size = nullptr;
    QLabel *m_memberName = nullptr;
};

} // namespace tav
