#pragma once
// The documents of a return term on the term document layer: the three A4 layouts
// (TermodevolEPI, TermoDevolFerr, Relato2), the three daily-rate layouts (DiariaEPI,
// DiariaFerramenta, DiariaInsumo), and the window's output state: the header rule of
// window 68 at each preview, the company's paper height on the EPI and tool layouts,
// and whether the last registering run went straight to the printer.
#include "terms/core/TermDocument.h"
#include "terms/returnterms/core/ReturnTermData.h"

namespace tav::terms {

struct ReturnDocumentInput {
    Kind kind = Kind::Epi;
    bool daily = false;
    bool consultation = false;
    int numero = 0;
    TermCompany company;
    TermEmployee employee;
    QVector<ReturnLine> lines;
    ComponentMap components;
    QString contrato;       // DescricaoContrato
    QString observacoes;    // as typed
    QString termText;       // the company's text of the kind and term type
    HiddenFields hidden;    // EPI and tool layouts
    bool semVale = false;   // "Referência a vale"
    bool showValue = false; // "Valor do item"
    bool portugal = false;
    int logoAltura = 0, logoLargura = 0; // the session's logo size
    QString title, code, revision;
    QSizeF paperMm;         // empty: A4
};

QString returnLayoutName(Kind kind, bool daily);
report::Report buildReturnTermReport(const ReturnDocumentInput &in);

class ReturnTermOutput : public LastDirect {
public:
    // window: the header rule's window number (68 the issue, 12 the reprint).
    explicit ReturnTermOutput(QSqlDatabase db, int window = 68) : m_db(db), m_window(window) {}
    // The built-in title of a kind's header row (the reprint's differ).
    void setHeaderTitle(Kind kind, const QString &title) { m_headerTitles.insert(int(kind), title); }
    // The reprint prints the EPI and tool daily terms on the company's paper too.
    void setDailyOnCompanyPaper(bool on) { m_dailyPaper = on; }

    // A4 preview: the header rule of window 68 (a blank title saved with the built-in
    // one), the paper of the company's Papel (EPIs, tools); daily layouts only show.
    // direct: to the default printer with what the layout's last preview set.
    bool output(ReturnDocumentInput in, bool direct, QWidget *parent, QString *error = nullptr);

private:
    struct Stored {
        QString title, code, revision;
        QSizeF paper;
    };
    QSqlDatabase m_db;
    int m_window = 68;
    bool m_dailyPaper = false;
    QHash<int, QString> m_headerTitles;
    QHash<int, Stored> m_byKind;
};

} // namespace tav::terms
