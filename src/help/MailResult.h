#pragma once

#include <QString>

// How a sending ended. Success means the server accepted the message.
struct MailResult {
    bool enviado = false;
    QString detalhe; // the reason of a failure (never a password), for the support desk
};
