#pragma once
// The employee's documents (`bancoimagens`): description and full path of each file,
// his standard folder, and the opening of a document. The files stay where they
// are; the database holds only their paths. No widgets.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tav::employees {

struct Document {
    int numero = 0;
    QString matricula;
    QString descricao;
    QString caminho;
};

class EmployeeDocuments {
public:
    explicit EmployeeDocuments(QSqlDatabase db) : m_db(std::move(db)) {}

    QList<Document> list(const QString &matricula, bool *ok = nullptr);
    // His row of that full path (numero 0 when none).
    Document findByPath(const QString &matricula, const QString &caminho);
    // A new row; its Numero (0 and *error when refused). An empty description is "N/D".
    int add(const QString &matricula, const QString &descricao, const QString &caminho, QString *error = nullptr);
    bool update(const Document &d, QString *error = nullptr);
    bool remove(int numero, QString *error = nullptr);

    // The folder created with every missing parent; false when it cannot be.
    static bool ensureFolder(const QString &folder);
    // The files of the folder (full paths, by name); none for an empty or missing one.
    static QStringList folderFiles(const QString &folder);
    // The preset handed to the scanning window: the folder followed by "/Doc_" and the number.
    static QString scanPreset(const QString &folder, const QString &matricula);
    // What the scanning window left: the saved file's path, or empty when nothing
    // was saved (the preset came back, or no such file).
    static QString scannedFile(const QString &preset, const QString &handedBack);

    // "Visualiza": result codes as the users' texts know them.
    enum class View { Opened = 0, Nothing = -1, FileNotFound = 2, PathNotFound = 3, Refused = 4, NoApplication = 31 };
    // Opens an existing regular file through the desktop opener; an executable, a
    // launcher or a script is never opened. An empty path does nothing.
    static View view(const QString &path);
    // The text shown for a result; empty for Opened and Nothing.
    static QString viewMessage(View v);

private:
    QSqlDatabase m_db;
};

} // namespace tav::employees
