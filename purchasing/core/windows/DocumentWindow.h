#pragma once
// What the numbered document windows (supplier requests, warehouse transfers) and
// their line editors share: the header list over the grid of stored headers, its
// steps (save, new number, number typed, edit the lines, delete it all), and the
// small pieces of their forms. Each window keeps its fields and its own buttons.
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "purchasing/core/NumberedDocument.h"
#include "shell/helpers/FirstShow.h"
#include "stock/windows/WindowSupport.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <functional>

class QPushButton;

namespace tav {
class SupplierPanel;
}

namespace tav::numbered {

// The bold title line, three points over the window's font (given in *font too).
QLabel *banner(const QString &text, QWidget *parent, QFont *font = nullptr);
// The narrow "..." beside a field.
QPushButton *smallButton(const QString &text, QWidget *parent);
// One button per text, added to row in that order.
QList<QPushButton *> buttons(QBoxLayout *row, const QStringList &texts, QWidget *parent);

// "Caption" [edit] [...] name: a code with its picker and the name it stands for.
struct PickRow {
    QLineEdit *edit = nullptr;
    QPushButton *pick = nullptr;
    QLabel *name = nullptr;
};
PickRow pickRow(QFormLayout *form, const QString &caption, QWidget *parent);

// The supplier panel that `opener` opens; chosen gets the code picked there.
SupplierPanel *supplierPanel(QSqlDatabase db, QPushButton *opener, QWidget *owner,
                             std::function<void(const QString &)> chosen);
// The comments box keeps at most `most` characters; oneLine takes its line breaks out.
void capNotes(QPlainTextEdit *notes, int most, bool oneLine);
// The line editors' "Comentários" row: at most 110 characters, `height` pixels high.
QPlainTextEdit *commentsRow(QFormLayout *form, int height, bool oneLine, QWidget *parent);
// The line editors' grid of lines: kind, code, name and the quantity's caption.
QTableWidget *lineGrid(const QString &quantity, QWidget *parent);

// Fills that grid from the lines, fitted.
template <typename Line>
void fillLineGrid(QTableWidget *g, const QList<Line> &lines)
{
    g->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r)
        stockwin::setRow(g, r, {lines[r].tipo, lines[r].codigo, lines[r].nomeItem,
                                lines[r].qtdade ? stockwin::num(*lines[r].qtdade) : QString()});
    grid::refit(g);
}

// One cell of a header form: a caption (a new label) or a widget, at its row and
// column, with its span and alignment.
struct GridCell {
    GridCell(const QString &caption, int row, int column) : caption(caption), row(row), column(column) {}
    GridCell(QWidget *widget, int row, int column, int rowSpan = 1, int columnSpan = 1, Qt::Alignment align = {})
        : widget(widget), row(row), column(column), rowSpan(rowSpan), columnSpan(columnSpan), align(align)
    {
    }
    QString caption;
    QWidget *widget = nullptr;
    int row, column, rowSpan = 1, columnSpan = 1;
    Qt::Alignment align;
};
// The cells placed in order; the captions' labels are made as they come.
void placeCells(QGridLayout *grid, const QList<GridCell> &cells, QWidget *parent);

// A header field and the member of H it shows: a QLineEdit or an editable QComboBox
// (read trimmed), a QPlainTextEdit (read as typed) or a QLabel (shown, never read).
template <typename H>
struct HeaderField {
    QWidget *widget;
    QString H::*member;
};

// What tells one document's window from the other's.
struct DocumentLayout {
    QString objectName, title, banner;
    QString clickNew;       // editing the lines of no stored header
    QString deleteQuestion; // before the number and " ?"
    bool numberOnlyWhenNew = false; // leaving the number saves only a new header
};

// A header field shown or read as its kind of widget shows and reads text.
void showText(QWidget *field, const QString &text);
QString readText(QWidget *field);

// A document window over Service (cabecalhos, salvaCabecalho, sequential, novoNumero)
// and its Header (numero, data, nomeFornece). The window makes the fields, binds them
// to the header's members and tells how a header is listed; the steps are the same.
template <typename Service, typename Header>
class DocumentWindow : public QWidget {
public:
    QLineEdit *numeroField() const { return m_numero; }
    QTableWidget *headersGrid() const { return m_headers; }
    QTableWidget *linesGrid() const { return m_lines; }
    const Header &current() const { return m_cur; }

    // The header shown; false when it could not be stored.
    bool salva()
    {
        readHeader();
        if (m_cur.numero <= 0)
            return false;
        if (!m_svc.salvaCabecalho(m_cur, m_new).ok)
            return false;
        stored(m_cur.numero);
        return true;
    }

    // Leaving the number field stores the header; a number in use moves to its
    // document and the new or changed header is abandoned.
    void numeroDeixado()
    {
        const int typed = m_numero->text().trimmed().toInt();
        if (typed <= 0 || (m_layout.numberOnlyWhenNew && !m_new))
            return;
        readHeader();
        if (m_svc.salvaCabecalho(m_cur, m_new).ok) {
            stored(typed);
            return;
        }
        reloadHeaders(typed);
    }

