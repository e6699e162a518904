#pragma once
// The frame every report window stands on: a modal window with its designer name,
// caption and banner, the window's own filters, and "Imprimir" / the export button /
// "Fecha". A report window is a description over this frame: it says what it reads
// and prints; the frame runs each build (hourglass, long work, one consistent view,
// the error-and-stop rule), previews each report through the header rule and
// exports in one of the two ways. Print and export build again every time, so each
// shows the data of that moment.
//
// Each window is registered by its own issue:
//     registry.add("TForm94", WindowMode::Modal, [](QWidget *p) { return new EntradasSaidasWindow(p); });
#include "shell/reporting/ReportBuild.h"
#include "shell/reporting/ReportFilters.h"
#include "shell/reporting/ReportHeader.h"

#include "platform/report/Report.h"
#include "platform/spreadsheet/Export.h"
#include "shell/formats/FieldRules.h"

#include <QDialog>
#include <QLineEdit>
#include <QSqlDatabase>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tav::reporting {

// The two export ways: a workbook written cell by cell under the window's title
// block, or a dataset's fields as they stand (row 1 the field labels).
enum class Exportacao { Nenhuma, Planilha, Dataset };
// Row 1 of a cell-by-cell workbook: the session's NomeEmpresaPrincipal, or the
// `Empresa` of the first company row.
enum class EmpresaPlanilha { Principal, PrimeiraEmpresa };

struct ReportWindowSpec {
    QString nomeDesigner;   // objectName ("TForm94")
    QString titulo;         // window caption
    QString faixa;          // banner; empty: the caption
    int numero = 0;         // the window number of its report keys
    FonteLogo fonteLogo = FonteLogo::Sessao;
    Exportacao exportacao = Exportacao::Nenhuma;
    EmpresaPlanilha empresaPlanilha = EmpresaPlanilha::Principal;
    QString rotuloImprime = QStringLiteral("Imprimir");
    QString rotuloExporta = QStringLiteral("Exporta para planilha");

    // The stock, purchase and finance report windows as the frame knows them: caption,
    // window number (not always the class number), logo source, export way and row 1
    // of their workbooks. An unknown name gives a spec with only nomeDesigner set.
    static ReportWindowSpec padrao(const QString &nomeDesigner);
};

// A period date field. Two kinds are in use: the masked edit, whose blank text
// begins with a blank, and the small ready-made edit, whose blank text is
// "00/00/0000". Dates are typed "dd/mm/yyyy".
class CampoData : public QLineEdit {
    Q_OBJECT
public:
    enum Tipo { Mascara, Zeros };
    explicit CampoData(Tipo tipo = Mascara, QWidget *parent = nullptr);

    Tipo tipo() const { return m_tipo; }
    // The text as the window's labels and filters use it: the mask's blanks kept
    // ("  /  /    ") or "00/00/0000" when blank.
    QString texto() const;
    void setTexto(const QString &text);
    void setData(const QDate &d);
    // No date typed: the masked text begins with a blank; the other is "00/00/0000".
    bool vazio() const;
    // A window whose blank date reads as day zero (30/12/1899, what the program
    // stores for "no date") says so; otherwise a blank reads as a null date.
    void setVazioDiaZero(bool on) { m_vazioDiaZero = on; }
    // The date by the program's date-field rule: an impossible date is refused with
    // recusa, or "'31/02/2024' não é uma data válida.".
    fieldrules::DateRead leitura(const QString &recusa = QString()) const;

    // The second date's enter handler: entering it while blank copies the first.
    static void copiaAoEntrar(CampoData *primeira, CampoData *segunda);
    // Leaving the field with a day that does not exist says so at once and keeps the
    // focus in the field, with what was typed; nothing is read from it. A record
    // window's save reads it again by leitura().
    void confereAoSair();

protected:
    // A click into a blank field starts at its first digit, wherever it lands: typing
    // from the middle would leave the first places blank and the date unread.
    void mousePressEvent(QMouseEvent *e) override;

private:
    Tipo m_tipo;
    bool m_vazioDiaZero = false;
};

// An item code field with its name label and picker button. On leaving it the code
// is padded by the code rule, written back and looked up in the kind's catalogue;
// the name shows when found, the kind's message when not. What follows is each
// window's own reaction.
class CampoItem : public QObject {
    Q_OBJECT
public:
    CampoItem(QSqlDatabase db, std::function<const ItemKind &()> tipo, QWidget *parent);

    QLineEdit *edit() const { return m_edit; }
    QLabel *nome() const { return m_nome; }
    QToolButton *botaoPesquisa() const { return m_pick; }

    // Texts that mean "no item" ("Todos", "00000000"): left alone, no look-up.
    void setSemItem(const QStringList &texts) { m_semItem = texts; }
    // A window's own message instead of the kind's.
    void setMensagem(std::function<QString(const ItemKind &)> m) { m_mensagem = std::move(m); }
    // The window's reaction after the look-up (clear, refocus, refresh...).
    void setReacao(std::function<void(const ItemLookup &)> r) { m_reacao = std::move(r); }

