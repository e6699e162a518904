#pragma once
// The cumulative terms of EPIs (TForm16), tools (TForm162) and misc items (TForm165):
// one window over the table of kinds. Holds no SQL.
#include "shell/helpers/FirstShow.h"
#include "terms/returnterms/core/CumulativeTerm.h"
#include "terms/windows/TermWidgets.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace tav::terms {

class CumulativeTermWindow : public QDialog {
    Q_OBJECT
public:
    CumulativeTermWindow(QSqlDatabase db, Kind kind, QWidget *parent = nullptr, QString settingsPath = QString());
    ~CumulativeTermWindow() override;

    void saiMatricula();
    void contagem();
    void outraMatricula();
    void termoIndividual();
    void termoColetivo();

    QLineEdit *matricula() const { return m_matricula; }
    QLabel *contador() const { return m_count; }
    QCheckBox *comPeriodo() const { return m_period; }
    QDateEdit *data(int i) const { return m_dates[i]; }
    HiddenFieldsBox *campos() const { return m_hidden; }
    QString titulo() const { return m_title; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void print(const QVector<CumulativeLine> &lines, const QString &periodLine);
    void picker();

    QSqlDatabase m_db;
    Kind m_kind;
    CumulativeTerm m_term;
    QString m_title;
    helpers::FirstShow m_firstShow;
    QTabWidget *m_pages = nullptr;
    QLineEdit *m_matricula = nullptr;
    QLabel *m_nome = nullptr, *m_foto = nullptr, *m_count = nullptr;
    QCheckBox *m_period = nullptr;
    QDateEdit *m_dates[4] = {}; // individual from, to; collective from, to
    HiddenFieldsBox *m_hidden = nullptr;
};

} // namespace tav::terms
