#pragma once
// The term documents: one description per layout (its columns, detail lines,
// closing and paper) with the variants of the issue, the one-employee issue and the
// reprint as data; a builder that turns a term into a report of the report layer; and
// the per-window output state (what a layout's last preview set, which device the
// last issue used).
#include "platform/report/Report.h"
#include "terms/core/TermTicket.h"

#include <QHash>
#include <QSizeF>
#include <vector>

class QPrinter;
class QWidget;

namespace tav::terms {

enum class Form { Main, Signature, Synthetic };

struct ColumnSpec {
    QString heading;
    double x = 0, w = 20;
    report::Align align = report::Align::Left;
};

struct CellSpec {
    QString field;   // a field of the term rows (see termRowFields)
    QString caption; // printed before the value
    double x = 0, w = 20;
    int line = 0;
    report::Align align = report::Align::Left;
    report::Format format = report::Format::Text;
    bool value = false; // the line value: printed only when the value is shown
    bool bold = false;
};

struct LayoutSpec {
    QString name;        // "TermoEPI", ..., the reprint's "SinteseEPI", ...
    QString headerName;  // the `isorelato` Nome of its header
    Kind kind = Kind::Epi;
    Form form = Form::Main;
    QSizeF paperMm;      // as designed; empty: A4
    QString itemsHeading; // "RELAÇÃO DOS ITENS FORNECIDOS"; empty: none
    std::vector<ColumnSpec> columns;
    std::vector<CellSpec> cells;
    bool components = false;      // "ITENS VINCULADOS" under each line
    bool ruleBetweenLines = false;
    QString admissionCaption = QStringLiteral("Dt Admis.:");
    bool portugueseCaptions = false; // "NIF:" and "Local:" for Portugal
    bool logoFromCompany = false;    // Comprimento/Largura instead of the session's logo size
    QString boxPrefix = QStringLiteral("Nº DA CAIXA OU BOLSA: ");
    QString dateLine = QStringLiteral("_____/_______/_______");
    int dateLines = 1;
    bool signatureBlock = true;      // date line and the two signatures
    bool termTextAsStored = false;   // the company text with its line breaks
    bool termoEntrega = false;       // "Termo de entrega" above the company text
};

// The layouts of a window and one of them by kind and form (misc has no signature
// form: its main layout stands in).
const std::vector<LayoutSpec> &layouts(Origin origin);
const LayoutSpec &layoutFor(Origin origin, Kind kind, Form form);
// The fields the term rows carry, in order.
const QStringList &termRowFields();
// A row field list named in one line, space between names (the custody and the return
// lines alike).
QStringList rowFieldList(const char *names);
// A cell of a term's item lines: 7 points, left and plain unless told.
report::Cell termCell(const QString &field, double x, double w, int line = 0, const QString &caption = QString(),
                      report::Align a = report::Align::Left, report::Format f = report::Format::Text);

// The five "NO TERMO NÃO MOSTRAR OS CAMPOS" boxes.
struct HiddenFields {
    bool cpf = false, admissao = false, gerencia = false, encarregado = false, supervisor = false;
};

struct DocumentInput {
    Origin origin = Origin::Issue;
    Mode mode = Mode::Issue;
    Kind kind = Kind::Epi;
    Form form = Form::Main;
    int numero = 0;
    TermCompany company;
    TermEmployee employee;
    QVector<TermLine> lines;
    ComponentMap components;
    QString contrato, caixa, kit, observacoes; // observacoes as typed
    HiddenFields hidden;
    bool portugal = false;
    int logoAltura = 0, logoLargura = 0; // the session's logo size
    // Header and paper as the output state sets them
    QString title, code, revision;
    QSizeF paperMm; // empty: as designed
    bool showValue = false;
};

// The company's declaration of the kind (TermoEPI, TermoFER, TermoDiversos) as the
// closing text of a layout: line by line, or as stored with its breaks.
QString CarregaTextosTermo(const TermCompany &company, Kind kind, bool asStored = false);

// The blocks every term layout is made of: caption/value pairs in two columns under a
// framed bold heading, and a rich text flowing over pages.
struct BlockLine {
    QString caption, value;
};
report::Band pairsBand(const QString &heading, const std::vector<BlockLine> &left, const std::vector<BlockLine> &right);
report::Band textBand(const QString &html, double pt = 8, double spaceAfter = 1.5);

// A company's declaration text, line by line, each line's own breaks removed: one
// justified paragraph per line.
QString CarregaTextosTermo(const QString &companyText);

// What the custody and the return documents are made of alike.
// The header: "Nº n" with its Code 39 barcode, or "CONSULTA" without; title, code,
// revision, and the company's logo at the given size.
void termHeader(report::Report &r, bool consultation, int numero, const QString &title, const QString &code,
                const QString &revision, const TermCompany &company, const QSizeF &logoSizeMm);
// "QUALIFICAÇÃO DA EMPRESA" and "QUALIFICAÇÃO DO EMPREGADO" without the hidden fields;
// the extra lines close the left column of the company, and follow the employee's
// position.
void qualificationBands(report::Report &r, const TermCompany &company, const TermEmployee &e,
                        const HiddenFields &hidden, bool pt, const QString &admissionCaption,
                        const std::vector<BlockLine> &companyExtra, const std::vector<BlockLine> &employeeExtra);
// "QUALIFICAÇÃO DO EMPREGADO" alone, its extra lines after the position.
report::Band employeeBand(const TermEmployee &e, const HiddenFields &hidden, bool pt, const QString &admissionCaption,
                          const std::vector<BlockLine> &employeeExtra);
// "ITENS VINCULADOS" under each line that has components.
std::shared_ptr<report::SubList> componentSubList(const ComponentMap &components);
// A signature band's type (Arial 8, black) set on its painter; the band's width in mm.
double signaturePen(const report::BandContext &c);
// The date line(s) and the two signatures under their rules, `gap` mm below the dates.
report::Band signatureBand(double heightMm, const QString &dateLine, int dateLines, double gap, const QString &left,
                           const QString &right);

// The report of one term in one layout.
report::Report buildTermReport(const DocumentInput &in);

// Where documents go: previews through the report layer's preview (its handler in
// tests), direct prints to the default printer (a factory in tests).
using DirectPrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
void setDirectPrinterFactory(DirectPrinterFactory f); // empty: the system's default printer
// The printer of a direct print: the factory's, or the system's default.
std::unique_ptr<QPrinter> makeDirectPrinter();
// A term's report to the preview, or straight to the direct printer.
bool previewOrPrint(report::Report r, bool direct, QWidget *parent, QString *error);

// Per kind, whether a window's last issue went straight to the printer.
class LastDirect {
public:
    bool lastDirect(Kind kind) const { return m_lastDirect.value(int(kind), false); }
    void setLastDirect(Kind kind, bool direct) { m_lastDirect.insert(int(kind), direct); }

private:
    QHash<int, bool> m_lastDirect;
};

// What a window keeps between its prints: per layout, the header and paper its last
// preview set; per kind, whether the last issue went straight to the printer.
class TermOutputState : public LastDirect {
public:
    TermOutputState(QSqlDatabase db, Origin origin) : m_db(db), m_origin(origin) {}
    // The one-employee window's [Titulo] titles stand in for the built-in ones.
    void setBuiltInTitle(Kind kind, const QString &title) { m_titles.insert(int(kind), title); }

    // Produces in (its header and paper filled here). preview: the header rule runs,
    // paper and value are set and remembered; direct: what the layout's last preview
    // set, or its built-in title, no code, designed paper and no value.
    bool output(DocumentInput in, bool direct, bool showValueBox, QWidget *parent, QString *error = nullptr);

private:
    struct Stored {
        QString title, code, revision;
        QSizeF paper;
        bool showValue = false;
    };
    QSqlDatabase m_db;
    Origin m_origin;
    QHash<QString, Stored> m_byLayout;
    QHash<int, QString> m_titles;
};

int windowNumber(Origin origin); // 67 (issue and one-employee issue) or 61

} // namespace tav::terms
