/*
 * Reads the EPI hand-outs of a period from the pending and the history table and shapes them as a
 * printed report, a cell-by-cell sheet or a dataset export. leFiltros copies the controls into
 * m_filtro, and the statements filter by that copy alone, so it has to succeed before a build
 * reads. Report and sheet share one private le that joins both tables into three-column rows; the
 * dataset reads for itself and exports the termed lines only. The heading lines come from the
 * controls themselves, not from m_filtro.
 */
#include "tests/reportframe/FrameTestWindow.h"

#include "data/ItemKind.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace tav::test {

using namespace reporting;

bool EntregasPeriodo::locais(QSqlDatabase db, QStringList *out)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Localizacao FROM localizacao ORDER BY Localizacao")))
        return false;
    while (q.next())
        *out << q.value(0).toString();
    return true;
}

bool EntregasPeriodo::le(ReportBuild &b, const Filtro &f, Linhas *pendentes, Linhas *termados,
                         const std::function<void()> &entre)
{
    QVariantMap binds{{QStringLiteral("de"), f.de}, {QStringLiteral("ate"), f.ate}};
    QString extra;
    // A clause and its bind are added together: with local "ALMOX 1" and no code, extra is " AND
    // Local = :local" and binds holds de, ate and local.
    if (!f.local.isEmpty()) {
        extra += QStringLiteral(" AND Local = :local");
        binds.insert(QStringLiteral("local"), f.local);
    }
    if (!f.codigo.isEmpty()) {
        extra += QStringLiteral(" AND Codigo = :codigo");
        binds.insert(QStringLiteral("codigo"), f.codigo);
    }
    if (!b.le(QStringLiteral("SELECT Codigo, Quantidade, contador AS Linha FROM aenviarepi "
                             "WHERE DataCriacao BETWEEN :de AND :ate") + extra + QStringLiteral(" ORDER BY contador"),
              binds, pendentes))
        return false;
    if (entre)
        entre();
    // Only history lines of Tipo 'E' count; Motivo is read for the dataset export alone.
    return b.le(QStringLiteral("SELECT Codigo, Quantidade, Contador AS Linha, Motivo FROM historicoenvios "
                               "WHERE Tipo = 'E' AND Data BETWEEN :de AND :ate")
                    + extra + QStringLiteral(" ORDER BY Contador"),
                binds, termados);
}

