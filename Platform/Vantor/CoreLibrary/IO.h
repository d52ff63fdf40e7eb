#pragma once
// System.IO for converted code: byte streams over memory and files, the binary writer and reader (texts
// as a 7-bit-encoded UTF-8 byte count and the bytes), the text reader and writer of files, folder
// creation, path joining, the user's folders (System.Environment) and the exceptions of the kind.
//
// Streams dispatch through their class records: Read, Write, Flush, Close and the position members are
// virtual. A closed stream raises System.ObjectDisposedException on every access but Close.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace vantor
{
VANTOR_CORE_EXCEPTION(IOException, SystemException);
VANTOR_CORE_EXCEPTION(EndOfStreamException, IOException);
VANTOR_CORE_EXCEPTION(FileNotFoundException, IOException);
VANTOR_CORE_EXCEPTION(DirectoryNotFoundException, IOException);
VANTOR_CORE_EXCEPTION(UnauthorizedAccessException, SystemException);
VANTOR_CORE_EXCEPTION(ObjectDisposedException, InvalidOperationException);

struct Stream : Object
{
    VANTOR_DECLARE_CLASS(Stream);

    // Up to `count` bytes into buffer[offset...]; 0 at the end of the stream. The range must lie inside
    // the buffer (System.ArgumentException otherwise).
    int32_t Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count);
    void Write(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count);
    void Flush();
    void Close();
    bool CanSeek();
    // Bytes in the stream and the current offset; System.NotSupportedException when it cannot seek.
    int64_t GetLength();
    int64_t GetPosition();
};

// A growable byte buffer, or a fixed read-only view of a given array.
struct MemoryStream : Stream
{
    VANTOR_DECLARE_CLASS(MemoryStream);
    Ref<ArrayOf<uint8_t>> _buffer;
    int32_t _length;
    int32_t _position;
    bool _writable;
    bool _open;

    static MemoryStream* New();
    // Reads the bytes of `bytes` (null raises System.ArgumentNullException); not writable.
    static MemoryStream* FromBytes(ArrayOf<uint8_t>* bytes);
    // A copy of the bytes written, from the start; also after Close.
    ArrayOf<uint8_t>* ToArray();
};

enum class FileMode : int32_t
{
    CreateNew = 1,
    Create = 2,
    Open = 3,
    OpenOrCreate = 4,
    Truncate = 5,
    Append = 6,
};

enum class FileAccess : int32_t
{
    Read = 1,
    Write = 2,
    ReadWrite = 3,
};

// A file opened through the system's file descriptors; Close (or, for a stream nobody closed, its
// finaliser) releases the descriptor.
struct FileStream : Stream
{
    VANTOR_DECLARE_CLASS(FileStream);
    int32_t _fd; // -1 once closed
    bool _canRead;
    bool _canWrite;

    // A missing file raises System.IO.FileNotFoundException, a missing folder
    // System.IO.DirectoryNotFoundException, a refused one System.UnauthorizedAccessException, any other
    // failure System.IO.IOException; a null path System.ArgumentNullException, an empty one
    // System.ArgumentException.
    static FileStream* Open(ManagedString* path, FileMode mode, FileAccess access);
};

struct BinaryWriter : Object
{
    VANTOR_DECLARE_CLASS(BinaryWriter);
    Ref<Stream> _stream;
    Ref<ArrayOf<uint8_t>> _scratch;

    // A null stream raises System.ArgumentNullException.
    static BinaryWriter* New(Stream* output);
    void WriteByte(uint8_t value);
    void WriteBool(bool value);
    void WriteInt32(int32_t value);   // 4 bytes, little-endian
    void WriteSingle(float value);    // IEEE 754, little-endian
    void WriteDouble(double value);   // IEEE 754, little-endian
    void Write7BitEncodedInt(int32_t value);
    // The UTF-8 byte count (7-bit groups, least significant first) and the bytes; an unpaired surrogate is
    // written as U+FFFD. Null raises System.ArgumentNullException.
    void WriteString(ManagedString* text);
    void Flush();
    // Closes the stream too.
    void Close();
};

