#include "reports/stock/windows/StockReportWidgets.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>

namespace tav::stockreports {

GrupoOpcoes::GrupoOpcoes(const QString &titulo, const QStringList &opcoes, const QString &objectName,
                         QWidget *parent, bool horizontal)
    : QGroupBox(titulo, parent), m_group(new QButtonGroup(this))
{
    setObjectName(objectName);
    QBoxLayout *l = horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(this)) : new QVBoxLayout(this);
    for (int i = 0; i < opcoes.size(); ++i) {
        auto *b = new QRadioButton(opcoes.at(i), this);
        b->setObjectName(objectName + QLatin1Char('_') + QString::number(i));
        m_group->addButton(b, i);
        l->addWidget(b);
    }
    if (!opcoes.isEmpty())
        m_group->button(0)->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, &GrupoOpcoes::clicado);
}

int GrupoOpcoes::escolhido() const
{
    return m_group->checkedId();
}

void GrupoOpcoes::escolhe(int i)
{
    if (QAbstractButton *b = m_group->button(i))
        b->setChecked(true);
}

QString GrupoOpcoes::texto() const
{
    QAbstractButton *b = m_group->checkedButton();
    return b ? b->text() : QString();
}

LinhasModel::LinhasModel(QVector<ColunaGrade> colunas, QObject *parent)
    : QAbstractTableModel(parent), m_colunas(std::move(colunas))
{
}

void LinhasModel::setLinhas(reporting::Linhas linhas)
{
    beginResetModel();
    m_linhas = std::move(linhas);
    m_indices.clear();
    for (const ColunaGrade &c : m_colunas)
        m_indices << m_linhas.coluna(c.campo);
    endResetModel();
}

int LinhasModel::rowCount(const QModelIndex &p) const
{
    return p.isValid() ? 0 : m_linhas.size();
}

int LinhasModel::columnCount(const QModelIndex &p) const
{
    return p.isValid() ? 0 : int(m_colunas.size());
}

QVariant LinhasModel::data(const QModelIndex &i, int role) const
{
    if (!i.isValid() || i.row() >= m_linhas.size() || i.column() >= m_indices.size())
        return {};
    const ColunaGrade &c = m_colunas.at(i.column());
    if (role == Qt::TextAlignmentRole) {
        const bool numero = c.formato != report::Format::Text && c.formato != report::Format::Date
                            && c.formato != report::Format::Time && c.formato != report::Format::ShortDate;
        return int((numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    const int at = m_indices.at(i.column());
    if (at < 0)
        return {};
    const QVariant v = m_linhas.linhas.at(i.row()).value(at);
    if (c.formato == report::Format::Text) {
        // A memo shows as one line of plain text.
        QString s = v.toString();
        s.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return s;
    }
    return report::formatValue(v, c.formato);
}

QVariant LinhasModel::headerData(int s, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Vertical)
        return s + 1;
    return s < m_colunas.size() ? QVariant(m_colunas.at(s).titulo) : QVariant();
}

} // namespace tav::stockreports
