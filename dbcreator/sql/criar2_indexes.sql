-- Tavelmor: índices.
-- Cada comando começa numa linha "ALTER" e termina na linha que acaba em ");".
-- As chaves primárias estão nas próprias tabelas; aqui os índices secundários.
-- "IF NOT EXISTS" permite rodar o script de novo sem erro.
-- ix_ordem: ordem de leitura da tabela; ix_situacao: situação das unidades numeradas
-- (código, patrimônio, data e hora do movimento mais recente).

-- Chaves naturais, repetidas para bases criadas antes delas.

ALTER TABLE `estoquef`
  ADD UNIQUE KEY IF NOT EXISTS `uk_codigo_local` (`Codigo`, `Local`);

ALTER TABLE `estoquee`
  ADD UNIQUE KEY IF NOT EXISTS `uk_codigo_local` (`Codigo`, `Local`);

ALTER TABLE `estoquei`
  ADD UNIQUE KEY IF NOT EXISTS `uk_codigo_local` (`Codigo`, `Local`);

ALTER TABLE `registrosdevresp`
  ADD UNIQUE KEY IF NOT EXISTS `uk_tipo_numero` (`Tipo`, `Numero`);

ALTER TABLE `registrode_epi`
  ADD UNIQUE KEY IF NOT EXISTS `uk_tipo_numero` (`Tipo`, `Numero`);

ALTER TABLE `reginsumos`
  ADD UNIQUE KEY IF NOT EXISTS `uk_tipo_numero` (`Tipo`, `Numero`);

ALTER TABLE `protocolo`
  ADD UNIQUE KEY IF NOT EXISTS `uk_protocolo_termo_modo_tipo` (`Protocolo`, `Termo`, `Modo`, `Tipo`);

ALTER TABLE `limite`
  ADD UNIQUE KEY IF NOT EXISTS `uk_matricula_codigo` (`Matricula`, `Codigo`);

ALTER TABLE `bloqueio`
  ADD UNIQUE KEY IF NOT EXISTS `uk_codigo_tipo_matricula` (`Codigo`, `Tipo`, `Matricula`);

ALTER TABLE `descricaokit`
  ADD UNIQUE KEY IF NOT EXISTS `uk_nomekit_ferramenta` (`NomeKit`, `Ferramenta`);

ALTER TABLE `kit_insumos`
  ADD UNIQUE KEY IF NOT EXISTS `uk_nomekit_insumo` (`NomeKit`, `Insumo`);

ALTER TABLE `idvidafu`
  ADD UNIQUE KEY IF NOT EXISTS `uk_grupo_tipo_codigo` (`grupo`, `tipo`, `codigo`);

ALTER TABLE `funciconexo`
  ADD UNIQUE KEY IF NOT EXISTS `uk_matricula_empresa` (`Matricula`, `Empresa`);

ALTER TABLE `notascompra`
  ADD UNIQUE KEY IF NOT EXISTS `uk_notafiscal_fornecedor` (`NotaFiscal`, `Fornecedor`);

ALTER TABLE `permiteloc`
  ADD UNIQUE KEY IF NOT EXISTS `uk_usuario_local` (`Usuario`, `Local`);

ALTER TABLE `isorelato`
  ADD UNIQUE KEY IF NOT EXISTS `uk_numero_nome` (`Numero`, `Nome`);

ALTER TABLE `sintese`
  ADD UNIQUE KEY IF NOT EXISTS `uk_matricula_codigo_tipo` (`Matricula`, `Codigo`, `Tipo`);

ALTER TABLE `exp_item`
  ADD UNIQUE KEY IF NOT EXISTS `uk_numerotermo_codigo` (`NumeroTermo`, `Codigo`);

-- Ordens de leitura, situação das unidades numeradas, matrícula e local.

ALTER TABLE `itens`
  ADD INDEX IF NOT EXISTS `ix_nome` (`Nome`);

