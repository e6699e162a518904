#pragma once
// The filter pieces the custody report windows share: a window's description (and
// that of one exporting cell by cell), the banner of a modal one, a group of options,
// an editable list, the employee list that remembers the entry last chosen, the
// period row or the dates with their "all" box, and the bases holding the dates or
// the kind, employee and period filters. Each window places them on its own grid and
// reads its own filter from them.
#include "reports/custody/core/EmployeeChoices.h"
#include "shell/reporting/ReportWindow.h"

#include <QObject>
#include <QRadioButton>

class QCheckBox;
class QComboBox;
class QDialog;
class QFont;
class QGridLayout;
class QGroupBox;
class QVBoxLayout;

namespace tav::custody {

// A report window's description: designer name, caption, banner (empty: the caption),
// window number, logo source, export way and its button (empty: the frame's text),
// row 1 of its workbook.
reporting::ReportWindowSpec desenho(const QString &nomeDesigner, const QString &titulo, const QString &faixa, int numero,
                                    reporting::FonteLogo logo,
                                    reporting::Exportacao exportacao = reporting::Exportacao::Nenhuma,
                                    const QString &rotuloExporta = QString(),
                                    reporting::EmpresaPlanilha empresa = reporting::EmpresaPlanilha::Principal);

// A window whose export is the workbook written cell by cell, its button "Exporta
// Excel". faixa empty: the banner is the caption.
reporting::ReportWindowSpec desenhoPlanilha(const QString &nomeDesigner, const QString &titulo, const QString &faixa,
                                            int numero, reporting::FonteLogo logo, reporting::EmpresaPlanilha empresa);

// A titled group of options, one button per text, the one at marcado chosen; the
// buttons go to out, in the order of the texts, one under the other or in a row.
QGroupBox *grupoOpcoes(const QString &nome, const QString &titulo, const QStringList &textos, QRadioButton **out,
                       QWidget *parent, int marcado = 0, Qt::Orientation orientacao = Qt::Vertical);

// The option chosen in a group, as its index; out keeps its value when none is.
template <typename T, int N>
void leOpcao(QRadioButton *const (&botoes)[N], T *out)
{
    for (int i = 0; i < N; ++i)
        if (botoes[i]->isChecked())
            *out = T(i);
}

// A list the clerk may type into; what is typed is never added to it.
QComboBox *listaEditavel(const QString &nome, QWidget *parent);

// The "Empregado" row of grid row linha: the label in column 1, the list over
// columns 2 to 4. The list remembers the entry last chosen, so two employees of one
// name stay apart while the text is still that entry's.
class ListaEmpregados : public QObject {
public:
    // When the entry showing is taken as the one chosen, besides a pick from the list.
    enum class Lembra { AoSair, AoSairOuClicar };

    ListaEmpregados(const QString &nome, QGridLayout *g, int linha, Lembra lembra, QObject *dono);

    QComboBox *combo() const { return m_combo; }
    const EmployeeChoices &escolhas() const { return m_escolhas; }

    // Fills the list by the window's way of writing an entry; a failed statement
    // leaves only the "all" entry.
    void carrega(QSqlDatabase db, EmployeeChoices::Texto texto);
    // Shows the entry of matricula as chosen; false when it has none.
    bool escolhe(const QString &matricula);
    // The employee of the list's text into *matricula (empty: everyone). A typed text
    // that is no entry is nobody: the window says so and false stops the build.
    bool leMatricula(QString *matricula) const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    Lembra m_lembra;
    QComboBox *m_combo = nullptr;
    EmployeeChoices m_escolhas;
    int m_indice = 0; // the entry last chosen
};

// The period row of grid row linha: the box in column 1, the first date, "a", the
// second; the dates take input only while the box is ticked.
void colocaPeriodo(const QString &rotulo, QGridLayout *g, int linha, QCheckBox **marca, reporting::CampoData **de,
                   reporting::CampoData **ate);
// Whether the period filters, and its dates when it does; a refused date is shown in
// its field and gives false.
bool lePeriodo(const QCheckBox *marca, reporting::CampoData *de, reporting::CampoData *ate, bool *porPeriodo,
               QDate *inicio, QDate *fim);

// The two masked dates of a period, input taken.
void criaDatas(QWidget *parent, reporting::CampoData **de, reporting::CampoData **ate,
               const QString &nomeDe = QStringLiteral("DateEdit1"), const QString &nomeAte = QStringLiteral("DateEdit2"));

// The two dates of a period (named nomeDe and nomeAte) and, after them, the box that
// takes every date, ticked, the dates taking no input; each window places them.
void datasComTodas(const QString &rotulo, const QString &nomeDe, const QString &nomeAte, QWidget *parent,
                   QCheckBox **todas, reporting::CampoData **de, reporting::CampoData **ate);

// Both dates read as typed: the first refused one is said and takes the focus, and
// gives false; *avisando keeps a focus leaving during the message from saying it again.
bool datasValidas(reporting::CampoData *de, reporting::CampoData *ate, bool *avisando);

// Names and titles the modal window and puts its bold banner on top of a new
// layout; *bold gets the banner's font before it grows (for an employee's name).
QVBoxLayout *faixaDaJanela(QDialog *w, const QString &objeto, const QString &titulo, const QString &faixa,
                           QFont *bold = nullptr);

// The dates of a window's period.
class DatasPeriodo {
public:
    reporting::CampoData *de() const { return m_de; }
    reporting::CampoData *ate() const { return m_ate; }

protected:
    reporting::CampoData *m_de = nullptr, *m_ate = nullptr;
};

// The filters of the windows over a kind of item, an employee and a period: the
// kind group of Tipos options, the employee list, the period box and its dates.
template <int Tipos>
class FiltroEmpregadoPeriodo : public DatasPeriodo {
public:
    QRadioButton *tipo(int i) const { return m_tipos[i]; }
    QComboBox *empregado() const { return m_empregados->combo(); }
    QCheckBox *periodo() const { return m_periodo; }

protected:
    // The kind, the employee and the period into f (tipo, matricula, porPeriodo, de,
    // ate); false, said, stops the build.
    template <typename F>
    bool leComuns(F *f) const
    {
        leOpcao(m_tipos, &f->tipo);
        return m_empregados->leMatricula(&f->matricula)
               && lePeriodo(m_periodo, m_de, m_ate, &f->porPeriodo, &f->de, &f->ate);
    }

    QRadioButton *m_tipos[Tipos] = {};
    ListaEmpregados *m_empregados = nullptr;
    QCheckBox *m_periodo = nullptr;
};

} // namespace tav::custody
