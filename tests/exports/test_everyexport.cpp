// Every export of a workbook, on one seeded database, read back cell by cell against
// a table: one row per export, the type each of its columns declares. Dates are date
// cells shown as dates (never -1 for "no date", which stays empty), times of day time
// values, figures numbers, codes texts that keep their leading zeros; a text cell never
// holds what reads as a date, a time or a figure with decimals.
#include "apps/dezaduroruv/ProgramWindows.h"
#include "console/ConsoleWindow.h"
#include "deliveries/batch/LimitsWindows.h"
#include "deliveries/releases/windows/ReleaseWindows.h"
#include "importer/core/Exporter.h"
#include "importer/core/Fields.h"
#include "loans/reports/windows/LoanReportWindow.h"
#include "registries/kits/windows/KitsWindow.h"
#include "reports/custody/people/KitShortfallWindow.h"
#include "maintenance/reports/AssetRegisterWindow.h"
#include "maintenance/reports/MaintenanceHistoryWindow.h"
#include "maintenance/reports/MaintenanceReportsWindow.h"
#include "purchasing/requests/windows/RequestsWindow.h"
#include "purchasing/transfers/windows/TransfersWindow.h"
#include "shell/reporting/SupplierList.h"
#include "returns/vouchers/VoucherBook.h"
#include "returns/vouchers/VoucherReports.h"
#include "shell/alerts/AlertEngine.h"
#include "shell/alerts/AlertTable.h"
#include "shell/alerts/AlertsReport.h"
#include "stock/history/PurchaseHistory.h"
#include "stock/inventory/StockInventory.h"
#include "stock/locations/TransferWindow.h"
#include "stock/replenishment/MinimumStock.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/Export.h"
#include "shell/reporting/ReportWindow.h"
#include "shell/windows/WindowRegistry.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SheetCell.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tav;
using namespace Qt::StringLiterals;