ALTER TABLE `epi`
  ADD INDEX IF NOT EXISTS `ix_nome` (`Nome`),
  ADD INDEX IF NOT EXISTS `ix_grupoepi` (`grupoepi`),
  ADD INDEX IF NOT EXISTS `ix_ca` (`CA`);

ALTER TABLE `insumos`
  ADD INDEX IF NOT EXISTS `ix_nome` (`Nome`);

ALTER TABLE `indifer`
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_local` (`local`);

ALTER TABLE `indiepi`
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_local` (`local`);

ALTER TABLE `indiidi`
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_local` (`local`);

ALTER TABLE `composicaoferr`
  ADD INDEX IF NOT EXISTS `composicaoferr_idx2` (`Codigo`, `patitem`),
  ADD INDEX IF NOT EXISTS `composicaoferr_idx3` (`Patrimonio`, `Item`),
  ADD INDEX IF NOT EXISTS `ix_codigo_patrimonio` (`Codigo`, `Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_coditem_patitem` (`coditem`, `patitem`);

ALTER TABLE `composicao`
  ADD INDEX IF NOT EXISTS `composicao_idx2` (`Codigo`, `patitem`),
  ADD INDEX IF NOT EXISTS `composicao_idx3` (`Patrimonio`, `Item`),
  ADD INDEX IF NOT EXISTS `ix_codigo_patrimonio` (`Codigo`, `Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_coditem_patitem` (`coditem`, `patitem`);

ALTER TABLE `propriet`
  ADD INDEX IF NOT EXISTS `ix_nome` (`nome`);

ALTER TABLE `codgrupoepi`
  ADD INDEX IF NOT EXISTS `ix_grupoepi_variacao_codigo` (`grupoepi`, `variacao`, `codigo`);

ALTER TABLE `ferramentas`
  ADD INDEX IF NOT EXISTS `ix_ordem` (`Matricula`, `Codigo`, `Data`, `Hora`, `Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_situacao` (`Codigo`, `Patrimonio`, `Data`, `Hora`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`),
  ADD INDEX IF NOT EXISTS `ix_limites` (`Codigo`, `Matricula`, `Data`, `Quantidade`);

