/*
 * Plays one clerk: picks random steps until the deadline and runs them through the program's own
 * save and read functions. A saving step builds a document, works out the text the data should
 * then hold, and hands both to grava, which journals the attempt, runs it and journals the
 * outcome; reads go through le in the same way. The station remembers a document's lines after its
 * save was acknowledged, and later steps draw from that memory to save again. After a restart the
 * memory is rebuilt from the journal, so the journal has to be complete before the memory changes.
 */
#include "Workstation.h"

#include "Journal.h"

#include "data/Database.h"
#include "data/Inventory.h"
#include "data/Lookups.h"
#include "data/Quantity.h"
#include "data/Stock.h"
#include "maintenance/backup/BackupError.h"
#include "maintenance/backup/BackupService.h"
#include "maintenance/clsHuffman.h"
#include "movements/DefectSave.h"
#include "movements/OrderSave.h"
#include "movements/ReceiptSave.h"
#include "movements/RequestSave.h"
#include "movements/StockRefusal.h"
#include "movements/WithdrawalSave.h"
#include "reports/ReportDocument.h"
#include "reports/Reports.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

qint64 agora()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Brings a code to one spelling, so the journal can be compared as text with codes read back as
// numbers: " 0012 " gives "12". A code that is not a number is just trimmed.
QString cod(const QString& c)
{
    bool ok = false;
    const qint64 n = c.trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : c.trimmed();
}

// One line of a document as the journal keeps it.
struct Linha {
    QString material;
    Quantity quantidade;
    // Written out for withdrawals alone; the other kinds leave it false.
    bool devolvido = false;
};
using Linhas = std::map<QString, Linha>; // by material

// The map's order makes equal documents give equal text, whatever order the lines were typed in.
// That order is by text, so material "10" comes before "9". With flag a line has a third part, "d"
// when returned and empty otherwise, which leaves a trailing colon.
QString conteudo(const Linhas& l, bool flag)
{
    QStringList out;
    for (const auto& [m, x] : l)
        out << (flag
                    ? QStringLiteral("%1:%2:%3").arg(m, x.quantidade.text(), x.devolvido ? "d" : "")
                    : QStringLiteral("%1:%2").arg(m, x.quantidade.text()));
    return out.join(u';');
}

// A count as the journal keeps it: its situation's first letter, then its counted lines.
QString conteudoContagem(QChar situacao, const std::vector<Item_Inventario>& itens)
{
    // Lines not counted yet are left out, so a count just opened gives "A|" with nothing after the
    // bar.
    Linhas l;
    for (const Item_Inventario& i : itens)
        if (i.contado)
            l[cod(i.codigo)] = {cod(i.codigo), *i.contado, false};
    return QString(situacao) + u'|' + conteudo(l, false);
}

// One workstation's life within one process. The constructor opens the journal and the database is
// opened later by run, so an unreachable server does not keep the start from being journaled.
class Estacao {
public:
    // A target that begins with "postgres" selects how errorKind reads error numbers; any other
    // target is taken for a file.
    explicit Estacao(const WorkstationArgs& a)
        : a_(a), journal_(a.journal), sorte_(a.seed), postgres_(a.target.startsWith(u"postgres"))
    {
    }

    int run()
    {
        journal_.write({QStringLiteral("I"), QString::number(a_.id)});
        carregaDocumentos();
        abre();
        carregaCadastros();
        while (agora() < a_.deadline) {
            passo();
            QThread::msleep(sorte_.bounded(20));
        }
        return 0;
    }

private:
    void abre()
    {
        // The server may be restarting when this workstation (re)starts.
        for (int i = 0;; ++i) {
            // Waits 100 ms after a failed attempt and gives up on the 602nd failure, so a restart
            // of about a minute is ridden out. The last error then leaves run and ends the
            // process.
            try {
                base_ = Database::open(a_.target);
                return;
            } catch (const DbError&) {
                if (i > 600)
                    throw;
                QThread::msleep(100);
            }
        }
    }