namespace {

// initTestCase runs these statements one by one from top to bottom, and their order counts. An
// UPDATE reaches only the rows inserted above it: the one that gives purchases the invoice 0101
// has no WHERE, and it leaves 0102 and 0103 alone because those rows are inserted further down.
// Add a new row below such an UPDATE, or it will be overwritten. A statement that turns a column
// empty makes checkTypes report that column as unfilled.
const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Cargo, Setor, Contrato, Empresa, Dt_Admissao) VALUES"
    " ('00000001','Ana Souza','Soldadora','Obras','C1','X','2020-01-15'), ('00000002','Beto Lima','Pintor','Obras','C1','X','2021-03-01')",
    "INSERT INTO contratos (Contrato, Descricao) VALUES ('C1','Obra Sul')",
    "INSERT INTO epi (Codigo, Nome, Quantidade, UnitBase, Unidade, VidaUtil, EstoqueMinimo) VALUES"
    " ('00000001','Luva',10.5,2.25,'PAR',90,20.5), ('00000002','Bota',5,10,'PAR',0,1)",
    "INSERT INTO itens (Codigo, Nome, Quantidade, UnitBase, Unidade, VidaUtil, EstoqueMinimo) VALUES ('00000050','Martelo',7,30,'UN',12,9)",
    "INSERT INTO insumos (Codigo, Nome, Quantidade, UnitBase, Unidade, Minimo) VALUES ('00000090','Lixa',4.5,1.5,'FL',6.5)",
    "INSERT INTO localizacao (localizacao) VALUES ('ALMOX')",
    "INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000001','ALMOX',10.5)",
    // A delivery without a return date (day zero) beside one with a date.
    "INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, Contrato, Unidade, NumeroResp, CA, Dtdevolver, VidaUtil, Motivo)"
    " VALUES ('00000001','00000001','2026-02-01','08:30',2.5,'C1','PAR',11,'1234','1899-12-30',90,'Novo'),"
    " ('00000002','00000002','2026-02-02','09:15',1,'C1','PAR',12,'99','2026-08-01',0,'Troca')",
    "INSERT INTO envioferramenta (Matricula, Codigo, Data, Hora, Quantidade, Contrato, Unidade, NumeroResp, Dtdevolver)"
    " VALUES ('00000001','00000050','2026-01-15','10:45',1,'C1','UN',13,'1899-12-30')",
    "INSERT INTO saidainsumos (Matricula, Codigo, Data, Hora, Quantidade, Contrato, NumeroTermo, DtDevolver)"
    " VALUES ('00000001','00000090','2026-02-01','07:05',5.5,'C1',14,'1899-12-30')",
    "INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, Hora, Quantidade, NumeroTermo, VidaUtil, Motivo, Contrato, CA)"
    " VALUES ('00000001','00000001','E','2026-02-01','08:30',2.5,11,90,'Novo','C1','1234'),"
    " ('00000001','00000050','F','2026-01-15','10:45',1,13,0,'Novo','C1',''),"
    " ('00000001','00000090','I','2026-02-01','07:05',5.5,14,0,'Novo','C1','')",
    "INSERT INTO histepi (Matricula, EPI, NumeroResp, Quantidade, Motivo, Data, Hora, NumeroDevol, Feito, Contrato)"
    " VALUES ('00000001','00000001',11,0.5,'Gasta','2026-02-10','16:20',70,7,'C1')",
    "INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Hora, Quantidade, Contrato, Dtdevolver)"
    " VALUES ('00000002','00000001','2026-02-03','11:10',1.5,'C1','1899-12-30')",
    "INSERT INTO ferramentas (Matricula, Codigo, Data, Hora, Quantidade, Contrato, Dtdevolver)"
    " VALUES ('00000002','00000050','2026-02-03','11:10',1,'C1','1899-12-30')",
    "INSERT INTO aquisicoes (Item, Tipo, Data, Qtdade, ValUnitario, Local) VALUES ('00000001','E','2026-01-05',12.5,2.25,'ALMOX')",
    "INSERT INTO motivos (Motivo) VALUES ('Quebra')",
    "INSERT INTO irrecuperavel (Numero, Codigo, Tipo, Data, DataBaixa, Hora, Matricula, Quantidade, Motivo, Defeito, Unidade)"
    " VALUES (1,'00000001','E','2026-02-20','2026-02-21','13:40','00000001',1.5,'Quebra','Rasgou','PAR')",
    "INSERT INTO consumidos (Contador, Codigo, Matricula, DataBaixa, Quantidade, Tipo, Hora, numerotermo, Valor)"
    " VALUES (1,'00000090','00000001','2026-02-22',2.5,'I','14:50',14,3.75)",
    "INSERT INTO retornoepi (Codigo, Quantidade, Data, Local, Descricao) VALUES ('00000001',1.5,'2026-02-25','ALMOX','Sobra')",
    "INSERT INTO vendas (Codigo, Patrimonio, Data, valor) VALUES ('00000090','P1','2026-02-26',5.5)",
    // Every field of the rows above filled, so each column of an export holds a value.
    "UPDATE empregados SET Dt_Demissao = '2026-12-20' WHERE Matricula = '00000002'",
    "UPDATE empregados SET Encarregado = 'Caio', Supervisores = 'Dora', RG = '0123',"
    " ExpRG = 'SSP', NCamisa = 'M', NBota = '40', NCalca = '42', GuardaPO = 'G', Macacao = 'M', Acuidade = 'S',"
    " CartTrabalho = '0456', SerieTrabalho = '007', CPF = '01234567890', kitvincula = 'Kit A', Turno = '1',"
    " Altura = 1.72, Peso = 70.5, egerente = 'N' ",
    "UPDATE empregados SET DtEmitRG = '2010-05-04', Turma = 'A', Endereco = 'Rua C', NumCasa = 12, Bairro = 'Centro',"
    " Cidade = 'Sul', Cep = '01234-000', Estado = 'SP', Telefone = '011 5555', TipoTelefone = 'Fixo', Celular = '011 9999',"
    " Email = 'ana@x', DtNascimento = '1990-02-03', PossuiDef = 'N', DescreDef = 'Nenhuma', EstadoCivil = 'Casada',"
    " PIS = '0123', Pai = 'Joao', Mae = 'Maria', Autorizador = 'S', Escolaridade = 'Medio', GrupoSangue = 'O+',"
    " Salario = 2500.5, Hora_Entrada = '07:00', Hora_Saida = '17:00', ContatoAci = 'Beto', TelefoneAci = '011 7777',"
    " CelularAci = '011 8888', Chapeira = '0042', Observacao = 'Obs' WHERE Matricula = '00000001'",
    "UPDATE epi SET Maximo = 30, NCM = '0401', Consumivel = 'N', Tipo_de_Uso = 'Individual', CodCompra = '0077',"
    " DadosAquisicao = 'Compra direta', Observacao = 'Obs', Cor = 'Preta'",
    "UPDATE itens SET Localizacao = 'ALMOX', Maximo = 20, NCM = '0402', Limite = 2, Periodo = '30', Consumivel = 'N',"
    " TipoMaterial = 'Aco', Tipo_de_uso = 'Coletivo', CodCompra = '0078', DadosAquisicao = 'Compra', Observacao = 'Obs'",
    "UPDATE insumos SET Localizacao = 'ALMOX', Maximo = 10, NCM = '0403', Limite = 3, Periodo = '15', Consumivel = 'S',"
    " TipoMaterial = 'Papel', Tipo_de_uso = 'Geral', CodCompra = '0079', DadosCompra = 'Compra', Observacoes = 'Obs',"
    " vidautil = 5",
    "UPDATE envioepi SET Patrimonio = '0007', Setor = 'Obras' WHERE Codigo = '00000001'",
    "UPDATE envioferramenta SET Patrimonio = '0012', Setor = 'Obras', Motivo = 'Novo'",
    "UPDATE historicoenvios SET Patrimonio = '0012' WHERE Tipo = 'F'",
    "UPDATE epi SET Fabricante = 'Fab', CA = '01234', Validade = '2027-05-01', TipoMaterial = 'Couro', Localizacao = 'ALMOX'",
    "UPDATE irrecuperavel SET Patrimonio = '0007', Numerotermo = 11",
    "INSERT INTO fornecedores (Codigo, Nome, Endereco, Bairro, Cidade, CEP, CGC, Telefone, FAX, InscricaoEstadual, Estado,"
    " EMAIL, HomePage, Banco, Agencia, Conta, Contato) VALUES ('00001', 'Ferragens Sul', 'Rua A', 'Centro', 'Sul',"
    " '01234-000', '01.234.567/0001-89', '011 5555', '011 5556', '0123', 'SP', 'a@b.c', 'www.x', '001', '0123', '0456',"
    " 'Caio')",
    "UPDATE aquisicoes SET NotaFiscal = '0101', Fornecedor = '00001', Contrato = 'C1'",
    // An EPI whose CA, return day and useful life end within the alerts' days ahead.
    "INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, CA, DtVenceCA, Dtdevolver, VidaUtil, Local)"
    " VALUES ('00000002','00000002','2026-03-25','10:00',1,'0456','2026-04-02','2026-04-01',8,'ALMOX')",
    // Loans of two holders of one lending company, one returned with a voucher.
    "INSERT INTO ecorrelatas (Codigo, Nome) VALUES ('001', 'Alfa')",
    "INSERT INTO funciconexo (Matricula, Empresa, Nome, Contrato) VALUES ('00000012', '001', 'Rui', 'C1')",
    "INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, NumResp, DataDevol,"
    " NumDevol, Paga, Vale, Contrato, Patrimonio) VALUES (1, '00000012', '001', '00000050', 'F', 1, '2026-03-01', 4,"
    " '2026-03-05', 2, 1, 25.5, 'C1', '0012')",
    // Vouchers: one paid, printed and due.
    "INSERT INTO vales (Contador, Matricula, Data, Hora, Tipo, Item, Patrimonio, Vale, ValorVale, NumeroDevol, NParcela,"
    " DtVencto, TipoVV, dataimpresso, datapagto) VALUES (1, '00000001', '2026-03-02', '08:30:00', 'F', '00000050', '0012',"
    " 1, 25.5, 70, 1, '2026-03-30', 'VV', '2026-03-03', '2026-03-20')",
    // Items in maintenance, and one back from it.
    "INSERT INTO manutencao (Codigo, Matricula, Defeito, Quantidade, Tipo, Patrimonio, NomeFirma, DataEntrada, DataSaida,"
    " Hora, NFRemessa, NFRemessaDV, DataDV, HoraDV, Prazo, Local, Cont, Valor, servtroca) VALUES ('00000050', '00000001',"
    " 'Cabo solto', 1, 'F', '0012', 'Ferragens Sul', '2026-03-02', '2026-03-03', '14:35', '0345', '0346', '2026-03-09',"
    " '16:10', 7, 'ALMOX', 1, 45.5, 'Cabo novo')",
    "INSERT INTO histmanut (Codigo, Patrimonio, DataEntrada, DataSaida, Defeito, Firma, Quantidade, Tipo, Motivo, Hora,"
    " NFRemessa, NFRemessaDV, DataDV, HoraDV, Prazo, Matricula, local, Contador, Valor, servtroca) VALUES ('00000050',"
    " '0012', '2026-02-02', '2026-02-05', 'Cabo solto', 'Ferragens Sul', 1, 'F', 'Retorna ao estoque', '14:35', '0345',"
    " '0346', '2026-02-09', '16:10', 7, '00000001', 'ALMOX', 1, 45.5, 'Cabo novo')",
    "INSERT INTO indifer (Codigo, Patrimonio, Observa, EstadoItem, Descricao, local) VALUES"
    " ('00000050', '0012', 'Cabo trocado', 'Em poder', 'Martelo 1kg', 'ALMOX')",
    // A release asked for employee 1; a limit the deliveries passed.
    "INSERT INTO aglibera (data, Hora, matricula, Codigo, Quantidade, Tipo, Motivo) VALUES"
    " ('2026-03-20', '09:00:00', '00000001', '00000001', 2.5, 'E', 'Perda')",
    "UPDATE epi SET Limite = 1, Periodo = 30 WHERE Codigo = '00000001'",
    // A request to a supplier with one line.
    "INSERT INTO regrequisita (Numero, Data, Fornecedor, Pedido) VALUES (60, '2026-03-01', '00001', '0789')",
    "INSERT INTO requisita (AutoNumero, Numero, Fornecedor, Codigo, Tipo, Pedido, Qtdade, vlpagar, DtEntrega, Recebido)"
    " VALUES (1, 60, '00001', '00000050', 'F', '0789', 3, 90.5, '2026-03-10', 'N')",
    // A transfer done to another store.
    "INSERT INTO regtransfere (Numero, Data, Destinatario, Endereco) VALUES (5, '2026-03-04', 'Obra Norte', 'Rua B')",
    "INSERT INTO transferencia (Numero, Codigo, Tipo, Qtdade, Local, AutoNumero) VALUES (5, '00000050', 'F', 2, 'ALMOX', 1)",
    // A move between two storage locations.
    "INSERT INTO localizacao (localizacao) VALUES ('OBRA')",
    "INSERT INTO transfloc (Data, Hora, codigo, tipo, Quantidade, LOrigem, LDestino, Motivo) VALUES"
    " ('2026-03-06', '11:20', '00000001', 'E', 1.5, 'ALMOX', 'OBRA', 'Obra')",
    // A kit of EPIs.
    "INSERT INTO kitferramentas (Kit) VALUES ('KIT A')",
    "INSERT INTO kit_epi (NomeKit, EPI, Quantidade) VALUES ('KIT A', '00000001', 2)",
    "INSERT INTO aquisicoes (NotaFiscal, Item, Tipo, Data, Qtdade, ValUnitario, Local, Fornecedor, Contrato) VALUES"
    " ('0102','00000050','F','2026-01-06',2,30,'ALMOX','00001','C1'), ('0103','00000090','I','2026-01-07',8,1.5,'ALMOX','00001','C1')",
    // Active employees (the lists of people leave out those marked inactive).
    "UPDATE empregados SET Inativo = 'N'",
    // A purchase of a miscellaneous item, and its stock at a location.
    "INSERT INTO comprainsumos (Contador, NotaFiscal, Data, Fornecedor, Codigo, Contrato, DocumentoCompra, NFRemessa,"
    " Quantidade, VenctoNota, Patrimonio, Pedido, fabricante, Local, ValUnitario) VALUES (1, '0104', '2026-01-08',"
    " '00001', '00000090', 'C1', '0055', '0056', 8.5, '2026-02-08', '0009', '0790', 'Fab', 'ALMOX', 1.5)",
    "INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('00000090','ALMOX',4.5)",
    // An EPI given back as consumed, every field filled.
    "INSERT INTO consumidos (Contador, Codigo, Matricula, DataBaixa, Quantidade, Tipo, Patrimonio, Hora, Observacao,"
    " numerotermo, numerodevol, PResponsa, Local, Valor) VALUES (2, '00000001', '00000001', '2026-02-23', 1.5, 'E',"
    " '0007', '15:05', 'Gasta', 11, 70, 'Caio', 'ALMOX', 3.38)",
    // An EPI whose useful life ended before the year of the other rows.
    "INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, Contrato, Unidade, NumeroResp, CA, Dtdevolver,"
    " VidaUtil, Motivo, Patrimonio, Setor) VALUES ('00000001','00000002','2025-06-02','08:00',1,'C1','PAR',10,'99',"
    " '1899-12-30',30,'Novo','0008','Obras')",
    // The kit asks for more boots than employee 1 holds.
    "INSERT INTO kit_epi (NomeKit, EPI, Quantidade) VALUES ('KIT A', '00000002', 3)",
    // The EPI purchase's maker and CA; the tool purchase supplies the request's order.
    "UPDATE aquisicoes SET Fabricante = 'Fab', CA = '01234', Dataca = '2027-05-01' WHERE Tipo = 'E'",
    "UPDATE aquisicoes SET Pedido = '0789' WHERE Item = '00000050'",
    // The EPI return on the day and hour of its write-off, with its delivery day.
    "UPDATE histepi SET Data = '2026-02-20', Hora = '13:40', DataEntrega = '2026-02-01'",
    // The sale fully filled, its asset described; the assets' supplier, invoice and warranty.
    "UPDATE vendas SET CodFornece = '00001', Hora = '12:30', NotaFiscal = '0105', DtEmissao = '2026-02-26',"
    " Matricula = '00000001', Local = 'ALMOX', Parcelado = 2, intervalo = 30, Observacoes = 'Obs'",
    "INSERT INTO indiidi (Codigo, Patrimonio, Observa, NotaFiscal, CodFornece, EstadoItem, Descricao, Garantia, local)"
    " VALUES ('00000090', 'P1', 'Obs', '0106', '00001', 'Em estoque', 'Lixa fina', '12 meses', 'ALMOX')",
    "UPDATE indifer SET NotaFiscal = '0107', CodFornece = '00001', Garantia = '12 meses'",
    "UPDATE epi SET nompropria = 'Locadora'",
};

