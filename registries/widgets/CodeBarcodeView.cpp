/*
 * Encodes a code once in setCode and paints the stored symbol whenever the widget is redrawn.
 */
#include "registries/widgets/CodeBarcodeView.h"

#include <QPainter>

namespace tav {

CodeBarcodeView::CodeBarcodeView(QWidget *parent, barcode::Symbology symbology)
    : QWidget(parent), m_symbology(symbology)
{
    setFixedSize(200, 56);
}

void CodeBarcodeView::setCode(const QString &code)
{
    m_code = code;
    // Starting from an empty Barcode drops the former symbol, so a blank code paints only the
    // white background.
    m_bc = barcode::Barcode();
    if (!code.trimmed().isEmpty())
        m_bc.encode(m_symbology, code);
    update();
}

void CodeBarcodeView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_bc.isValid())
        m_bc.draw(p, QRectF(rect()).adjusted(2, 2, -2, -2), true);
}

} // namespace tav
