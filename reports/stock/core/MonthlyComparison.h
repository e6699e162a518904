#pragma once
// The monthly comparison of deliveries: for every item of one kind (optionally of
// one material type) the quantity the delivery history holds for the current month
// and each of the six before it, with their average (always the six / 6), or the
// quantity of a free period. Lines still waiting for their term are not counted.
//
// The months are dates from the program's month windows of the clock's today, never
// texts read back. The six-month build reads the seven months in one statement and
// buckets it in memory; the period build is one grouped statement; the requisitions
// of the printed items are one statement, their supply figures the data module's
// (the line's own supplier).
#include "platform/report/Report.h"
#include "shell/formats/Formats.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

#include <array>
#include <functional>

namespace tav::stockreports {

class ComparativoMensal {
public:
    enum Modo { SeisMeses, Periodo };

    struct Filtro {
        const ItemKind *kind = nullptr;
        Modo modo = SeisMeses;
        QString tipoMaterial;     // the combo's text; "Todos..." is every type
        QDate hoje;               // the six-month base (the clock's today)
        QDate de, ate;            // the period (a blank field reads as day zero)
        bool porNome = false;     // order by name instead of code
        bool requisicoes = false; // the requisitions under each item
    };

    struct Requisicao {
        QDate data;               // of the requisition's header
        int numero = 0;
        QString fornecedor, nomeFornece, pedido;
        double qtdade = 0;
        QDate dtEntrega;
        double qtdFornece = 0;
        QDate dataFornece;        // invalid when nothing was supplied
    };

    struct Linha {
        QString codigo, nome, unidade, tipomaterial;
        double estoque = 0;
        double noMes = 0;                 // the current month, or the period
        std::array<double, 6> mes{};      // months 1 to 6 back
        double media() const;
        QVector<Requisicao> requisicoes;
    };

    // Called while the build walks the items, then the deliveries (value, maximum).
    using Progresso = std::function<void(int, int)>;

    // "Todos os tipos de material" is the window's; these are the types in order.
    static QStringList tiposMaterial(QSqlDatabase db);

    static bool monta(reporting::ReportBuild &build, const Filtro &f, QVector<Linha> *out,
                      const Progresso &progresso = {});

    static reporting::ReportKey chave(Modo m);
    // Header texts: the kind label, "Tipo Material: ..." and the date label.
    static QStringList cabecalho(const Filtro &f, const QString &textoDe, const QString &textoAte);
    static report::Report relatorio(const QVector<Linha> &linhas, const Filtro &f, const QString &textoDe,
                                    const QString &textoAte);
    static void planilha(const QVector<Linha> &linhas, const Filtro &f, const QString &textoDe, const QString &textoAte,
                         reporting::PlanilhaExport *out);
};

} // namespace tav::stockreports
