/*
 * Builds a titled radio group whose button ids are the option positions, and a read-only table
 * model that shows rows either handed over whole or read a page at a time. The model's columns are
 * fixed at construction; when rows are replaced, indexa() finds each column's field in the new
 * rows and data() reads cells through those positions. setLinhas() drops any page reader, while
 * setPaginas() keeps one so that canFetchMore() and fetchMore() can append further pages as the
 * view scrolls.
 */
#include "reports/stock/windows/StockReportWidgets.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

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
        // The id is the option's position, which is what lets escolhido(), escolhe() and clicado()
        // work in list indexes.
        m_group->addButton(b, i);
        l->addWidget(b);
    }
    if (!opcoes.isEmpty())
        m_group->button(0)->setChecked(true);
    // idClicked comes from clicks only, so a choice made through escolhe() does not raise
    // clicado().
    connect(m_group, &QButtonGroup::idClicked, this, &GrupoOpcoes::clicado);
}

QSize GrupoOpcoes::cabeTitulo(QSize s) const
{
    // A skin may move the title in from the frame's edge; the group box's own hint
    // counts only the text, so a box as narrow as its options cut the title's end.
    QStyleOptionGroupBox opt;
    initStyleOption(&opt);
    opt.rect = QRect(0, 0, 4096, qMax(s.height(), 1));
    const QRect r = style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, this);
    // right() is the last pixel inside the label, hence the + 1, and the left inset is repeated on
    // the right. A label from x = 10 that is 120 wide ends at 129 and asks for 129 + 1 + 10 = 140.
    if (r.isValid())
        s.setWidth(qMax(s.width(), r.right() + 1 + qMax(r.left(), 0)));
    return s;
}

QSize GrupoOpcoes::minimumSizeHint() const { return cabeTitulo(QGroupBox::minimumSizeHint()); }

QSize GrupoOpcoes::sizeHint() const { return cabeTitulo(QGroupBox::sizeHint()); }

// Gives -1 when no button is checked, as with an empty option list.
int GrupoOpcoes::escolhido() const
{
    return m_group->checkedId();
}

void GrupoOpcoes::escolhe(int i)
{
    // An index without a button leaves the present choice alone.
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

// Keeps m_indices parallel to m_colunas. It must run after each replacement of m_linhas, since
// positions belong to one set of rows; data() shows an empty cell for a negative one.
void LinhasModel::indexa()
{
    m_indices.clear();
    for (const ColunaGrade &c : m_colunas)
        m_indices << m_linhas.coluna(c.campo);
}

void LinhasModel::setLinhas(reporting::Linhas linhas)
{
    beginResetModel();
    // Without dropping the reader and the flag, scrolling would append pages of the earlier list
    // to these rows.
    m_le = {};
    m_mais = false;
    m_linhas = std::move(linhas);
    indexa();
    endResetModel();
}

// The offset is the number of rows already held, so pages join without a gap. With a page of 100
// it asks for 101; if 101 come back, the last is cut off and read again as the first row of the
// next page, at offset 100.
bool LinhasModel::lePagina(reporting::Linhas *out)
{
    // One row past the page tells whether another follows.
    if (!m_le(int(m_linhas.size()), m_tamanho + 1, out)) {
        m_mais = false;
        return false;
    }
    m_mais = out->size() > m_tamanho;
    if (m_mais)
        out->linhas.resize(m_tamanho);
    return true;
}

bool LinhasModel::setPaginas(LePagina le, int tamanho)
{
    beginResetModel();
    m_le = std::move(le);
    m_tamanho = qMax(1, tamanho);
    // The old rows must go before lePagina() runs, because their count would be taken as the
    // offset of the first page.
    m_linhas = reporting::Linhas();
    reporting::Linhas pagina;
    const bool ok = lePagina(&pagina);
    if (ok)
        m_linhas = std::move(pagina);
    indexa();
    endResetModel();
    return ok;
}

bool LinhasModel::canFetchMore(const QModelIndex &p) const
{
    return !p.isValid() && m_mais;
}

void LinhasModel::fetchMore(const QModelIndex &p)
{
    if (p.isValid() || !m_mais)
        return;
    reporting::Linhas pagina;
    // A failed read ends the paging but keeps the rows already shown. An empty page must also
    // leave here, since beginInsertRows() needs a last row that is not before the first.
    if (!lePagina(&pagina) || pagina.isEmpty()) {
        m_mais = false;
        return;
    }
    // The last row is inclusive: 100 rows held and 50 read announce rows 100 to 149.
    beginInsertRows({}, m_linhas.size(), m_linhas.size() + pagina.size() - 1);
    m_linhas.linhas += pagina.linhas;
    endInsertRows();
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
        // The pair is replaced first, so a Windows line break becomes one space and leaves no
        // stray carriage return.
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
