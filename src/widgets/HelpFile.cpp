/*
 * Joins the program folder and a file name into the help file's path, checks that it is a regular
 * file, and opens files through the desktop's URL handler.
 */
#include "HelpFile.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace quelt {

HelpFile::HelpFile(const QString &programFolder, const QString &fileName)
    : m_path(programFolder + fileName)
{
}

bool HelpFile::isPresent() const
{
    return QFileInfo(m_path).isFile();
}

bool HelpFile::openInViewer(const QString &file, const QString &)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

} // namespace quelt
