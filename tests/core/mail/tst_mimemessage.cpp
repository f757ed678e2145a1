// MIME parsing: sender and subject decoded, attachments decoded byte for byte into the folder
// under safe names, whatever names the message gives them.
#include "core/mail/MimeMessage.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt::mail;

namespace {

// Reads a fixture from the source tree. A missing one aborts the whole run through qFatal instead
// of failing a single test.
QByteArray fixture(const QString &name)
{
    QFile f(quelt::test::sourceDir() + QStringLiteral("/tests/core/mail/fixtures/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// Returns the file's bytes, or the marker <missing> when it cannot be opened, so an absent file
// fails a comparison instead of matching an empty expectation.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every byte value from 0 to 255 in order, repeated: allBytes(4) is 1024 bytes, so the R01
// attachment below is expected to be 1027 bytes including END.
QByteArray allBytes(int repeat)
{
    QByteArray b;
    for (int r = 0; r < repeat; ++r)
        for (int i = 0; i < 256; ++i)
            b += char(i);
    return b;
}

} // namespace

class tst_MimeMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Decodes a multipart fixture into a temporary folder and checks the decoded headers, the
    // attachment order, names, part indexes and exact bytes.
    void multipartMessageIsDecodedExactly()
    {
        QTemporaryDir dir;
        const ParsedMessage m = parseMessageToFolder(fixture(QStringLiteral("multipart.eml")), dir.path());
        QCOMPARE(m.from, QString::fromUtf8("Z\xc3\xa4hler B\xc3\xbcro <meter@example.com>"));
        QCOMPARE(m.subject, QString::fromUtf8("Z\xc3\xa4hlerstand report 12"));
        QVERIFY(m.isMime);
        QCOMPARE(m.attachments.size(), 2);

        const SavedAttachment &r01 = m.attachments.at(0);
        QCOMPARE(r01.originalName, QStringLiteral("ABC123.R01"));
        QCOMPARE(r01.fileName, QStringLiteral("ABC123.R01"));
        QCOMPARE(r01.savedPath, dir.filePath(QStringLiteral("ABC123.R01")));
        QCOMPARE(r01.partIndex, 2); // after the plain and HTML text of the alternative part
        QCOMPARE(contents(r01.savedPath), allBytes(4) + "END");

        const SavedAttachment &r00 = m.attachments.at(1);
        QCOMPARE(r00.fileName, QStringLiteral("ABC123.R00"));
        QCOMPARE(r00.partIndex, 3);
        // Compared as raw bytes, so any character-set conversion of the decoded text would fail
        // here.
        QCOMPARE(contents(r00.savedPath),
                 QByteArray("Device=Copier 1\nLocation: Gr\xfcnwald, floor 2, a long line that is broken here and "
                            "continues\nSerial: ABC123"));
    }

    void encodedNamesAreDecoded()
    {
        QTemporaryDir dir;
        const ParsedMessage m = parseMessageToFolder(fixture(QStringLiteral("rfc2231.eml")), dir.path());
        QStringList names;
        for (const SavedAttachment &a : m.attachments) {
            names << a.fileName;
            // These names need no sanitizing once decoded, so the saved name equals the name the
            // message gives.
            QCOMPARE(a.fileName, a.originalName);
        }
        QCOMPARE(names,
                 (QStringList{QString::fromUtf8("Ger\xc3\xa4t3.R00"), QString::fromUtf8("Z\xc3\xa4hler long name.R01"),
                              QString::fromUtf8("M\xc3\xbcller.R04")}));
        QCOMPARE(contents(m.attachments.at(0).savedPath), QByteArray("Ger\xc3\xa4t 3"));
        QCOMPARE(contents(m.attachments.at(1).savedPath), QByteArray("R01 data"));
        QCOMPARE(contents(m.attachments.at(2).savedPath), QByteArray("R04 data"));
    }

    // Saves a fixture with hostile attachment names into a nested folder and checks that every
    // file lands directly in that folder.
    void hostileNamesStayInTheFolder()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("a/b/Temporary")));
        const QString folder = root.filePath(QStringLiteral("a/b/Temporary"));
        const ParsedMessage m = parseMessageToFolder(fixture(QStringLiteral("hostile.eml")), folder);

