#pragma once
// The header every codified report prints: title, document code and revision from
// `isorelato` (the administrator renames and codifies reports there), the company
// name and its logo at 14/100 of the stored size.
#include "platform/report/Report.h"
#include "platform/spreadsheet/Export.h"

#include <QDate>
#include <QImage>
#include <QSizeF>
#include <QSqlDatabase>
#include <QString>

class QWidget;

namespace tav {
struct Session;
}

namespace tav::reporting {

// A report's key in `isorelato` and what its window does with a missing row.
struct ReportKey {
    int numero = 0;          // the window number
    QString nome;            // the report name ("Relato", "Fornecedores", ...)
    QString tituloPadrao;    // the built-in title: what an empty row's title is filled with
    // Newer windows insert a missing row with their fixed code (and date).
    bool criaRegistro = false;
    QString codigoFixo;
    QDate dataRevisaoFixa;   // also fills an empty `datarevisa` of a found row
    bool preencheDataRevisao = true; // fill datarevisa of a found row (one window does not)
    bool rotulosSoQuandoEncontrado = false; // a made row leaves the built-in texts
    bool escreveTitulo = true;       // false: only code and revision come from the row
    // The title the layout prints while the row's title is not used (no row, or a
    // window that keeps its own); empty: the built-in title.
    QString tituloLayout;

    QString tituloImpresso() const { return tituloLayout.isEmpty() ? tituloPadrao : tituloLayout; }
};

struct HeaderTexts {
    QString titulo;
    QString codigo;
    QString revisao;
    bool encontrado = false; // the row existed
    bool criado = false;     // the row was made now
};

// The header rule, run when a report is previewed. Errors of the database are
// ignored, as a refused post is: the built-in texts print.
HeaderTexts cabecalhoRelatorio(QSqlDatabase db, const ReportKey &key);

// The logo size rule: height Comprimento x 14 / 100 mm, width Largura x 14 / 100 mm,
// the bitmap stretched (no aspect kept). Returned as width x height.
QSizeF tamanhoLogo(int comprimento, int largura);

// A company row as the reports use it.
struct Empresa {
    bool encontrada = false;
    QString nome;
    QImage logo;
    int comprimento = 0; // logo height as stored
    int largura = 0;     // logo width as stored
    QString pais;
};

// The row named nome; the first row (by name) when nome is empty or not found.
Empresa carregaEmpresa(QSqlDatabase db, const QString &nome = QString());

// Where the logo sizes come from.
enum class FonteLogo {
    Sessao,  // LogoAltura / LogoLargura of the session
    Empresa, // Comprimento / Largura of the company row
};

// The whole header block of a report: the rule's texts, the company of the session
// (NomeEmpresaPrincipal), its logo sized by the rule.
report::HeaderBlock montaCabecalho(QSqlDatabase db, const ReportKey &key, const Session &session,
                                   FonteLogo fonte = FonteLogo::Sessao);

// What a report window's print button ends with: the header of the rule (the
// report's own header lines, its filters, are kept), then the maximised preview.
void previewRelatorio(QSqlDatabase db, const Session &session, const ReportKey &key, report::Report report,
                      QWidget *parent = nullptr, FonteLogo fonte = FonteLogo::Sessao);

// The first rows of a window's export: the company (NomeEmpresaPrincipal), the
// product title, the report title and the filters.
sheet::TitleBlock tituloPlanilha(const Session &session, const QString &titulo, const QStringList &filtros = {},
                                 const QString &produto = QStringLiteral("Tavelmor"));

// What a window's export button does with the rows of the report it prints
// (its first section): the export rule, with the report's title and filters.
sheet::ExportResult exportaRelatorio(const Session &session, report::Report report,
                                     const sheet::ExportOptions &options = {},
                                     sheet::DateMode dates = sheet::DateMode::Text);

} // namespace tav::reporting
