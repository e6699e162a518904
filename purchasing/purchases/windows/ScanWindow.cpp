/*
 * Takes one page from the scanner, shows it and writes it to disk as a bitmap. The constructor
 * splits the session's ArquivoDigitalizado into a target folder and a suggested name; obter fills
 * m_image, which salvar needs before it can write. A successful save puts the full path in m_saved
 * and in the same session field, so that field is both input and result.
 */
#include "purchasing/purchases/windows/ScanWindow.h"

#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/scan/Scanner.h"
#include "shell/session/Session.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tav::purchases {

ScanWindow::ScanWindow(const QString &folder, QWidget *parent) : QDialog(parent), m_folder(folder)
{
    setObjectName(QStringLiteral("TForm124"));
    setWindowTitle(QStringLiteral("Obter digitalização de documento"));
    const QString preset = session().ArquivoDigitalizado.trimmed();
    // Either separator counts, and cut is -1 when there is none. For C:\docs\nota.bmp it is 7,
    // giving the folder C:/docs and the name nota.bmp. A folder passed by the caller wins over the
    // preset's, but the name still comes from the preset.
    const int cut = std::max(preset.lastIndexOf(QLatin1Char('/')), preset.lastIndexOf(QLatin1Char('\\')));
    if (m_folder.isEmpty())
        m_folder = cut > 0 ? QDir::fromNativeSeparators(preset.left(cut)).replace(QLatin1Char('\\'), QLatin1Char('/'))
                           : paths::dataDir();
    m_suggested = cut >= 0 ? preset.mid(cut + 1) : preset;
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Digitalização de Documentos"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    title->setFont(tf);
    root->addWidget(title);
    m_scroll = new QScrollArea(this);
    m_picture = new QLabel(m_scroll);
    m_picture->setObjectName(QStringLiteral("imagem"));
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setWidget(m_picture);
    // The label keeps the size obter gives it, so a page larger than the view scrolls instead of
    // being fitted.
    m_scroll->setWidgetResizable(false);
    root->addWidget(m_scroll, 1);
    auto *bar = new QHBoxLayout;
    auto *get = new QPushButton(QStringLiteral("Obter Imagem"), this);
    get->setObjectName(QStringLiteral("obterImagem"));
    auto *save = new QPushButton(QStringLiteral("Salvar imagem e registrar o caminho no sistema"), this);
    save->setObjectName(QStringLiteral("salvarImagem"));
    auto *close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("fecha"));
    for (QPushButton *b : {get, save, close}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    root->addLayout(bar);
    connect(get, &QPushButton::clicked, this, &ScanWindow::obter);
    connect(save, &QPushButton::clicked, this, &ScanWindow::salvar);
    // Closing accepts even when nothing was saved, so a caller has to look at savedPath, not at
    // the dialog result.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(800, 600);
}

void ScanWindow::obter()
{
    const scan::Page p = scan::Scanner::current().acquire();
    if (!p.ok) {
        warn(p.error); // the picture stays as it was
        return;
    }
    m_image = p.image;
    m_picture->setPixmap(QPixmap::fromImage(m_image));
    // The label is never smaller than the view and is at least 300 pixels taller: a view 500 high
    // gives at least 800.
    m_picture->resize(std::max(m_image.width(), m_scroll->viewport()->width()),
                      std::max(m_image.height(), m_scroll->viewport()->height() + 300));
}

void ScanWindow::salvar()
{
    if (m_image.isNull()) {
        warn(QStringLiteral("Nenhuma página foi obtida do scanner; nada foi salvo."));
        return;
    }
    QString name = m_suggested.isEmpty() ? QStringLiteral("documento.bmp") : m_suggested;
    if (!Prompt::current().getText(QStringLiteral("Select the file name to save"),
                                   QStringLiteral("Nome do arquivo (JPEG Image File (*.jpg) ou Bitmaps (*.bmp))"), &name, false))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    // The name is joined to m_folder below, so separators and ".." are refused; this also turns
    // down a name such as a..b.bmp.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String(".."))) {
        warn(QStringLiteral("Informe só o nome do arquivo, sem pasta."));
        return;
    }
    // Done before the path is built, so the overwrite question is about the file really written:
    // nota becomes nota.bmp, nota.jpg stays.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".bmp");
    if (!QDir().mkpath(m_folder)) {
        error(QStringLiteral("A pasta \"%1\" não pôde ser criada.").arg(m_folder));
        return;
    }
    const QString path = QDir(m_folder).absoluteFilePath(name);
    if (QFileInfo::exists(path) && !ask(QStringLiteral("O arquivo \"%1\" já existe. Substituir?").arg(name), QString(), false))
        return;
    // A Windows bitmap, whatever the name's extension.
    if (!m_image.save(path, "BMP")) {
        error(QStringLiteral("A imagem não pôde ser gravada em \"%1\".").arg(path));
        return;
    }
    // Reached only after the file was written; a cancelled or failed save leaves the earlier path
    // and the preset as they were.
    m_saved = path;
    session().ArquivoDigitalizado = path;
}

} // namespace tav::purchases
