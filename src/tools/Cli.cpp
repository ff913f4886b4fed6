/*
 * Gives the commands their shared terminal behaviour: usage texts, output streams, quiet mode,
 * progress and the filtering of Qt's messages. The usage of one command and the general help come
 * from the same table, so a new row shows up in both. Quiet mode is a single flag that sends
 * normal output to a discarded string and turns progress off, while errors are still written. It
 * has to be set before a command fetches its output stream or creates a Progresso, because both
 * look at it just then.
 */
#include "tools/Cli.h"

#include <QIODevice>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

struct Comando {
    const char* nome;
    const char* sinopse; // after "tarvo-admin NOME "; one line per form
    const char* resumo;
};

// One row per command: the usage of each and the general help are made from this table.
const Comando Comandos[] = {
    {"create", "ALVO [--demo] [--admin-password-file ARQUIVO]",
     "cria uma base nova com suas tabelas, consultas e o usuário ADMIN"},
    {"check", "ALVO", "confere a integridade, as tabelas e as consultas de uma base"},
    {"encode", "ORIGEM DESTINO", "compacta um arquivo no formato do backup"},
    {"decode", "ORIGEM DESTINO", "descompacta um arquivo de backup"},
    {"print",
     "RELATÓRIO SAÍDA.pdf [--database ALVO] [--quiet]\n"
     "pedido NÚMERO SAÍDA.pdf [--database ALVO] [--quiet]\n"
     "etiquetas materiais CÓDIGO[xCÓPIAS]... SAÍDA.pdf [--folha NOME] [--pular N] [--database "
     "ALVO]\n"
     "etiquetas nota NÚMERO SAÍDA.pdf [--por-unidade] [--folha NOME] [--pular N] [--database "
     "ALVO]\n"
     "etiquetas reposicao SAÍDA.pdf [--folha NOME] [--pular N] [--database ALVO]\n"
     "etiquetas locais LOCAL... SAÍDA.pdf [--folha NOME] [--pular N]\n"
     "etiquetas folhas",
     "grava um relatório em PDF (produtos, fornecedores, funcionarios, reposicao, pedido "
     "NÚMERO) ou folhas de etiquetas com código de barras"},
    {"backup", "PASTA [--keep N] [--database ALVO] [--quiet]",
     "grava o backup da base em uso em PASTA/tarvo_Backup.bk"},
    {"restore", "ARQUIVO [--database ALVO] [--no-checksum] [--yes] [--quiet]",
     "restaura um backup na base em uso"},
    {"migrate", "ORIGEM DESTINO [--dry-run] [--write-rede-ini] [--quiet]",
     "copia todas as tabelas de uma base para outra e as compara"},
    {"locate", "ALVO [--ask-password | --password-file ARQUIVO]",
     "testa a conexão com ALVO e o grava em rede.ini como a base em uso"},
    {"export",
     "LISTA SAÍDA.xlsx|SAÍDA.csv [--database ALVO] [--quiet]\n"
     "pedido NÚMERO SAÍDA.xlsx|SAÍDA.csv [--database ALVO] [--quiet]",
     "grava uma lista como planilha (produtos, fornecedores, funcionarios, reposicao, "
     "pedido NÚMERO)"},
    {"import", "CADASTRO ARQUIVO.csv [--dry-run] [--database ALVO] [--quiet]",
     "importa materiais, fornecedores ou funcionarios de um CSV (tudo ou nada)"},
};

// Returns a pointer into the static table, which nobody has to free, or null for an unknown or
// empty name.
const Comando* acha(const QString& nome)
{
    for (const Comando& c : Comandos)
        if (nome == QLatin1String(c.nome))
            return &c;
    return nullptr;
}

// Puts inicio before the first form and as many spaces before the later ones. With "uso: " the
// second form of export begins after five spaces, so that the forms line up.
QString formas(const Comando& c, const QString& inicio)
{
    QString texto;
    QString prefixo = inicio;
    for (const QString& linha : QString::fromUtf8(c.sinopse).split(u'\n')) {
        texto += prefixo + QStringLiteral("tarvo-admin %1 %2\n").arg(QLatin1String(c.nome), linha);
        prefixo = QString(inicio.size(), u' ');
    }
    return texto;
}

bool quieto = false;

QtMessageHandler anterior = nullptr;

// Drops debug, info and warning messages. Critical and fatal ones go on to the handler installed
// earlier, or straight to the error stream if there was none.
void soCriticos(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto)
{
    if (tipo != QtCriticalMsg && tipo != QtFatalMsg)
        return;
    if (anterior)
        anterior(tipo, contexto, texto);
    else
        std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
}

} // namespace

