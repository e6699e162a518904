#pragma once
// "Obter digitalização de documento" (TForm124): one page from the scanner, shown and
// saved as a bitmap into the folder its caller gives; the saved file's full path is
// handed back (savedPath, and ArquivoDigitalizado of the session). Callers that open
// it by name preset ArquivoDigitalizado with the folder and a suggested file name.
#include <QDialog>
#include <QImage>

class QLabel;
class QScrollArea;

namespace tav::purchases {

class ScanWindow : public QDialog {
    Q_OBJECT
public:
    // folder empty: the folder of the session's ArquivoDigitalizado, else the data folder.
    explicit ScanWindow(const QString &folder = QString(), QWidget *parent = nullptr);

    QString folder() const { return m_folder; }
    QString savedPath() const { return m_saved; }
    bool hasPage() const { return !m_image.isNull(); }

public slots:
    void obter();
    void salvar();

private:
    QString m_folder, m_suggested, m_saved;
    QImage m_image;
    QLabel *m_picture;
    QScrollArea *m_scroll;
};

} // namespace tav::purchases
