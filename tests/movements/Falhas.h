#pragma once

#include "data/Database.h"

#include <QString>

// Makes every insert into a table fail while the condition holds for the new row
// (written over NEW, e.g. "NEW.Cod_produto = 999"), on either engine: a save that
// meets it must roll back whole.
inline void Falha_Ao_Inserir(Database& base, const QString& tabela, const QString& condicao)
{
    if (base.engine() == Engine::SQLite) {
        base.Executa(QStringLiteral("CREATE TRIGGER falha_%1 BEFORE INSERT ON %1 WHEN %2 "
                                    "BEGIN SELECT RAISE(ABORT, 'falha de teste'); END")
                         .arg(tabela, condicao));
        return;
    }
    base.Executa(QStringLiteral("CREATE FUNCTION falha_%1() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$ BEGIN IF %2 THEN RAISE EXCEPTION 'falha de teste'; END IF; "
                                "RETURN NEW; END $$")
                     .arg(tabela, condicao));
    base.Executa(QStringLiteral("CREATE TRIGGER falha_%1 BEFORE INSERT ON %1 FOR EACH ROW "
                                "EXECUTE FUNCTION falha_%1()")
                     .arg(tabela));
}
