-- Tables of a Tarvo data file (SQLite). Statements end with ";" at the end of a line.
-- Search columns (*_chave) hold tarvo_chave(text): upper case without accents, made by a
-- function every connection registers; their NOCASE indexes serve prefix LIKE searches.
-- Name columns sort with the collation TARVO_NOME (registered on every connection too):
-- without regard to case or accents, the exact text breaking ties.
-- Quantities and balances (REAL) are rounded to three decimals by every statement that
-- writes them, so that they stay exact thousandths and sums of them do not drift.

CREATE TABLE tarvo_meta (chave TEXT PRIMARY KEY, valor TEXT);
CREATE TABLE tarvo_consultas (nome TEXT PRIMARY KEY COLLATE NOCASE, tipo TEXT NOT NULL,
    parametros TEXT NOT NULL DEFAULT '', texto TEXT NOT NULL);

CREATE TABLE Passwords (Cod_User INTEGER PRIMARY KEY AUTOINCREMENT, Usuario TEXT,
    Nome_Usuario TEXT, Senha TEXT, Nivel TEXT);
CREATE TABLE tab_config (login BOOLEAN NOT NULL DEFAULT 0);
CREATE TABLE tab_dicas (proxima BOOLEAN NOT NULL DEFAULT 1);

CREATE TABLE produtos (COD_MAT INTEGER PRIMARY KEY AUTOINCREMENT, descricao TEXT COLLATE TARVO_NOME,
    Categoria TEXT, unidade TEXT, Saldo_Atual REAL, Saldo_Min REAL, CODIGO_INTERNO TEXT,
    obs TEXT, consumo BOOLEAN, localizacao TEXT, Valor NUMERIC, Data_Cadastro DATE,
    Cod_User_Cadastro INTEGER, Saldo_Base REAL,
    descricao_chave TEXT COLLATE NOCASE GENERATED ALWAYS AS (tarvo_chave(descricao)) STORED);
CREATE INDEX produtos_descricao_chave ON produtos (descricao_chave);
CREATE INDEX produtos_data_cadastro ON produtos (Data_Cadastro);

CREATE TABLE categoria (Cod_cat INTEGER PRIMARY KEY AUTOINCREMENT, descricao TEXT COLLATE TARVO_NOME);
CREATE TABLE UNIDADE (unidade TEXT PRIMARY KEY, descricao TEXT COLLATE TARVO_NOME);
CREATE TABLE estado (ESTADO TEXT PRIMARY KEY);
CREATE TABLE funcionario (Cod_Func INTEGER PRIMARY KEY, nome TEXT COLLATE TARVO_NOME, PROFISSAO TEXT, apelido TEXT);

CREATE TABLE fornecedor (cod_forne INTEGER PRIMARY KEY AUTOINCREMENT, razao TEXT COLLATE TARVO_NOME, FANTASIA TEXT,
    CNPJ TEXT, Inscricao TEXT, Site TEXT, EMAIL TEXT, Endereco TEXT, Num TEXT, Comp TEXT,
    bairro TEXT, cidade TEXT, UF TEXT, Contato TEXT, cargo TEXT, tel TEXT, cel TEXT, com TEXT,
    fax TEXT, obs TEXT, Bco TEXT, AG TEXT, Conta TEXT,
    razao_chave TEXT COLLATE NOCASE GENERATED ALWAYS AS (tarvo_chave(razao)) STORED);
CREATE INDEX fornecedor_razao_chave ON fornecedor (razao_chave);

CREATE TABLE Pedidos_Compra (id INTEGER PRIMARY KEY AUTOINCREMENT, Pedido INTEGER,
    Cod_Forne INTEGER, Cod_produto INTEGER, Data_Pedido DATE, QUANTIDADE REAL,
    Valor_Unitario NUMERIC, Valor NUMERIC, Valor_Pedido NUMERIC, Cond_Pgto TEXT,
    Prazo_Entrega TEXT, IPI TEXT, Solicitante TEXT, Tipo_pedido BOOLEAN, Status TEXT);
