/*
 * Wraps one IPv4 TCP socket handle in a movable owner that closes it, with Windows and POSIX
 * halves behind the same helper names. connectTo resolves the host, connects in non-blocking mode
 * under a time limit, then restores blocking mode. After that, sends and receives block while
 * waitReadable and waitWritable bound each wait. invalidHandle marks a socket that is closed,
 * moved from or never connected.
 */
#include "TcpSocket.h"

#include <chrono>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vtl {

namespace {

enum class Readiness {
    Read,
    Write
};

#ifdef _WIN32

using Handle = SOCKET;

void closeHandle(Handle handle)
{
    closesocket(handle);
}

// Windows' select takes lists of sockets, not bit masks, so any handle value fits.
bool waitFor(Handle handle, Readiness what, int waitMs)
{
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(handle, &ready);
    FD_SET(handle, &failed);
    // The limit splits into seconds and microseconds: 2500 ms gives 2 s and 500000 us.
    timeval limit{waitMs / 1000, (waitMs % 1000) * 1000};
    const int count = what == Readiness::Read ? select(0, &ready, nullptr, &failed, &limit)
                                              : select(0, nullptr, &ready, &failed, &limit);
    // An entry in the exception set counts as failure even when the socket is also ready, since
    // Windows reports a failed non-blocking connect there.
    return count > 0 && !FD_ISSET(handle, &failed);
}

Handle openStreamSocket()
{
    return socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
}

bool setNonBlocking(Handle handle, bool on)
{
    u_long mode = on ? 1 : 0;
    return ioctlsocket(handle, FIONBIO, &mode) == 0;
}

bool connectPending()
{
    return WSAGetLastError() == WSAEWOULDBLOCK;
}

// data and size advance by what one send took, so sendAll's loop resumes after a partial send.
bool sendSome(Handle handle, const char *&data, std::size_t &size)
{
    const int sent = send(handle, data, static_cast<int>(size), 0);
    if (sent <= 0)
        return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
    return true;
}

long receiveSome(Handle handle, char *buffer, std::size_t size)
{
    const int got = recv(handle, buffer, static_cast<int>(size), 0);
    return got < 0 ? -1 : got;
}

#else

using Handle = int;

using Clock = std::chrono::steady_clock;

void closeHandle(Handle handle)
{
    ::close(handle);
}

// The milliseconds left before the deadline, never negative, so a late retry polls with 0 and
// returns at once.
int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// poll rather than select: select's bit masks overflow for handles above FD_SETSIZE, which a
// host process with many open files may well hand out.
bool waitFor(Handle handle, Readiness what, int waitMs)
{
    const short events = what == Readiness::Read ? POLLIN : POLLOUT;
    // A fixed deadline keeps the total wait within waitMs even when poll is interrupted and
    // restarted.
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        pollfd entry{handle, events, 0};
        const int count = ::poll(&entry, 1, millisecondsLeft(deadline));
        // Any event counts, including an error or hang-up; the caller's next receive or getsockopt
        // reports what happened.
        if (count > 0)
            return true;
        // A timeout or any error other than an interrupted call ends the wait as not ready.
        if (count == 0 || errno != EINTR)
            return false;
    }
}

