-- The stored queries of a Tarvo data file, in SQL both engines run. Engine-specific ones
-- are in queries_sqlite.sql and queries_postgres.sql (same names, they replace these).
-- Format: "-- query: NAME rows|action", "-- params: name type, ..." (types: text int
-- number money date flag), then the SQL text with :name markers. Values are always bound.
-- Other comment lines ("-- choice:") record what the program's contract leaves open.
-- choice: an empty text for a non-text parameter is NULL, like an unset one.
-- choice: a text that does not convert to the declared type is error 3464, never zero.
-- choice: money is numeric with two decimals (cents exact); quantities and balances are
-- -- exact to three decimals: numeric on PostgreSQL, rounded by every write on SQLite.
-- choice: lists come in code order unless the caller needs another.
-- choice: LIKE lookups are not stored queries (Lookups.cpp): they compare the *_chave columns
-- -- (upper case, no accents, indexed) with a pattern folded the same way; '*' and '?' act as
-- -- '%' and '_'; backslash is a plain letter on both engines.

-- Accounts and settings

-- query: SP_SENHA rows
-- params: Pusuario text
SELECT Senha, Nivel, Nome_Usuario, Cod_User AS Cod_user FROM Passwords WHERE Usuario = :Pusuario;

-- query: SP_SELECT_SENHA rows
SELECT Cod_User, Usuario, Nome_Usuario FROM Passwords ORDER BY Cod_User;

-- query: SP_SELECT_SENHA_P rows
-- params: Pcod int
SELECT Usuario, Nome_Usuario, Senha, Nivel FROM Passwords WHERE Cod_User = :Pcod;

-- query: SP_SENHA_INC action
-- params: Pusuario text, pNome_Usuario text, pSenha text, pnivel text
INSERT INTO Passwords (Usuario, Nome_Usuario, Senha, Nivel)
VALUES (:Pusuario, :pNome_Usuario, :pSenha, :pnivel);

-- query: SP_SENHA_ATUALIZA action
-- params: Pcod int, Pusuario text, pNome_Usuario text, pSenha text, pnivel text
UPDATE Passwords SET Usuario = :Pusuario, Nome_Usuario = :pNome_Usuario, Senha = :pSenha,
    Nivel = :pnivel WHERE Cod_User = :Pcod;

-- query: SP_EXCLUI_SENHA action
-- params: Pcod int
-- choice: account 1 (ADMIN, the system user) is never deleted, whoever asks.
DELETE FROM Passwords WHERE Cod_User = :Pcod AND Cod_User <> 1;

-- query: SP_ATUALIZA_LOGIN action
-- params: Pcod flag
UPDATE tab_config SET login = :Pcod;

-- query: SP_ATUALIZA_DICA action
-- params: Pcod flag
UPDATE tab_dicas SET proxima = :Pcod;

-- Categories and units

-- query: SP_CONSULTA_Categoria rows
SELECT Cod_cat, descricao FROM categoria ORDER BY Cod_cat;

-- query: SP_Inclui_Categoria action
-- params: Pdescricao text
INSERT INTO categoria (descricao) VALUES (:Pdescricao);

-- query: SP_Atualiza_Categoria action
-- params: pcod_cat int, Pdescricao text
UPDATE categoria SET descricao = :Pdescricao WHERE Cod_cat = :pcod_cat;

-- query: SP_EXCLUI_CAT action
-- params: pcategoria int
DELETE FROM categoria WHERE Cod_cat = :pcategoria;

-- query: SP_CONTA_PRODUTOS_CATEGORIA rows
-- params: pcategoria int
-- choice: a material is in a category by its name, in any letter case; materials whose name
-- -- another category also has keep a group when this one goes, and are not counted.
SELECT COUNT(*) AS total FROM produtos p JOIN categoria c ON UPPER(p.Categoria) = UPPER(c.descricao)
WHERE c.Cod_cat = :pcategoria AND NOT EXISTS
    (SELECT 1 FROM categoria o WHERE p.Categoria = o.descricao AND o.Cod_cat <> c.Cod_cat);

-- query: SP_CONSULTA_UNIDADE rows
SELECT unidade, descricao FROM UNIDADE ORDER BY unidade;

-- query: SP_CONSULTA_UNIDADE_PAR rows
-- params: punidade text
-- choice: abbreviations compare without regard to case ("kg" finds "KG").
SELECT unidade, descricao FROM UNIDADE WHERE UPPER(unidade) = UPPER(:punidade);

-- query: SP_UNIDADE_INCLUI action
-- params: punidade text, Pdescricao text
INSERT INTO UNIDADE (unidade, descricao) VALUES (:punidade, :Pdescricao);

