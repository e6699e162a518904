#include "shell/helpers/Biometric.h"

#include "data/Db.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "shell/helpers/Program.h"
#include "shell/session/Session.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QThread>
#include <QGuiApplication>
#include <QMimeData>
#include <QRandomGenerator>
#include <QVariant>

namespace tav {

namespace {
const QString kNoMatch = QStringLiteral("00000000");

QClipboard *clipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                          : nullptr;
}
// Puts text on the clipboard and makes sure we own it. X refuses a new owner whose
// time stamp is older than the last change, which is what we hold until the news of
// the previous owner's change has been processed; so process it and try again.
bool takeClipboard(QClipboard *cb, const QString &text)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        QCoreApplication::processEvents();
        cb->setText(text);
        if (cb->ownsClipboard() && cb->text() == text)
            return true;
        if (t.elapsed() > 3000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}
// The reader hands its answer over by taking the clipboard; the news of that reaches
// us a moment after it ended, later still on a loaded machine. Until it came we would
// read our own sentinel back, and a new text of ours would be refused as older than
// the reader's. A reader that left nothing costs this wait.
constexpr int kHandOverMs = 2000;

void awaitHandOver(QClipboard *cb)
{
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents();
    while (cb->ownsClipboard() && t.elapsed() < kHandOverMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}
} // namespace

BiometricReader::BiometricReader(QString program)
    : m_program(program.isEmpty() ? paths::installFile(QStringLiteral("skelvano")) : std::move(program))
{
}

BiometricAnswer BiometricReader::checkAnswer(const QSqlDatabase &db, QString text, const QString &sentinel,
                                             const QString &mainCompany)
{
    BiometricAnswer a;
    a.kind = BiometricAnswer::NotRegistered;
    // A line end some readers add is not part of the company.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.isEmpty() || text == sentinel || text.size() < 8)
        return a;
    const QString matricula = text.left(8);
    if (matricula == kNoMatch) {
        a.kind = BiometricAnswer::NoMatch;
        return a;
    }
    const QString empresa = text.mid(8);
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Matricula, Empresa FROM empregados WHERE Matricula = :m"),
               {{QStringLiteral("m"), matricula}})) {
        a.kind = BiometricAnswer::Failed;
        return a;
    }
    while (q.next()) {
        // The server's comparison ignores case and trailing blanks; the key is exact.
        const QString m = q.value(0).toString();
        const QString e = q.value(1).toString();
        if (m != matricula)
            continue;
        const bool companyMatches = empresa.isEmpty() ? (e == mainCompany || e.isEmpty()) : e == empresa;
        if (companyMatches) {
            a.kind = BiometricAnswer::Found;
            a.matricula = m;
            a.empresa = e;
            return a;
        }
    }
    return a;
}

bool BiometricReader::readAnswer(QString *text)
{
    QClipboard *cb = clipboard();
    if (!cb)
        return false;
    // Emptying the clipboard is not enough: a clipboard manager would put the previous
    // answer (the previous employee) back. A sentinel we own stays until the reader
    // replaces it.
    m_sentinel = QStringLiteral("TAVELMOR-AGUARDA-%1").arg(QRandomGenerator::global()->generate64());
    if (!takeClipboard(cb, m_sentinel))
        return false; // the previous answer would be read back as the new one

    const ProgramRun run = ExecutaPrograma(m_program, {QStringLiteral("V")}, true);
    // Let the ownership change reach us before the clipboard is read (or taken again).
    if (run.finished)
        awaitHandOver(cb);
    if (!run.succeeded())
        return false;
    const QMimeData *data = cb->mimeData();
    *text = data && data->hasText() ? data->text() : QString();
    return true;
}

BiometricAnswer BiometricReader::identify(const QSqlDatabase &db, const QString &mainCompany)
{
    QString text;
    if (!readAnswer(&text))
        return BiometricAnswer{};
    return checkAnswer(db, text, m_sentinel, mainCompany);
}

HolderAnswer BiometricReader::identifyHolder(const QSqlDatabase &db)
{
    QString text;
    if (!readAnswer(&text))
        return HolderAnswer{};
    return checkHolderAnswer(db, text, m_sentinel);
}

HolderAnswer BiometricReader::checkHolderAnswer(const QSqlDatabase &db, QString text, const QString &sentinel)
{
    HolderAnswer a;
    a.kind = HolderAnswer::EntityUnknown;
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.isEmpty() || text == sentinel || text.size() < 8)
        return a;
    const QString matricula = text.left(8);
    if (matricula == kNoMatch) {
        a.kind = HolderAnswer::NoMatch;
        return a;
    }
    const QString nome = text.mid(8);
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT c.Codigo, c.Nome, f.Matricula FROM ecorrelatas c LEFT JOIN funciconexo f "
                              "ON f.Empresa = c.Codigo AND f.Matricula = :m WHERE c.Nome = :n ORDER BY c.Codigo"),
               {{QStringLiteral("m"), matricula}, {QStringLiteral("n"), nome}})) {
        a.kind = HolderAnswer::Failed;
        return a;
    }
    while (q.next()) {
        a.kind = HolderAnswer::HolderUnknown;
        if (q.value(2).toString() == matricula) {
            a.kind = HolderAnswer::Found;
            a.matricula = matricula;
            a.empresa = q.value(0).toString();
            return a;
        }
    }
    return a;
}

bool BiometricReader::enrol(const QString &matricula, const QString &empresa)
{
    if (QClipboard *cb = clipboard())
        takeClipboard(cb, matricula + empresa);
    return ExecutaPrograma(m_program, {QStringLiteral("C")}, false).started;
}

bool BiometricReader::manage() { return ExecutaPrograma(m_program, {QStringLiteral("G")}, false).started; }

bool IdentificacaoBiometrica(const QSqlDatabase &db, const QString &notFoundMessage, BiometricReader *reader)
{
    Session &s = session();
    if (!s.leitorBiometrico())
        return false;
    s.MatriculaAtual.clear();
    BiometricReader own;
    BiometricReader &r = reader ? *reader : own;
    const BiometricAnswer a = r.identify(db, s.NomeEmpresaPrincipal);
    switch (a.kind) {
    case BiometricAnswer::Found:
        s.MatriculaAtual = a.matricula;
        return true;
    case BiometricAnswer::NoMatch:
        return false;
    case BiometricAnswer::NotRegistered:
        info(notFoundMessage);
        return false;
    case BiometricAnswer::Failed:
        error(QStringLiteral("Problema na execução do aplicativo de leitor!"));
        return false;
    }
    return false;
}

bool CadastraDigitais(const QString &matricula, const QString &empresa, BiometricReader *reader)
{
    if (!session().leitorBiometrico())
        return false;
    BiometricReader own;
    BiometricReader &r = reader ? *reader : own;
    if (!r.enrol(matricula, empresa)) {
        error(QStringLiteral("Erro ao executar o aplicativo de Skelvano!"));
        return false;
    }
    return true;
}

bool GerenciaDigitais(BiometricReader *reader)
{
    BiometricReader own;
    BiometricReader &r = reader ? *reader : own;
    if (!r.manage()) {
        error(QStringLiteral("Erro ao executar o aplicativo de Skelvano!"));
        return false;
    }
    return true;
}

} // namespace tav
