#pragma once
// "Montagem de termos" (TForm58): the declaration texts of the company row and the
// fifteen term titles. Closing saves the texts the user changed and every title.
#include "shell/helpers/FirstShow.h"
#include "terms/returnterms/core/TermTexts.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace tav::terms {

class TermTextsWindow : public QWidget {
    Q_OBJECT
public:
    explicit TermTextsWindow(QSqlDatabase db, QWidget *parent = nullptr, QString settingsPath = QString());
    ~TermTextsWindow() override;

    void formShow();
    // Saves the texts and titles; false (after the message) when the texts failed.
    bool salva();
    void restoreDefault(const QString &column); // the "T" buttons
    void moveCompany(int step);                  // the navigator

    QPlainTextEdit *textBox(const QString &column) const { return m_texts.value(column); }
    QLineEdit *titleBox(const QString &key) const { return m_titles.value(key); }
    QString company() const { return m_empresa; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void loadCompany(const QString &empresa);
    TextMap edited() const;

    TermTexts m_data;
    QString m_settingsPath;
    QString m_empresa;
    TextMap m_loaded;
    helpers::FirstShow m_firstShow;
    QHash<QString, QPlainTextEdit *> m_texts;
    QHash<QString, QLineEdit *> m_titles;
    QTabWidget *m_pages = nullptr;
    QWidget *m_navigator = nullptr;
    QLabel *m_companyLabel = nullptr;
};

} // namespace tav::terms
