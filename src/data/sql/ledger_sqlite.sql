-- The stock ledger and the physical count (SQLite). Run by a new file's schema and by the
-- upgrade of a file made before them. Statements end with ";" at the end of a line.

-- One row per change of a material's Saldo_Atual, appended by the save that makes it.
-- quando is local time as text "YYYY-MM-DD HH:MM:SS", which sorts as time does. No index by
-- material here: that order lives in livro_estoque_ordem (ledger_order_sqlite.sql), written
-- after the save's commit, so that a save writes no index page per material of its document.
CREATE TABLE livro_estoque (id INTEGER PRIMARY KEY AUTOINCREMENT, quando TEXT NOT NULL,
    Cod_user INTEGER, cod_mat INTEGER NOT NULL, quantidade REAL NOT NULL, tipo TEXT NOT NULL,
    documento TEXT, linha INTEGER, saldo_apos REAL NOT NULL);
CREATE TRIGGER livro_estoque_sem_alteracao BEFORE UPDATE ON livro_estoque BEGIN SELECT RAISE(ABORT, 'O livro de estoque não se altera: lançamentos só se acrescentam'); END;
CREATE TRIGGER livro_estoque_sem_exclusao BEFORE DELETE ON livro_estoque BEGIN SELECT RAISE(ABORT, 'O livro de estoque não se altera: lançamentos só se acrescentam'); END;

-- A physical count: the balances frozen when it opened, the quantities counted.
CREATE TABLE inventario (numero INTEGER PRIMARY KEY AUTOINCREMENT, aberto_em TEXT NOT NULL,
    Cod_user INTEGER, filtro TEXT, situacao TEXT NOT NULL DEFAULT 'ABERTO', fechado_em TEXT);
CREATE TABLE inventario_item (numero INTEGER NOT NULL, cod_mat INTEGER NOT NULL,
    saldo_congelado REAL NOT NULL, contado REAL, aberto BOOLEAN NOT NULL DEFAULT 1,
    PRIMARY KEY (numero, cod_mat)) WITHOUT ROWID;
-- Two open counts never hold the same material.
CREATE UNIQUE INDEX inventario_item_aberto ON inventario_item (cod_mat) WHERE aberto = TRUE;
