/*
 * Builds the filter widgets that the custody report windows share and reads the chosen filters
 * back from them. The builders give each widget a Qt parent, which owns it, and hand the pointers
 * back for the window to place or keep. The readers return false to stop a report when an entry is
 * refused. The employee list also keeps the index last chosen beside its combo box, because the
 * text alone cannot tell two employees of one name apart.
 */
#include "reports/custody/CustodyFilters.h"

#include "platform/Prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tav::custody {

reporting::ReportWindowSpec desenho(const QString &nomeDesigner, const QString &titulo, const QString &faixa, int numero,
                                    reporting::FonteLogo logo, reporting::Exportacao exportacao,
                                    const QString &rotuloExporta, reporting::EmpresaPlanilha empresa)
{
    reporting::ReportWindowSpec s{.nomeDesigner = nomeDesigner, .titulo = titulo, .faixa = faixa, .numero = numero,
                                  .fonteLogo = logo, .exportacao = exportacao, .empresaPlanilha = empresa};
    // An empty label leaves the spec's own default button text in place instead of blanking it.
    if (!rotuloExporta.isEmpty())
        s.rotuloExporta = rotuloExporta;
    return s;
}

reporting::ReportWindowSpec desenhoPlanilha(const QString &nomeDesigner, const QString &titulo, const QString &faixa,
                                            int numero, reporting::FonteLogo logo, reporting::EmpresaPlanilha empresa)
{
    return desenho(nomeDesigner, titulo, faixa, numero, logo, reporting::Exportacao::Planilha,
                   QStringLiteral("Exporta Excel"), empresa);
}

// out needs room for one pointer per text, and marcado must be a valid index into textos, so
// textos may not be empty. Button i stands for option i, the index leOpcao later casts to the
// filter's type, so the order of the texts must follow that type's values.
QGroupBox *grupoOpcoes(const QString &nome, const QString &titulo, const QStringList &textos, QRadioButton **out,
                       QWidget *parent, int marcado, Qt::Orientation orientacao)
{
    auto *box = new QGroupBox(titulo, parent);
    box->setObjectName(nome);
    QBoxLayout *l = orientacao == Qt::Vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(box)) : new QHBoxLayout(box);
    auto *g = new QButtonGroup(box);
    for (int i = 0; i < textos.size(); ++i) {
        out[i] = new QRadioButton(textos.at(i), box);
        g->addButton(out[i], i);
        l->addWidget(out[i]);
    }
    out[marcado]->setChecked(true);
    return box;
}

QComboBox *listaEditavel(const QString &nome, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(nome);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// The grid must already belong to a widget, since its parentWidget() becomes the parent of the
// label and the list.
ListaEmpregados::ListaEmpregados(const QString &nome, QGridLayout *g, int linha, Lembra lembra, QObject *dono)
    : QObject(dono), m_lembra(lembra)
{
    QWidget *area = g->parentWidget();
    g->addWidget(new QLabel(QStringLiteral("Empregado"), area), linha, 1);
    m_combo = listaEditavel(nome, area);
    m_combo->installEventFilter(this);
    g->addWidget(m_combo, linha, 2, 1, 3);
    // activated comes only from a pick by the user, not from setCurrentIndex, which is why escolhe
    // sets m_indice itself.
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, [this](int i) { m_indice = i; });
}

void ListaEmpregados::carrega(QSqlDatabase db, EmployeeChoices::Texto texto)
{
    const bool ok = m_escolhas.carrega(db, texto);
    reporting::preencheLista(m_combo, EmployeeChoices::todos(), m_escolhas.textos(), ok);
}

bool ListaEmpregados::escolhe(const QString &matricula)
{
    // Entry 0 of the list is the "all" entry, so an employee's row is one past the position in
    // matriculas(): position 2 is row 3.
    const int k = int(m_escolhas.matriculas().indexOf(matricula));
    if (k < 0)
        return false;
    m_combo->setCurrentIndex(k + 1);
    m_indice = k + 1;
    return true;
}

bool ListaEmpregados::leMatricula(QString *matricula) const
{
    const QString texto = m_combo->currentText();
    // While the text is still the current entry's, its own index goes along; with rows 3 and 5 of
    // one name, having 5 current sends 5. Once the text differs, the remembered index goes
    // instead, and escolha settles the match from both.
    const int indice = texto == m_combo->itemText(m_combo->currentIndex()) ? m_combo->currentIndex() : m_indice;
    const EmployeeChoices::Escolha e = m_escolhas.escolha(texto, indice);
    // *matricula is left untouched when the text matches nobody.
    if (e.tipo == EmployeeChoices::Escolha::NaoEncontrado) {
        warn(QStringLiteral("Empregado não encontrado"));
        return false;
    }
    *matricula = e.matricula;
    return true;
}

