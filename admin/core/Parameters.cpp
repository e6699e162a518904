/*
 * Loads the first parameter row for editing, keeps some of its values within limits and saves it
 * together with changed counters; beside that it reads and writes the workstation's settings file.
 * The expected order is prepara, which leaves the row in edit, then the changes, then grava. The
 * free functions don't touch the row: leLocais and gravaLocais move the file's values through
 * LocalChoices and the session, and skinName turns the sheet path built by leLocais back into the
 * bare name that gravaLocais stores.
 */
#include "admin/core/Parameters.h"

#include "data/Db.h"
#include "data/module/Counters.h"
#include "data/session/Session.h"
#include "shell/settings/ZodiSettings.h"
#include "shell/skins/Skins.h"

#include <QDir>
#include <QFileInfo>

namespace tav::admin {

Parameters::Parameters(dm::Dataset *numeros) : m_row(numeros) {}

bool Parameters::prepara(QString *error)
{
    // An edit left over from before is dropped first, so the refresh starts from a row with
    // nothing pending.
    if (m_row->state() == dm::State::Edit || m_row->state() == dm::State::Insert)
        m_row->cancel();
    m_row->refresh();
    if (!m_row->first() && m_row->isEmpty()) {
        if (error)
            *error = QStringLiteral("O registro de parâmetros (numeros) não foi encontrado.");
        return false;
    }
    if (!m_row->edit()) {
        if (error)
            *error = m_row->lastErrorText();
        return false;
    }
    // Only a NULL is filled in. The row stays in edit, so the defaults reach the table when grava
    // posts it.
    if (m_row->isNull(QStringLiteral("Sincroniza")))
        m_row->setValue(QStringLiteral("Sincroniza"), QStringLiteral("N"));
    if (m_row->isNull(QStringLiteral("TempoSinc")))
        m_row->setValue(QStringLiteral("TempoSinc"), QStringLiteral("01:00"));
    return true;
}

QHash<QString, qint64> Parameters::contadores(QString *error) const
{
    QHash<QString, qint64> out;
    // A NULL registro counts as record 1. grava makes the same choice, so counters are read and
    // written under the same number.
    const int registro = m_row->value(QStringLiteral("registro")).isNull()
                             ? 1
                             : m_row->value(QStringLiteral("registro")).toInt();
    for (const QString &c : counters::columns()) {
        const counters::Result r = counters::peek(db(), c, registro);
        // Only the first failure is kept, and only if the caller's text was empty on entry. A
        // failed counter still gets an entry, with the value peek returned.
        if (!r.ok && error && error->isEmpty())
            *error = r.error;
        out.insert(c, r.value);
    }
    return out;
}

void Parameters::limitaPatrimonio()
{
    // The width is at most 11 when patcodigo is "S", at most 18 otherwise, and at least 2 in both
    // cases. So 15 becomes 11 with "S" and stays 15 without it; a NULL reads as 0 and becomes 2.
    const bool comCodigo = m_row->value(QStringLiteral("patcodigo")).toString() == QLatin1String("S");
    const QVariant v = m_row->value(QStringLiteral("pattamanho"));
    const int tamanho = v.toInt();
    int limitado = tamanho;
    if (!comCodigo && tamanho > 18)
        limitado = 18;
    if (comCodigo && tamanho > 11)
        limitado = 11;
    if (limitado < 2)
        limitado = 2;
    // A width already within the limits is not written, so a browsing row is not put into edit for
    // nothing.
    if (limitado == tamanho && !v.isNull())
        return;
    if (m_row->state() == dm::State::Browse)
        m_row->edit();
    m_row->setValue(QStringLiteral("pattamanho"), limitado);
}

void Parameters::limpaEmpresaPrincipal()
{
    if (m_row->state() == dm::State::Browse)
        m_row->edit();
    m_row->setValue(QStringLiteral("EmpresaPrincipal"), QVariant());
}

bool Parameters::grava(const QList<CounterChange> &counters, QList<CounterStored> *stored, QString *error)
{
    const bool editing = m_row->state() == dm::State::Edit || m_row->state() == dm::State::Insert;
    // With no edit open and no counter changed this is a success, and *stored is left alone.
    if (!editing && counters.isEmpty())
        return true;
    const int registro = m_row->value(QStringLiteral("registro")).isNull()
                             ? 1
                             : m_row->value(QStringLiteral("registro")).toInt();
    db::Transaction tx(db());
    if (!tx.isActive()) {
        if (error)
            *error = db::errorText(tx.lastError());
        return false;
    }
    // The row is posted before the counters, so a refused post ends the call before any counter is
    // touched.
    if (editing && m_row->post() != dm::PostResult::Posted) {
        if (error)
            *error = m_row->lastErrorText();
        return false;
    }
    QList<CounterStored> written;
    for (const CounterChange &c : counters) {
        const counters::Result r = counters::setTyped(db(), c.column, c.shown, c.typed, registro);
        if (!r.ok) {
            // The post already took place inside this transaction and is undone with it; the
            // refresh brings the row object back in line with the table before edit is opened
            // again.
            tx.rollback();
            m_row->refresh();
            if (editing)
                m_row->edit(); // what was typed in the row is lost only with a failed counter
            if (error)
                *error = r.error;
            return false;
        }
        written.append({c.column, c.typed, r.value});
    }
    if (!tx.commit()) {
        if (error)
            *error = db::errorText(tx.lastError());
        m_row->refresh();
        return false;
    }
    // Handed over only after the commit, so on a failure the caller's list keeps what it had.
    if (stored)
        *stored = written;
    return true;
}

void Parameters::copiaParaSessao(Session &s) const
{
    Parametros &p = s.parametros;
    p.RolaAlerta = m_row->value(QStringLiteral("RolaAlerta")).toString();
    p.AlertaMSN = m_row->value(QStringLiteral("AlertaMSN")).toString();
    p.LiberaDataEnt = m_row->value(QStringLiteral("LiberaDataEnt")).toString();
    p.TempoAlerta = m_row->value(QStringLiteral("TempoAlerta")).toInt();
    p.TravaMatricula = m_row->value(QStringLiteral("TravaMatricula")).toString();
    p.UtilizaBarras = m_row->value(QStringLiteral("UtilizaBarras")).toString();
    p.MotivoPadrao = m_row->value(QStringLiteral("MotivoPadrao")).toString();
}

static QStringList column(QSqlDatabase db, const QString &sql)
{
    // A failed query gives the same empty list as a table without rows.
    QStringList out;
    db::Query q(db);
    if (q.run(sql))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QStringList Parameters::motivos() const
{
    return column(db(), QStringLiteral("SELECT Motivo FROM motivos WHERE Motivo IS NOT NULL ORDER BY Motivo"));
}

QStringList Parameters::empresas() const
{
    return column(db(), QStringLiteral("SELECT Empresa FROM empresa WHERE Empresa IS NOT NULL ORDER BY Empresa"));
}

LocalChoices leLocais(Session &s, const QString &path)
{
    LocalChoices c;
    zodi::ZodiFile f(path);
    QString skin = f.value(zodi::kSkin, zodi::kSkin);
    QString tela = f.value(zodi::kSkin, zodi::kTelaEmbutida);
    QString bio = f.value(zodi::kLeitor, zodi::kBiometrico);
    QString backup = f.value(zodi::kBaseDados, zodi::kBackup);
    // A blank key gets its default in the file and, further down, in the session, so both hold the
    // same text. The skin gets none, because an empty name has a meaning of its own.
    if (bio.trimmed().isEmpty()) {
        bio = QStringLiteral("não");
        f.setValue(zodi::kLeitor, zodi::kBiometrico, bio);
    }
    if (tela.trimmed().isEmpty()) {
        tela = QStringLiteral("Sim");
        f.setValue(zodi::kSkin, zodi::kTelaEmbutida, tela);
    }
    if (backup.trimmed().isEmpty()) {
        backup = QStringLiteral("Não");
        f.setValue(zodi::kBaseDados, zodi::kBackup, backup);
    }
    f.save(); // a failure leaves the file as it was; the window goes on
    s.NomeSkin = skin;
    s.LeitorBiometrico = bio;
    s.TelaEmbutida = tela;
    s.BackupAutomatico = backup;
    c.biometrico = zodi::isSim(bio);
    c.telaEmbutida = zodi::isSim(tela);
    c.backup = zodi::isSim(backup);
    // An empty name is the default look and goes back to the file as it came.
    c.skinEdit = skin.trimmed().isEmpty() ? QString()
                 : skins::isNone(skin)    ? QStringLiteral("none")
                                          : QDir(skins::folder()).filePath(skin.trimmed() + QStringLiteral(".qss"));
    return c;
}

QString skinName(const QString &skinEdit)
{
    if (skinEdit.trimmed().isEmpty())
        return QString();
    if (skinEdit.trimmed() == QLatin1String("none"))
        return QStringLiteral("none");
    // Only the last extension is dropped: blue.dark.qss gives blue.dark, the same name skinSheets
    // lists.
    return QFileInfo(skinEdit.trimmed()).completeBaseName();
}

bool gravaLocais(const LocalChoices &c, Session &s, const QString &path, QString *error)
{
    zodi::ZodiFile f(path);
    f.setValue(zodi::kSkin, zodi::kSkin, skinName(c.skinEdit));
    f.setValue(zodi::kLeitor, zodi::kBiometrico, c.biometrico ? QStringLiteral("sim") : QStringLiteral("não"));
    f.setValue(zodi::kBaseDados, zodi::kBackup, c.backup ? QStringLiteral("Sim") : QStringLiteral("Não"));
    const QString tela = c.telaEmbutida ? QStringLiteral("Sim") : QStringLiteral("Não");
    f.setValue(zodi::kSkin, zodi::kTelaEmbutida, tela);
    // Of the four choices only this one goes to the session here. It is set before the save, so it
    // holds even when the file can't be written.
    s.TelaEmbutida = tela;
    return f.save(error);
}

QStringList skinSheets()
{
    QStringList names;
    const QFileInfoList files = QDir(skins::folder()).entryInfoList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name);
    for (const QFileInfo &fi : files)
        names << fi.completeBaseName();
    return names;
}

} // namespace tav::admin
