// The text scrambler: through the library's exports (round trips, bad input, result blocks) and
// through its internal routine with scripted filler draws (pinned scrambled forms).
#include "vtl_utility/FillerSource.h"
#include "vtl_utility/Scrambler.h"
#include "vtl_utility/vtl_utility.h"

#include <QTest>

#include <cstdlib>

#include <ctime>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Hands out the given draws in a cycle.
class ScriptedFiller : public vtl::FillerSource
{
public:
    // Draws are handed out in order and then start again from the first, so a short list serves
    // any number of calls.
    explicit ScriptedFiller(QList<unsigned> draws)
        : m_draws(std::move(draws))
    {
    }
    unsigned draw() override { return m_draws.at(m_next++ % m_draws.size()); }

private:
    QList<unsigned> m_draws;
    qsizetype m_next = 0;
};

// Runs the internal routine with the scripted draws into a stack block and copies the text up to
// its first NUL.
QByteArray scrambledWith(const QByteArray &plain, const QList<unsigned> &draws)
{
    char block[vtl::kResultBlockSize];
    ScriptedFiller filler(draws);
    vtl::scrambleInto(plain.constData(), block, filler);
    return QByteArray(block);
}

// Copies an export's result the way callers do, checking that there was one.
QByteArray taken(const char *block)
{
    // A null block aborts the whole test run rather than failing one row.
    if (!block)
        qFatal("no result block");
    return QByteArray(block);
}

QByteArray allBytesFrom(int first, int last)
{
    QByteArray bytes;
    for (int b = first; b <= last; ++b)
        bytes += char(b);
    return bytes;
}

// Codes 33 to 126: printable ASCII without the blank.
bool allPrintableNonBlank(const QByteArray &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 33 && c <= 126; });
}

#ifdef Q_OS_UNIX
// Memory whose end is followed by an unreadable page, so that reading one byte past the text
// placed at its end crashes the test.
class GuardedText
{
public:
    // Maps two pages, makes the second unreadable, and copies the text with its NUL so that the
    // NUL is the last readable byte; any read past it faults.
    explicit GuardedText(const QByteArray &text)
    {
        m_page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        m_memory = static_cast<char *>(
            mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (m_memory == MAP_FAILED)
            qFatal("mmap failed");
        mprotect(m_memory + m_page, m_page, PROT_NONE);
        // With 4096-byte pages and the text "4Q4", the text starts at offset 4092 and its NUL sits
        // at 4095, the last byte of the readable page.
        m_text = m_memory + m_page - (text.size() + 1);
        memcpy(m_text, text.constData(), text.size() + 1);
    }
    ~GuardedText() { munmap(m_memory, 2 * m_page); }
    const char *text() const { return m_text; }

private:
    std::size_t m_page = 0;
    char *m_memory = nullptr;
    char *m_text = nullptr;
};
#endif

} // namespace

