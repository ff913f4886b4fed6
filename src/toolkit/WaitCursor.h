#pragma once

// The hourglass while the program works. Not stacked: several steps may ask for it,
// and the first restore brings the normal cursor back.
//   - scoped: WaitCursor espera; shows it while a list is read or sorted, and the
//     normal cursor comes back however the work ends (unless someone else showed
//     the hourglass first: then it stays theirs);
//   - across steps (the start-up, the login): WaitCursor::Ocupado() ... Normal().
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    static void Ocupado();
    static void Normal();

private:
    bool mostrou_;
};
