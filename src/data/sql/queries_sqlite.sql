-- Stored queries whose SQL differs on SQLite (same format as queries.sql).

-- query: SP_ATUALIZA_PROXNUMERO_NOTA action
-- choice: the counter skips every invoice number in use, typed ones too (digits only).
UPDATE contadores SET ProximoNumeronotafiscal = 1 + MAX(ProximoNumeronotafiscal, COALESCE(
    (SELECT MAX(CAST(nota_fiscal AS INTEGER)) FROM estoque_entrada
     WHERE nota_fiscal <> '' AND nota_fiscal NOT GLOB '*[^0-9]*' AND length(nota_fiscal) <= 18), 0));

-- query: SP_ATUALIZA_PROXNUMERO_pedido action
-- choice: the counter skips every order number already used, typed ones too.
UPDATE contadores SET ProximoNumeroPedido = 1 + MAX(ProximoNumeroPedido, COALESCE(
    (SELECT MAX(Pedido) FROM Pedidos_Compra), 0));

-- Lines of a document in one statement: plinhas is a JSON array of rows, each value converted as
-- the per-line query declares it, read by tarvo_lote (ordem, v0..v9: the program's own function,
-- which parses the text once for the save's statements); rows are stored in array order.

-- query: SP_SALDOS_LOTE action
-- params: plinhas text
-- choice: plinhas rows are [material, thousandths, kind, document, line, ajuste, later]; a
-- -- material moves by the sum of its rows, and ajuste rows (registry, count) move the typed
-- -- base too; later is what the material's rows after that one add.
UPDATE produtos SET Saldo_Atual = ROUND(COALESCE(Saldo_Atual, 0) + d.qtd / 1000.0, 3),
    Saldo_Base = CASE WHEN d.base IS NULL THEN Saldo_Base
        ELSE ROUND(COALESCE(Saldo_Base, 0) + d.base / 1000.0, 3) END
FROM (SELECT v0 AS cod, SUM(v1) AS qtd,
        SUM(CASE WHEN v5 THEN v1 END) AS base
      FROM tarvo_lote(:plinhas) GROUP BY 1) AS d
WHERE produtos.COD_MAT = d.cod;

-- query: SP_LIVRO_ESTOQUE_LOTE action
-- params: pquando text, pcod_user int, plinhas text
-- choice: run after SP_SALDOS_LOTE with the same rows: each row's balance after is the balance
-- -- now less the material's rows that follow it, whose sum (in thousandths) each row brings.
-- -- Reckoned in whole thousandths, each value is the double nearest its decimal, as ROUND(x, 3)
-- -- would give it, without ROUND's formatting and reading back of every value.
INSERT INTO livro_estoque (quando, Cod_user, cod_mat, quantidade, tipo, documento, linha, saldo_apos)
SELECT :pquando, :pcod_user, p.COD_MAT, l.qtd / 1000.0, l.tipo, l.documento, l.linha,
    (ROUND(COALESCE(p.Saldo_Atual, 0) * 1000) - l.depois) / 1000.0
FROM (SELECT ordem, v0 AS cod, v1 AS qtd, v2 AS tipo,
        v3 AS documento, v4 AS linha, v6 AS depois
      FROM tarvo_lote(:plinhas)) AS l
JOIN produtos p ON p.COD_MAT = l.cod ORDER BY l.ordem;

-- query: SP_Estoque_Entrada_Lote action
-- params: pnota_fiscal text, pCod_Forne int, PData_Nota date, PValor_Nota money, plinhas text
-- choice: plinhas rows are [PCod_produto, PQUANTIDADE, PValor_Unitario, pvalor].
INSERT INTO estoque_entrada (nota_fiscal, cod_forne, Data_nota, valor_nota, cod_produto,
    quantidade, Valor_Unitario, Valor)
SELECT :pnota_fiscal, :pCod_Forne, :PData_Nota, :PValor_Nota, v0,
    ROUND(v1, 3), v2, v3 FROM tarvo_lote(:plinhas) ORDER BY ordem;

-- query: SP_Movimento_Lote action
-- params: PID int, pRetirado_por_ID int, pdata date, plinhas text
-- choice: plinhas rows are [pCod_Mat_ID, pqtd].
INSERT INTO movimento (id, Retirado_por_ID, Data, Cod_Mat_ID, qtd, devolvido)
SELECT :PID, :pRetirado_por_ID, :pdata, v0, ROUND(v1, 3), FALSE
FROM tarvo_lote(:plinhas) ORDER BY ordem;

-- query: SP_Movimento_Alt_Lote action
-- params: PID int, pRetirado_por_ID int, pdata date, plinhas text
-- choice: plinhas rows are [pCod_Mat_ID, pqtd], one per material.
UPDATE movimento SET Retirado_por_ID = :pRetirado_por_ID, Data = :pdata, qtd = ROUND(l.qtd, 3)
FROM (SELECT v0 AS cod, v1 AS qtd FROM tarvo_lote(:plinhas)) AS l
WHERE movimento.id = :PID AND movimento.Cod_Mat_ID = l.cod;

-- query: SP_Movimento_Exclui_Lote action
-- params: PID int, plinhas text
-- choice: plinhas rows are [pCod_Mat_ID]: the stored lines removed on the screen.
DELETE FROM movimento WHERE id = :PID
    AND Cod_Mat_ID IN (SELECT v0 FROM tarvo_lote(:plinhas));

-- query: SP_solicitacao_Lote action
-- params: PID int, psolicitado_por_ID int, pdata date, plinhas text
-- choice: plinhas rows are [pCod_Mat_ID, pqtd].
INSERT INTO solicitacao (id, solicitado_por_ID, Data, Cod_Mat_ID, qtd, aberta)
SELECT :PID, :psolicitado_por_ID, :pdata, v0, ROUND(v1, 3), TRUE
FROM tarvo_lote(:plinhas) ORDER BY ordem;

-- query: SP_solicitacao_Alt_Lote action
-- params: PID int, psolicitado_por_ID int, pdata date, plinhas text
-- choice: plinhas rows are [pCod_Mat_ID, pqtd], one per material.
UPDATE solicitacao SET solicitado_por_ID = :psolicitado_por_ID, Data = :pdata, qtd = ROUND(l.qtd, 3)
FROM (SELECT v0 AS cod, v1 AS qtd FROM tarvo_lote(:plinhas)) AS l
WHERE solicitacao.id = :PID AND solicitacao.Cod_Mat_ID = l.cod;

-- query: SP_solicitacao_Exclui_Lote action
-- params: PID int, plinhas text
-- choice: plinhas rows are [pCod_Mat_ID]: the stored lines removed on the screen.
DELETE FROM solicitacao WHERE id = :PID
    AND Cod_Mat_ID IN (SELECT v0 FROM tarvo_lote(:plinhas));

-- query: SP_pedido_compra_Lote action
-- params: ppedido int, pCod_Forne int, PData_pedido date, PValor_Nota money, pCond_Pgto text, pPrazo_Entrega text, Pipi text, PSolicitante text, pTipo_pedido flag, plinhas text
-- choice: plinhas rows are [PCod_produto, PQUANTIDADE, PValor_Unitario, pvalor].
INSERT INTO Pedidos_Compra (Pedido, Cod_Forne, Data_Pedido, Valor_Pedido, Cond_Pgto,
    Prazo_Entrega, IPI, Solicitante, Tipo_pedido, Cod_produto, QUANTIDADE, Valor_Unitario, Valor)
SELECT :ppedido, :pCod_Forne, :PData_pedido, :PValor_Nota, :pCond_Pgto, :pPrazo_Entrega,
    :Pipi, :PSolicitante, :pTipo_pedido, v0, ROUND(v1, 3), v2,
    v3
FROM tarvo_lote(:plinhas) ORDER BY ordem;

-- A material's ledger rows in (quando, id) order: those up to the mark through
-- livro_estoque_ordem, the tail above it read by id (the ledger has no index by material here).
-- PostgreSQL keeps that index and reads the ledger alone (queries.sql).

-- query: SP_FICHA_SALDO_ANTERIOR rows
-- params: pcod_mat int, pde text
-- choice: the balance before a moment is the last row before it (one index seek, and the last
-- -- such row of the tail).
SELECT l.saldo_apos FROM (
    SELECT * FROM (SELECT o.quando, o.id FROM livro_estoque_ordem o
        WHERE o.cod_mat = :pcod_mat AND o.quando < :pde
            AND o.id <= (SELECT COALESCE(MAX(ate), 0) FROM livro_estoque_indexado)
        ORDER BY o.quando DESC, o.id DESC LIMIT 1) a
    UNION ALL
    SELECT * FROM (SELECT t.quando, t.id FROM livro_estoque t
        WHERE t.id > (SELECT COALESCE(MAX(ate), 0) FROM livro_estoque_indexado)
            AND t.cod_mat = :pcod_mat AND t.quando < :pde
        ORDER BY t.quando DESC, t.id DESC LIMIT 1) b) u
JOIN livro_estoque l ON l.id = u.id ORDER BY u.quando DESC, u.id DESC LIMIT 1;

-- query: SP_FICHA_ESTOQUE rows
-- params: pcod_mat int, pde text, pate text
-- choice: rows from pde (inclusive) to pate (exclusive), in time order; nome is the supplier
-- -- of a receipt or the employee of a withdrawal or defective record.
SELECT l.id, l.quando, l.tipo, l.documento, l.linha, l.quantidade, l.saldo_apos, l.Cod_user,
    CASE WHEN l.tipo IN ('ENTRADA', 'ESTORNO_ENTRADA') THEN
        (SELECT f.razao FROM nota_entrada n JOIN fornecedor f ON f.cod_forne = n.cod_forne
         WHERE n.nota_fiscal = l.documento)
    WHEN l.tipo IN ('RETIRADA', 'DEVOLUCAO', 'REABERTURA') THEN
        (SELECT fu.nome FROM movimento m JOIN funcionario fu ON fu.Cod_Func = m.Retirado_por_ID
         WHERE m.id = CAST(l.documento AS INTEGER) LIMIT 1)
    WHEN l.tipo = 'DEFEITO' THEN
        (SELECT fu.nome FROM defeituosos d JOIN funcionario fu ON fu.Cod_Func = d.Retirado_por_ID
         WHERE d.id = CAST(l.documento AS INTEGER))
    END AS nome
FROM (SELECT o.id FROM livro_estoque_ordem o
        WHERE o.cod_mat = :pcod_mat AND o.quando >= :pde AND o.quando < :pate
            AND o.id <= (SELECT COALESCE(MAX(ate), 0) FROM livro_estoque_indexado)
    UNION ALL
    SELECT t.id FROM livro_estoque t
        WHERE t.id > (SELECT COALESCE(MAX(ate), 0) FROM livro_estoque_indexado)
            AND t.cod_mat = :pcod_mat AND t.quando >= :pde AND t.quando < :pate) k
JOIN livro_estoque l ON l.id = k.id
ORDER BY l.quando, l.id;
