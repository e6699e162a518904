// The grid rule on a small model: columns fit caption and content, the text
// column takes what is left, a cut cell tells its text, the sorted title stands out.
#include "data/view/GridLook.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

using namespace tav;

namespace {
// Código | Nome (the text column) | Data | Qt
QStandardItemModel *fixture(QObject *parent)
{
    auto *m = new QStandardItemModel(0, 4, parent);
    m->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome"),
                                  QStringLiteral("Data de entrega prevista"), QStringLiteral("Qt")});
    const QList<QList<QVariant>> rows = {
        {QStringLiteral("00000007"), QStringLiteral("Luva"), QDate(2026, 12, 28), 1234.5},
        {QStringLiteral("00000123"), QStringLiteral("Capacete de segurança aba frontal com jugular e carneira"),
         QVariant(), 12.25},
    };
    for (const auto &r : rows) {
        QList<QStandardItem *> items;
        for (const QVariant &v : r) {
            auto *it = new QStandardItem;
            it->setData(v, Qt::DisplayRole);
            items << it;
        }
        m->appendRow(items);
    }
    return m;
}

int textNeed(const QTableView &v, const QString &text)
{
    return v.fontMetrics().horizontalAdvance(text)
        + (v.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &v) + 1) * 2;
}
} // namespace

class TestGridLook : public QObject {
    Q_OBJECT
private slots:
    void columnsFitCaptionAndContent()
    {
        QTableView v;
        auto *m = fixture(&v);
        v.setModel(m);
        grid::apply(&v, {.stretchColumn = 1});
        v.resize(900, 300);
        v.show();
        QCoreApplication::processEvents();
        QHeaderView *h = v.horizontalHeader();
        // The caption is wider than "00000007": the caption wins; the date column fits its
        // long caption, and the date shows dd/mm/yyyy whatever the locale.
        const int captionNeed = h->fontMetrics().horizontalAdvance(QStringLiteral("Data de entrega prevista"));
        QVERIFY2(h->sectionSize(2) >= captionNeed, qPrintable(QString::number(h->sectionSize(2))));
        QCOMPARE(grid::cutCellText(&v, m->index(0, 2)), QString());
        QVERIFY(h->sectionSize(0) >= textNeed(v, QStringLiteral("00000123")));
        // "Qt" is short; its numbers keep their decimals.
        QVERIFY(h->sectionSize(3) >= textNeed(v, QStringLiteral("1234.5")));
        // The text column takes the rest of the width.
        int sum = 0;
        for (int c = 0; c < 4; ++c)
            sum += h->sectionSize(c);
        QCOMPARE(sum, v.viewport()->width());
        // A narrow window scrolls instead of squeezing the text column below its fit.
        const int fitted = h->sectionSize(1);
        v.resize(200, 300);
        QCoreApplication::processEvents();
        QVERIFY(h->sectionSize(1) >= textNeed(v, QStringLiteral("Nome")));
        QVERIFY(h->sectionSize(1) <= fitted);
    }

    void dateColumnFitsADateEvenWhenTheFirstRowsHaveNone()
    {
        QTableView v;
        QStandardItemModel m(0, 1);
        m.setHorizontalHeaderLabels({QStringLiteral("Dt")});
        m.appendRow(new QStandardItem(QStringLiteral("31/12/2026")));
        v.setModel(&m);
        grid::apply(&v);
        QVERIFY(v.horizontalHeader()->sectionSize(0) >= grid::dateWidth(&v));
        // Rows that arrive later are measured again.
        m.appendRow(new QStandardItem(QStringLiteral("uma observação bem mais longa que a data")));
        QCoreApplication::processEvents();
        QCOMPARE(grid::cutCellText(&v, m.index(1, 0)), QString());
    }