struct BinaryReader : Object
{
    VANTOR_DECLARE_CLASS(BinaryReader);
    Ref<Stream> _stream;
    Ref<ArrayOf<uint8_t>> _scratch;

    // A null stream raises System.ArgumentNullException.
    static BinaryReader* New(Stream* input);
    // Each raises System.IO.EndOfStreamException when the stream ends before the value does.
    uint8_t ReadByte();
    bool ReadBool();
    int32_t ReadInt32();
    float ReadSingle();
    double ReadDouble();
    // More than five bytes raise System.FormatException.
    int32_t Read7BitEncodedInt();
    // A negative length raises System.IO.IOException. The bytes are read in pieces as they come, so a
    // length beyond the stream reserves nothing before it fails.
    ManagedString* ReadString();
    void Close();
};

struct Directory : Object
{
    VANTOR_DECLARE_CLASS(Directory);
    static bool Exists(ManagedString* path);
    // Creates the folder and every missing folder above it; an existing folder is fine. A file in the way
    // raises System.IO.IOException, a refused folder System.UnauthorizedAccessException.
    static void CreateDirectory(ManagedString* path);
};

struct Path : Object
{
    VANTOR_DECLARE_CLASS(Path);
    // The text before the last separator ("" when there is none, null for null and for the root).
    static ManagedString* GetDirectoryName(ManagedString* path);
    // `second` when it is rooted or `first` is empty, else the two joined by one separator ('/' added
    // unless `first` ends with it). Null raises System.ArgumentNullException.
    static ManagedString* Combine(ManagedString* first, ManagedString* second);
};

// Reads a whole text file. The encoding is taken from a byte-order mark when detection is on (UTF-8,
// UTF-16 and UTF-32 of either byte order), else UTF-8; bytes that do not decode (a sequence cut short, an
// odd byte after UTF-16 pairs) become U+FFFD. Opening raises what FileStream::Open raises for reading.
struct StreamReader : Object
{
    VANTOR_DECLARE_CLASS(StreamReader);
    Ref<Stream> _stream;
    Ref<ArrayOf<uint8_t>> _buffer;
    bool _detectEncoding;

    // A buffer size of 0 or less raises System.ArgumentOutOfRangeException.
    static StreamReader* New(ManagedString* path, bool detectEncodingFromByteOrderMarks, int32_t bufferSize);
    // The rest of the stream as text.
    ManagedString* ReadToEnd();
    void Close();

    // The text of the bytes as ReadToEnd decodes them.
    static ManagedString* Decode(const uint8_t* bytes, size_t count, bool detectEncodingFromByteOrderMarks);
};

// Writes text to a file as UTF-8 without a byte-order mark (an unpaired surrogate as U+FFFD). The file is
// created or replaced; opening raises what FileStream::Open raises for writing.
struct StreamWriter : Object
{
    VANTOR_DECLARE_CLASS(StreamWriter);
    Ref<Stream> _stream;

    static StreamWriter* New(ManagedString* path);
    // Null writes nothing.
    void Write(ManagedString* text);
    void Flush();
    void Close();
};

enum class SpecialFolder : int32_t
{
    Personal = 5, // also MyDocuments
};

struct Environment : Object
{
    VANTOR_DECLARE_CLASS(Environment);
    // The documents folder of the platform's folders (the host roots them in its HOME); "" for any other
    // folder and when there is none.
    static ManagedString* GetFolderPath(SpecialFolder folder);
    // The milliseconds of the engine's monotonic clock, wrapping (defined with System.Random).
    static int32_t get_TickCount();
    // The process environment's value of the variable (UTF-8), null when it is not set. A null name raises
    // System.ArgumentNullException.
    static ManagedString* GetEnvironmentVariable(ManagedString* name);
    // The engine's command line: the program path, then every argument as given.
    static ArrayOf<Ref<ManagedString>>* GetCommandLineArgs();
};

} // namespace vantor

VANTOR_DECLARE_ENUM(vantor::FileMode);
VANTOR_DECLARE_ENUM(vantor::FileAccess);
VANTOR_DECLARE_ENUM(vantor::SpecialFolder);
