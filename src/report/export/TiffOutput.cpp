/*
 * Lets libtiff write a TIFF into a QIODevice. The constructor opens it through client callbacks
 * that read, write, seek and size on the device, while closing and mapping do nothing. libtiff's
 * errors are gathered on the object as text and its warnings are dropped. Either close() flushes
 * and closes the TIFF, or the destructor cleans it up without writing more.
 */
#include "TiffOutput.h"

#include <cstdarg>

namespace quelt::report {

namespace {

// The most error messages kept; later ones are dropped.
constexpr int KeptErrors = 3;

int closeNothing(thandle_t)
{
    return 0; // the device belongs to the checked file
}

int mapNothing(thandle_t, tdata_t *, toff_t *)
{
    return 0;
}

void unmapNothing(thandle_t, tdata_t, toff_t) {}

int dropWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

} // namespace

TiffOutput::TiffOutput(QIODevice *device)
    : m_device(device)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    // The handlers get this object as their user pointer, so keepError can append to m_errors.
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffOutput::keepError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &dropWarning, this);
    // "m": no memory mapping, the device is no file libtiff knows.
    m_tiff = TIFFClientOpenExt("report", "wm", this, &TiffOutput::read, &TiffOutput::write, &TiffOutput::seek,
                               &closeNothing, &TiffOutput::size, &mapNothing, &unmapNothing, options);
    TIFFOpenOptionsFree(options);
}

TiffOutput::~TiffOutput()
{
    if (m_tiff)
        TIFFCleanup(m_tiff); // a failed or cancelled file: nothing more is written
}

bool TiffOutput::close()
{
    // m_tiff is cleared first so the destructor does not clean up a TIFF that is already closed;
    // only the flush tells whether everything was written.
    TIFF *tiff = m_tiff;
    m_tiff = nullptr;
    const bool flushed = TIFFFlush(tiff) == 1;
    TIFFClose(tiff);
    return flushed;
}

tsize_t TiffOutput::read(thandle_t handle, tdata_t data, tsize_t size)
{
    return tsize_t(static_cast<TiffOutput *>(handle)->m_device->read(static_cast<char *>(data), size));
}

tsize_t TiffOutput::write(thandle_t handle, tdata_t data, tsize_t size)
{
    return tsize_t(static_cast<TiffOutput *>(handle)->m_device->write(static_cast<const char *>(data), size));
}

// Makes the offset absolute from the start, the current position or the device's size; a failed
// seek returns all bits set, which libtiff takes as an error.
toff_t TiffOutput::seek(thandle_t handle, toff_t offset, int whence)
{
    QIODevice *device = static_cast<TiffOutput *>(handle)->m_device;
    qint64 to = qint64(offset);
    if (whence == SEEK_CUR)
        to += device->pos();
    else if (whence == SEEK_END)
        to += device->size();
    return device->seek(to) ? toff_t(to) : toff_t(-1);
}

toff_t TiffOutput::size(thandle_t handle)
{
    return toff_t(static_cast<TiffOutput *>(handle)->m_device->size());
}

int TiffOutput::keepError(TIFF *, void *user, const char *module, const char *format, va_list arguments)
{
    auto *self = static_cast<TiffOutput *>(user);
    // Keeps at most three lines: with two kept, count is 1 and 1 + 1 < 3 adds a third; with three,
    // 2 + 1 is not below 3, so later messages are dropped.
    if (self->m_errors.count(QLatin1Char('\n')) + 1 < KeptErrors || self->m_errors.isEmpty()) {
        QString line = QString::vasprintf(format, arguments);
        if (module && *module)
            line = QString::fromUtf8(module) + QStringLiteral(": ") + line;
        self->m_errors += (self->m_errors.isEmpty() ? QString() : QStringLiteral("\n")) + line;
    }
    return 1; // handled
}

} // namespace quelt::report
