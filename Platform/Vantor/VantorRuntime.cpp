/*
 * Starts the runtime and ties a program to its data through a metadata file. BuildPayload turns
 * the registered images into one byte sequence: writing stores it behind a 24-byte header, while
 * checking builds it again and compares the two byte for byte, so the file is never parsed back
 * into records. RuntimeInitialize sets the locale, prepares the collector and class records, runs
 * the check and only then marks the runtime as started.
 */
#include "Platform/Vantor/VantorRuntime.h"

#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInternal.h"

#include "Runtime/Foundation/Containers/DynamicArray.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Foundation/Containers/EngineString.h"

namespace vantor
{
namespace
{
// File: signature (8 bytes), format version, payload size, payload FNV-1a
// hash (64 bits), then the payload: every image with its classes, fields and
// methods in registration order.
constexpr char kSignature[8] = {'V', 'N', 'T', 'R', 'M', 'E', 'T', 'A'};
// Checked before size and hash, so a file of another format is reported by its version and not as
// damaged. A change to what BuildPayload writes calls for a new number.
constexpr uint32_t kFormatVersion = 1;
// The signature is at 0, the version at 8, the payload size at 12 and the hash at 16;
// CheckGlobalMetadataBytes reads at these fixed offsets.
constexpr size_t kHeaderSize = 8 + 4 + 4 + 8;
constexpr size_t kMaxFileSize = 256u << 20;

// Set only after the metadata check passes, so a call after a failed start runs the whole sequence
// again.
bool g_Started = false;
Domain g_RootDomain = {kRootDomainName};

struct Writer
{
    DynamicArray<unsigned char> bytes = DynamicArray<unsigned char>(kMemManagedRuntime);
    // Least significant byte first on every machine: 0x12345678 becomes 78 56 34 12.
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void U64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    // The length prefix keeps neighbouring texts apart: "ab", "c" and "a", "bc" give different
    // bytes. Null is written like an empty text, as length 0.
    void Text(const char* s)
    {
        const size_t n = s ? std::strlen(s) : 0;
        U32(static_cast<uint32_t>(n));
        for (size_t i = 0; i < n; ++i)
            bytes.push_back(static_cast<unsigned char>(s[i]));
    }
    // Refers to a class by full name, because a record's address can differ between runs. A null
    // class, such as a missing parent, becomes empty text.
    void ClassName(const Class* k)
    {
        char name[512];
        ClassGetFullName(k, name, sizeof(name));
        Text(k ? name : "");
    }
};

// 64-bit FNV-1a: each byte is mixed in before the multiplication, and swapping the two steps would
// give another hash. It shows that a file is intact, not that it fits this program.
uint64_t Fnv1a(const unsigned char* data, size_t size)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i)
    {
        h ^= data[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// Order and width of the values are the file format. Writer and checker share this function, so
// they cannot drift apart, but any change here makes existing files fail the check.
void BuildPayload(Writer& w)
{
    // WriteGlobalMetadata can run without RuntimeInitialize, so the records are built here before
    // they are walked.
    BuildClassRecords();
    const uint32_t imageCount = GetImageCount();
    w.U32(imageCount);
    for (uint32_t i = 0; i < imageCount; ++i)
    {
        const Image* image = GetImage(i);
        w.Text(image->name);
        const uint32_t classCount = ImageGetClassCount(image);
        w.U32(classCount);
        for (uint32_t c = 0; c < classCount; ++c)
        {
            const Class* k = ImageGetClass(image, c);
            w.Text(k->nameSpace);
            w.Text(k->name);
            w.ClassName(k->parent);
            w.U32(k->typeFlags);
            // Only these three flags count; a difference in the other runtime flags alone does not
            // change the payload.
            w.U32(k->runtimeFlags & (kClassValueType | kClassEnum | kClassGenericDefinition));
            w.U32(k->instanceSize);
            w.U32(k->byValue.elementType);
            w.U32(k->fieldCount);
            for (uint32_t f = 0; f < k->fieldCount; ++f)
            {
                const Field& field = k->fields[f];
                w.Text(field.name);
                w.ClassName(field.type->klass);
                // Storing offsets exposes layout changes: a field that moves from 16 to 24 makes
                // the old file mismatch even though its name and type stay the same.
                w.U32(static_cast<uint32_t>(field.offset));
                w.U32(field.flags);
            }
            w.U32(k->methodCount);
            for (uint32_t m = 0; m < k->methodCount; ++m)
            {
                const Method* method = k->methods[m];
                w.Text(method->name);
                w.U32(method->flags);
                w.ClassName(method->returnType->klass);
                w.U32(method->parameterCount);
                for (uint32_t p = 0; p < method->parameterCount; ++p)
                {
                    w.ClassName(method->parameters[p]->klass);
                    // A parameter and its `ref` form name the same class; this value tells them
                    // apart.
                    w.U32(method->parameters[p]->byRef);
                }
            }
        }
    }
}

bool CheckMetadataFile(const EngineString& path)
{
    // Opened without blocking and examined before any read: a FIFO in the file's place would block the
    // start for good, a folder reports a nonsense size.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
    {
        VANTOR_ERROR("Vantor: could not open the metadata file '%s'", path.c_str());
        return false;
    }
    struct stat status;
    // Asks the open descriptor, not the path, so the answer concerns the very file that is read
    // below.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        ::close(descriptor);
        VANTOR_ERROR("Vantor: the metadata file '%s' is not a regular file", path.c_str());
        return false;
    }
    const long long fileSize = static_cast<long long>(status.st_size);
    // Bounds the size before a buffer of that size is allocated.
    if (fileSize < static_cast<long long>(kHeaderSize) || static_cast<unsigned long long>(fileSize) > kMaxFileSize)
    {
        ::close(descriptor);
        VANTOR_ERROR("Vantor: the metadata file '%s' is not a metadata file (size %lld)", path.c_str(),
                     fileSize);
        return false;
    }
    DynamicArray<unsigned char> bytes(kMemManagedRuntime);
    bytes.resize_uninitialized(static_cast<size_t>(fileSize));
    size_t got = 0;
    while (got < bytes.size())
    {
        const ssize_t n = ::read(descriptor, bytes.data() + got, bytes.size() - got);
        // One read may deliver only part of the file, and a signal may interrupt it. End of file
        // or another error leaves `got` short, which the test after the loop rejects.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(descriptor);
    if (got != bytes.size())
    {
        VANTOR_ERROR("Vantor: the metadata file '%s' is not a metadata file", path.c_str());
        return false;
    }
    return CheckGlobalMetadataBytes(bytes.data(), bytes.size(), path.c_str());
}

// "data" and "data/" both give "data/global-metadata.dat"; null or an empty folder gives the bare
// file name, relative to the working directory.
EngineString MetadataPath(const char* folder)
{
    EngineString path = folder ? folder : "";
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + kMetadataFileName;
}
} // namespace

bool CheckGlobalMetadataBytes(const unsigned char* data, size_t size, const char* name)
{
    // The size test comes first because the signature and header reads below need at least
    // kHeaderSize bytes.
    if (size < kHeaderSize || size > kMaxFileSize || std::memcmp(data, kSignature, sizeof(kSignature)) != 0)
    {
        VANTOR_ERROR("Vantor: the metadata file '%s' is not a metadata file", name);
        return false;
    }
    // Counterpart of Writer::U32; reading single bytes makes alignment and machine byte order
    // irrelevant.
    auto u32 = [&](size_t at)
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(data[at + i]) << (8 * i);
        return v;
    };
    const uint32_t version = u32(8);
    if (version != kFormatVersion)
    {
        VANTOR_ERROR("Vantor: the metadata file '%s' has version %u, this program reads version %u", name,
                     version, kFormatVersion);
        return false;
    }
    const uint32_t payloadSize = u32(12);
    const uint64_t hash = u32(16) | (static_cast<uint64_t>(u32(20)) << 32);
    // The sizes must match exactly, so a 100-byte file has to state a payload of 76. This test
    // also keeps the hash within the data.
    if (payloadSize != size - kHeaderSize || Fnv1a(data + kHeaderSize, payloadSize) != hash)
    {
        VANTOR_ERROR("Vantor: the metadata file '%s' is damaged", name);
        return false;
    }
    Writer expected;
    BuildPayload(expected);
    // Comparing sizes first keeps memcmp inside both buffers.
    if (expected.bytes.size() != payloadSize ||
        std::memcmp(expected.bytes.data(), data + kHeaderSize, payloadSize) != 0)
    {
        VANTOR_ERROR("Vantor: the metadata file '%s' does not match the classes of this program", name);
        return false;
    }
    return true;
}

bool WriteGlobalMetadata(const char* path)
{
    Writer payload;
    // The payload is built first because the header holds its size and hash.
    BuildPayload(payload);
    Writer header;
    for (char c : kSignature)
        header.bytes.push_back(static_cast<unsigned char>(c));
    header.U32(kFormatVersion);
    header.U32(static_cast<uint32_t>(payload.bytes.size()));
    header.U64(Fnv1a(payload.bytes.data(), payload.bytes.size()));
    FILE* file = std::fopen(path, "wb");
    if (!file)
    {
        VANTOR_ERROR("Vantor: could not write the metadata file '%s'", path);
        return false;
    }
    bool ok = std::fwrite(header.bytes.data(), 1, header.bytes.size(), file) == header.bytes.size() &&
              std::fwrite(payload.bytes.data(), 1, payload.bytes.size(), file) == payload.bytes.size();
    // fclose runs even after a failed write, and its own result counts because buffered bytes may
    // reach the disk only then.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok)
        VANTOR_ERROR("Vantor: could not write the metadata file '%s'", path);
    return ok;
}

bool CheckGlobalMetadata(const char* managedFolder)
{
    return CheckMetadataFile(MetadataPath(managedFolder));
}

bool WriteGlobalMetadataToFolder(const char* folder)
{
    return WriteGlobalMetadata(MetadataPath(folder).c_str());
}

bool RuntimeInitialize(const char* managedFolder, const char* configFolder, int argumentCount,
                       const char* const* arguments)
{
    (void)configFolder;
    (void)argumentCount;
    (void)arguments;
    // Number text never depends on the environment: whatever else is taken
    // from it, the numeric category stays "C".
    std::setlocale(LC_ALL, "");
    // Must follow the LC_ALL call, which sets this category too; a locale with a decimal comma
    // would otherwise print 1.5 as "1,5".
    std::setlocale(LC_NUMERIC, "C");
    // Tested after the locale calls, so a repeated call resets the locale but starts nothing
    // twice.
    if (g_Started)
        return true;
    InitializeCollector();
    BuildClassRecords();
    if (!CheckGlobalMetadata(managedFolder))
        return false;
    g_Started = true;
    return true;
}

bool RuntimeIsStarted()
{
    return g_Started;
}

Domain* GetRootDomain()
{
    return &g_RootDomain;
}

} // namespace vantor
