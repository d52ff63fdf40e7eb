/*
 * Implements byte streams over memory and POSIX file descriptors, the binary and text readers and
 * writers on top of them, and helpers for folders, paths and the environment. Readers and writers
 * hold a Stream and call its native methods, which dispatch to the override of the actual class. A
 * binary value is first laid out as bytes in a managed array and then handed to the stream;
 * reading runs the other way and loops, as a stream may deliver less than asked. Closing a reader
 * or writer closes its stream. System errors become managed exceptions.
 */
#include "Platform/Vantor/CoreLibrary/IO.h"

#include "Platform/Vantor/VantorException.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Utilities/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor
{
namespace
{
// Bytes a string is read in at a time: a stored length reserves no more than this ahead of the bytes.
constexpr int32_t kStringChunk = 128;
// The binary writer's and reader's scratch for one value.
constexpr int32_t kScratchSize = 16;

// The extra byte is room for the terminator that StringToUtf8 writes; it is cut off again so that
// size() is the path's length in bytes.
std::string PathUtf8(const ManagedString* path)
{
    std::string text(StringUtf8Length(path) + 1, '\0');
    StringToUtf8(path, text.data(), text.size());
    text.resize(text.size() - 1);
    return text;
}

// The name goes into the message, so callers pass the managed parameter name, which can differ
// from the C++ one: the byte constructor of MemoryStream reports its bytes argument as "buffer".
[[noreturn]] void RaiseNullArgument(const char* name)
{
    RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: %s", name);
}

// Shared by both stream kinds: a MemoryStream is closed when _open is false, a FileStream when _fd
// is negative.
[[noreturn]] void RaiseClosed()
{
    RaiseByClass(ClassOf<ObjectDisposedException>(), "Cannot access a closed Stream.");
}

[[noreturn]] void RaiseEndOfStream()
{
    RaiseByClass(ClassOf<EndOfStreamException>(), "Unable to read beyond the end of the stream.");
}

[[noreturn]] void RaiseNotSupported()
{
    RaiseByClass(ClassOf<NotSupportedException>(), "Specified method is not supported.");
}

// The system's answer to a file operation on `path` as the platform's exception.
[[noreturn]] void RaiseForErrno(int error, const std::string& path)
{
    // The raising calls do not return, so the cases need no break.
    switch (error)
    {
    // Taken as a missing file. Callers that have found out that a folder is missing pass ENOTDIR
    // instead.
    case ENOENT:
        RaiseByClass(ClassOf<FileNotFoundException>(), "Could not find file \"%s\"", path.c_str());
    case ENOTDIR:
        RaiseByClass(ClassOf<DirectoryNotFoundException>(), "Could not find a part of the path \"%s\".",
                     path.c_str());
    // A read-only file system and a directory opened for writing are reported as denied access,
    // like missing permissions.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        RaiseByClass(ClassOf<UnauthorizedAccessException>(), "Access to the path \"%s\" is denied.",
                     path.c_str());
    default:
        RaiseByClass(ClassOf<IOException>(), "%s: \"%s\"", std::strerror(error), path.c_str());
    }
}

// Shared by the Read and Write of both streams. The null test must come first because the last
// test asks the buffer for its size.
void CheckRange(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    if (!buffer)
        RaiseNullArgument("buffer");
    if (offset < 0 || count < 0)
        RaiseArgumentOutOfRangeException("Non-negative number required.");
    // Added in 64 bits so that a large offset and count cannot wrap into a small sum. An offset
    // equal to the size passes when count is 0.
    if (static_cast<int64_t>(offset) + count > buffer->Count())
        RaiseArgumentException("Offset and length were out of bounds for the array or count is greater than "
                               "the number of elements from index to the end of the source collection.");
}

// Stream: the base answers as a stream that can do nothing.
int32_t Stream_Read(Stream*, ArrayOf<uint8_t>*, int32_t, int32_t, const Method*)
{
    RaiseNotSupported();
}
void Stream_Write(Stream*, ArrayOf<uint8_t>*, int32_t, int32_t, const Method*)
{
    RaiseNotSupported();
}
void Stream_Flush(Stream*, const Method*) {}
void Stream_Close(Stream*, const Method*) {}
bool Stream_get_CanSeek(Stream*, const Method*)
{
    return false;
}
int64_t Stream_get_Length(Stream*, const Method*)
{
    RaiseNotSupported();
}
int64_t Stream_get_Position(Stream*, const Method*)
{
    RaiseNotSupported();
}
// Goes through the virtual Close, so a derived stream overrides Close alone and gets the matching
// Dispose.
void Stream_Dispose(Stream* self, const Method*)
{
    Ref<Stream>(self)->Close();
}

// MemoryStream
void MemoryStream_ctor(MemoryStream* self, const Method*)
{
    // No buffer is made here; it stays null until the first write that needs room, and the other
    // methods allow for that.
    Ref<MemoryStream> stream(self);
    stream->_writable = true;
    stream->_open = true;
}
void MemoryStream_ctorBytes(MemoryStream* self, ArrayOf<uint8_t>* bytes, const Method*)
{
    Ref<MemoryStream> stream(self);
    if (!bytes)
        RaiseNullArgument("buffer");
    // The stream uses the caller's array itself, so later changes to the array show up in what is
    // read. _writable is left alone here, and Write refuses a stream where it is false.
    stream->_buffer = bytes;
    stream->_length = bytes->Count();
    stream->_open = true;
}
int32_t MemoryStream_Read(MemoryStream* self, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count,
                          const Method*)
{
    Ref<MemoryStream> stream(self);
    if (!stream->_open)
        RaiseClosed();
    CheckRange(buffer, offset, count);
    // With length 10, position 8 and count 5, two bytes are left, so 2 is returned and the
    // position becomes 10; the next call returns 0.
    const int32_t left = stream->_length - stream->_position;
    const int32_t n = left < count ? left : count;
    // Leaves before the copy, which also keeps a stream that was never written to from using its
    // null buffer.
    if (n <= 0)
        return 0;
    std::memcpy(buffer->Elements() + offset, stream->_buffer->Elements() + stream->_position,
                static_cast<size_t>(n));
    stream->_position += n;
    return n;
}
void MemoryStream_Write(MemoryStream* self, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count,
                        const Method*)
{
    Ref<MemoryStream> stream(self);
    if (!stream->_open)
        RaiseClosed();
    CheckRange(buffer, offset, count);
    if (!stream->_writable)
        RaiseByClass(ClassOf<NotSupportedException>(), "Stream does not support writing.");
    // Computed in 64 bits so the limit below is tested on the true end. A write that is too long
    // raises before the stream has changed.
    const int64_t end = static_cast<int64_t>(stream->_position) + count;
    if (end > 0x7fffffc7)
        RaiseByClass(ClassOf<IOException>(), "Stream was too long.");
    const int32_t capacity = stream->_buffer ? stream->_buffer->Count() : 0;
    if (end > capacity)
    {
        // Doubling keeps many small writes from copying the content each time. From no buffer, 10
        // bytes give a capacity of 256; at 256, an end of 300 gives 512; at 300, an end of 1000
        // passes the doubled 600 and gives exactly 1000.
        int64_t grown = capacity < 256 ? 256 : static_cast<int64_t>(capacity) * 2;
        if (grown < end)
            grown = end;
        // Doubling may pass the limit even though end does not, so the capacity is cut back to it;
        // end still fits.
        if (grown > 0x7fffffc7)
            grown = 0x7fffffc7;
        ArrayOf<uint8_t>* bigger = ArrayOf<uint8_t>::New(static_cast<int32_t>(grown));
        // A nonzero length means there is an old buffer to copy from; only the bytes in use are
        // moved, not the whole capacity.
        if (stream->_length)
            std::memcpy(bigger->Elements(), stream->_buffer->Elements(), static_cast<size_t>(stream->_length));
        stream->_buffer = bigger;
    }
    // An empty write to a new stream gets here with no buffer at all, so the copy must be skipped.
    if (count)
        std::memcpy(stream->_buffer->Elements() + stream->_position, buffer->Elements() + offset,
                    static_cast<size_t>(count));
    stream->_position = static_cast<int32_t>(end);
    // Reads stop at the length and writes pull it along, so the position never lies beyond it.
    if (stream->_position > stream->_length)
        stream->_length = stream->_position;
}
// Only the flag changes; the buffer stays, so ToArray still gives the content after closing.
void MemoryStream_Close(MemoryStream* self, const Method*)
{
    Ref<MemoryStream>(self)->_open = false;
}
// Answers false for a closed stream, where the length and position raise.
bool MemoryStream_get_CanSeek(MemoryStream* self, const Method*)
{
    return Ref<MemoryStream>(self)->_open;
}
int64_t MemoryStream_get_Length(MemoryStream* self, const Method*)
{
    Ref<MemoryStream> stream(self);
    if (!stream->_open)
        RaiseClosed();
    return stream->_length;
}
int64_t MemoryStream_get_Position(MemoryStream* self, const Method*)
{
    Ref<MemoryStream> stream(self);
    if (!stream->_open)
        RaiseClosed();
    return stream->_position;
}
Ref<ArrayOf<uint8_t>> MemoryStream_ToArray(MemoryStream* self, const Method*)
{
    return Ref<MemoryStream>(self)->ToArray();
}

// FileStream
void FileStream_ctor(FileStream* self, ManagedString* path, FileMode mode, FileAccess access, const Method*)
{
    Ref<FileStream> stream(self);
    // Must come before anything that can raise: 0 is a valid descriptor, and a half-built stream
    // that still held it would close that one in Close or Finalize.
    stream->_fd = -1;
    if (!path)
        RaiseNullArgument("path");
    if (path->length == 0)
        RaiseArgumentException("Empty path name is not legal.");
    const std::string name = PathUtf8(path);
    // Anything but plain Read or plain Write opens the file for both.
    int flags = access == FileAccess::Read ? O_RDONLY : access == FileAccess::Write ? O_WRONLY : O_RDWR;
    switch (mode)
    {
    // O_EXCL makes open fail if the file exists, which ends as an IOException through the default
    // case of RaiseForErrno.
    case FileMode::CreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case FileMode::Create:
        flags |= O_CREAT | O_TRUNC;
        break;
    case FileMode::OpenOrCreate:
        flags |= O_CREAT;
        break;
    // Unlike Create, this adds no O_CREAT, so the file must already exist.
    case FileMode::Truncate:
        flags |= O_TRUNC;
        break;
    case FileMode::Append:
        flags |= O_CREAT | O_APPEND;
        break;
    case FileMode::Open:
        break;
    default:
        RaiseArgumentOutOfRangeException("Enum value was out of legal range.\nParameter name: mode");
    }
    // O_CLOEXEC keeps the descriptor from programs started with exec. The mode 0644 counts only
    // when the file is created, and the process umask is taken off it.
    const int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        // Saved at once because the stat below can overwrite errno.
        const int error = errno;
        // A missing folder on the way is not a missing file.
        if (error == ENOENT && (flags & O_CREAT) == 0)
        {
            const size_t slash = name.rfind('/');
            struct stat folder;
            // For "/data/a/b.txt" this looks at "/data/a": if that cannot be found the folder is
            // reported missing, otherwise the file. A name without a slash, or directly under the
            // root, has no folder to test.
            if (slash != std::string::npos && slash > 0 && ::stat(name.substr(0, slash).c_str(), &folder) != 0)
                RaiseForErrno(ENOTDIR, name);
        }
        // When the file was to be created, its own absence is no error, so ENOENT is taken to mean
        // the folder and passed on as ENOTDIR.
        RaiseForErrno(error == ENOENT && (flags & O_CREAT) ? ENOTDIR : error, name);
    }
    // Stored only after open succeeded; until then the stream counts as closed.
    stream->_fd = fd;
    stream->_canRead = access != FileAccess::Write;
    stream->_canWrite = access != FileAccess::Read;
}
int32_t FileStream_Read(FileStream* self, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, const Method*)
{
    Ref<FileStream> stream(self);
    if (stream->_fd < 0)
        RaiseClosed();
    CheckRange(buffer, offset, count);
    if (!stream->_canRead)
        RaiseByClass(ClassOf<NotSupportedException>(), "Stream does not support reading.");
    // Repeats only when a signal interrupted the call. A short read is returned as it is and 0
    // means the end of the file, so callers that need a fixed amount have to loop.
    for (;;)
    {
        const ssize_t n = ::read(stream->_fd, buffer->Elements() + offset, static_cast<size_t>(count));
        if (n >= 0)
            return static_cast<int32_t>(n);
        if (errno != EINTR)
            RaiseByClass(ClassOf<IOException>(), "%s", std::strerror(errno));
    }
}
void FileStream_Write(FileStream* self, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, const Method*)
{
    Ref<FileStream> stream(self);
    if (stream->_fd < 0)
        RaiseClosed();
    CheckRange(buffer, offset, count);
    if (!stream->_canWrite)
        RaiseByClass(ClassOf<NotSupportedException>(), "Stream does not support writing.");
    const uint8_t* p = buffer->Elements() + offset;
    size_t left = static_cast<size_t>(count);
    // The system may take fewer bytes than offered, so the loop goes on with the rest; on return
    // all of them have been handed over.
    while (left > 0)
    {
        const ssize_t n = ::write(stream->_fd, p, left);
        if (n < 0)
        {
            // An interrupted call that fails has written nothing, so it is repeated with the same
            // pointer and count.
            if (errno == EINTR)
                continue;
            RaiseByClass(ClassOf<IOException>(), "%s", std::strerror(errno));
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}
void FileStream_Close(FileStream* self, const Method*)
{
    Ref<FileStream> stream(self);
    if (stream->_fd >= 0)
    {
        ::close(stream->_fd);
        // Makes a second Close do nothing. Without it the same number would be closed again, by
        // which time the system may have given it to another file.
        stream->_fd = -1;
    }
}
// Releases the descriptor of a stream that nobody closed; after an explicit Close it finds -1 and
// does nothing.
void FileStream_Finalize(FileStream* self, const Method*)
{
    FileStream_Close(self, nullptr);
}
bool FileStream_get_CanSeek(FileStream* self, const Method*)
{
    Ref<FileStream> stream(self);
    // Moving by 0 from the current place changes nothing but fails on pipes and the like, so it
    // serves as the test.
    return stream->_fd >= 0 && ::lseek(stream->_fd, 0, SEEK_CUR) >= 0;
}
int64_t FileStream_get_Length(FileStream* self, const Method*)
{
    Ref<FileStream> stream(self);
    if (stream->_fd < 0)
        RaiseClosed();
    // Asked of the system each time and not cached, so growth of the file is seen.
    struct stat info;
    if (::fstat(stream->_fd, &info) != 0)
        RaiseByClass(ClassOf<IOException>(), "%s", std::strerror(errno));
    return static_cast<int64_t>(info.st_size);
}
int64_t FileStream_get_Position(FileStream* self, const Method*)
{
    Ref<FileStream> stream(self);
    if (stream->_fd < 0)
        RaiseClosed();
    const off_t position = ::lseek(stream->_fd, 0, SEEK_CUR);
    // A descriptor that cannot seek has no position, which is reported as an unsupported operation
    // and not as an I/O error.
    if (position < 0)
        RaiseNotSupported();
    return static_cast<int64_t>(position);
}

// The UTF-8 bytes of a text, with U+FFFD for an unpaired surrogate.
std::string Utf8Replacing(const ManagedString* text)
{
    std::string out;
    // One byte for each unit is exact for ASCII text; other text makes the string grow.
    out.reserve(static_cast<size_t>(text->length));
    const char16_t* units = text->Chars();
    for (int32_t i = 0; i < text->length; ++i)
    {
        uint32_t cp = units[i];
        // This range holds the surrogates: a first half below 0xdc00 needs a second half right
        // after it to form one character.
        if (cp >= 0xd800 && cp < 0xe000)
        {
            if (cp < 0xdc00 && i + 1 < text->length && units[i + 1] >= 0xdc00 && units[i + 1] < 0xe000)
            {
                // The units 0xd83d and 0xde00 give 0x10000 + 0xf400 + 0x200 = 0x1f600. The index
                // then steps over the second half, which would otherwise be taken as unpaired.
                cp = 0x10000 + ((cp - 0xd800) << 10) + (units[i + 1] - 0xdc00u);
                ++i;
            }
            else
            {
                cp = 0xfffd;
            }
        }
        // The size of the code point picks one to four bytes, with six bits in each byte after the
        // first: U+00E9 becomes c3 a9 and U+20AC becomes e2 82 ac.
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x800)
        {
            out += static_cast<char>(0xc0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
        else if (cp < 0x10000)
        {
            out += static_cast<char>(0xe0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
        else
        {
            out += static_cast<char>(0xf0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
    }
    return out;
}

// Streams take managed arrays, so the value is copied into the scratch first. count must not
// exceed kScratchSize; the largest value written this way has 8 bytes. The scratch is reused by
// the next value, so a stream must have consumed the bytes when Write returns.
void WriteBytes(BinaryWriter* writer, const void* data, int32_t count)
{
    Ref<BinaryWriter> w(writer);
    std::memcpy(w->_scratch->Elements(), data, static_cast<size_t>(count));
    w->_stream->Write(w->_scratch.ptr, 0, count);
}

// Fills the reader's scratch with exactly `count` bytes.
void ReadExactly(BinaryReader* reader, int32_t count)
{
    Ref<BinaryReader> r(reader);
    // Needed because one Read may return only part of the value. If the stream ends midway this
    // raises, and the bytes already taken are not put back. count must fit the reader's scratch.
    int32_t got = 0;
    while (got < count)
    {
        const int32_t n = r->_stream->Read(r->_scratch.ptr, got, count - got);
        if (n <= 0)
            RaiseEndOfStream();
        got += n;
    }
}

void BinaryWriter_ctor(BinaryWriter* self, Stream* output, const Method*)
{
    Ref<BinaryWriter> writer(self);
    if (!output)
        RaiseNullArgument("output");
    writer->_stream = output;
    writer->_scratch = ArrayOf<uint8_t>::New(kScratchSize);
}
// The managed Write overloads are bound to separately named functions, each passing its value to
// the native method of the matching type.
void BinaryWriter_WriteInt32(BinaryWriter* self, int32_t value, const Method*)
{
    Ref<BinaryWriter>(self)->WriteInt32(value);
}
void BinaryWriter_WriteSingle(BinaryWriter* self, float value, const Method*)
{
    Ref<BinaryWriter>(self)->WriteSingle(value);
}
void BinaryWriter_WriteDouble(BinaryWriter* self, double value, const Method*)
{
    Ref<BinaryWriter>(self)->WriteDouble(value);
}
void BinaryWriter_WriteBool(BinaryWriter* self, bool value, const Method*)
{
    Ref<BinaryWriter>(self)->WriteBool(value);
}
void BinaryWriter_WriteByte(BinaryWriter* self, uint8_t value, const Method*)
{
    Ref<BinaryWriter>(self)->WriteByte(value);
}
void BinaryWriter_WriteString(BinaryWriter* self, ManagedString* value, const Method*)
{
    Ref<BinaryWriter>(self)->WriteString(value);
}
void BinaryWriter_Write7BitEncodedInt(BinaryWriter* self, int32_t value, const Method*)
{
    Ref<BinaryWriter>(self)->Write7BitEncodedInt(value);
}
void BinaryWriter_Flush(BinaryWriter* self, const Method*)
{
    Ref<BinaryWriter>(self)->Flush();
}
void BinaryWriter_Close(BinaryWriter* self, const Method*)
{
    Ref<BinaryWriter>(self)->Close();
}

void BinaryReader_ctor(BinaryReader* self, Stream* input, const Method*)
{
    Ref<BinaryReader> reader(self);
    if (!input)
        RaiseNullArgument("input");
    reader->_stream = input;
    // Larger than the writer's scratch because ReadString also reads its chunks into it.
    reader->_scratch = ArrayOf<uint8_t>::New(kStringChunk);
}
uint8_t BinaryReader_ReadByte(BinaryReader* self, const Method*)
{
    return Ref<BinaryReader>(self)->ReadByte();
}
bool BinaryReader_ReadBoolean(BinaryReader* self, const Method*)
{
    return Ref<BinaryReader>(self)->ReadBool();
}
int32_t BinaryReader_ReadInt32(BinaryReader* self, const Method*)
{
    return Ref<BinaryReader>(self)->ReadInt32();
}
float BinaryReader_ReadSingle(BinaryReader* self, const Method*)
{
    return Ref<BinaryReader>(self)->ReadSingle();
}
double BinaryReader_ReadDouble(BinaryReader* self, const Method*)
{
    return Ref<BinaryReader>(self)->ReadDouble();
}
Ref<ManagedString> BinaryReader_ReadString(BinaryReader* self, const Method*)
{
    return Ref<BinaryReader>(self)->ReadString();
}
int32_t BinaryReader_Read7BitEncodedInt(BinaryReader* self, const Method*)
{
    return Ref<BinaryReader>(self)->Read7BitEncodedInt();
}
void BinaryReader_Close(BinaryReader* self, const Method*)
{
    Ref<BinaryReader>(self)->Close();
}

bool Directory_Exists(void*, ManagedString* path, const Method*)
{
    return Directory::Exists(path);
}
void Directory_CreateDirectory(void*, ManagedString* path, const Method*)
{
    Directory::CreateDirectory(path);
}
Ref<ManagedString> Path_GetDirectoryName(void*, ManagedString* path, const Method*)
{
    return Path::GetDirectoryName(path);
}
} // namespace

// The base function only names the virtual method to call; the override of the object's own class
// runs. The Stream methods below work the same way.
int32_t Stream::Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    return CallVirtual<int32_t>(MethodOf<&Stream_Read>(), this, buffer, offset, count);
}

void Stream::Write(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    CallVirtual<void>(MethodOf<&Stream_Write>(), this, buffer, offset, count);
}

void Stream::Flush()
{
    CallVirtual<void>(MethodOf<&Stream_Flush>(), this);
}

void Stream::Close()
{
    CallVirtual<void>(MethodOf<&Stream_Close>(), this);
}

bool Stream::CanSeek()
{
    return CallVirtual<bool>(MethodOf<&Stream_get_CanSeek>(), this);
}

int64_t Stream::GetLength()
{
    return CallVirtual<int64_t>(MethodOf<&Stream_get_Length>(), this);
}

int64_t Stream::GetPosition()
{
    return CallVirtual<int64_t>(MethodOf<&Stream_get_Position>(), this);
}

// Runs the same constructor function that managed code is bound to, so both ways of creating a
// stream set it up alike. The other New and Open functions here do the same.
MemoryStream* MemoryStream::New()
{
    MemoryStream* stream = vantor::New<MemoryStream>();
    MemoryStream_ctor(stream, nullptr);
    return stream;
}

MemoryStream* MemoryStream::FromBytes(ArrayOf<uint8_t>* bytes)
{
    MemoryStream* stream = vantor::New<MemoryStream>();
    MemoryStream_ctorBytes(stream, bytes, nullptr);
    return stream;
}

// Copies from the start up to the length, wherever the position is, and without the spare
// capacity. The null buffer of an empty stream is not touched.
ArrayOf<uint8_t>* MemoryStream::ToArray()
{
    ArrayOf<uint8_t>* copy = ArrayOf<uint8_t>::New(_length);
    if (_length)
        std::memcpy(copy->Elements(), _buffer->Elements(), static_cast<size_t>(_length));
    return copy;
}

FileStream* FileStream::Open(ManagedString* path, FileMode mode, FileAccess access)
{
    FileStream* stream = vantor::New<FileStream>();
    FileStream_ctor(stream, path, mode, access, nullptr);
    return stream;
}

BinaryWriter* BinaryWriter::New(Stream* output)
{
    BinaryWriter* writer = vantor::New<BinaryWriter>();
    BinaryWriter_ctor(writer, output, nullptr);
    return writer;
}

void BinaryWriter::WriteByte(uint8_t value)
{
    WriteBytes(this, &value, 1);
}

void BinaryWriter::WriteBool(bool value)
{
    WriteByte(value ? 1 : 0);
}

// Writes the lowest byte first whatever the machine's byte order, so 0x01020304 goes out as 04 03
// 02 01. ReadInt32 expects this order.
void BinaryWriter::WriteInt32(int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    WriteBytes(this, bytes, 4);
}

void BinaryWriter::WriteSingle(float value)
{
    uint32_t bits;
    // Copies the bit pattern instead of converting the number: 1.0f is 0x3f800000 and goes out as
    // 00 00 80 3f.
    std::memcpy(&bits, &value, 4);
    WriteInt32(static_cast<int32_t>(bits));
}

void BinaryWriter::WriteDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    uint8_t bytes[8];
    // Lowest byte first as in WriteInt32; 1.0 gives six zero bytes, then f0 and 3f.
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    WriteBytes(this, bytes, 8);
}

// Writes seven bits at a time, lowest first, with the top bit set on each byte that has another
// after it: 300 becomes ac 02. Small values take one byte, which suits string lengths.
void BinaryWriter::Write7BitEncodedInt(int32_t value)
{
    uint8_t bytes[5];
    int32_t n = 0;
    // Unsigned so that the shift brings in zeros and the loop ends for negative values too; those
    // take all five bytes, and -1 becomes ff ff ff ff 0f.
    uint32_t v = static_cast<uint32_t>(value);
    while (v >= 0x80)
    {
        bytes[n++] = static_cast<uint8_t>(v | 0x80);
        v >>= 7;
    }
    bytes[n++] = static_cast<uint8_t>(v);
    WriteBytes(this, bytes, n);
}

// Writes the length and then the text. The length counts UTF-8 bytes, not characters, so a single
// U+00E9 goes out as 02 c3 a9.
void BinaryWriter::WriteString(ManagedString* text)
{
    if (!text)
        RaiseNullArgument("value");
    const std::string bytes = Utf8Replacing(text);
    // Tested before the length is written, so a refused string leaves nothing in the stream.
    if (bytes.size() > 0x7fffffc7u)
        RaiseArgumentOutOfRangeException("The string is too long.");
    const int32_t count = static_cast<int32_t>(bytes.size());
    Write7BitEncodedInt(count);
    // An empty string is just its length byte 0.
    if (count == 0)
        return;
    // The scratch holds a single value only, so the text gets an array of its own.
    ArrayOf<uint8_t>* data = ArrayOf<uint8_t>::New(count);
    std::memcpy(data->Elements(), bytes.data(), bytes.size());
    Ref<Stream>(_stream)->Write(data, 0, count);
}

void BinaryWriter::Flush()
{
    Ref<Stream>(_stream)->Flush();
}

// Needs no flush first, as the writer passes each value on at once and holds none back.
void BinaryWriter::Close()
{
    if (_stream)
        _stream->Close();
}

BinaryReader* BinaryReader::New(Stream* input)
{
    BinaryReader* reader = vantor::New<BinaryReader>();
    BinaryReader_ctor(reader, input, nullptr);
    return reader;
}

uint8_t BinaryReader::ReadByte()
{
    ReadExactly(this, 1);
    return _scratch->Elements()[0];
}

// Any byte other than 0 counts as true, not only the 1 that WriteBool writes.
bool BinaryReader::ReadBool()
{
    return ReadByte() != 0;
}

int32_t BinaryReader::ReadInt32()
{
    ReadExactly(this, 4);
    const uint8_t* b = _scratch->Elements();
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

float BinaryReader::ReadSingle()
{
    const uint32_t bits = static_cast<uint32_t>(ReadInt32());
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

double BinaryReader::ReadDouble()
{
    ReadExactly(this, 8);
    uint64_t bits = 0;
    // Puts the bytes back in the order WriteDouble sent them, and the bits are then copied, not
    // converted, into the double.
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(_scratch->Elements()[i]) << (8 * i);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

// Reverses Write7BitEncodedInt: for ac 02 the first byte gives 44, the second gives 2 shifted by
// 7, which is 256, and together they make 300.
int32_t BinaryReader::Read7BitEncodedInt()
{
    uint32_t value = 0;
    // The shift takes the values 0, 7, 14, 21 and 28, so at most five bytes are read; a fifth byte
    // that still announces another one raises.
    for (int shift = 0; shift < 35; shift += 7)
    {
        const uint8_t b = ReadByte();
        value |= static_cast<uint32_t>(b & 0x7f) << shift;
        if ((b & 0x80) == 0)
            return static_cast<int32_t>(value);
    }
    RaiseFormatException("Too many bytes in what should have been a 7 bit encoded Int32.");
}

ManagedString* BinaryReader::ReadString()
{
    const int32_t length = Read7BitEncodedInt();
    // Five bytes can fill all 32 bits, so stored data can yield a negative length.
    if (length < 0)
        RaiseByClass(ClassOf<IOException>(), "Invalid string length %d", length);
    if (length == 0)
        return StringEmpty();
    std::string bytes;
    // A length of 300 is read as 128, 128 and 44 bytes when the stream delivers in full. The last
    // request is cut to what is missing, so the value after the string stays unread.
    while (static_cast<int32_t>(bytes.size()) < length)
    {
        const int32_t want = length - static_cast<int32_t>(bytes.size());
        const int32_t n = Ref<Stream>(_stream)->Read(_scratch.ptr, 0, want < kStringChunk ? want : kStringChunk);
        if (n <= 0)
            RaiseEndOfStream();
        bytes.append(reinterpret_cast<const char*>(_scratch->Elements()), static_cast<size_t>(n));
    }
    // Converted only when complete, because a chunk may end in the middle of a multi-byte
    // character.
    return StringNewWithLength(bytes.data(), bytes.size());
}

void BinaryReader::Close()
{
    if (_stream)
        _stream->Close();
}

bool Directory::Exists(ManagedString* path)
{
    if (StringLength(path) == 0)
        return false;
    struct stat info;
    // stat follows symbolic links, so a link to a folder counts as one. Any failure of stat, also
    // for lack of permission, answers false.
    return ::stat(PathUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Directory::CreateDirectory(ManagedString* path)
{
    if (!path)
        RaiseNullArgument("path");
    if (path->length == 0)
        RaiseArgumentException("Path is empty");
    const std::string name = PathUtf8(path);
    // Each folder on the way, from the top down.
    for (size_t end = 1; end <= name.size(); ++end)
    {
        // Goes on only at a slash or at the end of the name. For "/a/b" the prefixes are "/a" and
        // "/a/b"; starting at length 1 keeps the leading slash from giving an empty prefix.
        if (end < name.size() && name[end] != '/')
            continue;
        const std::string prefix = name.substr(0, end);
        struct stat info;
        // A folder that is already there is accepted, so creating an existing path is no error;
        // anything else in the way raises.
        if (::stat(prefix.c_str(), &info) == 0)
        {
            if (!S_ISDIR(info.st_mode))
                RaiseByClass(ClassOf<IOException>(), "Cannot create \"%s\" because a file with the same name "
                             "already exists.", name.c_str());
            continue;
        }
        // EEXIST is let through because someone else may have made the folder between the stat and
        // this call.
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
            RaiseForErrno(errno == ENOENT ? ENOTDIR : errno, name);
    }
}

// Gives "/a" for both "/a/b.txt" and "/a/", "/" for "/b.txt", the empty string for "b.txt" and
// null for "/". Works on the text only and does not look at the disk.
ManagedString* Path::GetDirectoryName(ManagedString* path)
{
    if (!path)
        return nullptr;
    if (path->length == 0)
        RaiseArgumentException("The path is not of a legal form.");
    int32_t slash = path->length - 1;
    while (slash >= 0 && path->Chars()[slash] != u'/')
        --slash;
    if (slash < 0)
        return StringEmpty();
    // Separators in a row count as one; the root has no folder above it.
    int32_t end = slash;
    while (end > 0 && path->Chars()[end - 1] == u'/')
        --end;
    // Only slashes stand before the name, so the folder is the root. A path that is the single
    // slash itself has no parent and gives null.
    if (end == 0)
        return slash == path->length - 1 && slash == 0 ? nullptr : StringNewUtf16(path->Chars(), 1);
    return StringNewUtf16(path->Chars(), end);
}

ManagedString* Path::Combine(ManagedString* first, ManagedString* second)
{
    if (!first)
        RaiseNullArgument("path1");
    if (!second)
        RaiseNullArgument("path2");
    // An absolute second path replaces the first one: "a" with "/b" gives "/b". In these short
    // cuts the argument itself is returned, not a copy.
    if (first->length == 0 || (second->length > 0 && second->Chars()[0] == u'/'))
        return second;
    if (second->length == 0)
        return first;
    // Adds a slash only where there is none, so "a" and "a/" joined with "b" both give "a/b".
    const bool separated = first->Chars()[first->length - 1] == u'/';
    std::u16string joined(first->Chars(), static_cast<size_t>(first->length));
    if (!separated)
        joined += u'/';
    joined.append(second->Chars(), static_cast<size_t>(second->length));
    return StringNewUtf16(joined.data(), static_cast<int32_t>(joined.size()));
}

namespace
{
void AppendCodePoint(std::u16string& out, uint32_t cp)
{
    // Values past the end of Unicode and surrogates cannot stand as characters of their own and
    // are replaced.
    if (cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000))
        cp = 0xfffd;
    if (cp >= 0x10000)
    {
        // Splits into two units: 0x1f600 leaves 0xf600, whose upper bits give 0xd83d and whose
        // lower ten bits give 0xde00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xd800 + (cp >> 10));
        out += static_cast<char16_t>(0xdc00 + (cp & 0x3ff));
    }
    else
        out += static_cast<char16_t>(cp);
}

// UTF-16 units of either byte order; a last odd byte becomes U+FFFD (the units are taken as they come:
// an unpaired surrogate stays in the text as it would in the file's own).
ManagedString* DecodeUtf16(const uint8_t* bytes, size_t count, bool bigEndian)
{
    std::u16string out;
    out.reserve(count / 2 + 1);
    size_t i = 0;
    // Written as i + 1 < count because count - 1 would wrap to a huge number when only the byte
    // order mark was present.
    for (; i + 1 < count; i += 2)
        out += static_cast<char16_t>(bigEndian ? (bytes[i] << 8 | bytes[i + 1])
                                               : (bytes[i + 1] << 8 | bytes[i]));
    if (i < count)
        out += u'\ufffd';
    return StringNewUtf16(out.data(), static_cast<int32_t>(out.size()));
}

ManagedString* DecodeUtf32(const uint8_t* bytes, size_t count, bool bigEndian)
{
    std::u16string out;
    out.reserve(count / 4 + 1);
    size_t i = 0;
    for (; i + 3 < count; i += 4)
    {
        const uint32_t cp = bigEndian ? (uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 |
                                         uint32_t(bytes[i + 2]) << 8 | bytes[i + 3])
                                      : (uint32_t(bytes[i + 3]) << 24 | uint32_t(bytes[i + 2]) << 16 |
                                         uint32_t(bytes[i + 1]) << 8 | bytes[i]);
        AppendCodePoint(out, cp);
    }
    // One to three bytes left over give a single replacement character.
    if (i < count)
        out += u'\ufffd';
    return StringNewUtf16(out.data(), static_cast<int32_t>(out.size()));
}

void StreamReader_ctor(StreamReader* self, ManagedString* path, bool detect, int32_t bufferSize,
                       const Method*)
{
    Ref<StreamReader> reader(self);
    // Checked first, so a bad size raises before a file is opened. The path is checked by the
    // FileStream constructor.
    if (bufferSize <= 0)
        RaiseArgumentOutOfRangeException("Positive number required.\nParameter name: bufferSize");
    reader->_stream = FileStream::Open(path, FileMode::Open, FileAccess::Read);
    reader->_buffer = ArrayOf<uint8_t>::New(bufferSize);
    reader->_detectEncoding = detect;
}
Ref<ManagedString> StreamReader_ReadToEnd(StreamReader* self, const Method*)
{
    return Ref<StreamReader>(self)->ReadToEnd();
}
void StreamReader_Close(StreamReader* self, const Method*)
{
    Ref<StreamReader>(self)->Close();
}

void StreamWriter_ctor(StreamWriter* self, ManagedString* path, const Method*)
{
    // Create empties a file that already exists, so the writer starts anew and does not append.
    Ref<StreamWriter>(self)->_stream = FileStream::Open(path, FileMode::Create, FileAccess::Write);
}
void StreamWriter_Write(StreamWriter* self, ManagedString* text, const Method*)
{
    Ref<StreamWriter>(self)->Write(text);
}
void StreamWriter_Flush(StreamWriter* self, const Method*)
{
    Ref<StreamWriter>(self)->Flush();
}
void StreamWriter_Close(StreamWriter* self, const Method*)
{
    Ref<StreamWriter>(self)->Close();
}

Ref<ManagedString> Path_Combine(void*, ManagedString* first, ManagedString* second, const Method*)
{
    return Path::Combine(first, second);
}
Ref<ManagedString> Environment_GetFolderPath(void*, SpecialFolder folder, const Method*)
{
    return Environment::GetFolderPath(folder);
}
int32_t Environment_get_TickCount(void*, const Method*)
{
    return Environment::get_TickCount();
}
Ref<ManagedString> Environment_GetEnvironmentVariable(void*, ManagedString* name, const Method*)
{
    return Environment::GetEnvironmentVariable(name);
}
Ref<ArrayOf<Ref<ManagedString>>> Environment_GetCommandLineArgs(void*, const Method*)
{
    return Environment::GetCommandLineArgs();
}
} // namespace

ManagedString* StreamReader::Decode(const uint8_t* bytes, size_t count, bool detect)
{
    if (detect)
    {
        // UTF-32 must be tested before UTF-16: its little-endian mark ff fe 00 00 begins with the
        // UTF-16 mark ff fe, which would match first and decode the file wrongly.
        if (count >= 4 && bytes[0] == 0xff && bytes[1] == 0xfe && bytes[2] == 0 && bytes[3] == 0)
            return DecodeUtf32(bytes + 4, count - 4, false);
        if (count >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xfe && bytes[3] == 0xff)
            return DecodeUtf32(bytes + 4, count - 4, true);
        if (count >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe)
            return DecodeUtf16(bytes + 2, count - 2, false);
        if (count >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff)
            return DecodeUtf16(bytes + 2, count - 2, true);
    }
    // The UTF-8 mark is removed even when detection is off, since the bytes are read as UTF-8 in
    // either case.
    if (count >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        count -= 3;
    }
    return StringNewWithLength(reinterpret_cast<const char*>(bytes), count);
}

StreamReader* StreamReader::New(ManagedString* path, bool detect, int32_t bufferSize)
{
    StreamReader* reader = vantor::New<StreamReader>();
    StreamReader_ctor(reader, path, detect, bufferSize, nullptr);
    return reader;
}

// Reads from where the stream stands up to its end, so a second call finds no bytes left.
ManagedString* StreamReader::ReadToEnd()
{
    Ref<Stream> stream = _stream;
    Ref<ArrayOf<uint8_t>> buffer = _buffer;
    std::string bytes;
    for (;;)
    {
        const int32_t n = stream->Read(buffer.Get(), 0, buffer->Count());
        if (n <= 0)
            break;
        bytes.append(reinterpret_cast<const char*>(buffer->Elements()), static_cast<size_t>(n));
    }
    // Decoding waits until everything is read, so a byte order mark or a character split between
    // two reads is still seen whole.
    return Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), _detectEncoding);
}

void StreamReader::Close()
{
    if (_stream)
        _stream->Close();
}

StreamWriter* StreamWriter::New(ManagedString* path)
{
    StreamWriter* writer = vantor::New<StreamWriter>();
    StreamWriter_ctor(writer, path, nullptr);
    return writer;
}

// Null and empty text write nothing. No byte order mark is written, and each call passes its bytes
// straight to the stream.
void StreamWriter::Write(ManagedString* text)
{
    if (!text || text->length == 0)
        return;
    const std::string bytes = Utf8Replacing(text);
    Ref<ArrayOf<uint8_t>> chunk = ArrayOf<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::memcpy(chunk->Elements(), bytes.data(), bytes.size());
    Ref<Stream>(_stream)->Write(chunk.Get(), 0, chunk->Count());
}

// FileStream has no Flush of its own, so this reaches the empty base method; Write has already
// given the bytes to the system.
void StreamWriter::Flush()
{
    Ref<Stream>(_stream)->Flush();
}

void StreamWriter::Close()
{
    if (_stream)
        _stream->Close();
}

ManagedString* Environment::GetEnvironmentVariable(ManagedString* name)
{
    if (name == nullptr)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: variable");
    // Sized with room for the terminator, which is dropped after the conversion.
    std::string key(StringUtf8Length(name) + 1, '\0');
    StringToUtf8(name, key.data(), key.size());
    key.pop_back();
    const char* value = std::getenv(key.c_str());
    // Null tells an unset variable apart from one that is set to an empty value.
    return value != nullptr ? StringNew(value) : nullptr;
}

ArrayOf<Ref<ManagedString>>* Environment::GetCommandLineArgs()
{
    int count = 0;
    const char* const* arguments = GetCommandLineArguments(&count);
    // Held in a Ref while the loop creates further managed strings.
    Ref<ArrayOf<Ref<ManagedString>>> out(ArrayOf<Ref<ManagedString>>::New(count));
    for (int i = 0; i < count; ++i)
        out->Elements()[i] = StringNew(arguments[i] != nullptr ? arguments[i] : "");
    return out.Get();
}

ManagedString* Environment::GetFolderPath(SpecialFolder folder)
{
    // Only the personal folder is known; other values give the empty string and do not raise.
    if (folder != SpecialFolder::Personal)
        return StringEmpty();
    const EngineString documents = GetDocumentsDirectory();
    return StringNewWithLength(documents.c_str(), documents.size());
}

// The last argument is the parent class and decides what a handler catches: one for IOException
// also gets a missing file, a missing folder and the end of a stream, but not denied access, which
// derives from SystemException.
VANTOR_DESCRIBE_CORE_EXCEPTION(IOException, "System.IO", SystemException)
VANTOR_DESCRIBE_CORE_EXCEPTION(EndOfStreamException, "System.IO", IOException)
VANTOR_DESCRIBE_CORE_EXCEPTION(FileNotFoundException, "System.IO", IOException)
VANTOR_DESCRIBE_CORE_EXCEPTION(DirectoryNotFoundException, "System.IO", IOException)
VANTOR_DESCRIBE_CORE_EXCEPTION(UnauthorizedAccessException, "System", SystemException)
VANTOR_DESCRIBE_CORE_EXCEPTION(ObjectDisposedException, "System", InvalidOperationException)

VANTOR_CLASS_BEGIN(Stream, "System.IO", "Stream", Object, kTypePublic | kTypeAbstract | kTypeSerializable)
VANTOR_INTERFACE(IDisposable)
VANTOR_VIRTUAL_METHOD("Read", &Stream_Read)
VANTOR_VIRTUAL_METHOD("Write", &Stream_Write)
VANTOR_VIRTUAL_METHOD("Flush", &Stream_Flush)
VANTOR_VIRTUAL_METHOD("Close", &Stream_Close)
VANTOR_VIRTUAL_METHOD("get_CanSeek", &Stream_get_CanSeek)
VANTOR_VIRTUAL_METHOD("get_Length", &Stream_get_Length)
VANTOR_VIRTUAL_METHOD("get_Position", &Stream_get_Position)
VANTOR_VIRTUAL_METHOD("Dispose", &Stream_Dispose)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(MemoryStream, "System.IO", "MemoryStream", Stream, kTypePublic | kTypeSerializable)
VANTOR_FIELD(_buffer, kFieldPrivate)
VANTOR_FIELD(_length, kFieldPrivate)
VANTOR_FIELD(_position, kFieldPrivate)
VANTOR_FIELD(_writable, kFieldPrivate)
VANTOR_FIELD(_open, kFieldPrivate)
VANTOR_METHOD(".ctor", &MemoryStream_ctor)
VANTOR_METHOD(".ctor", &MemoryStream_ctorBytes)
VANTOR_VIRTUAL_METHOD("Read", &MemoryStream_Read)
VANTOR_VIRTUAL_METHOD("Write", &MemoryStream_Write)
VANTOR_VIRTUAL_METHOD("Close", &MemoryStream_Close)
VANTOR_VIRTUAL_METHOD("get_CanSeek", &MemoryStream_get_CanSeek)
VANTOR_VIRTUAL_METHOD("get_Length", &MemoryStream_get_Length)
VANTOR_VIRTUAL_METHOD("get_Position", &MemoryStream_get_Position)
VANTOR_VIRTUAL_METHOD("ToArray", &MemoryStream_ToArray)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(FileStream, "System.IO", "FileStream", Stream, kTypePublic)
VANTOR_FIELD(_fd, kFieldPrivate)
VANTOR_FIELD(_canRead, kFieldPrivate)
VANTOR_FIELD(_canWrite, kFieldPrivate)
VANTOR_METHOD(".ctor", &FileStream_ctor)
VANTOR_VIRTUAL_METHOD("Read", &FileStream_Read)
VANTOR_VIRTUAL_METHOD("Write", &FileStream_Write)
VANTOR_VIRTUAL_METHOD("Close", &FileStream_Close)
VANTOR_VIRTUAL_METHOD("Finalize", &FileStream_Finalize)
VANTOR_VIRTUAL_METHOD("get_CanSeek", &FileStream_get_CanSeek)
VANTOR_VIRTUAL_METHOD("get_Length", &FileStream_get_Length)
VANTOR_VIRTUAL_METHOD("get_Position", &FileStream_get_Position)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BinaryWriter, "System.IO", "BinaryWriter", Object, kTypePublic | kTypeSerializable)
VANTOR_INTERFACE(IDisposable)
VANTOR_FIELD(_stream, kFieldPrivate)
VANTOR_FIELD(_scratch, kFieldPrivate)
VANTOR_METHOD(".ctor", &BinaryWriter_ctor)
VANTOR_VIRTUAL_METHOD("Write", &BinaryWriter_WriteInt32)
VANTOR_VIRTUAL_METHOD("Write", &BinaryWriter_WriteSingle)
VANTOR_VIRTUAL_METHOD("Write", &BinaryWriter_WriteDouble)
VANTOR_VIRTUAL_METHOD("Write", &BinaryWriter_WriteBool)
VANTOR_VIRTUAL_METHOD("Write", &BinaryWriter_WriteByte)
VANTOR_VIRTUAL_METHOD("Write", &BinaryWriter_WriteString)
VANTOR_METHOD("Write7BitEncodedInt", &BinaryWriter_Write7BitEncodedInt)
VANTOR_VIRTUAL_METHOD("Flush", &BinaryWriter_Flush)
VANTOR_VIRTUAL_METHOD("Close", &BinaryWriter_Close)
VANTOR_VIRTUAL_METHOD("Dispose", &BinaryWriter_Close)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BinaryReader, "System.IO", "BinaryReader", Object, kTypePublic)
VANTOR_INTERFACE(IDisposable)
VANTOR_FIELD(_stream, kFieldPrivate)
VANTOR_FIELD(_scratch, kFieldPrivate)
VANTOR_METHOD(".ctor", &BinaryReader_ctor)
VANTOR_VIRTUAL_METHOD("ReadByte", &BinaryReader_ReadByte)
VANTOR_VIRTUAL_METHOD("ReadBoolean", &BinaryReader_ReadBoolean)
VANTOR_VIRTUAL_METHOD("ReadInt32", &BinaryReader_ReadInt32)
VANTOR_VIRTUAL_METHOD("ReadSingle", &BinaryReader_ReadSingle)
VANTOR_VIRTUAL_METHOD("ReadDouble", &BinaryReader_ReadDouble)
VANTOR_VIRTUAL_METHOD("ReadString", &BinaryReader_ReadString)
VANTOR_METHOD("Read7BitEncodedInt", &BinaryReader_Read7BitEncodedInt)
VANTOR_VIRTUAL_METHOD("Close", &BinaryReader_Close)
VANTOR_VIRTUAL_METHOD("Dispose", &BinaryReader_Close)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Directory, "System.IO", "Directory", Object, kTypePublic | kTypeAbstract | kTypeSealed)
VANTOR_STATIC_METHOD("Exists", &Directory_Exists)
VANTOR_STATIC_METHOD("CreateDirectory", &Directory_CreateDirectory)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Path, "System.IO", "Path", Object, kTypePublic | kTypeAbstract | kTypeSealed)
VANTOR_STATIC_METHOD("GetDirectoryName", &Path_GetDirectoryName)
VANTOR_STATIC_METHOD("Combine", &Path_Combine)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(StreamReader, "System.IO", "StreamReader", Object, kTypePublic)
VANTOR_FIELD(_stream, kFieldPrivate)
VANTOR_FIELD(_buffer, kFieldPrivate)
VANTOR_FIELD(_detectEncoding, kFieldPrivate)
VANTOR_METHOD(".ctor", &StreamReader_ctor)
VANTOR_METHOD("ReadToEnd", &StreamReader_ReadToEnd)
VANTOR_METHOD("Close", &StreamReader_Close)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(StreamWriter, "System.IO", "StreamWriter", Object, kTypePublic)
VANTOR_FIELD(_stream, kFieldPrivate)
VANTOR_METHOD(".ctor", &StreamWriter_ctor)
VANTOR_METHOD("Write", &StreamWriter_Write)
VANTOR_METHOD("Flush", &StreamWriter_Flush)
VANTOR_METHOD("Close", &StreamWriter_Close)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Environment, "System", "Environment", Object, kTypePublic | kTypeAbstract | kTypeSealed)
VANTOR_STATIC_METHOD("GetFolderPath", &Environment_GetFolderPath)
VANTOR_STATIC_METHOD("get_TickCount", &Environment_get_TickCount)
VANTOR_STATIC_METHOD("GetEnvironmentVariable", &Environment_GetEnvironmentVariable)
VANTOR_STATIC_METHOD("GetCommandLineArgs", &Environment_GetCommandLineArgs)
VANTOR_CLASS_END()
} // namespace vantor

// These stand outside the namespace, so the enum types are named in full.
VANTOR_ENUM_BEGIN(vantor::FileMode, "System.IO", "FileMode")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(vantor::FileAccess, "System.IO", "FileAccess")
VANTOR_CLASS_END()

VANTOR_ENUM_BEGIN(vantor::SpecialFolder, "System", "Environment/SpecialFolder")
VANTOR_CLASS_END()

