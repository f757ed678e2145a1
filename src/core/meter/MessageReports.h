#pragma once

#include "ReportType.h"

#include <QString>

#include <array>

namespace quelt::meter {

// The reports the collection found in a message: per type a found flag and the attachment's file
// name in the temporary folder. The collection empties the names for every message but sets and
// clears the flags only while it examines a MIME message's attachments, so a flag can outlive
// its message; a flagged type without a name is reported missing.
struct MessageReports
{
    struct Entry
    {
        bool found = false;
        QString fileName;
    };

    Entry &operator[](ReportType t) { return entries[std::size_t(t)]; }
    const Entry &operator[](ReportType t) const { return entries[std::size_t(t)]; }

    void clearFileNames()
    {
        for (Entry &e : entries)
            e.fileName.clear();
    }
    void clearFlags()
    {
        for (Entry &e : entries)
            e.found = false;
    }

    // Marks a report attachment: its type's flag is set and its name replaces an earlier one.
    void add(ReportType t, const QString &fileName) { (*this)[t] = Entry{true, fileName}; }

    std::array<Entry, ReportTypeCount> entries;
};

} // namespace quelt::meter
