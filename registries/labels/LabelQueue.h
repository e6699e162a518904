#pragma once
// The queue of barcode labels to print (`barrassai`), one list for every workstation,
// and the look-ups that name a label.
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace tav::labels {

enum class LabelKind { Ferramenta, Epi, Diversos, Empregados, Avulsa };

// `Tipo` of a label added singly: "F", "E", "I", "P" (employee) or "A" (free text).
QString queueTipo(LabelKind kind);
// Kind of the multiple selection and of the pickers: "F", "E", "I" or "R".
QString listTipo(LabelKind kind);

struct Lookup {
    bool found = false;
    QString code;    // as looked up (item codes padded to 8)
    QString name;
    QString message; // why nothing was found
};
// The code box as the label window looks it up: item codes padded with "0" to 8,
// employee numbers as typed; "Avulsa" finds any text and names it with one blank.
Lookup lookUp(QSqlDatabase db, LabelKind kind, const QString &typed);

struct Label {
    int numero = 0;
    QString tipo, codigo, nome;
};
QVector<Label> queue(QSqlDatabase db, QString *error = nullptr);

// `copies` labels of one code, all or none (a negative count adds nothing).
bool addCopies(QSqlDatabase db, const Label &label, int copies, QString *error = nullptr);

// What "Múltiplas" lists for a kind, by name ("Avulsa": nothing).
QVector<Label> selectable(QSqlDatabase db, LabelKind kind, QString *error = nullptr);
// Every chosen entry `copies` times, in one transaction.
bool addMany(QSqlDatabase db, const QVector<Label> &chosen, int copies, QString *error = nullptr);

// Every copy of the code under that kind; other kinds' labels of the same code stay.
int removeLabel(QSqlDatabase db, const QString &codigo, const QString &tipo, QString *error = nullptr);
bool clearQueue(QSqlDatabase db, QString *error = nullptr);
// The whole queue replaced by these rows in one transaction: emptied and refilled, or
// left as it was when a row is refused (also with no rows: the queue is emptied).
bool replaceQueue(QSqlDatabase db, const QVector<Label> &rows, QString *error = nullptr);

} // namespace tav::labels
