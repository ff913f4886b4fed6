/*
 * Sends one message by SMTP with libcurl on a thread of its own. start() copies the settings and
 * the message into that thread, where Envia checks them, sets up the transfer and blocks until it
 * ends; a Dialogo on its stack is what the callbacks share. The first reply and the result are
 * posted back as queued calls to the object's own thread. There Terminou joins the worker and then
 * emits finished.
 */
#include "help/MailSender.h"

#include <QByteArray>
#include <QMetaObject>
#include <QSysInfo>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <curl/curl.h>

namespace {

template <class T, void (*Free)(T*)> struct Liberta {
    void operator()(T* p) const { Free(p); }
};
using Curl = std::unique_ptr<CURL, Liberta<CURL, curl_easy_cleanup>>;
using CurlUrl = std::unique_ptr<CURLU, Liberta<CURLU, curl_url_cleanup>>;
using CurlList = std::unique_ptr<curl_slist, Liberta<curl_slist, curl_slist_free_all>>;

struct Dialogo {
    QByteArray corpo;
    qsizetype enviado = 0;
    MailCancel* cancel = nullptr;
    const std::function<void()>* onReply = nullptr;
    bool respondeu = false;
    QByteArray ultimaResposta; // the server's last reply line
};

// Each call copies the next piece of the body: 20000 bytes with a buffer of 16384 go as 16384,
// then 3616. A further call would give 0, the end of the data.
size_t Le_Corpo(char* buffer, size_t size, size_t nitems, void* userdata)
{
    auto* d = static_cast<Dialogo*>(userdata);
    const qsizetype n =
        std::min<qsizetype>(static_cast<qsizetype>(size * nitems), d->corpo.size() - d->enviado);
    std::memcpy(buffer, d->corpo.constData() + d->enviado, static_cast<size_t>(n));
    d->enviado += n;
    return static_cast<size_t>(n);
}

int Progresso(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Dialogo*>(userdata)->cancel->cancelled() ? 1 : 0;
}

// After a cancel MailCancel gives -1, so libcurl cannot go on to another of the host's addresses.
curl_socket_t Abre_Socket(void* userdata, curlsocktype proposito, curl_sockaddr* endereco)
{
    if (proposito != CURLSOCKTYPE_IPCXN)
        return CURL_SOCKET_BAD;
    const int s = static_cast<Dialogo*>(userdata)->cancel->Abre_Socket(
        endereco->family, endereco->socktype, endereco->protocol);
    return s < 0 ? CURL_SOCKET_BAD : s;
}

int Fecha_Socket(void* userdata, curl_socket_t s)
{
    return static_cast<Dialogo*>(userdata)->cancel->Fecha_Socket(s);
}

// Only the server's replies are looked at; what goes out (the login among it) never is.
int Depura(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* userdata)
{
    if (tipo != CURLINFO_HEADER_IN)
        return 0;
    auto* d = static_cast<Dialogo*>(userdata);
    d->ultimaResposta = QByteArray(dados, static_cast<qsizetype>(tamanho)).trimmed();
    // Once per sending, on the worker's thread. An empty function is skipped, as calling it would
    // throw through libcurl.
    if (!d->respondeu) {
        d->respondeu = true;
        if (*d->onReply)
            (*d->onReply)();
    }
    return 0;
}

QByteArray Endereco(const QString& e)
{
    return '<' + e.trimmed().toUtf8() + '>';
}

MailResult Falha(const QString& motivo)
{
    return {false, motivo};
}

} // namespace

MailSender::MailSender(QObject* parent) : QObject(parent) {}

// Cancelling first keeps the join short; without it the destructor would wait out the transfer. A
// thread still joinable at its destruction would end the program.
MailSender::~MailSender()
{
    cancel_.cancel();
    if (worker_.joinable())
        worker_.join();
}

