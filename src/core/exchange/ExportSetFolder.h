#pragma once

#include <QString>
#include <QStringList>

namespace quelt::exchange {

// The folder "ExportSets" under the program folder, where each export set is one ".qes" file.
class ExportSetFolder
{
public:
    explicit ExportSetFolder(const QString &programFolder);

    QString path() const { return m_path; }
    // The full path of a set, by its file name.
    QString filePath(const QString &name) const;
    // The sets' file names (with extension), by name; files placed there by hand included.
    QStringList names() const;
    // Deletes a set's file. Throws ExchangeError when it cannot.
    void remove(const QString &name) const;

private:
    QString m_path;
};

} // namespace quelt::exchange
