// The physical count: the freeze, counting, posting only by the levels allowed, what moved during
// the count kept, cancelling, and no material in two open counts.
#include "../data/Engines.h"
#include "StockFixture.h"

#include "data/Inventory.h"
#include "data/StockCheck.h"
#include "movements/WithdrawalSave.h"

#include "reports/ReportDocument.h"
#include "reports/StockReports.h"

#include <QProcess>
#include <QThread>
#include <QtTest>
#include <atomic>

namespace {

// The text of a printed form, through a real PDF reader.
QString Texto_Pdf(PreparedReport r, const QString& arquivo)
{
    ReportDocument d(std::move(r), QDate(2026, 12, 22));
    QString erro;
    if (!d.writePdf(arquivo, &erro))
        qFatal("%s", qPrintable(erro));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The server process behind a connection.
int Backend(Database& base)
{
    return base.Abre_Consulta(QStringLiteral("SELECT pg_backend_pid() AS pid"))
        .first()
        .value(u"pid")
        .toInt();
}

// Waits (up to ten seconds) until that server process is there n times with what the condition
// asks (0: gone). Read outside any transaction: a transaction reads pg_stat_activity once.
bool Espera_Processo(Database& olho, int pid, const QString& condicao, int n)
{
    for (int i = 0; i < 1000; ++i) {
        if (olho.Abre_Consulta(
                    QStringLiteral("SELECT count(*) AS n FROM pg_stat_activity WHERE pid = :pid ") +
                        condicao,
                    {{QStringLiteral("pid"), pid}})
                .first()
                .value(u"n")
                .toInt() == n)
            return true;
        QThread::msleep(10);
    }
    return false;
}

// Ends that server process, as a restart would, and waits until it is gone.
void Derruba(Database& admin, int pid)
{
    admin.Abre_Consulta(QStringLiteral("SELECT pg_terminate_backend(:pid)"),
                        {{QStringLiteral("pid"), pid}});
    if (!Espera_Processo(admin, pid, {}, 0))
        qFatal("server process %d does not end", pid);
}

// Waits until that server process waits for a lock another connection holds.
void Espera_Travado(Database& olho, int pid)
{
    Espera_Processo(olho, pid, QStringLiteral("AND wait_event_type = 'Lock'"), 1);
}

} // namespace

class TstInventario : public QObject {
    Q_OBJECT

    std::unique_ptr<Database> base_;
    QTemporaryDir dir_;
    QString luva_, bota_, capa_;

    bool abre()
    {
        QFETCH(QString, engine);
        base_ = novaBase(engine, dir_);
        if (!base_)
            return false;
        base_->Consulta_Nomeada(
            QStringLiteral("SP_Insert_Func"),
            {{QStringLiteral("Pcod"), 1}, {QStringLiteral("pNome"), QStringLiteral("Ana")}},
            Run::Action);
        luva_ = Novo_Material(*base_, QStringLiteral("Luva"), Q("10"), QStringLiteral("EPI"),
                              QStringLiteral("Rua A-1"), QStringLiteral("2,50"));
        bota_ = Novo_Material(*base_, QStringLiteral("Bota"), Q("4"), QStringLiteral("EPI"),
                              QStringLiteral("rua b-2"), QStringLiteral("80,00"));
        capa_ = Novo_Material(*base_, QStringLiteral("Capa"), Q("1,5"), QStringLiteral("Chuva"),
                              QStringLiteral("Rua A-9"));
        return true;
    }
    static const Item_Inventario& item(const std::vector<Item_Inventario>& itens,
                                       const QString& cod)
    {
        for (const Item_Inventario& i : itens)
            if (i.codigo == cod)
                return i;
        qFatal("no line for %s", qPrintable(cod));
    }

private slots:
    void retiradaDuranteAContagemFica_data() { addEngineRows(); }
    void retiradaDuranteAContagemFica()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const Inventario_Aberto inv = Abre_Inventario(*base_, {});
        QCOMPARE(inv.itens, 3);
        QVERIFY(inv.conflitos.empty());
        // While the count runs, 3 gloves go out.
        Grava_Retirada(*base_,
                       {QString(), QStringLiteral("1"), QDate(2026, 12, 20), {{luva_, Q("3")}}},
                       false);
        Conta_Item(*base_, inv.numero, luva_, Q("9")); // one short of the 10 frozen
        Conta_Item(*base_, inv.numero, bota_, Q("4")); // as the system says
        Conta_Item(*base_, inv.numero, capa_, Q("7")); // typed, then cleared: not counted
        Conta_Item(*base_, inv.numero, capa_, std::nullopt);
        const auto itens = Itens_Inventario(*base_, inv.numero);
        QCOMPARE(item(itens, luva_).congelado, Q("10"));
        QCOMPARE(item(itens, luva_).diferenca(), Q("-1"));
        QCOMPARE(item(itens, luva_).valorDiferenca(), Money::fromCents(-250));
        QVERIFY(!item(itens, capa_).contado);
        // Sheets go by location, without regard to case.
        QCOMPARE(itens[0].codigo, luva_);
        QCOMPARE(itens[1].codigo, capa_);
        QCOMPARE(itens[2].codigo, bota_);

