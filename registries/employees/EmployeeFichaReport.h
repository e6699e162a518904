#pragma once
// The two printed documents of the employee registry, described for the report
// layer: the employee record "Ficha" (what he holds or received, or the clearance
// "NADA CONSTA") and "Autoriza", his authorization for biometric collection. The
// rows come from EmployeeFicha; nothing here reads the database but the header.
#include "platform/report/Report.h"
#include "registries/employees/EmployeeFicha.h"
#include "shell/reporting/ReportHeader.h"

#include <QDate>
#include <QSqlDatabase>

namespace tav::employees {

// Window 2000; both are older reports: a missing `isorelato` row stays missing.
reporting::ReportKey fichaKey();
reporting::ReportKey autorizaKey();

struct FichaInput {
    DadosEmpregado empregado;
    FichaOptions opcoes;
    Lista lista;
    // Clearance only: the unpaid vouchers (valesOk false: their read failed, the
    // sub-report stays hidden) and what he still holds in any form.
    QList<ValePendente> vales;
    bool valesOk = true;
    qint64 emPoder = 0;
    QString termoNC;
    bool portugal = false; // "NIF:" in place of "CPF Nº"
};

// The report without its header (see cabecalho).
report::Report fichaReport(const FichaInput &in);

struct AutorizaInput {
    DadosEmpregado empregado;
    EmpresaAutoriza empresa;
    QDate data; // the date chosen in "DATA PARA AUTORIZAÇÃO"
};
report::Report autorizaReport(const AutorizaInput &in);

// The header of both: the rule's texts, the company's name and its logo sized by
// the company row's own Comprimento and Largura.
report::HeaderBlock cabecalho(QSqlDatabase db, const reporting::ReportKey &key, const QString &empresa,
                              const QByteArray &logo, int comprimento, int largura);

// Everything "Imprimir" of the options panel gathers for one employee: the list,
// and for the clearance the vouchers and the held count. A fixed number of
// statements. *error is set (and false returned) when the held count cannot be
// read: a clearance is never printed without it.
bool montaFicha(QSqlDatabase db, const QString &matricula, const FichaOptions &options, bool portugal,
                FichaInput *out, QString *error = nullptr);

// The whole "Ficha" with its header, ready to preview or save.
report::Report fichaCompleta(QSqlDatabase db, const FichaInput &in);
report::Report autorizaCompleta(QSqlDatabase db, const AutorizaInput &in, const QString &principal);

} // namespace tav::employees