    // This workstation's documents from its journal: those whose last save was answered
    // (a save cut short leaves its document unknown here, and it is not touched again).
    void carregaDocumentos()
    {
        const Events ev = readJournals({a_.journal});
        for (const auto& [key, d] : ev.docs) {
            const QString kind = key.section(u'/', 0, 0);
            // Everything after the first slash, so a number that holds a slash itself stays whole:
            // "E/12/3" gives "12/3".
            const QString numero = key.section(u'/', 1);
            // A count is read back from the data before each step: one cut short is resumed.
            if (kind == u"N" && d.acked && (!d.pending.isEmpty() || d.content.startsWith(u"A|")))
                contagens_.insert(numero);
            if (!d.acked || !d.pending.isEmpty())
                continue;
            // Typed balances and defective records have no lines to save again, and counts were
            // dealt with above.
            if (!QStringList{u"E"_s, u"R"_s, u"S"_s, u"P"_s}.contains(kind))
                continue;
            // The reverse of conteudo: "10:2:d;7:1:" gives material 10 with quantity 2, returned,
            // and material 7 with quantity 1, not returned. A quantity that cannot be parsed
            // becomes the default one.
            Linhas l;
            for (const QString& item : d.content.split(u';', Qt::SkipEmptyParts)) {
                const QStringList f = item.split(u':');
                if (f.size() < 2)
                    continue;
                l[f[0]] = {f[0], Quantity::parse(f[1]).value_or(Quantity()),
                           f.size() > 2 && f[2] == u"d"};
            }
            docs_[kind][numero] = l;
        }
    }

    // Loads the codes the steps draw from, once for the whole run. The lists are cleared inside
    // the try, so an attempt that breaks off halfway does not leave its rows to be added twice by
    // the next one. Errors are retried every 200 ms until the deadline has passed.
    void carregaCadastros()
    {
        for (;;) {
            try {
                materiais_.clear();
                locais_.clear();
                for (const auto r : base_->Abre_Consulta(QStringLiteral(
                         "SELECT COD_MAT, localizacao FROM produtos ORDER BY COD_MAT"))) {
                    materiais_ << r.text(u"COD_MAT");
                    if (!r.text(u"localizacao").isEmpty())
                        locais_.insert(r.text(u"localizacao"));
                }
                funcionarios_.clear();
                for (const auto& f : Nomes_Funcionarios(*base_))
                    funcionarios_ << f.codigo;
                fornecedores_.clear();
                for (const auto r : base_->Abre_Consulta(
                         QStringLiteral("SELECT cod_forne FROM fornecedor ORDER BY cod_forne")))
                    fornecedores_ << r.text(u"cod_forne");
                return;
            } catch (const DbError&) {
                if (agora() > a_.deadline)
                    throw;
                QThread::msleep(200);
            }
        }
    }

    // c must not be empty, as there would be no element to return; steps that draw from the
    // station's own documents check that first. The result is a copy, so it stays good when the
    // container changes.
    template <class C> auto umDe(const C& c) -> typename C::value_type
    {
        auto it = c.begin();
        std::advance(it, sorte_.bounded(int(c.size())));
        return *it;
    }

    // Half the time a whole number from 1 to 10, otherwise 0.001 to 9.999, so both whole and
    // fractional amounts are exercised and zero does not occur.
    Quantity qtd()
    {
        if (sorte_.bounded(2) == 0)
            return Quantity::whole(1 + sorte_.bounded(10));
        return Quantity::fromThousandths(1 + sorte_.bounded(9999));
    }

    // Draws 1 to maximo lines. A material drawn twice replaces its earlier line, so a document may
    // end up shorter than n but holds a material once, which is what the proof expects to find.
    Linhas linhasNovas(int maximo)
    {
        Linhas l;
        const int n = 1 + int(sorte_.bounded(maximo));
        for (int i = 0; i < n; ++i) {
            const QString m = cod(umDe(materiais_));
            l[m] = {m, qtd(), false};
        }
        return l;
    }

