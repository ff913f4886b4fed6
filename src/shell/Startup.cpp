#include "shell/Startup.h"

#include "data/Ini.h"
#include "data/OpenBase.h"
#include "shell/Frm_Abre_Total_Txt.h"
#include "shell/Frm_Nova_Base.h"
#include "shell/Frm_Principal.h"
#include "shell/Variaveis.h"
#include "toolkit/WaitCursor.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QStandardPaths>
#include <unistd.h>

static void Registra_Figuras()
{
    Q_INIT_RESOURCE(tarvo_pictures);
}

void Startup::Inicia_Figuras()
{
    static const bool feito = (Registra_Figuras(), true);
    (void)feito;
}

Startup::Startup(Variaveis& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {}

Startup::~Startup() = default;

QString Startup::Pasta_Travas()
{
    // XDG_RUNTIME_DIR, or Qt's own folder of the user's; Qt refuses one that another user owns or
    // that others may write into.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    // Else a folder in the user's home, which only the user can write.
    const QString pasta = QDir(QDir::homePath()).filePath(QStringLiteral(".cache/tarvo-run"));
    QDir().mkpath(pasta);
    const QFileInfo info(pasta);
    if (!info.isDir() || info.isSymLink() || info.ownerId() != ::getuid())
        return {};
    QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return pasta;
}

QString Startup::Arquivo_Trava(const QString& pastaPrograma)
{
    const QString pasta = Pasta_Travas();
    if (pasta.isEmpty())
        return {};
    const QByteArray chave = QDir(pastaPrograma).canonicalPath().toUtf8();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(chave, QCryptographicHash::Sha256).toHex().left(24));
    return QDir(pasta).filePath(QStringLiteral("tarvo-%1.lock").arg(hash));
}

void Startup::Ajusta_Formato_Data()
{
    // The program's own locale only: the desktop's settings are not written.
    if (QLocale().dateFormat(QLocale::ShortFormat) != u"dd/MM/yyyy")
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

Startup::Resultado Startup::Inicia()
{
    // Without a folder of the user's own to lock in, the program runs unguarded rather than not
    // at all: only a lock another process holds ends it.
    if (const QString arquivo = Arquivo_Trava(ctx_.Pasta_Programa); !arquivo.isEmpty()) {
        trava_ = std::make_unique<QLockFile>(arquivo);
        trava_->setStaleLockTime(0); // only a lock of a process that is gone is stale
        if (!trava_->tryLock(0)) {
            const bool outra = trava_->error() == QLockFile::LockFailedError;
            trava_.reset();
            if (outra)
                return Resultado::Outra_Instancia;
        }
    }

    // Said before the database opens: a password left unused is why a connection may fail.
    if (ctx_.settings)
        for (const QString& aviso : ctx_.settings->avisos())
            ctx_.MsgBox(aviso, MessageService::Exclamation);
    Ajusta_Formato_Data();
    // Asked before the main window exists: its timers must not run under the question.
    try {
        if (!Prepara_Base())
            return Resultado::Erro_Base;
    } catch (const DbError& e) {
        ctx_.MsgBox(e.texto(), MessageService::Critical); // a rede.ini that cannot be read
        return Resultado::Erro_Base;
    }
    principal_ = std::make_unique<Frm_Principal>(ctx_);
    WaitCursor::Ocupado();
    try {
        Abre_Base(ctx_);
    } catch (const DbError& e) {
        WaitCursor::Normal();
        principal_.reset();
        ctx_.MsgBox(e.texto(), MessageService::Critical);
        return Resultado::Erro_Base;
    }
    WaitCursor::Normal();
    principal_->showMaximized();
    return Resultado::Rodando;
}

bool Startup::Prepara_Base()
{
    const QString pasta = ctx_.Pasta_Programa;
    const auto configurada = [&] {
        return !Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), Arquivo_Rede(pasta))
                    .isEmpty();
    };
    const QString padrao = QDir(pasta).filePath(QStringLiteral("tarvo.mdb"));
    while (!configurada() && !QFileInfo::exists(padrao)) {
        const auto resposta = ctx_.MsgBox(
            QStringLiteral("Não há uma base de dados do Tarvo em %1.\n\nDeseja criar uma base "
                           "de dados nova?\n\nSim: criar uma base nova, com o usuário "
                           "ADMIN.\nNão: escolher uma base de dados existente ou um servidor "
                           "PostgreSQL.\nCancelar: sair.")
                .arg(QDir::toNativeSeparators(pasta)),
            MessageService::Question, MessageService::YesNoCancel,
            QStringLiteral("Mensagem de Sistema"));
        if (resposta == MessageService::AnswerYes)
            ctx_.screens->open<Frm_Nova_Base>(
                ctx_, nullptr, [&](Frm_Nova_Base& tela) { tela.setArquivo(padrao); });
        else if (resposta == MessageService::AnswerNo)
            ctx_.screens->open<Frm_Abre_Total_Txt>(ctx_, nullptr);
        else
            return false;
    }
    return true;
}
