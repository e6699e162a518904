/*
 * Chooses a theme icon name for a tool-bar button or menu item and loads the icon from the
 * program's theme. The choice goes from the most specific source to the least: a fixed table by
 * component, the tool-bar button that opens the same window, words in the caption, words in the
 * menu path, and at last a general picture. Both tables are built on first use and only read
 * afterwards. The theme must be set before icons are looked up by name.
 */
#include "shell/mainwindow/Icons.h"

#include "shell/mainwindow/MenuTable.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QPair>

using namespace Qt::StringLiterals;

namespace tav::icons {
namespace {

// Tool-bar buttons, and the menu items that have a picture of their own.
const QHash<QString, QString> &byComponent()
{
    // The key is the exact, case-sensitive component name. An entry here beats every word rule,
    // and the entries for buttons also serve the menu items that open the same window.
    static const QHash<QString, QString> map = {
        {u"BitBtn1"_s, u"user-identity"_s},        // Empregados
        {u"BitBtn2"_s, u"tools"_s},                // Ferramentas
        {u"BitBtn3"_s, u"security-high"_s},        // EPI / EPC: a shield
        {u"BitBtn14"_s, u"package"_s},             // Itens diversos
        {u"BitBtn4"_s, u"office-address-book"_s},  // Fornecedores
        {u"BitBtn13"_s, u"view-task"_s},           // Solicitações
        {u"BitBtn10"_s, u"amarok_cart_add"_s},     // Registro de Compras: a cart
        {u"BitBtn12"_s, u"user-group-new"_s},      // Balcão
        {u"BitBtn7"_s, u"tools-wizard"_s},         // delivery of tools
        {u"BitBtn16"_s, u"security-medium"_s},     // delivery of EPI
        {u"BitBtn8"_s, u"archive-insert"_s},       // delivery of miscellaneous items
        {u"BitBtn11"_s, u"document-print"_s},      // Emissão Termo
        {u"BitBtn19"_s, u"view-barcode"_s},        // Código Barras
        {u"BitBtn9"_s, u"edit-undo"_s},            // Devoluções: a return arrow
        {u"BitBtn15"_s, u"document-print-direct"_s}, // return term
        {u"BitBtn20"_s, u"archive-remove"_s},      // Baixa consumível
        {u"BitBtn5"_s, u"document-sign"_s},        // Protocolo
        {u"BitBtn6"_s, u"object-group"_s},         // Agrupador
        {u"BitBtn17"_s, u"document-swap"_s},       // Trocas
        {u"BitBtn18"_s, u"view-group"_s},          // Kits
        {u"BitBtn21"_s, u"security-high"_s},
        {u"BitBtn22"_s, u"tools"_s},
        {u"BitBtn23"_s, u"package"_s},
        {u"Sair2"_s, u"application-exit"_s},
        {u"Sobre2"_s, u"help-about"_s},
        {u"Verificaoatualizao1"_s, u"system-software-update"_s},
        {u"CRiarBackup1"_s, u"backup"_s},
        {u"Alerta1"_s, u"dialog-warning"_s},
        {u"Numeraoseuqnecial1"_s, u"configure"_s},
        {u"Acessoutilizandologinesenha1"_s, u"dialog-password"_s},
        {u"Acessoatelaparaalteraraempresa1"_s, u"system-switch-user"_s},
        {u"Pranvesta1"_s, u"preferences-system"_s},
        {u"DigitiaparaSkelvanoLeitura1"_s, u"fingerprint"_s},
        {u"Imprimir1"_s, u"document-print"_s},
        {u"ExportarparaExcel1"_s, u"x-office-spreadsheet"_s},
        {u"DadosdaEmpresa1"_s, u"go-home"_s},
        {u"Contratos1"_s, u"document-edit"_s},
        {u"Localizaodositensnoestoque1"_s, u"folder-open"_s},
        {u"Liberaodeentrega1"_s, u"emblem-unlocked"_s},
        {u"Solicitaodeliberaodeitem1"_s, u"emblem-unlocked"_s},
        {u"Pendncias1"_s, u"view-calendar-tasks"_s},
    };
    return map;
}

// Words of the caption (or its menu) that give the meaning, the first match wins.
const QList<QPair<QString, QString>> &byWord()
{
    // The order is part of the rule, because one caption can hold several of these words. "Termo
    // de devolução" holds both "termo" and "devolu" and gets document-print, since "termo" stands
    // first. Words must be written in lower case, as the text is lowered before the search, and
    // stems such as "devolu" cover both singular and plural endings.
    static const QList<QPair<QString, QString>> list = {
        {u"termo"_s, u"document-print"_s},
        {u"código de barras"_s, u"view-barcode"_s},
        {u"etiqueta"_s, u"view-barcode"_s},
        {u"crachá"_s, u"view-barcode"_s},
        {u"devolu"_s, u"edit-undo"_s},
        {u"estorn"_s, u"edit-undo"_s},
        {u"compra"_s, u"amarok_cart_add"_s},
        {u"aquisi"_s, u"amarok_cart_add"_s},
        {u"solicita"_s, u"view-task"_s},
        {u"requisi"_s, u"view-task"_s},
        {u"manuten"_s, u"configure"_s},
        {u"irrecuper"_s, u"edit-delete"_s},
        {u"teste"_s, u"view-calendar-tasks"_s},
        {u"aferi"_s, u"view-calendar-tasks"_s},
        {u"vencimento"_s, u"view-calendar"_s},
        {u"vida útil"_s, u"view-calendar"_s},
        {u"validade"_s, u"view-calendar"_s},
        {u"transfer"_s, u"transform-move"_s},
        {u"troca"_s, u"document-swap"_s},
        {u"protocolo"_s, u"document-sign"_s},
        {u"financeiro"_s, u"format-currency"_s},
        {u"valor"_s, u"format-currency"_s},
        {u"vales"_s, u"format-currency"_s},
        {u"vendido"_s, u"format-currency"_s},
        {u"kit"_s, u"view-group"_s},
        {u"epi"_s, u"security-high"_s},
        {u"equipamento"_s, u"security-high"_s},
        {u"ferramenta"_s, u"tools"_s},
        {u"itens diversos"_s, u"package"_s},
        {u"fornecedor"_s, u"office-address-book"_s},
        {u"empregado"_s, u"user-identity"_s},
        {u"encarregado"_s, u"user-identity"_s},
        {u"supervisor"_s, u"user-identity"_s},
        {u"gerência"_s, u"user-identity"_s},
        {u"titular"_s, u"user-identity"_s},
        {u"entidade"_s, u"go-home"_s},
        {u"movimenta"_s, u"document-swap"_s},
        {u"estoque"_s, u"view-list-details"_s},
        {u"inventário"_s, u"view-list-details"_s},
        {u"patrimon"_s, u"view-list-details"_s},
        {u"entrega"_s, u"document-send"_s},
        {u"relaç"_s, u"document-print-preview"_s},
        {u"relatório"_s, u"document-print-preview"_s},
        {u"consulta"_s, u"edit-find"_s},
        {u"histórico"_s, u"view-history"_s},
        {u"tabelas diversas"_s, u"view-list-details"_s},
    };
    return list;
}

} // namespace

void useProgramTheme()
{
    // When the theme is already the current one, the search paths are left untouched as well.
    if (QIcon::themeName() == QLatin1String(kTheme))
        return;
    // The system folder is added behind the paths Qt already has, so those keep precedence, and
    // only when it exists and is not yet listed.
    QStringList paths = QIcon::themeSearchPaths();
    const QString system = u"/usr/share/icons"_s;
    if (!paths.contains(system) && QDir(system).exists())
        paths << system;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QString::fromLatin1(kTheme));
}