CREATE INDEX pedidos_compra_pedido ON Pedidos_Compra (Pedido);

CREATE TABLE estoque_entrada (id INTEGER PRIMARY KEY AUTOINCREMENT, nota_fiscal TEXT,
    cod_forne INTEGER, Data_nota DATE, valor_nota NUMERIC, cod_produto INTEGER,
    quantidade REAL, Valor_Unitario NUMERIC, Valor NUMERIC);
CREATE INDEX estoque_entrada_nota ON estoque_entrada (nota_fiscal);
CREATE INDEX estoque_entrada_produto ON estoque_entrada (cod_produto);
-- One row per invoice, written by the receipt's save, so that the list of invoices
-- reads one row each however many lines they have.
CREATE TABLE nota_entrada (nota_fiscal TEXT PRIMARY KEY, cod_forne INTEGER, Data_nota DATE) WITHOUT ROWID;

CREATE TABLE movimento (linha INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER,
    Retirado_por_ID INTEGER, Data DATE, Cod_Mat_ID INTEGER, qtd REAL,
    devolvido BOOLEAN NOT NULL DEFAULT 0);
CREATE INDEX movimento_id ON movimento (id);
CREATE INDEX movimento_material ON movimento (Cod_Mat_ID);
-- The open list and today's returned list read only their own lines.
CREATE INDEX movimento_aberto ON movimento (id) WHERE devolvido = FALSE;
CREATE INDEX movimento_data ON movimento (Data, id);

CREATE TABLE solicitacao (linha INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER,
    solicitado_por_ID INTEGER, Data DATE, Cod_Mat_ID INTEGER, qtd REAL,
    aberta BOOLEAN NOT NULL DEFAULT 1);
CREATE INDEX solicitacao_id ON solicitacao (id);
CREATE INDEX solicitacao_linha ON solicitacao (id, Cod_Mat_ID);

CREATE TABLE defeituosos (id INTEGER PRIMARY KEY AUTOINCREMENT, Retirado_por_ID INTEGER,
    Data DATE, Cod_Mat_ID INTEGER, status INTEGER, obs TEXT);
CREATE INDEX defeituosos_material ON defeituosos (Cod_Mat_ID);

CREATE TABLE tab_setor (id_sr INTEGER PRIMARY KEY AUTOINCREMENT, descr_sr TEXT COLLATE TARVO_NOME, Responsavel_sr TEXT);

CREATE TABLE contadores (ProximoNumeronotafiscal INTEGER NOT NULL DEFAULT 0,
    ProximoNumeroMovimento INTEGER NOT NULL DEFAULT 0,
    ProximoNumerosolicitacao INTEGER NOT NULL DEFAULT 0,
    ProximoNumeroPedido INTEGER NOT NULL DEFAULT 0);

CREATE TABLE historico_backup (id INTEGER PRIMARY KEY AUTOINCREMENT, Data TEXT, Hora TEXT,
    Usuario TEXT, Caminho TEXT);

INSERT INTO tab_config (login) VALUES (FALSE);
INSERT INTO tab_dicas (proxima) VALUES (TRUE);
INSERT INTO contadores (ProximoNumeronotafiscal, ProximoNumeroMovimento, ProximoNumerosolicitacao, ProximoNumeroPedido) VALUES (0, 0, 0, 0);
INSERT INTO estado (ESTADO) VALUES ('AC'), ('AL'), ('AM'), ('AP'), ('BA'), ('CE'), ('DF'), ('ES'), ('GO'), ('MA'), ('MG'), ('MS'), ('MT'), ('PA'), ('PB'), ('PE'), ('PI'), ('PR'), ('RJ'), ('RN'), ('RO'), ('RR'), ('RS'), ('SC'), ('SE'), ('SP'), ('TO');
