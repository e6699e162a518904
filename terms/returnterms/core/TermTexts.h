#pragma once
// The declaration texts of the terms (17 memo columns of the company row) and their
// titles ([Titulo] of Zodi.ini): which box holds which, the defaults of the "T"
// buttons, and the save of exactly the columns the user changed, so a column edited
// meanwhile by another window (the voucher window's TermoDesconto) is kept.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

namespace tav::terms {

struct TermTextField {
    QString page;      // "EPI", ..., "Empréstimos/EPI", "Desconto", "Termo autorização biometria"
    bool devolucao;    // on the "Termo de Devolução" sub-page
    QString caption;
    QString column;    // of empresa
    QString titleKey;  // empty: none
    QString titleEdit; // Edit1 ... Edit15
};

// The 17 texts in the window's order.
const std::vector<TermTextField> &termTextFields();
// The text a "T" button puts back (TermoEPI, TermoFER, TermoDiversos, TermoBio); empty otherwise.
QString defaultTermText(const QString &column);

using TextMap = QHash<QString, QString>; // column -> text

class TermTexts {
public:
    explicit TermTexts(QSqlDatabase db) : m_db(db) {}

    // Company names in order (the navigator's rows).
    QStringList companies(bool *ok = nullptr);
    // The 17 texts of the company; false when the row is missing.
    bool load(const QString &empresa, TextMap *texts);
    // Writes the columns whose text differs from what was loaded; true with nothing to
    // write. *error for the user when false.
    bool save(const QString &empresa, const TextMap &loaded, const TextMap &edited, QString *error = nullptr);

    // The 15 titles (a blank one written back with its default), and all of them written.
    static QHash<QString, QString> loadTitles(const QString &settingsPath);
    static void saveTitles(const QHash<QString, QString> &titles, const QString &settingsPath);

private:
    QSqlDatabase m_db;
};

} // namespace tav::terms
