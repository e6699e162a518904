#pragma once
// "Termos (exclui/altera)": one printed term of one kind, its register row and its
// rows; deletes the whole term or single rows (with or without stock), repairs
// custody against delivery history, and changes dates, times and reasons.
#include "admin/authorized/core/TermCorrections.h"
#include "admin/authorized/windows/AuthorizedPage.h"

#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace tav::authorized {

class TermsPage : public AuthorizedPage {
    Q_OBJECT
public:
    explicit TermsPage(AuthorizedWindow &frame);

    // Rebuilds both lists from the number field and the two choices.
    void filtrar();
    // The handlers of the field and of the choices (the kind choice of the
    // inconsistency tab runs kindClicked too).
    void numberEntered();
    void numberLeft();
    void modeClicked();
    void kindClicked();

    void deleteTerm(bool withStock);   // sButton15 / sButton24
    void changeAll();                  // "Alterar de todos os itens"
    void changeSelected();             // "Alterar do item selecionado"
    void recover();                    // "Recuperar"
    // The key map of the row list: Home, Insert, Delete, F11, F12.
    void rowKey(int key);

    // Leaving the number field with a number no term of the mode and kind holds.
    static QString notFoundText();

    QLineEdit *numberField() const { return m_number; }
    QButtonGroup *modeGroup() const { return m_mode; }
    QButtonGroup *kindGroup() const { return m_kind; }
    QTableView *rowGrid() const { return m_rowsView; }
    QStandardItemModel *headerModel() const { return m_headerModel; }
    QStandardItemModel *rowModel() const { return m_rowModel; }
    QPushButton *deleteWithStock() const { return m_deleteWith; }
    QPushButton *deleteWithoutStock() const { return m_deleteWithout; }
    QLineEdit *dateField() const { return m_date; }
    QLineEdit *timeField() const { return m_time; }
    QComboBox *reasonField() const { return m_reason; }
    QLabel *f11Hint() const { return m_label5; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TermMode mode() const;
    const ItemKind &chosenKind() const;
    const ItemKind *headerKind() const;
    const TermRow *selectedRow() const;
    void clearLists();
    void enableWhenFound(bool both);
    // The inputs of the date frame; false (with the message shown) when the time is invalid.
    bool readChange(TermChange *change);
    void showFailure(const TermResult &r);
    // The change read, asked and written by `write` with the term's number; the lists read again.
    void change(const QString &question,
                const std::function<TermResult(TermCorrections &, int, const TermChange &)> &write);

    QLineEdit *m_number = nullptr;
    QButtonGroup *m_mode = nullptr;
    QButtonGroup *m_kind = nullptr;
    QStandardItemModel *m_headerModel = nullptr;
    QStandardItemModel *m_rowModel = nullptr;
    QTableView *m_headerView = nullptr;
    QTableView *m_rowsView = nullptr;
    QPushButton *m_deleteWith = nullptr;
    QPushButton *m_deleteWithout = nullptr;
    QLineEdit *m_date = nullptr;
    QLineEdit *m_time = nullptr;
    QComboBox *m_reason = nullptr;
    QLabel *m_label5 = nullptr;
    std::optional<TermHeader> m_header;
    QList<TermRow> m_rows;
};

} // namespace tav::authorized
