#pragma once

#include <QFileIconProvider>

namespace quelt {

// Icons and type names of a file dialog, told from the kind of entry and the file name alone.
// The default provider reads a file's first bytes when its name does not tell its type (the
// database's "-wal" and "-shm" files): opening and closing a database file drops every POSIX lock
// that SQLite holds on it in this process, and another program then deletes the live WAL.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;

    // The one provider every dialog of the process uses.
    static NameOnlyIconProvider &instance();
};

} // namespace quelt
