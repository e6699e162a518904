#pragma once
// What the update needs to know; filled from the local settings by the main program.
#include <QString>

namespace tav {

struct UpdateSettings {
    QString programFolder;   // the install folder; empty: the running program's folder
    QString networkFolder;   // [Atualizado] caminho: folder holding newer program files
    bool automatic = false;  // [Atualizado] AcessaFTP: the update over FTP at start
    bool biometric = false;  // LeitorBiometrico: the biometric reader program is updated too
    QString ftpHost;
    int ftpPort = 21;
    QString ftpUser;
    QString ftpPassword;
    QString ftpFolder;       // remote folder holding VersaoFTP.ini and the archives
    QString publicKeyBase64; // Ed25519 key the archives and programs must be signed with
    int timeoutSec = 15;     // a server that does not answer for this long is given up
};

} // namespace tav