    // The lines shown in screen order (the map's order shuffled), as a clerk typed them.
    std::vector<Linha> ordemDaTela(const Linhas& l)
    {
        std::vector<Linha> v;
        for (const auto& [m, x] : l)
            v.push_back(x);
        // Fisher-Yates shuffle: the last open place is swapped with a random one at or before it,
        // then the range shrinks by one.
        for (size_t i = v.size(); i > 1; --i)
            std::swap(v[i - 1], v[sorte_.bounded(int(i))]);
        return v;
    }

    // Runs one save: journaled before it starts and after it is answered; errors counted by kind.
    // save returns the document's number (empty, or "recusa: why", when the program refused it).
    void grava(const QString& kind, const QString& numero, const QString& content,
               const std::function<QString()>& save, const std::function<void(QString)>& feito)
    {
        // This line is on disk before save runs, so a kill at a later moment still leaves a trace
        // of what was being written.
        journal_.write(
            {QStringLiteral("T"), kind, numero.isEmpty() ? QStringLiteral("-") : numero, content});
        QElapsedTimer t;
        t.start();
        try {
            const QString n = save();
            // An R line tells readJournals that nothing was stored, so the save is dropped there
            // instead of being kept as one that may have got through.
            if (n.isEmpty() || n.startsWith(u"recusa:")) {
                journal_.write({QStringLiteral("R"), kind,
                                n.isEmpty()
                                    ? QStringLiteral("recusa: linha já mudada por outra estação")
                                    : n});
                return;
            }
            // Taken before the A line is written, so the journal's own disk flush is not counted
            // in the save time.
            const double ms = double(t.nsecsElapsed()) / 1e6;
            journal_.write({QStringLiteral("A"), kind, n, content, QString::number(ms, 'f', 3),
                            QString::number(agora())});
            perdidas_ = 0;
            // Comes after the A line, so the station's memory does not run ahead of what the
            // journal can prove.
            feito(n);
        } catch (const StockRefusal&) {
            journal_.write(
                {QStringLiteral("R"), kind, QStringLiteral("recusa: saldo insuficiente")});
        } catch (const DbError& e) {
            falhou(kind, e);
        }
    }

    // Journals a failed action. For a save the F line leaves the outcome open, since the commit
    // may have gone through before the error arrived.
    void falhou(const QString& kind, const DbError& e)
    {
        QString k = errorKind(e, postgres_);
        // perdidas_ goes back to zero on an acknowledged save, not on a read. The 31st connection
        // error without one in between is counted as a failure, which fails the run. The pause
        // comes before the line is written, so its time stamp is about a second later than the
        // error.
        if (k.startsWith(u"conexão")) {
            // A clerk reads the message and tries again; a connection that never comes back is a
            // failure of the program.
            if (++perdidas_ > 30)
                k = QStringLiteral("falha: a conexão não voltou");
            QThread::msleep(1000);
        }
        journal_.write(
            {QStringLiteral("F"), kind, k, e.texto().left(200), QString::number(agora())});
    }

    // Journals a read when it is over. There is no T line, because a read cut short leaves nothing
    // in the data to account for.
    void le(const QString& kind, const std::function<void()>& leitura)
    {
        QElapsedTimer t;
        t.start();
        try {
            leitura();
            journal_.write({QStringLiteral("L"), kind, QString::number(t.elapsed())});
        } catch (const DbError& e) {
            falhou(kind, e);
        } catch (const BackupError& e) {
            // Sorts a backup's error by the prefixes the proof counts: a backup already running is
            // a refusal, a PostgreSQL error whose text speaks of a connection is a connection
            // message, and the rest are failures.
            QString k;
            if (e.kind() == BackupError::Busy)
                k = QStringLiteral("recusa: outro backup em andamento");
            else if (postgres_ && e.kind() == BackupError::Database &&
                     (e.message().contains(u"connection") || e.message().contains(u"conexão")))
                k = QStringLiteral("conexão: perdida (backup)");
            else
                k = QStringLiteral("falha: backup: %1").arg(e.message().left(80));
            journal_.write(
                {QStringLiteral("F"), kind, k, e.message().left(200), QString::number(agora())});
        }
    }

