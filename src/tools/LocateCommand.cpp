/*
 * Tries a database target and only then records it for this workstation. The steps run in a fixed
 * order: read the words, settle the password, test the connection, save the password, write
 * rede.ini. A step that fails returns before the next one, so rede.ini comes last.
 */
#include "tools/Cli.h"
#include "tools/Commands.h"
#include "tools/PasswordPrompt.h"

#include "data/DbError.h"
#include "data/Engine.h"
#include "data/Location.h"
#include "data/OpenBase.h"
#include "data/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

// Points this workstation's rede.ini at ALVO, once a connection to it worked. A password (from
// the URL, a file or the terminal) goes to the libpq password file, never to rede.ini.
int Comando_Locate(const QStringList& args)
{
    QString alvo;
    QString arquivoSenha;
    bool pergunta = false;
    for (int i = 0; i < args.size(); ++i) {
        // An option without its value, or a second target once alvo is filled, ends in the last
        // branch as an unexpected argument.
        if (args[i] == u"--password-file" && i + 1 < args.size())
            arquivoSenha = args[++i];
        else if (args[i] == u"--ask-password")
            pergunta = true;
        else if (!args[i].startsWith(u"--") && alvo.isEmpty())
            alvo = args[i];
        else
            return Cli::usoErrado(QStringLiteral("locate"),
                                  QStringLiteral("argumento inesperado: %1").arg(args[i]));
    }
    if (alvo.isEmpty())
        return Cli::usoErrado(QStringLiteral("locate"), QStringLiteral("falta o ALVO."));
    const bool url = isPostgres(alvo);
    if ((pergunta || !arquivoSenha.isEmpty()) && !url)
        return Cli::usoErrado(QStringLiteral("locate"),
                              QStringLiteral("a senha só vale para um servidor PostgreSQL."));

    // The URL loses its password part before it is printed or stored. A file path is made absolute
    // because a relative one would depend on the current folder.
    QString caminho =
        url ? QUrl(alvo).toString(QUrl::RemovePassword) : QFileInfo(alvo).absoluteFilePath();
    std::optional<QString> senha;
    // Read from alvo, as caminho no longer has it. A password file or the prompt replaces this
    // one, and the file wins when both are given.
    if (url && !QUrl(alvo).password().isEmpty())
        senha = QUrl(alvo).password(QUrl::FullyDecoded);
    if (!arquivoSenha.isEmpty())
        senha = PasswordPrompt::fromFile(arquivoSenha);
    else if (pergunta)
        senha = PasswordPrompt::onceFromTerminal(QStringLiteral("Senha do PostgreSQL: "));
    // Going on without the password that was asked for would test the connection with the one from
    // tarvo.conf instead.
    if ((pergunta || !arquivoSenha.isEmpty()) && !senha)
        return Cli::Falha;

    QTextStream& out = Cli::out();
    QTextStream& err = Cli::err();
    const Settings settings(QDir(Pasta_Programa()).filePath(QStringLiteral("tarvo.conf")));
    try {
        Location::testa(caminho, senha ? *senha : settings.senhaPostgres());
    } catch (const DbError& e) {
        err << "locate: a conexão com " << QDir::toNativeSeparators(caminho)
            << " falhou; rede.ini não foi alterado: " << e.texto() << "\n";
        return Cli::Falha;
    }
    out << "Conexão conferida: " << QDir::toNativeSeparators(caminho) << "\n";
    QString erro;
    if (senha) {
        // Saved before the path, so a failure here leaves rede.ini as it was. A password taken
        // from tarvo.conf is not saved, since senha is then empty.
        if (!Location::gravaSenha(Location::servidor(caminho), *senha, &erro)) {
            err << "locate: " << erro << " rede.ini não foi alterado.\n";
            return Cli::Falha;
        }
        out << "Senha gravada em " << QDir::toNativeSeparators(Location::arquivoSenhas())
            << " (só o dono pode lê-lo).\n";
    }
    if (!Location::gravaCaminho(Pasta_Programa(), caminho, &erro)) {
        err << "locate: " << erro << "\n";
        return Cli::Falha;
    }
    out << QDir::toNativeSeparators(Arquivo_Rede(Pasta_Programa()))
        << ": Caminho = " << QDir::toNativeSeparators(caminho) << "\n"
        << "O Tarvo usará esta base na próxima vez que for aberto.\n";
    return Cli::Ok;
}
