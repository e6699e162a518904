#pragma once
// The local settings file Zodi.ini shared by the four programs: its sections and
// keys, the defaults written back into blank keys, and the reading done at every
// start of the main program (LeConfiguracao).
#include <QString>
#include <QStringList>

namespace tav {
class IniFile;
struct Session;
struct UpdateSettings;

namespace zodi {

// Sections and keys, spelled as existing files have them (matched without case).
inline const QString kBaseDados = QStringLiteral("BASE DE DADOS");
inline const QString kDataBase = QStringLiteral("DataBase");
inline const QString kServer = QStringLiteral("Server");
inline const QString kPorta = QStringLiteral("Porta");
inline const QString kUserID = QStringLiteral("UserID");
inline const QString kPassword = QStringLiteral("Password");
inline const QString kBackup = QStringLiteral("Backup");
inline const QString kSkin = QStringLiteral("Skin");           // section and key
inline const QString kTelaEmbutida = QStringLiteral("Tela embutida");
inline const QString kAtualizado = QStringLiteral("Atualizado");
inline const QString kCaminho = QStringLiteral("caminho");
inline const QString kAcessaFTP = QStringLiteral("AcessaFTP");
inline const QString kData = QStringLiteral("Data");
// Update server (their own keys in [Atualizado]; no built-in values).
inline const QString kServidorAtualizacao = QStringLiteral("ServidorAtualizacao");
inline const QString kUsuarioAtualizacao = QStringLiteral("UsuarioAtualizacao");
inline const QString kSenhaAtualizacao = QStringLiteral("SenhaAtualizacao");
inline const QString kPastaAtualizacao = QStringLiteral("PastaAtualizacao");
inline const QString kChaveAssinaturaAtualizacao = QStringLiteral("ChaveAssinaturaAtualizacao");
inline const QString kLeitor = QStringLiteral("Leitor");
inline const QString kBiometrico = QStringLiteral("Biometrico");
inline const QString kTitulo = QStringLiteral("Titulo");
inline const QString kImagens = QStringLiteral("IMAGENS");
// Where spreadsheet exports are written; blank: the user's documents folder.
inline const QString kPlanilha = QStringLiteral("Planilha");
inline const QString kPasta = QStringLiteral("Pasta");

// "Sim"/"sim"/"SIM" (surrounding blanks ignored).
bool isSim(const QString &value);

// The Zodi.ini of this installation: in the data folder.
QString defaultPath();

// The file kept open while a routine reads or writes it. Saving is atomic and, as
// the file holds the database password, readable by its owner only.
class ZodiFile {
public:
    explicit ZodiFile(QString path = defaultPath());
    ~ZodiFile();
    ZodiFile(const ZodiFile &) = delete;
    ZodiFile &operator=(const ZodiFile &) = delete;

    bool existed() const;
    QString value(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    void removeSection(const QString &section);
    // Writes the file when something changed; errors are returned, never thrown.
    bool save(QString *error = nullptr);
    IniFile &ini() { return *m_ini; }

private:
    IniFile *m_ini;
};

// The five connection keys of [BASE DE DADOS], as texts.
struct ConnectionSettings {
    QString database;
    QString server;
    QString port;
    QString user;
    QString password;
};

// Reads the five keys; each blank one gets its default, written back into the file
// (DataBase "tavelmor", Server "localhost", Porta "3306", UserID "root", Password
// the installation's default). What the console, importer and creator read at start.
ConnectionSettings readConnection(ZodiFile &file, const QString &defaultPassword);
ConnectionSettings readConnection(ZodiFile &file);
ConnectionSettings readConnection(IniFile &ini, const QString &defaultPassword);
// Writes the five keys as given (blanks included).
void writeConnection(ZodiFile &file, const ConnectionSettings &s);
void writeConnection(IniFile &ini, const ConnectionSettings &s);
// The defaults of the connection keys (company choice falls back to them).
ConnectionSettings connectionDefaults();

// What LeConfiguracao reads.
struct LocalSettings {
    QString skin;          // as read, untrimmed
    QString caminho;       // network update folder
    QString acessaFTP;     // "sim"/"não", blank when the question went unanswered
    QString biometrico;
    ConnectionSettings connection;
    QString backup;
    QString telaEmbutida;
    QString exportFolder;  // [Planilha] Pasta, trimmed; blank: the documents folder
    bool saved = true;     // false when the file could not be written
    QString saveError;     // why, when not saved

    bool acessaFTPOn() const { return isSim(acessaFTP); }
    bool biometricoOn() const { return isSim(biometrico); }
    bool telaEmbutidaOn() const { return isSim(telaEmbutida); }
};

// LeConfiguracao, without the window parts: reads the file, writes the missing
// defaults back, and asks once (through the prompt) whether updates come
// automatically when AcessaFTP is blank.
LocalSettings readLocalSettings(const QString &path = defaultPath());
// Copies what the main program keeps into its session record, and sets the folder
// of spreadsheet exports.
void applyToSession(const LocalSettings &s, Session &session, const QString &path = defaultPath());

// The start-up's warning, once per run of the program, when the settings could not
// be written. True when it was shown now.
bool warnNotSaved(const LocalSettings &s, const QString &path = defaultPath());

// The start-up's reading: readLocalSettings, the session's fields, and the skin
// applied. The network update check and the menu item belong to the main window.
LocalSettings leConfiguracao(Session &session, const QString &path = defaultPath());

// Titles of the custody, return, loan and theft terms.
const QStringList &termTitleKeys();
QString termTitleDefault(const QString &key);
// Reads [Titulo] key; a blank one is written back with its default.
QString termTitle(const QString &key, const QString &path = defaultPath());
void setTermTitle(const QString &key, const QString &value, const QString &path = defaultPath());

// [Atualizado] Data, the date of the last dated migration applied ("dd/mm/yyyy").
QString migrationDate(const QString &path = defaultPath());
void setMigrationDate(const QString &date, const QString &path = defaultPath());

// The update server.
struct UpdateServerSettings {
    QString host;
    QString user;
    QString password;
    QString remoteFolder;
    QString publicKey; // Ed25519 public key of the update archives, base64 or hex
};
UpdateServerSettings readUpdateServer(const QString &path = defaultPath());
// Everything the update reads: caminho, AcessaFTP, Biometrico and the update
// server ("host" or "host:port" in ServidorAtualizacao).
UpdateSettings updateSettings(const QString &path = defaultPath());

} // namespace zodi
} // namespace tav