-- Materials

-- query: SP_CONSULTA_PRODUTO_PAR rows
-- params: pcod_mat int
SELECT COD_MAT, descricao, Categoria, unidade, Saldo_Atual, Saldo_Min, CODIGO_INTERNO, obs,
    consumo, localizacao, Valor FROM produtos WHERE COD_MAT = :pcod_mat;

-- query: SP_INCLUI_PRODUTO action
-- params: pdata date, pfunc int, Pdescricao text, pcategoria text, punidade text, pSaldo_Atual number, pSaldo_Min number, pCODIGO_INTERNO text, pObs text, pconsumo flag, plocalizacao text, pvalor money
-- choice: Saldo_Base = typed balance less the documents so far, for the balance check.
INSERT INTO produtos (Data_Cadastro, Cod_User_Cadastro, descricao, Categoria, unidade,
    Saldo_Atual, Saldo_Base, Saldo_Min, CODIGO_INTERNO, obs, consumo, localizacao, Valor)
VALUES (:pdata, :pfunc, :Pdescricao, :pcategoria, :punidade, ROUND(:pSaldo_Atual, 3),
    ROUND(:pSaldo_Atual, 3), ROUND(:pSaldo_Min, 3), :pCODIGO_INTERNO, :pObs, :pconsumo, :plocalizacao, :pvalor);

-- query: SP_ATUALIZA_PRODUTO action
-- params: pcod_mat int, Pdescricao text, pcategoria text, punidade text, pSaldo_Atual number, pSaldo_Min number, pCODIGO_INTERNO text, pObs text, pconsumo flag, plocalizacao text, pvalor money
UPDATE produtos SET descricao = :Pdescricao, Categoria = :pcategoria, unidade = :punidade,
    Saldo_Atual = COALESCE(ROUND(:pSaldo_Atual, 3), Saldo_Atual),
    Saldo_Base = CASE WHEN :pSaldo_Atual IS NULL THEN Saldo_Base ELSE ROUND(:pSaldo_Atual
        - COALESCE((SELECT SUM(quantidade) FROM estoque_entrada WHERE cod_produto = produtos.COD_MAT), 0)
        + COALESCE((SELECT SUM(qtd) FROM movimento WHERE Cod_Mat_ID = produtos.COD_MAT AND devolvido = FALSE), 0)
        + (SELECT COUNT(*) FROM defeituosos WHERE Cod_Mat_ID = produtos.COD_MAT), 3) END,
    Saldo_Min = ROUND(:pSaldo_Min, 3),
    CODIGO_INTERNO = :pCODIGO_INTERNO, obs = :pObs, consumo = :pconsumo,
    localizacao = :plocalizacao, Valor = :pvalor
WHERE COD_MAT = :pcod_mat;

-- query: SP_CONSULTA_Fornecedores_Produtos rows
-- params: pcod_mat int
-- choice: supplier and material are linked by a receipt line or an order/quotation line.
SELECT f.cod_forne, f.FANTASIA, f.Contato, f.tel FROM fornecedor f
WHERE f.cod_forne IN (SELECT cod_forne FROM estoque_entrada WHERE cod_produto = :pcod_mat
                      UNION SELECT Cod_Forne FROM Pedidos_Compra WHERE Cod_produto = :pcod_mat)
ORDER BY f.cod_forne;

-- query: SP_MATERIAL_CONSULTA rows
-- params: Pcod int
SELECT COD_MAT, descricao, Saldo_Atual, unidade, Valor FROM produtos WHERE COD_MAT = :Pcod;

-- query: SP_CONSULTA_PRODUTO rows
SELECT COD_MAT FROM produtos;

-- query: SP_CONSULTA_PRODUTO_DATA rows
-- params: pdata date
SELECT COD_MAT, descricao, Categoria, Saldo_Atual, localizacao FROM produtos
WHERE Data_Cadastro = :pdata ORDER BY COD_MAT;

-- query: Sp_Produto_Ordenado rows
SELECT COD_MAT, descricao AS DESCRICAO, Categoria AS CATEGORIA, unidade AS UNIDADE, Saldo_Atual,
    Saldo_Min FROM produtos ORDER BY descricao_chave, COD_MAT;

-- query: Sp_Relatorio_Fornecedores rows
SELECT * FROM fornecedor ORDER BY cod_forne;

-- query: Sp_Relatorio_Funcionarios rows
SELECT * FROM funcionario ORDER BY Cod_Func;

