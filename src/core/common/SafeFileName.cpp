#include "SafeFileName.h"

#include <QDir>
#include <QStringList>

namespace quelt {

namespace {

constexpr int maxNameBytes = 255;
constexpr int maxKeptExtension = 32;

bool isReservedCharacter(QChar c)
{
    switch (c.unicode()) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        break;
    }
    const QChar::Category cat = c.category();
    return cat == QChar::Other_Control || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph;
}

// Windows opens a device instead of a file for these names, whatever extension follows.
bool isDeviceName(const QString &name)
{
    QString base = name.section(QLatin1Char('.'), 0, 0);
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    base = base.toUpper();
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                      QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (fixed.contains(base))
        return true;
    if (base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT")))) {
        const QChar last = base.at(3);
        // Digits, and the superscript digits Windows also treats as device numbers.
        return (last >= QLatin1Char('0') && last <= QLatin1Char('9')) || last == QChar(0x00B9) || last == QChar(0x00B2)
            || last == QChar(0x00B3);
    }
    return false;
}

// Cuts text so that its UTF-8 form has at most maxBytes bytes, never inside a surrogate pair.
QString cutToBytes(const QString &text, int maxBytes)
{
    QString out;
    int bytes = 0;
    for (int i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const QString piece = pair ? text.mid(i, 2) : text.mid(i, 1);
        const int size = int(piece.toUtf8().size());
        if (bytes + size > maxBytes)
            break;
        out += piece;
        bytes += size;
        if (pair)
            ++i;
    }
    return out;
}

QString shortened(const QString &name)
{
    if (name.toUtf8().size() <= maxNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension;
    if (dot > 0 && name.size() - dot <= maxKeptExtension)
        extension = name.mid(dot);
    const QString stem = extension.isEmpty() ? name : name.left(dot);
    return cutToBytes(stem, maxNameBytes - int(extension.toUtf8().size())) + extension;
}

// One pass of the rules; safeFileName repeats it until the name no longer changes, since
// shortening can leave a trailing dot or form a ".." again.
QString sanitisedOnce(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        out += isReservedCharacter(c) ? QLatin1Char('_') : c;

    // ".." in any place, then a leading dot and a trailing dot or blank (which Windows drops).
    for (qsizetype i = out.indexOf(QLatin1String("..")); i >= 0; i = out.indexOf(QLatin1String(".."), i)) {
        qsizetype end = i;
        while (end < out.size() && out.at(end) == QLatin1Char('.'))
            ++end;
        out.replace(i, end - i, QStringLiteral("_"));
    }
    if (out.startsWith(QLatin1Char('.')))
        out[0] = QLatin1Char('_');
    if (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out[out.size() - 1] = QLatin1Char('_');

    if (!out.isEmpty() && isDeviceName(out))
        out.prepend(QLatin1Char('_'));
    return shortened(out);
}

} // namespace

QString safeFileName(const QString &name, const QString &fallback)
{
    QString out = sanitisedOnce(name);
    // Every pass only replaces characters or shortens, so this settles within a few passes.
    for (int pass = 0; pass < 8; ++pass) {
        const QString again = sanitisedOnce(out);
        if (again == out)
            break;
        out = again;
    }
    return out.isEmpty() ? fallback : out;
}

QString safeLastPathComponent(const QString &path, const QString &fallback)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return safeFileName(path.mid(cut + 1), fallback);
}

QString joinInsideFolder(const QString &folder, const QString &fileName)
{
    if (folder.isEmpty() || fileName.isEmpty() || safeFileName(fileName) != fileName)
        return {};
    const QString base = QDir::cleanPath(folder);
    const QString joined = QDir::cleanPath(base + QLatin1Char('/') + fileName);
    const qsizetype slash = joined.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash == 0 ? QStringLiteral("/") : joined.left(slash);
    if (slash < 0 || parent != base || joined.mid(slash + 1) != fileName)
        return {};
    return joined;
}

} // namespace quelt