ALTER TABLE `aenviarepi`
  ADD INDEX IF NOT EXISTS `ix_ordem` (`Matricula`, `Codigo`, `DataCriacao`, `Hora`, `Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_situacao` (`Codigo`, `Patrimonio`, `DataCriacao`, `Hora`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`),
  ADD INDEX IF NOT EXISTS `ix_limites` (`Codigo`, `Matricula`, `DataCriacao`, `Quantidade`);

ALTER TABLE `agrupar`
  ADD INDEX IF NOT EXISTS `ix_estacao` (`Estacao`, `Execucao`, `rid`);

ALTER TABLE `balcaoitens`
  ADD INDEX IF NOT EXISTS `ix_estacao` (`Estacao`, `Execucao`),
  ADD INDEX IF NOT EXISTS `ix_unidade` (`Tipo`, `Codigo`, `Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `saidainsumos`
  ADD INDEX IF NOT EXISTS `SaidaInsumos_IDX3` (`Matricula`, `Data`, `Hora`, `Codigo`, `Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_situacao` (`Codigo`, `Patrimonio`, `Data`, `Hora`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_numerotermo` (`NumeroTermo`),
  ADD INDEX IF NOT EXISTS `ix_devolucao` (`Data` DESC, `Matricula`, `Codigo`, `Contador`),
  ADD INDEX IF NOT EXISTS `ix_devolucao_matricula` (`Matricula`, `Data` DESC, `Codigo`, `Contador`),
  ADD INDEX IF NOT EXISTS `ix_codigo_termo` (`Codigo`, `TermoI`),
  ADD INDEX IF NOT EXISTS `ix_consumiveis` (`Matricula`, `Codigo`, `Data`, `Contador`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`),
  ADD INDEX IF NOT EXISTS `ix_limites` (`Codigo`, `Matricula`, `NumeroTermo`, `Data`, `Quantidade`),
  ADD INDEX IF NOT EXISTS `ix_devolver` (`DtDevolver` DESC, `Contador`);

ALTER TABLE `envioferramenta`
  ADD INDEX IF NOT EXISTS `ix_ordem` (`Matricula`, `Data`, `Hora`, `Codigo`, `Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_situacao` (`Codigo`, `Patrimonio`, `Data`, `Hora`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_numeroresp` (`NumeroResp`),
  ADD INDEX IF NOT EXISTS `ix_devolucao` (`Data` DESC, `Matricula`, `Codigo`, `contador`),
  ADD INDEX IF NOT EXISTS `ix_devolucao_matricula` (`Matricula`, `Data` DESC, `Codigo`, `contador`),
  ADD INDEX IF NOT EXISTS `ix_consumiveis` (`Matricula`, `Codigo`, `Data`, `contador`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`),
  ADD INDEX IF NOT EXISTS `ix_devolver` (`Dtdevolver` DESC, `contador`);

ALTER TABLE `envioepi`
  ADD INDEX IF NOT EXISTS `ix_ordem` (`Matricula`, `Data`, `Hora`, `Codigo`, `Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_situacao` (`Codigo`, `Patrimonio`, `Data`, `Hora`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_numeroresp` (`NumeroResp`),
  ADD INDEX IF NOT EXISTS `ix_devolucao` (`Data` DESC, `Matricula`, `Codigo`, `contador`),
  ADD INDEX IF NOT EXISTS `ix_devolucao_matricula` (`Matricula`, `Data` DESC, `Codigo`, `contador`),
  ADD INDEX IF NOT EXISTS `ix_consumiveis` (`Matricula`, `Codigo`, `Data`, `contador`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`),
  ADD INDEX IF NOT EXISTS `ix_devolver` (`Dtdevolver` DESC, `contador`),
  ADD INDEX IF NOT EXISTS `ix_setor` (`Setor`);

ALTER TABLE `historicoenvios`
  ADD INDEX IF NOT EXISTS `ix_ordem` (`Matricula`, `Data`, `Hora`, `Codigo`, `Contrato`, `Tipo`),
  ADD INDEX IF NOT EXISTS `ix_codigo_tipo_data` (`Codigo`, `Tipo`, `Data`),
  ADD INDEX IF NOT EXISTS `ix_tipo_numerotermo` (`Tipo`, `NumeroTermo`),
  ADD INDEX IF NOT EXISTS `ix_data` (`Data`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`),
  ADD INDEX IF NOT EXISTS `ix_recibo` (`Recibo`, `Tipo`),
  ADD INDEX IF NOT EXISTS `ix_limites` (`Tipo`, `Codigo`, `Matricula`, `Data`, `Quantidade`);

ALTER TABLE `registrosdevresp`
  ADD INDEX IF NOT EXISTS `ix_matricula_numero` (`Matricula`, `Numero`),
  ADD INDEX IF NOT EXISTS `ix_data` (`Data`, `Matricula`);

ALTER TABLE `registrode_epi`
  ADD INDEX IF NOT EXISTS `ix_matricula_numero` (`Matricula`, `Numero`),
  ADD INDEX IF NOT EXISTS `ix_data` (`Data`, `Matricula`);

ALTER TABLE `reginsumos`
  ADD INDEX IF NOT EXISTS `ix_matricula_numero` (`Matricula`, `Numero`);

ALTER TABLE `protocolo`
  ADD INDEX IF NOT EXISTS `ix_matricula` (`Matricula`);

ALTER TABLE `devolucao`
  ADD INDEX IF NOT EXISTS `ix_matricula_ferramenta` (`Matricula`, `Ferramenta`),
  ADD INDEX IF NOT EXISTS `ix_situacao` (`Ferramenta`, `Patrimonio`, `Data`, `Hora`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_numerodevol` (`Numerodevol`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`),
  ADD INDEX IF NOT EXISTS `ix_recibo` (`Recibo`);

ALTER TABLE `devolveepi`
  ADD INDEX IF NOT EXISTS `ix_matricula_codigo` (`Matricula`, `Codigo`),
  ADD INDEX IF NOT EXISTS `ix_situacao` (`Codigo`, `Patrimonio`, `Data`, `Hora`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_numerodevol` (`NumeroDevol`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`),
  ADD INDEX IF NOT EXISTS `ix_recibo` (`Recibo`);

ALTER TABLE `devolveinsumos`
  ADD INDEX IF NOT EXISTS `ix_ordem` (`Matricula`, `Codigo`, `Data`, `Patrimonio`, `Contrato`),
  ADD INDEX IF NOT EXISTS `ix_situacao` (`Codigo`, `Patrimonio`, `Data`, `Hora`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_numerotermo` (`NumeroTermo`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`),
  ADD INDEX IF NOT EXISTS `ix_recibo` (`Recibo`);

ALTER TABLE `histdev`
  ADD INDEX IF NOT EXISTS `ix_matricula` (`Matricula`),
  ADD INDEX IF NOT EXISTS `ix_situacao` (`Ferramenta`, `Patrimonio`, `Data`, `Hora`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_numerodevol` (`NumeroDevol`),
  ADD INDEX IF NOT EXISTS `ix_data` (`Data`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`),
  ADD INDEX IF NOT EXISTS `ix_retorno` (`Matricula`, `Ferramenta`, `Data`, `Hora`);

ALTER TABLE `histepi`
  ADD INDEX IF NOT EXISTS `ix_matricula` (`Matricula`),
  ADD INDEX IF NOT EXISTS `ix_situacao` (`EPI`, `Patrimonio`, `Data`, `Hora`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_numerodevol` (`NumeroDevol`),
  ADD INDEX IF NOT EXISTS `ix_data` (`Data`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`),
  ADD INDEX IF NOT EXISTS `ix_retorno` (`Matricula`, `EPI`, `Data`, `Hora`);

ALTER TABLE `retornoferramenta`
  ADD INDEX IF NOT EXISTS `ix_codigo_data` (`Codigo`, `Data`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `retornoepi`
  ADD INDEX IF NOT EXISTS `ix_codigo_data` (`Codigo`, `Data`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `retornoinsumo`
  ADD INDEX IF NOT EXISTS `ix_codigo_data` (`Codigo`, `Data`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `irrecuperavel`
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_situacao` (`Codigo`, `Patrimonio`, `DataBaixa`, `Hora`),
  ADD INDEX IF NOT EXISTS `ix_matricula` (`Matricula`),
  ADD INDEX IF NOT EXISTS `ix_databaixa` (`DataBaixa`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `consumidos`
  ADD INDEX IF NOT EXISTS `ix_matricula` (`Matricula`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_codigo_tipo` (`Codigo`, `Tipo`),
  ADD INDEX IF NOT EXISTS `ix_databaixa` (`DataBaixa`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `vales`
  ADD INDEX IF NOT EXISTS `ix_matricula` (`Matricula`),
  ADD INDEX IF NOT EXISTS `ix_item` (`Item`),
  ADD INDEX IF NOT EXISTS `ix_numerodevol` (`NumeroDevol`),
  ADD INDEX IF NOT EXISTS `ix_retorno` (`Matricula`, `Tipo`, `Item`, `Data`, `Hora`, `TipoVV`, `NParcela`, `ValorVale`);

ALTER TABLE `baixainsumos`
  ADD INDEX IF NOT EXISTS `ix_matricula` (`Matricula`),
  ADD INDEX IF NOT EXISTS `ix_codigo_patrimonio` (`Codigo`, `Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_databaixa` (`DataBaixa`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `vendas`
  ADD INDEX IF NOT EXISTS `ix_situacao` (`Codigo`, `Patrimonio`, `Data`, `Hora`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_matricula` (`Matricula`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `ferramentasdep`
  ADD INDEX IF NOT EXISTS `ix_matricula_ferramenta` (`Matricula`, `Ferramenta`),
  ADD INDEX IF NOT EXISTS `ix_ferramenta` (`Ferramenta`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `epidep`
  ADD INDEX IF NOT EXISTS `ix_matricula_epi` (`Matricula`, `EPI`),
  ADD INDEX IF NOT EXISTS `ix_epi` (`EPI`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `insumosdep`
  ADD INDEX IF NOT EXISTS `ix_matricula_insumo` (`Matricula`, `Insumo`),
  ADD INDEX IF NOT EXISTS `ix_insumo` (`Insumo`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `dideduzov`
  ADD INDEX IF NOT EXISTS `ix_matricula_codigo_tipo` (`Matricula`, `Codigo`, `Tipo`),
  ADD INDEX IF NOT EXISTS `ix_datadevolve` (`DataDevolve`);

ALTER TABLE `aglibera`
  ADD INDEX IF NOT EXISTS `ix_matricula` (`matricula`);

ALTER TABLE `empregados`
  ADD INDEX IF NOT EXISTS `ix_nome` (`Nome`),
  ADD INDEX IF NOT EXISTS `ix_matricula_nome` (`Matricula`, `Nome`, `Setor`, `Turma`);

ALTER TABLE `cargos`
  ADD INDEX IF NOT EXISTS `ix_grupo` (`grupo`);

ALTER TABLE `bloqueio`
  ADD INDEX IF NOT EXISTS `ix_matricula_codigo` (`Matricula`, `Codigo`);

ALTER TABLE `bancoimagens`
  ADD INDEX IF NOT EXISTS `ix_matricula` (`Matricula`);

ALTER TABLE `cracha`
  ADD INDEX IF NOT EXISTS `ix_matricula` (`Matricula`);

ALTER TABLE `kit_epi`
  ADD INDEX IF NOT EXISTS `ix_nomekit_epi` (`NomeKit`, `EPI`);

ALTER TABLE `emprestimos`
  ADD INDEX IF NOT EXISTS `ix_situacao` (`Codigo`, `Patrimonio`, `DataEntrega`, `Hora`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_matricula_empresa` (`Matricula`, `Empresa`),
  ADD INDEX IF NOT EXISTS `ix_numresp` (`NumResp`),
  ADD INDEX IF NOT EXISTS `ix_numdevol` (`NumDevol`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `notascompra`
  ADD INDEX IF NOT EXISTS `ix_data_notafiscal` (`Data`, `NotaFiscal`);

ALTER TABLE `aquisicoes`
  ADD INDEX IF NOT EXISTS `ix_ordem` (`NotaFiscal`, `Data`, `Fornecedor`, `Item`, `Contrato`, `DocumentoCompra`),
  ADD INDEX IF NOT EXISTS `ix_item_tipo_data` (`Item`, `Tipo`, `Data`),
  ADD INDEX IF NOT EXISTS `ix_data` (`Data`),
  ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`),
  ADD INDEX IF NOT EXISTS `ix_fornecedor_tipo_data` (`Fornecedor`, `Tipo`, `Data`, `NotaFiscal`, `Item`, `Contrato`),
  ADD INDEX IF NOT EXISTS `ix_pedido` (`Pedido`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `comprainsumos`
  ADD INDEX IF NOT EXISTS `ix_codigo_data` (`Codigo`, `Data`),
  ADD INDEX IF NOT EXISTS `ix_ordem` (`NotaFiscal`, `Data`, `Fornecedor`, `Codigo`, `Contrato`, `DocumentoCompra`, `NFRemessa`),
  ADD INDEX IF NOT EXISTS `ix_data` (`Data`),
  ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`),
  ADD INDEX IF NOT EXISTS `ix_fornecedor_data` (`Fornecedor`, `Data`, `NotaFiscal`, `Codigo`, `Contrato`),
  ADD INDEX IF NOT EXISTS `ix_pedido` (`Pedido`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `requisita`
  ADD INDEX IF NOT EXISTS `ix_numero` (`Numero`),
  ADD INDEX IF NOT EXISTS `ix_codigo_tipo` (`Codigo`, `Tipo`),
  ADD INDEX IF NOT EXISTS `ix_pedido` (`Pedido`);

ALTER TABLE `transferencia`
  ADD INDEX IF NOT EXISTS `ix_numero` (`Numero`),
  ADD INDEX IF NOT EXISTS `ix_codigo_tipo` (`Codigo`, `Tipo`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `transfloc`
  ADD INDEX IF NOT EXISTS `ix_ordem` (`Data`, `Hora`, `codigo`, `tipo`),
  ADD INDEX IF NOT EXISTS `ix_codigo_tipo` (`codigo`, `tipo`);

ALTER TABLE `manutencao`
  ADD INDEX IF NOT EXISTS `ix_ordem` (`Codigo`, `Matricula`, `DataEntrada`),
  ADD INDEX IF NOT EXISTS `ix_situacao` (`Codigo`, `Patrimonio`, `DataEntrada`, `Hora`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_matricula` (`Matricula`),
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `histmanut`
  ADD INDEX IF NOT EXISTS `ix_codigo_patrimonio_dataentrada` (`Codigo`, `Patrimonio`, `DataEntrada`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `ix_matricula` (`Matricula`),
  ADD INDEX IF NOT EXISTS `ix_local` (`local`),
  ADD INDEX IF NOT EXISTS `ix_motivo` (`Motivo`),
  ADD INDEX IF NOT EXISTS `ix_datasaida` (`DataSaida`),
  ADD INDEX IF NOT EXISTS `ix_firma_ordem` (`Firma`, `DataEntrada`, `Motivo` DESC, `Contador`),
  ADD INDEX IF NOT EXISTS `ix_codigo_ordem` (`Codigo`, `DataEntrada`, `Motivo` DESC, `Contador`);

ALTER TABLE `afericao`
  ADD INDEX IF NOT EXISTS `Afericao_IDX` (`Codigo`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `Afericao_IDX2` (`Codigo`, `Patrimonio`, `DataIda`);

ALTER TABLE `testes`
  ADD INDEX IF NOT EXISTS `Testes_IDX` (`Codigo`),
  ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`),
  ADD INDEX IF NOT EXISTS `Testes_IDX2` (`Codigo`, `Patrimonio`, `DataIda`);

ALTER TABLE `digitais`
  ADD INDEX IF NOT EXISTS `digital_idx1` (`matricula`, `empresa`);

-- Nome do local no estoque por local, nos catálogos e nas transferências entre locais:
-- a troca de nome de um local e a verificação antes de excluí-lo procuram por ele.

ALTER TABLE `estoquef`
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `estoquee`
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `estoquei`
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

ALTER TABLE `itens`
  ADD INDEX IF NOT EXISTS `ix_localizacao` (`Localizacao`);

ALTER TABLE `epi`
  ADD INDEX IF NOT EXISTS `ix_localizacao` (`Localizacao`);

ALTER TABLE `insumos`
  ADD INDEX IF NOT EXISTS `ix_localizacao` (`Localizacao`);

ALTER TABLE `transfloc`
  ADD INDEX IF NOT EXISTS `ix_lorigem` (`LOrigem`),
  ADD INDEX IF NOT EXISTS `ix_ldestino` (`LDestino`);

ALTER TABLE `permiteloc`
  ADD INDEX IF NOT EXISTS `ix_local` (`Local`);

-- Colunas que guardam o código do fornecedor: a troca de código as percorre.

ALTER TABLE `notascompra`
  ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`);

ALTER TABLE `requisita`
  ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`);

ALTER TABLE `regrequisita`
  ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`);

ALTER TABLE `transferencia`
  ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`);

ALTER TABLE `regtransfere`
  ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`);

ALTER TABLE `baixainsumos`
  ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`);

ALTER TABLE `indifer`
  ADD INDEX IF NOT EXISTS `ix_codfornece` (`CodFornece`);

ALTER TABLE `indiepi`
  ADD INDEX IF NOT EXISTS `ix_codfornece` (`CodFornece`);

ALTER TABLE `indiidi`
  ADD INDEX IF NOT EXISTS `ix_codfornece` (`CodFornece`);

ALTER TABLE `vendas`
  ADD INDEX IF NOT EXISTS `ix_codfornece` (`CodFornece`);