-- query: Sp_Relatorio_Reposicao rows
-- params: pcotacao flag, pcategoria text, pcod_forne int
-- choice: the materials below their minimum, with what open purchases have on order and the
-- -- supplier and unit value of the last receipt; an unset filter takes every row.
SELECT p.COD_MAT, p.descricao, p.Categoria, p.unidade, p.localizacao, p.Saldo_Atual,
    p.Saldo_Min, COALESCE(o.qtd, 0) AS Em_Pedido, e.cod_forne, f.razao, e.Valor_Unitario
FROM produtos p
LEFT JOIN (SELECT Cod_produto, SUM(QUANTIDADE) AS qtd FROM Pedidos_Compra
    WHERE (Status IS NULL OR TRIM(Status) = '') AND Tipo_pedido = :pcotacao
    GROUP BY Cod_produto) o ON o.Cod_produto = p.COD_MAT
LEFT JOIN estoque_entrada e ON e.id = (SELECT MAX(u.id) FROM estoque_entrada u
    WHERE u.cod_produto = p.COD_MAT)
LEFT JOIN fornecedor f ON f.cod_forne = e.cod_forne
WHERE COALESCE(p.Saldo_Atual, 0) < p.Saldo_Min
    AND (:pcategoria IS NULL OR p.Categoria = :pcategoria)
    AND (:pcod_forne IS NULL OR e.cod_forne = :pcod_forne)
ORDER BY p.descricao, p.COD_MAT;

-- query: Sp_Relatorio_Pedido_Itens rows
-- params: ppedido int
-- choice: the lines stay on the document when their material is gone; no prices.
SELECT c.QUANTIDADE AS QUANTIDADE, p.unidade AS UNIDADE, p.descricao AS DESCRICAO
FROM Pedidos_Compra c LEFT JOIN produtos p ON p.COD_MAT = c.Cod_produto
WHERE c.Pedido = :ppedido ORDER BY c.id;

-- Suppliers

-- query: SP_Fornecedor_consulta_Parametro rows
-- params: pCod_Forne int
SELECT cod_forne, razao, FANTASIA, CNPJ, Inscricao, Site, EMAIL, Endereco, Num, Comp, bairro,
    cidade, UF, Contato, cargo, tel, cel, com, fax, obs, Bco, AG, Conta
FROM fornecedor WHERE cod_forne = :pCod_Forne;

-- query: SP_Fornecedor_Inc action
-- params: pFantasia text, pRazao text, pCNPJ text, pInscricao text, PSite text, PEmail text, PENDERECO text, pNum text, pComp text, PBAIRRO text, PCIDADE text, pUF text, PCONTATO text, pcargo text, pTel text, pCel text, pCom text, pFax text, pObs text, pBco text, pag text, pConta text
INSERT INTO fornecedor (FANTASIA, razao, CNPJ, Inscricao, Site, EMAIL, Endereco, Num, Comp,
    bairro, cidade, UF, Contato, cargo, tel, cel, com, fax, obs, Bco, AG, Conta)
VALUES (:pFantasia, :pRazao, :pCNPJ, :pInscricao, :PSite, :PEmail, :PENDERECO, :pNum, :pComp,
    :PBAIRRO, :PCIDADE, :pUF, :PCONTATO, :pcargo, :pTel, :pCel, :pCom, :pFax, :pObs, :pBco,
    :pag, :pConta);

-- query: SP_Fornecedor_Alt action
-- params: pCod_Forne int, pFantasia text, pRazao text, pCNPJ text, pInscricao text, PSite text, PEmail text, PENDERECO text, pNum text, pComp text, PBAIRRO text, PCIDADE text, pUF text, PCONTATO text, pcargo text, pTel text, pCel text, pCom text, pFax text, pObs text, pBco text, pag text, pConta text
UPDATE fornecedor SET FANTASIA = :pFantasia, razao = :pRazao, CNPJ = :pCNPJ,
    Inscricao = :pInscricao, Site = :PSite, EMAIL = :PEmail, Endereco = :PENDERECO, Num = :pNum,
    Comp = :pComp, bairro = :PBAIRRO, cidade = :PCIDADE, UF = :pUF, Contato = :PCONTATO,
    cargo = :pcargo, tel = :pTel, cel = :pCel, com = :pCom, fax = :pFax, obs = :pObs,
    Bco = :pBco, AG = :pag, Conta = :pConta
WHERE cod_forne = :pCod_Forne;

-- query: SP_consulta_Produtos_Fornecedores rows
-- params: pCod_Forne int
-- choice: the same link as SP_CONSULTA_Fornecedores_Produtos, seen from the supplier.
SELECT p.COD_MAT, p.descricao, p.Categoria FROM produtos p
WHERE p.COD_MAT IN (SELECT cod_produto FROM estoque_entrada WHERE cod_forne = :pCod_Forne
                    UNION SELECT Cod_produto FROM Pedidos_Compra WHERE Cod_Forne = :pCod_Forne)
