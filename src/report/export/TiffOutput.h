#pragma once

#include <QIODevice>
#include <QString>

#include <tiffio.h>

namespace quelt::report {

// A TIFF that libtiff writes through a device (the checked file's, so a failed write cannot go
// unnoticed). libtiff's error lines are kept for the message rather than printed on the standard
// error output, the first few of them: a full disk makes one per strip.
class TiffOutput
{
public:
    explicit TiffOutput(QIODevice *device);
    ~TiffOutput();
    TiffOutput(const TiffOutput &) = delete;
    TiffOutput &operator=(const TiffOutput &) = delete;

    // Null when libtiff could not begin the file.
    TIFF *tiff() const { return m_tiff; }
    // Writes what libtiff still holds and ends the file; false on failure.
    bool close();
    const QString &errors() const { return m_errors; }

private:
    static tsize_t read(thandle_t handle, tdata_t data, tsize_t size);
    static tsize_t write(thandle_t handle, tdata_t data, tsize_t size);
    static toff_t seek(thandle_t handle, toff_t offset, int whence);
    static toff_t size(thandle_t handle);
    static int keepError(TIFF *, void *user, const char *module, const char *format, va_list arguments);

    QIODevice *m_device;
    QString m_errors;
    TIFF *m_tiff = nullptr;
};

} // namespace quelt::report
