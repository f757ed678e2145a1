/*
 * Parses a raw message with gmime::readMessage and writes its attachments into a folder.
 * readMessage is handed a callback that, for each attachment, picks an unreserved safe name,
 * removes a link in the way, records the attachment and returns the path in the encoding GMime's
 * file functions take. After parsing, the recorded entries are paired in order with the
 * attachments readMessage reports, adding their part indexes. Errors other than MimeError come
 * back wrapped as MimeError.
 */
#include "MimeMessage.h"

#include "GMimeReader.h"
#include "core/common/ExceptionText.h"
#include "core/common/FilePlacement.h"
#include "core/common/SafeFileName.h"

#include <QFile>
#include <QFileInfo>

namespace quelt::mail {

namespace {

// A name GMime's file functions take: UTF-8 on Windows, the local encoding elsewhere.
std::string nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return path.toUtf8().toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

// The name itself, or the first "<stem>_<n><.ext>" that is not reserved (names folded to lower case).
QString unreservedName(const QString &name, const QSet<QString> &reservedLower)
{
    // Compared folded to lower case, so "Report.PDF" clashes with a reserved "report.pdf".
    if (!reservedLower.contains(name.toLower()))
        return name;
    // Counts up from 2 without a limit; it ends because the reserved set is finite.
    for (int n = 2;; ++n) {
        const QString candidate = numberedFileName(name, n);
        if (!reservedLower.contains(candidate.toLower()))
            return candidate;
    }
}

} // namespace

ParsedMessage parseMessageToFolder(const QByteArray &raw, const QString &folder, const QSet<QString> &reservedLower)
{
    QList<SavedAttachment> saved;
    const auto pathFor = [&](const std::string &name) {
        SavedAttachment a;
        a.originalName = QString::fromStdString(name);
        a.fileName = unreservedName(safeLastPathComponent(a.originalName, QStringLiteral("attachment")), reservedLower);
        a.savedPath = joinInsideFolder(folder, a.fileName);
        if (a.savedPath.isEmpty())
            throw MimeError(
                QStringLiteral("The attachment \"%1\" cannot be saved in \"%2\".").arg(a.originalName, folder));
        const QFileInfo target(a.savedPath);
        // A link at the target path is removed, never written through; a link that cannot be
        // removed stops the parse.
        if (target.isSymLink() && !QFile::remove(a.savedPath))
            throw MimeError(QStringLiteral("The link \"%1\" is in the way of an attachment.").arg(a.savedPath));
        saved << a;
        return nativePath(a.savedPath);
    };

    gmime::Message m;
    try {
        m = gmime::readMessage(raw.constData(), std::size_t(raw.size()), pathFor);
    } catch (const MimeError &) {
        throw;
    } catch (const std::exception &e) {
        throw MimeError(exceptionText(e));
    }

    ParsedMessage out;
    out.from = QString::fromStdString(m.from);
    out.subject = QString::fromStdString(m.subject);
    out.isMime = m.hasMimeVersion;
    // readMessage reports each attachment it wrote, in the order their paths were asked for.
    for (std::size_t i = 0; i < m.attachments.size(); ++i) {
        SavedAttachment a = saved.at(qsizetype(i));
        a.partIndex = m.attachments[i].partIndex;
        out.attachments << a;
    }
    return out;
}

} // namespace quelt::mail