ORDER BY p.COD_MAT;

-- Employees and sectors

-- query: SP_Select_Func rows
SELECT Cod_Func, apelido, nome, PROFISSAO FROM funcionario ORDER BY Cod_Func;

-- query: SP_Select_Func_P rows
-- params: Pcod int
SELECT Cod_Func, nome, PROFISSAO, apelido FROM funcionario WHERE Cod_Func = :Pcod;

-- query: SP_Insert_Func action
-- params: Pcod int, pNome text, Pprof text, PApelido text
INSERT INTO funcionario (Cod_Func, nome, PROFISSAO, apelido) VALUES (:Pcod, :pNome, :Pprof, :PApelido);

-- query: SP_update_Func action
-- params: Pcod int, pNome text, Pprof text, PApelido text
UPDATE funcionario SET nome = :pNome, PROFISSAO = :Pprof, apelido = :PApelido WHERE Cod_Func = :Pcod;

-- query: SP_LISTA_SETOR rows
SELECT id_sr, descr_sr, Responsavel_sr FROM tab_setor ORDER BY id_sr;

-- query: SP_TAB_Setor_P rows
-- params: PID_sr int
SELECT id_sr, descr_sr, Responsavel_sr FROM tab_setor WHERE id_sr = :PID_sr;

-- query: SP_INSERT_TAB_SETOR action
-- params: pDescricao_sr text, presponsavel_sr text
INSERT INTO tab_setor (descr_sr, Responsavel_sr) VALUES (:pDescricao_sr, :presponsavel_sr);

-- query: sp_Atualiza_TAB_SETOR action
-- params: PID_sr int, pDescricao_sr text, presponsavel_sr text
UPDATE tab_setor SET descr_sr = :pDescricao_sr, Responsavel_sr = :presponsavel_sr WHERE id_sr = :PID_sr;

-- query: SP_LISTA_SETOR_ID rows
-- params: PID_sr int
-- choice: an employee refers to a sector when its "Setor" (PROFISSAO) is the sector's name.
SELECT f.Cod_Func FROM funcionario f, tab_setor s
WHERE s.id_sr = :PID_sr AND tarvo_chave(TRIM(f.PROFISSAO)) = tarvo_chave(TRIM(s.descr_sr));

-- query: SP_EXCLUI_SETOR action
-- params: PID_sr int
DELETE FROM tab_setor WHERE id_sr = :PID_sr;

-- Numbering and stock

-- query: SP_PROX_Numero_CONSULTA rows
SELECT ProximoNumeronotafiscal, ProximoNumeroMovimento, ProximoNumerosolicitacao,
    ProximoNumeroPedido FROM contadores;

-- query: SP_ATUALIZA_PROXNUMERO action
-- choice: advance from the locked row itself, so a waiting workstation sees the last draw.
UPDATE contadores SET ProximoNumeroMovimento = ProximoNumeroMovimento + 1;

-- query: SP_ATUALIZA_PROXNUMERO_solicita action
UPDATE contadores SET ProximoNumerosolicitacao = ProximoNumerosolicitacao + 1;

-- SP_ATUALIZA_PROXNUMERO_NOTA and SP_ATUALIZA_PROXNUMERO_pedido are engine-specific.

-- query: SP_ATUALIZA_SALDO_ESTOQUE_+ action
-- params: pcod_mat int, pqtd number
UPDATE produtos SET Saldo_Atual = ROUND(COALESCE(Saldo_Atual, 0) + :pqtd, 3) WHERE COD_MAT = :pcod_mat;

-- query: SP_ATUALIZA_SALDO_ESTOQUE_- action
-- params: pcod_mat int, pqtd number
UPDATE produtos SET Saldo_Atual = ROUND(COALESCE(Saldo_Atual, 0) - :pqtd, 3) WHERE COD_MAT = :pcod_mat;

-- query: SP_AJUSTA_SALDO_ESTOQUE action
-- params: pcod_mat int, pqtd number
-- choice: a balance set by hand (registry, count) moves the typed base of the balance check too.
UPDATE produtos SET Saldo_Atual = ROUND(COALESCE(Saldo_Atual, 0) + :pqtd, 3),
    Saldo_Base = ROUND(COALESCE(Saldo_Base, 0) + :pqtd, 3) WHERE COD_MAT = :pcod_mat;

