#include "FilePlacement.h"

#include "SafeFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace quelt {

namespace {

// Enough for every copy of one report a folder could plausibly hold.
constexpr int MaxNumber = 10000;

// The plain file at path holds exactly these bytes (a link never does).
bool holdsBytes(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != bytes.size())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

// A file of its own beside the others, under a hidden name no other writer picks, made as any
// new file is (its permissions those a file of the folder gets).
bool openPart(QFile &part, const QString &folder)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name
            = QStringLiteral(".quelt-%1.part").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        part.setFileName(QDir(folder).filePath(name));
        if (part.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (!QFileInfo::exists(part.fileName()) && !QFileInfo(part.fileName()).isSymLink())
            return false;
    }
    return false;
}

enum class Link {
    Made,
    Taken,
    Failed
};

// Gives the written file the name `to` as well, unless something has that name.
Link linkWithoutReplacing(const QString &from, const QString &to, QString *error)
{
#ifdef Q_OS_UNIX
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return Link::Made;
    if (errno == EEXIST)
        return Link::Taken;
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return Link::Failed;
#else
    // A rename never replaces an existing file; the written file then has no other name.
    if (QFile::rename(from, to))
        return Link::Made;
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return Link::Taken;
    *error = QStringLiteral("the file could not be renamed");
    return Link::Failed;
#endif
}

} // namespace

QString numberedFileName(const QString &name, int n)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return stem + QLatin1Char('_') + QString::number(n) + extension;
}

PlacedFile placeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const auto failed = [&](const QString &path, const QString &reason) {
        return PlacedFile{{}, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason)};
    };
    const QString first = joinInsideFolder(folder, name);
    if (first.isEmpty())
        return failed(QDir(folder).filePath(name), QStringLiteral("not a plain file name"));

    // Written whole under a hidden name of its own first, which goes again in every case.
    QFile part;
    if (!openPart(part, folder))
        return failed(first, part.errorString());
    const auto removePart = qScopeGuard([&] { QFile::remove(part.fileName()); });
    if (part.write(bytes) != bytes.size() || !part.flush())
        return failed(first, part.errorString());
    part.close();

    for (int n = 1; n <= MaxNumber; ++n) {
        const QString candidate = n == 1 ? name : numberedFileName(name, n);
        const QString path = joinInsideFolder(folder, candidate);
        if (path.isEmpty())
            return failed(QDir(folder).filePath(candidate), QStringLiteral("not a plain file name"));
        QString error;
        switch (linkWithoutReplacing(part.fileName(), path, &error)) {
        case Link::Made:
            return {candidate, {}};
        case Link::Taken:
            if (holdsBytes(path, bytes))
                return {candidate, {}};
            break;
        case Link::Failed:
            return failed(path, error);
        }
    }
    return failed(first, QStringLiteral("every numbered name up to %1 is taken").arg(MaxNumber));
}

} // namespace quelt
