#pragma once

#include <QString>

namespace quelt {

class MachineSettings;

// The machine setting "CodePage" names the 8-bit code page of the system's plain-text files
// (windows-1252 when absent), or "UTF-8" for sites that want every character kept. Both programs
// apply it at start-up, before any such file is touched.
struct CodePageSetting
{
    static constexpr const char *ValueName = "CodePage";

    // Puts the named code page in force. A name that neither UTF-8 nor a single-byte code page
    // answers to leaves windows-1252 in force and gives the warning to log; otherwise the result
    // is empty.
    static QString apply(const MachineSettings *key);
};

} // namespace quelt
