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