    // Draws one step by weight. The limits add up in thousandths: 0 to 169 is a new receipt (17%),
    // 170 to 239 a receipt saved again (7%), and so on to 997 to 999 for a backup (0.3%). A step
    // that finds nothing to work on returns without a journal line.
    void passo()
    {
        const int o = int(sorte_.bounded(1000));
        if (o < 170)
            return entrada(false);
        if (o < 240)
            return entrada(true);
        if (o < 410)
            return retirada(false);
        if (o < 470)
            return retirada(true);
        if (o < 530)
            return estado(true);
        if (o < 570)
            return estado(false);
        if (o < 640)
            return solicitacao(false);
        if (o < 680)
            return solicitacao(true);
        if (o < 720)
            return defeito();
        if (o < 780)
            return pedido(false);
        if (o < 810)
            return pedido(true);
        if (o < 850)
            return saldoDigitado();
        if (o < 970)
            return listas();
        if (o < 990)
            return contagem();
        if (o < 997)
            return relatorio();
        return backup();
    }

    // An empty numero asks for a new document, which grava journals as "-". The lines of a
    // repeated save are drawn afresh, so the expected content is l alone and owes nothing to the
    // earlier lines.
    void entrada(bool regrava)
    {
        auto& meus = docs_[QStringLiteral("E")];
        if (regrava && meus.empty())
            return;
        const QString numero = regrava ? umDe(meus).first : QString();
        const Linhas l = linhasNovas(4);
        Receipt nota{numero,
                     umDe(fornecedores_),
                     QDate::currentDate().toString(u"dd/MM/yyyy"),
                     std::nullopt,
                     {}};
        for (const Linha& x : ordemDaTela(l))
            nota.linhas.push_back({x.material, x.quantidade, Money::fromCents(123), Money()});
        // content is worked out from the same l that filled nota. The shuffled order of the lines
        // does not show in it, so typing order must not change what is stored.
        grava(
            QStringLiteral("E"), numero, conteudo(l, false),
            [&] { return Grava_Entrada(*base_, nota).numero; },
            [&](const QString& n) { meus[n] = l; });
    }

    void retirada(bool regrava)
    {
        auto& meus = docs_[QStringLiteral("R")];
        if (regrava && meus.empty())
            return;
        const QString numero = regrava ? umDe(meus).first : QString();
        Linhas l = linhasNovas(3);
        // Each stored line has an even chance of being kept. A kept line that was returned holds
        // its quantity and state, a kept open one gets a new quantity. A line not kept may still
        // have been drawn anew in l; it then takes over the stored state, as the save is expected
        // to preserve it.
        if (regrava) {
            // Some stored lines kept (a returned one keeps its state), some changed, some new.
            for (const auto& [m, x] : meus[numero])
                if (sorte_.bounded(2) == 0)
                    l[m] = {m, x.devolvido ? x.quantidade : qtd(), x.devolvido};
                else if (l.count(m))
                    l[m].devolvido = x.devolvido;
        }
        Withdrawal r{numero, umDe(funcionarios_), QDate::currentDate(), {}};
        // The request carries material and quantity but no returned state; that is why l had to
        // copy the state for the expected content.
        for (const Linha& x : ordemDaTela(l))
            r.linhas.push_back({x.material, x.quantidade});
        grava(
            QStringLiteral("R"), numero, conteudo(l, true),
            [&] { return Grava_Retirada(*base_, r, regrava).numero; },
            [&](const QString& n) { meus[n] = l; });
    }

