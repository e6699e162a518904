/*
 * Declares a Qt dialog whose four tabs share one database handle, one LoanRecorder, one
 * LoanQueries, one LoanRegistry and one biometric reader, while each tab keeps its own controls
 * and row lists. Input enters through the public slots, which tests can call just as signals do;
 * the result of a recording comes back as a LoanOutcome and passes through told(). Items are split
 * by kind, and a kind travels as a letter in the method signatures but as a position in the
 * three-slot arrays, with kindIndex() as the bridge.
 */
#pragma once
// "Empréstimos - Movimentação" (TForm105): lending to a holder ("Empréstimo"), the
// cancel of untermed loans ("Retorno ao estoque"), the return of termed ones
// ("Devolução") and the query of every loan ("Movimentações"). Each button is one
// call of LoanRecorder or LoanQueries; the window only collects and shows.
#include "data/ItemKind.h"
#include "loans/core/LoanQueries.h"
#include "loans/core/LoanRecorder.h"
#include "loans/core/LoanRegistry.h"
#include "shell/helpers/FirstShow.h"

#include <QDialog>

// Forward declarations are enough here because these classes appear only as pointers.
// LoanRecorder, LoanQueries and LoanRegistry are held by value, so their full headers must be
// included above.
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace tav {
// These two live in tav, not tav::loans. Declaring them inside the inner namespace would create
// different, undefined types that merely share the name.
class BiometricReader;
class RowsModel;
} // namespace tav

namespace tav::loans {

class MovementsModel;

class LoanWindow : public QDialog {
    Q_OBJECT
public:
    // QSqlDatabase is a handle: the copy taken here refers to the same connection as the caller's,
    // so a transaction or a close on one is seen by the other.
    explicit LoanWindow(QSqlDatabase db, QWidget *parent = nullptr);

    // Tests hand in their own reader (not owned).
    void setReader(BiometricReader *reader) { m_reader = reader; }

    // Controls, for tests and the clerk's road.
    QTabWidget *pages() const { return m_pages; }
    // The accessors hand out the live widget, not a copy, so a caller can type into it or click it
    // although the method is const. The window keeps ownership; callers must not delete what they
    // get.
    QLineEdit *holderEdit() const { return m_matricula; }
    QComboBox *entityChoice() const { return m_entidade; }
    QLabel *holderName() const { return m_nomeTitular; }
    QRadioButton *kindButton(QChar letter) const;
    QLineEdit *codeEdit() const { return m_codigo; }
    QLabel *itemName() const { return m_nomeItem; }
    QComboBox *unitChoice() const { return m_patrimonio; }
    QComboBox *reasonChoice() const { return m_motivo; }
    QComboBox *caChoice() const { return m_ca; }
    QComboBox *locationChoice() const { return m_local; }
    QComboBox *contractChoice() const { return m_contrato; }
    QLineEdit *dateEdit() const { return m_data; }
    QLineEdit *timeEdit() const { return m_hora; }
    QLineEdit *quantityEdit() const { return m_quantidade; }
    QPushButton *lendButton() const { return m_entrega; }
    QPushButton *termButton() const { return m_termo; }
    QPushButton *biometricButton() const { return m_f2; }
    QGroupBox *infoBox() const { return m_info; }
    QTabWidget *untermedPages() const { return m_untermedPages; }
    QTableView *untermedGrid(QChar letter) const;

    QTabWidget *cancelPages() const { return m_cancelPages; }
    QTableView *cancelGrid(QChar letter) const;

