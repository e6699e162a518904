#pragma once
// The Code 128 of a record's code or number, drawn beside its field.
#include "platform/barcode/Barcode.h"

#include <QWidget>

namespace tav {

class CodeBarcodeView : public QWidget {
public:
    explicit CodeBarcodeView(QWidget *parent, barcode::Symbology symbology = barcode::Symbology::Code128);
    void setCode(const QString &code);
    const barcode::Barcode &barcode() const { return m_bc; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    barcode::Symbology m_symbology;
    QString m_code;
    barcode::Barcode m_bc;
};

} // namespace tav
