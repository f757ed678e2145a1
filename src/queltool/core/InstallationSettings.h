#pragma once

#include "AdminPassword.h"

#include <QString>

namespace quelt::tool {

// The administrator tool's own installation settings: the file "QueltTool.ini" beside the tool,
// written by whoever installs the system, never by the tool. Section "QueltTool":
//   "InitialPassword": the initial administrator password, used while no password is stored.
//   Either the password itself (taken upper-cased, as the prompt takes what is typed) or its hashed form ("$pbkdf2-sha256$...", as
//   the password change stores it), so the installer need not leave it readable.
// A missing file or key means no initial password: then only a stored password opens the gate.
class InstallationSettings
{
public:
    static constexpr const char *FileName = "QueltTool.ini";
    static constexpr const char *Section = "QueltTool";
    static constexpr const char *InitialPasswordKey = "InitialPassword";

    // Reads the initial password from the file in the tool's folder (with its trailing separator).
    static AdminPassword initialPassword(const QString &toolFolder);
};

} // namespace quelt::tool
