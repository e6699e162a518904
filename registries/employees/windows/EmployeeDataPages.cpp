// The employee registry's record pages: "Dados profissionais" (with the photo column),
// "Dados cadastrais", "Dados de endereçamento", "Documentação", "Medidas", "Outras
// informações" and "Histórico funcional", and the e-mail button of the address page.
#include "registries/employees/windows/EmployeeRegistryWindow.h"

#include "registries/organisation/MailLink.h"
#include "registries/widgets/BoundFields.h"
#include "registries/widgets/CodeBarcodeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tav {

using fields::decimalKeys;
using fields::widgetText;

namespace {

// The sorted lists of "Outras informações", as the users know them.
const QStringList &escolaridades()
{
    // list() uses each text both as the caption and as the item's data, so the uneven spaces and
    // abbreviations are part of the value. Tidying one up would make it a different value from the
    // one already in the records.
    static const QStringList l{QStringLiteral("1º grau completo"),   QStringLiteral("1º grau incompl"),
                               QStringLiteral("2º grau completo"),   QStringLiteral("2º grau incompl"),
                               QStringLiteral("4a.série 1º  compl"), QStringLiteral("4a.série 1º incomp"),
                               QStringLiteral("Analfabeto"),         QStringLiteral("Superior compl"),
                               QStringLiteral("Superior incompl")};
    return l;
}
const QStringList &estadosCivis()
{
    // The trailing space in "Divorc. " belongs to the value for the same reason.
    static const QStringList l{QStringLiteral("Casado (a)"), QStringLiteral("Divorc. "), QStringLiteral("Solteiro (a)"),
                               QStringLiteral("União estável"), QStringLiteral("Viúvo (a)")};
    return l;
}
const QStringList &gruposSangue()
{
    static const QStringList l{QStringLiteral("A-"),  QStringLiteral("A+"), QStringLiteral("AB-"), QStringLiteral("AB+"),
                               QStringLiteral("B-"),  QStringLiteral("B+"), QStringLiteral("O-"),  QStringLiteral("O+")};
    return l;
}

} // namespace

