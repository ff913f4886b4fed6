#pragma once

#include <atomic>
#include <mutex>
#include <vector>

// Stops a mail dialogue from another thread at once: besides the flag libcurl polls
// (about once a second), the dialogue's sockets are shut down, which wakes any wait on
// them. The dialogue opens and closes its sockets through here, so a number already
// given back to the system is never touched.
class MailCancel {
public:
    void cancel();
    bool cancelled() const { return cancelled_; }
    void reset() { cancelled_ = false; }

    // A new socket for the dialogue, or -1 (also once cancelled).
    int Abre_Socket(int family, int type, int protocol);
    int Fecha_Socket(int socket);

private:
    std::atomic_bool cancelled_ = false;
    std::mutex mutex_;
    std::vector<int> sockets_;
};
