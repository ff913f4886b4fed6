#pragma once

#include <QString>
#include <exception>

// A database error: the engine's own number (SQLite result code, PostgreSQL SQLSTATE)
// and message. Thrown by every data operation; screens catch it at the event handler.
class DbError : public std::exception {
public:
    DbError(QString numero, QString mensagem);

    const QString& numero() const noexcept { return numero_; }
    const QString& mensagem() const noexcept { return mensagem_; }
    // "numero - mensagem", as shown in the message box.
    QString texto() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString numero_;
    QString mensagem_;
    QByteArray what_;
};
