#pragma once
// The one window of Pranvesta: the companies to read, the period, the items, the
// result and its order, and "Gerar", "Relação", "Exporta p/ Excel", "Encerrar".
// Any change of a criterion discards the results of the last run.
#include "console/core/ConsoleConnection.h"
#include "console/core/ConsoleSettings.h"
#include "console/core/Curves.h"
#include "console/core/ItemList.h"
#include "console/core/MovementSummary.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace tav {

// The program's names and message boxes, before its window: the window bar shows
// "Pranvesta" alone (the desktop adds no second program name to it), the application
// title "Pranvesta - Múltiplas Bases" goes to the window's icon text, and the boxes
// are the main program's (Portuguese titles, wide enough for them).
void setUpConsoleProgram();
inline const QString kConsoleApplicationTitle = QStringLiteral("Pranvesta - Múltiplas Bases");

class ConsoleWindow : public QWidget {
    Q_OBJECT
public:
    // The nine results of "Ordernação e/o tipo de relação ,,,".
    enum Choice {
        EmpresaCodigo, EmpresaNome, Codigo, Nome, CurvaItens, SinteseCodigo, SinteseDescricao, Semestre,
        CurvaEmpregados
    };

    explicit ConsoleWindow(QWidget *parent = nullptr);
    ~ConsoleWindow() override;

    // FormShow's steps (run once, when first shown).
    void start();
    // sButton2Click, sButton4Click, sButton3Click.
    void generate();
    void showReport();
    void exportSheet();

    // Handlers a test drives as a clerk's clicks would.
    void setChoice(int choice);     // RadioGroup3Click
    void setPeriodOn(bool on);      // CheckBox1Click
    void setItemSelection(bool one); // RadioGroup2Click
    void setItemKind(int kind);     // RadioGroup1Click (0 EPI, 1 tools, 2 misc)
    void enterItemCode();           // Edit1Enter
    void leaveItemCode();           // Edit1Exit
    void pickItem();                // SpeedButton1Click
    void allItems();                // SpeedButton2Click
    void leaveStartDate();          // DateEdit1Exit
    void leaveEndDate();            // DateEdit2Exit
    void kindBoxClicked();          // sCheckBox1Click

    // Tests shorten the connection limit and point at the server's socket.
    console::ConsoleConnection &connection() { return m_conn; }
    const console::MovementSummary &summary() const { return m_summary; }
    console::MovementSummary &summary() { return m_summary; }
    const QVector<console::Company> &companies() const { return m_companies; }
    const zodi::ConnectionSettings &currentConnection() const { return m_current; }
    const QString &currentCompany() const { return m_empresaAtual; }
    const QVector<fmt::MonthWindow> &months() const { return m_months; }
    const console::ItemList &items() const { return m_items; }
    // True once a silent server ended the program.
    bool ended() const { return m_ended; }
    // The file paths the window reads (tests point them at their own files).
    void setSettingsPaths(const QString &zodi, const QString &companies);
    // The last sheet written (tests read it back).
    QString lastExport() const { return m_lastExport; }
    // The curves and the synthesis as the last "Relação" or export built them.
    const QVector<console::CurveRow> &lastCurve() const { return m_curve; }
    const QVector<console::SynthesisRow> &lastSynthesis() const { return m_synthesis; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void discard();
    void setResultButtons(bool on);
    bool conectaBase(bool reportError, QString *error = nullptr);
    void endSilent();
    void fillItems();
    const ItemKind &selectedKind() const;
    void notRegistered();
    void calculaMeses();
    bool financial() const;
    console::Criteria criteria() const;
    bool periodDates(QDate *from, QDate *to) const;
    int choice() const;
    console::Order order() const;
    bool buildEmployeeCurve();

    // Controls, by their designer names.
    QListWidget *m_list;       // CheckListBox1
    QLineEdit *m_date1;        // DateEdit1
    QLineEdit *m_date2;        // DateEdit2
    QCheckBox *m_period;       // CheckBox1
    QGroupBox *m_search;       // RadioGroup2
    QRadioButton *m_allItems, *m_oneItem;
    QGroupBox *m_kindsPanel;   // Panel3
    QCheckBox *m_kindBoxes[3]; // sCheckBox1 … 3
    QGroupBox *m_itemPanel;    // Panel2
    QGroupBox *m_kindGroup;    // RadioGroup1
    QButtonGroup *m_kindButtons;
    QLineEdit *m_code;         // Edit1
    QToolButton *m_pick;       // SpeedButton1
    QToolButton *m_all;        // SpeedButton2
    QLabel *m_itemName;        // Label12
    QGroupBox *m_choiceGroup;  // RadioGroup3
    QButtonGroup *m_choices;
    QGroupBox *m_kindOfReport; // RadioGroup4
    QRadioButton *m_fisica, *m_financeira;
    QPushButton *m_generate;   // sButton2
    QPushButton *m_report;     // sButton4
    QPushButton *m_export;     // sButton3
    QPushButton *m_close;      // sButton1

    console::ConsoleConnection m_conn;
    zodi::ConnectionSettings m_current; // ConexaoAtual
    QString m_empresaAtual;
    QVector<console::Company> m_companies;
    console::MovementSummary m_summary;
    console::ItemList m_items;
    QVector<fmt::MonthWindow> m_months;
    QVector<console::CurveRow> m_curve;
    QVector<console::SynthesisRow> m_synthesis;
    QString m_zodiPath, m_listPath;
    QString m_lastExport;
    bool m_started = false;
    bool m_ended = false;
};

} // namespace tav