// One letter a column: D a date cell shown as a date, W a date and time, H a time of
// day, N a number, M a sum of money (a number shown #,##0.00), T a text, C a code (a
// text that keeps its leading zeros), X a time of day the window writes as "hh:mm"
// text by its own rule, '.' a column left blank by the export's own rule.
// A text cell of a text field must not hold what reads as another type.
const QRegularExpression &misread()
{
    // Anchored at both ends, so the whole text must look like another type. "01/02/2026",
    // "01/02/2026 08:30", "8:30" and "1,234.50" match; "12 meses" and "0012" do not. Whole numbers
    // are left out on purpose, since codes are made of digits; checkTypes looks at their leading
    // zeros separately. Decimals are recognised by a point, with commas as thousands separators.
    static const QRegularExpression m(u"^(\\d{2}/\\d{2}/\\d{4}( \\d{2}:\\d{2})?|\\d{1,2}:\\d{2}(:\\d{2})?|-?\\d[\\d,]*\\.\\d+)$"_s);
    return m;
}

// Gives the letter of what a cell really holds, from its stored type first and its number format
// second. It returns only T, ?, W, D, H, M or N; the table's C, X and '.' have no counterpart
// here, so checkTypes has to settle those itself before its final comparison of letters.
QChar kindOf(const test::SheetCell &c)
{
    // A workbook can store text as a shared string, an inline string or the string result of a
    // formula. All three count as text, whatever number format the cell carries, which is why this
    // test comes before the format is read.
    if (c.type == u"s"_s || c.type == u"inlineStr"_s || c.type == u"str"_s)
        return u'T';
    // Booleans and error values get a letter that no row of the tables uses, so such a cell is a
    // fault in whichever column it appears.
    if (c.type == u"b"_s || c.type == u"e"_s)
        return u'?';
    // What is left is numeric. A workbook stores dates and times as plain numbers and only the
    // format tells them apart, so a date written without a date format comes out as N and is
    // reported where the table says D.
    const QString &f = c.format;
    // The search is case-sensitive and looks for doubled letters: "dd/mm/yyyy" is a date and
    // "hh:mm" a time. The month letters are not used, because mm also stands for minutes.
    const bool date = f.contains(u"yy"_s) || f.contains(u"dd"_s);
    const bool time = f.contains(u"hh"_s);
    // The combined case must come first: "dd/mm/yyyy hh:mm" satisfies both flags, and the test for
    // a date alone would otherwise claim it as D.
    if (date && time)
        return u'W';
    if (date)
        return u'D';
    if (time)
        return u'H';
    // Only this exact format counts as money. A number with any other number format, even one with
    // two decimals, is an N, and an M column then reports it.
    if (f == u"#,##0.00"_s)
        return u'M';
    return u'N';
}