-- query: SP_SALDO_TRAVA action
-- params: pcod_mat int
-- choice: locks the material's row before its balance is read and set.
UPDATE produtos SET Saldo_Atual = Saldo_Atual WHERE COD_MAT = :pcod_mat;

-- Stock ledger (livro_estoque): appended by every change of Saldo_Atual, never changed.

-- SP_SALDOS_LOTE and SP_LIVRO_ESTOQUE_LOTE (the balance changes of a document and their ledger
-- rows, a statement each) are engine-specific.

-- query: SP_FICHA_SALDO_ANTERIOR rows
-- params: pcod_mat int, pde text
-- choice: the balance before a moment is the last row before it (one index seek; on SQLite
-- -- one in the order table and the tail read by id, queries_sqlite.sql).
SELECT saldo_apos FROM livro_estoque WHERE cod_mat = :pcod_mat AND quando < :pde
ORDER BY quando DESC, id DESC LIMIT 1;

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
FROM livro_estoque l WHERE l.cod_mat = :pcod_mat AND l.quando >= :pde AND l.quando < :pate
ORDER BY l.quando, l.id;

-- Physical counts (inventario): balances frozen at the opening, counted quantities typed.

-- query: SP_INVENTARIO_INC action
-- params: paberto_em text, pcod_user int, pfiltro text
INSERT INTO inventario (aberto_em, Cod_user, filtro, situacao) VALUES (:paberto_em, :pcod_user, :pfiltro, 'ABERTO');

-- query: SP_INVENTARIO_CONFLITOS rows
-- params: pcategoria text, plocal text
-- choice: a location is chosen by its beginning, without regard to case.
SELECT i.cod_mat, i.numero FROM inventario_item i JOIN produtos p ON p.COD_MAT = i.cod_mat
WHERE i.aberto = TRUE AND (:pcategoria IS NULL OR p.Categoria = :pcategoria)
    AND (:plocal IS NULL OR UPPER(SUBSTR(COALESCE(p.localizacao, ''), 1, LENGTH(:plocal))) = UPPER(:plocal))
ORDER BY i.cod_mat;

-- query: SP_INVENTARIO_CONGELA action
-- params: pnumero int, pcategoria text, plocal text
INSERT INTO inventario_item (numero, cod_mat, saldo_congelado, aberto)
SELECT :pnumero, COD_MAT, ROUND(COALESCE(Saldo_Atual, 0), 3), TRUE FROM produtos
WHERE (:pcategoria IS NULL OR Categoria = :pcategoria)
    AND (:plocal IS NULL OR UPPER(SUBSTR(COALESCE(localizacao, ''), 1, LENGTH(:plocal))) = UPPER(:plocal))
ORDER BY COD_MAT;

-- query: SP_INVENTARIO_CONSULTA rows
-- params: pnumero int
SELECT numero, aberto_em, Cod_user, filtro, situacao, fechado_em,
    (SELECT COUNT(*) FROM inventario_item i WHERE i.numero = inventario.numero) AS itens
FROM inventario WHERE numero = :pnumero;

-- query: SP_INVENTARIOS rows
SELECT numero, aberto_em, filtro, situacao FROM inventario ORDER BY numero;

-- query: SP_INVENTARIO_ITENS rows
-- params: pnumero int
-- choice: lines in location order (no location first), then by material code.
SELECT i.cod_mat, p.descricao, p.unidade, p.localizacao, p.CODIGO_INTERNO, p.Valor,
    i.saldo_congelado, i.contado
FROM inventario_item i JOIN produtos p ON p.COD_MAT = i.cod_mat
WHERE i.numero = :pnumero ORDER BY COALESCE(p.localizacao, ''), i.cod_mat;

-- query: SP_INVENTARIO_CONTA action
-- params: pnumero int, pcod_mat int, pcontado number
-- choice: an empty count clears the line (not counted); a closed count takes nothing.
UPDATE inventario_item SET contado = ROUND(:pcontado, 3)
WHERE numero = :pnumero AND cod_mat = :pcod_mat AND aberto = TRUE;

-- query: SP_INVENTARIO_TRAVA action
-- params: pnumero int
-- choice: locks the count's row before it is read and closed.
UPDATE inventario SET situacao = situacao WHERE numero = :pnumero;

-- query: SP_INVENTARIO_FECHA action
-- params: pnumero int, psituacao text, pfechado_em text
-- choice: only an open count closes (posted or cancelled), once.
UPDATE inventario SET situacao = :psituacao, fechado_em = :pfechado_em
WHERE numero = :pnumero AND situacao = 'ABERTO';