    void editaItens()
    {
        salva();
        if (m_cur.numero <= 0 || m_new) {
            Prompt::current().message(Prompt::Kind::Information, m_layout.clickNew, windowTitle());
            return;
        }
        editLines();
    }

    void excluiTudo()
    {
        if (m_cur.numero <= 0 || m_new)
            return;
        if (Prompt::current().question(m_layout.deleteQuestion + QString::number(m_cur.numero) + QStringLiteral(" ?"),
                                       Prompt::Yes | Prompt::No, Prompt::No, windowTitle())
            != Prompt::Yes)
            return;
        const Outcome o = deleteDocument(m_cur.numero);
        if (!o.ok)
            Prompt::current().message(Prompt::Kind::Error, o.message, windowTitle());
        reloadHeaders(-1);
    }

protected:
    DocumentWindow(QSqlDatabase db, DocumentLayout layout, QWidget *parent)
        : QWidget(parent), m_db(db), m_svc(db), m_layout(std::move(layout))
    {
        setObjectName(m_layout.objectName);
        setWindowTitle(m_layout.title);
        m_banner = banner(m_layout.banner, this, &m_bannerFont);
        m_numero = new QLineEdit(this);
        m_data = stockwin::dateEdit(this);
    }

    // The header's notes box, made after the other fields.
    void makeNotes()
    {
        m_obs = new QPlainTextEdit(this);
        m_obs->setMaximumHeight(50);
    }

    // The header form: number and date on the first row, then the window's cells.
    QGridLayout *headerForm(const QString &numberCaption, const QList<GridCell> &cells)
    {
        auto *g = new QGridLayout;
        placeCells(g, {{numberCaption, 0, 0}, {m_numero, 0, 1}, {QStringLiteral("Data"), 0, 2}, {m_data, 0, 3}}, this);
        placeCells(g, cells, this);
        return g;
    }

    // The fields lose their focus while QWidget's destructor runs, when the window's
    // members are gone: their exit handlers must not run then.
    ~DocumentWindow() override
    {
        for (QWidget *w : findChildren<QWidget *>())
            w->disconnect(this);
    }

    virtual void headerShown() {} // after the fields show a header
    virtual QStringList headerCells(const Header &h) const = 0;
    virtual void editLines() = 0; // the line editor, then what it changed shown
    virtual Outcome deleteDocument(int numero) = 0;
    virtual void prepareNew() {} // before a new header is shown
    virtual void firstShow() {}  // before the headers are first read

    void showEvent(QShowEvent *e) override
    {
        QWidget::showEvent(e);
        if (!m_firstShow.once())
            return;
        firstShow();
        reloadHeaders(-1); // the last document
    }

    void closeEvent(QCloseEvent *e) override
    {
        salva(); // a failure is ignored
        QWidget::closeEvent(e);
    }

    void showHeader(const Header &h)
    {
        m_cur = h;
        m_numero->setText(h.numero > 0 ? QString::number(h.numero) : QString());
        stockwin::setDate(m_data, h.data);
        for (const HeaderField<Header> &f : m_fields)
            showText(f.widget, h.*(f.member));
        headerShown();
    }

    void readHeader()
    {
        m_cur.numero = m_numero->text().trimmed().toInt();
        m_cur.data = stockwin::dateOf(m_data);
        for (const HeaderField<Header> &f : m_fields)
            if (!qobject_cast<QLabel *>(f.widget))
                m_cur.*(f.member) = readText(f.widget);
    }

    // Clicking a stored header saves the one shown, then shows the clicked one.
    void followHeaderGrid()
    {
        connect(m_headers, &QTableWidget::cellClicked, this, [this](int r) {
            salva();
            if (r >= 0 && r < m_all.size())
                showHeader(m_all[r]);
        });
    }

    // Every stored header, then the one of `numero` shown (else the last one).
    void reloadHeaders(int numero)
    {
        m_all = m_svc.cabecalhos();
        m_headers->setRowCount(int(m_all.size()));
        int at = int(m_all.size()) - 1;
        for (int r = 0; r < m_all.size(); ++r) {
            stockwin::setRow(m_headers, r, headerCells(m_all[r]));
            if (m_all[r].numero == numero)
                at = r;
        }
        grid::refit(m_headers);
        m_new = false;
        if (at >= 0) {
            m_headers->selectRow(at);
            showHeader(m_all[at]);
        } else {
            showHeader(Header{});
        }
    }

    // The grid row of the header just saved shows what was stored.
    void refreshHeaderRow()
    {
        for (int r = 0; r < m_all.size(); ++r) {
            if (m_all[r].numero != m_cur.numero)
                continue;
            m_cur.nomeFornece = m_nomeForn->text();
            m_all[r] = m_cur;
            stockwin::setRow(m_headers, r, headerCells(m_cur));
            grid::refit(m_headers);
            return;
        }
    }

