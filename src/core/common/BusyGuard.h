#pragma once

namespace quelt {

// Keeps a second data-changing command from starting while one runs: long runs let queued window
// messages through, so a click could otherwise start another command inside the first.
//   BusyGuard guard; if (!guard.acquired()) return;
class BusyGuard
{
public:
    BusyGuard()
        : m_acquired(!busyFlag())
    {
        if (m_acquired)
            busyFlag() = true;
    }
    ~BusyGuard()
    {
        if (m_acquired)
            busyFlag() = false;
    }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

    bool acquired() const { return m_acquired; }
    static bool busy() { return busyFlag(); }

private:
    static bool &busyFlag()
    {
        static bool flag = false;
        return flag;
    }
    bool m_acquired;
};

} // namespace quelt
