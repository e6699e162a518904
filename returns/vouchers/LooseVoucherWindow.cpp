/*
 * Shows one employee's vouchers in a dialog with two tabs: a list whose selected row is edited in
 * the fields below it, and a form that records a new voucher. The list is a copy in m_vales, with
 * m_atual as the index of the voucher in the fields and -1 for none. Typing only sets m_sujo; the
 * voucher is written when the clerk moves to another row, leaves the asset field, registers a
 * voucher or closes the window. m_carregando is set while code fills the list or the fields, so
 * that the signals this causes are not taken for the clerk's own actions.
 */
#include "returns/vouchers/LooseVoucherWindow.h"

#include "data/ItemKind.h"
#include "data/pickers/Pickers.h"
#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "returns/vouchers/VoucherFields.h"
#include "returns/windows/ReturnWidgets.h"
#include "shell/formats/FieldRules.h"
#include "shell/formats/Formats.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace tav::vouchers {
namespace {

// The index is that of the radio button in m_kind, so this order must match kindTexts in the
// constructor.
const ItemKind &kindAt(int i) { return i == 0 ? itemkind::tools() : i == 1 ? itemkind::epis() : itemkind::miscellaneous(); }

QString naoCadastrado(const ItemKind &k)
{
    if (k.letter == QLatin1Char('F'))
        return QStringLiteral("Ferramenta não cadastrada!");
    if (k.letter == QLatin1Char('E'))
        return QStringLiteral("EPI não cadastrado!");
    return QStringLiteral("Item não cadastrado!");
}

QString number(double v) { return fmt::number(v, 2, false); }

// A whole number typed; *ok false when it does not read as one.
int wholeOf(const QLineEdit *e, bool *ok)
{
    const QString t = e->text().trimmed();
    // A blank field reads as 0, which on the form means no instalments.
    if (t.isEmpty()) {
        *ok = true;
        return 0;
    }
    return t.toInt(ok);
}

} // namespace