    // After a header is stored: a new one is listed, a changed one's row redrawn.
    void stored(int numero)
    {
        const bool wasNew = m_new;
        m_new = false;
        if (wasNew)
            reloadHeaders(numero);
        else
            refreshHeaderRow();
    }

    // A new header: the next number when numbers are sequential, else the clerk types it.
    void startNew()
    {
        salva();
        int numero = 0;
        const bool seq = m_svc.sequential();
        if (seq) {
            const Outcome o = m_svc.novoNumero();
            if (!o.ok) {
                Prompt::current().message(Prompt::Kind::Error, o.message, windowTitle());
                return;
            }
            numero = o.value;
        }
        prepareNew();
        Header h;
        h.numero = numero;
        h.data = QDate::currentDate();
        m_new = true;
        showHeader(h);
        if (seq)
            m_data->setFocus();
        else
            m_numero->setFocus();
    }

    QSqlDatabase m_db;
    Service m_svc;
    DocumentLayout m_layout;
    Header m_cur;
    QList<Header> m_all;
    bool m_new = false;
    helpers::FirstShow m_firstShow;
    QLineEdit *m_numero = nullptr;
    QDateEdit *m_data = nullptr;
    QLabel *m_nomeForn = nullptr;
    QPlainTextEdit *m_obs = nullptr;
    QTableWidget *m_headers = nullptr, *m_lines = nullptr;
    QLabel *m_banner = nullptr;
    QFont m_bannerFont;
    QList<HeaderField<Header>> m_fields; // in the order they are shown
};

// A line editor of a document over Service (linhas, limpaLinhas): the lines of one
// header and the one shown, with the fields both kinds of line have.
template <typename Service, typename Header, typename Line>
class LineEditor : public QDialog {
public:
    // Fields as the editor shows them (tests drive them).
    QComboBox *tipo() const { return m_tipo; }
    QLineEdit *codigo() const { return m_codigo; }
    QLineEdit *quantidade() const { return m_qtd; }
    QLineEdit *fornecedor() const { return m_fornecedor; }
    QTableWidget *grid() const { return m_grid; }

    virtual bool grava() = 0; // the current line; false when nothing was stored

protected:
    LineEditor(QSqlDatabase db, const Header &header, const QString &objectName, const QString &title,
               QWidget *parent)
        : QDialog(parent), m_db(db), m_svc(db), m_header(header)
    {
        setObjectName(objectName);
        setWindowTitle(title);
    }

    // The form's first rows: what the header is, the kind, the item code with its
    // picker and the item's name.
    QFormLayout *startForm(const QString &caption, const QString &info)
    {
        auto *form = new QFormLayout;
        form->addRow(caption, new QLabel(info, this));
        m_tipo = new QComboBox(this);
        m_tipo->addItems(stockwin::kindNames());
        form->addRow(QStringLiteral("Tipo"), m_tipo);
        const PickRow code = pickRow(form, QStringLiteral("Código"), this);
        m_codigo = code.edit;
        m_codigo->setMaxLength(8);
        m_nome = code.name;
        m_pick = code.pick;
        return form;
    }

    // Under the form: its comments row, then the grid of lines and the row of buttons.
    QList<QPushButton *> finishForm(QFormLayout *form, int notesHeight, bool oneLine, const QString &quantity,
                                    const QStringList &buttonTexts)
    {
        m_obs = commentsRow(form, notesHeight, oneLine, this);
        m_grid = lineGrid(quantity, this);
        auto *row = new QHBoxLayout;
        const QList<QPushButton *> b = buttons(row, buttonTexts, this);
        auto *lay = new QVBoxLayout(this);
        lay->addLayout(form);
        lay->addWidget(m_grid, 1);
        lay->addLayout(row);
        return b;
    }

    // Asks before the line shown goes: lead, then its code and name.
    bool confirmsDelete(const QString &lead)
    {
        return Prompt::current().question(lead + m_cur.codigo + QStringLiteral("\n") + m_cur.nomeItem
                                              + QStringLiteral(" ?"),
                                          Prompt::Yes | Prompt::No, Prompt::No, windowTitle())
            == Prompt::Yes;
    }

    // The clean-up at close: the line shown is stored, lines that hold nothing go.
    void closeLines(int r)
    {
        grava();
        m_svc.limpaLinhas(m_header.numero);
        QDialog::done(r);
    }

    QSqlDatabase m_db;
    Service m_svc;
    Header m_header;
    QList<Line> m_lines;
    int m_index = -1;
    Line m_cur;
    QComboBox *m_tipo = nullptr;
    QLineEdit *m_codigo = nullptr, *m_fornecedor = nullptr, *m_qtd = nullptr;
    QLabel *m_nome = nullptr, *m_nomeForn = nullptr;
    QPlainTextEdit *m_obs = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_pick = nullptr;
    SupplierPanel *m_panel = nullptr;
};

} // namespace tav::numbered
