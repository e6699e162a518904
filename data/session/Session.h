#pragma once
// The state the whole main program shares: who is logged in and with which rights,
// the parameters and company data loaded at start, the local settings, and what one
// window hands to the next. A plain record; the code that fills it lives elsewhere.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantMap>

namespace tav {

// One member per rights column of `usuarios`, "S" granted or "N".
struct Direitos {
    QHash<QString, QString> values; // column name -> "S"/"N"

    // The rights columns of `usuarios`, in table order.
    static const QStringList &columns();

    QString value(const QString &column) const { return values.value(column, QStringLiteral("N")); }
    bool granted(const QString &column) const { return value(column) == QLatin1String("S"); }
    void set(const QString &column, const QString &v) { values.insert(column, v); }
    // Every right "S" but UtilizaTravamento and TravaExtra: the default session.
    static Direitos defaults();
};

// Setting columns of `numeros` the program reads at start and after the parameters window.
struct Parametros {
    QString MotivoPadrao;
    QString AlertaMSN;
    QString RolaAlerta;
    int TempoAlerta = 0;
    QString VerLiberados;
    QString LembreteMinimo;
    int Tempoantes = 0;
    QString RequerSenha;
    QString AlertaInicio;
    QString AlertaVenceCA;
    QString AlertaVenceVida;
    QString MultiplasEmpresas;
    QString LiberaDataEnt;
    QString TravaMatricula;
    QString UtilizaBarras;
    QString EmpresaPrincipal;
    QString EmpresaGrupo;
    QString PermiteLoc;
    QString trav_barra;
    QString trav_entr;
    QString sopatri;
    QString composai;
    QString Pais; // empresa.Pais of the current company
    QVariantMap all; // every setting column of the row as read, for the rarer ones
};

// The delivered row chosen in a return window.
struct EntregaSelecionada {
    QString PatrimonioAtual, ContratoAtual, ReciboAtual, SetorAtual, MotivoAtual, LocalAtual, CAAtual;
    int NumeroTermoAtual = 0, ContadorAtual = 0, ContadorInsumoAtual = 0;
    QDate DataEntregaAtual, DtVenceCAAtual;
    QTime HoraAtual;
    double QuantidadeAtual = 0;
};

// The invoice being entered, handed by the purchase entry to its line windows.
struct CompraAtual {
    QString NotaFiscal, Fornecedor, Pedido, DocumentoCompra;
    QDate Data;
};

struct Session {
    // Login
    QString UsuarioAtual = QStringLiteral("Administrador");
    QString TipoUsuario = QStringLiteral("A");
    bool AcessoLiberado = true;
    bool SessaoPadrao = true; // the default session (no login made)
    Direitos direitos = Direitos::defaults();
    Parametros parametros;

    // Company
    QString NomeEmpresaPrincipal;
    int LogoAltura = 0;
    int LogoLargura = 0;
    QString EmpresaAcesso;
    int EmpresaEscolhida = 0;

    // Connection settings (the password never goes into a message or a log)
    QString BaseDados, ServidorBanco, PortaBanco, UsuarioBanco, SenhaBanco;

    // Local settings
    QString BackupAutomatico;
    QString TelaEmbutida;
    QString LeitorBiometrico;
    QString NomeSkin;
    QString CaminhoIni;

    // Hand-over between windows
    bool CancelaProcesso = false;
    QString MatriculaAtual = QStringLiteral("00000000");
    QString TipoItemAtual;
    QString CodigoItemAtual;
    QString SoConsumivel = QStringLiteral("N");
    int FormChamador = 0;
    QString TelaOrigem;
    QString GrupoCargoAtual;
    QString HoraAtual; // time of the miscellaneous-item delivery being recorded (hh:mm:ss)
    QString GrupoEPIAtual;
    QString EntidadeAtual;
    QString ArquivoDigitalizado;
    QString ModoSaida;
    EntregaSelecionada entrega;
    CompraAtual compra;

    bool isAdministrator() const { return TipoUsuario == QLatin1String("A"); }
    bool telaEmbutida() const { return TelaEmbutida.trimmed().toUpper() == QLatin1String("SIM"); }
    bool leitorBiometrico() const { return LeitorBiometrico.trimmed().toUpper() == QLatin1String("SIM"); }
    // Back to the default session of a program without login.
    void setDefaultSession();
};

// The program's one session.
Session &session();

} // namespace tav
