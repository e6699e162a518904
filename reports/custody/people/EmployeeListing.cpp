/*
 * Reads employees from empregados once and shapes the same rows into a grouped report, a flat
 * report, workbook lines or label entries. The caller runs le first and hands its rows on; nothing
 * is kept between calls. The report layouts look fields up by name, while the workbook and the
 * label queue go by column position, so the order of the select list is a contract between them.
 * The organisation lists are a separate pair, leLista for the rows and lista for the layout, tied
 * together by the Lista value.
 */
#include "reports/custody/people/EmployeeListing.h"

#include "registries/labels/LabelQueue.h"

namespace tav::custody {
namespace {

// The order matters: linhaPlanilha treats positions 4 and 5 as dates and 24 and 25 as numbers,
// enfileira takes 0 and 1, and cabecalhos lists its headings in the same sequence. A column
// inserted here shifts all of these.
const char *const kColunas[] = {"Matricula", "Nome", "Cargo", "Setor", "Dt_Admissao", "Dt_Demissao", "Empresa",
                                "Turma", "Encarregado", "Supervisores", "RG", "ExpRG", "Contrato", "NCamisa",
                                "NBota", "NCalca", "GuardaPO", "Macacao", "Acuidade", "CartTrabalho",
                                "SerieTrabalho", "CPF", "kitvincula", "Turno", "Altura", "Peso"};

// The detail line both employee reports print, with "D" for the dismissed.
void detalhe(report::Section &s)
{
    using namespace report;
    // Left edge and width in millimetres, with a 2 mm gap between neighbours: the number ends at
    // 22 and the name starts at 24, the name ends at 102 and the date starts at 104.
    s.field(QStringLiteral("MATRÍCULA"), QStringLiteral("Matricula"), 0, 22);
    s.field(QStringLiteral("NOME"), QStringLiteral("Nome"), 24, 78);
    s.field(QStringLiteral("DT ADMISSÃO"), QStringLiteral("Dt_Admissao"), 104, 20, Align::Left, Format::Date);
    s.field(QStringLiteral("CARGO"), QStringLiteral("Cargo"), 126, 52);
    Cell d;
    // The mark is computed, not read from a field: a null Dt_Demissao gives an empty cell, a
    // filled one gives "D". Having no field of its own, the cell gets its export name by hand.
    d.value = [](const Record &r) {
        return r.value(QStringLiteral("Dt_Demissao")).isNull() ? QString() : QStringLiteral("D");
    };
    d.xMm = 180;
    d.widthMm = 5;
    d.csvName = QStringLiteral("Demitido");
    s.add(d);
    s.total(QString(), Total::Count, 30, 20, QStringLiteral("Qtdade registros:"), Format::Integer);
}

report::Report base()
{
    report::Report r;
    // QMarginsF takes left, top, right, bottom, so the wide 20 mm margin is the left one.
    r.marginsMm = QMarginsF(20, 6.35, 6.35, 6.35);
    return r;
}

} // namespace

bool EmployeeListing::le(reporting::ReportBuild &b, const ListagemFiltro &f, reporting::Linhas *out)
{
    QStringList cols;
    for (const char *c : kColunas)
        cols << QStringLiteral("e.") + QLatin1String(c);
    // condicaoPessoas returns SQL text and fills binds with the values that text refers to, so
    // both must go to the same b.le call. The fixed IS NOT NULL test means a WHERE already stands
    // before whatever it appends.
    QVariantMap binds;
    QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", "))
                  + QStringLiteral(" FROM empregados e WHERE e.Matricula IS NOT NULL") + condicaoPessoas(f.pessoas, &binds);
    // The chosen order is the last sort key, so in the grouped listing it sorts employees inside
    // the innermost group.
    const QString ultima = f.ordemNome ? QStringLiteral("e.Nome") : QStringLiteral("e.Matricula");
    if (f.simples || f.etiquetas)
        sql += QStringLiteral(" ORDER BY ") + ultima;
    else
        sql += QStringLiteral(" ORDER BY e.Empresa, e.Turma, e.Contrato, e.Setor, e.Supervisores, e.Encarregado, ") + ultima;
    return b.le(sql, binds, out);
}

report::Report EmployeeListing::empregados(const reporting::Linhas &rows)
{
    using namespace report;
    Report r = base();
    r.name = QStringLiteral("Empregados");
    Section &s = r.addSection(rows.fonte());
    detalhe(s);
    struct Nivel {
        const char *rotulo, *campo;
    };
    // Outermost level first, in the same sequence as the grouped ORDER BY in le. Change one and
    // the other must follow, or rows with equal keys no longer arrive together and a heading
    // repeats.
    static const Nivel niveis[] = {{"EMPRESA: ", "Empresa"},         {"GERÊNCIA: ", "Turma"},
                                   {"CONTRATO: ", "Contrato"},       {"SETOR: ", "Setor"},
                                   {"SUPERVISOR: ", "Supervisores"}, {"ENCARREGADO: ", "Encarregado"}};
    for (const Nivel &n : niveis) {
        Group g;
        const QString campo = QLatin1String(n.campo), rotulo = QString::fromUtf8(n.rotulo);
        // The lambdas run when the report is rendered, after this loop has ended, so they hold
        // copies of campo and rotulo instead of references.
        g.key = [campo](const Record &rec) { return rec.value(campo); };
        g.header = [campo, rotulo](const Record &rec) { return rotulo + rec.value(campo).toString(); };
        g.headerStyle = Style::bolded(7.5);
        s.groups.push_back(g);
    }
    return r;
}

