/*
 * A QIODevice over a raw descriptor that gathers small writes into a block-sized buffer and writes
 * with pwrite at explicit offsets, so the position is kept only by QIODevice. The first system
 * error is remembered and every later write, read, sync and close fails, so the owner can still
 * report it at commit. Reads, syncing and the size take the gathered bytes into account first.
 */
#include "CheckedFileDevice.h"

#include <cerrno>
#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace quelt {

CheckedFileDevice::CheckedFileDevice(int descriptor)
    : m_descriptor(descriptor)
{
    m_gathered.reserve(Block);
    // Unbuffered keeps QIODevice from adding a buffer of its own in front of the gathering.
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

CheckedFileDevice::~CheckedFileDevice()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor); // a discarded file: its errors no longer matter
}

bool CheckedFileDevice::setFailure(int error)
{
    // Only the first error is kept; later ones never replace it.
    if (m_failure.isEmpty())
        m_failure = qt_error_string(error);
    setErrorString(m_failure);
    return false;
}

bool CheckedFileDevice::writeAt(const char *data, qint64 left, qint64 offset)
{
    while (left > 0) {
        const ssize_t written = ::pwrite(m_descriptor, data, size_t(left), off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return setFailure(errno);
        // pwrite returning 0 with bytes still left would loop forever, so it is taken as a full
        // disk.
        if (written == 0)
            return setFailure(ENOSPC);
        data += written;
        left -= written;
        offset += written;
    }
    return true;
}

bool CheckedFileDevice::writeGathered()
{
    if (!writeAt(m_gathered.constData(), m_gathered.size(), m_gatheredAt))
        return false;
    m_gatheredAt += m_gathered.size();
    m_gathered.truncate(0); // keeps its capacity for the next block
    return true;
}

qint64 CheckedFileDevice::writeData(const char *data, qint64 length)
{
    if (failed() || m_descriptor < 0)
        return -1;
    const qint64 at = pos();
    // Example: 100 bytes gathered from offset 0, then a seek to 50. pos() is 50, not 100, so those
    // 100 bytes go to disk at 0 and gathering restarts at 50.
    if (at != m_gatheredAt + m_gathered.size()) { // a seek: the gathered bytes belong elsewhere
        if (!writeGathered())
            return -1;
        m_gatheredAt = at;
    }
    // A write of at least a block with nothing gathered goes straight to disk.
    if (m_gathered.isEmpty() && length >= Block) { // a whole block already: no copy
        if (!writeAt(data, length, at))
            return -1;
        m_gatheredAt = at + length;
        return length;
    }
    m_gathered.append(data, qsizetype(length));
    if (m_gathered.size() >= Block && !writeGathered())
        return -1;
    return length;
}

qint64 CheckedFileDevice::readData(char *data, qint64 length)
{
    // The gathered bytes are written first so the read sees them.
    if (failed() || m_descriptor < 0 || !writeGathered())
        return -1;
    for (;;) {
        const ssize_t read = ::pread(m_descriptor, data, size_t(length), off_t(pos()));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            setFailure(errno);
            return -1;
        }
        return read;
    }
}

bool CheckedFileDevice::seek(qint64 position)
{
    if (position < 0)
        return false;
    return QIODevice::seek(position);
}

qint64 CheckedFileDevice::size() const
{
    struct stat status
    {};
    const qint64 written = m_descriptor >= 0 && ::fstat(m_descriptor, &status) == 0 ? qint64(status.st_size) : 0;
    // The larger of the size on disk and the end of the gathered bytes, since these are not yet on
    // disk.
    return std::max(written, m_gatheredAt + qint64(m_gathered.size()));
}

bool CheckedFileDevice::flushAndSync()
{
    if (failed() || m_descriptor < 0 || !writeGathered())
        return false;
    while (::fdatasync(m_descriptor) != 0) {
        if (errno != EINTR)
            return setFailure(errno);
    }
    return true;
}

bool CheckedFileDevice::closeDescriptor()
{
    const int descriptor = m_descriptor;
    // The descriptor is cleared before closing so the destructor never closes it a second time.
    m_descriptor = -1;
    QIODevice::close();
    // Linux releases the descriptor even when close() reports an error: never retried.
    if (descriptor >= 0 && ::close(descriptor) != 0 && errno != EINTR)
        return setFailure(errno);
    // Also false when an earlier write failed, even if this close succeeded.
    return !failed();
}

} // namespace quelt
