-- Tavelmor: criação das tabelas.
-- Cada comando começa numa linha "CREATE" e termina na linha que acaba em "=utf8;".
-- As linhas de continuação começam com espaço ou ")", pois são unidas sem quebra.
-- Tabelas sem chave natural levam a coluna invisível rid (fora de SELECT * e de INSERT sem colunas).


-- Catálogos, unidades numeradas, estoque por local e tabelas auxiliares dos itens

-- Ferramentas (tipo F)
CREATE TABLE IF NOT EXISTS `itens` (
  `Codigo` VARCHAR(8) NOT NULL,
  `Nome` VARCHAR(50),
  `Estado` VARCHAR(15),
  `Tipo_de_uso` VARCHAR(25),
  `Unidade` VARCHAR(20),
  `Motivo` VARCHAR(45),
  `Quantidade` DOUBLE,
  `EstoqueMinimo` DOUBLE,
  `VidaUtil` INT,
  `QuantEnviada` DOUBLE,
  `QuantManutencao` DOUBLE,
  `DadosAquisicao` LONGTEXT,
  `Observacao` LONGTEXT,
  `Localizacao` VARCHAR(50),
  `TipoMaterial` VARCHAR(20),
  `Limite` DOUBLE,
  `Periodo` VARCHAR(15),
  `CodCompra` VARCHAR(15),
  `QuantAquisicao` DOUBLE,
  `QuantDevolve` DOUBLE,
  `QuantIrrecuperavel` DOUBLE,
  `Consumivel` VARCHAR(1),
  `QuantTransfere` DOUBLE,
  `QuantEmprestado` DOUBLE,
  `UnitBase` DOUBLE,
  `Maximo` DOUBLE,
  `NCM` VARCHAR(10),
  `emailsn` VARCHAR(1),
  `antecede` INT,
  `valordia` DOUBLE,
  `propria` VARCHAR(1),
  `nompropria` VARCHAR(50),
  `foto` LONGBLOB,
  `ajustapat` VARCHAR(1) DEFAULT 'N',
  PRIMARY KEY (`Codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- EPIs (tipo E)
CREATE TABLE IF NOT EXISTS `epi` (
  `Codigo` VARCHAR(8) NOT NULL,
  `Nome` VARCHAR(50),
  `Estado` VARCHAR(20),
  `Tipo_de_Uso` VARCHAR(25),
  `Unidade` VARCHAR(20),
  `Motivo` VARCHAR(45),
  `Quantidade` DOUBLE,
  `EstoqueMinimo` DOUBLE,
  `VidaUtil` INT,
  `QuantEnviada` DOUBLE,
  `QuantManutencao` DOUBLE,
  `DadosAquisicao` LONGTEXT,
  `Observacao` LONGTEXT,
  `Localizacao` VARCHAR(50),
  `Cor` VARCHAR(15),
  `CA` VARCHAR(15),
  `Limite` DOUBLE,
  `Periodo` VARCHAR(15),
  `CodCompra` VARCHAR(15),
  `QuantAquisicao` DOUBLE,
  `QuantDevolve` DOUBLE,
  `QuantIrrecuperavel` DOUBLE,
  `Consumivel` VARCHAR(1),
  `TipoMaterial` VARCHAR(20),
  `QuantTransfere` DOUBLE,
  `QuantEmprestado` DOUBLE,
  `UnitBase` DOUBLE,
  `Maximo` DOUBLE,
  `Validade` DATE,
  `Fabricante` VARCHAR(50),
  `NCM` VARCHAR(10),
  `emailsn` VARCHAR(1),
  `antecede` INT,
  `grupoepi` VARCHAR(8),
  `valordia` DOUBLE,
  `propria` VARCHAR(1),
  `nompropria` VARCHAR(50),
  `foto` LONGBLOB,
  `ajustapat` VARCHAR(1) DEFAULT 'N',
  PRIMARY KEY (`Codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Itens diversos (tipo I)
CREATE TABLE IF NOT EXISTS `insumos` (
  `Codigo` VARCHAR(8) NOT NULL,
  `Nome` VARCHAR(50),
  `Minimo` DOUBLE,
  `Unidade` VARCHAR(20),
  `TipoMaterial` VARCHAR(20),
  `Localizacao` VARCHAR(50),
  `Observacoes` LONGTEXT,
  `Tipo_de_uso` VARCHAR(50),
  `Quantidade` DOUBLE,
  `QuantEnviada` DOUBLE,
  `DadosCompra` LONGTEXT,
  `QuantComprada` DOUBLE,
  `QuantDevolve` DOUBLE,
  `Limite` DOUBLE,
  `Periodo` VARCHAR(15),
  `QuantManutencao` DOUBLE,
  `QuantIrrecuperavel` DOUBLE,
  `Consumivel` VARCHAR(1),
  `QuantTransfere` DOUBLE,
  `QuantEmprestado` DOUBLE,
  `UnitBase` DOUBLE,
  `Maximo` DOUBLE,
  `CodCompra` VARCHAR(15),
  `NCM` VARCHAR(10),
  `vidautil` INT,
  `emailsn` VARCHAR(1),
  `antecede` INT,
  `valordia` DOUBLE,
  `propria` VARCHAR(1),
  `nompropria` VARCHAR(50),
  `foto` LONGBLOB,
  `ajustapat` VARCHAR(1) DEFAULT 'N',
  PRIMARY KEY (`Codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Ferramentas numeradas (patrimônio)
CREATE TABLE IF NOT EXISTS `indifer` (
  `Codigo` VARCHAR(8) NOT NULL,
  `Patrimonio` VARCHAR(20) NOT NULL,
  `Observa` LONGTEXT,
  `EstadoItem` VARCHAR(20),
  `CodFornece` VARCHAR(5),
  `NotaFiscal` VARCHAR(10),
  `Descricao` VARCHAR(50),
  `Garantia` VARCHAR(50),
  `desmobilizado` VARCHAR(4),
  `local` VARCHAR(50),
  PRIMARY KEY (`Codigo`, `Patrimonio`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- EPIs numerados (patrimônio)
CREATE TABLE IF NOT EXISTS `indiepi` (
  `Codigo` VARCHAR(8) NOT NULL,
  `Patrimonio` VARCHAR(20) NOT NULL,
  `Observa` LONGTEXT,
  `EstadoItem` VARCHAR(20),
  `CodFornece` VARCHAR(5),
  `NotaFiscal` VARCHAR(10),
  `Descricao` VARCHAR(50),
  `Garantia` VARCHAR(50),
  `desmobilizado` VARCHAR(4),
  `local` VARCHAR(50),
  PRIMARY KEY (`Codigo`, `Patrimonio`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Itens diversos numerados (patrimônio)
CREATE TABLE IF NOT EXISTS `indiidi` (
  `Codigo` VARCHAR(8) NOT NULL,
  `Patrimonio` VARCHAR(20) NOT NULL,
  `Observa` LONGTEXT,
  `NotaFiscal` VARCHAR(10),
  `DtDevolucao` DATE,
  `CodFornece` VARCHAR(5),
  `EstadoItem` VARCHAR(20),
  `Descricao` VARCHAR(50),
  `Garantia` VARCHAR(50),
  `desmobilizado` VARCHAR(4),
  `local` VARCHAR(50),
  PRIMARY KEY (`Codigo`, `Patrimonio`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Componentes de ferramenta numerada
CREATE TABLE IF NOT EXISTS `composicaoferr` (
  `Codigo` VARCHAR(8),
  `Item` VARCHAR(50),
  `Patrimonio` VARCHAR(20),
  `MostraTermo` VARCHAR(1),
  `Quantidade` DOUBLE,
  `Contador` INT NOT NULL,
  `coditem` VARCHAR(8),
  `patitem` VARCHAR(20),
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Componentes de item diverso numerado
CREATE TABLE IF NOT EXISTS `composicao` (
  `Contador` INT NOT NULL,
  `Codigo` VARCHAR(8),
  `Item` VARCHAR(50),
  `Quantidade` DOUBLE,
  `Patrimonio` VARCHAR(20),
  `MostraTermo` VARCHAR(1),
  `coditem` VARCHAR(8),
  `patitem` VARCHAR(20),
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Estoque de ferramentas por local
CREATE TABLE IF NOT EXISTS `estoquef` (
  `Codigo` VARCHAR(8) NOT NULL,
  `Local` VARCHAR(50) NOT NULL,
  `Quantidade` DOUBLE,
  `observa` LONGTEXT,
  UNIQUE KEY `uk_codigo_local` (`Codigo`, `Local`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Estoque de EPIs por local
CREATE TABLE IF NOT EXISTS `estoquee` (
  `Codigo` VARCHAR(8) NOT NULL,
  `Local` VARCHAR(50) NOT NULL,
  `Quantidade` DOUBLE,
  `observa` LONGTEXT,
  UNIQUE KEY `uk_codigo_local` (`Codigo`, `Local`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Estoque de itens diversos por local
CREATE TABLE IF NOT EXISTS `estoquei` (
  `Codigo` VARCHAR(8) NOT NULL,
  `Local` VARCHAR(50) NOT NULL,
  `Quantidade` DOUBLE,
  `observa` LONGTEXT,
  UNIQUE KEY `uk_codigo_local` (`Codigo`, `Local`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Locais de armazenagem
CREATE TABLE IF NOT EXISTS `localizacao` (
  `Localizacao` VARCHAR(50) NOT NULL,
  PRIMARY KEY (`Localizacao`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Fornecedores
CREATE TABLE IF NOT EXISTS `fornecedores` (
  `Codigo` VARCHAR(5) NOT NULL,
  `Nome` VARCHAR(50),
  `Endereco` VARCHAR(50),
  `Bairro` VARCHAR(50),
  `Cidade` VARCHAR(50),
  `CEP` VARCHAR(10),
  `CGC` VARCHAR(20),
  `Telefone` VARCHAR(18),
  `FAX` VARCHAR(18),
  `InscricaoEstadual` VARCHAR(20),
  `Estado` VARCHAR(2),
  `EMAIL` VARCHAR(120),
  `HomePage` VARCHAR(120),
  `Banco` VARCHAR(30),
  `Agencia` VARCHAR(10),
  `Conta` VARCHAR(10),
  `Contato` VARCHAR(50),
  PRIMARY KEY (`Codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Unidades de medida
CREATE TABLE IF NOT EXISTS `unidade` (
  `Unidade` VARCHAR(20) NOT NULL,
  PRIMARY KEY (`Unidade`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Tipos de uso
CREATE TABLE IF NOT EXISTS `tipo` (
  `TipoUso` VARCHAR(25) NOT NULL,
  PRIMARY KEY (`TipoUso`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Tipos de material
CREATE TABLE IF NOT EXISTS `tipomaterial` (
  `Tipo` VARCHAR(20) NOT NULL,
  PRIMARY KEY (`Tipo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Proprietários de itens alugados
CREATE TABLE IF NOT EXISTS `propriet` (
  `codigo` VARCHAR(8),
  `nome` VARCHAR(50),
  `id` INT NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Grupos de EPI
CREATE TABLE IF NOT EXISTS `grupoepi` (
  `codigo` VARCHAR(8) NOT NULL,
  `grupo` VARCHAR(50),
  `valor` DOUBLE,
  `Tipo` VARCHAR(16),
  PRIMARY KEY (`codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- EPIs de cada grupo por variação (tamanho)
CREATE TABLE IF NOT EXISTS `codgrupoepi` (
  `grupoepi` VARCHAR(8),
  `variacao` VARCHAR(3),
  `codigo` VARCHAR(8),
  `id` INT NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- CAs fora da consulta nas entregas
CREATE TABLE IF NOT EXISTS `semca` (
  `CA` VARCHAR(15) NOT NULL,
  `DATA` DATE,
  `MOTIVO` VARCHAR(50),
  PRIMARY KEY (`CA`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;


-- Entregas, custódia, devoluções, históricos, baixas, vales e liberações

-- Ferramentas entregues aguardando termo
CREATE TABLE IF NOT EXISTS `ferramentas` (
  `Matricula` VARCHAR(8),
  `Codigo` VARCHAR(8),
  `Data` DATE,
  `Hora` TIME,
  `Patrimonio` VARCHAR(20),
  `Uso` VARCHAR(20),
  `Unidade` VARCHAR(20),
  `Motivo` VARCHAR(45),
  `Quantidade` DOUBLE,
  `Canteiro` VARCHAR(50),
  `Supervisor` VARCHAR(50),
  `VidaUtil` INT,
  `Dtdevolver` DATE,
  `Contrato` VARCHAR(14),
  `Recibo` VARCHAR(10),
  `PResponsa` VARCHAR(20),
  `Local` VARCHAR(50),
  `valordia` DOUBLE,
  `contador` INT NOT NULL,
  PRIMARY KEY (`contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- EPIs entregues aguardando termo
CREATE TABLE IF NOT EXISTS `aenviarepi` (
  `Matricula` VARCHAR(8),
  `Codigo` VARCHAR(8),
  `DataCriacao` DATE,
  `Hora` TIME,
  `Patrimonio` VARCHAR(20),
  `Uso` VARCHAR(20),
  `Unidade` VARCHAR(20),
  `Motivo` VARCHAR(45),
  `Quantidade` DOUBLE,
  `Setor` VARCHAR(50),
  `Supervisor` VARCHAR(50),
  `VidaUtil` INT,
  `CA` VARCHAR(15),
  `Dtdevolver` DATE,
  `Contrato` VARCHAR(14),
  `Recibo` VARCHAR(10),
  `DtVenceCA` DATE,
  `PResponsa` VARCHAR(20),
  `Local` VARCHAR(50),
  `valordia` DOUBLE,
  `contador` INT NOT NULL,
  PRIMARY KEY (`contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Saídas de itens diversos (sem NumeroTermo: aguardando termo)
CREATE TABLE IF NOT EXISTS `saidainsumos` (
  `Matricula` VARCHAR(8),
  `Codigo` VARCHAR(8),
  `Data` DATE,
  `Hora` TIME,
  `Patrimonio` VARCHAR(20),
  `Contrato` VARCHAR(14),
  `Uso` VARCHAR(20),
  `Motivo` VARCHAR(45),
  `Quantidade` DOUBLE,
  `TermoI` VARCHAR(1),
  `QtBaixar` DOUBLE,
  `DtDevolver` DATE,
  `Recibo` VARCHAR(10),
  `NumeroTermo` INT,
  `vidautil` INT,
  `Setor` VARCHAR(50),
  `PResponsa` VARCHAR(20),
  `Local` VARCHAR(50),
  `valordia` DOUBLE,
  `Contador` INT NOT NULL,
  `rresponsa` VARCHAR(80),
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Itens da entrega de balcão em andamento (estoque já baixado), por estação e execução
CREATE TABLE IF NOT EXISTS `balcaoitens` (
  `Contador` INT NOT NULL,
  `Estacao` VARCHAR(64) NOT NULL DEFAULT '',
  `Execucao` VARCHAR(48) NOT NULL DEFAULT '',
  `Tipo` CHAR(1) NOT NULL DEFAULT '',
  `Matricula` VARCHAR(8) NOT NULL DEFAULT '',
  `Codigo` VARCHAR(8) NOT NULL DEFAULT '',
  `Patrimonio` VARCHAR(20) NOT NULL DEFAULT '',
  `Quantidade` DOUBLE NOT NULL DEFAULT 0,
  `Local` VARCHAR(50),
  `Data` DATE,
  `Hora` TIME,
  `Motivo` VARCHAR(45),
  `Contrato` VARCHAR(14),
  `PResponsa` VARCHAR(20),
  `CA` VARCHAR(15),
  `DtVenceCA` DATE,
  `DtDevolver` DATE,
  `VidaUtil` INT,
  `valordia` DOUBLE,
  `Componente` CHAR(1) NOT NULL DEFAULT 'N',
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Ferramentas em poder do empregado (com termo)
CREATE TABLE IF NOT EXISTS `envioferramenta` (
  `Matricula` VARCHAR(8),
  `Data` DATE,
  `Hora` TIME,
  `Codigo` VARCHAR(8),
  `Patrimonio` VARCHAR(20),
  `Uso` VARCHAR(20),
  `Unidade` VARCHAR(20),
  `Motivo` VARCHAR(45),
  `Quantidade` DOUBLE,
  `Setor` VARCHAR(50),
  `Supervisor` VARCHAR(50),
  `NumeroResp` INT,
  `VidaUtil` INT,
  `Dtdevolver` DATE,
  `Contrato` VARCHAR(14),
  `Recibo` VARCHAR(10),
  `PResponsa` VARCHAR(20),
  `Local` VARCHAR(50),
  `valordia` DOUBLE,
  `contador` INT NOT NULL,
  PRIMARY KEY (`contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- EPIs em poder do empregado (com termo)
CREATE TABLE IF NOT EXISTS `envioepi` (
  `Matricula` VARCHAR(8),
  `Data` DATE,
  `Hora` TIME,
  `Codigo` VARCHAR(8),
  `Patrimonio` VARCHAR(20),
  `Uso` VARCHAR(20),
  `Unidade` VARCHAR(20),
  `Motivo` VARCHAR(45),
  `Quantidade` DOUBLE,
  `Setor` VARCHAR(50),
  `Supervisor` VARCHAR(50),
  `NumeroResp` INT,
  `VidaUtil` INT,
  `CA` VARCHAR(15),
  `Dtdevolver` DATE,
  `Contrato` VARCHAR(14),
  `Recibo` VARCHAR(10),
  `DtVenceCA` DATE,
  `PResponsa` VARCHAR(20),
  `Local` VARCHAR(50),
  `valordia` DOUBLE,
  `contador` INT NOT NULL,
  PRIMARY KEY (`contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Histórico de todas as entregas
CREATE TABLE IF NOT EXISTS `historicoenvios` (
  `Matricula` VARCHAR(8),
  `Codigo` VARCHAR(8),
  `Tipo` VARCHAR(1),
  `Patrimonio` VARCHAR(20),
  `Data` DATE,
  `Contrato` VARCHAR(14),
  `Quantidade` DOUBLE,
  `Motivo` VARCHAR(45),
  `CA` VARCHAR(15),
  `NumeroTermo` INT,
  `Hora` TIME,
  `Recibo` VARCHAR(10),
  `DtVenceCA` DATE,
  `VidaUtil` INT,
  `PResponsa` VARCHAR(20),
  `Local` VARCHAR(50),
  `valordia` DOUBLE,
  `Contador` INT NOT NULL,
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Registro de termos de ferramentas (R/D)
CREATE TABLE IF NOT EXISTS `registrosdevresp` (
  `Tipo` VARCHAR(1) NOT NULL,
  `Numero` INT NOT NULL,
  `Data` DATE,
  `Matricula` VARCHAR(8),
  `Kit` VARCHAR(50),
  `Observacoes` LONGTEXT,
  UNIQUE KEY `uk_tipo_numero` (`Tipo`, `Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Registro de termos de EPI (R/D)
CREATE TABLE IF NOT EXISTS `registrode_epi` (
  `Tipo` VARCHAR(1) NOT NULL,
  `Numero` INT NOT NULL,
  `Data` DATE,
  `Matricula` VARCHAR(8),
  `Kit` VARCHAR(50),
  `Observacoes` LONGTEXT,
  UNIQUE KEY `uk_tipo_numero` (`Tipo`, `Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Registro de termos de itens diversos (R/D)
CREATE TABLE IF NOT EXISTS `reginsumos` (
  `Tipo` VARCHAR(1) NOT NULL,
  `Numero` INT NOT NULL,
  `Data` DATE,
  `Matricula` VARCHAR(8),
  `Kit` VARCHAR(50),
  `Observacoes` LONGTEXT,
  UNIQUE KEY `uk_tipo_numero` (`Tipo`, `Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Protocolos de termos
CREATE TABLE IF NOT EXISTS `protocolo` (
  `Protocolo` INT NOT NULL,
  `Termo` INT NOT NULL,
  `Modo` VARCHAR(1) NOT NULL,
  `Tipo` VARCHAR(1) NOT NULL,
  `DtEmite` DATE,
  `DtEntrega` DATE,
  `DtAssina` DATE,
  `DtDevolve` DATE,
  `DtArquiva` DATE,
  `EntreguePara` VARCHAR(50),
  `Referencia` VARCHAR(12),
  `Matricula` VARCHAR(8),
  UNIQUE KEY `uk_protocolo_termo_modo_tipo` (`Protocolo`, `Termo`, `Modo`, `Tipo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Ferramentas devolvidas aguardando termo
CREATE TABLE IF NOT EXISTS `devolucao` (
  `Matricula` VARCHAR(8),
  `Quantidade` DOUBLE,
  `Ferramenta` VARCHAR(8),
  `Motivo` VARCHAR(45),
  `QtdPendente` DOUBLE,
  `Data` DATE,
  `Vale` DOUBLE,
  `Numerodevol` INT,
  `Patrimonio` VARCHAR(20),
  `Contrato` VARCHAR(14),
  `Hora` TIME,
  `Recibo` VARCHAR(10),
  `NumeroResp` INT,
  `MotivoEntrega` VARCHAR(45),
  `DataEntrega` DATE,
  `HoraEntrega` TIME,
  `ReciboD` VARCHAR(10),
  `PResponsa` VARCHAR(20),
  `Local` VARCHAR(50),
  `ultimovalor` DOUBLE,
  `valordia` DOUBLE,
  `totaldia` DOUBLE,
  `numdia` INT,
  `Contador` INT NOT NULL,
  `ValorVale` DOUBLE,
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- EPIs devolvidos aguardando termo
CREATE TABLE IF NOT EXISTS `devolveepi` (
  `Matricula` VARCHAR(8),
  `Quantidade` DOUBLE,
  `Codigo` VARCHAR(8),
  `Motivo` VARCHAR(45),
  `QtdPagas` DOUBLE,
  `Vale` DOUBLE,
  `Data` DATE,
  `NumeroDevol` INT,
  `QtdPendente` DOUBLE,
  `Patrimonio` VARCHAR(20),
  `CA` VARCHAR(15),
  `Contrato` VARCHAR(14),
  `Hora` TIME,
  `Recibo` VARCHAR(10),
  `DtVenceCA` DATE,
  `NumeroResp` INT,
  `MotivoEntrega` VARCHAR(45),
  `DataEntrega` DATE,
  `HoraEntrega` TIME,
  `ReciboD` VARCHAR(10),
  `PResponsa` VARCHAR(20),
  `Local` VARCHAR(50),
  `ultimovalor` DOUBLE,
  `valordia` DOUBLE,
  `totaldia` DOUBLE,
  `numdia` INT,
  `Contador` INT NOT NULL,
  `ValorVale` DOUBLE,
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Devoluções de itens diversos
CREATE TABLE IF NOT EXISTS `devolveinsumos` (
  `Matricula` VARCHAR(8),
  `Codigo` VARCHAR(8),
  `Data` DATE,
  `Patrimonio` VARCHAR(20),
  `Contrato` VARCHAR(14),
  `Uso` VARCHAR(20),
  `Motivo` VARCHAR(45),
  `Quantidade` DOUBLE,
  `QtdPagas` DOUBLE,
  `QtdPendentes` DOUBLE,
  `Vale` DOUBLE,
  `Hora` TIME,
  `Recibo` VARCHAR(10),
  `Pedido` VARCHAR(20),
  `NumeroTermo` INT,
  `NumeroResp` INT,
  `MotivoEntrega` VARCHAR(45),
  `DataEntrega` DATE,
  `HoraEntrega` TIME,
  `ReciboD` VARCHAR(10),
  `PResponsa` VARCHAR(20),
  `Local` VARCHAR(50),
  `ultimovalor` DOUBLE,
  `valordia` DOUBLE,
  `totaldia` DOUBLE,
  `numdia` INT,
  `Contador` INT NOT NULL,
  `ValorVale` DOUBLE,
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Histórico de devoluções de ferramentas
CREATE TABLE IF NOT EXISTS `histdev` (
  `Matricula` VARCHAR(8),
  `Quant` DOUBLE,
  `Ferramenta` VARCHAR(8),
  `Motivo` VARCHAR(45),
  `QtdPagas` DOUBLE,
  `Data` DATE,
  `NumeroDevol` INT,
  `QtdPendente` DOUBLE,
  `Patrimonio` VARCHAR(20),
  `Contrato` VARCHAR(14),
  `Hora` TIME,
  `NumeroResp` INT,
  `Recibo` VARCHAR(10),
  `MotivoEntrega` VARCHAR(45),
  `DataEntrega` DATE,
  `HoraEntrega` TIME,
  `ReciboD` VARCHAR(10),
  `PResponsa` VARCHAR(20),
  `Local` VARCHAR(50),
  `valordia` DOUBLE,
  `totaldia` DOUBLE,
  `numdia` INT,
  `Devolvida` VARCHAR(1),
  `Cotador` INT NOT NULL,
  `Vale` DOUBLE,
  `ValorVale` DOUBLE,
  PRIMARY KEY (`Cotador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Histórico de devoluções de EPI
CREATE TABLE IF NOT EXISTS `histepi` (
  `Matricula` VARCHAR(8),
  `Quantidade` DOUBLE,
  `EPI` VARCHAR(8),
  `Motivo` VARCHAR(45),
  `QtdPagas` DOUBLE,
  `Vale` DOUBLE,
  `Data` DATE,
  `NumeroDevol` INT,
  `QtdPendente` DOUBLE,
  `Patrimonio` VARCHAR(20),
  `CA` VARCHAR(15),
  `Contrato` VARCHAR(14),
  `Hora` TIME,
  `DtVenceCA` DATE,
  `NumeroResp` INT,
  `Feito` INT,
  `Recibo` VARCHAR(10),
  `MotivoEntrega` VARCHAR(45),
  `DataEntrega` DATE,
  `HoraEntrega` TIME,
  `ReciboD` VARCHAR(10),
  `PResponsa` VARCHAR(20),
  `Local` VARCHAR(50),
  `valordia` DOUBLE,
  `totaldia` DOUBLE,
  `numdia` INT,
  `Contador` INT NOT NULL,
  `ValorVale` DOUBLE,
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Retorno de ferramentas ao estoque
CREATE TABLE IF NOT EXISTS `retornoferramenta` (
  `Data` DATE,
  `Codigo` VARCHAR(8),
  `Quantidade` DOUBLE,
  `Descricao` VARCHAR(50),
  `Local` VARCHAR(50),
  `Numero` INT NOT NULL,
  PRIMARY KEY (`Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Retorno de EPIs ao estoque
CREATE TABLE IF NOT EXISTS `retornoepi` (
  `Data` DATE,
  `Codigo` VARCHAR(8),
  `Quantidade` DOUBLE,
  `Descricao` VARCHAR(50),
  `Local` VARCHAR(50),
  `CA` VARCHAR(15),
  `dataca` DATE,
  `fabricante` VARCHAR(50),
  `Numero` INT NOT NULL,
  PRIMARY KEY (`Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Retorno de itens diversos ao estoque
CREATE TABLE IF NOT EXISTS `retornoinsumo` (
  `Data` DATE,
  `Codigo` VARCHAR(8),
  `Quantidade` DOUBLE,
  `Descricao` VARCHAR(50),
  `Local` VARCHAR(50),
  `Numero` INT NOT NULL,
  PRIMARY KEY (`Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Baixas por irrecuperável ou extravio
CREATE TABLE IF NOT EXISTS `irrecuperavel` (
  `Codigo` VARCHAR(8),
  `Data` DATE,
  `Matricula` VARCHAR(8),
  `Quantidade` DOUBLE,
  `Defeito` LONGTEXT,
  `Unidade` VARCHAR(20),
  `DataBaixa` DATE,
  `Tipo` VARCHAR(1),
  `Patrimonio` VARCHAR(20),
  `Hora` TIME,
  `Motivo` VARCHAR(45),
  `Numerotermo` INT,
  `PResponsa` VARCHAR(20),
  `Local` VARCHAR(50),
  `Numero` INT NOT NULL,
  `servtroca` LONGBLOB,
  PRIMARY KEY (`Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Baixas de consumíveis
CREATE TABLE IF NOT EXISTS `consumidos` (
  `Codigo` VARCHAR(8),
  `Matricula` VARCHAR(8),
  `Quantidade` DOUBLE,
  `DataBaixa` DATE,
  `Tipo` VARCHAR(1),
  `Patrimonio` VARCHAR(20),
  `Hora` TIME,
  `Observacao` LONGTEXT,
  `numerotermo` INT,
  `numerodevol` INT,
  `PResponsa` VARCHAR(20),
  `Local` VARCHAR(50),
  `Contador` INT NOT NULL,
  `Valor` DOUBLE,
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Vales a pagar pelos empregados
CREATE TABLE IF NOT EXISTS `vales` (
  `Data` DATE,
  `Item` VARCHAR(8),
  `Vale` DOUBLE,
  `Tipo` VARCHAR(1),
  `Hora` TIME,
  `Matricula` VARCHAR(8),
  `NumeroDevol` INT,
  `datapagto` DATE,
  `dataimpresso` DATE,
  `DtVencto` DATE,
  `TipoVV` VARCHAR(5),
  `NParcela` INT,
  `Patrimonio` VARCHAR(20),
  `ObservPat` LONGTEXT,
  `Contador` INT NOT NULL,
  `ValorVale` DOUBLE,
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Baixas de itens diversos do estoque
CREATE TABLE IF NOT EXISTS `baixainsumos` (
  `Matricula` VARCHAR(8),
  `Codigo` VARCHAR(8),
  `Patrimonio` VARCHAR(20),
  `Data` DATE,
  `Contrato` VARCHAR(14),
  `Quantidade` DOUBLE,
  `Motivo` VARCHAR(45),
  `Fornecedor` VARCHAR(5),
  `NFRemessa` VARCHAR(10),
  `DataBaixa` DATE,
  `DocumentoCompra` VARCHAR(15),
  `Local` VARCHAR(50),
  `Contador` INT NOT NULL,
  `Valor` DOUBLE,
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Vendas de itens diversos numerados
CREATE TABLE IF NOT EXISTS `vendas` (
  `Codigo` VARCHAR(8),
  `Patrimonio` VARCHAR(20),
  `NotaFiscal` VARCHAR(10),
  `CodFornece` VARCHAR(5),
  `Parcelado` INT,
  `Data` DATE,
  `Hora` TIME,
  `Matricula` VARCHAR(8),
  `Observacoes` LONGTEXT,
  `DtEmissao` DATE,
  `intervalo` INT,
  `valor` DOUBLE,
  `Local` VARCHAR(50),
  `Contador` INT NOT NULL,
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Ferramentas pendentes por falta de estoque; sem chave natural
CREATE TABLE IF NOT EXISTS `ferramentasdep` (
  `Matricula` VARCHAR(8),
  `Ferramenta` VARCHAR(8),
  `Quantidade` DOUBLE,
  `Ocorrencia` VARCHAR(50),
  `Supervisor` VARCHAR(50),
  `Data` DATE,
  `Hora` TIME,
  `Local` VARCHAR(50),
  `rid` BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
  UNIQUE KEY `rid` (`rid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- EPIs pendentes por falta de estoque; sem chave natural
CREATE TABLE IF NOT EXISTS `epidep` (
  `Matricula` VARCHAR(8),
  `EPI` VARCHAR(8),
  `Quantidade` DOUBLE,
  `Ocorrencia` VARCHAR(50),
  `Supervisor` VARCHAR(50),
  `Canteiro` VARCHAR(50),
  `Data` DATE,
  `Hora` TIME,
  `Local` VARCHAR(50),
  `rid` BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
  UNIQUE KEY `rid` (`rid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Itens diversos pendentes por falta de estoque; sem chave natural
CREATE TABLE IF NOT EXISTS `insumosdep` (
  `Matricula` VARCHAR(8),
  `Insumo` VARCHAR(8),
  `Quantidade` DOUBLE,
  `Ocorrencia` VARCHAR(50),
  `Supervisor` VARCHAR(50),
  `Canteiro` VARCHAR(50),
  `Data` DATE,
  `Hora` TIME,
  `Local` VARCHAR(50),
  `rid` BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
  UNIQUE KEY `rid` (`rid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Liberações de entrega
CREATE TABLE IF NOT EXISTS `dideduzov` (
  `Data` DATE,
  `Hora` TIME,
  `Matricula` VARCHAR(8),
  `Codigo` VARCHAR(8),
  `Quantidade` DOUBLE,
  `DataDevolve` DATE,
  `Tipo` VARCHAR(1),
  `Patrimonio` VARCHAR(20),
  `Autorizador` VARCHAR(20),
  `Numero` INT NOT NULL,
  PRIMARY KEY (`Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Pedidos de liberação aguardando autorização
CREATE TABLE IF NOT EXISTS `aglibera` (
  `data` DATE NOT NULL,
  `Hora` TIME NOT NULL,
  `matricula` VARCHAR(8) NOT NULL,
  `Codigo` VARCHAR(8) NOT NULL,
  `Quantidade` DOUBLE,
  `Tipo` VARCHAR(1),
  `Motivo` VARCHAR(80),
  PRIMARY KEY (`data`, `Hora`, `matricula`, `Codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Limites por empregado e item
CREATE TABLE IF NOT EXISTS `limite` (
  `Matricula` VARCHAR(8) NOT NULL,
  `Codigo` VARCHAR(8) NOT NULL,
  `Empregado` VARCHAR(60),
  `Item` VARCHAR(50),
  `Limite` DOUBLE,
  `Pago` DOUBLE,
  `Tipo` VARCHAR(15),
  UNIQUE KEY `uk_matricula_codigo` (`Matricula`, `Codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;


-- Empregados, organização, crachás, kits, bloqueios e empréstimos

-- Empregados
CREATE TABLE IF NOT EXISTS `empregados` (
  `Matricula` VARCHAR(8) NOT NULL,
  `Cargo` VARCHAR(50),
  `Setor` VARCHAR(50),
  `Encarregado` VARCHAR(50),
  `Dt_Admissao` DATE,
  `Dt_Demissao` DATE,
  `Hora_Entrada` VARCHAR(5),
  `Hora_Saida` VARCHAR(5),
  `Chapeira` VARCHAR(10),
  `Observacao` VARCHAR(60),
  `Turma` VARCHAR(50),
  `Supervisores` VARCHAR(50),
  `RG` VARCHAR(15),
  `ExpRG` VARCHAR(6),
  `Historico` LONGTEXT,
  `Contrato` VARCHAR(14),
  `NCamisa` VARCHAR(6),
  `NBota` VARCHAR(6),
  `NCalca` VARCHAR(6),
  `Altura` DOUBLE,
  `Peso` DOUBLE,
  `CPF` VARCHAR(14),
  `Turno` VARCHAR(1),
  `kitvincula` VARCHAR(50),
  `CartTrabalho` VARCHAR(18),
  `SerieTrabalho` VARCHAR(10),
  `GuardaPO` VARCHAR(4),
  `Nome` VARCHAR(60),
  `Endereco` VARCHAR(50),
  `NumCasa` INT,
  `Bairro` VARCHAR(50),
  `Cidade` VARCHAR(50),
  `Estado` VARCHAR(2),
  `Cep` VARCHAR(9),
  `TipoTelefone` VARCHAR(35),
  `Telefone` VARCHAR(25),
  `Celular` VARCHAR(20),
  `Email` VARCHAR(100),
  `DtNascimento` DATE,
  `PossuiDef` VARCHAR(1),
  `DescreDef` VARCHAR(60),
  `AssinaturaDigital` VARCHAR(255),
  `Autorizador` VARCHAR(1),
  `PIS` VARCHAR(14),
  `EstadoCivil` VARCHAR(12),
  `DtEmitRG` DATE,
  `Escolaridade` VARCHAR(20),
  `ContatoAci` VARCHAR(50),
  `TelefoneAci` VARCHAR(25),
  `CelularAci` VARCHAR(20),
  `GrupoSangue` VARCHAR(3),
  `Salario` DOUBLE,
  `Empresa` VARCHAR(60) NOT NULL,
  `Pai` VARCHAR(50),
  `Mae` VARCHAR(50),
  `PastaDocumentos` VARCHAR(140),
  `somentekit` VARCHAR(1),
  `Macacao` VARCHAR(5),
  `DataUEmail` DATE,
  `EnviaEmail` VARCHAR(1),
  `egerente` VARCHAR(1),
  `eencarregado` VARCHAR(1),
  `esupervisor` VARCHAR(1),
  `Inativo` VARCHAR(1),
  `eempregado` VARCHAR(1),
  `Acuidade` VARCHAR(1),
  `Foto` LONGBLOB,
  PRIMARY KEY (`Matricula`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Cargos
CREATE TABLE IF NOT EXISTS `cargos` (
  `CARGO` VARCHAR(50) NOT NULL,
  `CBO` VARCHAR(10),
  `grupo` VARCHAR(15),
  PRIMARY KEY (`CARGO`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Setores
CREATE TABLE IF NOT EXISTS `setor` (
  `Setor` VARCHAR(50) NOT NULL,
  PRIMARY KEY (`Setor`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Supervisores
CREATE TABLE IF NOT EXISTS `super` (
  `Supervisores` VARCHAR(50) NOT NULL,
  `email` VARCHAR(200),
  PRIMARY KEY (`Supervisores`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Encarregados
CREATE TABLE IF NOT EXISTS `supervisores` (
  `Encarregados` VARCHAR(50) NOT NULL,
  `email` VARCHAR(200),
  PRIMARY KEY (`Encarregados`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Gerências
CREATE TABLE IF NOT EXISTS `gerencia` (
  `Gerente` VARCHAR(50) NOT NULL,
  `email` VARCHAR(200),
  PRIMARY KEY (`Gerente`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Grupos de cargos
CREATE TABLE IF NOT EXISTS `grupo` (
  `grupo` VARCHAR(15) NOT NULL,
  PRIMARY KEY (`grupo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Turnos
CREATE TABLE IF NOT EXISTS `turnos` (
  `Turno` VARCHAR(1) NOT NULL,
  `Descricao` VARCHAR(20),
  `HoraDe` VARCHAR(5),
  `HoraAte` VARCHAR(5),
  `Observacao` LONGTEXT,
  PRIMARY KEY (`Turno`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Contratos (centros de custo)
CREATE TABLE IF NOT EXISTS `contratos` (
  `Contrato` VARCHAR(14) NOT NULL,
  `Descricao` VARCHAR(80),
  PRIMARY KEY (`Contrato`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Motivos de entrega e devolução
CREATE TABLE IF NOT EXISTS `motivos` (
  `Motivo` VARCHAR(45) NOT NULL,
  PRIMARY KEY (`Motivo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Itens bloqueados por empregado
CREATE TABLE IF NOT EXISTS `bloqueio` (
  `Codigo` VARCHAR(8) NOT NULL,
  `Tipo` VARCHAR(1) NOT NULL,
  `Matricula` VARCHAR(8) NOT NULL,
  `Data` DATE,
  `Hora` TIME,
  `Motivo` VARCHAR(80),
  UNIQUE KEY `uk_codigo_tipo_matricula` (`Codigo`, `Tipo`, `Matricula`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Documentos do empregado
CREATE TABLE IF NOT EXISTS `bancoimagens` (
  `Matricula` VARCHAR(8),
  `Descricao` VARCHAR(80),
  `Caminho` VARCHAR(140),
  `Numero` INT NOT NULL,
  PRIMARY KEY (`Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Crachás emitidos
CREATE TABLE IF NOT EXISTS `cracha` (
  `Emitida` DATE,
  `Matricula` VARCHAR(8),
  `Nome` VARCHAR(50),
  `Funcao` VARCHAR(50),
  `Obra` VARCHAR(50),
  `Empresa` VARCHAR(60) NOT NULL,
  `Inicio` DATE,
  `Autorizado` VARCHAR(50),
  `DataExame` DATE,
  `Validade` DATE,
  `Observacao` LONGTEXT,
  `Numero` INT NOT NULL,
  `Foto` LONGBLOB,
  PRIMARY KEY (`Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Fila de impressão de crachás
CREATE TABLE IF NOT EXISTS `crachasai` (
  `Numero` INT NOT NULL,
  `Emitida` DATE,
  `Matricula` VARCHAR(8),
  `Nome` VARCHAR(50),
  `Funcao` VARCHAR(50),
  `Obra` VARCHAR(50),
  `Empresa` VARCHAR(60) NOT NULL,
  `Inicio` DATE,
  `Autorizado` VARCHAR(50),
  `DataExame` DATE,
  `Validade` DATE,
  `Observacao` LONGTEXT,
  `Foto` LONGBLOB,
  PRIMARY KEY (`Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Kits
CREATE TABLE IF NOT EXISTS `kitferramentas` (
  `Kit` VARCHAR(50) NOT NULL,
  PRIMARY KEY (`Kit`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Ferramentas do kit
CREATE TABLE IF NOT EXISTS `descricaokit` (
  `NomeKit` VARCHAR(50) NOT NULL,
  `Ferramenta` VARCHAR(8) NOT NULL,
  `Quantidade` DOUBLE,
  UNIQUE KEY `uk_nomekit_ferramenta` (`NomeKit`, `Ferramenta`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- EPIs do kit (tipo G: grupo de EPI); sem chave natural
CREATE TABLE IF NOT EXISTS `kit_epi` (
  `NomeKit` VARCHAR(50),
  `EPI` VARCHAR(8),
  `Quantidade` DOUBLE,
  `tipo` VARCHAR(1),
  `rid` BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
  UNIQUE KEY `rid` (`rid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Itens diversos do kit
CREATE TABLE IF NOT EXISTS `kit_insumos` (
  `NomeKit` VARCHAR(50) NOT NULL,
  `Insumo` VARCHAR(8) NOT NULL,
  `Quantidade` DOUBLE,
  UNIQUE KEY `uk_nomekit_insumo` (`NomeKit`, `Insumo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Vida útil e limite por grupo de cargo
CREATE TABLE IF NOT EXISTS `idvidafu` (
  `grupo` VARCHAR(15) NOT NULL,
  `tipo` VARCHAR(1) NOT NULL,
  `codigo` VARCHAR(8) NOT NULL,
  `vidautil` INT,
  `limite` DOUBLE,
  `periodo` VARCHAR(15),
  UNIQUE KEY `uk_grupo_tipo_codigo` (`grupo`, `tipo`, `codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Empresas correlatas
CREATE TABLE IF NOT EXISTS `ecorrelatas` (
  `Codigo` VARCHAR(3) NOT NULL,
  `Nome` VARCHAR(60),
  PRIMARY KEY (`Codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Pessoas de empresas correlatas
CREATE TABLE IF NOT EXISTS `funciconexo` (
  `Matricula` VARCHAR(8) NOT NULL,
  `Empresa` VARCHAR(3) NOT NULL,
  `Cargo` VARCHAR(50),
  `Setor` VARCHAR(50),
  `Encarregado` VARCHAR(50),
  `Supervisor` VARCHAR(50),
  `RG` VARCHAR(15),
  `ExpRG` VARCHAR(6),
  `Contrato` VARCHAR(14),
  `CPF` VARCHAR(14),
  `Nome` VARCHAR(60),
  `dt_admissao` DATE,
  `dt_demissao` DATE,
  `foto` LONGBLOB,
  UNIQUE KEY `uk_matricula_empresa` (`Matricula`, `Empresa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Empréstimos a empresas correlatas
CREATE TABLE IF NOT EXISTS `emprestimos` (
  `Matricula` VARCHAR(8),
  `Empresa` VARCHAR(3),
  `Codigo` VARCHAR(8),
  `Tipo` VARCHAR(1),
  `Patrimonio` VARCHAR(20),
  `Quantidade` DOUBLE,
  `DataEntrega` DATE,
  `NumResp` INT,
  `DataDevol` DATE,
  `NumDevol` INT,
  `Contrato` VARCHAR(14),
  `CA` VARCHAR(15),
  `Motivo` VARCHAR(45),
  `Paga` DOUBLE,
  `Irrecuperavel` VARCHAR(1),
  `Motivodevol` VARCHAR(45),
  `PResponsa` VARCHAR(20),
  `Local` VARCHAR(50),
  `Hora` TIME,
  `HoraD` TIME,
  `Numero` INT NOT NULL,
  `Vale` DOUBLE,
  PRIMARY KEY (`Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;


-- Compras, requisições, transferências, manutenção, aferições e testes

-- Notas fiscais de compra
CREATE TABLE IF NOT EXISTS `notascompra` (
  `NotaFiscal` VARCHAR(10) NOT NULL,
  `Fornecedor` VARCHAR(5) NOT NULL,
  `Data` DATE,
  `DocumentoCompra` VARCHAR(15),
  `VenctoNota` DATE,
  `CaminhoDocumento` VARCHAR(140),
  `Contrato` VARCHAR(14),
  `Pedido` VARCHAR(20),
  UNIQUE KEY `uk_notafiscal_fornecedor` (`NotaFiscal`, `Fornecedor`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Itens de compra de ferramentas e EPIs
CREATE TABLE IF NOT EXISTS `aquisicoes` (
  `NotaFiscal` VARCHAR(10),
  `Data` DATE,
  `Fornecedor` VARCHAR(5),
  `Item` VARCHAR(8),
  `Contrato` VARCHAR(14),
  `DocumentoCompra` VARCHAR(15),
  `Qtdade` DOUBLE,
  `Tipo` VARCHAR(1),
  `VenctoNota` DATE,
  `CaminhoDocumento` VARCHAR(140),
  `Patrimonio` VARCHAR(20),
  `Pedido` VARCHAR(20),
  `CA` VARCHAR(15),
  `Dataca` DATE,
  `Fabricante` VARCHAR(50),
  `Local` VARCHAR(50),
  `Contador` INT NOT NULL,
  `ValUnitario` DOUBLE,
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Itens de compra de itens diversos
CREATE TABLE IF NOT EXISTS `comprainsumos` (
  `NotaFiscal` VARCHAR(10),
  `Data` DATE,
  `Fornecedor` VARCHAR(5),
  `Codigo` VARCHAR(8),
  `Contrato` VARCHAR(14),
  `DocumentoCompra` VARCHAR(15),
  `NFRemessa` VARCHAR(10),
  `Quantidade` DOUBLE,
  `VenctoNota` DATE,
  `CaminhoDocumento` VARCHAR(140),
  `Patrimonio` VARCHAR(20),
  `Pedido` VARCHAR(20),
  `fabricante` VARCHAR(50),
  `Local` VARCHAR(50),
  `Contador` INT NOT NULL,
  `ValUnitario` DOUBLE,
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Requisições a fornecedores
CREATE TABLE IF NOT EXISTS `regrequisita` (
  `Numero` INT NOT NULL,
  `Data` DATE,
  `Fornecedor` VARCHAR(5),
  `Observacao` LONGTEXT,
  `Aplicabilidade` VARCHAR(50),
  `Pedido` VARCHAR(20),
  `formapagto` VARCHAR(30),
  PRIMARY KEY (`Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Itens das requisições
CREATE TABLE IF NOT EXISTS `requisita` (
  `AutoNumero` INT NOT NULL,
  `Numero` INT,
  `Fornecedor` VARCHAR(5),
  `Codigo` VARCHAR(8),
  `Tipo` VARCHAR(1),
  `Pedido` VARCHAR(20),
  `Qtdade` DOUBLE,
  `vlpagar` DOUBLE,
  `DtEntrega` DATE,
  `Observacao` LONGTEXT,
  `Recebido` VARCHAR(4),
  PRIMARY KEY (`AutoNumero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Transferências para almoxarifados
CREATE TABLE IF NOT EXISTS `regtransfere` (
  `Numero` INT NOT NULL,
  `Data` DATE,
  `Destinatario` VARCHAR(50),
  `Observacao` LONGTEXT,
  `Endereco` VARCHAR(60),
  `NFOrigem` VARCHAR(10),
  `Fornecedor` VARCHAR(5),
  PRIMARY KEY (`Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Itens das transferências
CREATE TABLE IF NOT EXISTS `transferencia` (
  `Numero` INT,
  `Codigo` VARCHAR(8),
  `Tipo` VARCHAR(1),
  `Qtdade` DOUBLE,
  `Observacao` LONGTEXT,
  `NFOrigem` VARCHAR(10),
  `Fornecedor` VARCHAR(5),
  `Local` VARCHAR(50),
  `AutoNumero` INT NOT NULL,
  PRIMARY KEY (`AutoNumero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Transferências entre locais
CREATE TABLE IF NOT EXISTS `transfloc` (
  `Data` DATE,
  `Hora` TIME,
  `codigo` VARCHAR(8),
  `tipo` VARCHAR(1),
  `Quantidade` DOUBLE,
  `LOrigem` VARCHAR(50),
  `LDestino` VARCHAR(50),
  `Motivo` LONGTEXT,
  `Contador` INT NOT NULL,
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Itens em manutenção
CREATE TABLE IF NOT EXISTS `manutencao` (
  `Codigo` VARCHAR(8),
  `Matricula` VARCHAR(8),
  `Defeito` LONGTEXT,
  `Telefone` VARCHAR(18),
  `Contato` VARCHAR(50),
  `Quantidade` DOUBLE,
  `Tipo` VARCHAR(1),
  `Patrimonio` VARCHAR(20),
  `NomeFirma` VARCHAR(50),
  `DataEntrada` DATE,
  `DataSaida` DATE,
  `Hora` TIME,
  `NFRemessa` VARCHAR(10),
  `NFRemessaDV` VARCHAR(10),
  `DataDV` DATE,
  `HoraDV` TIME,
  `Prazo` INT,
  `Local` VARCHAR(50),
  `caminho01` VARCHAR(120),
  `caminho02` VARCHAR(120),
  `caminho03` VARCHAR(120),
  `caminho04` VARCHAR(120),
  `caminho05` VARCHAR(120),
  `Cont` INT NOT NULL,
  `Valor` DOUBLE,
  `servtroca` LONGBLOB,
  PRIMARY KEY (`Cont`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Histórico de manutenção
CREATE TABLE IF NOT EXISTS `histmanut` (
  `Codigo` VARCHAR(8),
  `Patrimonio` VARCHAR(20),
  `DataEntrada` DATE,
  `DataSaida` DATE,
  `Defeito` LONGTEXT,
  `Firma` VARCHAR(50),
  `Telefone` VARCHAR(18),
  `Contato` VARCHAR(50),
  `Quantidade` DOUBLE,
  `Tipo` VARCHAR(1),
  `Motivo` VARCHAR(45),
  `Hora` TIME,
  `NFRemessa` VARCHAR(10),
  `NFRemessaDV` VARCHAR(10),
  `DataDV` DATE,
  `HoraDV` TIME,
  `Prazo` INT,
  `Matricula` VARCHAR(8),
  `local` VARCHAR(50),
  `caminho01` VARCHAR(120),
  `caminho02` VARCHAR(120),
  `caminho03` VARCHAR(120),
  `caminho04` VARCHAR(120),
  `caminho05` VARCHAR(120),
  `Contador` INT NOT NULL,
  `Valor` DOUBLE,
  `servtroca` LONGBLOB,
  PRIMARY KEY (`Contador`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Aferições de ferramentas numeradas; sem chave natural
CREATE TABLE IF NOT EXISTS `afericao` (
  `Codigo` VARCHAR(8),
  `Patrimonio` VARCHAR(20),
  `Data` DATE,
  `Reponsavel` VARCHAR(50),
  `DataPrevista` DATE,
  `Observacao` LONGTEXT,
  `Hora` TIME,
  `DataIda` DATE,
  `HoraIda` TIME,
  `rid` BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
  UNIQUE KEY `rid` (`rid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Testes de EPIs numerados; sem chave natural
CREATE TABLE IF NOT EXISTS `testes` (
  `Codigo` VARCHAR(8),
  `Patrimonio` VARCHAR(20),
  `Data` DATE,
  `Reponsavel` VARCHAR(50),
  `DataPrevista` DATE,
  `Observacao` LONGTEXT,
  `Hora` TIME,
  `DataIda` DATE,
  `HoraIda` TIME,
  `rid` BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
  UNIQUE KEY `rid` (`rid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;


-- Parâmetros, usuários, empresa, codificação de relatórios e tabelas de trabalho

-- Parâmetros e contadores (um registro)
CREATE TABLE IF NOT EXISTS `numeros` (
  `NumeroDevol` INT,
  `NumeroResp` INT,
  `NumeroEPI` INT,
  `NumeroFerramenta` INT,
  `NumeroFornecedor` INT,
  `TCodBarraI` VARCHAR(6),
  `TCodBarraE` VARCHAR(6),
  `TCodBarraF` VARCHAR(6),
  `NumeroRequisita` INT,
  `SeqItem` VARCHAR(1),
  `SeqEPI` VARCHAR(1),
  `SeqFornece` VARCHAR(1),
  `SeqRequisita` VARCHAR(1),
  `Tempoantes` INT,
  `AlertaInicio` VARCHAR(1),
  `Sincroniza` VARCHAR(1),
  `TempoSinc` VARCHAR(5),
  `VerResolucao` VARCHAR(1),
  `TravaMatricula` VARCHAR(1),
  `Anuencia` LONGTEXT,
  `ColCount` INT,
  `PHeight` INT,
  `PWidht` INT,
  `NTEmprestimo` INT,
  `NDEmprestimo` INT,
  `RolaAlerta` VARCHAR(1),
  `TempoAlerta` INT,
  `NumeroTransfere` INT,
  `SeqTransfere` VARCHAR(1),
  `AlertaMSN` VARCHAR(1),
  `LembreteMinimo` VARCHAR(1),
  `SeqInsumo` VARCHAR(1),
  `NumInsumo` INT,
  `GeraAlertaInicio` VARCHAR(1),
  `UtilizaBarras` VARCHAR(1),
  `NumeroTermoDevIns` INT,
  `NumeroTermoEntIns` INT,
  `MSNCascata` VARCHAR(1),
  `LocalConsultaCA` VARCHAR(180),
  `RequerSenha` VARCHAR(1),
  `VerLiberados` VARCHAR(1),
  `AlertaVenceCA` VARCHAR(1),
  `AlertaVenceVida` VARCHAR(1),
  `SeqProtocolo` INT,
  `MultiplasEmpresas` VARCHAR(1),
  `LiberaDataEnt` VARCHAR(1),
  `Width` DOUBLE,
  `ColSpacing` DOUBLE,
  `EtqLinhas` INT,
  `Hostsmtp` VARCHAR(140),
  `Portasmtp` INT,
  `UserIdsmtp` VARCHAR(140),
  `MotivoPadrao` VARCHAR(45),
  `EmpresaGrupo` VARCHAR(60),
  `EmpresaPrincipal` VARCHAR(60),
  `PasswordSmtp` VARCHAR(255),
  `imprimeCodi` VARCHAR(1),
  `imprimeNome` VARCHAR(1),
  `opcaovalor` VARCHAR(1),
  `termoNC` LONGTEXT,
  `termoCK` LONGTEXT,
  `LinSpacing` DOUBLE,
  `EmailAdmin` VARCHAR(200),
  `Frequencia` INT,
  `TempoConsulta` INT,
  `DataUEmail` DATE,
  `TipoArqEnvio` VARCHAR(1),
  `ModoServer` VARCHAR(5),
  `ServidorPHP` VARCHAR(200),
  `Height` DOUBLE,
  `PTop` DOUBLE,
  `PLeft` DOUBLE,
  `PRight` DOUBLE,
  `PBottom` DOUBLE,
  `PermiteLoc` VARCHAR(1),
  `patcodigo` VARCHAR(1),
  `pattamanho` INT,
  `trav_barra` VARCHAR(1),
  `trav_entr` VARCHAR(1),
  `sopatri` VARCHAR(1),
  `registro` INT NOT NULL DEFAULT 1,
  `composai` VARCHAR(1) DEFAULT 'N',
  `hifen` VARCHAR(1) DEFAULT 'S',
  `pcodigo` INT DEFAULT 8,
  `tipogera` VARCHAR(1) DEFAULT 'R',
  PRIMARY KEY (`registro`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Usuários e direitos
CREATE TABLE IF NOT EXISTS `usuarios` (
  `Usuario` VARCHAR(20) NOT NULL,
  `Senha` VARCHAR(255),
  `Tipo` VARCHAR(1),
  `Permite` VARCHAR(10),
  `VerCadast` VARCHAR(1),
  `VerOperac` VARCHAR(1),
  `VerRelat` VARCHAR(1),
  `VerUtil` VARCHAR(1),
  `VerRequisicao` VARCHAR(1),
  `VerAquisicao` VARCHAR(1),
  `VerBalcao` VARCHAR(1),
  `VerEmprestimo` VARCHAR(1),
  `VerTransfere` VARCHAR(1),
  `VerAlerta` VARCHAR(1),
  `VerEntregas` VARCHAR(1),
  `VerDevolve` VARCHAR(1),
  `VerManutencao` VARCHAR(1),
  `VerPendencias` VARCHAR(1),
  `VerTrocas` VARCHAR(1),
  `VerCracha` VARCHAR(1),
  `VerBaixas` VARCHAR(1),
  `VerAtivaLeitor` VARCHAR(1),
  `VerCadastC` VARCHAR(1),
  `VerCadastM` VARCHAR(1),
  `VerCadastF` VARCHAR(1),
  `VerCadastD` VARCHAR(1),
  `VerProtocolo` VARCHAR(1),
  `UtilizaTravamento` VARCHAR(1),
  `HabFerr` VARCHAR(1),
  `HabEPI` VARCHAR(1),
  `HabInsumos` VARCHAR(1),
  `VerAgrupar` VARCHAR(1),
  `TravaExtra` VARCHAR(1),
  `HabilitaRet` VARCHAR(1),
  `altcompra` VARCHAR(1),
  `autorizapatr` VARCHAR(1),
  PRIMARY KEY (`Usuario`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Locais ocultos por usuário
CREATE TABLE IF NOT EXISTS `permiteloc` (
  `Usuario` VARCHAR(20) NOT NULL,
  `Local` VARCHAR(50) NOT NULL,
  UNIQUE KEY `uk_usuario_local` (`Usuario`, `Local`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Empresa
CREATE TABLE IF NOT EXISTS `empresa` (
  `Empresa` VARCHAR(60) NOT NULL,
  `Endereco` VARCHAR(50),
  `Bairro` VARCHAR(50),
  `Cidade` VARCHAR(50),
  `UF` VARCHAR(2),
  `CNPJ` VARCHAR(18),
  `Largura` INT,
  `Comprimento` INT,
  `Papel` INT,
  `Automatico` VARCHAR(1),
  `TermoEPI` LONGTEXT,
  `TermoFER` LONGTEXT,
  `TermoEPIR` LONGTEXT,
  `TermoFERR` LONGTEXT,
  `TermoDesconto` LONGTEXT,
  `TermoDiversos` LONGTEXT,
  `TermoDevInsumo` LONGTEXT,
  `CentroCusto` VARCHAR(50),
  `TermoEPIE` LONGTEXT,
  `TermoEPIRE` LONGTEXT,
  `TermoFERE` LONGTEXT,
  `TermoFERRE` LONGTEXT,
  `TermoDiversosE` LONGTEXT,
  `TermoDevInsumosE` LONGTEXT,
  `Rodape` LONGTEXT,
  `TermoFRoubo` LONGTEXT,
  `TermoERoubo` LONGTEXT,
  `TermoIRoubo` LONGTEXT,
  `Emailadmin` VARCHAR(140),
  `Pais` VARCHAR(20),
  `nome1` VARCHAR(50),
  `nome2` VARCHAR(50),
  `nome3` VARCHAR(50),
  `nome4` VARCHAR(50),
  `crimagem` VARCHAR(250),
  `nome5` VARCHAR(50),
  `nome6` VARCHAR(50),
  `crimagemv` VARCHAR(250),
  `TermoBio` LONGTEXT,
  `Logo` LONGBLOB,
  `patrocinado` VARCHAR(1) DEFAULT 'N',
  `logopatrocinado` LONGBLOB,
  PRIMARY KEY (`Empresa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Codificação dos relatórios
CREATE TABLE IF NOT EXISTS `isorelato` (
  `Numero` INT NOT NULL,
  `Nome` VARCHAR(20) NOT NULL,
  `Codigo` VARCHAR(10),
  `nomerelato` VARCHAR(120),
  `Revisao` INT,
  `datarevisa` DATE,
  UNIQUE KEY `uk_numero_nome` (`Numero`, `Nome`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Trabalho: histórico impresso de um empregado, por estação e execução; sem chave natural
CREATE TABLE IF NOT EXISTS `agrupar` (
  `Data` DATE,
  `Tipo` VARCHAR(1),
  `Codigo` VARCHAR(8),
  `Descricao` VARCHAR(50),
  `Quantidade` DOUBLE,
  `Motivo` VARCHAR(45),
  `Documento` VARCHAR(15),
  `Patrimonio` VARCHAR(20),
  `Hora` TIME,
  `rid` BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
  `Estacao` VARCHAR(64) NOT NULL DEFAULT '',
  `Execucao` VARCHAR(48) NOT NULL DEFAULT '',
  UNIQUE KEY `rid` (`rid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Trabalho: síntese por empregado e item
CREATE TABLE IF NOT EXISTS `sintese` (
  `Matricula` VARCHAR(8) NOT NULL,
  `Codigo` VARCHAR(8) NOT NULL,
  `Tipo` VARCHAR(1) NOT NULL,
  `AEnviar` DOUBLE,
  `EmPoder` DOUBLE,
  `NoPeriodo` DOUBLE,
  `Cargo` VARCHAR(50),
  `Supervisor` VARCHAR(50),
  `Gerencia` VARCHAR(50),
  `Contrato` VARCHAR(14),
  `Setor` VARCHAR(50),
  `Encarregado` VARCHAR(50),
  UNIQUE KEY `uk_matricula_codigo_tipo` (`Matricula`, `Codigo`, `Tipo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Trabalho: itens de termo para exportação
CREATE TABLE IF NOT EXISTS `exp_item` (
  `NumeroTermo` INT NOT NULL,
  `Codigo` VARCHAR(8) NOT NULL,
  `Descricao` VARCHAR(50),
  `Motivo` VARCHAR(45),
  `Data` DATE,
  `VidaUtil` INT,
  `Qtdade` DOUBLE,
  `QtdPagas` DOUBLE,
  `QtdPendente` DOUBLE,
  `Vale` DOUBLE,
  `Unidade` VARCHAR(20),
  `ValorVale` DOUBLE,
  UNIQUE KEY `uk_numerotermo_codigo` (`NumeroTermo`, `Codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Fila de etiquetas de código de barras
CREATE TABLE IF NOT EXISTS `barrassai` (
  `Nome` VARCHAR(50),
  `Codigo` VARCHAR(8),
  `Tipo` VARCHAR(1),
  `Numero` INT NOT NULL,
  PRIMARY KEY (`Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;


-- Tabelas usadas por programas externos

-- Digitais do leitor biométrico
CREATE TABLE IF NOT EXISTS `digitais` (
  `id` INT NOT NULL,
  `dig_dedo` INT,
  `dig_template` LONGTEXT,
  `matricula` VARCHAR(8),
  `empresa` VARCHAR(60),
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Usada só pela atualização de tabelas; sem chave natural
CREATE TABLE IF NOT EXISTS `exp_empresa` (
  `Empresa` VARCHAR(60) NOT NULL,
  `rid` BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
  UNIQUE KEY `rid` (`rid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Comandos da lista de atualização de tabelas já aplicados nesta base, por número
CREATE TABLE IF NOT EXISTS `atualizacaotabelas` (
  `Numero` INT NOT NULL,
  `Data` VARCHAR(10),
  `Aplicada` DATETIME,
  PRIMARY KEY (`Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
