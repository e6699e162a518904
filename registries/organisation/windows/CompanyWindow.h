#pragma once
// TForm66, "Cadastramento da empresa": the company row the program works with
// (name, address, tax number, country, logos and their size, paper height, badge
// settings) and, with MultiplasEmpresas "S", the other company rows. Closing
// refreshes the main window's logos and company label.
#include "registries/organisation/CompanyRecord.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tav {

class CompanyWindow : public QWidget {
    Q_OBJECT
public:
    explicit CompanyWindow(QSqlDatabase db, QWidget *parent = nullptr);

    // The file dialog of "Insere logo" and of the background buttons (tests put
    // their own). Arguments: caption, filter; returns the chosen path or empty.
    using FileChooser = std::function<QString(const QString &caption, const QString &filter)>;
    static void setFileChooser(FileChooser chooser);

    QLineEdit *edit(const QString &column) const { return m_edits.value(column); }
    QComboBox *countryBox() const { return m_pais; }
    QSpinBox *heightBox() const { return m_altura; }
    QSpinBox *widthBox() const { return m_largura; }
    QDoubleSpinBox *paperBox() const { return m_papel; }
    QLabel *caption(const QString &column) const { return m_captions.value(column); }
    QLabel *logoImage(bool right) const { return right ? m_logoRight : m_logoLeft; }
    QGroupBox *severalCompanies() const { return m_several; }
    QString currentCompany() const { return m_empresa; }
    bool editingNew() const { return m_isNew; }

public slots:
    void insereLogo(bool right);
    void removeLogo(bool right);
    void escolheFundo(bool back);
    void limpaFundo(bool back);
    void countryChanged();
    void checkCnpj();
    void sizeChanged();
    void nova();
    void exclui();
    void step(int delta);
    bool post();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load(const QString &empresa);
    void startNew();
    void showLogos();
    void applyCountryCaptions(const QString &pais);
    QVariantMap editedValues() const;
    void refreshMainWindow();

    QSqlDatabase m_db;
    org::CompanyRecord m_record;
    QString m_empresa;
    QVariantMap m_stored;
    bool m_isNew = false;
    bool m_loading = false;

    QHash<QString, QLineEdit *> m_edits;
    QHash<QString, QLabel *> m_captions;
    QComboBox *m_pais = nullptr;
    QSpinBox *m_altura = nullptr, *m_largura = nullptr;
    QDoubleSpinBox *m_papel = nullptr;
    QLabel *m_logoLeft = nullptr, *m_logoRight = nullptr;
    QGroupBox *m_several = nullptr;
};

} // namespace tav