-- query: SP_INVENTARIO_LIBERA action
-- params: pnumero int
-- choice: a closed count's materials may go into another count.
UPDATE inventario_item SET aberto = FALSE WHERE numero = :pnumero AND aberto = TRUE;

-- Goods receipt

-- query: SP_CONSULTA_NOTA_ENTRADA rows
-- choice: one row per invoice (nota_entrada, written by the save), so the list of invoices
-- -- reads 100,000 rows, not a million; the caller's one-row-per-invoice rule still holds.
SELECT n.nota_fiscal, n.Data_nota, f.razao FROM nota_entrada n
LEFT JOIN fornecedor f ON f.cod_forne = n.cod_forne ORDER BY n.nota_fiscal;

-- query: SP_CONSULTA_NOTA rows
-- params: pnota_fiscal text
-- choice: invoice numbers are kept as typed text (leading zeros and long numbers survive).
SELECT e.nota_fiscal, e.Data_nota, e.valor_nota, e.cod_forne, f.razao, e.cod_produto,
    e.quantidade, p.descricao, e.Valor_Unitario, e.Valor
FROM estoque_entrada e LEFT JOIN fornecedor f ON f.cod_forne = e.cod_forne
LEFT JOIN produtos p ON p.COD_MAT = e.cod_produto
WHERE e.nota_fiscal = :pnota_fiscal ORDER BY e.id;

-- query: SP_EXCLUI_NOTA_ENTRADA action
-- params: pnota_fiscal text
DELETE FROM estoque_entrada WHERE nota_fiscal = :pnota_fiscal;

-- query: SP_Estoque_Entrada_INC action
-- params: pnota_fiscal text, pCod_Forne int, PData_Nota date, PValor_Nota money, PCod_produto int, PQUANTIDADE number, PValor_Unitario money, pvalor money
INSERT INTO estoque_entrada (nota_fiscal, cod_forne, Data_nota, valor_nota, cod_produto,
    quantidade, Valor_Unitario, Valor)
VALUES (:pnota_fiscal, :pCod_Forne, :PData_Nota, :PValor_Nota, :PCod_produto,
    ROUND(:PQUANTIDADE, 3), :PValor_Unitario, :pvalor);

-- query: SP_Nota_Entrada_Grava action
-- params: pnota_fiscal text, pCod_Forne int, PData_Nota date
-- choice: the invoice's row of nota_entrada (the list of invoices), written with its lines.
INSERT INTO nota_entrada (nota_fiscal, cod_forne, Data_nota)
VALUES (:pnota_fiscal, :pCod_Forne, :PData_Nota)
ON CONFLICT (nota_fiscal) DO UPDATE SET cod_forne = excluded.cod_forne, Data_nota = excluded.Data_nota;

-- query: SP_TRAVA_NOTA_ENTRADA action
-- params: pnota_fiscal text
-- choice: a save of an invoice first locks its stored lines, so that two workstations
-- -- saving the same invoice take its quantities back one after the other.
UPDATE estoque_entrada SET nota_fiscal = nota_fiscal WHERE nota_fiscal = :pnota_fiscal;

-- query: SP_Mov_Em_Aberto rows
SELECT m.id, m.Cod_Mat_ID AS COD_MAT, f.nome, p.descricao, m.qtd, m.Data FROM movimento m
LEFT JOIN funcionario f ON f.Cod_Func = m.Retirado_por_ID
LEFT JOIN produtos p ON p.COD_MAT = m.Cod_Mat_ID
WHERE m.devolvido = FALSE ORDER BY m.id, m.linha;

-- query: SP_Mov_Em_retirados rows
-- params: pdata date
-- choice: the date compared is the withdrawal's own date (no return date is passed in).
SELECT m.id, m.Cod_Mat_ID AS COD_MAT, f.nome, p.descricao, m.qtd FROM movimento m
LEFT JOIN funcionario f ON f.Cod_Func = m.Retirado_por_ID
LEFT JOIN produtos p ON p.COD_MAT = m.Cod_Mat_ID
WHERE m.devolvido = TRUE AND m.Data = :pdata ORDER BY m.id, m.linha;

-- query: SP_Movimento_CONSULTA rows
-- params: PID int
SELECT f.nome, m.Cod_Mat_ID AS id, p.descricao, m.qtd, m.Retirado_por_ID, m.Data, m.devolvido
FROM movimento m LEFT JOIN funcionario f ON f.Cod_Func = m.Retirado_por_ID
LEFT JOIN produtos p ON p.COD_MAT = m.Cod_Mat_ID
WHERE m.id = :PID ORDER BY m.linha;

