#pragma once

namespace vtl {

// The use of the system's sockets for the length of one call. On Windows it starts Windows Sockets
// asking for version 1.1 and counts as started only when exactly 1.1 was granted; the destructor
// ends the use again. Elsewhere sockets need no start-up and the session is always started.
class SocketsSession
{
public:
    SocketsSession();
    ~SocketsSession();

    SocketsSession(const SocketsSession &) = delete;
    SocketsSession &operator=(const SocketsSession &) = delete;

    bool started() const { return m_started; }

private:
    bool m_started = false;
};

} // namespace vtl
