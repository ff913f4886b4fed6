#pragma once

#include "support/TestData.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// The data tests run on both engines: a fresh SQLite file, or a fresh database on the
// PostgreSQL server the test run started.
inline void addEngineRows()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgres") << QStringLiteral("postgres");
}

// The target of a fresh data file; empty when the run has no PostgreSQL server.
inline QString novoAlvo(const QString& engine, const QTemporaryDir& dir, bool demo = false)
{
    if (engine == u"sqlite")
        return Cria_Base_Teste(dir.path(), QStringLiteral("tarvo.mdb"), demo);
    if (Servidor_Postgres().isEmpty())
        return {};
    const QString name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128);
    return Cria_Base_Postgres(name, demo);
}

inline std::unique_ptr<Database> novaBase(const QString& engine, const QTemporaryDir& dir,
                                          bool demo = false)
{
    const QString alvo = novoAlvo(engine, dir, demo);
    return alvo.isEmpty() ? nullptr : Database::open(alvo);
}