Handle openStreamSocket()
{
#ifdef SOCK_CLOEXEC
    // Close-on-exec keeps the handle from passing into programs the host process starts.
    const Handle handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
#else
    const Handle handle = ::socket(AF_INET, SOCK_STREAM, 0);
    if (handle >= 0)
        fcntl(handle, F_SETFD, FD_CLOEXEC);
#endif
#ifdef SO_NOSIGPIPE
    if (handle >= 0) {
        int on = 1;
        setsockopt(handle, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
    }
#endif
    return handle;
}

bool setNonBlocking(Handle handle, bool on)
{
    const int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0)
        return false;
    // Only O_NONBLOCK changes; the other status flags read back first are kept.
    return fcntl(handle, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

bool connectPending()
{
    // An interrupted connect carries on in the background, so EINTR is handled like EINPROGRESS
    // and the outcome is waited for.
    return errno == EINPROGRESS || errno == EINTR;
}

// A peer that has gone must not raise SIGPIPE in the host process.
#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0; // SO_NOSIGPIPE is set on the socket instead
#endif

bool sendSome(Handle handle, const char *&data, std::size_t &size)
{
    for (;;) {
        const ssize_t sent = ::send(handle, data, size, kSendFlags);
        if (sent > 0) {
            data += sent;
            size -= static_cast<std::size_t>(sent);
            return true;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        return false;
    }
}

long receiveSome(Handle handle, char *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::recv(handle, buffer, size, 0);
        if (got >= 0)
            return static_cast<long>(got);
        if (errno != EINTR)
            return -1;
    }
}

#endif

Handle handleOf(TcpSocket::Native native)
{
    return static_cast<Handle>(native);
}

bool connectWithin(Handle handle, const sockaddr_in &address, int waitMs)
{
    if (!setNonBlocking(handle, true))
        return false;
    // In non-blocking mode connect returns at once, so the wait below bounds it; an immediate
    // success skips the wait.
    if (::connect(handle, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        if (!connectPending() || !waitFor(handle, Readiness::Write, waitMs))
            return false;
        int error = 0;
        socklen_t length = sizeof error;
        // Writability only says the attempt ended; SO_ERROR tells whether it succeeded, for
        // example a refused connection leaves a nonzero code.
        if (getsockopt(handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error), &length) != 0 || error != 0)
            return false;
    }
    // Blocking mode is restored so that later sends and receives block after their waits instead
    // of failing with would-block.
    return setNonBlocking(handle, false);
}

} // namespace

TcpSocket::TcpSocket(Native handle)
    : m_handle(handle)
{
}

TcpSocket::~TcpSocket()
{
    close();
}

TcpSocket::TcpSocket(TcpSocket &&other) noexcept
    : m_handle(other.m_handle)
{
    // The moved-from object holds the invalid handle, so its destructor leaves the handle now
    // owned here open.
    other.m_handle = invalidHandle();
}

TcpSocket &TcpSocket::operator=(TcpSocket &&other) noexcept
{
    if (this != &other) {
        // The old handle is closed before the other is taken; the self-check keeps a self-move
        // from closing its own handle.
        close();
        m_handle = other.m_handle;
        other.m_handle = invalidHandle();
    }
    return *this;
}

TcpSocket TcpSocket::connectTo(const char *host, std::uint16_t port, int waitMs)
{
    if (!host)
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo *found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return {};
    sockaddr_in address{};
    // Only the first result is used, and only when it is IPv4 and at least as large as
    // sockaddr_in, which the copy needs.
    const bool usable = found->ai_family == AF_INET && found->ai_addrlen >= sizeof address;
    if (usable)
        std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    if (!usable)
        return {};
    // No service was given to getaddrinfo, so the port is set here in network byte order.
    address.sin_port = htons(port);

    TcpSocket socket(static_cast<Native>(openStreamSocket()));
    // Returning an empty socket destroys this one, which closes a handle opened for a failed
    // connect.
    if (!socket.isValid() || !connectWithin(handleOf(socket.m_handle), address, waitMs))
        return {};
    return socket;
}

bool TcpSocket::isValid() const
{
    return m_handle != invalidHandle();
}

bool TcpSocket::waitReadable(int waitMs) const
{
    return isValid() && waitFor(handleOf(m_handle), Readiness::Read, waitMs);
}

bool TcpSocket::waitWritable(int waitMs) const
{
    return isValid() && waitFor(handleOf(m_handle), Readiness::Write, waitMs);
}

bool TcpSocket::sendAll(const char *data, std::size_t size) const
{
    if (!isValid())
        return false;
    while (size > 0) {
        if (!sendSome(handleOf(m_handle), data, size))
            return false;
    }
    return true;
}

long TcpSocket::receive(char *buffer, std::size_t size) const
{
    return isValid() ? receiveSome(handleOf(m_handle), buffer, size) : -1;
}

std::string TcpSocket::localAddress() const
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    char text[INET_ADDRSTRLEN] = {};
    if (!isValid() || getsockname(handleOf(m_handle), reinterpret_cast<sockaddr *>(&address), &length) != 0
        || address.sin_family != AF_INET || !inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
        return {};
    return text;
}

std::string TcpSocket::localHostName()
{
    char name[256] = {};
    // One byte is kept back so the name stays NUL-terminated even if the system truncates it
    // without one.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

void TcpSocket::close()
{
    if (isValid()) {
        closeHandle(handleOf(m_handle));
        // Reset after closing, so a second close or the destructor does nothing.
        m_handle = invalidHandle();
    }
}

} // namespace vtl
