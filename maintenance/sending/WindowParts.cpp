/*
 * Builds the shared widgets and wires up the attachment rows. The buttons of a row work directly
 * on its read-only path field, so the text of that field is the state they share. Choosing and
 * clearing ask canEdit at the moment of the click and report through changed. Opening asks
 * neither, but passes through attachmentRefusal first.
 */
#include "maintenance/sending/WindowParts.h"

#include "data/view/GridLook.h"
#include "maintenance/sending/MaintenanceRecorder.h"
#include "platform/Prompt.h"
#include "shell/helpers/FileOpener.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tav::maintenance {

// The tests run on the file as it is at the moment of the call. An empty path counts as not found.
// A desktop entry can start a program without having execute permission, so its suffix is tested
// as well, in any case: "x.DESKTOP" is refused too.
QString attachmentRefusal(const QString &path)
{
    const QFileInfo f(path);
    if (!f.exists())
        return execFileMessage(ExecFileResult::FileNotFound);
    // A symbolic link counts as what it points to; a folder, a device or a program
    // is never started from here.
    if (!f.isFile() || f.isExecutable() || f.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Este anexo não é um documento e não será aberto: %1").arg(path);
    return {};
}

QLabel *titleBand(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    QFont f = title->font();
    f.setBold(true);
    // The size is relative to the inherited font: 10 points become 14.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    return title;
}

QPushButton *smallButton(const QString &caption, QWidget *parent, const char *objectName)
{
    auto *b = new QPushButton(caption, parent);
    if (objectName)
        b->setObjectName(QLatin1String(objectName));
    // Without focus of its own, the button leaves the keyboard focus where it was when clicked,
    // and Tab passes over it.
    b->setFocusPolicy(Qt::NoFocus);
    grid::fitSmallButton(b);
    return b;
}

// The box owns the five fields, so the pointers put in paths are valid only as long as it lives.
QGroupBox *attachmentBox(QWidget *parent, std::array<QLineEdit *, 5> &paths, std::function<bool()> canEdit,
                         std::function<void()> changed)
{
    auto *box = new QGroupBox(QStringLiteral("Caminhos com imagens ou arquivos relacionados ao item"), parent);
    auto *layout = new QVBoxLayout(box);
    // Calling an empty std::function throws, so a missing canEdit is taken as permission here, and
    // a missing changed as nothing to do below.
    auto allowed = [canEdit] { return !canEdit || canEdit(); };
    auto touched = [changed] {
        if (changed)
            changed();
    };
    for (int i = 0; i < 5; ++i) {
        auto *line = new QHBoxLayout;
        auto *path = new QLineEdit(box);
        // The fields are told apart as edCaminho1 to edCaminho5, while the buttons carry the same
        // three names in every row.
        path->setObjectName(QStringLiteral("edCaminho%1").arg(i + 1));
        path->setReadOnly(true);
        path->setMaxLength(120);
        paths[i] = path;
        line->addWidget(path, 1);
        auto *choose = smallButton(QStringLiteral("..."), box, "btEscolhe");
        auto *clear = smallButton(QStringLiteral("L"), box, "btLimpa");
        auto *open = smallButton(QStringLiteral("Abrir"), box, "btAbre");
        line->addWidget(choose);
        line->addWidget(clear);
        line->addWidget(open);
        layout->addLayout(line);
        QObject::connect(choose, &QPushButton::clicked, box, [box, path, allowed, touched] {
            if (!allowed())
                return;
            // Cancelling the dialog gives an empty name: the old path stays and changed does not
            // run.
            const QString f = QFileDialog::getOpenFileName(box, QStringLiteral("Arquivo"));
            if (f.isEmpty())
                return;
            path->setText(f.left(120));
            touched();
        });
        QObject::connect(clear, &QPushButton::clicked, box, [path, allowed, touched] {
            if (!allowed())
                return;
            path->clear();
            touched();
        });
        QObject::connect(open, &QPushButton::clicked, box, [path] {
            if (path->text().isEmpty())
                return;
            if (const QString refusal = attachmentRefusal(path->text()); !refusal.isEmpty())
                error(refusal);
            else
                ExecFile(path->text());
        });
    }
    return box;
}

} // namespace tav::maintenance