namespace Cli {

QString uso(const QString& comando)
{
    // A name that is not in the table, the empty one included, falls through to the general help.
    if (const Comando* c = acha(comando))
        return formas(*c, QStringLiteral("uso: "));
    QString texto;
    QString prefixo = QStringLiteral("uso: ");
    for (const Comando& c : Comandos) {
        texto += formas(c, prefixo);
        prefixo = QStringLiteral("     ");
    }
    texto += QStringLiteral("     tarvo-admin COMANDO --help\n"
                            "     tarvo-admin --version\n\n");
    // The negative width pads on the right: "check" gets three spaces to fill eight columns. A
    // name longer than eight would push its summary out of line.
    for (const Comando& c : Comandos)
        texto += QStringLiteral("  %1 %2\n")
                     .arg(QLatin1String(c.nome), -8)
                     .arg(QString::fromUtf8(c.resumo));
    texto += QStringLiteral("\nALVO é o caminho de um arquivo de dados ou uma URL postgresql://.\n"
                            "Saída: 0 feito, 1 falhou, 2 linha de comando errada.\n");
    return texto;
}

// An empty motivo prints the usage alone. The text goes through err(), so quiet mode does not hide
// it.
int usoErrado(const QString& comando, const QString& motivo)
{
    QTextStream& e = err();
    if (!motivo.isEmpty())
        e << "tarvo-admin" << (comando.isEmpty() ? QString() : u' ' + comando) << ": " << motivo
          << "\n";
    e << uso(comando) << Qt::flush;
    return Uso;
}

bool pedeAjuda(const QStringList& args)
{
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

int ajuda(const QString& comando)
{
    out() << uso(comando) << Qt::flush;
    return Ok;
}

// Removes the options in place, so that the command's own parser does not meet them. It only
// reports whether there were any; the flag itself is changed by setQuiet.
bool tiraQuieto(QStringList& args)
{
    const qsizetype antes = args.size();
    args.removeAll(QStringLiteral("--quiet"));
    args.removeAll(QStringLiteral("-q"));
    return args.size() != antes;
}

void setQuiet(bool q)
{
    quieto = q;
}

bool quiet()
{
    return quieto;
}

// The caller gets a reference to one of two static streams and may keep it, but a later setQuiet
// does not redirect a reference already held.
QTextStream& out()
{
    static QTextStream padrao(stdout);
    static QString descarte;
    static QTextStream nada(&descarte, QIODevice::WriteOnly);
    if (quieto) {
        // Emptied at each call, so the discarded text does not pile up from one call to the next.
        descarte.clear();
        return nada;
    }
    return padrao;
}

QTextStream& err()
{
    static QTextStream erro(stderr);
    return erro;
}

// Whether to draw is settled here once: not in quiet mode, and not when the error stream is
// redirected, where the control characters would end up in a file.
Progresso::Progresso(QString rotulo)
    : rotulo_(std::move(rotulo)), ativo_(!quieto && ::isatty(STDERR_FILENO))
{
}

Progresso::~Progresso()
{
    // With no percentage drawn there is no line to clear, and nothing is written.
    if (ativo_ && ultimo_ >= 0) {
        // Clears the line, so what follows starts on a clean one.
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}

void Progresso::mostra(qint64 feito, qint64 total)
{
    // A total of 0 is skipped, which avoids the division. 50 of 200 gives 25; 250 of 200 gives 125
    // and is cut to 100.
    if (total > 0)
        percentual(int(std::clamp<qint64>(feito * 100 / total, 0, 100)));
}

void Progresso::percentual(int valor)
{
    // Repeated values are dropped, so a codec that reports often causes a write only when the
    // number changes.
    if (!ativo_ || valor == ultimo_)
        return;
    ultimo_ = valor;
    // err() buffers separately from the C stream used below; without the flush, earlier messages
    // could appear after the progress line.
    err().flush();
    // The carriage return goes back to the start of the line, and the fixed width of three digits
    // lets each value cover the one before.
    std::fprintf(stderr, "\r%s: %3d%%", rotulo_.toLocal8Bit().constData(), valor);
    std::fflush(stderr);
}

void silenciaAvisosQt()
{
    // Being set is enough, whatever the value; Qt's messages are then left as they are.
    if (qEnvironmentVariableIsSet("TARVO_DEBUG"))
        return;
    // Call it once: a second call would store soCriticos as its own predecessor, and it would then
    // call itself without end.
    anterior = qInstallMessageHandler(soCriticos);
}

} // namespace Cli
