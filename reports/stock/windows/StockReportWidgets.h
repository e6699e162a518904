#pragma once
// Small pieces the stock report windows share: a titled group of radio buttons, and
// a read-only grid model over rows a build read.
#include "platform/report/Format.h"
#include "shell/reporting/ReportBuild.h"

#include <QAbstractTableModel>
#include <QGroupBox>
#include <functional>

class QButtonGroup;

namespace tav::stockreports {

// A radio group ("Tipo de item") with its options, the first one chosen.
class GrupoOpcoes : public QGroupBox {
    Q_OBJECT
public:
    GrupoOpcoes(const QString &titulo, const QStringList &opcoes, const QString &objectName, QWidget *parent,
                bool horizontal = false);
    int escolhido() const;
    void escolhe(int i);
    QString texto() const;
    QButtonGroup *botoes() const { return m_group; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    void clicado(int i);

private:
    // At least as wide as the title where the style draws it.
    QSize cabeTitulo(QSize s) const;
    QButtonGroup *m_group;
};

struct ColunaGrade {
    QString campo;
    QString titulo;
    report::Format formato = report::Format::Text;
};

class LinhasModel : public QAbstractTableModel {
public:
    // Reads at most limite rows from offset of the list; false when the read failed
    // (the reader has told the user).
    using LePagina = std::function<bool(int offset, int limite, reporting::Linhas *out)>;

    LinhasModel(QVector<ColunaGrade> colunas, QObject *parent);
    void setLinhas(reporting::Linhas linhas);
    // A long list read a page at a time, as the grid scrolls: the first page now.
    // False when it failed; the list is then empty.
    bool setPaginas(LePagina le, int tamanho = 100);
    // The rows read so far.
    const reporting::Linhas &linhas() const { return m_linhas; }

    int rowCount(const QModelIndex &p = {}) const override;
    int columnCount(const QModelIndex &p = {}) const override;
    QVariant data(const QModelIndex &i, int role) const override;
    QVariant headerData(int s, Qt::Orientation o, int role) const override;
    bool canFetchMore(const QModelIndex &p) const override;
    void fetchMore(const QModelIndex &p) override;

private:
    bool lePagina(reporting::Linhas *out);
    void indexa();

    QVector<ColunaGrade> m_colunas;
    QVector<int> m_indices;
    reporting::Linhas m_linhas;
    LePagina m_le;
    int m_tamanho = 100;
    bool m_mais = false;
};

} // namespace tav::stockreports