// Builds both tabs, connects the signals and only then fills the form and the list. The handlers
// are thus already live during the first load, which is why they test m_carregando.
LooseVoucherWindow::LooseVoucherWindow(QSqlDatabase db, const QString &matricula, QWidget *parent)
    : QDialog(parent), m_db(db), m_book(db), m_look(db), m_matricula(matricula)
{
    setObjectName(QStringLiteral("TForm35"));
    setWindowTitle(QStringLiteral("Entrada de vales avulsos"));
    auto *main = new QVBoxLayout(this);
    const auto emp = m_look.empregado(matricula);
    auto *header = new QLabel(QStringLiteral("Matrícula: %1   %2").arg(matricula, emp ? emp->nome : QString()), this);
    header->setObjectName(QStringLiteral("Label1"));
    QFont hf = header->font();
    hf.setBold(true);
    header->setFont(hf);
    main->addWidget(header);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    main->addWidget(m_tabs, 1);

    // ---- Manutenção
    auto *manut = new QWidget(m_tabs);
    auto *ml = new QVBoxLayout(manut);
    // carregaLista appends its values in this same column order; a column added or moved here must
    // be changed there as well.
    m_model = new RowsModel({QStringLiteral("Data"), QStringLiteral("Parc"), QStringLiteral("Tipo"), QStringLiteral("Código"),
                             QStringLiteral("Descrição"), QStringLiteral("Nº "), QStringLiteral("Qtdade"),
                             QStringLiteral("Valor"), QStringLiteral("Dt Vencto"), QStringLiteral("Dt Impressão"),
                             QStringLiteral("Dt Pagto"), QStringLiteral("Referente a")},
                            this);
    for (int c : {1, 5, 6, 7})
        m_model->setRightAligned(c);
    m_grid = returns::listGrid(QStringLiteral("DBGrid1"), m_model, 4, manut);
    ml->addWidget(m_grid, 1);
    auto *fields = new QGridLayout;
    // Each field takes two grid columns, the caption and then the widget: col 3 lands in grid
    // columns 6 and 7.
    auto addField = [&](int row, int col, const QString &caption, QWidget *w) {
        fields->addWidget(new QLabel(caption, manut), row, col * 2);
        fields->addWidget(w, row, col * 2 + 1);
    };
    m_fData = dateField(manut, "DBEdit1");
    m_fHora = returns::timeField(manut);
    m_fHora->setObjectName(QStringLiteral("DBEdit2"));
    m_fParcela = new QLineEdit(manut);
    m_fParcela->setObjectName(QStringLiteral("DBEdit3"));
    m_fTermo = new QLineEdit(manut);
    m_fTermo->setObjectName(QStringLiteral("DBEdit5"));
    m_fQtd = returns::numberField(manut);
    m_fQtd->setObjectName(QStringLiteral("DBEdit6"));
    m_fValor = returns::numberField(manut);
    m_fValor->setObjectName(QStringLiteral("DBEdit7"));
    m_fPat = new QLineEdit(manut);
    m_fPat->setObjectName(QStringLiteral("DBEdit4"));
    fieldrules::limitToColumn(m_fPat, db, QStringLiteral("vales"), QStringLiteral("Patrimonio"));
    m_fVencto = dateField(manut, "DBEdit8");
    m_fImpresso = dateField(manut, "DBEdit9");
    m_fPagto = dateField(manut, "DBEdit10");
    m_fTipo = new QComboBox(manut);
    m_fTipo->setObjectName(QStringLiteral("DBComboBox1"));
    m_fTipo->addItems({QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("I")});
    m_fRef = new QComboBox(manut);
    m_fRef->setObjectName(QStringLiteral("DBComboBox2"));
    m_fRef->addItems({QStringLiteral("Vale"), QStringLiteral("Venda")});
    addField(0, 0, QStringLiteral("Data"), m_fData);
    addField(0, 1, QStringLiteral("Hora"), m_fHora);
    addField(0, 2, QStringLiteral("Parcela"), m_fParcela);
    addField(0, 3, QStringLiteral("Nº  Termo"), m_fTermo);
    addField(1, 0, QStringLiteral("Qtdade"), m_fQtd);
    addField(1, 1, QStringLiteral("Valor"), m_fValor);
    addField(1, 2, QStringLiteral("Patrimônio"), m_fPat);
    addField(1, 3, QStringLiteral("Tipo"), m_fTipo);
    addField(2, 0, QStringLiteral("Data vencto"), m_fVencto);
    addField(2, 1, QStringLiteral("Data impressão"), m_fImpresso);
    addField(2, 2, QStringLiteral("Data pagto"), m_fPagto);
    addField(2, 3, QStringLiteral("Referente a"), m_fRef);
    ml->addLayout(fields);
    auto *del = new QPushButton(QStringLiteral("Excluir selecionado"), manut);
    del->setObjectName(QStringLiteral("sButton2"));
    auto *dl = new QHBoxLayout;
    dl->addStretch(1);
    dl->addWidget(del);
    ml->addLayout(dl);
    m_tabs->addTab(manut, QStringLiteral("Manutenção"));

    // ---- Registra vale
    auto *reg = new QWidget(m_tabs);
    auto *rl = new QVBoxLayout(reg);
    auto *kinds = new QHBoxLayout;
    const QString kindTexts[3] = {QStringLiteral("Ferramenta"), QStringLiteral("EPI"), QStringLiteral("Itens diversos")};
    for (int i = 0; i < 3; ++i) {
        m_kind[i] = new QRadioButton(kindTexts[i], reg);
        m_kind[i]->setObjectName(QStringLiteral("RadioKind%1").arg(i));
        kinds->addWidget(m_kind[i]);
    }
    // Radio buttons with the same parent exclude one another by default. The kinds and the
    // Vale/Venda pair both sit on reg, so without a group for each set, choosing "Venda" would
    // uncheck the kind.
    auto *kindGroup = new QButtonGroup(reg);
    for (QRadioButton *b : m_kind)
        kindGroup->addButton(b);
    // One kind must be checked from the start, since the code look-up depends on it. limpaEntrada
    // does not touch it, so the clerk's choice stays for the next voucher.
    m_kind[1]->setChecked(true);
    kinds->addStretch(1);
    rl->addLayout(kinds);
    auto *form = new QGridLayout;
    m_codigo = new QLineEdit(reg);
    m_codigo->setObjectName(QStringLiteral("Edit2"));
    fieldrules::limitToColumn(m_codigo, db, QStringLiteral("vales"), QStringLiteral("Item"));
    auto *pick = new QPushButton(QStringLiteral("..."), reg);
    pick->setObjectName(QStringLiteral("SpeedButton2"));
    grid::fitSmallButton(pick);
    m_nomeItem = new QLabel(reg);
    m_nomeItem->setObjectName(QStringLiteral("Label11"));
    m_pat = new QLineEdit(reg);
    m_pat->setObjectName(QStringLiteral("Edit3"));
    fieldrules::limitToColumn(m_pat, db, QStringLiteral("vales"), QStringLiteral("Patrimonio"));
    m_data = dateField(reg, "XDateEdit1");
    m_hora = returns::timeField(reg);
    m_hora->setObjectName(QStringLiteral("MaskEdit1"));
    m_parcela = new QLineEdit(reg);
    m_parcela->setObjectName(QStringLiteral("XNumEdit3"));
    m_parcela->setText(QStringLiteral("0"));
    m_termo = new QLineEdit(reg);
    m_termo->setObjectName(QStringLiteral("XNumEdit4"));
    m_termo->setText(QStringLiteral("0"));
    m_qtd = returns::numberField(reg);
    m_qtd->setObjectName(QStringLiteral("XNumEdit2"));
    m_valor = returns::numberField(reg);
    m_valor->setObjectName(QStringLiteral("XNumEdit1"));
    m_vencto = dateField(reg, "XDateEdit2");
    m_pagto = dateField(reg, "XDateEdit3");
    // r is the current form row; the last widget placed on a row advances it.
    int r = 0;
    form->addWidget(new QLabel(QStringLiteral("Código"), reg), r, 0);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_codigo);
    codeRow->addWidget(pick);
    codeRow->addWidget(m_nomeItem, 1);
    form->addLayout(codeRow, r++, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Patrimônio"), reg), r, 0);
    form->addWidget(m_pat, r++, 1);
    form->addWidget(new QLabel(QStringLiteral("Data"), reg), r, 0);
    form->addWidget(m_data, r, 1);
    form->addWidget(new QLabel(QStringLiteral("Hora"), reg), r, 2);
    form->addWidget(m_hora, r++, 3);
    form->addWidget(new QLabel(QStringLiteral("Parcela"), reg), r, 0);
    form->addWidget(m_parcela, r, 1);
    form->addWidget(new QLabel(QStringLiteral("Nº  Termo"), reg), r, 2);
    form->addWidget(m_termo, r++, 3);
    auto *hint = new QLabel(QStringLiteral("Utilize 0 para sem parcelamentos e 1 a  n para parcelados."), reg);
    hint->setObjectName(QStringLiteral("Label12"));
    form->addWidget(hint, r++, 0, 1, 4);
    form->addWidget(new QLabel(QStringLiteral("Qtdade"), reg), r, 0);
    form->addWidget(m_qtd, r, 1);
    form->addWidget(new QLabel(QStringLiteral("Valor"), reg), r, 2);
    form->addWidget(m_valor, r++, 3);
    form->addWidget(new QLabel(QStringLiteral("Data vencto"), reg), r, 0);
    form->addWidget(m_vencto, r, 1);
    form->addWidget(new QLabel(QStringLiteral("Data pagto"), reg), r, 2);
    form->addWidget(m_pagto, r++, 3);
    rl->addLayout(form);
    auto *refBox = new QHBoxLayout;
    refBox->addWidget(new QLabel(QStringLiteral("Referente a "), reg));
    m_refVale = new QRadioButton(QStringLiteral("Vale"), reg);
    m_refVale->setObjectName(QStringLiteral("RadioVale"));
    m_refVenda = new QRadioButton(QStringLiteral("Venda"), reg);
    m_refVenda->setObjectName(QStringLiteral("RadioVenda"));
    auto *refGroup = new QButtonGroup(reg);
    refGroup->addButton(m_refVale);
    refGroup->addButton(m_refVenda);
    m_refVale->setChecked(true);
    refBox->addWidget(m_refVale);
    refBox->addWidget(m_refVenda);
    refBox->addStretch(1);
    auto *regBtn = new QPushButton(QStringLiteral("Registra vale"), reg);
    regBtn->setObjectName(QStringLiteral("sButton1"));
    refBox->addWidget(regBtn);
    rl->addLayout(refBox);
    rl->addStretch(1);
    m_tabs->addTab(reg, QStringLiteral("Registra vale"));

    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton4"));
    bar->addWidget(fecha);
    main->addLayout(bar);
    resize(980, 600);

    // Edits of the bound fields go into the selected voucher.
    for (QLineEdit *e : {m_fData, m_fHora, m_fParcela, m_fTermo, m_fQtd, m_fValor, m_fPat, m_fVencto, m_fImpresso, m_fPagto})
        connect(e, &QLineEdit::textEdited, this, [this] {
            // textEdited is sent for the user's edits and not for setText, and with no voucher
            // selected there is nothing to mark.
            if (!m_carregando && m_atual >= 0)
                m_sujo = true;
        });
    // Unlike textEdited, currentIndexChanged is also sent when code sets the index, so here
    // m_carregando is what keeps mostraAtual from marking a voucher as edited.
    for (QComboBox *c : {m_fTipo, m_fRef})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_carregando && m_atual >= 0)
                m_sujo = true;
        });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                // carregaLista, and selecionaLinha after a refused save, move the current row
                // themselves under m_carregando; without this test they would enter selecionaLinha
                // again.
                if (!m_carregando)
                    selecionaLinha(cur.isValid() ? cur.row() : -1);
            });
    returns::onFocus(m_fPat, nullptr, [this] { saiPatrimonioManut(); });
    // Entering the code field clears the old item's name, and leaving it looks the code up again.
    returns::onFocus(m_codigo, [this] { m_nomeItem->clear(); }, [this] { saiCodigo(); });
    returns::onFocus(m_qtd, nullptr, [this] { saiQuantidade(); });
    connect(pick, &QPushButton::clicked, this, &LooseVoucherWindow::escolheItem);
    connect(regBtn, &QPushButton::clicked, this, &LooseVoucherWindow::registraVale);
    connect(del, &QPushButton::clicked, this, &LooseVoucherWindow::excluiSelecionado);
    // accept ends in done, so this button also saves a pending edit before the window closes.
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);

    limpaEntrada();
    carregaLista();
}