// The first source that gives an answer ends the search. With only a component given, caption and
// path are empty, no word can match, and a component unknown to the first two steps gets the
// general picture.
QString nameFor(const QString &component, const QString &caption, const QString &path)
{
    if (const auto it = byComponent().constFind(component); it != byComponent().constEnd())
        return *it;
    // A menu item that opens the window of a tool-bar button shows the button's picture.
    if (const menu::Item *item = menu::findItem(component)) {
        // The item type is compared too, because buttons may share one window and differ only in
        // the type they pass to it. Items without a window are kept out, as two empty names would
        // otherwise count as a match.
        for (const menu::ToolButton &b : menu::toolButtons())
            if (!item->window.isEmpty() && b.window == item->window && b.tipoItem == item->tipoItem)
                return byComponent().value(b.component);
    }
    // The whole word list is tried on the caption before the path is looked at, so a late word in
    // the caption still beats an early word in the menu's name.
    const QString text = caption.toLower();
    for (const auto &[word, name] : byWord())
        if (text.contains(word))
            return name;
    // The path holds the names of the parent menus, so an item whose caption says nothing takes
    // the picture of its menu's subject.
    const QString where = path.toLower();
    for (const auto &[word, name] : byWord())
        if (where.contains(word))
            return name;
    return u"document-open"_s;
}

QIcon named(const QString &name) { return QIcon::fromTheme(name); }

} // namespace tav::icons
