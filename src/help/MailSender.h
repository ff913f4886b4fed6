#pragma once

#include "help/MailCancel.h"
#include "help/MailMessage.h"
#include "help/MailResult.h"
#include "help/MailSettings.h"

#include <QObject>
#include <functional>
#include <thread>

// Sends one message through libcurl's SMTP: EHLO, STARTTLS when offered (or as the
// settings ask), the login when set, MAIL FROM, RCPT TO, DATA with the stuffed text,
// QUIT; every reply is checked. The dialogue runs on a thread of its own under the
// settings' time limit, so the window that asked stays responsive.
class MailSender : public QObject {
    Q_OBJECT
public:
    explicit MailSender(QObject* parent = nullptr);
    // Stops a dialogue still running (its result is dropped) and waits for its thread.
    ~MailSender() override;

    // Starts sending; false when a sending is already running.
    bool start(const MailSettings& settings, const MailMessage& message);
    bool busy() const { return worker_.joinable(); }
    // Stops a running dialogue; it ends as a failure.
    void cancel() { cancel_.cancel(); }

    // The dialogue itself, on the calling thread. onReply runs (on that thread) when
    // the server first speaks; cancelling ends the dialogue as a failure.
    static MailResult Envia(const MailSettings& settings, const MailMessage& message,
                            MailCancel& cancel, const std::function<void()>& onReply = {});

signals:
    // The server has answered (its greeting): the message is on its way.
    void serverReplied();
    void finished(bool enviado, const QString& detalhe);

private:
    void Terminou(const MailResult& result);

    std::thread worker_;
    MailCancel cancel_;
};