class tst_Scrambler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows range from the empty text to 49 characters, the longest the exports accept
    // (badInputToEncrypt shows that 50 gives nothing).
    void roundTripThroughTheExports_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one character") << QByteArray("A");
        QTest::newRow("password") << QByteArray("ADMIN2024");
        QTest::newRow("longest, 49") << QByteArray(49, 'Z');
        const QByteArray printable = allBytesFrom(32, 126);
        QTest::newRow("printable 32-80") << printable.left(49);
        QTest::newRow("printable 81-126") << printable.mid(49);
        const QByteArray bytes = allBytesFrom(1, 255);
        // Covers every byte from 1 to 255 in slices of 49: five full slices and a last one of 10
        // (246-255). Byte 0 is left out because it would end the C string.
        for (qsizetype at = 0; at < bytes.size(); at += 49) {
            const QByteArray part = bytes.mid(at, 49);
            QTest::addRow("bytes %d-%d", uchar(part.front()), uchar(part.back())) << part;
        }
    }
    void roundTripThroughTheExports()
    {
        QFETCH(QByteArray, plain);
        const QByteArray scrambled = taken(Encrypt(plain.constData()));
        // Each plain byte becomes two printable non-blank characters, so the form is exactly twice
        // as long.
        QCOMPARE(scrambled.size(), 2 * plain.size());
        QVERIFY2(allPrintableNonBlank(scrambled), scrambled.constData());
        QCOMPARE(taken(Decrypt(scrambled.constData())), plain);
    }

    // The bit layout is part of the stored form: a value written by one build must read back in
    // the next. Draws are scripted so that the forms do not depend on the C library's generator.
    void pinnedScrambledForms_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QList<unsigned>>("draws");
        QTest::addColumn<QByteArray>("scrambled");
        QTest::newRow("worked example") << QByteArray("A") << QList<unsigned>{3, 5} << QByteArray("4Q");
        QTest::newRow("unusable draws are redrawn")
            << QByteArray("Admin1") << QList<unsigned>{0, 1, 2, 3, 4, 5, 6, 7} << QByteArray("$1FTf}&9F^cq");
        QTest::newRow("DEL and blank are redrawn")
            << QByteArray("\xFF\x80\x7F\x01\x20") << QList<unsigned>{7, 2, 6} << QByteArray("/ox`w/`q\"`");
        // Matches the worked example because 0x7FFFFFF3 and 0x15 agree with 3 and 5 in their low
        // four bits.
        QTest::newRow("high draw bits are ignored")
            << QByteArray("A") << QList<unsigned>{0x7FFFFFF3, 0x15} << QByteArray("4Q");
        // A single draw of 0 repeats forever; the routine must still finish with a form that
        // Decrypt reads back as the plain text.
        QTest::newRow("generator stuck on an unusable value")
            << QByteArray("PASSWORD") << QList<unsigned>{0} << QByteArray("50415353574?5244");
    }
    void pinnedScrambledForms()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QList<unsigned>, draws);
        QFETCH(QByteArray, scrambled);
        QCOMPARE(scrambledWith(plain, draws), scrambled);
        QCOMPARE(taken(Decrypt(scrambled.constData())), plain);
    }

    // The library draws from a generator of its own: the loading program's rand() sequence stays
    // as it was, and one seed gives one form on every platform.
    void generatorIsPrivateAndTheSameEverywhere()
    {
        // Seeds the C library's generator and records its first two values, then reseeds. If
        // Encrypt called rand(), the value drawn after it would not be the recorded second one.
        std::srand(42);
        const int first = std::rand();
        const int second = std::rand();
        std::srand(42);
        QCOMPARE(std::rand(), first);
        taken(Encrypt("SECRET7"));
        QCOMPARE(std::rand(), second);

        // Fixed seeds pin exact forms that must come out the same on every platform.
        QCOMPARE(taken(vtl::scrambleToNewBlock("SECRET7", 1700000000u)), QByteArray("e3tETcU2DUUtcg"));
        QCOMPARE(taken(vtl::scrambleToNewBlock("Admin1", 0)), QByteArray("dqfTv]VY&NSA"));
    }

    void fillerBitsDoNotMatterWhenUnscrambling()
    {
        // "A" with every filler value that keeps the pair printable, and with bit 7 set.
        for (const char *form : {"$!", "4Q", "DA", "Ta", "dq", "t1", "\xB4\xD1"})
            QCOMPARE(taken(Decrypt(form)), QByteArray("A"));
    }

    // The test expects Encrypt to seed from the current second: two calls within one second give
    // one form, equal to scrambleToNewBlock seeded with that second.
    void sameSecondGivesTheSameForm()
    {
        // Retried when the clock ticks over between the calls.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const std::time_t before = std::time(nullptr);
            const QByteArray first = taken(Encrypt("SECRET7"));
            const QByteArray second = taken(Encrypt("SECRET7"));
            const QByteArray seeded = taken(vtl::scrambleToNewBlock("SECRET7", unsigned(before)));
            // If the second changed during the calls, the forms may rightly differ, so the attempt
            // is discarded and tried again.
            if (std::time(nullptr) != before)
                continue;
            QCOMPARE(second, first);
            QCOMPARE(seeded, first);
            return;
        }
        QFAIL("the clock never stood still for two calls");
    }

    void otherSecondsUsuallyGiveOtherForms()
    {
        QSet<QByteArray> forms;
        // Ten consecutive seeds must all decode back to the plain text and give at least two
        // different forms; some neighbouring seeds may still share a form.
        for (unsigned second = 1700000000; second < 1700000010; ++second) {
            const QByteArray form = taken(vtl::scrambleToNewBlock("SECRET7", second));
            QCOMPARE(taken(Decrypt(form.constData())), QByteArray("SECRET7"));
            forms.insert(form);
        }
        QVERIFY(forms.size() > 1);
    }

    void badInputToEncrypt_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<int>("expectedLength");
        // 49 characters give 98, twice the length; 50 or more give an empty block, not a null
        // pointer, since taken() would abort on null.
        QTest::newRow("49 characters") << QByteArray(49, 'x') << 98;
        QTest::newRow("50 characters") << QByteArray(50, 'x') << 0;
        QTest::newRow("1000 characters") << QByteArray(1000, 'x') << 0;
    }
    void badInputToEncrypt()
    {
        QFETCH(QByteArray, plain);
        QFETCH(int, expectedLength);
        QCOMPARE(taken(Encrypt(plain.constData())).size(), expectedLength);
    }

    void badInputToDecrypt_data()
    {
        QTest::addColumn<QByteArray>("scrambled");
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("empty") << QByteArray("") << QByteArray();
        QTest::newRow("odd, one character") << QByteArray("4") << QByteArray();
        QTest::newRow("odd, three characters") << QByteArray("4Q4") << QByteArray();
        // 99 pairs, 198 characters, is the longest form Decrypt accepts; 199 or 200 characters
        // give the empty text, as do odd lengths.
        QTest::newRow("longest, 198") << QByteArray("4Q").repeated(99) << QByteArray(99, 'A');
        QTest::newRow("too long, 199") << QByteArray("4Q").repeated(99) + '4' << QByteArray();
        QTest::newRow("too long, 200") << QByteArray("4Q").repeated(100) << QByteArray();
        // Decrypt does not require printable input: pairs of control bytes still decode.
        QTest::newRow("unprintable characters decode") << QByteArray("\x04\x01\x06\x04") << QByteArray("Ad");
        // "00" decodes to byte 0, which ends the C string, so only the first pair survives in the
        // copy.
        QTest::newRow("a pair decoding to 0 ends the text") << QByteArray("4Q004Q") << QByteArray("A");
    }
    void badInputToDecrypt()
    {
        QFETCH(QByteArray, scrambled);
        QFETCH(QByteArray, plain);
        QCOMPARE(taken(Decrypt(scrambled.constData())), plain);
    }

    void missingTextsGiveTheEmptyText()
    {
        // A null input gives an empty block rather than a null pointer, since taken() would abort
        // otherwise.
        QCOMPARE(taken(Encrypt(nullptr)), QByteArray());
        QCOMPARE(taken(Decrypt(nullptr)), QByteArray());
    }

