-- The stock ledger's order by material (PostgreSQL). Run by a new database's schema (after
-- ledger_postgres.sql) and by the upgrade of one made before it. Statements end with ";" at the
-- end of a line, except inside $$ bodies.

-- Ids come from a sequence here and are not given in commit order, so no mark below which every
-- row is committed can be kept: the ledger keeps its own index by material and nothing is merged.
-- The tables stay empty (or hold what a restore of a SQLite backup brought, every id of it below
-- any id given since, which tarvo-admin check still proves), and the card reads the ledger alone,
-- through that index.
CREATE TABLE livro_estoque_ordem (cod_mat bigint NOT NULL, quando TEXT NOT NULL,
    id bigint NOT NULL, PRIMARY KEY (cod_mat, quando, id));
CREATE FUNCTION livro_estoque_ordem_imutavel() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'O índice do livro de estoque não se altera: linhas só se acrescentam';
END
$$;
CREATE TRIGGER livro_estoque_ordem_imutavel BEFORE UPDATE OR DELETE ON livro_estoque_ordem
    FOR EACH ROW EXECUTE FUNCTION livro_estoque_ordem_imutavel();
CREATE TABLE livro_estoque_indexado (unico bigint PRIMARY KEY CHECK (unico = 1),
    ate bigint NOT NULL);
CREATE FUNCTION livro_estoque_indexado_sobe() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'DELETE' OR NEW.ate < OLD.ate OR NEW.unico <> OLD.unico THEN
    RAISE EXCEPTION 'A marca do índice do livro de estoque só avança';
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER livro_estoque_indexado_sobe BEFORE UPDATE OR DELETE ON livro_estoque_indexado
    FOR EACH ROW EXECUTE FUNCTION livro_estoque_indexado_sobe();
