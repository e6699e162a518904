/*
 * Makes the form pieces that document windows and line editors are assembled from, and moves text
 * between strings and field widgets. showText and readText are the two halves of that exchange: a
 * window fills its fields from a header with one and reads them back with the other, each choosing
 * by the widget's actual class.
 */
#include "purchasing/core/windows/DocumentWindow.h"

#include "registries/widgets/SupplierPanel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tav::numbered {

QLabel *banner(const QString &text, QWidget *parent, QFont *font)
{
    auto *b = new QLabel(text, parent);
    QFont f = b->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    b->setFont(f);
    if (font)
        *font = f;
    return b;
}

QPushButton *smallButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    grid::fitSmallButton(b);
    return b;
}

QList<QPushButton *> buttons(QBoxLayout *row, const QStringList &texts, QWidget *parent)
{
    QList<QPushButton *> out;
    for (const QString &t : texts) {
        out << new QPushButton(t, parent);
        row->addWidget(out.last());
    }
    return out;
}

PickRow pickRow(QFormLayout *form, const QString &caption, QWidget *parent)
{
    PickRow p;
    p.edit = new QLineEdit(parent);
    p.pick = smallButton(QStringLiteral("..."), parent);
    p.name = new QLabel(parent);
    auto *row = new QHBoxLayout;
    row->addWidget(p.edit);
    row->addWidget(p.pick);
    row->addWidget(p.name, 1);
    form->addRow(caption, row);
    return p;
}

SupplierPanel *supplierPanel(QSqlDatabase db, QPushButton *opener, QWidget *owner,
                             std::function<void(const QString &)> chosen)
{
    auto *panel = new SupplierPanel(db, owner);
    QObject::connect(opener, &QPushButton::clicked, panel, &SupplierPanel::open);
    // With owner as the context, the callback is dropped when owner is destroyed, so it may
    // capture owner.
    QObject::connect(panel, &SupplierPanel::chosen, owner, std::move(chosen));
    return panel;
}

void placeCells(QGridLayout *grid, const QList<GridCell> &cells, QWidget *parent)
{
    // A cell's widget wins over its caption; a label is made only when there is no widget.
    for (const GridCell &c : cells)
        grid->addWidget(c.widget ? c.widget : new QLabel(c.caption, parent), c.row, c.column, c.rowSpan, c.columnSpan,
                        c.align);
}

void showText(QWidget *field, const QString &text)
{
    // A combo box that is not editable keeps its selection when no item matches the text. Setting
    // a notes box fires textChanged, so a box under capNotes also cuts stored text that is too
    // long as it is shown.
    if (auto *e = qobject_cast<QLineEdit *>(field))
        e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(field))
        c->setCurrentText(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(field))
        p->setPlainText(text);
    else if (auto *l = qobject_cast<QLabel *>(field))
        l->setText(text);
}

QString readText(QWidget *field)
{
    if (auto *e = qobject_cast<QLineEdit *>(field))
        return e->text().trimmed();
    if (auto *c = qobject_cast<QComboBox *>(field))
        return c->currentText().trimmed();
    if (auto *p = qobject_cast<QPlainTextEdit *>(field))
        return p->toPlainText();
    // A label ends here with an empty text, which is why readHeader skips labels: reading one
    // would wipe its member.
    return QString();
}

void capNotes(QPlainTextEdit *notes, int most, bool oneLine)
{
    QObject::connect(notes, &QPlainTextEdit::textChanged, notes, [notes, most, oneLine] {
        QString t = notes->toPlainText();
        if (t.size() > most || (oneLine && t.contains(QLatin1Char('\n')))) {
            // Line breaks go before the length is cut, so they use up none of the limit: 112
            // characters with 3 breaks become 109 and lose nothing more at a limit of 110.
            if (oneLine)
                t.remove(QLatin1Char('\n'));
            // This fires textChanged again; the second pass finds a text that fits and stops
            // there.
            notes->setPlainText(t.left(most));
            // Replacing the text puts the cursor at the start, so without this the next key typed
            // would land before the notes.
            notes->moveCursor(QTextCursor::End);
        }
    });
}

QPlainTextEdit *commentsRow(QFormLayout *form, int height, bool oneLine, QWidget *parent)
{
    auto *notes = new QPlainTextEdit(parent);
    notes->setMaximumHeight(height);
    form->addRow(QStringLiteral("Comentários"), notes);
    capNotes(notes, 110, oneLine);
    return notes;
}

QTableWidget *lineGrid(const QString &quantity, QWidget *parent)
{
    // The captions follow the order in which fillLineGrid writes its cells; change both together.
    return stockwin::rowGrid({QStringLiteral("T"), QStringLiteral("Código"), QStringLiteral("Nome"), quantity}, parent);
}

} // namespace tav::numbered
