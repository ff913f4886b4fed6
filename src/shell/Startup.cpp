#include "shell/Startup.h"

#include "shell/Frm_Principal.h"
#include "shell/Variaveis.h"
#include "toolkit/WaitCursor.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocale>
#include <QLockFile>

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

QString Startup::Arquivo_Trava(const QString& pastaPrograma)
{
    // The temporary folder is shared by users: the user's name is part of the key.
    QString usuario = qEnvironmentVariable("USER");
    if (usuario.isEmpty())
        usuario = qEnvironmentVariable("LOGNAME");
    const QByteArray chave = (usuario + u'\n' + QDir(pastaPrograma).canonicalPath()).toUtf8();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(chave, QCryptographicHash::Sha256).toHex().left(24));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("tarvo-%1.lock").arg(hash));
}

void Startup::Ajusta_Formato_Data()
{
    // The program's own locale only: the desktop's settings are not written.
    if (QLocale().dateFormat(QLocale::ShortFormat) != u"dd/MM/yyyy")
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

Startup::Resultado Startup::Inicia()
{
    trava_ = std::make_unique<QLockFile>(Arquivo_Trava(ctx_.Pasta_Programa));
    trava_->setStaleLockTime(0); // only a lock of a process that is gone is stale
    if (!trava_->tryLock(0)) {
        trava_.reset();
        return Resultado::Outra_Instancia;
    }

    principal_ = std::make_unique<Frm_Principal>(ctx_);
    WaitCursor::Ocupado();
    Ajusta_Formato_Data();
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
