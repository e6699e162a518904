/*
 * Keeps a text log of stock refusals and prints it. Writing turns one refusal into a line of seven
 * fields joined by "|" and appends it; reading splits the lines back into entries, which LogRows
 * feeds to the report in file order. Writer and reader agree through field positions and widths
 * alone, so linhaSemSaldo and leSemSaldo have to change together, with the lines already on disk
 * still readable.
 */
#include "shell/reporting/StockRefusalLog.h"

#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/session/Session.h"

#include <QFile>
#include <QFileInfo>

namespace tav::reporting {

namespace {

const QString kLogName = QStringLiteral("LogSemSaldoErro.txt");

// A field of the log cannot hold the separator or a line end.
QString clean(const QString &s)
{
    QString out = s;
    // One blank for each replaced character, so the length stays: "A|B" becomes "A B".
    for (QChar &c : out)
        if (c == u'|' || c == u'\r' || c == u'\n')
            c = u' ';
    return out;
}

class LogRows final : public report::RowSource {
public:
    explicit LogRows(QVector<EntradaSemSaldo> rows) : m_rows(std::move(rows)) {}
    QStringList fields() const override
    {
        return {QStringLiteral("Data_"), QStringLiteral("Hora_"), QStringLiteral("Matricula_"),
                QStringLiteral("Nome_"), QStringLiteral("Codigo_"), QStringLiteral("Descricao_"),
                QStringLiteral("Quantidade_")};
    }
    bool next(report::Values &row) override
    {
        // m_pos moves forward and nothing resets it, so one LogRows serves a single pass.
        if (m_pos >= m_rows.size())
            return false;
        const EntradaSemSaldo &e = m_rows.at(m_pos++);
        // The values follow the order of fields(); a change in one needs the same change in the
        // other.
        row = {e.data, e.hora, e.matricula, e.nome, e.codigo, e.descricao, e.quantidade};
        return true;
    }

private:
    QVector<EntradaSemSaldo> m_rows;
    int m_pos = 0;
};

} // namespace

QString ajustaTamanho(const QString &text, int n)
{
    // With n = 4, "AB" gains two blanks and "ABCDE" is cut to "ABCD".
    return text.size() >= n ? text.left(n) : text + QString(n - text.size(), QLatin1Char(' '));
}

QString arquivoSemSaldo()
{
    return paths::dataFile(kLogName);
}

QString linhaSemSaldo(const QDate &data, const QString &hora, const QString &matricula, const QString &nome,
                      const QString &codigo, const QString &descricao, double quantidade)
{
    // The name and the description alone get a fixed width. The quantity has a decimal point in
    // any locale: 2.5 is written "2.50".
    const QStringList fields{data.toString(QStringLiteral("dd/MM/yyyy")),
                             clean(hora),
                             clean(matricula),
                             ajustaTamanho(clean(nome), 60),
                             clean(codigo),
                             ajustaTamanho(clean(descricao), 50),
                             QString::number(quantidade, 'f', 2)};
    return fields.join(QLatin1Char('|'));
}

bool registraSemSaldo(const QDate &data, const QString &hora, const QString &matricula, const QString &nome,
                      const QString &codigo, const QString &descricao, double quantidade, QString *error)
{
    QFile f(arquivoSemSaldo());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // The log is read by existing installations as Windows text: latin1, CR LF.
    const QByteArray line = linhaSemSaldo(data, hora, matricula, nome, codigo, descricao, quantidade).toLatin1()
                            + "\r\n";
    // write() may only fill QFile's buffer, so flush() belongs to the test: a full disk can show
    // up there first.
    const bool ok = f.write(line) == line.size() && f.flush();
    if (!ok && error)
        *error = f.errorString();
    return ok;
}

QVector<EntradaSemSaldo> leSemSaldo(const QString &path)
{
    QVector<EntradaSemSaldo> out;
    QFile f(path);
    // A file that cannot be opened gives the same empty list as an empty log.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        QString line = QString::fromLatin1(f.readLine());
        // readLine() keeps the line end; the loop takes off CR LF as well as a lone LF.
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList p = line.split(u'|');
        // A line with fewer than seven fields still makes an entry, its lacking fields empty.
        auto at = [&p](int i) { return i < p.size() ? p.at(i) : QString(); };
        EntradaSemSaldo e;
        e.data = at(0).left(10);
        e.hora = at(1).left(8);
        e.matricula = at(2).left(8);
        // Takes off the padding linhaSemSaldo added; the description gets the same.
        e.nome = at(3).left(60).trimmed();
        e.codigo = at(4).left(8);
        e.descricao = at(5).left(50).trimmed();
        e.quantidade = at(6).left(10).trimmed();
        out.append(e);
    }
    return out;
}

report::Report relatorioSemSaldo(QSqlDatabase db, const Session &session, const QString &path)
{
    using namespace report;
    Report r;
    r.name = QStringLiteral("SemSaldo");
    r.marginsMm = QMarginsF(21.35, 6.35, 6.35, 6.35);
    ReportKey key;
    key.numero = 1;
    key.nome = QStringLiteral("SemSaldo");
    key.tituloPadrao = QStringLiteral("LOG DE ITENS COM QUANTIDADE DE ESTOQUE INSUFICIENTE");
    r.header = montaCabecalho(db, key, session);
    // The whole log is read here, so lines appended later are not in this report.
    Section &s = r.addSection(std::make_shared<LogRows>(leSemSaldo(path)));
    s.column(QStringLiteral("DATA"), 0, 18)
        .column(QStringLiteral("HORA"), 19, 14)
        .column(QStringLiteral("EMPREGADO/DESCRIÇÃO DO ITEM"), 34, 110)
        .column(QStringLiteral("QTDADE"), 152, 30, Align::Right);
    // Each entry takes two lines: the employee on the first, the item and quantity on the second,
    // both under one heading. The quantity is printed as the text found in the file.
    s.cell(QStringLiteral("Data_"), 0, 18)
        .cell(QStringLiteral("Hora_"), 19, 14)
        .cell(QStringLiteral("Matricula_"), 34, 16)
        .cell(QStringLiteral("Nome_"), 51, 100)
        .cell(QStringLiteral("Codigo_"), 34, 16, Align::Left, Format::Text, 1)
        .cell(QStringLiteral("Descricao_"), 51, 100, Align::Left, Format::Text, 1)
        .cell(QStringLiteral("Quantidade_"), 152, 30, Align::Right, Format::Text, 1);
    s.ruleBetweenRecords = true;
    return r;
}

bool imprimeSemSaldo(QSqlDatabase db, const Session &session, QWidget *parent)
{
    const QString path = arquivoSemSaldo();
    // A log that exists but holds no entries passes this test: the preview opens without rows and
    // the result is true.
    if (!QFileInfo::exists(path)) {
        tav::info(QStringLiteral("Não existe log de itens sem saldo no estoque"));
        return false;
    }
    report::PreparedReport prepared(relatorioSemSaldo(db, session, path));
    report::showPreview(prepared, parent);
    return true;
}

} // namespace tav::reporting
