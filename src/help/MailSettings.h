#pragma once

#include <QString>

class Settings;

// How the suggestions reach the support desk: installation settings of tarvo.conf,
// none built in.
//   mail/server     Servidor_SMTP, host name of the mail server
//   mail/recipient  Email_Destino
//   mail/port       25 (465 with smtps)
//   mail/tls        starttls (the default: used when the server offers it),
//                   required (no sending without it), smtps (TLS from the start)
//   mail/user       login at the mail server, optional
//   mail/password   its password, read only while tarvo.conf is readable by its
//                   owner alone
//   mail/ca_file    certificates to trust besides the system's
//   mail/timeout    seconds the whole dialogue may take (30)
struct MailSettings {
    enum class Tls { StartTlsIfOffered, StartTlsRequired, Smtps };

    QString servidor;
    QString destino;
    int porta = 25;
    Tls tls = Tls::StartTlsIfOffered;
    QString usuario;
    QString senha;
    bool senhaRecusada = false; // a password stood in a file others can read
    QString caFile;
    int tempoLimite = 30;

    static MailSettings Le(const Settings& settings);
    // Why nothing can be sent with these settings, or empty.
    QString problema() const;
};
