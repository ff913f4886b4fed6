#include "copy/Migration.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "data/StockIndex.h"

namespace {

// The schema version is written by the program itself on the target. The ledger's order by
// material is the target's own, made from its ledger.
TableCopier::Options options(const std::function<void(const QString&)>& note = {})
{
    TableCopier::Options o;
    o.kept = {QStringLiteral("tarvo_meta"), QStringLiteral("livro_estoque_ordem"),
              QStringLiteral("livro_estoque_indexado")};
    o.note = note;
    return o;
}

} // namespace

Migration::Migration(Database& source) : source_(source)
{
    if (source_.engine() == Engine::SQLite) {
        // The write lock without writing: a consistent copy, and no workstation can
        // write into the file while it is copied.
        try {
            reading_ = std::make_unique<Transaction>(source_, Transaction::Snapshot);
        } catch (const DbError&) {
            throw DbError(QStringLiteral("3261"),
                          QStringLiteral("A base de origem está sendo gravada por outra estação. "
                                         "Feche o Tarvo nas outras estações e tente de novo."));
        }
    } else {
        const int outros = source_
                               .Abre_Consulta(QStringLiteral(
                                   "SELECT count(*) AS n FROM pg_stat_activity WHERE datname = "
                                   "current_database() AND pid <> pg_backend_pid() AND "
                                   "backend_type = 'client backend'"))
                               .first()
                               .value(u"n")
                               .toInt();
        if (outros > 0)
            throw DbError(QStringLiteral("3261"),
                          QStringLiteral("A base de origem está aberta em outra estação (%1 "
                                         "conexão(ões)). Feche o Tarvo nas outras estações e "
                                         "tente de novo.")
                              .arg(outros));
        reading_ = std::make_unique<Transaction>(source_, Transaction::Snapshot);
    }
    int versao = 0;
    try {
        versao = Schema::versao(source_);
    } catch (const DbError&) {
        versao = 0;
    }
    if (versao != Schema::Versao) {
        reading_.reset();
        throw DbError(QStringLiteral("3262"),
                      versao == 0
                          ? QStringLiteral("A origem não é uma base de dados do Tarvo.")
                          : QStringLiteral("A origem tem a versão %1 do esquema; esta versão do "
                                           "programa conhece a versão %2.")
                                .arg(versao)
                                .arg(Schema::Versao));
    }
}

Migration::~Migration() = default;

std::vector<Migration::Table> Migration::plan()
{
    return TableCopier::plan(source_, options());
}

std::vector<Migration::Table> Migration::copyInto(Database& target,
                                                  const std::function<void(const QString&)>& note)
{
    Transaction tx(target);
    // The tables of this program's schema, then without the first rows it writes.
    Schema::cria(target, QString());
    const std::vector<Table> out = TableCopier::copy(source_, target, options(note));
    for (const Table& t : out) {
        if (!t.same())
            return out; // not committed: the target stays empty
    }
    Indexa_Livro(target);
    tx.commit();
    return out;
}
