-- The stock ledger's order by material (SQLite), kept outside the saves' transactions. Run by a
-- new file's schema (after ledger_sqlite.sql) and by the upgrade of a file made before it.
-- Statements end with ";" at the end of a line.

-- The key (cod_mat, quando, id) of every ledger row with id up to livro_estoque_indexado.ate,
-- each once. The rows above the mark (the tail) are read by id. Writers are serialised on
-- SQLite, so every row at or below the mark was committed before the mark moved.
CREATE TABLE livro_estoque_ordem (cod_mat INTEGER NOT NULL, quando TEXT NOT NULL,
    id INTEGER NOT NULL, PRIMARY KEY (cod_mat, quando, id)) WITHOUT ROWID;
CREATE TRIGGER livro_estoque_ordem_sem_alteracao BEFORE UPDATE ON livro_estoque_ordem BEGIN SELECT RAISE(ABORT, 'O índice do livro de estoque não se altera: linhas só se acrescentam'); END;
CREATE TRIGGER livro_estoque_ordem_sem_exclusao BEFORE DELETE ON livro_estoque_ordem BEGIN SELECT RAISE(ABORT, 'O índice do livro de estoque não se altera: linhas só se acrescentam'); END;
-- One row (none until the first merge: the mark is then 0).
CREATE TABLE livro_estoque_indexado (unico INTEGER PRIMARY KEY CHECK (unico = 1),
    ate INTEGER NOT NULL);
CREATE TRIGGER livro_estoque_indexado_sobe BEFORE UPDATE ON livro_estoque_indexado WHEN NEW.ate < OLD.ate OR NEW.unico <> OLD.unico BEGIN SELECT RAISE(ABORT, 'A marca do índice do livro de estoque só avança'); END;
CREATE TRIGGER livro_estoque_indexado_sem_exclusao BEFORE DELETE ON livro_estoque_indexado BEGIN SELECT RAISE(ABORT, 'A marca do índice do livro de estoque só avança'); END;
