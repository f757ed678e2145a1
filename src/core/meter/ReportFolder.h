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

    // Saves a report's copy under fileName without replacing a file that holds other bytes: a
    // name so taken passes to "<stem>_<n><.ext>" (n from 2), and a file that holds these very
    // bytes is the copy already. Returns the name used.
    virtual QString saveCopy(const QString &fileName, const QByteArray &bytes) = 0;
};

// A real folder on disk.
class DirectoryReportFolder : public ReportFolder
{
public:
    explicit DirectoryReportFolder(QString folder)
        : m_folder(std::move(folder))
    {
    }

    QByteArray read(const QString &fileName, qint64 maxBytes) override;
    QString saveCopy(const QString &fileName, const QByteArray &bytes) override;

    const QString &folder() const { return m_folder; }
    // The name a copy saved under a numbered name was meant to have; any other name itself.
    QString firstChoiceOf(const QString &savedName) const { return m_firstChoices.value(savedName, savedName); }

private:
    QString pathOf(const QString &fileName) const;

    QString m_folder;
    QHash<QString, QString> m_firstChoices; // numbered name -> the name meant
};

// Files held in memory: the fuzz target, the benchmark and tests that inject failures.
class MemoryReportFolder : public ReportFolder
{
public:
    QByteArray read(const QString &fileName, qint64 maxBytes) override;
    QString saveCopy(const QString &fileName, const QByteArray &bytes) override;

    QHash<QString, QByteArray> files;
    // Every write fails, as on a full disk.
    bool readOnly = false;
};

} // namespace quelt::meter
