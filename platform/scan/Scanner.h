#pragma once
// Taking one page from a scanner. The program talks to scanners through SANE; tests
// and machines without a device get a clear failure, never a hang. The window asks
// `Scanner::current()`, which a test may replace.
#include <QImage>
#include <QString>

namespace tav::scan {

struct Page {
    bool ok = false;
    QImage image;  // the first page of the acquisition
    QString error; // for the user when !ok
};

class Scanner {
public:
    virtual ~Scanner() = default;
    // The first page from the chosen (or first) device.
    virtual Page acquire() = 0;

    static Scanner &current();
    static void install(Scanner *s); // not owned; nullptr restores SANE
};

// The SANE scanner: the device named by TAVELMOR_SCANNER (a SANE device name), else
// the first device SANE lists.
class SaneScanner : public Scanner {
public:
    Page acquire() override;
};

QString noDeviceMessage(); // "Nenhum scanner foi encontrado."

} // namespace tav::scan
