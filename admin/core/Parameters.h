#pragma once
// The parameter row (`numeros`) as the administrator edits it, and the four settings
// of this workstation's Zodi.ini beside it. The row is written by its changed
// columns only, so what another workstation changed meanwhile in other columns
// stays; a counter he changed is written in the same transaction by the guarded
// statement of the counters (never below a number taken since it was shown).
#include "data/module/Dataset.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tav {
struct Session;
}

namespace tav::admin {

struct CounterChange {
    QString column;
    qint64 shown = 0; // what the window showed (NULL as 0)
    qint64 typed = 0; // what was typed (an emptied edit as 0)
};
struct CounterStored {
    QString column;
    qint64 typed = 0;
    qint64 stored = 0; // differs from typed when numbers were taken meanwhile
};

class Parameters {
public:
    explicit Parameters(dm::Dataset *numeros);
    dm::Dataset *row() const { return m_row; }

    // On showing: the first row in edit, with the defaults of the two columns no
    // window shows (Sincroniza "N", TempoSinc "01:00").
    bool prepara(QString *error);
    // Every counter as it stands now (NULL as 0).
    QHash<QString, qint64> contadores(QString *error = nullptr) const;

    // The limits of the asset-number width, on leaving "Código" or "Parte Patr".
    void limitaPatrimonio();
    // "L": no principal company.
    void limpaEmpresaPrincipal();

    // On closing: the row and the changed counters in one transaction. A refusal
    // keeps the row in edit, *error holding the reason. *stored lists the counters
    // written, with the value the database holds.
    bool grava(const QList<CounterChange> &counters, QList<CounterStored> *stored, QString *error);

    // The seven columns the main window keeps at hand.
    void copiaParaSessao(Session &s) const;

    QStringList motivos() const;
    QStringList empresas() const;

private:
    QSqlDatabase db() const { return m_row->database(); }
    dm::Dataset *m_row;
};

// The local settings the window edits, as its controls show them.
struct LocalChoices {
    bool biometrico = false;
    bool telaEmbutida = true;
    bool backup = false;
    QString skinEdit; // "none", the sheet's full path, or empty (the default look)
};

// Reading on showing: blank keys get "não", "Sim" and "Não" (file and session); the
// radios read the values as the rest of the program does (zodi::isSim).
LocalChoices leLocais(Session &s, const QString &path);
// Mudando, without the re-read: writes the four keys in the spellings existing files
// have ("sim"/"não", "Sim"/"Não"). False when the file could not be written.
bool gravaLocais(const LocalChoices &c, Session &s, const QString &path, QString *error = nullptr);
// The skin name kept for an edit's text: the file name without folder and extension,
// "none", or empty for an empty edit.
QString skinName(const QString &skinEdit);
// The .qss sheets of the skins folder, by name (no folder, no extension).
QStringList skinSheets();

} // namespace tav::admin
