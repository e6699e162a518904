#pragma once
// What the stock and purchase report windows share: their frame, the period row, the
// kind an option group chose and the captioned lists (suppliers, material types,
// storage locations).
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;

namespace tav::stockreports {

// The standard frame of the window with its own banner, export and print captions;
// an empty one keeps the frame's.
reporting::ReportWindowSpec quadro(const QString &nome, const QString &faixa = QString(),
                                   const QString &rotuloExporta = QString(), const QString &rotuloImprime = QString());

// The kind an option group chose: "EPI", "Ferramentas", "Itens diversos" (EPI when
// none is), or "Ferramenta", "EPI", "Itens diversos" (tools when none is).
const ItemKind &tipoEpiPrimeiro(int i);
const ItemKind &tipoFerramentaPrimeiro(int i);

struct Periodo {
    QString rotulo = QStringLiteral("Período"); // before the first date; empty: none
    QString entre = QStringLiteral("a");
    reporting::CampoData::Tipo tipo = reporting::CampoData::Mascara;
    QString nome = QStringLiteral("DateEdit"); // the fields' names, ending in 1 and 2
    // A blank date reads as day zero, as the program stores "no date".
    bool diaZero = false;
    bool fecha = true;                                    // a stretch closes the row
    QLabel **rotuloDe = nullptr, **rotuloEntre = nullptr; // the captions, for a window that renames them
};

// The two period dates ("DateEdit1", "DateEdit2") in a row "<rotulo> [de] a [ate]".
QHBoxLayout *linhaDatas(QWidget *a, reporting::CampoData **de, reporting::CampoData **ate, const Periodo &p = {});
// The same on row linha of a grid, caption, first date, "a" and second date in columns 0 to 3.
void gradeDatas(QGridLayout *g, int linha, QWidget *a, reporting::CampoData **de, reporting::CampoData **ate,
                const Periodo &p = {});

// The filter grid of the area, "<rotulo> [de] a [ate] [tick]" on its first row; the
// dates stay off while the tick (the whole period) stands, as it does at first.
QGridLayout *linhaPeriodo(QWidget *a, const QString &rotulo, const QString &rotuloTodos, reporting::CampoData **de,
                          reporting::CampoData **ate, QCheckBox **todos);

// A list captioned on row linha of a grid: "todos" first, then the values (ok false:
// their statement failed); an editable one takes typed text.
struct Lista {
    QString rotulo, nome, todos;
    bool editavel = false;
    int colunas = 1; // the columns the list spans
};
QComboBox *lista(QGridLayout *g, QWidget *a, int linha, const Lista &l, const QStringList &valores, bool ok = true);
// The material types or the storage locations, each with the rows it read.
QComboBox *listaTiposMaterial(QSqlDatabase db, QGridLayout *g, QWidget *a, int linha, const Lista &l);
QComboBox *listaLocais(QSqlDatabase db, QGridLayout *g, QWidget *a, int linha, const Lista &l);

// The suppliers' names, "Todos os fornecedores" first, captioned on row linha.
QComboBox *listaFornecedores(QSqlDatabase db, QGridLayout *g, QWidget *a, int linha, const QString &rotulo);

} // namespace tav::stockreports
