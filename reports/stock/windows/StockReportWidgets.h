#pragma once
// Small pieces the stock report windows share: a titled group of radio buttons, and
// a read-only grid model over rows a build read.
#include "platform/report/Format.h"
#include "shell/reporting/ReportBuild.h"

#include <QAbstractTableModel>
#include <QGroupBox>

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

signals:
    void clicado(int i);

private:
    QButtonGroup *m_group;
};

struct ColunaGrade {
    QString campo;
    QString titulo;
    report::Format formato = report::Format::Text;
};

class LinhasModel : public QAbstractTableModel {
public:
    LinhasModel(QVector<ColunaGrade> colunas, QObject *parent);
    void setLinhas(reporting::Linhas linhas);
    const reporting::Linhas &linhas() const { return m_linhas; }

    int rowCount(const QModelIndex &p = {}) const override;
    int columnCount(const QModelIndex &p = {}) const override;
    QVariant data(const QModelIndex &i, int role) const override;
    QVariant headerData(int s, Qt::Orientation o, int role) const override;

private:
    QVector<ColunaGrade> m_colunas;
    QVector<int> m_indices;
    reporting::Linhas m_linhas;
};

} // namespace tav::stockreports
