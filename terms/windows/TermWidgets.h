#pragma once
// Pieces the three term windows share: the five "NO TERMO NÃO MOSTRAR OS CAMPOS"
// boxes, the output options that exclude one another, the value box, the photo, and
// where the windows find the current employee and the session's context.
#include "terms/core/TermIssue.h"

#include <QGroupBox>
#include <QList>
#include <functional>

class QCheckBox;
class QLabel;

namespace tav::terms {

class HiddenFieldsBox : public QGroupBox {
    Q_OBJECT
public:
    // The reprint orders its boxes "CPF", "Gerência", "Data admissão", ...
    explicit HiddenFieldsBox(QWidget *parent = nullptr, bool reprintOrder = false);
    HiddenFields value() const;
    QCheckBox *cpf, *admissao, *gerencia, *encarregado, *supervisor;
};

// Ticking one box of the list unticks the others.
void makeExclusive(const QList<QCheckBox *> &boxes);

// Shows the photo bytes scaled into label (hidden when empty or when show is false).
void showPhoto(QLabel *label, const QByteArray &bytes, bool show);

// The matricula of the data module's employees dataset current row ("" when none).
QString currentEmployeeOfDataModule();
using CurrentEmployee = std::function<QString()>;

// The session's fields the documents use.
IssueContext sessionContext();

} // namespace tav::terms