    QLineEdit *returnHolderEdit() const { return m_dMatricula; }
    QLabel *returnHolderName() const { return m_dNome; }
    QLabel *returnEntity() const { return m_dEntidade; }
    QTabWidget *returnPages() const { return m_returnPages; }
    QTableView *returnGrid(QChar letter) const;
    QLineEdit *returnCodeEdit() const { return m_dCodigo; }
    QLabel *returnDescription() const { return m_dDescricao; }
    QLabel *returnQuantity() const { return m_dQtdade; }
    QLineEdit *returnDateEdit() const { return m_dData; }
    QLineEdit *returnTimeEdit() const { return m_dHora; }
    QComboBox *returnReason() const { return m_dMotivo; }
    QLineEdit *payEdit() const { return m_pagar; }
    QLineEdit *voucherEdit() const { return m_valorVale; }
    QCheckBox *irrecoverableBox() const { return m_irrecuperavel; }
    QPushButton *returnButton() const { return m_devolver; }
    // Stays 0 until a loan is selected, as m_numero starts there.
    int selectedReturn() const { return m_numero; }
    double unitValue() const { return m_valorUnitario; }

    QTableView *movementsGrid() const { return m_movGrid; }
    QComboBox *movementEntity() const { return m_movEntidade; }
    QComboBox *movementHolder() const { return m_movTitular; }
    QComboBox *movementItem() const { return m_movItem; }
    QLineEdit *movementFrom() const { return m_movDe; }
    QLineEdit *movementTo() const { return m_movAte; }
    QButtonGroup *movementPeriod() const { return m_movPeriodo; }
    QButtonGroup *movementKind() const { return m_movTipo; }
    int movementCount() const; // the rows read so far

public slots:
    // Empréstimo
    void holderLeft();
    void entityChosen(int index);
    void pickHolder();
    void biometric();
    void kindChosen();
    void codeLeft();
    void pickItem();
    void unitLeft();
    void quantityLeft();
    void novo();
    void lend();
    void openTerms();
    // Retorno ao estoque
    void refreshCancelLists();
    void cancelSelected(QChar letter);
    // Devolução
    void returnHolderLeft();
    void pickReturnHolder();
    void refreshReturnLists();
    // The row counts within the grid of that letter, so the same number under another letter means
    // another loan.
    void selectReturn(QChar letter, int row);
    void payLeft();
    void voucherLeft();
    void nova();
    void devolver();
    // Movimentações
    void refreshMovements();
    void movementKindChosen();
    void refillMovementEntities();
    void refillMovementHolders();

protected:
    // Qt sends a show event each time the window appears, not once in its life, so work meant for
    // the first showing needs its own guard.
    void showEvent(QShowEvent *event) override;
    // QDialog routes accept(), reject() and the closing of a visible dialog through done(), which
    // makes it the one place to catch them all. The dialog goes away only if the call is passed on
    // to QDialog::done().
    void done(int r) override;

private:
    // One grid for one item kind. The view and model pointers start null and have no deleting code
    // here, so their lifetime rests on Qt parents.
    struct KindGrid {
        QTableView *view = nullptr;
        RowsModel *model = nullptr;
        // The full loan records, kept beside the model that the view shows. A view row can serve
        // as an index here only while both hold the same lines in the same order, so refill or
        // clear them together.
        QList<LoanLine> rows;
    };
    void buildLendTab(QWidget *page);
    void buildCancelTab(QWidget *page);
    void buildReturnTab(QWidget *page);
    void buildMovementsTab(QWidget *page);
    // Returns a reference, so the ItemKind behind it must outlive the call; a local or temporary
    // would dangle.
    const ItemKind &currentKind() const;
    void resetEntry();
    void clearItem();
    // A matrícula is passed together with its empresa, here and in showPhoto(), so keep the two in
    // step when either changes.
    void serveHolder(const QString &matricula, const QString &empresa, bool fillEntities);
    void refreshUntermed();
    void closeUntermed();
    void showCancelDetail(QChar letter);
    // The optional carries the "no holder" case in the same call; test it before reading the
    // Holder.
    void serveReturnHolder(const std::optional<Holder> &h);
    void closeReturnLists();
    void clearReturnFields();
    void showPhoto(const QString &matricula, const QString &empresa);
    void afterRecording();
    // The outcome told the clerk (done: after the follow-ups of a recording); true when done.
    bool told(const LoanOutcome &o);
    MovementFilter movementFilter() const;
    // Static, so it depends on the letter alone. Its result may index the KindGrid arrays only
    // when it is 0, 1 or 2; anything else reads outside them.
    static int kindIndex(QChar letter);
    static QString pageCaption(int kind, int count);