    // Changes the state of one line: with devolve the candidates are lines not yet returned,
    // without it those already returned.
    void estado(bool devolve)
    {
        auto& meus = docs_[QStringLiteral("R")];
        std::vector<std::pair<QString, QString>> candidatas;
        for (const auto& [n, l] : meus)
            for (const auto& [m, x] : l)
                if (x.devolvido != devolve)
                    candidatas.emplace_back(n, m);
        if (candidatas.empty())
            return;
        const auto [numero, material] = candidatas[sorte_.bounded(int(candidatas.size()))];
        // Worked on as a copy, so a refused or failed change leaves the remembered document as it
        // was.
        Linhas l = meus[numero];
        l[material].devolvido = devolve;
        grava(
            QStringLiteral("R"), numero, conteudo(l, true),
            [&, numero = numero, material = material] {
                // false means the line was not in the state expected. It becomes an empty string,
                // which grava journals as a refusal.
                const bool ok = devolve ? Devolve_Material(*base_, numero, material)
                                        : Reabre_Material(*base_, numero, material);
                return ok ? numero : QString();
            },
            [&](const QString& n) { meus[n] = l; });
    }

    // Goes the way of entrada, except that the save is also told by regrava whether the number
    // already exists.
    void solicitacao(bool regrava)
    {
        auto& meus = docs_[QStringLiteral("S")];
        if (regrava && meus.empty())
            return;
        const QString numero = regrava ? umDe(meus).first : QString();
        const Linhas l = linhasNovas(4);
        Request s{numero, umDe(funcionarios_), QDate::currentDate(), {}};
        for (const Linha& x : ordemDaTela(l))
            s.linhas.push_back({x.material, x.quantidade});
        grava(
            QStringLiteral("S"), numero, conteudo(l, false),
            [&] { return Grava_Solicitacao(*base_, s, regrava).numero; },
            [&](const QString& n) { meus[n] = l; });
    }

    void pedido(bool regrava)
    {
        auto& meus = docs_[QStringLiteral("P")];
        if (regrava && meus.empty())
            return;
        const QString numero = regrava ? umDe(meus).first : QString();
        const Linhas l = linhasNovas(5);
        Order p{numero,
                umDe(fornecedores_),
                QDate::currentDate().toString(u"dd/MM/yyyy"),
                QStringLiteral("30 dias"),
                QStringLiteral("10 dias"),
                QString(),
                QStringLiteral("Compras"),
                sorte_.bounded(2) == 0,
                {}};
        // Prices run from 1.00 to 1000.99 and are not part of the content, so the proof compares
        // an order by material and quantity.
        for (const Linha& x : ordemDaTela(l))
            p.linhas.push_back({x.material, x.quantidade, std::nullopt,
                                Money::fromCents(100 + sorte_.bounded(100000))});
        grava(
            QStringLiteral("P"), numero, conteudo(l, false),
            [&] { return Grava_Pedido(*base_, p, regrava).numero; },
            [&](const QString& n) { meus[n] = l; });
    }

    void defeito()
    {
        const Defect d{QString(),
                       umDe(funcionarios_),
                       QDate::currentDate().toString(u"dd/MM/yyyy"),
                       cod(umDe(materiais_)),
                       Defect::Conserto,
                       QStringLiteral("soak")};
        // A new record's number is its row's key, not drawn: the proof counts them.
        grava(
            QStringLiteral("D"), QString(), d.codigo,
            [&] {
                // The fixed "novo" stands in for a number, and the T line's "-" makes the answer
                // count as a new document. The proof compares that count with the rows in the
                // table.
                Grava_Defeito(*base_, d, false);
                return QStringLiteral("novo");
            },
            [](const QString&) {});
    }

