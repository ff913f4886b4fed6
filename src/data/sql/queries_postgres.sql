-- Stored queries whose SQL differs on PostgreSQL (same format as queries.sql).

-- query: SP_ATUALIZA_PROXNUMERO_NOTA action
-- choice: the counter skips every invoice number in use, typed ones too (digits only).
UPDATE contadores SET ProximoNumeronotafiscal = 1 + GREATEST(ProximoNumeronotafiscal, COALESCE(
    (SELECT MAX(CAST(nota_fiscal AS bigint)) FROM estoque_entrada
     WHERE nota_fiscal ~ '^[0-9]{1,18}$'), 0));

-- query: SP_ATUALIZA_PROXNUMERO_pedido action
-- choice: the counter skips every order number already used, typed ones too.
UPDATE contadores SET ProximoNumeroPedido = 1 + GREATEST(ProximoNumeroPedido, COALESCE(
    (SELECT MAX(Pedido) FROM Pedidos_Compra), 0));

-- Lines of a document in one statement: plinhas is a JSON array of rows
-- (json_array_elements), each value converted as the per-line query declares it and cast as its
-- marker would be; rows are stored in array order.

-- query: SP_SALDOS_LOTE action
-- params: plinhas text
-- choice: plinhas rows are [material, thousandths, kind, document, line, ajuste, later]; a material
-- -- moves by the sum of its rows, and ajuste rows (registry, count) move the typed base too.
UPDATE produtos SET Saldo_Atual = ROUND(COALESCE(Saldo_Atual, 0) + d.qtd / 1000, 3),
    Saldo_Base = CASE WHEN d.base IS NULL THEN Saldo_Base
        ELSE ROUND(COALESCE(Saldo_Base, 0) + d.base / 1000, 3) END
FROM (SELECT CAST(e ->> 0 AS bigint) AS cod, SUM(CAST(e ->> 1 AS numeric)) AS qtd,
        SUM(CASE WHEN CAST(e ->> 5 AS boolean) THEN CAST(e ->> 1 AS numeric) END) AS base
      FROM json_array_elements(CAST(:plinhas AS json)) AS x(e) GROUP BY 1) AS d
WHERE produtos.COD_MAT = d.cod;

-- query: SP_LIVRO_ESTOQUE_LOTE action
-- params: pquando text, pcod_user int, plinhas text
-- choice: run after SP_SALDOS_LOTE with the same rows: each row's balance after is the balance
-- -- now less the material's rows that follow it.
INSERT INTO livro_estoque (quando, Cod_user, cod_mat, quantidade, tipo, documento, linha, saldo_apos)
SELECT :pquando, :pcod_user, p.COD_MAT, ROUND(l.qtd / 1000, 3), l.tipo, l.documento, l.linha,
    ROUND(COALESCE(p.Saldo_Atual, 0) - COALESCE(SUM(l.qtd) OVER (PARTITION BY p.COD_MAT
        ORDER BY l.ordem ROWS BETWEEN 1 FOLLOWING AND UNBOUNDED FOLLOWING), 0) / 1000, 3)
FROM (SELECT n AS ordem, CAST(e ->> 0 AS bigint) AS cod, CAST(e ->> 1 AS numeric) AS qtd,
        e ->> 2 AS tipo, e ->> 3 AS documento, CAST(e ->> 4 AS bigint) AS linha
      FROM json_array_elements(CAST(:plinhas AS json)) WITH ORDINALITY AS x(e, n)) AS l
JOIN produtos p ON p.COD_MAT = l.cod ORDER BY l.ordem;

-- query: SP_Estoque_Entrada_Lote action
-- params: pnota_fiscal text, pCod_Forne int, PData_Nota date, PValor_Nota money, plinhas text
-- choice: plinhas rows are [PCod_produto, PQUANTIDADE, PValor_Unitario, pvalor].
INSERT INTO estoque_entrada (nota_fiscal, cod_forne, Data_nota, valor_nota, cod_produto,
    quantidade, Valor_Unitario, Valor)
SELECT :pnota_fiscal, :pCod_Forne, :PData_Nota, :PValor_Nota, CAST(e ->> 0 AS bigint),
    ROUND(CAST(e ->> 1 AS numeric(15,3)), 3), CAST(e ->> 2 AS numeric(15,2)),
    CAST(e ->> 3 AS numeric(15,2))
FROM json_array_elements(CAST(:plinhas AS json)) WITH ORDINALITY AS x(e, n) ORDER BY n;

