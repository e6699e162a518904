/*
 * Builds the filter panel and turns its choices into a printed report or an exported table of
 * deliveries against losses. When the item field finds a code, validaItem reads the item again
 * into m_itemValidado, which supplies the unit value and useful life. Printing and exporting both
 * go through calcula, which checks the filters, asks DeliveryResults for the rows and stores them
 * in m_tabelas under the current mode; the caller then reads the same slot. The order of the mode
 * radios must equal the values of DeliveryResults::Modo, since both index the tables.
 */
#include "reports/custody/history/DeliveryResultsWindow.h"

#include "data/Db.h"
#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "platform/report/Format.h"
#include "reports/custody/CustodyFilters.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav::custody {
// Checking a mode radio runs escolheModo, which writes to the item and date fields, so those are
// created before the radios are connected.
DeliveryResultsWindow::DeliveryResultsWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, desenho(QStringLiteral("TForm153"), QStringLiteral("Resultado de Entregas x Irrecuperáveis"),
                              QString(), 153, reporting::FonteLogo::Empresa, reporting::Exportacao::Dataset,
                              QStringLiteral("Exporta Excel")), parent)
{
    auto *g = new QGridLayout(areaFiltros());
    auto *tipos = new QGroupBox(QStringLiteral("Tipo"), areaFiltros());
    auto *lt = new QHBoxLayout(tipos);
    const char *const nomes[] = {"EPI", "Ferramenta", "Itens diversos"};
    auto *grupo = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_tipos[i] = new QRadioButton(QString::fromLatin1(nomes[i]), tipos);
        grupo->addButton(m_tipos[i], i);
        lt->addWidget(m_tipos[i]);
    }
    m_tipos[0]->setChecked(true);
    g->addWidget(tipos, 0, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Código"), areaFiltros()), 1, 0);
    // The field gets a function, not a fixed kind, so a call made after the user changes the kind
    // radio returns the newly chosen catalogue.
    m_item = new reporting::CampoItem(db, [this]() -> const ItemKind & { return kind(); }, areaFiltros());
    m_item->edit()->setMaxLength(8);
    m_item->setSemItem({QStringLiteral("Todos")});
    g->addWidget(m_item->edit(), 1, 1);
    g->addWidget(m_item->botaoPesquisa(), 1, 2);
    g->addWidget(m_item->nome(), 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Período"), areaFiltros()), 2, 0);
    auto *periodo = new QHBoxLayout;
    m_de = new reporting::CampoData(reporting::CampoData::Mascara, areaFiltros());
    m_de->setObjectName(QStringLiteral("DateEdit1"));
    m_ate = new reporting::CampoData(reporting::CampoData::Mascara, areaFiltros());
    m_ate->setObjectName(QStringLiteral("DateEdit2"));
    periodo->addWidget(m_de);
    periodo->addWidget(new QLabel(QStringLiteral("a"), areaFiltros()));
    periodo->addWidget(m_ate);
    periodo->addStretch(1);
    g->addLayout(periodo, 2, 1, 1, 3);
    auto *selecao = new QGroupBox(QStringLiteral("Seleção"), areaFiltros());
    auto *ls = new QVBoxLayout(selecao);
    const char *const modos[] = {"Análitico de um item", "Sintético (todos os itens)", "Analítico de um item (período)"};
    for (int i = 0; i < 3; ++i) {
        // These labels carry accents and need fromUtf8; the kind names above are plain ASCII, so
        // fromLatin1 is enough there.
        m_modos[i] = new QRadioButton(QString::fromUtf8(modos[i]), selecao);
        ls->addWidget(m_modos[i]);
        connect(m_modos[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                escolheModo(i);
        });
    }
    g->addWidget(selecao, 3, 0, 1, 4);
    // Spare width goes to the item's name in column 3, spare height to the empty row 4.
    g->setColumnStretch(3, 1);
    g->setRowStretch(4, 1);

    // An unregistered code also drops the validated item, so the earlier item's value and useful
    // life do not linger.
    m_item->setReacao([this](const reporting::ItemLookup &r) {
        if (r.result == reporting::ItemLookup::NaoCadastrado) {
            m_item->edit()->clear();
            m_item->nome()->clear();
            m_itemValidado = {};
        } else if (r.result == reporting::ItemLookup::Encontrado) {
            validaItem();
        }
    });
    // Each table starts with its mode's fields, so a print stopped by a message before the first
    // computation still has columns.
    for (int i = 0; i < 3; ++i)
        m_tabelas[i] = DeliveryResults::vazia(DeliveryResults::Modo(i));
    // Comes last because the toggle calls escolheModo, which sets the first enabled state of the
    // fields.
    m_modos[DeliveryResults::Periodo]->setChecked(true);
    m_item->edit()->setFocus();
}

const ItemKind &DeliveryResultsWindow::kind() const
{
    // EPI is the fallback, so a kind is returned even if no radio is checked.
    return m_tipos[1]->isChecked() ? itemkind::tools() : m_tipos[2]->isChecked() ? itemkind::miscellaneous() : itemkind::epis();
}

DeliveryResults::Modo DeliveryResultsWindow::modoAtual() const
{
    for (int i = 0; i < 3; ++i)
        if (m_modos[i]->isChecked())
            return DeliveryResults::Modo(i);
    return DeliveryResults::Periodo;
}

// The code is rewritten on each mode change: moving from one single-item mode to the other also
// empties it.
void DeliveryResultsWindow::escolheModo(int m)
{
    const bool sintese = m == DeliveryResults::Sintese;
    m_item->edit()->setText(sintese ? QStringLiteral("Todos") : QString());
    m_item->nome()->setText(sintese ? QStringLiteral("Todos os itens") : QString());
    m_item->edit()->setEnabled(!sintese);
    m_item->botaoPesquisa()->setEnabled(!sintese);
    m_de->setEnabled(m == DeliveryResults::Periodo);
    m_ate->setEnabled(m == DeliveryResults::Periodo);
}

// Reads into a local item first, so a database error or an unknown code leaves m_itemValidado as
// it was.
void DeliveryResultsWindow::validaItem()
{
    session().TipoItemAtual = QString(kind().letter);
    bool found = false;
    QSqlError e;
    ItemResultado it;
    if (!DeliveryResults::item(db(), kind(), m_item->edit()->text(), &it, &found, &e)) {
        error(db::errorText(e));
        return;
    }
    if (found)
        m_itemValidado = it;
}

// False means that DeliveryResults failed. A missing filter gives a message and true, so the
// caller goes on with the table already held.
bool DeliveryResultsWindow::calcula(reporting::ReportBuild &build)
{
    const DeliveryResults::Modo m = modoAtual();
    const QString texto = m_item->edit()->text();
    // Over a period the dates are said before the item.
    if (m == DeliveryResults::Periodo && (m_de->vazio() || m_ate->vazio())) {
        avisoAposMontagem(QStringLiteral("Período inválido!"));
        return true;
    }
    if (m != DeliveryResults::Sintese && texto.trimmed().isEmpty()) {
        avisoAposMontagem(QStringLiteral("Informe o item!"));
        return true;
    }
    session().TipoItemAtual = QString(kind().letter);
    reporting::Linhas t;
    bool ok = false;
    if (m == DeliveryResults::UmItem) {
        ok = DeliveryResults::porItem(build, kind(), m_itemValidado, &t);
    } else if (m == DeliveryResults::Sintese) {
        ok = DeliveryResults::sintese(build, kind(), &t);
    } else {
        const fieldrules::DateRead de = m_de->leitura(), ate = m_ate->leitura();
        // If both dates are unreadable, only the message of the first is shown.
        if (!de.ok || !ate.ok) {
            avisoAposMontagem(!de.ok ? de.message : ate.message);
            return true;
        }
        ok = DeliveryResults::porPeriodo(build, kind(), m_itemValidado, de.date, ate.date, &t);
    }
    // The slot is replaced only on success; a failed read keeps the previous rows.
    if (ok)
        m_tabelas[m] = std::move(t);
    return ok;
}

bool DeliveryResultsWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    if (!calcula(build))
        return false;
    const DeliveryResults::Modo m = modoAtual();
    QStringList cabecalho;
    if (m != DeliveryResults::Sintese) {
        cabecalho << QStringLiteral("ITEM: ") + m_item->edit()->text() + QLatin1Char(' ') + m_itemValidado.nome
                  << QStringLiteral("VALOR: R$ ") + report::formatMoney(m_itemValidado.valor)
                  << QStringLiteral("VIDA ÚTIL: ") + QString::number(m_itemValidado.vidaUtil);
        if (m == DeliveryResults::Periodo)
            cabecalho << QStringLiteral("Período: ") + m_de->texto() + QStringLiteral(" a ") + m_ate->texto();
    }
    out->push_back({DeliveryResults::chave(m), DeliveryResults::relatorio(m, m_tabelas[m], cabecalho)});
    return true;
}

// Name, fields and rows are all taken for the same mode, since the three modes have different
// columns.
bool DeliveryResultsWindow::montaDataset(reporting::ReportBuild &build, reporting::DatasetExport *out)
{
    if (!calcula(build))
        return false;
    const DeliveryResults::Modo m = modoAtual();
    out->nome = DeliveryResults::nomeTabela(m);
    out->campos = DeliveryResults::campos(m);
    out->linhas = m_tabelas[m];
    return true;
}

} // namespace tav::custody
