#pragma once
// Self-update of the main program and of the biometric reader program: from a network
// folder (when the settings are read) and from the FTP update server (at start, and the
// manual check of the "Sobre" menu). Downloaded code is installed only when its
// Ed25519 signature verifies; the running program is replaced by one atomic rename, so
// a failed update leaves the installed program as it was.
#include "platform/ftp/FtpClient.h"
#include "shell/update/UpdateSettings.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;

namespace tav {

class UpdateFeedback;

namespace update {
// File names in the program folder and on the server.
inline constexpr const char *kMainProgram = "dezaduroruv";
inline constexpr const char *kBioProgram = "skelvano";
inline constexpr const char *kMainKept = "rarirevidiz_uvivar"; // previous program kept by the FTP update
inline constexpr const char *kBioKept = "skelvano_backup";
inline constexpr const char *kVersionFile = "VersaoFTP.ini";
inline constexpr const char *kMainArchive = "Tavelmor.zip";
inline constexpr const char *kBioArchive = "Skelvano.zip";

// The settings read again after the parameters window saved them. The main program
// installs the handler (it reads the settings and checks the network folder, asking
// before it closes, so no open work is lost); the parameters window calls
// settingsSaved() after writing the file. Without a handler nothing happens.
void setSettingsSavedHandler(std::function<void()> handler);
void settingsSaved();
} // namespace update

class Updater {
public:
    enum class Program { Main, Biometric };
    enum class NetworkOutcome { NoUpdate, Installed, Declined };
    enum class StartOutcome { Continue, Restart };

    // feedback: the wait window; nullptr shows nothing but the messages.
    explicit Updater(UpdateSettings settings, UpdateFeedback *feedback = nullptr);
    ~Updater();

    QString programFolder() const;
    QString programPath(Program p) const;
    // FileVersion of the installed program ("" when missing).
    QString installedVersion(Program p) const;

    // --- network folder -------------------------------------------------------------
    // The check made when the settings are read. Installed: the program must close now.
    // askBeforeClosing: ask first (the settings were saved while the program is in use).
    NetworkOutcome checkNetworkFolder(bool askBeforeClosing = false);
    // Puts the folder's signed copy in place; true when installed.
    bool AtualizaPelaRede();
    bool AtualizaBiometriaPelaRede();

    // --- FTP ------------------------------------------------------------------------
    // The FTP step of the start: Restart when the main program was replaced (the caller
    // starts it again with restartProgram() and ends).
    StartOutcome runAtStart();
    // The menu item "Verificação de atualização".
    void Verificaoatualizao1Click();

    bool ConectadoInternet() const;
    bool ConectaServidorAtualizacao();
    // The announced version (dotted text); nothing when the version file could not be
    // read or does not announce one (the message was shown).
    std::optional<QString> VersaoServidor();
    std::optional<QString> VersaoServidorBiometria();
    bool BaixaAtualizacao();
    bool BaixaAtualizacaoBiometria();
    bool InstalaAtualizacao();
    bool InstalaAtualizacaoBiometria();

    // Starts the installed main program again, no arguments.
    bool restartProgram() const;

    // Tests replace the network state.
    void setConnectivityCheck(std::function<bool()> check) { m_connectivity = std::move(check); }
    // The messages of the last run, in order (what the prompts showed).
    const QStringList &messages() const { return m_messages; }

private:
    struct Kind;
    const Kind &kind(Program p) const;
    std::optional<QString> serverVersion(Program p);
    bool download(Program p);
    bool install(Program p);
    bool fromNetwork(Program p);
    bool checkKey();
    bool verifySignature(const QString &file, const QString &shownName);
    bool openWorkDir();
    bool putInPlace(Program p, const QString &newFile, const QString &version, bool keepPrevious);
    void say(const QString &text, bool isError = true);

    UpdateSettings m_settings;
    UpdateFeedback *m_feedback;
    ftp::Client m_ftp;
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_announced[2];
    std::function<bool()> m_connectivity;
    QStringList m_messages;
};

} // namespace tav