#ifdef Q_OS_UNIX
    void inputIsNeverReadPastItsEnd_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one character") << QByteArray("4");
        QTest::newRow("odd") << QByteArray("4Q4");
        QTest::newRow("49") << QByteArray(49, 'A');
        QTest::newRow("50") << QByteArray(50, 'A');
        QTest::newRow("199") << QByteArray(199, 'A');
    }
    // Each row puts the text right against the guard page, so an overread crashes the run instead
    // of passing unnoticed; the 50 and 199 rows check that even texts of rejected lengths are not
    // read past their NUL.
    void inputIsNeverReadPastItsEnd()
    {
        QFETCH(QByteArray, text);
        const GuardedText guarded(text);
        QVERIFY(Encrypt(guarded.text()));
        QVERIFY(Decrypt(guarded.text()));
    }
#endif

    void everyCallReturnsABlockOfItsOwn()
    {
        // Decrypt's result must not reuse Encrypt's block. first is read again after the second
        // call to show that its text was not overwritten.
        const char *first = Encrypt("FIRST");
        const QByteArray firstText(first);
        const char *second = Decrypt(first);
        QVERIFY(second != first);
        QCOMPARE(QByteArray(first), firstText);
        QCOMPARE(QByteArray(second), QByteArray("FIRST"));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_Scrambler)
#include "tst_scrambler.moc"
