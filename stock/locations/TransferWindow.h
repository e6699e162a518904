#pragma once
// "Transferência de itens entre locais de armazenagem" (TForm158): the recorded
// moves between storage locations with their filters, the panel of a new move and
// the panel that corrects or deletes a recorded one, the printed list and the
// export. Every recording goes through LocationTransfers.
#include "stock/locations/LocationTransfers.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace tav {
namespace dm {
class DatasetModel;
}

class TransferWindow : public QDialog {
    Q_OBJECT
public:
    explicit TransferWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~TransferWindow() override;

    LocationTransfers &transfers() { return m_transfers; }
    QTableView *grid() const { return m_grid; }
    dm::DatasetModel *model() const { return m_model; }
    bool newPanelShown() const;
    bool editPanelShown() const;
    bool quantityAccepted() const { return m_aceita; }
    double origemSaldo() const { return m_saldoOrigem; }

public slots:
    void filtraTransferencias();
    void transferirItem();    // shows the new-move panel
    void codigoEntrou();      // step 2
    void codigoSaiu();        // step 3
    void escolheItem();       // the picker button
    void origemEscolhida();
    void destinoEscolhido();
    void quantidadeEntrou();
    void quantidadeSaiu();
    void transfereEFecha();
    void cancelaEFecha();
    void editaLinha(int row); // a double click on the list
    void edicaoOrigemEscolhida();
    void edicaoDestinoEscolhido();
    void edicaoQuantidadeSaiu();
    void alteraEFecha();
    void excluir();
    void imprimir();
    void exportarExcel();
    void abreCadastroLocais();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const ItemKind *novoTipo() const;
    void fillLocations();
    void showPhoto(QLabel *label, const QByteArray &bytes);
    void mostraSaldoOrigem();
    bool checaQuantidade(); // step 6; true when accepted
    void refreshEditLabels();
    bool alteraInterno();   // "Altera e fecha"; false when refused for a missing location
    void voltaParaLista();

    QSqlDatabase m_db;
    LocationTransfers m_transfers;
    dm::DatasetModel *m_model = nullptr;
    QStackedWidget *m_pages = nullptr;
    QTableView *m_grid = nullptr;
    QLineEdit *m_de = nullptr, *m_ate = nullptr;
    QComboBox *m_filtroTipo = nullptr, *m_filtroOrigem = nullptr, *m_filtroDestino = nullptr;

    // New move
    QComboBox *m_tipo = nullptr, *m_origem = nullptr, *m_destino = nullptr;
    QLineEdit *m_codigo = nullptr, *m_data = nullptr, *m_hora = nullptr, *m_qtd = nullptr;
    QLabel *m_descricao = nullptr, *m_qtdOrigem = nullptr, *m_qtdDestino = nullptr, *m_foto = nullptr;
    QPlainTextEdit *m_motivo = nullptr;
    double m_saldoOrigem = 0, m_saldoDestino = 0;
    bool m_aceita = false;

    // Edit
    std::optional<TransferRecord> m_lido;
    QLabel *m_eTipo = nullptr, *m_eCodigo = nullptr, *m_eDescricao = nullptr, *m_eUnidade = nullptr,
           *m_eQtdOrigem = nullptr, *m_eQtdDestino = nullptr, *m_eFoto = nullptr;
    QLineEdit *m_eData = nullptr, *m_eHora = nullptr, *m_eQtd = nullptr;
    QComboBox *m_eOrigem = nullptr, *m_eDestino = nullptr;
    QPlainTextEdit *m_eMotivo = nullptr;
    double m_eSaldoOrigem = 0;
};

} // namespace tav