// Reads an export back against the types its fields declare: the heading row is the
// first with more than one cell (the title block has one a row), every row below it
// a record. Each column must hold at least one value (the fixture fills it).
QStringList checkTypes(const QString &file, const QString &expected, int sheet = 1)
{
    // Faults are gathered rather than stopping at the first one, so a single run shows every wrong
    // cell of an export. An empty list means the workbook agrees with its row in the table.
    QStringList faults;
    const QVector<test::RefCell> cells = test::sheetCells(file, sheet);
    // The flat list of cells is regrouped by row and then by column. QMap keeps its keys sorted,
    // and both the search for the heading and the use of lastKey for the width depend on that
    // order.
    QMap<int, QMap<int, test::SheetCell>> rows;
    for (const test::RefCell &c : cells)
        rows[c.row][c.col] = c.cell;
    int heading = 0;
    // The loop stops at the first row with at least two cells, as 0 means no heading found yet. A
    // title block that put two cells in one row would be taken for the heading, and the rows after
    // it, the real heading included, would be checked as records.
    for (auto it = rows.cbegin(); it != rows.cend() && !heading; ++it)
        if (it.value().size() > 1)
            heading = it.key();
    if (!heading)
        return {u"no heading row"_s};
    const QMap<int, test::SheetCell> &head = rows.value(heading);
    // The width is the highest column number used in the heading, not the count of its cells, so a
    // heading with a gap still counts the gap as a column and the letters stay aligned with the
    // columns.
    const int columns = head.isEmpty() ? 0 : head.lastKey();
    QStringList names;
    for (int c = 1; c <= columns; ++c)
        names << head.value(c).value;
    // One letter a column, starting as '.', which means no cell was found below the heading. Later
    // rows overwrite earlier ones, so at the end it shows the kind of the last cell in each
    // column. Only the filled or unfilled state is judged from it; the types are compared cell by
    // cell.
    QString seen(columns, u'.');
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        if (it.key() <= heading)
            continue;
        for (auto c = it.value().cbegin(); c != it.value().cend(); ++c) {
            const int col = c.key();
            // Columns are numbered from 1 and the string from 0. With "CTN", column 3 wants N and
            // column 4 wants '.', which kindOf never returns, so any cell in a column past the
            // table, or in one marked blank, becomes a fault. Upper-casing lets a lower-case
            // letter check the cells that are present while the last loop excuses an empty column.
            const QChar want = col <= expected.size() ? expected.at(col - 1).toUpper() : u'.';
            QChar got = kindOf(c.value());
            // The place named in each message, such as "C7 (Data)". The letter starts again at A
            // after 26 columns, so in wide exports it is the heading in brackets that identifies
            // the column.
            const QString ref = u"%1 (%2)"_s.arg(QString::fromLatin1(QByteArray(1, char('A' + (col - 1) % 26))) + QString::number(it.key()),
                                                 names.value(col - 1));
            // A cell to the right of the heading's last column has no place in the string, so this
            // bound keeps the write inside it. The cell is still checked against its wanted type
            // below.
            if (col <= columns)
                seen[col - 1] = got;
            // This must come before the search for misread texts, because "08:30" as text is
            // exactly what that search reports. A numeric cell does not leave here: it falls
            // through to the last comparison and is a fault, since no kind equals X.
            if (want == u'X' && got == u'T')
                continue;
            // This applies to text in every other column, whatever type is wanted there. The value
            // is trimmed first so that surrounding spaces do not hide a date. A text "2.5" in an N
            // column gives two faults, this one and the mismatch of types below.
            if (got == u'T' && misread().match(c.value().value.trimmed()).hasMatch())
                faults << u"%1 '%2': a date, time or figure written as text"_s.arg(ref, c.value().value);
            // kindOf reports a code as T, never as C, so text in a C column is settled here and
            // skips the final comparison. A code written as a number arrives as N, passes this
            // block by and is reported as a mismatch.
            if (want == u'C' && got == u'T') {
                static const QRegularExpression digits(u"^\\d+$"_s);
                // Text made only of digits must begin with 0: "00000050" passes and "50" is a
                // fault, while "P1" or "01234-000" is not judged. This works only as long as the
                // all-digit codes that the seed feeds to C columns begin with a zero, so keep to
                // that when adding rows.
                if (digits.match(c.value().value).hasMatch() && !c.value().value.startsWith(u'0'))
                    faults << u"%1 '%2': a code lost its leading zeros"_s.arg(ref, c.value().value);
                continue;
            }
            if ((got == u'D' || got == u'W') && c.value().value.toDouble() < 1)
                faults << u"%1 %2: no date written as a date"_s.arg(ref, c.value().value);
            if (got != want)
                faults << u"%1 '%2': %3 where the field is %4"_s.arg(ref, c.value().value, got, want);
        }
    }
    // Setting this variable prints the letters found and the headings of each export, also when it
    // has faults. That is a starting point for the row of a new export, but compare it with the
    // declared fields before copying: it shows what was written, with codes as T.
    if (qEnvironmentVariableIsSet("TAVELMOR_EXPORT_TYPES"))
        qInfo("%s  %s", qPrintable(seen), qPrintable(names.join(u'|')));
    // The number of columns is compared on its own, because a missing last column leaves no cell
    // that the loop above could report.
    if (columns != expected.size())
        faults << u"%1 columns (%2) where the table has %3"_s.arg(columns).arg(names.join(u'|')).arg(expected.size());
    // Stops at the shorter of the two, so neither string is read past its end when the counts
    // differ. Capital letters demand at least one value in the column; a lower-case letter and '.'
    // are both not upper case, so they let a column stay empty.
    for (int c = 0; c < std::min<int>(columns, expected.size()); ++c)
        if (expected.at(c).isUpper() && seen.at(c) == u'.')
            faults << u"column %1 (%2) holds no value: the fixture must fill it"_s.arg(c + 1).arg(names.value(c));
    return faults;
}