// The window opens on the list, whichever tab was in front when it was last shown.
void LooseVoucherWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    m_tabs->setCurrentIndex(0);
}

// accept, reject and the close button of the frame all pass through here. When the pending edit
// cannot be saved the dialog stays open, so that what was typed is not lost.
void LooseVoucherWindow::done(int r)
{
    if (!salvaPendente())
        return;
    QDialog::done(r);
}

QString LooseVoucherWindow::tipoEscolhido() const
{
    for (int i = 0; i < 3; ++i)
        if (m_kind[i]->isChecked())
            return QString(kindAt(i).letter);
    // Reached only if no kind is checked, which the exclusive group and the initial choice
    // prevent.
    return QStringLiteral("E");
}

// Instalment, term number, due date, payment date, kind and Vale/Venda keep their values from one
// voucher to the next. The value must be emptied, because saiQuantidade works it out only while it
// reads as 0.
void LooseVoucherWindow::limpaEntrada()
{
    m_codigo->clear();
    m_pat->clear();
    m_nomeItem->clear();
    m_valor->clear();
    m_qtd->clear();
    setDate(m_data, tav::today());
    m_hora->setText(tav::now().time().toString(QStringLiteral("hh:mm")));
}

// Reads the employee's vouchers again and selects the one with the given contador, or the first
// when it is not among them. This clears m_sujo, so an edit to be kept must be written before the
// call. Rows may change place between two loads, which is why callers pass a contador and not a
// row.
void LooseVoucherWindow::carregaLista(int contadorSelecionado)
{
    m_carregando = true;
    m_vales = m_book.doEmpregado(m_matricula).value_or(QList<Vale>());
    QVector<QVector<QVariant>> rows;
    int select = m_vales.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_vales.size(); ++i) {
        const Vale &v = m_vales.at(i);
        if (v.contador == contadorSelecionado)
            select = i;
        rows.append({v.data, v.nParcela, v.tipo, v.item, v.nomeItem, v.numeroDevol, number(v.vale), number(v.valorVale),
                     v.dtVencto, v.dataImpresso, v.dataPagto, v.tipoVV});
    }
    m_model->setRows(rows);
    // m_atual is set before the grid moves, and the move is made under m_carregando, so the fields
    // are filled once, by mostraAtual at the end.
    m_atual = select;
    m_sujo = false;
    if (select >= 0)
        m_grid->setCurrentIndex(m_model->index(select, 0));
    // Cleared before the call below, since mostraAtual sets and clears the same flag itself.
    m_carregando = false;
    mostraAtual();
}

