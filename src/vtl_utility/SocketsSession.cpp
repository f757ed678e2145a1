/*
 * Starts Windows Sockets 1.1 for the length of one call and ends it in the destructor only if the
 * start-up succeeded. Elsewhere nothing is needed.
 */
#include "SocketsSession.h"

#ifdef _WIN32
#include <winsock2.h>
#endif

namespace vtl {

#ifdef _WIN32

SocketsSession::SocketsSession()
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0)
        return;
    if (LOBYTE(data.wVersion) == 1 && HIBYTE(data.wVersion) == 1)
        m_started = true;
    else
        WSACleanup();
}

SocketsSession::~SocketsSession()
{
    if (m_started)
        WSACleanup();
}

#else

SocketsSession::SocketsSession()
    : m_started(true)
{
}

SocketsSession::~SocketsSession() = default;

#endif

} // namespace vtl
