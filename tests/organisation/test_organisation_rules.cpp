// Rules of the organisation registries that need no database: the CNPJ checks, the
// mail link, group codes and kinds, supplier codes, the company's country and
// picture limits.
#include "registries/organisation/Cnpj.h"
#include "registries/organisation/CompanyRecord.h"
#include "registries/organisation/EpiGroups.h"
#include "registries/organisation/MailLink.h"
#include "registries/organisation/Suppliers.h"
#include "shell/helpers/FileOpener.h"

#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using namespace tav;
using namespace tav::org;

Q_DECLARE_METATYPE(tav::org::CnpjCheck)

namespace {
// Takes the place of the real opener so that no mail program starts; it keeps each URL it is given
// and reports success.
class RecordingOpener final : public FileOpener {
public:
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};
} // namespace

class TestOrganisationRules : public QObject {
    Q_OBJECT
private slots:
    void supplierCnpj_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pais");
        // An enum can be a test column only when Qt's meta-type system knows it, which the
        // Q_DECLARE_METATYPE at the top provides.
        QTest::addColumn<CnpjCheck>("expected");
        QTest::addColumn<QString>("message");
        const QString format = QStringLiteral("Entre com o CNPJ no formato 99.999.999/9999-99");
        const QString invalid = QStringLiteral("CNPJ inválido");
        // The two last digits are check digits. For 112223330001 the weighted sum is 102, which
        // leaves 3 when divided by 11, so the first is 11 - 3 = 8; with that 8 included the sum is
        // 120, the remainder 10 and the second digit 1.
        QTest::newRow("valid") << "11.222.333/0001-81" << "Brasil" << CnpjCheck::Valid << "";
        QTest::newRow("valid, country in capitals") << "11.222.333/0001-81" << "BRASIL" << CnpjCheck::Valid << "";
        QTest::newRow("wrong last digit") << "11.222.333/0001-82" << "Brasil" << CnpjCheck::Invalid << invalid;
        // Here the last digit is right and only the first of the pair is wrong, 9 in place of 8,
        // so a check of the final digit alone would let it through.
        QTest::newRow("wrong first check digit") << "11.222.333/0001-91" << "Brasil" << CnpjCheck::Invalid << invalid;
        QTest::newRow("another valid") << "11.222.333/0002-62" << "Brasil" << CnpjCheck::Valid << "";
        // These are the digits of the valid number, yet without the punctuation the supplier check
        // reports the format and not the digits.
        QTest::newRow("14 bare digits") << "11222333000181" << "Brasil" << CnpjCheck::BadFormat << format;
        QTest::newRow("slash missing") << "11.222.333-0001-81" << "Brasil" << CnpjCheck::BadFormat << format;
        QTest::newRow("too short") << "11.222.333/0001" << "Brasil" << CnpjCheck::BadFormat << format;
        // Separators and length are right, so the format passes and the letter makes the number
        // invalid. The user then sees the other message.
        QTest::newRow("letter among the digits") << "11.2A2.333/0001-81" << "Brasil" << CnpjCheck::Invalid << invalid;
        QTest::newRow("Portugal unchecked") << "123456789" << "Portugal" << CnpjCheck::Skipped << "";
        // This number would be refused for Brasil; the country, in whatever case, turns the check
        // off before the text is looked at.
        QTest::newRow("Portugal any case") << "11.222.333/0001-82" << "portugal" << CnpjCheck::Skipped << "";
        QTest::newRow("empty box") << "" << "Brasil" << CnpjCheck::Skipped << "";
    }
    void supplierCnpj()
    {
        QFETCH(QString, text);
        QFETCH(QString, pais);
        QFETCH(CnpjCheck, expected);
        QFETCH(QString, message);
        const CnpjCheck c = checkSupplierCnpj(text, pais);
        QCOMPARE(c, expected);
        // The message is tested with the outcome: Valid and Skipped both give an empty text, so a
        // window can tell from it that there is nothing to show.
        QCOMPARE(cnpjMessage(c), message);
    }

    void companyCnpj_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pais");
        QTest::addColumn<CnpjCheck>("expected");
        QTest::newRow("valid") << "11.222.333/0001-81" << "Brasil" << CnpjCheck::Valid;
        // The company record takes the digit positions without looking at separators.
        QTest::newRow("other separators") << "11-222-333-0001-81" << "Brasil" << CnpjCheck::Valid;
        // A last digit of 0 where 1 belongs: skipping the separators does not relax the check of
        // the digits.
        QTest::newRow("wrong last digit") << "11.222.333/0001-80" << "Brasil" << CnpjCheck::Invalid;
        // The digits are valid in themselves, but they are taken from the places they have in the
        // punctuated form. Without separators the wrong characters are picked and the check fails.
        QTest::newRow("bare digits misread") << "11222333000181" << "Brasil" << CnpjCheck::Invalid;
        // The supplier check above treats BRASIL like Brasil; this one compares the country
        // exactly, so the wrong number is not looked at.
        QTest::newRow("session country only exactly Brasil") << "11.222.333/0001-80" << "BRASIL" << CnpjCheck::Skipped;
        QTest::newRow("Portugal") << "999" << "Portugal" << CnpjCheck::Skipped;
    }
    void companyCnpj()
    {
        QFETCH(QString, text);
        QFETCH(QString, pais);
        QFETCH(CnpjCheck, expected);
        QCOMPARE(checkCompanyCnpj(text, pais), expected);
    }

    void validaCnpjNeedsFourteenDigits()
    {
        // The function wants bare digits, exactly fourteen: the cases after it have thirteen,
        // fifteen, and a letter in the last place.
        QVERIFY(ValidaCNPJ(QStringLiteral("11222333000181")));
        QVERIFY(!ValidaCNPJ(QStringLiteral("1122233300018")));
        QVERIFY(!ValidaCNPJ(QStringLiteral("112223330001811")));
        QVERIFY(!ValidaCNPJ(QStringLiteral("1122233300018x")));
    }

    void mailLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << "compras@empresa.com.br";
        // The characters in these rows have a meaning in a URL: a question mark would start a
        // query and a hash a fragment, and the rest of the text would no longer belong to the
        // address.
        QTest::newRow("question mark") << "a@b.com?subject=x&attach=/etc/passwd";
        QTest::newRow("ampersand and cc") << "a@b.com&cc=c@d.com";
        QTest::newRow("line break") << "a@b.com\nBcc: c@d.com";
        QTest::newRow("hash") << "a@b.com#x";
    }
    void mailLinks()
    {
        QFETCH(QString, address);
        const QUrl url = org::mailLink(address);
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        // Whatever the address holds stays the path: no query, no fragment, and the
        // encoded form a mail program reads gives the address back unchanged.
        QVERIFY(!url.hasQuery());
        QVERIFY(!url.hasFragment());
        QCOMPARE(url.path(QUrl::FullyDecoded), address);
        // Parses the encoded text again, as a receiving program would. A character that was
        // escaped only in the first QUrl object, and not in its written form, would show up here
        // as a query or fragment.
        const QUrl reread(QString::fromLatin1(url.toEncoded()), QUrl::StrictMode);
        QVERIFY(!reread.hasQuery());
        QVERIFY(!reread.hasFragment());
        QCOMPARE(reread.path(QUrl::FullyDecoded), address);
        // The line break of the fourth row has to travel in escaped form and never as a raw
        // character.
        QVERIFY(!url.toEncoded().contains('\n'));
    }
    void mailOpensThroughTheOpener()
    {
        RecordingOpener opener;
        FileOpener::install(&opener);
        // An empty or blank address returns false and never reaches the opener, as the empty list
        // shows.
        QVERIFY(!openMail(QString()));
        QVERIFY(!openMail(QStringLiteral("   ")));
        QVERIFY(opener.opened.isEmpty());
        QVERIFY(openMail(QStringLiteral("x@y.com")));
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(opener.opened[0].toString(), QStringLiteral("mailto:x@y.com"));
        // The opener is a local object, so it is taken out before the function ends; a later mail
        // test would otherwise call a destroyed object.
        FileOpener::install(nullptr);
    }

    void groupCodes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Codes are trimmed, upper-cased and filled with zeros on the left to eight characters:
        // ab1 becomes 00000AB1, and a code already eight long is unchanged.
        QTest::newRow("number") << "12" << "00000012";
        QTest::newRow("lower case") << "ab1" << "00000AB1";
        QTest::newRow("full width") << "12345678" << "12345678";
        QTest::newRow("blanks") << " 7 " << "00000007";
    }
    void groupCodes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(normalizaCodigoGrupo(typed), stored);
    }

    void sizeColumns_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("column");
        QTest::newRow("Calça") << QStringLiteral("Calça") << "NCalca";
        QTest::newRow("Calçado") << QStringLiteral("Calçado") << "NBota";
        QTest::newRow("Camisa") << "Camisa" << "NCamisa";
        QTest::newRow("Guarda pó") << QStringLiteral("Guarda pó/Jaleco") << "GuardaPO";
        QTest::newRow("Macacão") << QStringLiteral("Macacão") << "Macacao";
        // Kinds are compared without accents or case, so CALCADO finds the same column as Calçado.
        QTest::newRow("no accents, capitals") << "CALCADO" << "NBota";
        QTest::newRow("none") << "" << "";
        // An unknown kind gives an empty column name, the same as no kind, and callers must be
        // ready for that.
        QTest::newRow("unknown") << "Luva" << "";
    }
    void sizeColumns()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, column);
        QCOMPARE(colunaTamanho(tipo), column);
    }

    void supplierCodes()
    {
        // Supplier codes are five characters wide, against eight for groups: 7 becomes 00007.
        // Blanks are removed before padding, otherwise they would take up places meant for zeros.
        QCOMPARE(padCodigoFornecedor(QStringLiteral("7")), QStringLiteral("00007"));
        QCOMPARE(padCodigoFornecedor(QStringLiteral("00042")), QStringLiteral("00042"));
        QCOMPARE(padCodigoFornecedor(QStringLiteral(" 42 ")), QStringLiteral("00042"));
    }

    void country()
    {
        QCOMPARE(normalizaPais(QStringLiteral("Portugal")), QStringLiteral("Portugal"));
        // Only the exact spelling Portugal is kept. The lower-case portugal turns into Brasil
        // here, although the supplier CNPJ check accepts it as Portugal.
        for (const char *other : {"Brasil", "Argentina", "", "portugal"})
            QCOMPARE(normalizaPais(QString::fromLatin1(other)), QStringLiteral("Brasil"));
        QCOMPARE(bairroCaption(QStringLiteral("Portugal")), QStringLiteral("Localidade"));
        QCOMPARE(cnpjCaption(QStringLiteral("Portugal")), QStringLiteral("NIF"));
        QCOMPARE(bairroCaption(QStringLiteral("Brasil")), QStringLiteral("Bairro"));
        QCOMPARE(cnpjCaption(QStringLiteral("Brasil")), QStringLiteral("CNPJ"));
    }

    void pictureLimits_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("accepted");
        // The limits are inclusive: a file of exactly 100000 or 120000 bytes is accepted and one
        // byte more is refused.
        QTest::newRow("logo 100000") << 100000 << kLimiteLogo << true;
        QTest::newRow("logo 100001") << 100001 << kLimiteLogo << false;
        QTest::newRow("background 120000") << 120000 << kLimiteFundo << true;
        QTest::newRow("background 120001") << 120001 << kLimiteFundo << false;
    }
    void pictureLimits()
    {
        QFETCH(int, bytes);
        QFETCH(qint64, limit);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logo.bmp"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The content is no picture at all, which shows that the check goes by size alone; whether
        // the file can be read as an image is not its concern.
        f.write(QByteArray(bytes, 'x'));
        // Closing writes out what is still buffered; before that the size on disk could be smaller
        // than the bytes written.
        f.close();
        QCOMPARE(checkFileSize(path, limit), accepted ? FileCheck::Ok : FileCheck::TooBig);
        // A file that is not there has a result of its own, so it cannot pass as a file of size
        // zero.
        QCOMPARE(checkFileSize(dir.filePath(QStringLiteral("none.bmp")), limit), FileCheck::Missing);
    }
    void pictureMessages()
    {
        // The figure in the text follows the limit passed in, in thousands of bytes: 100000 gives
        // 100 kb and 120000 gives 120 kb.
        QCOMPARE(tooBigMessage(kLimiteLogo),
                 QStringLiteral("A resolução da imagem é muito grande. \nConsidere utilizar imagens até 100 kb"));
        QCOMPARE(tooBigMessage(kLimiteFundo),
                 QStringLiteral("A resolução da imagem é muito grande. \nConsidere utilizar imagens até 120 kb"));
    }
};

QTEST_GUILESS_MAIN(TestOrganisationRules)
#include "test_organisation_rules.moc"