// Copies the selected voucher into the fields. Without one, an empty Vale blanks them and they are
// disabled, so nothing can be typed that belongs to no voucher.
void LooseVoucherWindow::mostraAtual()
{
    m_carregando = true;
    const bool has = m_atual >= 0 && m_atual < m_vales.size();
    const Vale v = has ? m_vales.at(m_atual) : Vale();
    setDate(m_fData, v.data);
    m_fHora->setText(v.hora.isValid() ? v.hora.toString(QStringLiteral("hh:mm")) : QString());
    m_fParcela->setText(has ? QString::number(v.nParcela) : QString());
    m_fTermo->setText(has ? QString::number(v.numeroDevol) : QString());
    m_fQtd->setText(has ? number(v.vale) : QString());
    m_fValor->setText(has ? number(v.valorVale) : QString());
    m_fPat->setText(v.patrimonio);
    setDate(m_fVencto, v.dtVencto);
    setDate(m_fImpresso, v.dataImpresso);
    setDate(m_fPagto, v.dataPagto);
    // findText gives -1 for a text that is not in the box; max turns it into 0, so the first entry
    // is shown.
    m_fTipo->setCurrentIndex(std::max(0, m_fTipo->findText(v.tipo)));
    m_fRef->setCurrentIndex(std::max(0, m_fRef->findText(v.tipoVV)));
    // The list type is written out because line edits and combo boxes give the loop no common type
    // to deduce.
    for (QWidget *w : std::initializer_list<QWidget *>{m_fData, m_fHora, m_fParcela, m_fTermo, m_fQtd, m_fValor, m_fPat,
                                                       m_fVencto, m_fImpresso, m_fPagto, m_fTipo, m_fRef})
        w->setEnabled(has);
    m_carregando = false;
}

