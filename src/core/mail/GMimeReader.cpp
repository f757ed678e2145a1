/*
 * Parses a raw message held in memory with GMime and writes the decoded content of each part that
 * has a file name to a file whose path the caller's callback picks. It also collects the From and
 * Subject headers, whether a MIME-Version header is present, and the list of files written.
 * readMessage initialises GMime once, then builds the stream, parser and message, each released at
 * the end of scope by Ref. It walks the parts depth first through visit, which shares a Walk with
 * it. An exception raised inside visit is stored in the Walk and thrown again by readMessage once
 * g_mime_message_foreach has returned.
 */
#include "GMimeReader.h"

#include <gmime/gmime.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>

#ifndef O_NOFOLLOW
// Where the platform lacks one of these open flags it becomes 0, so the OR in writePart still
// compiles and simply leaves that flag out.
#define O_NOFOLLOW 0
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

namespace quelt::mail::gmime {

namespace {

void initialiseOnce()
{
    static std::once_flag once;
    // std::call_once runs g_mime_init a single time even when several threads call readMessage at
    // once.
    std::call_once(once, [] { g_mime_init(); });
}

// Holds a GObject reference for the scope.
template<typename T>
struct Ref
{
    T *p = nullptr;
    explicit Ref(T *object)
        : p(object)
    {
    }
    ~Ref()
    {
        // A failed constructor leaves p null (an unparsable message, for one), and such a Ref is
        // still destroyed without an unref.
        if (p)
            g_object_unref(p);
    }
    // Copying is forbidden so that one reference is never released twice.
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
};

std::string text(const char *value)
{
    return value ? std::string(value) : std::string();
}

struct Walk
{
    const std::function<std::string(const std::string &)> *pathFor = nullptr;
    Message *message = nullptr;
    int leafIndex = 0;
    // An exception thrown inside GMime's callback is kept here and thrown again after the walk:
    // it must not unwind through C code.
    std::exception_ptr failure;
};

void writePart(GMimePart *part, const std::string &path)
{
    // Decoded into memory first, then written with a plain write and close: flushing a GMime file
    // stream syncs it to disk, which files of the temporary folder do not need (the mailbox keeps
    // every message until the run has succeeded; the archive is synced once before messages are
    // deleted there).
    Ref<GMimeStream> buffer(g_mime_stream_mem_new());
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    // errno is cleared so that a value left over from an earlier call is not reported; EIO stands
    // in when GMime fails without setting it.
    errno = 0;
    if (content && g_mime_data_wrapper_write_to_stream(content, buffer.p) < 0)
        throw std::runtime_error("Cannot write the file \"" + path + "\": " + std::strerror(errno ? errno : EIO));
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(buffer.p));

    GError *error = nullptr;
    GMimeStream *out = g_mime_stream_fs_open(
        path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_BINARY | O_CLOEXEC, 0644, &error);
    if (!out) {
        const std::string why = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        throw std::runtime_error("Cannot create the file \"" + path + "\": " + why);
    }
    Ref<GMimeStream> stream(out);
    errno = 0;
    // A null or empty byte array skips the write but still closes the file, so an empty part gives
    // an empty file.
    const auto length = bytes ? std::size_t(bytes->len) : 0;
    const bool written = length == 0
        || g_mime_stream_write(out, reinterpret_cast<const char *>(bytes->data), length)
            == static_cast<ssize_t>(length);
    // Saved before the close, which may overwrite errno; the write's error is preferred in the
    // message, then the close's.
    const int writeErrno = errno;
    const bool closed = g_mime_stream_close(out) == 0;
    if (!written || !closed) {
        throw std::runtime_error("Cannot write the file \"" + path + "\": "
                                 + std::strerror(writeErrno  ? writeErrno
                                                     : errno ? errno
                                                             : EIO));
    }
}

void visit(GMimeObject * /*parent*/, GMimeObject *object, gpointer data)
{
    auto *walk = static_cast<Walk *>(data);
    // After a failure the remaining parts are skipped; multiparts are only containers and take no
    // index.
    if (walk->failure || GMIME_IS_MULTIPART(object))
        return;
    // Every non-multipart object counts, even one without a file name, so a text body followed by
    // one attachment gives the attachment index 1.
    const int index = walk->leafIndex++;
    if (!GMIME_IS_PART(object))
        return;
    GMimePart *part = GMIME_PART(object);
    const char *fileName = g_mime_part_get_filename(part);
    if (!fileName || !*fileName)
        return;
    // Everything is caught here so that no exception crosses GMime's C callback.
    try {
        Attachment a;
        a.name = fileName;
        a.partIndex = index;
        a.path = (*walk->pathFor)(a.name);
        writePart(part, a.path);
        // Recorded only after its file was written in full.
        walk->message->attachments.push_back(std::move(a));
    } catch (...) {
        walk->failure = std::current_exception();
    }
}

} // namespace

Message readMessage(const char *data, std::size_t size,
                    const std::function<std::string(const std::string &name)> &pathFor)
{
    initialiseOnce();
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data, size));
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
    Ref<GMimeMessage> message(g_mime_parser_construct_message(parser.p, nullptr));
    if (!message.p)
        throw std::runtime_error("The message could not be parsed.");

    Message result;
    result.from = text(g_mime_object_get_header(GMIME_OBJECT(message.p), "From"));
    result.subject = text(g_mime_message_get_subject(message.p));
    // Only the header's presence is kept, not its value.
    result.hasMimeVersion = g_mime_object_get_header(GMIME_OBJECT(message.p), "MIME-Version") != nullptr;

    Walk walk;
    // The callback is held by address; it outlives the walk because readMessage's parameter stays
    // alive until it returns.
    walk.pathFor = &pathFor;
    walk.message = &result;
    g_mime_message_foreach(message.p, visit, &walk);
    if (walk.failure)
        std::rethrow_exception(walk.failure);
    return result;
}

} // namespace quelt::mail::gmime