    void cutCellTellsItsWholeText()
    {
        QTableView v;
        auto *m = fixture(&v);
        v.setModel(m);
        grid::apply(&v, {.stretchColumn = 1, .maxTypicalChars = 10});
        v.resize(400, 200);
        v.show();
        QCoreApplication::processEvents();
        const QString longName = m->index(1, 1).data().toString();
        QCOMPARE(grid::cutCellText(&v, m->index(1, 1)), longName);
        QCOMPARE(grid::cutCellText(&v, m->index(0, 1)), QString());
        // The tooltip shows it.
        const QRect r = v.visualRect(m->index(1, 1));
        QHelpEvent e(QEvent::ToolTip, r.center(), v.viewport()->mapToGlobal(r.center()));
        QCoreApplication::sendEvent(v.viewport(), &e);
        QTRY_COMPARE(QToolTip::text(), longName);
    }

    // A window that asks for the last section to stretch after apply (as a shared grid
    // maker did) still gets its text column stretched, not the last one.
    void textColumnStretchesWhateverTheLastSectionAsks()
    {
        QTableView v;
        auto *m = fixture(&v);
        v.setModel(m);
        grid::apply(&v, {.stretchColumn = 1});
        v.horizontalHeader()->setStretchLastSection(true);
        v.resize(1200, 300);
        v.show();
        QCoreApplication::processEvents();
        m->appendRow(new QStandardItem(QStringLiteral("00000200")));
        QCoreApplication::processEvents();
        QHeaderView *h = v.horizontalHeader();
        QCOMPARE(grid::cutCellText(&v, m->index(1, 1)), QString());
        QVERIFY2(h->sectionSize(3) < h->sectionSize(1),
                 qPrintable(QString("Qt %1, Nome %2").arg(h->sectionSize(3)).arg(h->sectionSize(1))));
        QVERIFY(h->sectionSize(3) <= textNeed(v, QStringLiteral("1234.5")) + h->sectionSizeHint(3));
    }

    // Width left over goes to a column whose long text was cut at the typical width
    // before the text column takes the rest; a narrow grid still cuts it (tooltip).
    void roomLeftShowsLongTextsWhole()
    {
        QTableView v;
        auto *m = fixture(&v);
        v.setModel(m);
        grid::apply(&v, {.stretchColumn = 0, .maxTypicalChars = 10});
        v.resize(1400, 300);
        v.show();
        QCoreApplication::processEvents();
        QCOMPARE(grid::cutCellText(&v, m->index(1, 1)), QString());
        int sum = 0;
        for (int c = 0; c < 4; ++c)
            sum += v.horizontalHeader()->sectionSize(c);
        QCOMPARE(sum, v.viewport()->width());
        v.resize(300, 300);
        QCoreApplication::processEvents();
        QCOMPARE(grid::cutCellText(&v, m->index(1, 1)), m->index(1, 1).data().toString());
    }

