#pragma once

// Qt-free: GMime's GLib headers clash with Qt's, so GMime is used only in GMimeReader.cpp.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quelt::mail::gmime {

struct Attachment
{
    std::string name; // the part's file name, decoded (RFC 2231/2047), UTF-8
    std::string path; // where its decoded content was written
    int partIndex = 0; // position among the message's parts (0 = the first), depth first
};

struct Message
{
    std::string from; // the From header, decoded, UTF-8
    std::string subject; // the Subject header, decoded, UTF-8
    bool hasMimeVersion = false;
    std::vector<Attachment> attachments;
};

// Parses a raw message. For each part with a file name it asks pathFor(name) where to write the
// part's decoded content and streams it there (created or replaced; a link at that place is not
// followed). pathFor may throw to refuse a name. Throws std::runtime_error when the message
// cannot be parsed or a file cannot be written.
Message readMessage(const char *data, std::size_t size,
                    const std::function<std::string(const std::string &name)> &pathFor);

} // namespace quelt::mail::gmime