// Only records the index; the event still goes on to the combo box, which would otherwise lose its
// focus and mouse handling.
bool ListaEmpregados::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_combo
        && (e->type() == QEvent::FocusOut || (m_lembra == Lembra::AoSairOuClicar && e->type() == QEvent::MouseButtonPress)))
        m_indice = m_combo->currentIndex();
    return QObject::eventFilter(o, e);
}

void colocaPeriodo(const QString &rotulo, QGridLayout *g, int linha, QCheckBox **marca, reporting::CampoData **de,
                   reporting::CampoData **ate)
{
    QWidget *area = g->parentWidget();
    *marca = new QCheckBox(rotulo, area);
    (*marca)->setObjectName(QStringLiteral("CheckBox1"));
    criaDatas(area, de, ate);
    (*de)->setEnabled(false);
    (*ate)->setEnabled(false);
    g->addWidget(*marca, linha, 1);
    g->addWidget(*de, linha, 2);
    g->addWidget(new QLabel(QStringLiteral("a"), area), linha, 3);
    g->addWidget(*ate, linha, 4);
    // The lambda copies the two pointers, because de and ate are the caller's out parameters and
    // may be gone when the box is toggled. With the box as context, the connection ends with it.
    QObject::connect(*marca, &QCheckBox::toggled, *marca, [d = *de, a = *ate](bool on) {
        d->setEnabled(on);
        a->setEnabled(on);
    });
}

bool lePeriodo(const QCheckBox *marca, reporting::CampoData *de, reporting::CampoData *ate, bool *porPeriodo,
               QDate *inicio, QDate *fim)
{
    *porPeriodo = marca->isChecked();
    // With the box unticked the dates are neither read nor written, so inicio and fim keep their
    // values. With it ticked, a refused first date stops the second from being read.
    return !*porPeriodo || (reporting::ReportWindow::leData(de, inicio) && reporting::ReportWindow::leData(ate, fim));
}

void criaDatas(QWidget *parent, reporting::CampoData **de, reporting::CampoData **ate, const QString &nomeDe,
               const QString &nomeAte)
{
    *de = new reporting::CampoData(reporting::CampoData::Mascara, parent);
    (*de)->setObjectName(nomeDe);
    *ate = new reporting::CampoData(reporting::CampoData::Mascara, parent);
    (*ate)->setObjectName(nomeAte);
}

// Connects no signal: unticking the box does not by itself enable the dates.
void datasComTodas(const QString &rotulo, const QString &nomeDe, const QString &nomeAte, QWidget *parent,
                   QCheckBox **todas, reporting::CampoData **de, reporting::CampoData **ate)
{
    criaDatas(parent, de, ate, nomeDe, nomeAte);
    *todas = new QCheckBox(rotulo, parent);
    (*todas)->setObjectName(QStringLiteral("CheckBox1"));
    (*todas)->setChecked(true);
    (*de)->setEnabled(false);
    (*ate)->setEnabled(false);
}

bool datasValidas(reporting::CampoData *de, reporting::CampoData *ate, bool *avisando)
{
    // The message and setFocus below can move the focus and bring a focus handler back here. That
    // inner call stops with false and shows no second message.
    if (*avisando)
        return false;
    for (reporting::CampoData *d : {de, ate}) {
        const fieldrules::DateRead r = d->leitura();
        if (!r.ok) {
            *avisando = true;
            warn(r.message);
            d->setFocus();
            *avisando = false;
            return false;
        }
    }
    return true;
}

// The dialog must not have a layout yet; the new one belongs to it, and the window adds its rows
// below the banner.
QVBoxLayout *faixaDaJanela(QDialog *w, const QString &objeto, const QString &titulo, const QString &faixa, QFont *bold)
{
    w->setObjectName(objeto);
    w->setWindowTitle(titulo);
    w->setModal(true);
    auto *layout = new QVBoxLayout(w);
    auto *f = new QLabel(faixa, w);
    QFont big = f->font();
    big.setBold(true);
    if (bold)
        *bold = big;
    // bold was copied before this step, so the caller gets the normal size: at 10 points the
    // banner becomes 13 and *bold stays 10.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    f->setFont(big);
    f->setAlignment(Qt::AlignCenter);
    f->setFrameShape(QFrame::StyledPanel);
    f->setMargin(6);
    layout->addWidget(f);
    return layout;
}

} // namespace tav::custody