        QCOMPARE(Efetiva_Inventario(*base_, inv.numero, QStringLiteral("Supervisor")), 1);
        QCOMPARE(Saldo(*base_, luva_), Q("6")); // 9 counted, less the 3 that left meanwhile
        QCOMPARE(Saldo(*base_, bota_), Q("4"));
        QCOMPARE(Saldo(*base_, capa_), Q("1,5"));
        const Rows l = Livro(*base_, luva_);
        const auto ultima = l[l.count() - 1];
        QCOMPARE(ultima.text(u"tipo"), QStringLiteral("INVENTARIO"));
        QCOMPARE(ultima.text(u"documento"), QString::number(inv.numero));
        QCOMPARE(ultima.quantity(u"quantidade"), Q("-1"));
        QCOMPARE(ultima.quantity(u"saldo_apos"), Q("6"));
        QVERIFY(Livro_Divergente(*base_).isEmpty());
        QCOMPARE(Saldos_Divergentes(*base_).count(), 0);

        // Posted: read-only.
        QCOMPARE(Le_Inventario(*base_, inv.numero)->situacao, QStringLiteral("EFETIVADO"));
        QVERIFY_THROWS_EXCEPTION(DbError, Conta_Item(*base_, inv.numero, luva_, Q("1")));
        QVERIFY_THROWS_EXCEPTION(
            DbError, Efetiva_Inventario(*base_, inv.numero, QStringLiteral("Administrador")));
        QVERIFY_THROWS_EXCEPTION(DbError, Cancela_Inventario(*base_, inv.numero));
        QCOMPARE(Saldo(*base_, luva_), Q("6"));
    }

