#include "terms/windows/TermWidgets.h"

#include "data/module/DataModule3.h"
#include "shell/session/Session.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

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