    // Leaving the field (also run after the picker); returns what was found.
    ItemLookup sai();
    // The picker of the kind; a chosen code goes into the field and is looked up.
    void pesquisa();

private:
    QSqlDatabase m_db;
    std::function<const ItemKind &()> m_tipo;
    QLineEdit *m_edit;
    QLabel *m_nome;
    QToolButton *m_pick;
    QStringList m_semItem;
    std::function<QString(const ItemKind &)> m_mensagem;
    std::function<void(const ItemLookup &)> m_reacao;
};

// What the window's cell-by-cell export writes after its title block.
struct PlanilhaExport {
    QString titulo;                      // row 3
    QStringList filtros;                 // one row each
    QString produto = QStringLiteral("Tavelmor"); // row 2
    QStringList cabecalhos;
    QVector<QVector<QVariant>> linhas;
    sheet::DateMode datas = sheet::DateMode::Text;
    // A long list instead of linhas: each line made as the sheet is written (false at
    // the end), from rows the build read into memory, and how many lines there are.
    std::function<bool(QVector<QVariant> &)> proxima;
    qint64 total = -1;
};

struct CampoDataset {
    QString nome;   // the field of the rows
    QString rotulo; // its display label; empty: the name
    bool memo = false; // memos and pictures are left out
};

// What the dataset export writes: the sheet named after the dataset, row 1 the
// labels of its simple fields, then one row per record.
struct DatasetExport {
    QString nome;
    QVector<CampoDataset> campos; // empty: every field of the rows
    Linhas linhas;
};

class ReportWindow : public QDialog {
    Q_OBJECT
public:
    ReportWindow(QSqlDatabase db, ReportWindowSpec spec, QWidget *parent = nullptr);
    ~ReportWindow() override;

    const ReportWindowSpec &spec() const { return m_spec; }
    QSqlDatabase db() const { return m_db; }
    // The window's own filters go into this area, above the buttons.
    QWidget *areaFiltros() const { return m_area; }
    QLabel *faixa() const { return m_faixa; }
    QPushButton *botaoImprime() const { return m_print; }
    QPushButton *botaoExporta() const { return m_export; } // null without an export way
    QPushButton *botaoFecha() const { return m_close; }

    // A report key of this window: its number, the report's name and titles.
    ReportKey chave(const QString &nome, const QString &tituloPadrao, const QString &tituloLayout = QString()) const;

    // Where exports land and how they open (tests and the "Abrir com" boxes).
    void setOpcoesExportacao(const sheet::ExportOptions &o) { m_exportOptions = o; }
    const sheet::ExportOptions &opcoesExportacao() const { return m_exportOptions; }
    sheet::ExportResult ultimaExportacao() const { return m_lastExport; }

    // The print button: the filters, a new build, each report previewed in turn.
    bool imprime();
    // The export button: the filters, a new build, the workbook of the window's way.
    bool exporta();

    // One build as every report runs it: hourglass, long work, one snapshot. A failed
    // statement shows the database's text and gives false; on return the snapshot
    // has ended. A list that stays empty without a message when its statement fails
    // passes Silencioso: the build still stops there.
    enum Erro { Mostra, Silencioso };
    bool executaMontagem(const std::function<bool(ReportBuild &)> &monta, Erro erro = Mostra);

    // Reads a period field by the date rule; a refusal is shown and the field
    // takes the focus.
    static bool leData(CampoData *campo, QDate *out, const QString &recusa = QString());

protected:
    struct Relatorio {
        ReportKey chave;
        report::Report report;
    };
    // Reads and checks the filters before a build; false stops (the window said why).
    virtual bool leFiltros() { return true; }
    // The reports the print button previews, from one build. False without a failed
    // statement: nothing to print (the window said why).
    virtual bool montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out) = 0;
    virtual bool montaPlanilha(ReportBuild &build, PlanilhaExport *out);
    virtual bool montaDataset(ReportBuild &build, DatasetExport *out);
    // A message a build has to give ("no item in the period"): shown once the build
    // is over, never while its snapshot is open.
    void avisoAposMontagem(const QString &texto) { m_aviso = texto; }

private:
    sheet::TitleBlock blocoTitulo(const PlanilhaExport &p) const;

    QSqlDatabase m_db;
    ReportWindowSpec m_spec;
    QLabel *m_faixa;
    QWidget *m_area;
    QPushButton *m_print;
    QPushButton *m_export = nullptr;
    QPushButton *m_close;
    sheet::ExportOptions m_exportOptions;
    sheet::ExportResult m_lastExport;
    QString m_aviso;
};

} // namespace tav::reporting
