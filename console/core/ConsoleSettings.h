#pragma once
// What the console reads at start: Zodi.ini's connection (blank keys get their
// defaults written back; a blank password is replaced in memory by the console's
// fallback) and the companies of Configura.cfg, each kept under its entry number.
#include "shell/settings/ZodiSettings.h"

#include <QString>
#include <QVector>

namespace tav::console {

// A configured company: entry `number` (1 … 30, the block's place in the list file).
struct Company {
    int number = 0;
    QString name; // as written after "#"
    zodi::ConnectionSettings connection;
    // A nameless block is kept (it holds its number) but gets no check-list entry.
    bool listed() const { return !name.trimmed().isEmpty(); }
};

struct StartSettings {
    zodi::ConnectionSettings connection; // ConexaoAtual after LeZodiIni
    QString skin;                        // as read; never written
    bool saved = true;                   // false when the defaults could not be written
};

// LeZodiIni without the skin: reads path, writes the defaults of blank keys.
StartSettings readZodi(const QString &path = zodi::defaultPath());

// LeBasesConfiguradas: the blocks of the list file, trimmed, numbered from 1. Without
// the file: one company "Empresa principal" on the Zodi.ini connection. fromFile tells
// which.
QVector<Company> readCompanies(const zodi::ConnectionSettings &zodiConnection, bool *fromFile = nullptr,
                               const QString &path = QString());

// The connection the console opens at start: entry 1's (the file's first block), or
// the Zodi.ini one without the file.
zodi::ConnectionSettings startConnection(const QVector<Company> &companies,
                                         const zodi::ConnectionSettings &zodiConnection);

} // namespace tav::console