// The report frame's windows: the type of each column their fields declare.
const QHash<QString, const char *> &frameTypes()
{
    // Lower case (none now): the type the field declares for a column the seed leaves
    // empty; its cells are checked when present.
    static const QHash<QString, const char *> t{
        {u"TForm118"_s, "TDCTTCTNN"},
        {u"TForm127"_s, "TCTTCTTNTDHTD"},
        {u"TForm132"_s, "CTTTNNNNNNNN"},
        {u"TForm138"_s, "CTTTDNND"},
        {u"TForm140"_s, "TCTNNNNNNNNN"},
        {u"TForm142"_s, "CTTTCTDDHNTDNNNNTT"},
        {u"TForm147"_s, "CTDHTDCTTCTTTNNN"},
        {u"TForm153"_s, "CCTDNNDNNNNNN"},
        {u"TForm157"_s, "CTNTNNT"},
        {u"TForm164"_s, "CTTTDTN"},
        {u"TForm166"_s, "CTTTTTCTN"},
        {u"TForm168"_s, "CTNNNN"},
        {u"TForm17"_s, "DCTCTTNNTTNN"},
        {u"TForm170"_s, "DCTTTN"},
        {u"TForm172"_s, "CTN"},
        // The tool sheet writes its time as "hh:mm" text, by its own rule.
        {u"TForm19"_s, "DXTCTNTTT"},
        {u"TForm2"_s, "CTCTTDHNTNN"},
        {u"TForm23"_s, "DHTCTNTTT"},
        {u"TForm25"_s, "CTNNN"},
        {u"TForm26"_s, "CTTTTTTTCTNNNNNNN"},
        {u"TForm30"_s, "CTTCTTDNND"},
        {u"TForm50"_s, "CTTDCTDN"},
        {u"TForm53"_s, "CTTTDDTTTTTTTTTTTTTTTTTTNN"},
        {u"TForm82"_s, "CTTTCN"},
        {u"TForm85"_s, "CTCTTTDHNTTTTTT"},
        {u"TForm94"_s, "CTNNNNNNNNNNNNNN"},
        {u"TFrmFornItem"_s, "TCTTTDTNN"},
        {u"TFrmItensfor"_s, "CTDTTCTNNN"},
    };
    // The keys are the names under which the windows are registered, and each string has one
    // letter per column from left to right: "CTN" is a code, a text and a number. A column added
    // to, removed from or moved within an export needs the same change here.
    return t;
}

// Written with the test's options: kept in its folder, never opened.
sheet::ExportOptions keep(const QString &folder)
{
    // For the exports that accept options as an argument. Windows whose export takes none are
    // given their folder through sheet::setExportFolder instead, as the drivers below show.
    sheet::ExportOptions o;
    o.folder = folder;
    o.open = false;
    return o;
}

// The console over the seeded database as its one company: choice c generated and
// exported. Its synthesis has a column per company, f02 on stay blank with one.
QString consoleExport(QSqlDatabase db, const QString &folder, int choice)
{
    const db::Params p = test::serverParams();
    // Both settings files and the workbook share the folder of this one export, so each console
    // choice starts from its own fresh settings.
    const QString zodi = folder + u"/Zodi.ini"_s, cfg = folder + u"/Configura.cfg"_s;
    QFile z(zodi);
    if (!z.open(QIODevice::WriteOnly))
        return {};
    // The arguments go in through one call with several values, which replaces all the markers in
    // a single pass; with chained calls, a password containing "%1" would be changed by the next
    // replacement. The database comes before the server here, the reverse of the other file.
    z.write(u"[BASE DE DADOS]\r\nDataBase=%1\r\nServer=%2\r\nPorta=%3\r\nUserID=%4\r\nPassword=%5\r\n[Skin]\r\nSkin=none\r\n"_s
                .arg(db.databaseName(), p.host, QString::number(p.port), p.user, p.password).toLatin1());
    // Closing flushes the text to disk, which has to happen before the console reads the file.
    z.close();
    QFile c(cfg);
    if (!c.open(QIODevice::WriteOnly))
        return {};
    // One company: a title line, then host, database, port, user and password, a line each. A
    // second block would mean a second company, and the synthesis exports, whose table rows expect
    // a single company column, would no longer match.
    c.write(u"#Matriz\n%1\n%2\n%3\n%4\n%5\n"_s.arg(p.host, db.databaseName(), QString::number(p.port), p.user, p.password).toUtf8());
    c.close();
    sheet::setExportFolder(folder);
    ConsoleWindow w;
    // The paths and the limit are set before start, so the console works from the files just
    // written and not from settings found on the machine.
    w.setSettingsPaths(zodi, cfg);
    w.connection().setLimitMs(5000);
    w.start();
    w.setChoice(choice);
    w.generate();
    w.exportSheet();
    // The folder setting does not belong to the window and outlasts it, so it is cleared here;
    // otherwise later exports would still be pointed at this folder. The path is read from the
    // window afterwards, while the window still exists.
    sheet::setExportFolder({});
    return w.lastExport();
}