        QStringList names;
        for (const SavedAttachment &a : m.attachments) {
            names << a.fileName;
            // The saved file's directory must be the target folder itself, never a subfolder or a
            // parent.
            QCOMPARE(QFileInfo(a.savedPath).absolutePath(), QFileInfo(folder).absoluteFilePath());
        }
        // Nine attachments in message order; the first and the last both come out as x.R01.
        QCOMPARE(names,
                 (QStringList{QStringLiteral("x.R01"), QStringLiteral("evil.R01"), QStringLiteral("_CON.R01"),
                              QStringLiteral("_hidden.R01"), QStringLiteral("passwd"), QStringLiteral("a_b__c_.R06"),
                              QStringLiteral("_"), QStringLiteral("bell_line_break.R07"), QStringLiteral("x.R01")}));
        QCOMPARE(m.attachments.at(0).originalName, QStringLiteral("../../x.R01"));
        // A later attachment of the same name replaces the earlier file.
        QCOMPARE(contents(m.attachments.at(0).savedPath), QByteArray("second x"));
        QCOMPARE(contents(m.attachments.at(1).savedPath), QByteArray("evil"));

        // Nothing was written anywhere but the folder.
        QCOMPARE(QDir(root.filePath(QStringLiteral("a/b")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("Temporary")});
        // Nine attachments, but the two named x.R01 share one file, so the folder holds eight
        // entries.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 8);
    }

    // A symbolic link already sits at the attachment's name and points outside the folder. The
    // parse must put a regular file in its place and leave the link's target untouched.
    void aLinkInTheWayIsReplacedNotFollowed()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Temporary")));
        const QString outside = root.filePath(QStringLiteral("precious.txt"));
        QFile precious(outside);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.write("keep me");
        precious.close();
        const QString link = root.filePath(QStringLiteral("Temporary/ONLY.R01"));
        QVERIFY(QFile::link(outside, link));

        const ParsedMessage m = parseMessageToFolder(fixture(QStringLiteral("singlepart.eml")),
                                                     root.filePath(QStringLiteral("Temporary")));
        QCOMPARE(m.attachments.size(), 1);
        QVERIFY(!QFileInfo(link).isSymLink());
        // The link's path now holds the attachment's own 256 bytes.
        QCOMPARE(contents(link), allBytes(1));
        QCOMPARE(contents(outside), QByteArray("keep me"));
    }

    void aMessageThatIsOnlyAnAttachmentIsItsFirstPart()
    {
        QTemporaryDir dir;
        const ParsedMessage m = parseMessageToFolder(fixture(QStringLiteral("singlepart.eml")), dir.path());
        QCOMPARE(m.attachments.size(), 1);
        // With no multipart body the message itself is the attachment, at part index 0.
        QCOMPARE(m.attachments.at(0).partIndex, 0);
        QCOMPARE(m.subject, QStringLiteral("only an attachment"));
    }

    void messageWithoutMimeVersionHasNoAttachments()
    {
        QTemporaryDir dir;
        const ParsedMessage m = parseMessageToFolder(fixture(QStringLiteral("nonmime.eml")), dir.path());
        QVERIFY(!m.isMime);
        QCOMPARE(m.from, QStringLiteral("Plain Sender <plain@example.com>"));
        QCOMPARE(m.subject, QStringLiteral("no MIME here"));
        QVERIFY(m.attachments.isEmpty());
        // A non-MIME message writes nothing at all into the folder.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void unwritableFolderIsAnError()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("does-not-exist"));
        QVERIFY_THROWS_EXCEPTION(MimeError, parseMessageToFolder(fixture(QStringLiteral("multipart.eml")), missing));
        // An empty folder path is rejected with MimeError just like a folder that does not exist.
        QVERIFY_THROWS_EXCEPTION(MimeError, parseMessageToFolder(fixture(QStringLiteral("multipart.eml")), QString()));
    }

    // Only MimeError may escape, first for an encoded filename parameter holding a lone percent
    // sign over binary junk, then for an empty message. A crash or any other exception fails the
    // test.
    void garbageDoesNotCrash()
    {
        QTemporaryDir dir;
        QByteArray junk = allBytes(8);
        junk.prepend(
            "Content-Type: multipart/mixed; boundary=\"x\"\r\nMIME-Version: 1.0\r\n\r\n--x\r\nContent-Disposition: attachment; filename*0*=''%\r\n\r\n");
        try {
            parseMessageToFolder(junk, dir.path());
        } catch (const MimeError &) {
        }
        try {
            parseMessageToFolder(QByteArray(), dir.path());
        } catch (const MimeError &) {
        }
    }
};

QTEST_GUILESS_MAIN(tst_MimeMessage)
#include "tst_mimemessage.moc"
