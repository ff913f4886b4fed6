#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The suggestion as it travels: the envelope (sender's address, recipient) and the
// message itself, built line by line as the support desk has always received it.
class MailMessage {
public:
    QString nome;    // sender's name
    QString email;   // sender's address
    QString destino; // Email_Destino
    QString tipo;    // caption of the chosen message type
    QString serial;  // the sending machine's volume serial number, decimal
    QString texto;   // as typed, line breaks kept

    // Headers, the empty line, the name with the serial number, the text; every line
    // ends with CR LF. The final dot and the stuffing of lines that begin with a dot
    // are the transport's (libcurl does both).
    QByteArray corpo() const;

    // Why this cannot be sent, or empty. A name, an address or a type holding a line break
    // or another control character is refused: it could add headers or commands. So is a
    // header with a word too long to fold.
    QString problema() const;

    // The three header lines, unfolded.
    QStringList cabecalhos() const;

    // No control character (CR, LF, NUL ...) in the text.
    static bool Linha_Simples(const QString& texto);
};

// The address check of the e-mail field: at least 7 characters, an "@" and a ".",
// and no blank (nor any other white space or control character) anywhere.
bool Valida_Email(const QString& texto);

// The root file system's identifier as a positive decimal number (the volume serial
// number the support desk asks for); "0" when it cannot be read.
QString Serial_Volume();