    // Journaled under the material's code as its number. Several workstations may type the same
    // material, so the proof does not compare this content but looks at the balances as a whole.
    void saldoDigitado()
    {
        const QString m = cod(umDe(materiais_));
        const Quantity q = Quantity::whole(500 + sorte_.bounded(1000));
        grava(
            QStringLiteral("C"), m, q.text(),
            [&] {
                Em_Transacao(*base_, [&] {
                    Define_Saldo(*base_, m, q, {Lancamento::Cadastro, m});
                });
                return m;
            },
            [](const QString&) {});
    }

    // A count of one shelf, as the count screen runs it: opened, counted line by line, now and
    // then posted by a Supervisor, rarely cancelled. One open count per workstation at a time.
    void contagem()
    {
        const QString k = QStringLiteral("N");
        // With no open count known, this turn does no more than open one. Number 0 means that none
        // was opened, and the conflicts tell which refusal to journal.
        if (contagens_.empty()) {
            if (locais_.empty())
                return;
            const Selecao_Inventario prateleira{QString(), umDe(locais_)};
            return grava(
                k, QString(), QStringLiteral("A|"),
                [&] {
                    const Inventario_Aberto a = Abre_Inventario(*base_, prateleira);
                    if (a.numero != 0)
                        return QString::number(a.numero);
                    return a.conflitos.empty()
                               ? QStringLiteral("recusa: nada a contar")
                               : QStringLiteral("recusa: material em outro inventário");
                },
                [&](const QString& n) { contagens_.insert(n); });
        }
        const QString numero = *contagens_.begin();
        const int n = numero.toInt();
        std::vector<Item_Inventario> itens;
        try {
            // Read again at each turn, because a save that was killed or cut off may have changed
            // or closed the count without this station knowing.
            const auto c = Le_Inventario(*base_, n);
            if (!c || !c->aberto()) {
                contagens_.erase(numero); // closed by a save that was cut short
                return;
            }
            itens = Itens_Inventario(*base_, n);
        } catch (const DbError& e) {
            return falhou(k, e);
        }
        if (itens.empty())
            return;
        const bool contou = std::any_of(itens.begin(), itens.end(),
                                        [](const Item_Inventario& i) { return bool(i.contado); });
        const int o = int(sorte_.bounded(100));
        // Posting needs at least one counted line and then happens in 20 turns of 100. The
        // expected text keeps the counted lines and changes the letter to E.
        if (contou && o < 20) {
            return grava(
                k, numero, conteudoContagem(u'E', itens),
                [&] {
                    Efetiva_Inventario(*base_, n, QStringLiteral("Supervisor"));
                    return numero;
                },
                [&](const QString&) { contagens_.erase(numero); });
        }
        // With something counted, 20 and 21 land here, 2 turns in 100. With nothing counted the
        // branch above is skipped, so 0 to 19 cancel as well.
        if (o < 22) {
            return grava(
                k, numero, conteudoContagem(u'C', itens),
                [&] {
                    Cancela_Inventario(*base_, n);
                    return numero;
                },
                [&](const QString&) { contagens_.erase(numero); });
        }
        // A few lines typed: near the frozen balance, now and then cleared again.
        for (int linhas = 1 + int(sorte_.bounded(3)); linhas > 0; --linhas) {
            Item_Inventario& i = itens[sorte_.bounded(int(itens.size()))];
            // One time in eight the line is cleared; otherwise it becomes the frozen balance plus
            // -2 to +2, not below zero: frozen 1 with -2 gives 0.
            if (sorte_.bounded(8) == 0)
                i.contado.reset();
            else
                i.contado = std::max(Quantity(), i.congelado + Quantity::whole(sorte_.bounded(5)) -
                                                     Quantity::whole(2));
            bool feito = false;
            // Each typed line is a save of its own, and its content is that of the whole count so
            // far, which is why itens is changed first.
            grava(
                k, numero, conteudoContagem(u'A', itens),
                [&] {
                    Conta_Item(*base_, n, i.codigo, i.contado);
                    return numero;
                },
                [&](const QString&) { feito = true; });
            // After a refusal or an error itens may no longer match the data, so building on it
            // would journal wrong contents.
            if (!feito)
                return; // read again on the next turn
        }
    }

