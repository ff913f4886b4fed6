#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <cstring>

// What a failed file operation tells the user, in the program's language and naming the file:
// disk full, no permission, folder missing, and so on. Header-only: the backup codec, which links
// nothing of the data layer, says the same things.
class FileError {
public:
    enum class Acao { Ler, Gravar, Criar };

    // "Não foi possível gravar o arquivo /x/y.bk: o disco está cheio." for the errno of the call.
    static QString texto(Acao acao, const QString& arquivo, int erro)
    {
        const QString nome = QDir::toNativeSeparators(arquivo);
        const QString verbo = acao == Acao::Ler      ? QStringLiteral("ler")
                              : acao == Acao::Gravar ? QStringLiteral("gravar")
                                                     : QStringLiteral("criar");
        return QStringLiteral("Não foi possível %1 o arquivo %2: %3.")
            .arg(verbo, nome, motivo(arquivo, erro));
    }

    // A path that is a folder, a device, a fifo or a socket where a file is needed.
    static QString naoComum(Acao acao, const QString& arquivo, bool pasta)
    {
        if (pasta)
            return texto(acao, arquivo, EISDIR);
        const QString verbo = acao == Acao::Ler ? QStringLiteral("ler") : QStringLiteral("gravar");
        return QStringLiteral("Não foi possível %1 %2: não é um arquivo comum (é um dispositivo, "
                              "um fifo ou um soquete).")
            .arg(verbo, QDir::toNativeSeparators(arquivo));
    }

    // The reason alone: "o disco está cheio", "a pasta /x não existe", ...
    static QString motivo(const QString& arquivo, int erro)
    {
        switch (erro) {
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("o disco está cheio");
        case EACCES:
        case EPERM:
            return QStringLiteral("sem permissão");
        case EROFS:
            return QStringLiteral("o disco só permite leitura");
        case EISDIR:
            return QStringLiteral("é uma pasta, não um arquivo");
        case ENOENT:
        case ENOTDIR: {
            const QString pasta = QFileInfo(arquivo).absolutePath();
            if (!QFileInfo(pasta).isDir())
                return QStringLiteral("a pasta %1 não existe").arg(QDir::toNativeSeparators(pasta));
            return QStringLiteral("o arquivo não existe");
        }
#ifdef ENOMEDIUM
        case ENOMEDIUM:
            return QStringLiteral("não há disco na unidade");
#endif
        case EIO:
            return QStringLiteral("erro de leitura ou gravação no disco");
        case EFBIG:
            return QStringLiteral("o arquivo é grande demais para o disco");
        default:
            return QString::fromLocal8Bit(std::strerror(erro));
        }
    }
};