-- query: SP_Movimento_inc action
-- params: PID int, pRetirado_por_ID int, pdata date, pCod_Mat_ID int, pqtd number
INSERT INTO movimento (id, Retirado_por_ID, Data, Cod_Mat_ID, qtd, devolvido)
VALUES (:PID, :pRetirado_por_ID, :pdata, :pCod_Mat_ID, ROUND(:pqtd, 3), FALSE);

-- query: SP_Movimento_Alt action
-- params: PID int, pRetirado_por_ID int, pdata date, pCod_Mat_ID int, pqtd number
UPDATE movimento SET Retirado_por_ID = :pRetirado_por_ID, Data = :pdata, qtd = ROUND(:pqtd, 3)
WHERE id = :PID AND Cod_Mat_ID = :pCod_Mat_ID;

-- query: SP_DEVOLUCAO_MATERIAL action
-- params: PID int, pCod_Mat_ID int
UPDATE movimento SET devolvido = TRUE WHERE id = :PID AND Cod_Mat_ID = :pCod_Mat_ID;

-- query: SP_MATERIAL_em_Aberto action
-- params: PID int, pCod_Mat_ID int
UPDATE movimento SET devolvido = FALSE WHERE id = :PID AND Cod_Mat_ID = :pCod_Mat_ID;

-- query: SP_Movimento_Trava action
-- params: PID int
-- choice: a save, return or reopen first locks the withdrawal's lines and only then reads
-- -- them, so that two workstations never count one line twice.
UPDATE movimento SET id = id WHERE id = :PID;

-- query: SP_Movimento_Exclui_Linha action
-- params: PID int, pCod_Mat_ID int
-- choice: a re-saved withdrawal deletes the stored lines removed on the screen.
DELETE FROM movimento WHERE id = :PID AND Cod_Mat_ID = :pCod_Mat_ID;

-- query: SP_Movimento_Saldos rows
-- params: PID int
-- choice: the balances of a withdrawal's materials, read again inside its save.
SELECT p.COD_MAT, p.descricao, p.Saldo_Atual FROM produtos p
WHERE p.COD_MAT IN (SELECT Cod_Mat_ID FROM movimento WHERE id = :PID);

-- Internal requests

-- query: SP_Solicitacao_Em_Aberto rows
-- choice: a request line is open until marked served (aberta); the program marks none.
SELECT s.id, s.Cod_Mat_ID AS COD_MAT, s.Data, f.nome, p.descricao, s.qtd, p.unidade
FROM solicitacao s LEFT JOIN funcionario f ON f.Cod_Func = s.solicitado_por_ID
LEFT JOIN produtos p ON p.COD_MAT = s.Cod_Mat_ID
WHERE s.aberta = TRUE ORDER BY s.id, s.linha;

-- query: SP_solicitacao_CONSULTA rows
-- params: PID int
SELECT f.nome, s.Cod_Mat_ID AS id, p.descricao, s.qtd, s.solicitado_por_ID, s.Data
FROM solicitacao s LEFT JOIN funcionario f ON f.Cod_Func = s.solicitado_por_ID
LEFT JOIN produtos p ON p.COD_MAT = s.Cod_Mat_ID
WHERE s.id = :PID ORDER BY s.linha;

-- query: SP_solicitacao_inc action
-- params: PID int, psolicitado_por_ID int, pdata date, pCod_Mat_ID int, pqtd number
INSERT INTO solicitacao (id, solicitado_por_ID, Data, Cod_Mat_ID, qtd, aberta)
VALUES (:PID, :psolicitado_por_ID, :pdata, :pCod_Mat_ID, ROUND(:pqtd, 3), TRUE);

-- query: SP_solicitacao_Alt action
-- params: PID int, psolicitado_por_ID int, pdata date, pCod_Mat_ID int, pqtd number
UPDATE solicitacao SET solicitado_por_ID = :psolicitado_por_ID, Data = :pdata, qtd = ROUND(:pqtd, 3)
WHERE id = :PID AND Cod_Mat_ID = :pCod_Mat_ID;

-- query: SP_solicitacao_Trava action
-- params: PID int
-- choice: a re-save first locks the request's lines and only then reads them, so that two
-- -- workstations saving the same request never store a line twice.
UPDATE solicitacao SET id = id WHERE id = :PID;

-- query: SP_solicitacao_Exclui_Linha action
-- params: PID int, pCod_Mat_ID int
-- choice: a re-saved request deletes the stored lines removed on the screen.
DELETE FROM solicitacao WHERE id = :PID AND Cod_Mat_ID = :pCod_Mat_ID;

-- Defective material