// The exports outside the report frame: how each is driven on the seed (the workbook
// written in folder, or an empty path), and the type of each column.
struct OtherExport {
    // Becomes the name of the test row, so it is what a failing run shows and what can be given on
    // the command line to run one export alone.
    const char *name;
    // Same letters as in frameTypes, one a column from left to right.
    const char *types;
    // Returns the path of the workbook it wrote. An empty path means the export could not be made,
    // which everyOtherExport treats as a failure and not as a skip. The database is a handle to an
    // open connection, so passing it by value opens nothing new.
    std::function<QString(QSqlDatabase, const QString &folder)> drive;
};
// Built once and kept for the whole run, so the position of an entry is stable:
// everyOtherExport_data hands out positions, and the test looks the entry up again by the same
// number.
const QVector<OtherExport> &otherExports()
{
    static const QVector<OtherExport> t{
        {"alerts", "CTTDDDNNCTT",
         [](QSqlDatabase db, const QString &folder) {
             alerts::AlertTable table;
             alerts::Options o;
             // The fixed clock makes this 31 March 2026, and five days ahead reaches 5 April. The
             // seeded boots fall inside that span on all three counts: return on 1 April, CA until
             // 2 April, and 8 days of useful life from 25 March, which also end on 2 April.
             // Changing the clock, the days or that row can empty the date columns.
             o.today = tav::today();
             o.tempoAntes = 5;
             o.alertaVenceCA = o.alertaVenceVida = true;
             alerts::build(db, table, o);
             return sheet::exportaPlanilha(alerts::alertsExport(table, u"X"_s), keep(folder)).path;
         }},
        {"purchase history, grouped", "CDCTTTTTCTNN",
         [](QSqlDatabase db, const QString &folder) {
             // The whole year takes in the seeded purchases, which all fall between 5 and 8
             // January 2026.
             HistoryInputs in;
             in.de = QDate(2026, 1, 1);
             in.ate = QDate(2026, 12, 31);
             return sheet::exportaPlanilha(PurchaseHistory(db).planilha(in, u"X"_s), keep(folder)).path;
         }},
        {"purchase history, simple listing", "CDCTTTTTCTNN",
         [](QSqlDatabase db, const QString &folder) {
             HistoryInputs in;
             in.de = QDate(2026, 1, 1);
             in.ate = QDate(2026, 12, 31);
             // The same period and the same column types as the grouped export above; only the
             // grouping is switched off, so both layouts are held to one set of types.
             in.agrupada = false;
             return sheet::exportaPlanilha(PurchaseHistory(db).planilha(in, u"X"_s), keep(folder)).path;
         }},
        {"inventory of EPIs", "CTTTTTNNNNNNNTNNN",
         [](QSqlDatabase db, const QString &folder) {
             StockInventory inv(db);
             InventoryInputs in;
             // The sheet is made from what build gathered, so build has to succeed first. Its
             // failure becomes an empty path, and so a failed test.
             if (!inv.build(in))
                 return QString();
             return sheet::exportaPlanilha(inv.planilha(in, u"X"_s), keep(folder)).path;
         }},
        {"inventory of miscellaneous items", "CTTTTNNNNNNNTNNN",
         [](QSqlDatabase db, const QString &folder) {
             StockInventory inv(db);
             InventoryInputs in;
             // Takes the other path through the same class. The row of types has one text column
             // fewer than that of the EPIs, 16 letters against 17.
             in.kind = &itemkind::miscellaneous();
             if (!inv.build(in))
                 return QString();
             return sheet::exportaPlanilha(inv.planilha(in, u"X"_s), keep(folder)).path;
         }},
        {"minimum stock of EPIs", "CTTTTTNNNNNNNNNTT",
         [](QSqlDatabase db, const QString &folder) {
             MinimumStock m(db);
             MinimumInputs in;
             // The filter fills the object that exporta then writes from, so its result is checked
             // before anything is exported.
             if (!m.filtro(in, {}))
                 return QString();
             return m.exporta(itemkind::epis(), in, keep(folder)).path;
         }},
        {"maintenance reports", "TCDHCTCTNTTDHNN",
         [](QSqlDatabase db, const QString &folder) {
             // The pattern for windows whose export returns no path: point the exports at the
             // folder, export, clear the setting, then look for the workbook there. It relies on
             // the folder holding nothing from another export, which everyOtherExport ensures with
             // a folder per entry.
             sheet::setExportFolder(folder);
             MaintenanceReportsWindow w(db);
             w.exporta();
             sheet::setExportFolder({});
             return test::onlyWorkbook(folder);
         }},
        {"maintenance history", "TCCTDHCTCTNTTTDHNTN",
         [](QSqlDatabase db, const QString &folder) {
             sheet::setExportFolder(folder);
             MaintenanceHistoryWindow w(db);
             w.exporta();
             sheet::setExportFolder({});
             return test::onlyWorkbook(folder);
         }},
        {"asset register", "CTCTTCTTTTTTTT",
         [](QSqlDatabase db, const QString &folder) {
             sheet::setExportFolder(folder);
             AssetRegisterWindow w(db);
             w.exporta();
             sheet::setExportFolder({});
             return test::onlyWorkbook(folder);
         }},
        {"release requests", "DHCCNTTTT",
         [](QSqlDatabase db, const QString &folder) {
             deliveries::ReleaseRequestWindow w(db);
             w.show();
             w.matricula()->setText(u"1"_s);
             // Setting the text from code moves no focus, so the handler for leaving the field is
             // called by hand. The seed holds one release request, for this employee.
             w.maskEdit1Exit();
             return w.exportaExcel(keep(folder)).path;
         }},
        {"limits exceeded", "CTCTNNN",
         [](QSqlDatabase db, const QString &folder) {
             sheet::setExportFolder(folder);
             deliveries::LimitsExceededWindow w(db);
             // The window is prepared through its show handler, then the kind is chosen, then the
             // export runs. The list has something to show because the seed puts a limit of 1 on
             // EPI 00000001 and delivers 2.5 of it.
             w.formShow();
             w.setKind(1);
             w.exporta();
             sheet::setExportFolder({});
             return test::onlyWorkbook(folder);
         }},
        {"requests to a supplier", "TCCTNNDNDNCT",
         [](QSqlDatabase db, const QString &folder) {
             sheet::setExportFolder(folder);
             requests::RequestsWindow w(db);
             w.show();
             w.numeroField()->setText(u"60"_s);
             // Stands for leaving the number field, after which the window works on request 60,
             // the only one in the seed. Typing the number alone would not run this step.
             w.numeroDeixado();
             w.exporta();
             sheet::setExportFolder({});
             return test::onlyWorkbook(folder);
         }},
        {"suppliers", "CTTTTCTTTCTTTCCCT",
         [](QSqlDatabase db, const QString &folder) {
             return reporting::SupplierList(db).exportaPlanilha(keep(folder)).path;
         }},
        {"transfers done", "TDNTCTNNN",
         [](QSqlDatabase db, const QString &folder) {
             sheet::setExportFolder(folder);
             transfers::TransfersDoneWindow w(db);
             w.exporta();
             sheet::setExportFolder({});
             return test::onlyWorkbook(folder);
         }},
        {"moves between locations", "DHCTTNTTT",
         [](QSqlDatabase db, const QString &folder) {
             sheet::setExportFolder(folder);
             TransferWindow w(db);
             w.exportarExcel();
             sheet::setExportFolder({});
             return test::onlyWorkbook(folder);
         }},
        {"kit of EPIs", "TCTNMM",
         [](QSqlDatabase db, const QString &folder) {
             sheet::setExportFolder(folder);
             KitsWindow w(db);
             w.exportKind(kits::Kind::EPI);
             sheet::setExportFolder({});
             return test::onlyWorkbook(folder);
         }},
        // The importer writes what the tables store: CBO and the picture path empty,
        // the employee's hours as their "hh:mm" texts.
        {"importer's table of Empregados", "CTTTDTCTDTCTTDCCTNTTTTTTTTNNDTTTTTTTTT.TTTTTTTTNXXTTTCTT",
         [](QSqlDatabase db, const QString &folder) {
             const importer::TableLayout &l = importer::tableLayout(importer::Choice::Empregados);
             // One flag per field of the layout, all true, so every column is written and the row
             // of types needs a letter for each field. A field added to the layout shows up here
             // as a wrong number of columns. The file name is given outright, so no export folder
             // has to be set or cleared.
             return importer::exportTable(db, l, QVector<bool>(l.fields.size(), true), folder + u"/t.xlsx"_s).path;
         }},
        {"importer's table of Ferramentas", "CTTTNNNTNNTTTTTT.T",
         [](QSqlDatabase db, const QString &folder) {
             const importer::TableLayout &l = importer::tableLayout(importer::Choice::Ferramentas);
             return importer::exportTable(db, l, QVector<bool>(l.fields.size(), true), folder + u"/t.xlsx"_s).path;
         }},
        {"importer's table of Epis", "CTTTNNNTNNTTTTTT.TT",
         [](QSqlDatabase db, const QString &folder) {
             const importer::TableLayout &l = importer::tableLayout(importer::Choice::Epis);
             return importer::exportTable(db, l, QVector<bool>(l.fields.size(), true), folder + u"/t.xlsx"_s).path;
         }},
        {"importer's table of Diversos", "CTTTNNNTNTTTTTT.TN",
         [](QSqlDatabase db, const QString &folder) {
             const importer::TableLayout &l = importer::tableLayout(importer::Choice::Diversos);
             return importer::exportTable(db, l, QVector<bool>(l.fields.size(), true), folder + u"/t.xlsx"_s).path;
         }},
        {"importer's table of Fornecedores", "CTTTTTCTTTCTTCCCT",
         [](QSqlDatabase db, const QString &folder) {
             const importer::TableLayout &l = importer::tableLayout(importer::Choice::Fornecedores);
             return importer::exportTable(db, l, QVector<bool>(l.fields.size(), true), folder + u"/t.xlsx"_s).path;
         }},
        {"importer's table of Contratos", "TT",
         [](QSqlDatabase db, const QString &folder) {
             const importer::TableLayout &l = importer::tableLayout(importer::Choice::Contratos);
             return importer::exportTable(db, l, QVector<bool>(l.fields.size(), true), folder + u"/t.xlsx"_s).path;
         }},
        {"importer's table of Patrimonio", "TCCTCTTTT",
         [](QSqlDatabase db, const QString &folder) {
             const importer::TableLayout &l = importer::tableLayout(importer::Choice::Patrimonio);
             return importer::exportTable(db, l, QVector<bool>(l.fields.size(), true), folder + u"/t.xlsx"_s).path;
         }},
        {"transfer form", "TCTNMMT",
         [](QSqlDatabase db, const QString &folder) {
             sheet::setExportFolder(folder);
             transfers::TransfersWindow w(db);
             w.show();
             w.numeroField()->setText(u"5"_s);
             // As with the requests, the number is typed and the field then left by hand, so that
             // the form holds the seeded transfer 5 before it is exported.
             w.numeroDeixado();
             w.fichaExcel();
             sheet::setExportFolder({});
             return test::onlyWorkbook(folder);
         }},
        {"console, EmpresaCodigo", "TCTTTNNNNNNNNNNNNNNNNNNNNNNN",
         [](QSqlDatabase db, const QString &folder) { return consoleExport(db, folder, ConsoleWindow::EmpresaCodigo); }},
        {"console, EmpresaNome", "TCTTTNNNNNNNNNNNNNNNNNNNNNNN",
         [](QSqlDatabase db, const QString &folder) { return consoleExport(db, folder, ConsoleWindow::EmpresaNome); }},
        {"console, Codigo", "TCTTTNNNNNNNNNNNNNNNNNNNNNNN",
         [](QSqlDatabase db, const QString &folder) { return consoleExport(db, folder, ConsoleWindow::Codigo); }},
        {"console, Nome", "TCTTTNNNNNNNNNNNNNNNNNNNNNNN",
         [](QSqlDatabase db, const QString &folder) { return consoleExport(db, folder, ConsoleWindow::Nome); }},
        {"console, CurvaItens", "CTTNNNN",
         [](QSqlDatabase db, const QString &folder) { return consoleExport(db, folder, ConsoleWindow::CurvaItens); }},
        {"console, SinteseCodigo", "TCTNN...................N",
         [](QSqlDatabase db, const QString &folder) { return consoleExport(db, folder, ConsoleWindow::SinteseCodigo); }},
        {"console, SinteseDescricao", "TCTNN...................N",
         [](QSqlDatabase db, const QString &folder) { return consoleExport(db, folder, ConsoleWindow::SinteseDescricao); }},
        {"console, Semestre", "TTCTTNNNNNNNNN",
         [](QSqlDatabase db, const QString &folder) { return consoleExport(db, folder, ConsoleWindow::Semestre); }},
        {"console, CurvaEmpregados", "CTNNNN",
         [](QSqlDatabase db, const QString &folder) { return consoleExport(db, folder, ConsoleWindow::CurvaEmpregados); }},
        {"vouchers", "CCTDNCTTNNNDDDT",
         [](QSqlDatabase db, const QString &folder) {
             vouchers::VoucherBook book(db);
             vouchers::Filtro f;
             f.de = QDate(2026, 1, 1);
             f.ate = QDate(2026, 12, 31);
             QString erro;
             return sheet::exportaPlanilha(vouchers::planilha(book, f, vouchers::Lista::Todos, u"X"_s, &erro), keep(folder)).path;
         }},
        {"loans (TForm108)", "CTCTTTCTCNDNDNNM",
         [](QSqlDatabase db, const QString &folder) {
             sheet::setExportFolder(folder);
             loans::LoanReportWindow w(db);
             w.show();
             w.refillEntities();
             // The entry is built from the seeded company, code 001 and name Alfa. If it were
             // missing, findText would give -1 and the combo would be left with nothing selected.
             const int i = w.entityCombo()->findText(u"001 Alfa"_s);
             w.entityCombo()->setCurrentIndex(i);
             // A combo box emits activated only when a user picks an entry, not when
             // setCurrentIndex is called, so the signal is sent by hand for the window to react to
             // the choice.
             emit w.entityCombo()->activated(i);
             const QString path = w.exporta().path;
             sheet::setExportFolder({});
             return path;
         }},
    };
    return t;
}

} // namespace