-- query: SP_Movimento_Lote action
-- params: PID int, pRetirado_por_ID int, pdata date, plinhas text
-- choice: plinhas rows are [pCod_Mat_ID, pqtd].
INSERT INTO movimento (id, Retirado_por_ID, Data, Cod_Mat_ID, qtd, devolvido)
SELECT :PID, :pRetirado_por_ID, :pdata, CAST(e ->> 0 AS bigint),
    ROUND(CAST(e ->> 1 AS numeric(15,3)), 3), FALSE
FROM json_array_elements(CAST(:plinhas AS json)) WITH ORDINALITY AS x(e, n) ORDER BY n;

-- query: SP_Movimento_Alt_Lote action
-- params: PID int, pRetirado_por_ID int, pdata date, plinhas text
-- choice: plinhas rows are [pCod_Mat_ID, pqtd], one per material.
UPDATE movimento SET Retirado_por_ID = :pRetirado_por_ID, Data = :pdata, qtd = ROUND(l.qtd, 3)
FROM (SELECT CAST(e ->> 0 AS bigint) AS cod, CAST(e ->> 1 AS numeric(15,3)) AS qtd
      FROM json_array_elements(CAST(:plinhas AS json)) AS x(e)) AS l
WHERE movimento.id = :PID AND movimento.Cod_Mat_ID = l.cod;

-- query: SP_Movimento_Exclui_Lote action
-- params: PID int, plinhas text
-- choice: plinhas rows are [pCod_Mat_ID]: the stored lines removed on the screen.
DELETE FROM movimento WHERE id = :PID AND Cod_Mat_ID IN
    (SELECT CAST(e ->> 0 AS bigint) FROM json_array_elements(CAST(:plinhas AS json)) AS x(e));

-- query: SP_solicitacao_Lote action
-- params: PID int, psolicitado_por_ID int, pdata date, plinhas text
-- choice: plinhas rows are [pCod_Mat_ID, pqtd].
INSERT INTO solicitacao (id, solicitado_por_ID, Data, Cod_Mat_ID, qtd, aberta)
SELECT :PID, :psolicitado_por_ID, :pdata, CAST(e ->> 0 AS bigint),
    ROUND(CAST(e ->> 1 AS numeric(15,3)), 3), TRUE
FROM json_array_elements(CAST(:plinhas AS json)) WITH ORDINALITY AS x(e, n) ORDER BY n;

-- query: SP_solicitacao_Alt_Lote action
-- params: PID int, psolicitado_por_ID int, pdata date, plinhas text
-- choice: plinhas rows are [pCod_Mat_ID, pqtd], one per material.
UPDATE solicitacao SET solicitado_por_ID = :psolicitado_por_ID, Data = :pdata, qtd = ROUND(l.qtd, 3)
FROM (SELECT CAST(e ->> 0 AS bigint) AS cod, CAST(e ->> 1 AS numeric(15,3)) AS qtd
      FROM json_array_elements(CAST(:plinhas AS json)) AS x(e)) AS l
WHERE solicitacao.id = :PID AND solicitacao.Cod_Mat_ID = l.cod;

-- query: SP_solicitacao_Exclui_Lote action
-- params: PID int, plinhas text
-- choice: plinhas rows are [pCod_Mat_ID]: the stored lines removed on the screen.
DELETE FROM solicitacao WHERE id = :PID AND Cod_Mat_ID IN
    (SELECT CAST(e ->> 0 AS bigint) FROM json_array_elements(CAST(:plinhas AS json)) AS x(e));

-- query: SP_pedido_compra_Lote action
-- params: ppedido int, pCod_Forne int, PData_pedido date, PValor_Nota money, pCond_Pgto text, pPrazo_Entrega text, Pipi text, PSolicitante text, pTipo_pedido flag, plinhas text
-- choice: plinhas rows are [PCod_produto, PQUANTIDADE, PValor_Unitario, pvalor].
INSERT INTO Pedidos_Compra (Pedido, Cod_Forne, Data_Pedido, Valor_Pedido, Cond_Pgto,
    Prazo_Entrega, IPI, Solicitante, Tipo_pedido, Cod_produto, QUANTIDADE, Valor_Unitario, Valor)
SELECT :ppedido, :pCod_Forne, :PData_pedido, :PValor_Nota, :pCond_Pgto, :pPrazo_Entrega,
    :Pipi, :PSolicitante, :pTipo_pedido, CAST(e ->> 0 AS bigint),
    ROUND(CAST(e ->> 1 AS numeric(15,3)), 3), CAST(e ->> 2 AS numeric(15,2)),
    CAST(e ->> 3 AS numeric(15,2))
FROM json_array_elements(CAST(:plinhas AS json)) WITH ORDINALITY AS x(e, n) ORDER BY n;