bool MailSender::start(const MailSettings& settings, const MailMessage& message)
{
    // Still joinable after the thread has ended, until Terminou joins it: a result waiting in the
    // queue also blocks a new sending. Only past this test may the flag be reset, or a cancelled
    // sending would go on.
    if (worker_.joinable())
        return false;
    cancel_.reset();
    // The thread may post to this object until the destructor has joined it; events
    // still queued then die with the object.
    worker_ = std::thread([this, settings, message] {
        const MailResult r = Envia(settings, message, cancel_, [this] {
            QMetaObject::invokeMethod(
                this, [this] { emit serverReplied(); }, Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(
            this, [this, r] { Terminou(r); }, Qt::QueuedConnection);
    });
    return true;
}

// Posting this call is the thread's last act, so the join hardly waits. It comes before the signal
// so that a receiver may call start() at once.
void MailSender::Terminou(const MailResult& result)
{
    if (worker_.joinable())
        worker_.join();
    emit finished(result.enviado, result.detalhe);
}

MailResult MailSender::Envia(const MailSettings& settings, const MailMessage& message,
                             MailCancel& cancel, const std::function<void()>& onReply)
{
    if (const QString p = settings.problema(); !p.isEmpty())
        return Falha(p);
    if (const QString p = message.problema(); !p.isEmpty())
        return Falha(p);

    Curl curl(curl_easy_init());
    CurlUrl url(curl_url());
    if (!curl || !url)
        return Falha(QStringLiteral("libcurl não pôde ser iniciada"));

    // Host, port and the EHLO name are set as parts, never pasted into a URL text.
    const bool smtps = settings.tls == MailSettings::Tls::Smtps;
    QString nome = QSysInfo::machineHostName();
    if (nome.isEmpty())
        nome = QStringLiteral("localhost");
    const QByteArray porta = QByteArray::number(settings.porta);
    // The path carries the EHLO name, so it is encoded: "pc sala" becomes "/pc%20sala".
    const QByteArray caminho = '/' + QUrl::toPercentEncoding(nome);
    if (curl_url_set(url.get(), CURLUPART_SCHEME, smtps ? "smtps" : "smtp", 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, settings.servidor.toUtf8().constData(), 0) !=
            CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PORT, porta.constData(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PATH, caminho.constData(), 0) != CURLUE_OK)
        return Falha(QStringLiteral("servidor de e-mail inválido: ") + settings.servidor);

    Dialogo d;
    d.corpo = message.corpo();
    d.cancel = &cancel;
    d.onReply = &onReply;

    const QByteArray de = Endereco(message.email);
    // The address is copied into the list, but libcurl does not copy the list itself: it must live
    // until the transfer ends, as must url, d and erro.
    CurlList para(curl_slist_append(nullptr, Endereco(message.destino).constData()));
    const QByteArray usuario = settings.usuario.toUtf8();
    const QByteArray senha = settings.senha.toUtf8();
    const QByteArray ca = settings.caFile.toUtf8();
    char erro[CURL_ERROR_SIZE] = {};

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_CURLU, url.get());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, para.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, Le_Corpo);
    curl_easy_setopt(c, CURLOPT_READDATA, &d);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(d.corpo.size()));
    // A login is never sent in the clear: with one, TLS is required.
    const bool login = !usuario.isEmpty();
    // Over smtps TLS comes first anyway. Otherwise ALL fails when the server offers no STARTTLS,
    // while TRY goes on in the clear.
    if (!smtps)
        curl_easy_setopt(c, CURLOPT_USE_SSL,
                         settings.tls == MailSettings::Tls::StartTlsRequired || login
                             ? long(CURLUSESSL_ALL)
                             : long(CURLUSESSL_TRY));
    if (login) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    // Seconds to milliseconds: 60 gives 60000 for the whole transfer, 15000 to connect and 60 s
    // for a reply; 10 gives 10000, 10000 and 10 s.
    const long limite = settings.tempoLimite * 1000L;
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limite);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(limite, 15000L));
    // The wait for the reply to the data has a clock of its own (two minutes).
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, limite / 1000));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Progress is off by default, and Progresso would then never look at the flag.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progresso);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &d);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, Abre_Socket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &d);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, Fecha_Socket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &d);
    // Depura is called only in verbose mode; without it no reply would be noticed.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, Depura);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &d);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    // One connection per message: QUIT follows the accepted message at once.
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);

    // libcurl ends in error unless every reply was the expected one, the 250 that
    // accepts the message included.
    const CURLcode rc = curl_easy_perform(c);
    // Tested before the flag: a message accepted just before a cancel counts as sent.
    if (rc == CURLE_OK)
        return {true, QString::fromUtf8(d.ultimaResposta)};
    QString motivo = QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(rc));
    // A socket shut down by cancel() looks like a network failure, so the flag decides the
    // wording.
    if (cancel.cancelled())
        motivo = QStringLiteral("envio interrompido");
    if (!d.ultimaResposta.isEmpty())
        motivo += QStringLiteral(" (") + QString::fromUtf8(d.ultimaResposta) + u')';
    return Falha(motivo);
}
