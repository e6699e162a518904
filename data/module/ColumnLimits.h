#pragma once
// What a text column can hold, read from the schema once per table and database:
// every edit bound to a column takes its width from here (never a number typed per
// field), and a recording asks here whether a typed text fits before it writes, so
// the clerk hears which field is wrong instead of the server's refusal.
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tav::dm {

struct TextLimit {
    bool known = false;        // the table has this text column
    int maxLength = 0;         // characters
    bool fourByteChars = true; // false for the three-byte utf8 tables (no emoji)
};

// The limit of table.column; unknown (known false) for a missing or non-text column.
TextLimit textLimit(QSqlDatabase db, const QString &table, const QString &column);

// Why text cannot be stored in table.column, naming the field by label; empty when it
// can. Too long: "O campo "Nome" aceita no máximo 60 caracteres (foram digitados
// 300)."; a character the table's character set refuses (an emoji in a utf8 table):
// "O campo "Nome" tem um caractere que o banco de dados não aceita (como um emoji)."
QString textRefusal(QSqlDatabase db, const QString &table, const QString &column, const QString &text,
                    const QString &label);
struct FieldText {
    QString column;
    QString text;
    QString label;
};
// The first refusal of the fields, in their order; empty when every one fits.
QString textRefusal(QSqlDatabase db, const QString &table, const QList<FieldText> &fields);

// The schema read so far is dropped (a test that changes a table's columns).
void forgetColumnLimits();

} // namespace tav::dm
