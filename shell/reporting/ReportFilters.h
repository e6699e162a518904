#pragma once
// The filters every report window shares: the "all" entry of a list, the item code
// typed in a code field and its look-up in the kind's catalogue. One rule each, so
// fifty windows read their filters the same way.
#include "data/ItemKind.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QComboBox;

namespace tav::reporting {

// Which word opens a list's "all" entry. Each window names the word of its own
// entry ("Todas as gerências" beside "Todos os Supervisores").
enum class Todos { Masculino = 1, Feminino = 2, Ambos = 3 };

// A filter text means "all" when its first five characters are exactly "Todos"
// (Masculino) or "Todas" (Feminino): "Todos-X" is all, "todos" and "Tod" are values,
// and so is an empty text. The text is taken as it stands: a window that trims its
// combo's text does so before asking.
bool ehTodos(const QString &text, Todos palavra = Todos::Masculino);

// The filter's value to bind: empty when the text means "all".
QString valorFiltro(const QString &text, Todos palavra = Todos::Masculino);

// Fills a filter list: its "all" entry first, then the values, showing the "all"
// entry. ok false (the list's statement failed) leaves only the "all" entry.
void preencheLista(QComboBox *combo, const QString &todos, const QStringList &valores, bool ok = true);

// The code rule of a code field: blanks around removed, padded on the left with "0"
// to 8 characters; a longer code stays as typed; a blank field stays empty.
QString padCodigo(const QString &typed);

// "Ferramenta não cadastrada!", "EPI não cadastrado!", "Item não cadastrado!".
QString mensagemNaoCadastrado(const ItemKind &kind);

// What a report window shows for a kind where its texts name the tools: always
// "Ferramentas", never the registry label.
QString rotuloFerramentas();

struct ItemLookup {
    enum Result { Vazio, Encontrado, NaoCadastrado, Falhou };
    Result result = Vazio;
    QString codigo; // padded, or the catalogue's own spelling when found
    QString nome;
    QString erro;   // the database's text when Falhou
};

// Looks a typed code up in the kind's catalogue by the code rule.
ItemLookup procuraItem(QSqlDatabase db, const ItemKind &kind, const QString &typed);

} // namespace tav::reporting
