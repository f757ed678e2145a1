#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace quelt::meter {

// The department's temporary folder as the decoder sees it: the attachments the collection wrote
// there, and the saved copies of the decoded reports. Names are single file names as
// quelt::safeFileName (core/common/SafeFileName.h) makes them; any other name is refused, so no
// name leads out of the folder. Failures throw MeterError with the system's text.
class ReportFolder
{
public:
    virtual ~ReportFolder() = default;

    // At most maxBytes bytes from the start of the file (all of it when maxBytes < 0); a shorter
    // file is read as far as it goes.
    virtual QByteArray read(const QString &fileName, qint64 maxBytes) = 0;

    // Creates or replaces the file with exactly these bytes.
    virtual void write(const QString &fileName, const QByteArray &bytes) = 0;
};

// A real folder on disk.
class DirectoryReportFolder : public ReportFolder
{
public:
    explicit DirectoryReportFolder(QString folder) : m_folder(std::move(folder)) {}

    QByteArray read(const QString &fileName, qint64 maxBytes) override;
    void write(const QString &fileName, const QByteArray &bytes) override;

    const QString &folder() const { return m_folder; }

private:
    QString pathOf(const QString &fileName) const;

    QString m_folder;
};

// Files held in memory: the fuzz target, the benchmark and tests that inject failures.
class MemoryReportFolder : public ReportFolder
{
public:
    QByteArray read(const QString &fileName, qint64 maxBytes) override;
    void write(const QString &fileName, const QByteArray &bytes) override;

    QHash<QString, QByteArray> files;
    // Every write fails, as on a full disk.
    bool readOnly = false;
};

} // namespace quelt::meter
