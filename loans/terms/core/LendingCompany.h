#pragma once
// The lending company ("Empresa cedente") of the loan terms and the loan report: the
// current row of the data module's company dataset, which every window of the program
// shares; a program without the module (a test, a tool) keeps its own list by name.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tav::dm {
class Dataset;
}

namespace tav::loans {

class LendingCompany {
public:
    explicit LendingCompany(QSqlDatabase db);
    bool first();
    bool next();
    bool prior();
    QString name(); // "" when there is no company row

private:
    dm::Dataset *dataset() const;
    QSqlDatabase m_db;
    QStringList m_names; // without the module
    int m_index = 0;
    bool m_read = false;
};

} // namespace tav::loans
