#pragma once
// The check-list of what one employee holds: EPIs, tools and miscellaneous items
// (every `saidainsumos` row, termed or still waiting for its term), each with its
// days of use and planned exchange date, in the order the clerk chooses; and the six
// printouts made from them (the inspection check-list and the signed list of items
// delivered, per kind). Read only, except the term text of the check-list
// (`numeros.termoCK`), saved through the parameter row's dataset, which writes only
// that column, so a counter taken meanwhile on another workstation is kept.
//
// The lists come from deliveries::itensEmPoder, one statement per kind.
#include "deliveries/rules/HeldItems.h"
#include "platform/report/Report.h"

#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>

namespace tav::custody {

struct CheckLists {
    QVector<deliveries::HeldItem> epis, ferramentas, insumos;
    QVector<deliveries::HeldItem> &of(int kind) { return kind == 0 ? epis : kind == 1 ? ferramentas : insumos; }
    const QVector<deliveries::HeldItem> &of(int kind) const { return kind == 0 ? epis : kind == 1 ? ferramentas : insumos; }
};

enum class Ordem { Data, Codigo, Nome, Patrimonio };

// The employee block of the check-lists.
struct CheckEmployee {
    bool found = false;
    QString matricula, nome, cargo, supervisor, contrato, setor, encarregado, gerente;
    QDate admissao;
    QImage foto;
};

// The first company row: the check-lists' header.
struct CheckCompany {
    QString nome, cnpj, endereco, cidade, uf;
    QString linhaEndereco() const { return endereco + QChar(' ') + cidade + QChar('/') + uf; }
};

class CheckList {
public:
    // The three lists; false when a kind could not be read (the refresh stops).
    static bool carrega(QSqlDatabase db, const QString &matricula, CheckLists *out, QSqlError *error = nullptr);
    // Days of use: DiasEntre(today, delivery), 1 when delivered today; 0 without a date.
    static int tempo(const QDate &today, const QDate &data);
    // Planned exchange: delivery + life when the life is at least one day.
    static QDate dtTroca(const QDate &data, int vidaUtil);
    // Orders the rows (stable) by delivery date, code, item name or asset number.
    static void ordena(QVector<deliveries::HeldItem> *rows, Ordem o);

    static CheckEmployee empregado(QSqlDatabase db, const QString &matricula, QSqlError *error = nullptr);
    static CheckCompany empresa(QSqlDatabase db, QSqlError *error = nullptr);
    static QString termo(QSqlDatabase db, QSqlError *error = nullptr);
    // Saves the term text through the parameter row's dataset (that column alone).
    static bool gravaTermo(QSqlDatabase db, const QString &texto, QString *error = nullptr);
    // The manufacturer of each EPI line: the first purchase (oldest first) of its code
    // with its CA, in one statement for all the codes. Keyed by code + "\n" + CA.
    static bool fabricantes(QSqlDatabase db, const QVector<deliveries::HeldItem> &rows, QHash<QString, QString> *out,
                            QSqlError *error = nullptr);
    static QString chaveFabricante(const QString &codigo, const QString &ca);

    // The printouts: kind 0 EPIs, 1 tools, 2 miscellaneous items.
    struct Dados {
        int kind = 0;
        QVector<deliveries::HeldItem> rows;
        CheckEmployee empregado;
        CheckCompany empresa;
        bool incluiTermo = false;
        QString termo;
        QDate hoje;
        QHash<QString, QString> fabricantes; // lists of EPIs
    };
    static report::Report checkList(const Dados &d);
    // The photo and the employee block of every page (from the page's first row), with
    // the subtitle under it; the rows carry camposEmpregado() filled by valoresEmpregado().
    static report::PageBand blocoEmpregado(const CheckEmployee &e, const QString &subtitulo);
    static QStringList camposEmpregado();
    static report::Values valoresEmpregado(const CheckEmployee &e);
    static report::Report relacao(const Dados &d);
    // Report names and built-in titles, and the message of an empty kind.
    static QString nomeCheckList(int kind);
    static QString tituloCheckList(int kind);
    static QString nomeRelacao(int kind);
    static QString tituloRelacao(int kind);
    static QString mensagemVazia(int kind);
};

} // namespace tav::custody
