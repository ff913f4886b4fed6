/*
 * Keeps the dialogue's open sockets in a list under one mutex, which also covers the look at the
 * flag: cancel() either finds a socket in the list or stops it being opened.
 */
#include "help/MailCancel.h"

#include <sys/socket.h>
#include <unistd.h>

void MailCancel::cancel()
{
    const std::lock_guard<std::mutex> trava(mutex_);
    cancelled_ = true;
    for (int s : sockets_)
        ::shutdown(s, SHUT_RDWR);
}

int MailCancel::Abre_Socket(int family, int type, int protocol)
{
    const std::lock_guard<std::mutex> trava(mutex_);
    if (cancelled_)
        return -1;
    const int s = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (s >= 0)
        sockets_.push_back(s);
    return s;
}

int MailCancel::Fecha_Socket(int socket)
{
    const std::lock_guard<std::mutex> trava(mutex_);
    std::erase(sockets_, socket);
    return ::close(socket);
}