    void listas()
    {
        le(QStringLiteral("listas"), [&] {
            Descricoes_Produtos(*base_);
            Nomes_Funcionarios(*base_);
            Produto_Prefixo(*base_, QStringLiteral("A"), true);
            // A document called back by number, as its screen shows it.
            auto& notas = docs_[QStringLiteral("E")];
            if (!notas.empty())
                base_->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_NOTA"),
                                        {{QStringLiteral("pnota_fiscal"), umDe(notas).first}});
        });
    }

    void relatorio()
    {
        le(QStringLiteral("relatório"), [&] {
            ReportDocument doc(Relatorio_Produtos(*base_), QDate::currentDate());
            QString erro;
            // The id in the name keeps workstations that share the folder from writing over each
            // other's PDF.
            const QString pdf = QDir(a_.workFolder).filePath(QStringLiteral("ws%1.pdf").arg(a_.id));
            if (!doc.writePdf(pdf, &erro))
                throw DbError(QStringLiteral("3000"), QStringLiteral("PDF: ") + erro);
        });
    }

    void backup()
    {
        // Now and then: a clerk's backup takes a while, and only one runs at a time.
        if (agora() < proximoBackup_)
            return;
        // Set before the attempt, so one refused because another backup runs also waits 1 to 3
        // minutes before the next.
        proximoBackup_ = agora() + 60000 + sorte_.bounded(120000);
        le(QStringLiteral("backup"), [&] {
            const QString pasta =
                QDir(a_.workFolder).filePath(QStringLiteral("backup-ws%1").arg(a_.id));
            QDir().mkpath(pasta);
            clsHuffman codec;
            BackupService(a_.target, QString(), a_.workFolder).Backup(pasta, codec);
        });
    }

    WorkstationArgs a_;
    Journal journal_;
    QRandomGenerator sorte_;
    bool postgres_;
    std::unique_ptr<Database> base_;
    QStringList materiais_;
    QStringList funcionarios_;
    QStringList fornecedores_;
    std::set<QString> locais_;
    std::set<QString> contagens_;                       // this workstation's open counts
    // Lines as last acknowledged; a save that failed does not change them.
    std::map<QString, std::map<QString, Linhas>> docs_; // kind, number
    int perdidas_ = 0;                                  // connection messages in a row
    qint64 proximoBackup_ = 0;
};

} // namespace

// Turns a database error into the text the proof counts by. The part before the colon matters
// most: one "falha" is enough to fail the whole run, while "conexão" is reported and tolerated.
QString errorKind(const DbError& e, bool postgres)
{
    const QString& n = e.numero();
    // An error without a message tells a clerk nothing, so it is a failure whatever its number.
    if (e.mensagem().trimmed().isEmpty())
        return QStringLiteral("falha: erro sem texto");
    if (postgres) {
        // 40P01 and 40001 are PostgreSQL's states for a deadlock and a serialization failure. They
        // count as failures, since the saves are expected not to let them through.
        if (n == u"40P01")
            return QStringLiteral("falha: deadlock");
        if (n == u"40001")
            return QStringLiteral("falha: serialização");
        if (n.startsWith(u"08") || n.startsWith(u"57P") || n == u"3000")
            return QStringLiteral("conexão: perdida");
    } else {
        // SQLite keeps the primary result code in the low byte of an extended one: 517 & 0xff is
        // 5, busy, and 6 is locked. A number that is not numeric gives 0 and falls through.
        const int c = n.toInt() & 0xff;
        if (c == 5 || c == 6)
            return QStringLiteral("falha: database is locked");
    }
    return QStringLiteral("falha: %1 %2").arg(n, e.mensagem().left(60));
}

int runWorkstation(const WorkstationArgs& a)
{
    return Estacao(a).run();
}
