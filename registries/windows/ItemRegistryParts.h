#pragma once
// What the item registry window's files share: their includes, the yes/no texts and
// the shown number format. Only those files include it.

#include "registries/windows/ItemRegistryWindow.h"

#include "data/module/DataModule3.h"
#include "data/module/Dataset.h"
#include "data/pickers/Pickers.h"
#include "data/pickers/RowsModel.h"
#include "data/view/GridLook.h"
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "platform/barcode/Barcode.h"
#include "registries/core/AssetNumbers.h"
#include "registries/widgets/BoundFields.h"
#include "shell/formats/FieldRules.h"
#include "registries/widgets/CodeBarcodeView.h"
#include "registries/core/SupplierSearch.h"
#include "registries/miscitems/widgets/SalePanel.h"
#include "registries/widgets/SupplierPanel.h"
#include "shell/connection/Connection.h"
#include "shell/login/Login.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/formats/Formats.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tav::itemwin {

inline const QString kS = QStringLiteral("S");
inline const QString kN = QStringLiteral("N");

using fields::decimalKeys;
using fields::setEditable;
using fields::setWidgetText;
using fields::widgetText;
using fields::yesNo;
// Shown quantities and money in the program's format ("1,234.50"); a field typed over has no thousands.
inline QString num(double v) { return fmt::number(v, 2); }

} // namespace tav::itemwin