    // Must stay above the recorder, queries and registry: members are built in declaration order
    // and destroyed in reverse, so the handle exists before them and outlasts them.
    QSqlDatabase m_db;
    LoanRecorder m_recorder;
    LoanQueries m_queries;
    LoanRegistry m_registry;
    // Null by default and never deleted by this header's code. A reader given to setReader() has
    // to live as long as the window may use it.
    BiometricReader *m_reader = nullptr;
    helpers::FirstShow m_firstShow;

    QTabWidget *m_pages = nullptr;
    // Empréstimo
    QLineEdit *m_matricula = nullptr, *m_codigo = nullptr, *m_data = nullptr, *m_hora = nullptr,
              *m_quantidade = nullptr;
    QComboBox *m_entidade = nullptr, *m_patrimonio = nullptr, *m_motivo = nullptr, *m_ca = nullptr,
              *m_local = nullptr, *m_contrato = nullptr;
    QLabel *m_nomeTitular = nullptr, *m_nomeItem = nullptr, *m_foto = nullptr;
    QLabel *m_infoEstoque = nullptr, *m_infoUnidade = nullptr, *m_infoUso = nullptr, *m_infoLimite = nullptr,
           *m_infoPeriodo = nullptr;
    QButtonGroup *m_tipo = nullptr;
    QGroupBox *m_info = nullptr;
    QPushButton *m_entrega = nullptr, *m_termo = nullptr, *m_f2 = nullptr;
    QTabWidget *m_untermedPages = nullptr;
    // One slot per item kind, as in m_cancel and m_return. A fourth kind would need all three
    // arrays enlarged, and m_cancelDetail with them.
    KindGrid m_untermed[3];
    QList<QPair<QString, QString>> m_contratos;
    QStringList m_caCodes;
    // Retorno ao estoque
    QTabWidget *m_cancelPages = nullptr;
    KindGrid m_cancel[3];
    // An array of three lists, not one list of three: the first index picks the kind, the second
    // the label within it.
    QList<QLabel *> m_cancelDetail[3];
    // Devolução
    QLineEdit *m_dMatricula = nullptr, *m_dCodigo = nullptr, *m_dData = nullptr, *m_dHora = nullptr,
              *m_pagar = nullptr, *m_valorVale = nullptr;
    QLabel *m_dNome = nullptr, *m_dEntidade = nullptr, *m_dDescricao = nullptr, *m_dQtdade = nullptr,
           *m_dPatrimonio = nullptr;
    QComboBox *m_dMotivo = nullptr;
    QButtonGroup *m_dTipo = nullptr;
    QCheckBox *m_irrecuperavel = nullptr;
    QPushButton *m_devolver = nullptr;
    QTabWidget *m_returnPages = nullptr;
    KindGrid m_return[3];
    // Kept as a string because this tab shows the entity in a plain label, m_dEntidade, whereas
    // the lending tab has a combo box for it.
    QString m_dEmpresa;
    int m_numero = 0;
    double m_valorUnitario = 0;
    // Movimentações
    QLineEdit *m_movDe = nullptr, *m_movAte = nullptr;
    QButtonGroup *m_movPeriodo = nullptr, *m_movTipo = nullptr;
    QComboBox *m_movEntidade = nullptr, *m_movTitular = nullptr, *m_movItem = nullptr;
    QTableView *m_movGrid = nullptr;
    MovementsModel *m_movModel = nullptr;
    // Clearing or filling a QComboBox from code can emit currentIndexChanged just as a user's
    // choice does; a flag like this lets a slot tell the two apart. It must return to false on
    // every way out of a refill.
    bool m_filling = false;
};

} // namespace tav::loans
