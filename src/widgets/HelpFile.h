#pragma once

#include <QString>

namespace quelt {

// An installation's help file: a file of a fixed name in the program folder, shown by the
// desktop's viewer for its type.
class HelpFile
{
public:
    // The file of that name in the program folder (which ends with a separator).
    HelpFile(const QString &programFolder, const QString &fileName);

    const QString &path() const { return m_path; }
    // Whether the installation has it: a file, not a folder of that name.
    bool isPresent() const;

    // Hands a help file to the desktop's viewer; the topic ("contents", "index") is the viewer's
    // business once the file is open. False when no viewer could open it.
    static bool openInViewer(const QString &file, const QString &topic);

private:
    QString m_path;
};

} // namespace quelt
