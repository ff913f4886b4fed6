/*
 * Turns the mail entries of the settings store into a MailSettings value and tells whether it can
 * be used for sending. Le reports nothing itself: unusable numbers become defaults and a refused
 * password becomes a flag. problema then turns that flag, or a missing server or recipient, into
 * text.
 */
#include "help/MailSettings.h"

#include "data/Settings.h"

#include <QFileInfo>

namespace {

// Text that is no number, or lies outside minimo to maximo, yields padrao, not the nearest bound:
// a timeout of 4000 gives 30, not 3600.
int Inteiro(const Settings& s, const QString& chave, int padrao, int minimo, int maximo)
{
    bool ok = false;
    const int n = s.value(chave).toString().trimmed().toInt(&ok);
    return ok && n >= minimo && n <= maximo ? n : padrao;
}

bool So_Do_Dono(const QString& arquivo)
{
    const QFileInfo info(arquivo);
    if (!info.exists())
        return false;
    const auto outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther;
    // One group or other bit is enough to refuse: mode 0640 fails, 0600 passes.
    return (info.permissions() & outros) == 0;
}

} // namespace

MailSettings MailSettings::Le(const Settings& s)
{
    MailSettings m;
    m.servidor = s.value(QStringLiteral("mail/server")).toString().trimmed();
    m.destino = s.value(QStringLiteral("mail/recipient")).toString().trimmed();
    const QString tls = s.value(QStringLiteral("mail/tls")).toString().trimmed().toLower();
    if (tls == u"smtps")
        m.tls = Tls::Smtps;
    else if (tls == u"required")
        m.tls = Tls::StartTlsRequired;
    // Needs m.tls already set, because the default port follows it.
    m.porta = Inteiro(s, QStringLiteral("mail/port"), m.tls == Tls::Smtps ? 465 : 25, 1, 65535);
    m.usuario = s.value(QStringLiteral("mail/user")).toString();
    const QString senha = s.value(QStringLiteral("mail/password")).toString();
    if (!senha.isEmpty()) {
        if (So_Do_Dono(s.file()))
            m.senha = senha;
        else
            m.senhaRecusada = true;
    }
    m.caFile = s.value(QStringLiteral("mail/ca_file")).toString().trimmed();
    m.tempoLimite = Inteiro(s, QStringLiteral("mail/timeout"), 30, 1, 3600);
    return m;
}

QString MailSettings::problema() const
{
    // Only the first problem found is returned.
    if (servidor.isEmpty())
        return QStringLiteral("mail/server não configurado em tarvo.conf");
    if (destino.isEmpty())
        return QStringLiteral("mail/recipient não configurado em tarvo.conf");
    if (senhaRecusada)
        return QStringLiteral("mail/password ignorada: tarvo.conf pode ser lido por outros "
                              "usuários (deixe-o só para o dono)");
    return {};
}