report::Report EmployeeListing::simples(const reporting::Linhas &rows, const QStringList &linhasFiltro)
{
    report::Report r = base();
    r.name = QStringLiteral("Simples");
    r.header.lines = linhasFiltro;
    detalhe(r.addSection(rows.fonte()));
    return r;
}

QString EmployeeListing::nomeLista(Lista l)
{
    // Indexed by the Lista value, as are the tables in tituloLista and leLista; a new list needs
    // an entry at the same position in all three.
    static const char *const n[] = {"Gerentes", "Supervisores", "Setores", "Encarregados", "Contratos"};
    return QString::fromLatin1(n[l]);
}

QString EmployeeListing::tituloLista(Lista l)
{
    static const char *const n[] = {"RELAÇÃO DE GERENTES", "RELAÇÃO DE SUPERVISORES", "RELAÇÃO DE SETORES",
                                    "RELAÇÃO DE ENCARREGADOS", "RELAÇÃO DE CONTRATOS"};
    return QString::fromUtf8(n[l]);
}

bool EmployeeListing::leLista(reporting::ReportBuild &b, Lista l, reporting::Linhas *out)
{
    // Each statement returns its column as Nome, which lets lista use one layout for the five.
    // Gerentes and Contratos come from the employees themselves, hence DISTINCT, under which null
    // values collapse into a single row.
    static const char *const sql[] = {
        "SELECT DISTINCT Turma AS Nome FROM empregados ORDER BY Turma",
        "SELECT Supervisores AS Nome FROM super ORDER BY Supervisores",
        "SELECT Setor AS Nome FROM setor ORDER BY Setor",
        "SELECT Encarregados AS Nome FROM supervisores ORDER BY Encarregados",
        "SELECT DISTINCT Contrato AS Nome FROM empregados ORDER BY Contrato",
    };
    return b.le(QString::fromLatin1(sql[l]), {}, out);
}

report::Report EmployeeListing::lista(Lista l, const reporting::Linhas &rows)
{
    using namespace report;
    Report r = base();
    r.name = nomeLista(l);
    if (l == Setores)
        r.header.lines = {QStringLiteral("Setores")};
    Section &s = r.addSection(rows.fonte());
    s.cell(QStringLiteral("Nome"), 0, 120);
    // Applies to the cell that the line above has just appended, so nothing may be added between
    // the two.
    s.cells.back().csvName = QStringLiteral("Nome");
    s.total(QString(), Total::Count, 30, 20, QStringLiteral("Qtdade registros:"), Format::Integer);
    return r;
}

QStringList EmployeeListing::cabecalhos()
{
    // Position by position the headings of kColunas; for example position 7 is headed Gerente and
    // holds Turma.
    return {QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Cargo"), QStringLiteral("Setor"),
            QStringLiteral("Dt Admissão"), QStringLiteral("Dt Demissão"), QStringLiteral("Empresa"),
            QStringLiteral("Gerente"), QStringLiteral("Encarregado"), QStringLiteral("Supervisor"), QStringLiteral("RG"),
            QStringLiteral("Exp RG"), QStringLiteral("Contrato"), QStringLiteral("Camisa"), QStringLiteral("Bota"),
            QStringLiteral("Cal?"), QStringLiteral("Guarda Pó"), QStringLiteral("Macacão"), QStringLiteral("Acuidade"),
            QStringLiteral("Cart Trabalho"), QStringLiteral("Série"), QStringLiteral("CPF"), QStringLiteral("Kit"),
            QStringLiteral("Turno"), QStringLiteral("Altura"), QStringLiteral("Peso")};
}

// r must be a valid row index, since at() does not accept one out of range. The result has 26
// values in the order of cabecalhos.
QVector<QVariant> EmployeeListing::linhaPlanilha(const reporting::Linhas &rows, int r)
{
    QVector<QVariant> line;
    line.reserve(26);
    const report::Values &v = rows.linhas.at(r);
    for (int c = 0; c < 26; ++c) {
        const QVariant x = v.value(c);
        // Nulls are passed on as empty values in the date and number columns; converting them
        // would give an invalid date or a height of 0. In the remaining columns a null becomes an
        // empty string and numbers such as Matricula go out as text.
        if (c == 4 || c == 5)
            line << (x.isNull() ? QVariant() : QVariant(x.toDate())); // dates as dates
        else if (c >= 24)
            line << (x.isNull() ? QVariant() : QVariant(x.toDouble())); // height and weight as numbers
        else
            line << x.toString();
    }
    return line;
}

bool EmployeeListing::enfileira(QSqlDatabase db, const reporting::Linhas &rows, QString *error)
{
    QVector<labels::Label> fila;
    fila.reserve(rows.size());
    for (const report::Values &v : rows.linhas) {
        labels::Label l;
        // Positions 0 and 1 are Matricula and Nome in kColunas, so rows must come from le, not
        // from leLista.
        l.codigo = v.value(0).toString();
        l.nome = v.value(1).toString();
        l.tipo = QStringLiteral("R");
        fila.push_back(l);
    }
    return labels::replaceQueue(db, fila, error);
}

} // namespace tav::custody