-- query: SP_LISTA_DEFEITUOSOS rows
SELECT d.id, d.Cod_Mat_ID AS COD_MAT, f.nome, p.descricao, d.Data, d.status FROM defeituosos d
LEFT JOIN funcionario f ON f.Cod_Func = d.Retirado_por_ID
LEFT JOIN produtos p ON p.COD_MAT = d.Cod_Mat_ID ORDER BY d.id;

-- query: SP_LISTA_DEFEITUOSOS_ID rows
-- params: PID int
SELECT d.id, f.nome, d.Data, p.descricao, d.obs, d.Retirado_por_ID, d.Cod_Mat_ID, d.status
FROM defeituosos d LEFT JOIN funcionario f ON f.Cod_Func = d.Retirado_por_ID
LEFT JOIN produtos p ON p.COD_MAT = d.Cod_Mat_ID WHERE d.id = :PID;

-- query: SP_INSERT_DEFEITO action
-- params: pRetirado_por_ID int, pdata date, pCod_Mat_ID int, pstatus int, pObs text
INSERT INTO defeituosos (Retirado_por_ID, Data, Cod_Mat_ID, status, obs)
VALUES (:pRetirado_por_ID, :pdata, :pCod_Mat_ID, :pstatus, :pObs);

-- query: SP_ATUALIZA_DEFEITOS action
-- params: PID int, pRetirado_por_ID int, pdata date, pCod_Mat_ID int, pstatus int, pObs text
UPDATE defeituosos SET Retirado_por_ID = :pRetirado_por_ID, Data = :pdata,
    Cod_Mat_ID = :pCod_Mat_ID, status = :pstatus, obs = :pObs WHERE id = :PID;

-- query: SP_DEFEITO_Trava action
-- params: PID int
-- choice: a re-save first locks the record and only then reads its material, so that the
-- -- record's unit is moved once even when two workstations change it at once.
UPDATE defeituosos SET id = id WHERE id = :PID;

-- Purchase orders and quotations

-- query: SP_CONSULTA_PEDIDOS_ABERTOS rows
-- choice: an order is open while no Status is written on it (the program writes none).
SELECT c.Pedido AS pedido, c.Data_Pedido AS data_pedido, f.razao FROM Pedidos_Compra c
LEFT JOIN fornecedor f ON f.cod_forne = c.Cod_Forne
WHERE c.Status IS NULL OR TRIM(c.Status) = '' ORDER BY c.Pedido, c.id;

-- query: SP_CONSULTA_pedido rows
-- params: ppedido int
SELECT c.Pedido AS pedido, c.Data_Pedido AS data_pedido, c.Cod_Forne AS cod_forne, f.razao,
    c.Cond_Pgto, c.Prazo_Entrega, c.IPI AS ipi, c.Solicitante, c.Tipo_pedido, c.Valor_Pedido,
    c.Status, c.Cod_produto AS cod_produto, c.QUANTIDADE AS quantidade, p.descricao,
    p.unidade, c.Valor_Unitario, c.Valor
FROM Pedidos_Compra c LEFT JOIN fornecedor f ON f.cod_forne = c.Cod_Forne
LEFT JOIN produtos p ON p.COD_MAT = c.Cod_produto
WHERE c.Pedido = :ppedido ORDER BY c.id;

-- query: SP_EXCLUI_PEDIDO_COMPRA action
-- params: ppedido int
DELETE FROM Pedidos_Compra WHERE Pedido = :ppedido;

-- query: SP_pedido_compra_INC action
-- params: ppedido int, pCod_Forne int, PData_pedido date, PValor_Nota money, pCond_Pgto text, pPrazo_Entrega text, Pipi text, PSolicitante text, pTipo_pedido flag, PCod_produto int, PQUANTIDADE number, PValor_Unitario money, pvalor money
INSERT INTO Pedidos_Compra (Pedido, Cod_Forne, Data_Pedido, Valor_Pedido, Cond_Pgto,
    Prazo_Entrega, IPI, Solicitante, Tipo_pedido, Cod_produto, QUANTIDADE, Valor_Unitario, Valor)
VALUES (:ppedido, :pCod_Forne, :PData_pedido, :PValor_Nota, :pCond_Pgto, :pPrazo_Entrega,
    :Pipi, :PSolicitante, :pTipo_pedido, :PCod_produto, ROUND(:PQUANTIDADE, 3), :PValor_Unitario, :pvalor);

-- Backup history

-- query: SP_Historico_INC action
-- params: pdata text, PHora text, Puser text, pcaminho text
INSERT INTO historico_backup (Data, Hora, Usuario, Caminho) VALUES (:pdata, :PHora, :Puser, :pcaminho);