// Two data-driven tests share one database that is seeded once and not restored between rows. An
// export that changed data would therefore affect the rows after it, so drivers should only read.
class TestEveryExport : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_db;
    // Every part of the run that asks the program's clock sees this moment, so results do not
    // depend on the day the test is run. The seed's dates are chosen around it.
    FixedClock m_clock{QDateTime(QDate(2026, 3, 31), QTime(9, 0))};
    // Holds every workbook and settings file of the run, and is deleted with its contents when the
    // test object goes away. To look at a workbook after a failure, keep the directory from being
    // removed.
    QTemporaryDir m_dir;
    QSqlDatabase m_main;

private slots:
    void initTestCase()
    {
        // The clock keeps a pointer to the member and not a copy, so cleanupTestCase has to take
        // it out again before this object is destroyed.
        Clock::install(&m_clock);
        m_db = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // The statement itself is the failure message, so a column renamed in the schema points
        // straight to the seed line to correct. A failure here ends initTestCase, and Qt Test then
        // runs none of the test functions.
        for (const char *s : kSeed)
            QVERIFY2(m_db->exec(QString::fromUtf8(s)), s);
        // The windows that read through the program's main connection.
        m_main = m_db->connect(u"main"_s);
        QVERIFY(m_main.isOpen());
        // Nobody is there to close a dialog, so one that opened would hang the run. Previews are
        // swallowed, and a picker returns at once as if it had been cancelled.
        report::setPreviewHandler([](const report::PreparedReport &, QWidget *) {});
        pickers::setRunner([](QDialog &) { return int(QDialog::Rejected); });
    }
    void cleanupTestCase()
    {
        // The handlers and the clock are settings of the whole process, so they are put back to
        // empty in case anything runs after the tests.
        pickers::setRunner({});
        report::setPreviewHandler({});
        Clock::install(nullptr);
    }

    // The rows come from the registry and not from frameTypes: each registered window is created
    // once, and those that are report windows with an export button become rows. A new report
    // window is thus picked up by itself and fails until its types are added to the table.
    void everyReportExport_data()
    {
        QTest::addColumn<QString>("name");
        WindowRegistry registry;
        registerProgramWindows(registry);
        test::ScriptedPrompt prompt;
        for (const QString &name : registry.names()) {
            // Created without a parent, so the pointer owns the window and destroys it before the
            // next one is made.
            std::unique_ptr<QWidget> w(registry.create(name, nullptr));
            auto *rw = qobject_cast<reporting::ReportWindow *>(w.get());
            if (rw && rw->botaoExporta())
                QTest::newRow(qPrintable(name)) << name;
        }
    }
    void everyReportExport()
    {
        QFETCH(QString, name);
        WindowRegistry registry;
        registerProgramWindows(registry);
        test::ScriptedPrompt prompt;
        prompt.defaultAnswer = Prompt::No;
        // Set before the window is created, so that a window which reads the current employee
        // while it is being built finds one that exists in the seed.
        session().MatriculaAtual = u"00000001"_s;
        std::unique_ptr<QWidget> w(registry.create(name, nullptr));
        auto *rw = qobject_cast<reporting::ReportWindow *>(w.get());
        QVERIFY(rw);
        const QString folder = m_dir.filePath(name);
        QVERIFY(QDir().mkpath(folder));
        sheet::ExportOptions o;
        o.folder = folder;
        o.open = false;
        // Given to the window before anything is exported: the path checked later must lie in this
        // folder, and no program should be started to open the workbook.
        rw->setOpcoesExportacao(o);
        w->show();
        // Lets the events that show has queued run first, so that what the window does on opening
        // does not come after the fields are filled below.
        QCoreApplication::processEvents();
        // A window that asks for a period gets the year of the rows.
        const QList<reporting::CampoData *> dates = w->findChildren<reporting::CampoData *>();
        // Fields are taken in pairs in the order they are found: positions 0 and 2 get the start
        // of the year, 1 and 3 its end. A window with a single date gets 1 January. The delivery
        // of June 2025 in the seed falls outside this period.
        for (int i = 0; i < dates.size(); ++i)
            dates[i]->setTexto(i % 2 == 0 ? u"01/01/2026"_s : u"31/12/2026"_s);
        // The results over a period are of one item; the kit shortfall exports the rows
        // of its last consultation; the dismissed listed too; the moves of one contract.
        if (name == u"TForm53"_s) {
            // Only employee 00000002 has a dismissal date in the seed. Unless the dismissed are
            // listed, the column with that date would hold no value and checkTypes would report
            // it.
            auto *demitidos = w->findChild<QCheckBox *>(u"CheckBox6"_s);
            QVERIFY(demitidos);
            demitidos->setChecked(true);
        } else if (name == u"TForm140"_s) {
            auto *todos = w->findChild<QCheckBox *>(u"CheckBox5"_s);
            auto *contrato = w->findChild<QComboBox *>(u"DBLookupComboBox1"_s);
            QVERIFY(todos && contrato);
            // The box that stands for all contracts is cleared before one is chosen, so that the
            // choice of C1 takes effect.
            todos->setChecked(false);
            contrato->setCurrentIndex(contrato->findText(u"C1"_s));
        } else if (name == u"TForm85"_s) {
            // The EPIs' moves, which carry a CA.
            for (QRadioButton *b : w->findChildren<QRadioButton *>())
                if (b->text() == u"EPIs"_s)
                    b->setChecked(true);
        } else if (name == u"TForm153"_s) {
            auto *item = w->findChild<reporting::CampoItem *>();
            QVERIFY(item);
            item->edit()->setText(u"00000001"_s);
            // Typing the code is not enough: this does what leaving the field does, so the window
            // takes the item up before the export.
            item->sai();
        } else if (name == u"TForm166"_s) {
            auto *k = qobject_cast<custody::KitShortfallWindow *>(w.get());
            QVERIFY(k);
            QVERIFY(k->consulta());
        }
        // A window that writes nothing is skipped and not failed, and the last message it showed
        // is given as the reason. A look at the skipped rows therefore tells which exports were
        // not checked in a run.
        if (!rw->exporta())
            QSKIP(qPrintable(u"no workbook with the window's first filters: "_s + prompt.lastMessage()));
        const QString file = rw->ultimaExportacao().path;
        // Checked before the lookup, because a missing name would give a null pointer and an empty
        // list of types, and the result would be a fault for every cell instead of this one clear
        // message.
        QVERIFY2(frameTypes().contains(name), "an export without its row in the table");
        const QStringList faults = checkTypes(file, QString::fromLatin1(frameTypes().value(name)));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Each row carries only a position. An int needs no registration with Qt's type system, which
    // a structure holding a function would.
    void everyOtherExport_data()
    {
        QTest::addColumn<int>("at");
        for (int i = 0; i < otherExports().size(); ++i)
            QTest::newRow(otherExports().at(i).name) << i;
    }
    void everyOtherExport()
    {
        QFETCH(int, at);
        const OtherExport &e = otherExports().at(at);
        // The prompt and the opener are declared before the export is driven and live until the
        // end of the function. The prompt has to last that long, since its last message explains a
        // missing workbook.
        test::ScriptedPrompt prompt;
        prompt.defaultAnswer = Prompt::No;
        test::KeepOpener opener;
        // A folder of its own for each entry, such as other0 and other1, because several drivers
        // identify their workbook only as the one in the folder.
        const QString folder = m_dir.filePath(u"other%1"_s.arg(at));
        QVERIFY(QDir().mkpath(folder));
        const QString file = e.drive(m_main, folder);
        // Unlike the report windows, an export without a workbook fails here: each driver sets up
        // its own input on the seed, so there should be something to write.
        QVERIFY2(!file.isEmpty() && QFileInfo::exists(file), qPrintable(u"no workbook written: "_s + prompt.lastMessage()));
        const QStringList faults = checkTypes(file, QString::fromLatin1(e.types));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

// Supplies a main function with a QApplication, which the windows need. The include after it is
// required because a class with Q_OBJECT is defined in a source file, so its generated code has to
// be compiled in here.
QTEST_MAIN(TestEveryExport)
#include "test_everyexport.moc"