    // Every material of a count posted at once: each that differs gets its own row and balance,
    // the withdrawal made meanwhile kept, the typed base moved with it.
    void todasAsDiferencasPostadas_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("contados"); // gloves, boots, cape
        QTest::addColumn<QStringList>("saldos");   // after posting
        QTest::addColumn<int>("lancados");
        for (const char* e : {"sqlite", "postgres"}) {
            QTest::addRow("%s all differ", e)
                << e << QStringList{"9", "5", "0"} << QStringList{"6", "5", "0"} << 3;
            QTest::addRow("%s none differs", e)
                << e << QStringList{"10", "4", "1,5"} << QStringList{"7", "4", "1,5"} << 0;
            QTest::addRow("%s one of three", e)
                << e << QStringList{"10", "4", "2,25"} << QStringList{"7", "4", "2,25"} << 1;
        }
    }
    void todasAsDiferencasPostadas()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        QFETCH(QStringList, contados);
        QFETCH(QStringList, saldos);
        QFETCH(int, lancados);
        const Inventario_Aberto inv = Abre_Inventario(*base_, {});
        Grava_Retirada(*base_,
                       {QString(), QStringLiteral("1"), QDate(2026, 12, 20), {{luva_, Q("3")}}},
                       false);
        const QStringList materiais{luva_, bota_, capa_};
        for (int i = 0; i < 3; ++i)
            Conta_Item(*base_, inv.numero, materiais[i], Quantity::parse(contados[i]).value());
        const int antes = Linhas_Livro(*base_);
        QCOMPARE(Efetiva_Inventario(*base_, inv.numero, QStringLiteral("Supervisor")), lancados);
        QCOMPARE(Linhas_Livro(*base_), antes + lancados);
        for (int i = 0; i < 3; ++i) {
            const Quantity saldo = Quantity::parse(saldos[i]).value();
            QCOMPARE(Saldo(*base_, materiais[i]), saldo);
            const Rows l = Livro(*base_, materiais[i]);
            const auto ultima = l[l.count() - 1];
            const bool difere = contados[i] != (i == 0 ? u"10" : i == 1 ? u"4" : u"1,5");
            QCOMPARE(ultima.text(u"tipo") == u"INVENTARIO", difere);
            if (difere) {
                QCOMPARE(ultima.text(u"documento"), QString::number(inv.numero));
                QCOMPARE(ultima.quantity(u"saldo_apos"), saldo);
            }
        }
        QVERIFY(Livro_Divergente(*base_).isEmpty());
        QCOMPARE(Saldos_Divergentes(*base_).count(), 0);
        QCOMPARE(Le_Inventario(*base_, inv.numero)->situacao, QStringLiteral("EFETIVADO"));
    }

    void folhasImpressas_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
    }
    void folhasImpressas()
    {
        QVERIFY(abre());
        const int n = Abre_Inventario(*base_, {}).numero;
        Conta_Item(*base_, n, luva_, Q("9"));
        const QString pasta = dir_.path();
        const QString comSaldo = Texto_Pdf(Relatorio_Contagem(*base_, n, true), pasta + "/a.pdf");
        const QString cega = Texto_Pdf(Relatorio_Contagem(*base_, n, false), pasta + "/b.pdf");
        const QString difs = Texto_Pdf(Relatorio_Diferencas(*base_, n), pasta + "/c.pdf");
        // By location: Rua A-1, Rua A-9, rua b-2.
        QVERIFY2(comSaldo.indexOf(QStringLiteral("Luva")) <
                     comSaldo.indexOf(QStringLiteral("Capa")),
                 qPrintable(comSaldo));
        QVERIFY(comSaldo.indexOf(QStringLiteral("Capa")) <
                comSaldo.indexOf(QStringLiteral("Bota")));
        QVERIFY(comSaldo.contains(QStringLiteral("Sistema")));
        QVERIFY(comSaldo.contains(QStringLiteral("1,5")));
        QVERIFY2(!cega.contains(QStringLiteral("Sistema")) && !cega.contains(QStringLiteral("1,5")),
                 qPrintable(cega));
        QVERIFY(cega.contains(QStringLiteral("Rua A-9")));
        QVERIFY2(difs.contains(QStringLiteral("-2,50")) && difs.contains(QStringLiteral("Luva")) &&
                     !difs.contains(QStringLiteral("Bota")),
                 qPrintable(difs));
    }

    void efetivarPorNivel_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("nivel");
        QTest::addColumn<bool>("pode");
        for (const char* e : {"sqlite", "postgres"}) {
            QTest::addRow("%s Usuario", e) << e << "Usuario" << false;
            QTest::addRow("%s no level", e) << e << "" << false;
            QTest::addRow("%s Supervisor", e) << e << "Supervisor" << true;
            QTest::addRow("%s Administrador", e) << e << "Administrador" << true;
        }
    }
    void efetivarPorNivel()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        QFETCH(QString, nivel);
        QFETCH(bool, pode);
        const int n = Abre_Inventario(*base_, {}).numero;
        Conta_Item(*base_, n, bota_, Q("2"));
        const int antes = Linhas_Livro(*base_);
        if (pode) {
            QCOMPARE(Efetiva_Inventario(*base_, n, nivel), 1);
            QCOMPARE(Saldo(*base_, bota_), Q("2"));
        } else {
            QVERIFY_THROWS_EXCEPTION(DbError, Efetiva_Inventario(*base_, n, nivel));
            QCOMPARE(Saldo(*base_, bota_), Q("4"));
            QCOMPARE(Linhas_Livro(*base_), antes);
            QVERIFY(Le_Inventario(*base_, n)->aberto());
        }
    }

    void umMaterialEmUmaContagemAberta_data() { addEngineRows(); }
    void umMaterialEmUmaContagemAberta()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const Inventario_Aberto epi = Abre_Inventario(*base_, {QStringLiteral("EPI"), QString()});
        QCOMPARE(epi.itens, 2);
        // A location prefix, without regard to case: Rua A-1 and Rua A-9, one of them taken.
        const Inventario_Aberto ruaA =
            Abre_Inventario(*base_, {QString(), QStringLiteral("rua a")});
        QCOMPARE(ruaA.numero, 0);
        QCOMPARE(int(ruaA.conflitos.size()), 1);
        QCOMPARE(ruaA.conflitos[0].material, luva_);
        QCOMPARE(ruaA.conflitos[0].inventario, epi.numero);
        const Inventario_Aberto chuva =
            Abre_Inventario(*base_, {QStringLiteral("Chuva"), QString()});
        QCOMPARE(chuva.itens, 1);
        QCOMPARE(Abre_Inventario(*base_, {QStringLiteral("Nada"), QString()}).numero, 0);
        // Cancelled, its materials are free again and nothing moved.
        Conta_Item(*base_, epi.numero, luva_, Q("1"));
        Cancela_Inventario(*base_, epi.numero);
        QCOMPARE(Saldo(*base_, luva_), Q("10"));
        QCOMPARE(Le_Inventario(*base_, epi.numero)->situacao, QStringLiteral("CANCELADO"));
        const Inventario_Aberto denovo =
            Abre_Inventario(*base_, {QString(), QStringLiteral("RUA A")});
        QCOMPARE(int(denovo.conflitos.size()), 1); // the raincoat is still in its open count
        Cancela_Inventario(*base_, chuva.numero);
        QCOMPARE(Abre_Inventario(*base_, {QString(), QStringLiteral("RUA A")}).itens, 2);
        // The database itself refuses a second open line for a material.
        QVERIFY_THROWS_EXCEPTION(
            DbError, base_->Executa(QStringLiteral("INSERT INTO inventario_item (numero, cod_mat, "
                                                   "saldo_congelado) VALUES (999, :c, 0)"),
                                    {{QStringLiteral("c"), luva_.toLongLong()}}));
    }

    // The server goes away under a count's work (a restart, an administrator ending the
    // connection): before it, or while the work waits for the count another connection holds.
    // The work runs again whole on a new connection; the clerk sees no error, and it is done once.
    void quedaDoServidorRefazOTrabalho_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("acao");
        QTest::addColumn<bool>("esperando");
        for (const char* a : {"abre", "conta", "efetiva", "cancela"})
            QTest::addRow("%s, dropped before", a) << "postgres" << a << false;
        for (const char* a : {"conta", "efetiva", "cancela"})
            QTest::addRow("%s, dropped while it waits", a) << "postgres" << a << true;
    }
    void quedaDoServidorRefazOTrabalho()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        QFETCH(QString, acao);
        QFETCH(bool, esperando);
        const int n =
            acao == u"abre" ? 0 : Abre_Inventario(*base_, {QStringLiteral("EPI"), {}}).numero;
        if (n != 0)
            Conta_Item(*base_, n, luva_, Q("7"));
        const int livro = Linhas_Livro(*base_);
        const int pid = Backend(*base_);
        auto admin = Database::open(base_->target());
        std::atomic<bool> travado = false;
        std::unique_ptr<QThread> vigia;
        if (!esperando) {
            Derruba(*admin, pid);
        } else {
            // Another connection holds the count; once this one waits for it, its server
            // process is ended, then the other lets go.
            vigia.reset(QThread::create([&] {
                auto outra = Database::open(base_->target());
                auto olho = Database::open(base_->target());
                Transaction t(*outra);
                outra->Consulta_Nomeada(QStringLiteral("SP_INVENTARIO_TRAVA"),
                                        {{QStringLiteral("pnumero"), n}}, Run::Action);
                travado = true;
                Espera_Travado(*olho, pid);
                Derruba(*olho, pid);
            }));
            vigia->start();
            QTRY_VERIFY(travado.load());
        }
        int aberto = 0;
        QString erro;
        try {
            if (acao == u"abre") {
                aberto = Abre_Inventario(*base_, {QStringLiteral("EPI"), {}}).numero;
            } else if (acao == u"conta") {
                Conta_Item(*base_, n, bota_, Q("3"));
            } else if (acao == u"efetiva") {
                QCOMPARE(Efetiva_Inventario(*base_, n, QStringLiteral("Supervisor")), 1);
            } else {
                Cancela_Inventario(*base_, n);
            }
        } catch (const DbError& e) {
            erro = e.texto();
        }
        if (vigia)
            QVERIFY(vigia->wait(30000));
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QVERIFY(Backend(*base_) != pid); // it was a new connection that did the work
        if (acao == u"abre") {
            QVERIFY(aberto > 0);
            QCOMPARE(admin->Abre_Consulta(QStringLiteral("SELECT count(*) AS n FROM inventario"))
                         .first()
                         .value(u"n")
                         .toInt(),
                     1);
            QCOMPARE(Itens_Inventario(*base_, aberto).size(), size_t(2));
        } else if (acao == u"conta") {
            QCOMPARE(*item(Itens_Inventario(*base_, n), bota_).contado, Q("3"));
        } else if (acao == u"efetiva") {
            QCOMPARE(Le_Inventario(*base_, n)->situacao, QStringLiteral("EFETIVADO"));
            QCOMPARE(Saldo(*base_, luva_), Q("7"));
            QCOMPARE(Linhas_Livro(*base_), livro + 1); // posted once
            QVERIFY(Livro_Divergente(*base_).isEmpty());
        } else {
            QCOMPARE(Le_Inventario(*base_, n)->situacao, QStringLiteral("CANCELADO"));
            QCOMPARE(Saldo(*base_, luva_), Q("10"));
        }
    }

    // Two counts opened at the same moment over a shared material: the later one is refused as a
    // conflict, as it would be had it come a moment later, never with the database's own error.
    void duasAberturasAoMesmoTempo_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("postgres") << "postgres";
    }
    void duasAberturasAoMesmoTempo()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const int pid = Backend(*base_);
        std::atomic<bool> aberta = false;
        Inventario_Aberto primeira;
        // The other workstation's open stays uncommitted until this one waits for it.
        std::unique_ptr<QThread> outra(QThread::create([&] {
            auto base = Database::open(base_->target());
            auto olho = Database::open(base_->target());
            Transaction t(*base);
            primeira = Abre_Inventario(*base, {QStringLiteral("EPI"), {}});
            aberta = true;
            Espera_Travado(*olho, pid);
            t.commit();
        }));
        outra->start();
        QTRY_VERIFY(aberta.load());
        QString erro;
        Inventario_Aberto segunda;
        try {
            segunda = Abre_Inventario(*base_, {QString(), QStringLiteral("rua a")});
        } catch (const DbError& e) {
            erro = e.texto();
        }
        QVERIFY(outra->wait(30000));
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QVERIFY(primeira.numero > 0);
        QCOMPARE(segunda.numero, 0);
        QCOMPARE(int(segunda.conflitos.size()), 1);
        QCOMPARE(segunda.conflitos[0].material, luva_);
        QCOMPARE(segunda.conflitos[0].inventario, primeira.numero);
        QCOMPARE(base_->Abre_Consulta(QStringLiteral("SELECT count(*) AS n FROM inventario"))
                     .first()
                     .value(u"n")
                     .toInt(),
                 1);
    }
};

QTEST_MAIN(TstInventario)
#include "tst_inventario.moc"