// Builds the tabs in the order they appear. The small functions below create a control, tie it to
// its column with bind() and put it into the page's grid. Controls made without bind() are entered
// in m_controls by hand under their object name, which is how control() is expected to find them
// later.
void EmployeeRegistryWindow::buildRecordPages()
{
    // One grid of label/control pairs per page, three pairs a row.
    struct Page {
        QWidget *widget;
        QGridLayout *grid;
        // The next free cell. col counts grid columns, not pairs, so it runs 0, 2, 4 and reaches 6
        // when the row is full. The functions below take Page by reference because they move this
        // position.
        int row = 0, col = 0;
    };
    auto newPage = [this](const QString &title) {
        auto *w = new QWidget;
        auto *outer = new QVBoxLayout(w);
        auto *g = new QGridLayout;
        outer->addLayout(g);
        // The stretch under the grid takes the spare height and keeps the rows together at the top
        // of the page.
        outer->addStretch();
        m_pages->addTab(w, title);
        return Page{w, g};
    };
    auto place = [this](Page &p, const QString &label, QWidget *w, const QString &labelName = {}) {
        // The row changes just before a control is placed, not after the third pair. After three
        // pairs row still names the full row, and the fourth pair moves to the next one.
        if (p.col >= 6) {
            ++p.row;
            p.col = 0;
        }
        auto *l = new QLabel(label, p.widget);
        // Only captions that must be found again get a name, such as LblTelefone and LblCPF.
        if (!labelName.isEmpty()) {
            l->setObjectName(labelName);
            m_controls.insert(labelName, l);
        }
        p.grid->addWidget(l, p.row, p.col, Qt::AlignRight | Qt::AlignVCenter);
        p.grid->addWidget(w, p.row, p.col + 1);
        p.col += 2;
        // The name kept for the control is trimmed, so "CPF nº " is shown with its space but
        // recorded without it.
        fields::setLabel(w, label.trimmed());
    };
    auto edit = [&](Page &p, const QString &column, const QString &label) {
        auto *e = new QLineEdit(p.widget);
        bind(column, e);
        place(p, label, e);
        return e;
    };
    // A date is an ordinary line edit limited to 10 characters, the length of dd/mm/aaaa. Nothing
    // here checks the text; the "date" property only marks the edit as one that holds a date.
    auto date = [&](Page &p, const QString &column, const QString &label) {
        auto *e = edit(p, column, label);
        e->setMaxLength(10);
        e->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
        e->setProperty("date", true);
        return e;
    };
    auto check = [&](Page &p, const QString &column, const QString &text) {
        auto *b = new QCheckBox(text, p.widget);
        bind(column, b);
        // A check box has a row to itself. If the current row is partly filled it starts a new
        // one, and afterwards it leaves the position at the start of the row below, so place() can
        // follow without further care.
        if (p.col > 0) {
            ++p.row;
            p.col = 0;
        }
        p.grid->addWidget(b, p.row, 1, 1, 5);
        ++p.row;
        return b;
    };
    auto list = [&](Page &p, const QString &column, const QString &label, const QStringList &items) {
        auto *c = new QComboBox(p.widget);
        // The empty first entry lets the user leave the field without a choice or go back to none.
        c->addItem(QString(), QString());
        for (const QString &i : items)
            c->addItem(i, i);
        bind(column, c);
        place(p, label, c);
        return c;
    };
    // Unlike list(), this adds no items: the combo is still empty when the page is built. The
    // button beside it receives its object name and the name of the registry window it stands for.
    auto lookup = [&](Page &p, const QString &column, const QString &label, const QString &button, const QString &registry) {
        auto *c = new QComboBox(p.widget);
        // Room for a sector or position name as a store writes them, under every skin.
        c->setMinimumWidth(185);
        bind(column, c);
        place(p, label, withButton(c, button, registry, QStringLiteral("Cadastro")));
        return c;
    };

    // "Dados profissionais".
    {
        Page p = newPage(QStringLiteral("Dados profissionais"));
        auto *number = new QLineEdit(p.widget);
        QFont bold = number->font();
        bold.setBold(true);
        number->setFont(bold);
        bind(QStringLiteral("Matricula"), number);
        auto *nbox = withButton(number, QStringLiteral("BtnTrocaMatricula"), {}, QStringLiteral("Altera a matrícula"));
        // The button is looked up by the name just given to withButton(), and the result is used
        // without a test, so both names have to stay the same.
        auto *t = qobject_cast<QPushButton *>(control(QStringLiteral("BtnTrocaMatricula")));
        t->setText(QStringLiteral("T"));
        connect(t, &QPushButton::clicked, this, [this] { openNumberChange(); });
        place(p, QStringLiteral("Matrícula"), nbox);
        number->installEventFilter(this);
        // editingFinished comes when the edit loses the focus or Enter is pressed, so the number
        // rule runs once per entry and not at each key.
        connect(number, &QLineEdit::editingFinished, this, [this] { numberLeft(); });
        // The barcode is created here with the number but gets its place further down, under the
        // photo buttons.
        m_barcode = new CodeBarcodeView(p.widget, barcode::Symbology::Code128C);
        m_barcode->setObjectName(QStringLiteral("BarcodeMatricula"));
        m_barcode->setFixedWidth(150); // the photo's column, so the page fits the main window under every skin
        m_controls.insert(m_barcode->objectName(), m_barcode);
        edit(p, QStringLiteral("Nome"), QStringLiteral("Nome"));
        // Marks the row as full although only two pairs are in it, so Setor starts the next row
        // and the number and name stand alone in the first.
        p.col = 6;
        lookup(p, QStringLiteral("Setor"), QStringLiteral("Setor"), QStringLiteral("BtnSetor"), QStringLiteral("TFrmSetor"));
        lookup(p, QStringLiteral("Cargo"), QStringLiteral("Cargo"), QStringLiteral("BtnCargo"), QStringLiteral("TFrmCargos"));
        auto *cbo = new QLineEdit(p.widget);
        cbo->setReadOnly(true);
        bind(QStringLiteral("CBO"), cbo, false);
        place(p, QStringLiteral("CBO"), cbo);
        lookup(p, QStringLiteral("Encarregado"), QStringLiteral("Encarregado"), QStringLiteral("BtnEncarregado"),
               QStringLiteral("TFrmEncarregados"));
        lookup(p, QStringLiteral("Supervisores"), QStringLiteral("Supervisor"), QStringLiteral("BtnSupervisor"),
               QStringLiteral("TForm7"));
        // The caption and the column differ here: what the users call Gerência is kept in the
        // column Turma.
        lookup(p, QStringLiteral("Turma"), QStringLiteral("Gerência"), QStringLiteral("BtnGerencia"), QStringLiteral("TForm98"));
        lookup(p, QStringLiteral("Contrato"), QStringLiteral("Contrato"), QStringLiteral("BtnContrato"), QStringLiteral("TForm62"));
        lookup(p, QStringLiteral("Turno"), QStringLiteral("Turno"), QStringLiteral("BtnTurno"), QStringLiteral("TForm87"));
        // No registry name is passed because this button opens no window; it unbinds the kit
        // through unbindKit().
        auto *kit = lookup(p, QStringLiteral("kitvincula"), QStringLiteral("Kit utilizado"), QStringLiteral("BtnDesvinculaKit"), {});
        auto *unbind = qobject_cast<QPushButton *>(control(QStringLiteral("BtnDesvinculaKit")));
        unbind->setText(QStringLiteral("X"));
        unbind->setToolTip(QStringLiteral("Desvincula o kit"));
        connect(unbind, &QPushButton::clicked, this, [this] { unbindKit(); });
        // activated is sent only for a choice made by the user, so filling the combo from a record
        // does not set this off. The fields go into the dataset first so that verKit() runs with
        // the new kit already there.
        connect(kit, &QComboBox::activated, this, [this] {
            writeFieldsToDataset();
            verKit();
        });
        date(p, QStringLiteral("Dt_Admissao"), QStringLiteral("Dt Admissão"));
        date(p, QStringLiteral("Dt_Demissao"), QStringLiteral("Dt demissão"));
        check(p, QStringLiteral("somentekit"), QStringLiteral("Entrega restrita ao kit?"));
        check(p, QStringLiteral("Inativo"), QStringLiteral("Inativo devido a licença médica ou outrro afastamento do trabalho"));

        m_companyBox = new QGroupBox(QStringLiteral("Empresa em que o empregado é registrado"), p.widget);
        m_companyBox->setObjectName(QStringLiteral("GbEmpresa"));
        auto *cb = new QVBoxLayout(m_companyBox);
        auto *company = new QComboBox(m_companyBox);
        bind(QStringLiteral("Empresa"), company);
        cb->addWidget(company);
        // The second check box above left the position at row 7, so the box lands in row 8 and
        // spans the six columns of the pairs.
        p.grid->addWidget(m_companyBox, ++p.row, 0, 1, 6);

        // The photo at the right.
        auto *photoBox = new QVBoxLayout;
        m_photo = new QLabel(p.widget);
        m_photo->setObjectName(QStringLiteral("FotoImagem"));
        m_photo->setFixedSize(120, 140);
        m_photo->setFrameShape(QFrame::Box);
        m_photo->setAlignment(Qt::AlignCenter);
        // The picture is stretched to the fixed 120 by 140 label without regard to its
        // proportions, which is why the button's hint asks for 3x4 images.
        m_photo->setScaledContents(true);
        m_controls.insert(m_photo->objectName(), m_photo);
        photoBox->addWidget(m_photo);
        auto *take = new QPushButton(QStringLiteral("Foto"), p.widget);
        take->setObjectName(QStringLiteral("BtnFoto"));
        take->setToolTip(QStringLiteral("Utilize imagens na proporção de 3x4 em baixa resolução com tamanho até 30 kb."));
        // The window name travels as a property of the button, while the click itself goes to
        // takePhoto().
        take->setProperty("registry", QStringLiteral("TForm117"));
        connect(take, &QPushButton::clicked, this, [this] { takePhoto(); });
        m_controls.insert(take->objectName(), take);
        m_locked << take;
        photoBox->addWidget(take);
        auto *remove = new QPushButton(QStringLiteral("Remove foto"), p.widget);
        remove->setObjectName(QStringLiteral("BtnRemoveFoto"));
        connect(remove, &QPushButton::clicked, this, [this] { clearPhoto(); });
        m_controls.insert(remove->objectName(), remove);
        m_locked << remove;
        photoBox->addWidget(remove);
        photoBox->addWidget(m_barcode);
        photoBox->addStretch();
        // Column 7 lies to the right of the pairs, which use columns 0 to 5. The span of 8 rows
        // covers rows 0 to 7, so the photo column ends just above the company box.
        p.grid->addLayout(photoBox, 0, 7, 8, 1);
    }
    // "Dados cadastrais".
    {
        Page p = newPage(QStringLiteral("Dados cadastrais"));
        check(p, QStringLiteral("Autorizador"), QStringLiteral("É autorizador (liberar entregas) ?"));
        // The signature code is a secret: never read back into the edit, stored hashed.
        m_signature = new QLineEdit(p.widget);
        m_signature->setObjectName(QStringLiteral("AssinaturaDigital"));
        m_signature->setEchoMode(QLineEdit::Password);
        m_signature->setMaxLength(40);
        // Registered by hand because bind() is left out on purpose: binding would tie the edit to
        // a column and show its content.
        m_controls.insert(m_signature->objectName(), m_signature);
        m_signature->installEventFilter(this);
        place(p, QStringLiteral("Assinatura digital"), m_signature);
    }
    // "Dados de endereçamento".
    {
        Page p = newPage(QStringLiteral("Dados de endereçamento"));
        edit(p, QStringLiteral("Endereco"), QStringLiteral("Endereço"));
        edit(p, QStringLiteral("NumCasa"), QStringLiteral("Número"))->setProperty("integer", true);
        edit(p, QStringLiteral("Bairro"), QStringLiteral("Bairro"));
        edit(p, QStringLiteral("Cidade"), QStringLiteral("Cidade"));
        auto *uf = edit(p, QStringLiteral("Estado"), QStringLiteral("UF"));
        // textEdited is sent for typing but not for setText(), so the correction does not call
        // itself. The comparison avoids needless calls to setText(), which would move the cursor
        // to the end of the text.
        connect(uf, &QLineEdit::textEdited, uf, [uf](const QString &t) {
            if (t != t.toUpper())
                uf->setText(t.toUpper());
        });
        edit(p, QStringLiteral("Cep"), QStringLiteral("Cep"));
        // Built step by step instead of with edit(), since edit() has no way to name the caption.
        auto *phone = new QLineEdit(p.widget);
        bind(QStringLiteral("Telefone"), phone);
        place(p, QStringLiteral("Telefone"), phone, QStringLiteral("LblTelefone"));
        edit(p, QStringLiteral("Celular"), QStringLiteral("Celular"));
        list(p, QStringLiteral("TipoTelefone"), QStringLiteral("Tipo"),
             {QStringLiteral("PRÓPRIO"), QStringLiteral("ALUGADO"), QStringLiteral("CEDIDO")});
        auto *mail = new QLineEdit(p.widget);
        bind(QStringLiteral("Email"), mail);
        auto *mbox = withButton(mail, QStringLiteral("BtnEmail"), {}, QStringLiteral("Envia e-mail"));
        // The mail button must not stay among the m_locked controls, where the photo buttons are:
        // sendMail() only reads the address and changes nothing in the record.
        m_locked.removeAll(control(QStringLiteral("BtnEmail")));
        connect(qobject_cast<QPushButton *>(control(QStringLiteral("BtnEmail"))), &QPushButton::clicked, this,
                [this] { sendMail(); });
        place(p, QStringLiteral("E-mail"), mbox);
        date(p, QStringLiteral("DataUEmail"), QStringLiteral("Dt Últ e-mail enviado"));
        auto *alerts = new QGroupBox(QStringLiteral("Envia e-mail alerta para:"), p.widget);
        auto *ah = new QHBoxLayout(alerts);
        // These boxes are bound directly instead of through check(), which would give each one its
        // own grid row. All four share one line inside the group.
        for (const auto &[column, text] : {std::pair{QStringLiteral("EnviaEmail"), QStringLiteral("Empregado")},
                                           std::pair{QStringLiteral("egerente"), QStringLiteral("Gerente")},
                                           std::pair{QStringLiteral("esupervisor"), QStringLiteral("Supervisor")},
                                           std::pair{QStringLiteral("eencarregado"), QStringLiteral("Encarregado")}}) {
            auto *b = new QCheckBox(text, alerts);
            bind(column, b);
            ah->addWidget(b);
        }
        // The e-mail pair and its date leave row 3 partly filled. Raising the row first puts the
        // group in row 4, across all six columns, instead of over them.
        p.grid->addWidget(alerts, ++p.row, 0, 1, 6);
    }
    // "Documentação".
    {
        Page p = newPage(QStringLiteral("Documentação"));
        edit(p, QStringLiteral("RG"), QStringLiteral("RG"));
        edit(p, QStringLiteral("ExpRG"), QStringLiteral("Expedidor"));
        date(p, QStringLiteral("DtEmitRG"), QStringLiteral("Dt Expedição"));
        // Made by hand like the telephone, so that its caption can be found as LblCPF.
        auto *cpf = new QLineEdit(p.widget);
        bind(QStringLiteral("CPF"), cpf);
        place(p, QStringLiteral("CPF nº "), cpf, QStringLiteral("LblCPF"));
        edit(p, QStringLiteral("CartTrabalho"), QStringLiteral("Carteira de trabalho"));
        edit(p, QStringLiteral("SerieTrabalho"), QStringLiteral("Série"));
        edit(p, QStringLiteral("PIS"), QStringLiteral("PIS"));
        edit(p, QStringLiteral("Pai"), QStringLiteral("Pai"));
        edit(p, QStringLiteral("Mae"), QStringLiteral("Mãe"));
    }
    // "Medidas".
    {
        Page p = newPage(QStringLiteral("Medidas"));
        edit(p, QStringLiteral("NCalca"), QStringLiteral("Calça"));
        edit(p, QStringLiteral("NCamisa"), QStringLiteral("Camisa"));
        edit(p, QStringLiteral("NBota"), QStringLiteral("Calçado"));
        edit(p, QStringLiteral("GuardaPO"), QStringLiteral("Guarda Pó/Jaleco"));
        edit(p, QStringLiteral("Macacao"), QStringLiteral("Macacão"));
        decimalKeys(edit(p, QStringLiteral("Altura"), QStringLiteral("Altura (m)")));
        decimalKeys(edit(p, QStringLiteral("Peso"), QStringLiteral("Peso (Kg)")));
        check(p, QStringLiteral("Acuidade"), QStringLiteral("Usa óculos para correção visual"));
    }
    // "Outras informações".
    {
        Page p = newPage(QStringLiteral("Outras informações"));
        check(p, QStringLiteral("PossuiDef"), QStringLiteral("Possui deficiência?"));
        edit(p, QStringLiteral("DescreDef"), QStringLiteral("Qual deficiência ?"));
        list(p, QStringLiteral("Escolaridade"), QStringLiteral("Escolaridade"), escolaridades());
        list(p, QStringLiteral("EstadoCivil"), QStringLiteral("Estado civil"), estadosCivis());
        list(p, QStringLiteral("GrupoSangue"), QStringLiteral("Grupo sanguíneo"), gruposSangue());
        date(p, QStringLiteral("DtNascimento"), QStringLiteral("Dt nascimento"));
        edit(p, QStringLiteral("Observacao"), QStringLiteral("Observação"));
        auto *acc = new QLabel(QStringLiteral("Em caso de acidente avisar para..."), p.widget);
        // The line above the accident contacts takes a whole row. Observação ends row 2, so the
        // text goes into row 3.
        p.grid->addWidget(acc, ++p.row, 0, 1, 6);
        ++p.row;
        // Both steps are needed: the row moves to 4 and the column returns to 0. With col still at
        // 6, place() would wrap once more and start the contacts in row 5, leaving row 4 empty.
        p.col = 0;
        edit(p, QStringLiteral("ContatoAci"), QStringLiteral("Contato"));
        edit(p, QStringLiteral("TelefoneAci"), QStringLiteral("Telefone"));
        edit(p, QStringLiteral("CelularAci"), QStringLiteral("Celular"));
        edit(p, QStringLiteral("Hora_Entrada"), QStringLiteral("Hora entrada"));
        edit(p, QStringLiteral("Hora_Saida"), QStringLiteral("Hora saída"));
        edit(p, QStringLiteral("Chapeira"), QStringLiteral("Chapeira (registro do ponto)"));
        decimalKeys(edit(p, QStringLiteral("Salario"), QStringLiteral("Salário")));
    }
    // "Histórico funcional".
    {
        // This page does without newPage(): the memo is meant to fill the whole tab, and the
        // stretch under the grid would take part of its height.
        auto *w = new QWidget;
        auto *v = new QVBoxLayout(w);
        auto *memo = new QPlainTextEdit(w);
        bind(QStringLiteral("Historico"), memo);
        v->addWidget(memo);
        m_pages->addTab(w, QStringLiteral("Histórico funcional"));
    }
}

void EmployeeRegistryWindow::sendMail()
{
    // The address is read from the edit and not from the dataset, so one that was typed but not
    // yet saved is used as it stands.
    const QString address = widgetText(control(QStringLiteral("Email"))).trimmed();
    // A blank address ends the click without a message. The date of the last e-mail is not touched
    // here in either case.
    if (address.isEmpty())
        return;
    org::openMail(address);
}

} // namespace tav
