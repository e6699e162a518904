/*
 * Holds what the return-term windows share: reading the term titles, choosing the term's type, and
 * small builders for frames, buttons and the ticket-printer panel. termTypeBox and ticketPanel
 * work as a pair through one QButtonGroup: the first numbers its buttons 0 to 2, the second hides
 * itself by that number, so both must be given the same group.
 */
#include "terms/returnterms/windows/ReturnTermOptions.h"

#include "shell/settings/ZodiSettings.h"
#include "terms/windows/TermWidgets.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace tav::terms {

QHash<QString, QString> returnTermTitles(QString settingsPath)
{
    if (settingsPath.isEmpty())
        settingsPath = zodi::defaultPath();
    QHash<QString, QString> titles;
    // Both titles of a kind go into one map under their settings keys, which gives 3 x 2 = 6
    // look-ups. Reading them up front spares the windows a settings read per term.
    for (Kind k : {Kind::Epi, Kind::Tools, Kind::Misc}) {
        const ReturnTermKind &rk = returnTermKind(k);
        for (const QString &key : {rk.standardTitleKey, rk.theftTitleKey})
            titles.insert(key, zodi::termTitle(key, settingsPath));
    }
    return titles;
}

QString returnTermTitle(const QHash<QString, QString> &titles, Kind kind, ReturnTermType type)
{
    // A key the map does not hold gives an empty title, not an error.
    return titles.value(returnTermKind(kind).titleKey(type));
}

QGroupBox *termTypeBox(QWidget *parent, const QStringList &names, QRadioButton *(&types)[3], QButtonGroup *group)
{
    auto *box = new QGroupBox(QStringLiteral("Tipo de termo"), parent);
    box->setObjectName(QStringLiteral("RadioGroup1"));
    auto *tl = new QVBoxLayout(box);
    for (int i = 0; i < 3; ++i) {
        types[i] = new QRadioButton(names.at(i), box);
        // The id is the position in names and must stay so: termTypeOf reads position 1 as Theft
        // and 2 as Daily, and ticketPanel tests id 2.
        group->addButton(types[i], i);
        tl->addWidget(types[i]);
    }
    types[0]->setChecked(true);
    return box;
}

ReturnTermType termTypeOf(QRadioButton *const (&types)[3])
{
    // With nothing ticked the answer falls through to Standard.
    return types[2]->isChecked()   ? ReturnTermType::Daily
           : types[1]->isChecked() ? ReturnTermType::Theft
                                   : ReturnTermType::Standard;
}

QVBoxLayout *bannerFrame(QWidget *window, const QString &objectName, const QString &title, const QString &banner)
{
    window->setObjectName(objectName);
    window->setWindowTitle(title);
    auto *root = new QVBoxLayout(window);
    root->addWidget(termBanner(banner, window));
    return root;
}

QPushButton *namedButton(const QString &caption, const QString &objectName, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    return b;
}

QHBoxLayout *plainButtonRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    for (QPushButton *b : buttons) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    return row;
}

QWidget *ticketPanel(QWidget *parent, const QString &objectName, QButtonGroup *types, QCheckBox **colunas40,
                     QCheckBox **termica)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(objectName);
    auto *pl = new QVBoxLayout(panel);
    pl->setContentsMargins(0, 0, 0, 0);
    *colunas40 = new QCheckBox(QStringLiteral("Imprimir em impressora  40 colunas"), panel);
    (*colunas40)->setObjectName(QStringLiteral("CheckBox9"));
    *termica = new QCheckBox(QStringLiteral("Imprimir em impressora  térmica 58mm"), panel);
    (*termica)->setObjectName(QStringLiteral("CheckBox5"));
    pl->addWidget(*colunas40);
    pl->addWidget(*termica);
    makeExclusive({*colunas40, *termica});
    // idClicked comes from the user's clicks, not from setChecked, so the panel starts out shown,
    // in line with the type ticked at first. Ids 0 and 1 show it, 2 hides it. With the panel as
    // context, the connection ends when the panel is destroyed.
    QObject::connect(types, &QButtonGroup::idClicked, panel, [panel](int id) { panel->setVisible(id != 2); });
    return panel;
}

} // namespace tav::terms