// Starts from the loaded voucher, so what has no field here, such as contador and item, is carried
// over unchanged. m_atual must be a valid index; both callers check it first.
Vale LooseVoucherWindow::valeDosCampos() const
{
    Vale v = m_vales.at(m_atual);
    v.data = dateOf(m_fData);
    v.hora = fmt::parseTime(m_fHora->text());
    v.nParcela = m_fParcela->text().trimmed().toInt();
    v.numeroDevol = m_fTermo->text().trimmed().toInt();
    v.vale = returns::numberOf(m_fQtd);
    v.valorVale = returns::numberOf(m_fValor);
    v.patrimonio = m_fPat->text().trimmed();
    v.dtVencto = dateOf(m_fVencto);
    v.dataImpresso = dateOf(m_fImpresso);
    v.dataPagto = dateOf(m_fPagto);
    v.tipo = m_fTipo->currentText();
    v.tipoVV = m_fRef->currentText();
    return v;
}

// True means that nothing is left pending: there was no edit, or it was written. False means the
// write failed and the clerk has been told; done and selecionaLinha then stay where they are.
bool LooseVoucherWindow::salvaPendente()
{
    if (!m_sujo || m_atual < 0 || m_atual >= m_vales.size())
        return true;
    const Vale v = valeDosCampos();
    const Gravacao g = m_book.atualiza(v);
    if (!g.ok) {
        // The edit stays pending with what was typed, so the clerk can correct it.
        errorWithDetail(QStringLiteral("Não foi possível gravar as alterações do vale."), g.erro, QStringLiteral("Erro"));
        return false;
    }
    // The copy in m_vales takes the saved values, so a later valeDosCampos starts from them. The
    // grid is not redrawn here; selecionaLinha reloads it after a save.
    m_sujo = false;
    m_vales[m_atual] = v;
    return true;
}