// The base class needs the finished spec before any member here exists, so a lambda called on the
// spot builds it.
FrameTestWindow::FrameTestWindow(QSqlDatabase db, Exportacao way, QWidget *parent)
    : ReportWindow(db, [way] {
          ReportWindowSpec s;
          s.nomeDesigner = QStringLiteral("TForm990");
          s.titulo = QStringLiteral("Relação de EPIs entregues no período");
          s.faixa = QStringLiteral("EPIs entregues no período");
          s.numero = 990;
          s.exportacao = way;
          s.empresaPlanilha = EmpresaPlanilha::PrimeiraEmpresa;
          return s;
      }(), parent)
{
    auto *grid = new QGridLayout(areaFiltros());
    de = new CampoData(CampoData::Mascara, areaFiltros());
    de->setObjectName(QStringLiteral("de"));
    ate = new CampoData(CampoData::Mascara, areaFiltros());
    ate->setObjectName(QStringLiteral("ate"));
    CampoData::copiaAoEntrar(de, ate);
    local = new QComboBox(areaFiltros());
    local->setObjectName(QStringLiteral("local"));
    local->setEditable(true);
    QStringList locais;
    const bool ok = EntregasPeriodo::locais(db, &locais);
    // With ok false the list shows the "all" entry alone, so a failed statement still leaves a
    // usable window.
    preencheLista(local, QStringLiteral("Todos os locais"), locais, ok);
    codigo = new CampoItem(db, [] () -> const ItemKind & { return itemkind::epis(); }, areaFiltros());
    // Runs after each exit from the field; an unknown code is cleared, and an empty code means
    // every EPI to the filter.
    codigo->setReacao([this](const ItemLookup &r) {
        ++reacoes;
        if (r.result == ItemLookup::NaoCadastrado)
            codigo->edit()->clear();
    });

    grid->addWidget(new QLabel(QStringLiteral("Período"), areaFiltros()), 0, 0);
    grid->addWidget(de, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("a"), areaFiltros()), 0, 2);
    grid->addWidget(ate, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Local de armazenagem"), areaFiltros()), 1, 0);
    grid->addWidget(local, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Código"), areaFiltros()), 2, 0);
    grid->addWidget(codigo->edit(), 2, 1);
    grid->addWidget(codigo->botaoPesquisa(), 2, 2);
    grid->addWidget(codigo->nome(), 2, 3);
    grid->setColumnStretch(3, 1);
}

// The values go to a local Filtro first, so a refused date leaves the m_filtro of the last good
// run.
bool FrameTestWindow::leFiltros()
{
    EntregasPeriodo::Filtro f;
    if (!leData(de, &f.de) || !leData(ate, &f.ate))
        return false;
    // A blank date is no reading error but gives an invalid QDate, so it needs this check of its
    // own.
    if (!f.de.isValid() || !f.ate.isValid()) {
        warn(QStringLiteral("Informe o período para a consulta!"));
        return false;
    }
    f.local = valorFiltro(local->currentText().trimmed());
    f.codigo = codigo->edit()->text().trimmed();
    m_filtro = f;
    return true;
}

bool FrameTestWindow::le(ReportBuild &build, QVector<report::Values> *rows)
{
    // overrideCursor() is null when no override is set, hence the test before shape().
    ampulheta = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    Linhas pend, term;
    if (!EntregasPeriodo::le(build, m_filtro, &pend, &term, [&] {
            if (entreLeituras)
                entreLeituras();
        }))
        return false;
    if (quebraSegunda) {
        Linhas lost;
        if (!build.le(QStringLiteral("SELECT Inexistente FROM historicoenvios"), {}, &lost))
            return false;
    }
    // Values 0 and 1 are Codigo and Quantidade; Linha is dropped. A pending {00000123, 2, 1}
    // becomes {00000123, "A enviar", 2}, the column order both outputs count on.
    for (const report::Values &v : pend.linhas)
        *rows << report::Values{v.value(0), QStringLiteral("A enviar"), v.value(1)};
    for (const report::Values &v : term.linhas)
        *rows << report::Values{v.value(0), QStringLiteral("Termo"), v.value(1)};
    return true;
}

QStringList FrameTestWindow::filtros() const
{
    return {QStringLiteral("Período: ") + de->texto() + QStringLiteral(" a ") + ate->texto(),
            QStringLiteral("Local de armazenagem: ") + local->currentText()};
}

bool FrameTestWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    QVector<report::Values> rows;
    if (!le(build, &rows))
        return false;
    report::Report r;
    r.name = QStringLiteral("Relato");
    r.header.lines = filtros();
    report::Section &s = r.addSection(std::make_shared<report::ListRowSource>(
        QStringList{QStringLiteral("Codigo"), QStringLiteral("Origem"), QStringLiteral("Quantidade")}, rows));
    s.field(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 0, 25)
        .field(QStringLiteral("ORIGEM"), QStringLiteral("Origem"), 27, 30)
        .field(QStringLiteral("QTD"), QStringLiteral("Quantidade"), 60, 25, report::Align::Right, report::Format::Decimal2);
    // Same position and width as the QTD column, so the sum stands under it. s refers into r, so r
    // may be moved only after this.
    s.total(QStringLiteral("Quantidade"), report::Total::Sum, 60, 25, QStringLiteral("Total....."));
    out->push_back({chave(QStringLiteral("Relato"), QStringLiteral("RELAÇÃO DE EPIS ENTREGUES"), tituloLayout),
                    std::move(r)});
    return true;
}

bool FrameTestWindow::montaPlanilha(ReportBuild &build, PlanilhaExport *out)
{
    QVector<report::Values> rows;
    if (!le(build, &rows))
        return false;
    out->titulo = QStringLiteral("RELAÇÃO DE EPIS ENTREGUES");
    out->filtros = filtros();
    out->cabecalhos = {QStringLiteral("Código"), QStringLiteral("Origem"), QStringLiteral("Quantidade")};
    for (const report::Values &v : rows)
        out->linhas << QVector<QVariant>(v.begin(), v.end());
    return true;
}

// Leaves entre out, so entreLeituras does not run and ampulheta keeps its value here.
bool FrameTestWindow::montaDataset(ReportBuild &build, DatasetExport *out)
{
    Linhas pend, term;
    if (!EntregasPeriodo::le(build, m_filtro, &pend, &term))
        return false;
    if (quebraSegunda) {
        Linhas lost;
        if (!build.le(QStringLiteral("SELECT Inexistente FROM historicoenvios"), {}, &lost))
            return false;
    }
    out->nome = QStringLiteral("QryTermados");
    // An empty label falls back to the field name; the true marks Motivo as a memo, which the
    // sheet leaves out.
    out->campos = {{QStringLiteral("Codigo"), QStringLiteral("Código")},
                   {QStringLiteral("Quantidade"), QString()},
                   {QStringLiteral("Motivo"), QString(), true}};
    out->linhas = term;
    return true;
}

} // namespace tav::test
