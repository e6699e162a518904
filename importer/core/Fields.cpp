/*
 * Holds the fixed description of each choice the importer offers: its table, its key settings and
 * an ordered list of fields, each with a column, an import rule and an export form. Small helpers
 * build single fields, one builder per kind of table assembles them, and tableLayout builds the
 * whole set on first use and lends it out read-only. Position in a field list carries meaning: key
 * fields come first, and the description field, the lookup order and the checked flags are all
 * indexes into it. Inserting or moving a field therefore shifts everything that counts on its
 * place.
 */
#include "importer/core/Fields.h"

namespace tav::importer {

namespace {

using R = Rule;
using X = ExportKind;

// Texts are read as UTF-8 because captions carry accents. An empty column name marks a field with
// no column of its own, and the exporter takes an export width of 0 as uncut. The lookup members
// keep their defaults unless withLookup sets them.
Field f(const char *caption, const char *column, Rule rule, int width, const char *exportName,
        ExportKind kind, int exportWidth)
{
    Field x;
    x.caption = QString::fromUtf8(caption);
    x.column = QString::fromUtf8(column);
    x.rule = rule;
    x.width = width;
    x.exportName = QString::fromUtf8(exportName);
    x.exportKind = kind;
    x.exportWidth = exportWidth;
    return x;
}

// Works on its own copy and returns it, so it can wrap f inside a field list. The lookup column
// may be named differently from the field's: Encarregado is looked up in table supervisores,
// column Encarregados, while Supervisor uses table super, column Supervisores.
Field withLookup(Field x, const char *table, const char *column, int width)
{
    x.lookupTable = QString::fromUtf8(table);
    x.lookupColumn = QString::fromUtf8(column);
    x.lookupWidth = width;
    return x;
}

// The match is exact, accents and case included, and a miss gives -1. Renaming a caption therefore
// means changing it in the builder's lookup list too, or -1 ends up in lookupOrder.
int indexOf(const TableLayout &s, const char *caption)
{
    const QString c = QString::fromUtf8(caption);
    for (int i = 0; i < s.fields.size(); ++i)
        if (s.fields.at(i).caption == c)
            return i;
    return -1;
}

TableLayout employees()
{
    TableLayout s;
    s.choice = Choice::Empregados;
    s.title = QStringLiteral("Empregados");
    s.table = QStringLiteral("empregados");
    s.kindWord = QStringLiteral("Empregado");
    s.keyPad = 8;
    s.keyWidth = 8;
    s.trimCells = true;
    // Caption, column and export heading are three separate names: Gerência is stored in Turma and
    // Logradouro in Endereco, while column NBota is exported as nBota. CBO has no column, so it
    // keeps its place in the list and its heading but exports blank cells.
    s.fields = {
        f("*Matricula", "Matricula", R::Key, 8, "Matricula", X::Text, 8),
        f("Nome", "Nome", R::Always, 60, "Nome", X::Text, 60),
        withLookup(f("Cargo", "Cargo", R::NotEmpty, 50, "Cargo", X::Text, 50), "cargos", "CARGO", 50),
        withLookup(f("Setor", "Setor", R::NotEmpty, 50, "Setor", X::Text, 50), "setor", "Setor", 50),
        f("Dt_Admissao", "Dt_Admissao", R::Date, 0, "Dt_admissao", X::Date, 0),
        withLookup(f("Contrato", "Contrato", R::NotEmpty, 14, "Contrato", X::Text, 14), "contratos", "Contrato", 14),
        f("RG", "RG", R::NotEmpty, 15, "RG", X::Text, 15),
        f("Expedidor RG", "ExpRG", R::NotEmpty, 6, "ExpRG", X::Text, 6),
        f("Dt Expedição RG", "DtEmitRG", R::Date, 0, "DtEmitRG", X::Date, 0),
        f("Gerência", "Turma", R::NotEmpty, 50, "Turma", X::Text, 50),
        f("CPF", "CPF", R::NotEmpty, 14, "CPF", X::Text, 14),
        withLookup(f("Supervisor", "Supervisores", R::NotEmpty, 50, "Supervisores", X::Text, 50), "super", "Supervisores", 50),
        withLookup(f("Encarregado", "Encarregado", R::NotEmpty, 50, "Encarregado", X::Text, 50), "supervisores", "Encarregados", 50),
        f("Dt_Demissao", "Dt_Demissao", R::Date, 0, "Dt_demissao", X::Date, 0),
        f("Cart Trabalho", "CartTrabalho", R::NotEmpty, 18, "CartTrabalho", X::Text, 18),
        f("Série CTPS", "SerieTrabalho", R::NotEmpty, 10, "SerieTrabalho", X::Text, 10),
        f("Logradouro", "Endereco", R::Always, 50, "Endereco", X::Text, 50),
        f("Número", "NumCasa", R::Whole, 0, "NumCasa", X::Whole, 0),
        f("Bairro", "Bairro", R::Always, 50, "Bairro", X::Text, 50),
        f("Cidade", "Cidade", R::Always, 50, "Cidade", X::Text, 50),
        f("CEP", "Cep", R::Always, 9, "CEP", X::Text, 9),
        f("UF", "Estado", R::Always, 2, "Estado", X::Text, 2),
        f("Telefone", "Telefone", R::Always, 25, "Telefone", X::Text, 25),
        f("Tipo telefone", "TipoTelefone", R::Always, 35, "TipoTelefone", X::Text, 35),
        f("Celular", "Celular", R::Always, 20, "Celular", X::Text, 20),
        f("E-mail", "Email", R::Always, 100, "Email", X::Text, 100),
        f("Altura", "Altura", R::Real, 0, "Altura", X::Real, 0),
        f("Peso", "Peso", R::Real, 0, "Peso", X::Real, 0),
        f("Dt Nascimento", "DtNascimento", R::Date, 0, "DtNascimento", X::Date, 0),
        f("Usa óculos", "Acuidade", R::Flag, 1, "Acuidade", X::Text, 1),
        f("Possui deficiência", "PossuiDef", R::Always, 1, "PossuiDef", X::Text, 1),
        f("Qual deficiência", "DescreDef", R::Always, 60, "DescreDef", X::Text, 60),
        f("Nº calça", "NCalca", R::Always, 6, "nCalca", X::Text, 6),
        f("Nº camisa", "NCamisa", R::Always, 6, "nCamisa", X::Text, 6),
        f("Nº calçado", "NBota", R::Always, 6, "nBota", X::Text, 6),
        f("Guarda Pó", "GuardaPO", R::Always, 4, "GuardaPO", X::Text, 4),
        f("Estado Civil", "EstadoCivil", R::Always, 12, "EstadoCivil", X::Text, 12),
        f("PIS", "PIS", R::Always, 14, "PIS", X::Text, 14),
        f("CBO", "", R::None, 10, "CBO", X::Empty, 10),
        f("Pai", "Pai", R::Always, 50, "Pai", X::Text, 50),
        f("Mae", "Mae", R::Always, 50, "Mae", X::Text, 50),
        f("Empresa", "Empresa", R::Always, 60, "Empresa", X::Text, 60),
        withLookup(f("Turno", "Turno", R::FirstChar, 1, "Turno", X::Text, 1), "turnos", "Turno", 1),
        withLookup(f("Kit Utilizado", "kitvincula", R::Always, 50, "KitVincula", X::Text, 50), "kitferramentas", "Kit", 50),
        f("Autorizado a liberar S/N", "Autorizador", R::Always, 1, "Autorizador", X::Text, 1),
        f("Escolaridade", "Escolaridade", R::Always, 20, "Escolaridade", X::Text, 20),
        f("Grupo de Sangue", "GrupoSangue", R::Always, 3, "GrupoSangue", X::Text, 3),
        f("Salário", "Salario", R::Real, 0, "Salario", X::Real, 0),
        f("Hora Entrada", "Hora_Entrada", R::Always, 5, "Hora_Entrada", X::Text, 5),
        f("Hora Saída", "Hora_Saida", R::Always, 5, "Hora_Saida", X::Text, 5),
        f("Nome contato se acidentar", "ContatoAci", R::Always, 50, "ContatoACI", X::Text, 50),
        f("Telefone contato se acidentar", "TelefoneAci", R::Always, 25, "TelefoneACI", X::Text, 25),
        f("Celular contato se acidentar", "CelularAci", R::Always, 20, "CelularACI", X::Text, 20),
        f("Nº cartão de ponto", "Chapeira", R::Always, 10, "Chapeira", X::Text, 10),
        f("Tamanho macacão", "Macacao", R::Always, 5, "Macacao", X::Text, 5),
        f("Observações", "Observacao", R::Always, 60, "Observacao", X::Text, 60),
    };
    // An index into the list above, here Nome; a field inserted before it would move the
    // description.
    s.descriptionField = 1;
    // Lookups have an order of their own, apart from the list's. Here it comes to 2, 43, 42, 3, 5,
    // 11, 12.
    for (const char *c : {"Cargo", "Kit Utilizado", "Turno", "Setor", "Contrato", "Supervisor", "Encarregado"})
        s.lookupOrder.append(indexOf(s, c));
    return s;
}

// Tools, EPIs and miscellaneous items: one list over the kind's column names.
TableLayout catalogue(Choice choice)
{
    // Tools are what remains when the choice is neither EPIs nor miscellaneous items. The table
    // names mislead: itens holds the tools, and the items titled "Itens diversos" are in insumos.
    const bool epi = choice == Choice::Epis, misc = choice == Choice::Diversos;
    TableLayout s;
    s.choice = choice;
    s.title = epi ? QStringLiteral("EPI´s") : misc ? QStringLiteral("Itens diversos") : QStringLiteral("Ferramentas");
    s.table = epi ? QStringLiteral("epi") : misc ? QStringLiteral("insumos") : QStringLiteral("itens");
    s.kindWord = epi ? QStringLiteral("EPI") : misc ? QStringLiteral("Itens diversos") : QStringLiteral("Ferramenta");
    // The exporter passes this letter on when it looks up last purchases; the same three letters
    // name the unit kinds in unitTable.
    s.itemKind = epi ? 'E' : misc ? 'I' : 'F';
    s.keyCut = 8;
    s.keyPad = 8;
    s.keyWidth = 8;
    // Built ahead because its place varies: ninth for tools and EPIs, last for miscellaneous
    // items. Only the column's letter case differs; the export heading is the same.
    const Field vida = f("Vida Útil", misc ? "vidautil" : "VidaUtil", R::Whole, 0, "VidaUtil", X::Whole, 0);
    // The eight fields all three kinds share. The stock limits are imported under the whole-number
    // rule but exported as reals. Valor Unit base is stored in UnitBase yet exported as
    // UltimoValor, so that column can show a last purchase price instead of the stored base.
    s.fields = {
        f("*Código", "Codigo", R::Key, 8, "Codigo", X::Text, 8),
        f("Nome", "Nome", R::Always, 50, "Nome", X::Text, 50),
        withLookup(f("Unidade", "Unidade", epi ? R::Always : R::NotEmpty, 20, "Unidade", X::Text, 20), "unidade", "Unidade", 20),
        withLookup(f("Localização", "Localizacao", R::Always, 50, "Localizacao", X::Text, 50), "localizacao", "Localizacao", 50),
        f("Estoque mínimo", misc ? "Minimo" : "EstoqueMinimo", R::Whole, 0, misc ? "Minimo" : "EstoqueMinimo", X::Real, 0),
        f("Estoque máximo", "Maximo", R::Whole, 0, "Maximo", X::Real, 0),
        f("Valor Unit base", "UnitBase", R::Real, 0, "UltimoValor", X::UltimoValor, 0),
        f("NCM", "NCM", R::NotEmpty, 10, "NCM", X::Text, 10),
    };
    if (!misc)
        s.fields.append(vida);
    s.fields.append(f("Limite entrega", "Limite", R::Real, 0, "Limite", X::Real, 0));
    s.fields.append(f("Periodicidade", "Periodo", R::NotEmpty, 15, "Periodo", X::Text, 15));
    s.fields.append(f("Consumível (S/N)", "Consumivel", R::NotEmpty, 1, "Consumivel", X::Text, 1));
    s.fields.append(withLookup(f("Tipo de material", "TipoMaterial", R::NotEmpty, 20, "TipoMaterial", X::Text, 20),
                               "tipomaterial", "Tipo", 20));
    // Miscellaneous items allow 50 characters in their own column, but the lookup column is
    // described as 25 for all three kinds.
    s.fields.append(withLookup(f("Tipo de uso", epi ? "Tipo_de_Uso" : "Tipo_de_uso", R::NotEmpty, misc ? 50 : 25,
                                 "Tipo_de_uso", X::Text, misc ? 50 : 25),
                               "tipo", "TipoUso", 25));
    s.fields.append(f("Cód base compra", "CodCompra", R::NotEmpty, 15, "CodCompra", X::Text, 15));
    s.fields.append(f("Dados aquisição", misc ? "DadosCompra" : "DadosAquisicao", R::NotEmpty, 0,
                      misc ? "DadosCompra" : "DadosAquisicao", X::LongText, 0));
    // The Empty export kind keeps the foto column out of the export's query: the cImagem heading
    // is written and the cells below it stay blank.
    s.fields.append(f("Caminho imagem", "foto", R::Picture, 0, "cImagem", X::Empty, 120));
    s.fields.append(f("Observações", misc ? "Observacoes" : "Observacao", R::NotEmpty, 0,
                      misc ? "Observacoes" : "Observacao", X::LongText, 0));
    if (misc)
        s.fields.append(vida);
    // Cor exists for EPIs alone and goes at the end, so the positions before it match those of the
    // tools.
    if (epi)
        s.fields.append(f("Cor", "Cor", R::NotEmpty, 15, "Cor", X::Text, 15));
    s.descriptionField = 1;
    // Found by caption because the positions differ by kind: 2, 3, 13, 12 for tools and EPIs, but
    // 2, 3, 12, 11 for miscellaneous items, whose Vida Útil comes later.
    for (const char *c : {"Unidade", "Localização", "Tipo de uso", "Tipo de material"})
        s.lookupOrder.append(indexOf(s, c));
    return s;
}

// No field here has a lookup, so lookupOrder stays empty. The CNPJ is stored and exported under
// the name CGC.
TableLayout suppliers()
{
    TableLayout s;
    s.choice = Choice::Fornecedores;
    s.title = QStringLiteral("Fornecedores");
    s.table = QStringLiteral("fornecedores");
    s.kindWord = QStringLiteral("Fornecedor");
    // The units' Cód Fornecedor field is 5 wide as well; keep the two in step if the code's length
    // changes.
    s.keyCut = 5;
    s.keyPad = 5;
    s.keyWidth = 5;
    s.fields = {
        f("*Código", "Codigo", R::Key, 5, "Codigo", X::Text, 5),
        f("Nome", "Nome", R::Always, 50, "Nome", X::Text, 50),
        f("Endereço", "Endereco", R::Always, 50, "Endereco", X::Text, 50),
        f("Bairro", "Bairro", R::Always, 50, "Bairro", X::Text, 50),
        f("Cidade", "Cidade", R::Always, 50, "Cidade", X::Text, 50),
        f("Estado", "Estado", R::Always, 2, "Estado", X::Text, 2),
        f("CEP", "CEP", R::Always, 10, "CEP", X::Text, 10),
        f("CNPJ", "CGC", R::Always, 20, "CGC", X::Text, 20),
        f("Telefone", "Telefone", R::Always, 18, "Telefone", X::Text, 18),
        f("Fax", "FAX", R::Always, 18, "FAX", X::Text, 18),
        f("Inc Estadual", "InscricaoEstadual", R::Always, 20, "InscricaoEstadual", X::Text, 20),
        f("E-mail", "EMAIL", R::Always, 120, "Email", X::Text, 120),
        f("Home Page", "HomePage", R::Always, 120, "Homepage", X::Text, 120),
        f("Banco", "Banco", R::Always, 30, "Banco", X::Text, 30),
        f("Agência", "Agencia", R::Always, 10, "Agencia", X::Text, 10),
        f("Conta", "Conta", R::Always, 10, "Conta", X::Text, 10),
        f("Contato", "Contato", R::Always, 50, "Contato", X::Text, 50),
    };
    s.descriptionField = 1;
    return s;
}

TableLayout contracts()
{
    TableLayout s;
    s.choice = Choice::Contratos;
    s.title = QStringLiteral("Contratos");
    s.table = QStringLiteral("contratos");
    s.kindWord = QStringLiteral("Contrato");
    // The column holds 14: a key cut at 5 merged contracts sharing five characters.
    s.keyCut = 14;
    // Padding stays at 5 while the cut and the width are 14. The employees' Contrato field, also
    // 14 wide, is looked up in this key column.
    s.keyPad = 5;
    s.keyWidth = 14;
    s.fields = {
        f("*Contrato", "Contrato", R::Key, 14, "Contrato", X::Text, 14),
        f("Descrição", "Descricao", R::Always, 80, "Descricao", X::Text, 80),
    };
    s.descriptionField = 1;
    return s;
}

// No single table is set, because the kind letter of each unit decides it through unitTable. The
// first three fields form the key, so the exporter includes them even when unchecked. There is no
// description field index here, although a Descrição field exists.
TableLayout units()
{
    TableLayout s;
    s.choice = Choice::Patrimonio;
    s.title = QStringLiteral("Patrimônio (ref)");
    s.kindWord = QStringLiteral("Patrimônio");
    s.keyFields = 3;
    s.keyWidth = 20; // the asset number
    // With no column behind it, the letter is not read from the row on export: it comes from
    // whichever of the three tables the row was found in.
    Field kind = f("*Tipo (E/F/I)", "", R::UnitKind, 1, "Tipo", X::UnitKind, 1);
    s.fields = {
        kind,
        f("Código", "Codigo", R::Key, 8, "Codigo", X::Text, 8),
        f("*Patrimônio (referência)", "Patrimonio", R::Key, 20, "Patrimonio", X::Text, 20),
        f("Descrição", "Descricao", R::Always, 50, "Descricao", X::Text, 50),
        f("Cód Fornecedor", "CodFornece", R::SupplierCode, 5, "CodFornece", X::Text, 5),
        f("Nota Fiscal compra", "NotaFiscal", R::Always, 10, "NotaFiscal", X::Text, 10),
        f("Garantia (compra/venda)", "Garantia", R::Always, 50, "Garantia", X::Text, 50),
        f("Estado do Item", "EstadoItem", R::Always, 20, "EstadoItem", X::Text, 20),
        f("Observação", "Observa", R::Always, 0, "Observa", X::LongText, 0),
    };
    return s;
}

// Photos come from a folder, not from sheet columns, so the field list is empty and there are no
// key fields. An export of this layout returns before it runs a query.
TableLayout photos()
{
    TableLayout s;
    s.choice = Choice::Fotos;
    s.title = QStringLiteral("Imagem dos empregados");
    s.table = QStringLiteral("empregados");
    s.keyFields = 0;
    return s;
}

} // namespace

// The choice's number is the index, so this list must keep the order of the Choice enumerators,
// and a new choice needs its layout at the same place. The set is built once, on the first call,
// and the reference stays good for the rest of the program.
const TableLayout &tableLayout(Choice c)
{
    static const QVector<TableLayout> layouts{employees(), catalogue(Choice::Ferramentas), catalogue(Choice::Epis),
                                          catalogue(Choice::Diversos), suppliers(), contracts(), units(), photos()};
    return layouts.at(int(c));
}

// Same order as the fields, so position i here is also position i in the checked flags.
QStringList captions(const TableLayout &layout)
{
    QStringList out;
    for (const Field &f : layout.fields)
        out << f.caption;
    return out;
}

// Only the exact capital letters match: "e" or an empty kind gives an empty name, which a caller
// must test before building a query with it.
QString unitTable(const QString &kind)
{
    if (kind == u"E")
        return QStringLiteral("indiepi");
    if (kind == u"F")
        return QStringLiteral("indifer");
    if (kind == u"I")
        return QStringLiteral("indiidi");
    return QString();
}

// Takes the same letters as unitTable, so a new kind has to be added to both. The text ends at the
// hyphen with no space after it, and an unknown kind gives an empty prefix.
QString unitPrefix(const QString &kind)
{
    if (kind == u"E")
        return QStringLiteral("EPI -");
    if (kind == u"F")
        return QStringLiteral("FERRAMENTA -");
    if (kind == u"I")
        return QStringLiteral("DIVERSOS -");
    return QString();
}

} // namespace tav::importer