// Leaves one voucher for another, saving the edit on the way. For example, with row 0 edited and a
// click on row 2 holding contador 57, row 0 is written, the list is read again and 57 is selected
// wherever it now stands. Without an edit no reload is needed and only the fields change.
void LooseVoucherWindow::selecionaLinha(int row)
{
    if (row == m_atual)
        return;
    // Taken before the save, while row still refers to the list the clerk clicked on.
    const int target = row >= 0 && row < m_vales.size() ? m_vales.at(row).contador : 0;
    // salvaPendente clears m_sujo when it succeeds, so whether there was an edit has to be noted
    // first.
    const bool hadEdit = m_sujo;
    if (!salvaPendente()) {
        // Refused: stay on the edited voucher.
        m_carregando = true;
        // The grid has already moved to the new row; this moves it back so that the highlighted
        // row and the fields show the same voucher.
        m_grid->setCurrentIndex(m_model->index(m_atual, 0));
        m_carregando = false;
        return;
    }
    if (hadEdit) {
        // The list shows what was saved.
        carregaLista(target);
        return;
    }
    m_atual = row;
    mostraAtual();
}

// Looks up the remark of the asset typed, by kind, item and asset number, and stores it in the
// voucher. When one is found the whole voucher is written at once, other pending edits included,
// so m_sujo can be cleared. When none is found nothing is written and the edits stay pending.
void LooseVoucherWindow::saiPatrimonioManut()
{
    if (m_atual < 0 || m_atual >= m_vales.size())
        return;
    Vale v = valeDosCampos();
    const auto obs = m_book.observacaoDoPatrimonio(v.tipo, v.item, v.patrimonio);
    if (!obs)
        return;
    v.observPat = *obs;
    const Gravacao g = m_book.atualiza(v);
    if (!g.ok) {
        errorWithDetail(QStringLiteral("Não foi possível gravar as alterações do vale."), g.erro, QStringLiteral("Erro"));
        return;
    }
    m_sujo = false;
    m_vales[m_atual] = v;
}

// The question quotes the voucher as last loaded or saved, not what may have been typed in the
// fields since.
void LooseVoucherWindow::excluiSelecionado()
{
    if (m_atual < 0 || m_atual >= m_vales.size())
        return;
    const Vale v = m_vales.at(m_atual);
    if (!ask(QStringLiteral("Deseja realmente apagar este vale de ") + v.nomeItem + QStringLiteral(" no valor de ")
             + fmt::number(v.valorVale, 2) + QStringLiteral(" ?")))
        return;
    // An edit of a voucher about to be deleted is dropped, so no later step tries to save it.
    m_sujo = false;
    const Gravacao g = m_book.exclui(v.contador);
    if (!g.ok)
        errorWithDetail(QStringLiteral("Não foi possível apagar o vale."), g.erro, QStringLiteral("Erro"));
    // Runs after a failed delete too, so the list again shows what the database holds, with the
    // first voucher selected.
    carregaLista();
}

// Completes the code, checks it against the chosen kind, and shows the item's name. An unknown
// code empties the field after the warning, which keeps it from being registered by mistake.
void LooseVoucherWindow::saiCodigo()
{
    QString code = m_codigo->text().trimmed();
    if (code.isEmpty())
        return;
    // Shorter codes are padded on the left with zeros: "123" becomes "00000123". A code of eight
    // or more characters is left as typed.
    if (code.size() < 8)
        code = code.rightJustified(8, QLatin1Char('0'));
    m_codigo->setText(code);
    // The pointer is used without a test, which relies on tipoEscolhido returning a letter that
    // fromLetter knows.
    const ItemKind &k = *itemkind::fromLetter(tipoEscolhido());
    const auto item = m_look.item(k, code);
    if (!item) {
        warn(naoCadastrado(k));
        m_codigo->clear();
        m_nomeItem->clear();
        return;
    }
    m_nomeItem->setText(item->nome);
    // Kept for saiQuantidade, which multiplies it by the quantity.
    m_ultimoValor = item->ultimoValor;
}

