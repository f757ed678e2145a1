#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vtl {

// An IPv4 stream socket of the system, closed when the object goes. Every wait takes a limit in
// milliseconds; nothing here waits longer, apart from the name resolution of connectTo.
class TcpSocket
{
public:
#ifdef _WIN32
    using Native = std::uintptr_t; // SOCKET
#else
    using Native = int;
#endif

    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(TcpSocket &&other) noexcept;
    TcpSocket &operator=(TcpSocket &&other) noexcept;
    TcpSocket(const TcpSocket &) = delete;
    TcpSocket &operator=(const TcpSocket &) = delete;

    // Connects to `host` (a dotted IPv4 address or a host name, whose first IPv4 address is
    // taken) on `port`, waiting at most `waitMs` for the connection. Returns a socket that is not
    // valid when the name cannot be resolved or the connection fails or takes too long.
    static TcpSocket connectTo(const char *host, std::uint16_t port, int waitMs);

    bool isValid() const;

    // True when data (or the peer's close) can be read before the limit.
    bool waitReadable(int waitMs) const;
    // True when the socket can take data before the limit.
    bool waitWritable(int waitMs) const;

    // Sends all bytes; false when the connection failed. A closed peer never raises a signal.
    bool sendAll(const char *data, std::size_t size) const;

    // Bytes received (> 0), 0 when the peer closed the connection, -1 on failure.
    long receive(char *buffer, std::size_t size) const;

    // This end's IPv4 address as dotted text, empty when unknown.
    std::string localAddress() const;

    // This computer's name as the system reports it, empty when unknown.
    static std::string localHostName();

    void close();

private:
    explicit TcpSocket(Native handle);

    Native m_handle = invalidHandle();

    static constexpr Native invalidHandle()
    {
        return static_cast<Native>(-1);
    }
};

} // namespace vtl
