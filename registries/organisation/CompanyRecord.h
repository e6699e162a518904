#pragma once
// The company record's rules: default sizes, the country rule, the picture size
// limits, several company rows with the last one kept.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tav::org {

inline constexpr qint64 kLimiteLogo = 100000;  // bytes of a logo bitmap
inline constexpr qint64 kLimiteFundo = 120000; // bytes of a badge background picture
inline constexpr int kAlturaPadrao = 79, kLarguraPadrao = 121, kPapelPadrao = 297;

enum class FileCheck { Ok, TooBig, Missing };
// TamanhoArquivo against the limit: more than `limit` bytes is TooBig.
FileCheck checkFileSize(const QString &path, qint64 limit);
// "A resolução da imagem é muito grande. " and, on a new line, the limit in kb.
QString tooBigMessage(qint64 limit);

// Any value but "Portugal" is stored as "Brasil".
QString normalizaPais(const QString &typed);
// The captions that follow the country: "Bairro"/"Localidade", "CNPJ"/"NIF".
QString bairroCaption(const QString &pais);
QString cnpjCaption(const QString &pais);

// The columns the window edits (texts and sizes; the logos apart).
const QStringList &companyColumns();

class CompanyRecord {
public:
    enum class Outcome { Done, Unchanged, Duplicate, NotFound, LastCompany, Empty, Error };
    struct Result {
        Outcome outcome = Outcome::Error;
        QString error;
    };

    explicit CompanyRecord(QSqlDatabase db) : m_db(db) {}

    // Company names in the table's order.
    QStringList companies(QString *error = nullptr) const;
    QVariantMap load(const QString &empresa) const; // companyColumns(); empty when absent
    QByteArray logo(const QString &empresa, bool right) const;

    // Sizes 0 (or empty) become 79, 121 and 297, written into the row. True when
    // something was written.
    bool fixSizes(const QString &empresa);

    // The edited columns; `Empresa` in values renames the row. The country is
    // normalised.
    Result save(const QString &empresa, const QVariantMap &values);
    // "Nova": a row with sizes 79 x 121, paper 297 and country "Brasil".
    Result insert(const QString &empresa, const QVariantMap &values = {});
    // The logo bytes (a picture the loader reads), or empty to remove it.
    Result setLogo(const QString &empresa, bool right, const QByteArray &bytes);
    // The last company row cannot be deleted: LastCompany. Two workstations deleting
    // the last two rows at once keep one.
    Result remove(const QString &empresa);

private:
    QSqlDatabase m_db;
};

} // namespace tav::org
