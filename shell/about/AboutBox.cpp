/*
 * Builds the small modal "Sobre" dialog in its constructor and gives the window registry a factory
 * for it. The constructor settles the version text first, then creates the labels and the button
 * and nests them in layouts; nothing in the box changes afterwards.
 */
#include "shell/about/AboutBox.h"

#include "platform/version/VersionInfo.h"
#include "shell/windows/WindowRegistry.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tav {

AboutBox::AboutBox(QWidget *parent, const QString &version)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("Sobre"));
    QString v = version;
    // An empty argument means the program's own FileVersion, read from the running executable; if
    // that gives nothing either, the label shows "Versão: -".
    if (v.isEmpty())
        v = version::LeVersaoArquivo(QCoreApplication::applicationFilePath(), QStringLiteral("FileVersion"));

    auto *icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    auto *product = new QLabel(QStringLiteral("Tavelmor"));
    product->setObjectName(QStringLiteral("ProductName"));
    product->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: bold; color: #1f4e79;"));
    auto *what = new QLabel(QStringLiteral("Controle de ferramentas, EPIs e itens diversos do almoxarifado"));
    what->setWordWrap(true);
    auto *ver = new QLabel(QStringLiteral("Versão: %1").arg(v.isEmpty() ? QStringLiteral("-") : v));
    ver->setObjectName(QStringLiteral("Version"));
    auto *copy = new QLabel(QStringLiteral("Copyright © Tavelmor"));

    auto *fecha = new QPushButton(QStringLiteral("Fecha"));
    fecha->setObjectName(QStringLiteral("OKButton"));
    fecha->setDefault(true);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(what);
    texts->addWidget(ver);
    texts->addWidget(copy);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(fecha);
    // The outer layout belongs to the dialog, so adding the inner layouts makes the dialog the
    // parent of the labels and the button, and Qt deletes them with it.
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(buttons);
    setFixedWidth(380);
}

void registerAboutWindow(WindowRegistry &registry)
{
    // Each call makes a new box and leaves version empty, so the program's own version is shown.
    registry.add(QStringLiteral("TAboutBox"), WindowMode::Modal,
                 [](QWidget *parent) { return new AboutBox(parent); });
}

} // namespace tav
