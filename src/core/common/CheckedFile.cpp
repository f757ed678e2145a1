#include "CheckedFile.h"

#include "CheckedFileDevice.h"

#include "core/texts/TextCatalogue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelt {

namespace {

constexpr int MaxLinks = 40; // as the system's own limit on links followed
constexpr int NameAttempts = 100;

// The reason texts of the catalogue.
enum Text {
    CannotWrite = 460, // "%1" the file, "%2" the reason
    NoFileName = 461,
    IsAFolder = 462,
    TooManyLinks = 463,
};

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Follows the links of the last component: a link is replaced through its target, not by a file.
// A link to a missing file resolves to that file's name.
bool resolveLinks(const QString &path, QString *resolved)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < MaxLinks; ++hop) {
        const QFileInfo info(current);
        if (!info.isSymLink()) {
            *resolved = current;
            return true;
        }
        QByteArray buffer(4096, Qt::Uninitialized);
        const ssize_t length = ::readlink(encoded(current).constData(), buffer.data(), size_t(buffer.size()));
        if (length < 0 || length >= buffer.size())
            return false;
        const QString link = QFile::decodeName(buffer.left(length));
        current = QDir::cleanPath(QDir::isAbsolutePath(link) ? link : info.absolutePath() + QLatin1Char('/') + link);
    }
    return false;
}

QString randomSuffix()
{
    static constexpr char Characters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(Characters[QRandomGenerator::global()->bounded(int(sizeof(Characters) - 1))]);
    return suffix;
}

} // namespace

FileWriteError::FileWriteError(const QString &path, const QString &reason)
    : QueltError(tx(CannotWrite).arg(QDir::toNativeSeparators(path), reason))
    , m_path(path)
    , m_reason(reason)
{
}

CheckedFile::CheckedFile(const QString &path)
    : m_path(path)
{
    if (QFileInfo(path).fileName().isEmpty())
        fail(tx(NoFileName));
    if (!resolveLinks(path, &m_target))
        fail(tx(TooManyLinks));
    if (QFileInfo(m_target).isDir())
        fail(tx(IsAFolder));
    openTemporary();
    removeLeftovers();
}

CheckedFile::~CheckedFile()
{
    m_device.reset(); // an unnamed temporary file goes with its descriptor
    if (!m_committed && !m_namedTemporary.isEmpty())
        ::unlink(encoded(m_namedTemporary).constData());
}

void CheckedFile::openTemporary()
{
    const QFileInfo target(m_target);
    const QByteArray folder = encoded(target.absolutePath());
    int descriptor = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    // Where the system or the file system has no unnamed files, a named one: hidden, and found
    // again by removeLeftovers() when a killed export left it.
    if (descriptor < 0 && (errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL)) {
        for (int attempt = 0; attempt < NameAttempts && descriptor < 0; ++attempt) {
            m_namedTemporary
                = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.') + randomSuffix();
            descriptor = ::open(encoded(m_namedTemporary).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
            if (descriptor < 0 && errno != EEXIST)
                break;
        }
    }
    if (descriptor < 0) {
        const int error = errno;
        m_namedTemporary.clear();
        fail(qt_error_string(error));
    }
    m_device = std::make_unique<CheckedFileDevice>(descriptor);
}

void CheckedFile::removeLeftovers() const
{
    const QFileInfo target(m_target);
    const QRegularExpression leftover(QRegularExpression::anchoredPattern(
        QStringLiteral("\\.") + QRegularExpression::escape(target.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-LeftoverAgeSeconds);
    const QDir folder(target.absolutePath());
    const QFileInfoList candidates = folder.entryInfoList({QLatin1Char('.') + target.fileName() + QStringLiteral(".*")},
                                                          QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &candidate : candidates) {
        if (candidate.isSymLink() || !candidate.isFile() || candidate.absoluteFilePath() == m_namedTemporary)
            continue;
        if (!leftover.match(candidate.fileName()).hasMatch() || candidate.lastModified().toUTC() > old)
            continue; // another export may be writing this one right now
        QFile::remove(candidate.absoluteFilePath()); // one that stays is tried again next time
    }
}

QIODevice *CheckedFile::device()
{
    return m_device.get();
}

void CheckedFile::write(QByteArrayView bytes)
{
    if (m_device->write(bytes.data(), bytes.size()) != bytes.size())
        fail(m_device->failure());
}

void CheckedFile::check() const
{
    if (m_device->failed())
        fail(m_device->failure());
}

QString CheckedFile::failure() const
{
    return m_device->failure();
}

void CheckedFile::commit()
{
    if (m_committed)
        return;
    check();
    if (!m_device->flushAndSync())
        fail(m_device->failure());
    // The temporary file is private to its owner; the export gets the permissions of the file it
    // replaces, or those of an ordinary new file.
    struct stat existing
    {};
    const int descriptor = m_device->descriptor();
    if (::stat(encoded(m_target).constData(), &existing) == 0)
        ::fchmod(descriptor, existing.st_mode & 07777);
    else if (!m_namedTemporary.isEmpty())
        ::fchmod(descriptor, 0644);
    if (m_namedTemporary.isEmpty()) {
        const QFileInfo target(m_target);
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(descriptor);
        int linked = -1;
        int error = 0;
        for (int attempt = 0; attempt < NameAttempts && linked != 0; ++attempt) {
            m_namedTemporary
                = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.') + randomSuffix();
            linked = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, encoded(m_namedTemporary).constData(),
                              AT_SYMLINK_FOLLOW);
            error = linked == 0 ? 0 : errno;
            if (linked != 0 && error != EEXIST)
                break;
        }
        if (linked != 0) {
            m_namedTemporary.clear();
            fail(qt_error_string(error));
        }
    }
    if (!m_device->closeDescriptor())
        fail(m_device->failure());
    if (::rename(encoded(m_namedTemporary).constData(), encoded(m_target).constData()) != 0)
        fail(qt_error_string(errno));
    m_committed = true;
}

void CheckedFile::fail(const QString &reason) const
{
    throw FileWriteError(m_path, reason);
}

} // namespace quelt