// The picker hands its choice back through the session's CodigoItemAtual, so that is read after
// the picker returns; a blank code changes nothing on the form.
void LooseVoucherWindow::escolheItem()
{
    const ItemKind &k = *itemkind::fromLetter(tipoEscolhido());
    pickers::chooseItem(m_db, QString(k.letter), m_codigo->text().trimmed(), false, this);
    const QString code = session().CodigoItemAtual;
    if (code.trimmed().isEmpty())
        return;
    const auto item = m_look.item(k, code);
    if (!item) {
        warn(k.letter == QLatin1Char('F')   ? QStringLiteral("Código de ferramenta não encontrado")
             : k.letter == QLatin1Char('E') ? QStringLiteral("EPI não cadastrado!")
                                            : QStringLiteral("Código do item não encontrado"));
        return;
    }
    m_codigo->setText(item->codigo);
    m_nomeItem->setText(item->nome);
    // Setting the text does not send the focus event that normally starts the look-up, so it is
    // called here; it is what sets m_ultimoValor.
    saiCodigo();
}

// Proposes quantity times the item's last value, but only while the value field reads as 0, so an
// amount the clerk typed is kept. With 3 pieces and a last value of 12.5 the field gets 37.5.
void LooseVoucherWindow::saiQuantidade()
{
    if (returns::numberOf(m_valor) == 0)
        m_valor->setText(number(returns::numberOf(m_qtd) * m_ultimoValor));
}

// Checks the two whole-number fields before anything is written, then builds the voucher from the
// form and records it. After a failure the form keeps its contents for another try; it is emptied
// only once the voucher is stored.
void LooseVoucherWindow::registraVale()
{
    if (m_codigo->text().trimmed().isEmpty())
        return;
    bool okParcela = false, okTermo = false;
    const int parcela = wholeOf(m_parcela, &okParcela);
    const double termo = fmt::parseNumber(m_termo->text().trimmed().isEmpty() ? QStringLiteral("0") : m_termo->text(), &okTermo);
    if (!okParcela || !okTermo) {
        // When both fields are wrong, the instalment is the one named.
        error(QStringLiteral("'%1' não é um valor inteiro válido").arg(!okParcela ? m_parcela->text() : m_termo->text()),
              QStringLiteral("Erro"));
        return;
    }
    Vale v;
    v.matricula = m_matricula;
    // The term number is read as a decimal number and rounded to the nearest whole one, halves
    // away from zero: two and a half becomes 3.
    v.numeroDevol = int(std::lround(termo));
    // A blank date stays unset in the voucher, while one that was filled in but does not give a
    // valid date becomes today.
    if (!dateBlank(m_data)) {
        v.data = dateOf(m_data);
        if (!v.data.isValid())
            v.data = tav::today();
    }
    // The field holds hours and minutes, so seconds are added to fit the pattern: "8:05" is read
    // as "8:05:00". A blank or unreadable time becomes the current one.
    v.hora = QTime::fromString(m_hora->text().trimmed() + QStringLiteral(":00"), QStringLiteral("H:mm:ss"));
    if (!v.hora.isValid())
        v.hora = tav::now().time();
    if (!dateBlank(m_vencto))
        v.dtVencto = dateOf(m_vencto);
    if (!dateBlank(m_pagto))
        v.dataPagto = dateOf(m_pagto);
    v.vale = returns::numberOf(m_qtd);
    v.nParcela = parcela;
    v.valorVale = returns::numberOf(m_valor);
    v.tipoVV = m_refVenda->isChecked() ? QStringLiteral("Venda") : QStringLiteral("Vale");
    v.tipo = tipoEscolhido();
    v.item = m_codigo->text().trimmed();
    v.patrimonio = m_pat->text().trimmed();
    salvaPendente();
    int contador = 0;
    const Gravacao g = m_book.registra(v, &contador);
    if (!g.ok) {
        errorWithDetail(QStringLiteral("Não foi possível registrar o vale."), g.erro, QStringLiteral("Erro"));
        return;
    }
    // registra fills contador with the new voucher's number, which lets the reloaded list select
    // it.
    carregaLista(contador);
    limpaEntrada();
    m_codigo->setFocus();
}

} // namespace tav::vouchers
