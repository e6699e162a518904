#include "terms/windows/TermWidgets.h"

#include "data/module/DataModule3.h"
#include "data/pickers/Pickers.h"
#include "data/view/GridLook.h"
#include "shell/session/Session.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace tav::terms {

HiddenFieldsBox::HiddenFieldsBox(QWidget *parent, bool reprintOrder)
    : QGroupBox(QStringLiteral("NO TERMO NÃO MOSTRAR OS CAMPOS"), parent)
{
    setObjectName(QStringLiteral("GroupBoxOcultos"));
    cpf = new QCheckBox(QStringLiteral("CPF"), this);
    admissao = new QCheckBox(QStringLiteral("Data admissão"), this);
    gerencia = new QCheckBox(QStringLiteral("Gerência"), this);
    encarregado = new QCheckBox(QStringLiteral("Encarregado"), this);
    supervisor = new QCheckBox(QStringLiteral("Supervisor"), this);
    auto *g = new QGridLayout(this);
    const QList<QCheckBox *> order = reprintOrder ? QList<QCheckBox *>{cpf, gerencia, admissao, encarregado, supervisor}
                                                  : QList<QCheckBox *>{cpf, admissao, gerencia, encarregado, supervisor};
    for (int i = 0; i < order.size(); ++i)
        g->addWidget(order.at(i), i / 3, i % 3);
}

HiddenFields HiddenFieldsBox::value() const
{
    return HiddenFields{cpf->isChecked(), admissao->isChecked(), gerencia->isChecked(), encarregado->isChecked(),
                        supervisor->isChecked()};
}

void makeExclusive(const QList<QCheckBox *> &boxes)
{
    for (QCheckBox *b : boxes)
        QObject::connect(b, &QCheckBox::toggled, b, [b, boxes](bool on) {
            if (!on)
                return;
            for (QCheckBox *o : boxes)
                if (o != b)
                    o->setChecked(false);
        });
}

void showPhoto(QLabel *label, const QByteArray &bytes, bool show)
{
    QPixmap pm;
    if (show && !bytes.isEmpty() && pm.loadFromData(bytes)) {
        label->setPixmap(pm.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        label->show();
    } else {
        label->clear();
        label->hide();
    }
}

QString currentEmployeeOfDataModule()
{
    dm::DataModule3 *m = dm::DataModule3::current();
    if (!m)
        return session().MatriculaAtual;
    dm::Dataset *ds = m->dataset(QStringLiteral("TblEmpregados"));
    if (!ds || !ds->isOpen() || ds->isEmpty())
        return QString();
    return ds->value(QStringLiteral("Matricula")).toString();
}

QLabel *termBanner(const QString &text, QWidget *parent)
{
    auto *banner = new QLabel(text, parent);
    QFont bf = banner->font();
    bf.setBold(true);
    bf.setPointSizeF(bf.pointSizeF() + 3);
    banner->setFont(bf);
    banner->setAlignment(Qt::AlignCenter);
    return banner;
}

QTableView *kindGrid(QStandardItemModel *model, const QString &objectName, QWidget *parent)
{
    auto *v = new QTableView(parent);
    v->setObjectName(objectName);
    v->setModel(model);
    grid::apply(v, {.stretchColumn = 1});
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->verticalHeader()->hide();
    return v;
}

QList<QStandardItem *> termRow(const QVariant &data, const QVariant &numero, const QVariant &observacoes)
{
    auto *d = new QStandardItem;
    d->setData(data, Qt::DisplayRole);
    auto *n = new QStandardItem;
    n->setData(numero, Qt::DisplayRole);
    n->setData(observacoes, Qt::UserRole);
    return {d, n};
}

QString countedTab(const QString &base, int count)
{
    return count == 0 ? base : QStringLiteral("%1 (%2)").arg(base).arg(count);
}

void linkKindBoxes(QCheckBox *const (&boxes)[3], QTabWidget *tabs, QObject *context, const std::function<void()> &after)
{
    for (int k = 0; k < 3; ++k) {
        QCheckBox *const *all = boxes;
        QObject::connect(boxes[k], &QCheckBox::clicked, context, [all, tabs, k, after](bool on) {
            if (on) {
                for (int o = 0; o < 3; ++o)
                    if (o != k)
                        all[o]->setChecked(false);
                const QSignalBlocker b(tabs);
                tabs->setCurrentIndex(k);
            }
            after();
        });
    }
}

QPlainTextEdit *observationsMemo(QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QStringLiteral("Memo1"));
    m->setTabChangesFocus(true);
    m->setMaximumHeight(70);
    return m;
}

void applyValueOption(QLabel *label, QCheckBox *box, bool on)
{
    box->setVisible(on);
    label->setVisible(on);
    box->setChecked(on);
}

void addScrolledOptions(QBoxLayout *body, QWidget *options, QLayout *buttons, QWidget *parent, int stretch)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("ScrollInformacoes"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(options);
    scroll->setMinimumWidth(options->sizeHint().width() + 24);
    auto *side = new QVBoxLayout;
    side->addWidget(scroll, 1);
    side->addLayout(buttons);
    body->addLayout(side, stretch);
}

QToolButton *employeePickerButton(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("SpeedButton1"));
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("Consulta de empregados"));
    return b;
}

bool pickEmployee(const QSqlDatabase &db, const CurrentEmployee &current, QLineEdit *matricula, QWidget *parent)
{
    session().MatriculaAtual = current();
    if (!pickers::chooseEmployee(db, parent))
        return false;
    matricula->setText(session().MatriculaAtual);
    return true;
}

IssueContext sessionContext()
{
    IssueContext c;
    const Session &s = session();
    c.mainCompany = s.NomeEmpresaPrincipal;
    c.logoAltura = s.LogoAltura;
    c.logoLargura = s.LogoLargura;
    c.portugal = s.parametros.Pais.compare(QStringLiteral("Portugal"), Qt::CaseInsensitive) == 0;
    return c;
}

} // namespace tav::terms