    // A window narrower than its grid's columns grows to show them all, never beyond
    // its screen's free area.
    void windowWidensToItsGrid()
    {
        QWidget w;
        auto *l = new QVBoxLayout(&w);
        auto *v = new QTableView(&w);
        l->addWidget(v);
        auto *m = fixture(&w);
        v->setModel(m);
        grid::apply(v, {.stretchColumn = 1});
        w.resize(200, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        grid::widenToFit(&w, v);
        QCoreApplication::processEvents();
        const QRect free = w.screen()->availableGeometry();
        QVERIFY(w.width() <= free.width());
        if (w.width() < free.width())
            QCOMPARE(grid::cutCellText(v, m->index(1, 1)), QString());
        QVERIFY2(w.width() > 200, qPrintable(QString::number(w.width())));
        const int wide = w.width();
        grid::widenToFit(&w, v); // nothing more to show: it stays
        QCOMPARE(w.width(), wide);
    }

    void numberColumnsReadAsTheProgramWrites_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("quantity") << QVariant(45.9) << "45.90";
        QTest::newRow("money with thousands") << QVariant(1293.0) << "1,293.00";
        QTest::newRow("millions") << QVariant(1200816.0) << "1,200,816.00";
        QTest::newRow("whole number") << QVariant(7) << "7.00";
        QTest::newRow("negative") << QVariant(-2.5) << "-2.50";
        QTest::newRow("rounds to zero without sign") << QVariant(-0.001) << "0.00";
        QTest::newRow("decimal column as text") << QVariant(QStringLiteral("25.5000")) << "25.50";
        QTest::newRow("no number") << QVariant(QStringLiteral("abc")) << "abc";
        QTest::newRow("empty") << QVariant() << "";
    }
    void numberColumnsReadAsTheProgramWrites()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QTableView v;
        QStandardItemModel m(0, 2);
        auto *cell = new QStandardItem;
        cell->setData(value, Qt::DisplayRole);
        m.appendRow({new QStandardItem(QStringLiteral("x")), cell});
        v.setModel(&m);
        grid::apply(&v);
        grid::numberColumns(&v, {1});
        const QModelIndex i = m.index(0, 1);
        auto *d = qobject_cast<QStyledItemDelegate *>(v.itemDelegateForIndex(i));
        QVERIFY(d);
        QCOMPARE(d->displayText(i.data(), v.locale()), shown);
        QCOMPARE(i.data(), value); // the model keeps its value
        QCoreApplication::processEvents();
        if (!shown.isEmpty())
            QCOMPARE(grid::cutCellText(&v, i), QString());
    }

    void userWidthSurvivesAReload()
    {
        QTableView v;
        auto *m = fixture(&v);
        v.setModel(m);
        grid::apply(&v);
        v.horizontalHeader()->resizeSection(0, 300);
        m->appendRow(new QStandardItem(QStringLiteral("x")));
        QCoreApplication::processEvents();
        QCOMPARE(v.horizontalHeader()->sectionSize(0), 300);
    }

    void sortedTitleIsBoldOnTheHighlight()
    {
        QTableView v;
        auto *m = fixture(&v);
        v.setModel(m);
        v.horizontalHeader()->setSortIndicatorShown(true);
        grid::apply(&v, {.stretchColumn = 1});
        v.horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
        v.resize(700, 200);
        v.show();
        QCoreApplication::processEvents();
        QHeaderView *h = v.horizontalHeader();
        const QImage img = h->grab().toImage();
        const QColor highlight = h->palette().color(QPalette::Active, QPalette::Highlight);
        auto at = [&](int section) {
            return img.pixelColor(h->sectionViewportPosition(section) + 3, h->height() / 2);
        };
        QCOMPARE(at(1), highlight);
        QVERIFY(at(0) != highlight);
        // Bold captions fit: the section of the sorted caption has room for its bold text and arrow.
        QFont bold = h->font();
        bold.setBold(true);
        QVERIFY(h->sectionSize(0) >= QFontMetrics(bold).horizontalAdvance(QStringLiteral("Código")));
    }

    void rowHeightAsGiven()
    {
        QTableView v;
        auto *m = fixture(&v);
        v.setModel(m);
        grid::apply(&v, {.rowHeight = 18});
        QCOMPARE(v.rowHeight(0), 18);
        QCOMPARE(v.rowHeight(1), 18);
    }

    void smallButtonKeepsItsCaptionUnderAPaddedSkin()
    {
        QWidget w;
        w.setStyleSheet(QStringLiteral("QPushButton { padding: 4px 12px; }"));
        auto *b = new QPushButton(QStringLiteral("..."), &w);
        grid::fitSmallButton(b);
        w.show();
        QCoreApplication::processEvents();
        const int need = b->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24;
        QVERIFY2(b->width() >= need, qPrintable(QString::number(b->width())));
        QVERIFY(b->width() < 80); // still a small button
    }
};

QTEST_MAIN(TestGridLook)
#include "tst_gridlook.moc"
