#pragma once
// A report window built on the frame, only for the tests: EPIs handed out in a
// period (pending and termed), filtered by storage location and item code. It is
// what a report window of the program looks like: its filters, its statements in a
// headless query class, its report and its export rows.
#include "shell/reporting/ReportWindow.h"

#include <QComboBox>
#include <functional>

namespace tav::test {

// The statements of the test report.
class EntregasPeriodo {
public:
    struct Filtro {
        QDate de, ate;
        QString local;  // empty: every location
        QString codigo; // empty: every EPI
    };
    // The locations of the "all" list; false when the statement failed.
    static bool locais(QSqlDatabase db, QStringList *out);
    // Pending reservations first, then termed deliveries. entre runs between the two.
    static bool le(reporting::ReportBuild &b, const Filtro &f, reporting::Linhas *pendentes,
                   reporting::Linhas *termados, const std::function<void()> &entre = {});
};

class FrameTestWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit FrameTestWindow(QSqlDatabase db, reporting::Exportacao way = reporting::Exportacao::Planilha,
                             QWidget *parent = nullptr);

    reporting::CampoData *de, *ate;
    QComboBox *local;
    reporting::CampoItem *codigo;
    bool quebraSegunda = false; // a third statement names a missing column
    std::function<void()> entreLeituras;
    QString tituloLayout; // the layout's title of the report
    int reacoes = 0;      // times the code field's own reaction ran
    bool ampulheta = false; // the hourglass showed while the last build read

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;
    bool montaDataset(reporting::ReportBuild &build, reporting::DatasetExport *out) override;

private:
    bool le(reporting::ReportBuild &build, QVector<report::Values> *rows);
    QStringList filtros() const;
    EntregasPeriodo::Filtro m_filtro;
};

} // namespace tav::test
