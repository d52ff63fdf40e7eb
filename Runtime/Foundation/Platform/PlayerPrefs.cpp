#include "Runtime/Foundation/Platform/PlayerPrefs.h"

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Utilities/CRC32.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// File layout, little-endian:
//   8 bytes   "KavraPrf"
//   u32       format version (2; version 1 is still read)
//   u32       entry count
//   entries:  u8 type, u32 key length, key bytes, then the value:
//               1 integer   version 1: 32 bits; version 2: 64 bits
//               2 float     32 bits
//               3 string    u32 length + bytes
//               4 double    64 bits (version 2)
//               5 bool      one byte, 0 or 1 (version 2)
//   u32       CRC-32 of every byte before it
namespace
{
const char kSignature[8] = {'K', 'a', 'v', 'r', 'a', 'P', 'r', 'f'};
constexpr uint32_t kFormatVersion = 2;
constexpr uint32_t kOldestFormatVersion = 1;
// Preferences hold settings and a profile text; anything this large is not a preferences file.
constexpr size_t kMaximumFileSize = 64u * 1024u * 1024u;
constexpr const char* kDefaultStoreName = "preferences.bin";
constexpr size_t kHeaderSize = sizeof(kSignature) + 4 + 4;
// Type, key length and a one-byte bool.
constexpr size_t kSmallestEntrySize = 1 + 4 + 1;

// The platform store's kinds; a value keeps the kind it was written with.
enum ValueType : uint8_t
{
    kIntValue = 1,
    kFloatValue = 2,
    kStringValue = 3,
    kDoubleValue = 4,
    kBoolValue = 5
};

struct Value
{
    ValueType type = kIntValue;
    // Integers and bools (0 or 1).
    int64_t intValue = 0;
    float floatValue = 0.0f;
    double doubleValue = 0.0;
    EngineString stringValue;
};

using ValueMap = std::map<EngineString, Value, std::less<EngineString>,
                          StlAllocator<std::pair<const EngineString, Value>, kMemString>>;

struct Store
{
    Mutex mutex;
    ValueMap values;
    EngineString path;
    bool pathSet = false;
    // The file's name in the library folder's "Preferences" when no path is set.
    EngineString defaultName = kDefaultStoreName;
    bool loaded = false;
    bool dirty = false;
    // The file is there but could not be read (or, damaged, could not be moved aside): never saved over.
    // The read is tried again at each use; `values` meanwhile holds only the session's changes, which
    // `journal` records (a null entry is a deletion) to be applied over the file's values once it reads.
    bool unreadable = false;
    bool journalClearsAll = false;
    std::map<EngineString, std::optional<Value>, std::less<EngineString>,
             StlAllocator<std::pair<const EngineString, std::optional<Value>>, kMemString>>
        journal;
};

void ResetJournal(Store& store)
{
    store.journalClearsAll = false;
    store.journal.clear();
}

Store& GetStore()
{
    static Store store;
    return store;
}

EngineString EffectivePath(const Store& store)
{
    if (store.pathSet)
        return store.path;
    EngineString library = GetLibraryDirectory();
    if (library.empty())
        return library;
    return AppendPathName(AppendPathName(library, "Preferences"), store.defaultName);
}

EngineString NormalizeKey(const EngineString& key)
{
    EngineString normalized(key.c_str());
    for (char& c : normalized)
    {
        if (c == '@')
            c = '_';
    }
    return normalized;
}

void PutU32(EngineString& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

void PutU64(EngineString& out, uint64_t value)
{
    PutU32(out, static_cast<uint32_t>(value));
    PutU32(out, static_cast<uint32_t>(value >> 32));
}

void PutText(EngineString& out, const EngineString& text)
{
    PutU32(out, static_cast<uint32_t>(text.size()));
    out.append(text.data(), text.size());
}

// Bytes an entry takes in the stored form.
size_t EntrySize(const EngineString& key, const Value& value)
{
    size_t size = 1 + 4 + key.size();
    switch (value.type)
    {
    case kIntValue:
    case kDoubleValue:
        return size + 8;
    case kFloatValue:
        return size + 4;
    case kStringValue:
        return size + 4 + value.stringValue.size();
    case kBoolValue:
        return size + 1;
    }
    return size;
}

// Bytes of the whole stored form: signature, version, count, entries, CRC.
size_t StoreSize(const ValueMap& values)
{
    size_t size = sizeof(kSignature) + 4 + 4 + 4;
    for (const auto& [key, value] : values)
        size += EntrySize(key, value);
    return size;
}

EngineString Serialize(const ValueMap& values)
{
    EngineString out;
    out.append(kSignature, sizeof(kSignature));
    PutU32(out, kFormatVersion);
    PutU32(out, static_cast<uint32_t>(values.size()));
    for (const auto& [key, value] : values)
    {
        out.push_back(static_cast<char>(value.type));
        PutText(out, key);
        switch (value.type)
        {
        case kIntValue:
            PutU64(out, static_cast<uint64_t>(value.intValue));
            break;
        case kFloatValue:
        {
            uint32_t bits;
            std::memcpy(&bits, &value.floatValue, sizeof(bits));
            PutU32(out, bits);
            break;
        }
        case kStringValue:
            PutText(out, value.stringValue);
            break;
        case kDoubleValue:
        {
            uint64_t bits;
            std::memcpy(&bits, &value.doubleValue, sizeof(bits));
            PutU64(out, bits);
            break;
        }
        case kBoolValue:
            out.push_back(value.intValue != 0 ? 1 : 0);
            break;
        }
    }
    PutU32(out, ComputeCRC32(out.data(), out.size()));
    return out;
}

// Bounds-checked reading of the stored form.
class Reader
{
public:
    Reader(const char* data, size_t size) : m_Data(data), m_Size(size) {}

    bool U8(uint8_t& value)
    {
        if (m_Size - m_Offset < 1)
            return false;
        value = static_cast<uint8_t>(m_Data[m_Offset++]);
        return true;
    }

    bool U32(uint32_t& value)
    {
        if (m_Size - m_Offset < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(static_cast<unsigned char>(m_Data[m_Offset + i])) << (8 * i);
        m_Offset += 4;
        return true;
    }

    bool U64(uint64_t& value)
    {
        uint32_t low = 0;
        uint32_t high = 0;
        if (m_Size - m_Offset < 8 || !U32(low) || !U32(high))
            return false;
        value = uint64_t(low) | (uint64_t(high) << 32);
        return true;
    }

    bool Text(EngineString& text)
    {
        uint32_t length = 0;
        if (!U32(length) || m_Size - m_Offset < length)
            return false;
        text.assign(m_Data + m_Offset, length);
        m_Offset += length;
        return true;
    }

    size_t Remaining() const { return m_Size - m_Offset; }

private:
    const char* m_Data;
    size_t m_Size;
    size_t m_Offset = 0;
};

// Fills `values` only when the whole file is sound; `reason` says what is wrong otherwise.
bool Parse(const EngineString& bytes, ValueMap& values, const char*& reason)
{
    if (bytes.size() < kHeaderSize + 4 || std::memcmp(bytes.data(), kSignature, sizeof(kSignature)) != 0)
    {
        reason = "not a preferences file";
        return false;
    }
    size_t bodySize = bytes.size() - 4;
    Reader crcReader(bytes.data() + bodySize, 4);
    uint32_t storedCRC = 0;
    crcReader.U32(storedCRC);
    if (storedCRC != ComputeCRC32(bytes.data(), bodySize))
    {
        reason = "checksum mismatch";
        return false;
    }

    Reader reader(bytes.data() + sizeof(kSignature), bodySize - sizeof(kSignature));
    uint32_t version = 0;
    uint32_t count = 0;
    reader.U32(version);
    reader.U32(count);
    if (version < kOldestFormatVersion || version > kFormatVersion)
    {
        reason = "unsupported version";
        return false;
    }
    if (count > reader.Remaining() / kSmallestEntrySize)
    {
        reason = "entry count exceeds the file";
        return false;
    }

    ValueMap parsed;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t type = 0;
        EngineString key;
        Value value;
        if (!reader.U8(type) || !reader.Text(key))
        {
            reason = "truncated entry";
            return false;
        }
        uint32_t raw = 0;
        uint64_t wide = 0;
        uint8_t flag = 0;
        bool read = false;
        switch (type)
        {
        case kIntValue:
            if (version == 1)
            {
                // Version 1 kept 32-bit integers: sign-extended as a 32-bit store would.
                read = reader.U32(raw);
                value.intValue = static_cast<int32_t>(raw);
            }
            else
            {
                read = reader.U64(wide);
                value.intValue = static_cast<int64_t>(wide);
            }
            break;
        case kFloatValue:
            read = reader.U32(raw);
            std::memcpy(&value.floatValue, &raw, sizeof(raw));
            break;
        case kStringValue:
            read = reader.Text(value.stringValue);
            break;
        case kDoubleValue:
        case kBoolValue:
            if (version == 1)
            {
                reason = "unknown value type";
                return false;
            }
            if (type == kDoubleValue)
            {
                read = reader.U64(wide);
                std::memcpy(&value.doubleValue, &wide, sizeof(wide));
            }
            else
            {
                read = reader.U8(flag);
                if (read && flag > 1)
                {
                    reason = "bad bool value";
                    return false;
                }
                value.intValue = flag;
            }
            break;
        default:
            reason = "unknown value type";
            return false;
        }
        if (!read)
        {
            reason = "truncated entry";
            return false;
        }
        value.type = static_cast<ValueType>(type);
        parsed[key] = std::move(value);
    }
    if (reader.Remaining() != 0)
    {
        reason = "unexpected bytes after the last entry";
        return false;
    }
    values.swap(parsed);
    return true;
}

enum ReadResult
{
    kFileRead,
    kFileMissing,
    // Read whole or sized reliably, and not a store: moved aside.
    kFileDamaged,
    // The file could not be examined or read: left as it is.
    kFileUnreadable
};

// Why a read failed, with the platform's error text; kept in `reason`.
ReadResult Unreadable(EngineString& reason, const char* what, int error)
{
    reason = FormatString("%s: %s", what, std::strerror(error));
    return kFileUnreadable;
}

ReadResult ReadWholeFile(const EngineString& absolutePath, EngineString& bytes, EngineString& reason)
{
    struct stat status;
    if (::stat(absolutePath.c_str(), &status) != 0)
    {
        if (errno == ENOENT)
            return kFileMissing;
        return Unreadable(reason, "cannot be examined", errno);
    }
    if (!S_ISREG(status.st_mode))
    {
        reason = "not a regular file";
        return kFileUnreadable;
    }
    if (static_cast<unsigned long long>(status.st_size) > kMaximumFileSize)
    {
        reason = "file too large";
        return kFileDamaged;
    }
    int descriptor = ::open(absolutePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return Unreadable(reason, "cannot be opened", errno);
    bytes.clear();
    char buffer[16384];
    for (;;)
    {
        ssize_t got = ::read(descriptor, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            int error = errno;
            ::close(descriptor);
            return Unreadable(reason, "read error", error);
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
        if (bytes.size() > kMaximumFileSize)
        {
            ::close(descriptor);
            reason = "file too large";
            return kFileDamaged;
        }
    }
    ::close(descriptor);
    return kFileRead;
}

// Renames `from` to `to` only when nothing is there yet.
bool RenameWithoutReplacing(const EngineString& from, const EngineString& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without no-replace renames: a hard link fails just the same on an existing name.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

// Moves a damaged file to the first free name of "<path>.damaged", "<path>.damaged-1", ... so that no
// earlier damaged copy is ever replaced.
bool MoveAside(const EngineString& absolutePath, EngineString& aside)
{
    constexpr int kMostDamagedCopies = 1000;
    for (int copy = 0; copy < kMostDamagedCopies; ++copy)
    {
        aside =
            copy == 0 ? absolutePath + ".damaged" : FormatString("%s.damaged-%d", absolutePath.c_str(), copy);
        if (RenameWithoutReplacing(absolutePath, aside))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Reads the store's file on first use, and again at each use while it could not be read. The error of an
// unreadable file is reported once, not at every retry.
void EnsureLoaded(Store& store)
{
    if (store.loaded && !store.unreadable)
        return;
    const bool retry = store.loaded;
    if (!retry)
    {
        store.loaded = true;
        store.dirty = false;
        store.values.clear();
        ResetJournal(store);
    }

    EngineString path = EffectivePath(store);
    if (path.empty())
        return;
    EngineString absolutePath = PathToAbsolutePath(path.c_str());
    EngineString bytes;
    EngineString reason;
    ValueMap fileValues;
    ReadResult result = ReadWholeFile(absolutePath, bytes, reason);
    if (result == kFileRead)
    {
        const char* parseReason = "";
        if (!Parse(bytes, fileValues, parseReason))
        {
            reason = parseReason;
            result = kFileDamaged;
            fileValues.clear();
        }
    }

    // A file that could not be read may hold the player's data: it is kept as it is, and saving over it
    // is refused while it still cannot be read.
    if (result == kFileUnreadable)
    {
        if (!retry)
            ErrorString(
                FormatString("Could not read preferences file %s (%s); starting with empty preferences that "
                             "are not saved over it",
                             path.c_str(), reason.c_str()));
        store.unreadable = true;
        return;
    }
    if (result == kFileDamaged)
    {
        EngineString aside;
        if (!MoveAside(absolutePath, aside))
        {
            if (!retry)
                ErrorString(FormatString("Preferences file %s is damaged (%s) and could not be moved aside; "
                                         "starting with empty preferences that are not saved over it",
                                         path.c_str(), reason.c_str()));
            store.unreadable = true;
            return;
        }
        ErrorString(
            FormatString("Preferences file %s is damaged (%s), moved aside to %s; starting with empty "
                         "preferences",
                         path.c_str(), reason.c_str(), aside.c_str()));
    }
    if (retry)
    {
        // The session's changes go over what the file holds, in the order they were made.
        if (store.journalClearsAll)
            fileValues.clear();
        for (auto& [key, change] : store.journal)
        {
            if (change)
                fileValues[key] = *change;
            else
                fileValues.erase(key);
        }
        store.dirty = store.dirty || store.journalClearsAll || !store.journal.empty();
    }
    store.values = std::move(fileValues);
    store.unreadable = false;
    ResetJournal(store);
}

bool WriteAll(int descriptor, const char* data, size_t size)
{
    while (size > 0)
    {
        ssize_t written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Makes a finished rename survive a power loss: the folder's entry is on disk only once the folder is
// synchronised. File systems that cannot synchronise a folder answer EINVAL; the rename then stands as is.
bool SyncFolder(const EngineString& folder)
{
    int descriptor = ::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool ok = ::fsync(descriptor) == 0 || errno == EINVAL;
    ::close(descriptor);
    return ok;
}

// Writes a new file of a unique name beside the old one and renames it over it, so a reader never sees a
// partial store, and two processes saving at once each replace the file whole.
bool WriteStoreFile(const EngineString& path, const ValueMap& values)
{
    if (path.empty())
        return false;
    EngineString absolutePath = PathToAbsolutePath(path.c_str());
    EngineString folder = DeleteLastPathNameComponent(absolutePath);
    if (!folder.empty() && !CreateDirectoryRecursive(folder.c_str()))
        return false;

    EngineString bytes = Serialize(values);
    EngineString temporaryPath = absolutePath + ".XXXXXX";
    int descriptor = ::mkostemp(&temporaryPath[0], O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool ok = WriteAll(descriptor, bytes.data(), bytes.size()) && ::fsync(descriptor) == 0;
    ok = ::close(descriptor) == 0 && ok;
    ok = ok && ::rename(temporaryPath.c_str(), absolutePath.c_str()) == 0;
    if (!ok)
    {
        ::unlink(temporaryPath.c_str());
        return false;
    }
    return SyncFolder(folder);
}

void SyncLocked(Store& store)
{
    if (!store.loaded || !store.dirty)
        return;
    if (store.unreadable)
        EnsureLoaded(store);
    EngineString path = EffectivePath(store);
    if (store.unreadable)
    {
        ErrorString(FormatString(
            "Could not write preferences file %s: it could not be read and is not replaced", path.c_str()));
        return;
    }
    if (!WriteStoreFile(path, store.values))
    {
        ErrorString(FormatString("Could not write preferences file %s", path.c_str()));
        return;
    }
    store.dirty = false;
}

template <class Fill> bool SetValue(const EngineString& key, ValueType type, Fill fill)
{
    Store& store = GetStore();
    Mutex::AutoLock lock(store.mutex);
    EnsureLoaded(store);
    Value value;
    value.type = type;
    fill(value);
    EngineString normalized = NormalizeKey(key);
    // The file this store would write must stay one the reader accepts.
    size_t size = StoreSize(store.values) + EntrySize(normalized, value);
    ValueMap::const_iterator previous = store.values.find(normalized);
    if (previous != store.values.end())
        size -= EntrySize(previous->first, previous->second);
    if (size > kMaximumFileSize)
        return false;
    if (store.unreadable)
        store.journal[normalized] = value;
    store.values[normalized] = std::move(value);
    store.dirty = true;
    return true;
}

// The stored value under the key, handed to `read` while the store is locked; the default when there is
// none or `read` refuses its kind.
template <class Result, class Read>
Result GetValue(const EngineString& key, const Result& defaultValue, Read read)
{
    Store& store = GetStore();
    Mutex::AutoLock lock(store.mutex);
    EnsureLoaded(store);
    ValueMap::const_iterator found = store.values.find(NormalizeKey(key));
    Result result = defaultValue;
    if (found != store.values.end())
        read(found->second, result);
    return result;
}

// The conversions of the platform defaults store for values of another kind.
int64_t SaturatedInt64(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

const char* SkipSpace(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    return text;
}

double ParsedDouble(const char* text)
{
    // Decimal forms only (no hexadecimal, infinity or NaN words), read as far as they go; beyond the
    // double range the signed infinity, below it 0.
    text = SkipSpace(text);
    const bool negative = *text == '-';
    const char* digits = text + (*text == '+' || *text == '-');
    if (!((*digits >= '0' && *digits <= '9') || (*digits == '.' && digits[1] >= '0' && digits[1] <= '9')) ||
        (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')))
        return 0.0;
    double value = 0.0;
    const std::from_chars_result read =
        std::from_chars(digits, digits + std::strlen(digits), value, std::chars_format::general);
    if (read.ec == std::errc::result_out_of_range)
    {
        // Which end: a mantissa that is not all zeros with a negative exponent is too small.
        const char* exponent = std::strpbrk(digits, "eE");
        value = exponent != nullptr && exponent[1] == '-' ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

int64_t ParsedInt64(const char* text)
{
    text = SkipSpace(text);
    bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    uint64_t magnitude = 0;
    bool saturated = false;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        const uint64_t digit = uint64_t(*text - '0');
        if (magnitude > (uint64_t(INT64_MAX) + 1 - digit) / 10)
            saturated = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (negative)
        return saturated || magnitude > uint64_t(INT64_MAX) ? INT64_MIN : -static_cast<int64_t>(magnitude);
    return saturated || magnitude > uint64_t(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(magnitude);
}

bool ParsedBool(const char* text)
{
    text = SkipSpace(text);
    if (*text == 'Y' || *text == 'y' || *text == 'T' || *text == 't')
        return true;
    while (*text == '+' || *text == '-')
        ++text;
    while (*text == '0')
        ++text;
    return *text >= '1' && *text <= '9';
}
} // namespace

namespace PlayerPrefs
{
bool SetInt(const EngineString& key, int value)
{
    return SetInt64(key, value);
}

bool SetInt64(const EngineString& key, int64_t value)
{
    return SetValue(key, kIntValue, [&](Value& v) { v.intValue = value; });
}

bool SetFloat(const EngineString& key, float value)
{
    return SetValue(key, kFloatValue, [&](Value& v) { v.floatValue = value; });
}

bool SetDouble(const EngineString& key, double value)
{
    return SetValue(key, kDoubleValue, [&](Value& v) { v.doubleValue = value; });
}

bool SetBool(const EngineString& key, bool value)
{
    return SetValue(key, kBoolValue, [&](Value& v) { v.intValue = value ? 1 : 0; });
}

bool SetString(const EngineString& key, const EngineString& value)
{
    return SetValue(key, kStringValue, [&](Value& v) { v.stringValue = value.c_str(); });
}

int GetInt(const EngineString& key, int defaultValue)
{
    return GetValue(key, defaultValue,
                    [](const Value& v, int& result)
                    {
                        // Every integer kind; 64 bits are cut to their low 32.
                        if (v.type == kIntValue || v.type == kBoolValue)
                            result =
                                static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v.intValue)));
                    });
}

float GetFloat(const EngineString& key, float defaultValue)
{
    return GetValue(key, defaultValue,
                    [](const Value& v, float& result)
                    {
                        if (v.type == kFloatValue)
                            result = v.floatValue;
                        else if (v.type == kDoubleValue)
                            result = static_cast<float>(v.doubleValue);
                    });
}

EngineString GetString(const EngineString& key, const EngineString& defaultValue)
{
    return GetValue(key, defaultValue,
                    [](const Value& v, EngineString& result)
                    {
                        if (v.type == kStringValue)
                            result = v.stringValue;
                    });
}

double GetDouble(const EngineString& key)
{
    return GetValue(key, 0.0,
                    [](const Value& v, double& result)
                    {
                        switch (v.type)
                        {
                        case kIntValue:
                        case kBoolValue:
                            result = static_cast<double>(v.intValue);
                            break;
                        case kFloatValue:
                            result = static_cast<double>(v.floatValue);
                            break;
                        case kDoubleValue:
                            result = v.doubleValue;
                            break;
                        case kStringValue:
                            result = ParsedDouble(v.stringValue.c_str());
                            break;
                        }
                    });
}

int64_t GetInt64(const EngineString& key)
{
    return GetValue(key, int64_t(0),
                    [](const Value& v, int64_t& result)
                    {
                        switch (v.type)
                        {
                        case kIntValue:
                        case kBoolValue:
                            result = v.intValue;
                            break;
                        case kFloatValue:
                            result = SaturatedInt64(static_cast<double>(v.floatValue));
                            break;
                        case kDoubleValue:
                            result = SaturatedInt64(v.doubleValue);
                            break;
                        case kStringValue:
                            result = ParsedInt64(v.stringValue.c_str());
                            break;
                        }
                    });
}

bool GetBool(const EngineString& key)
{
    return GetValue(key, false,
                    [](const Value& v, bool& result)
                    {
                        switch (v.type)
                        {
                        case kIntValue:
                        case kBoolValue:
                            result = v.intValue != 0;
                            break;
                        case kFloatValue:
                            result = v.floatValue != 0.0f && v.floatValue == v.floatValue;
                            break;
                        case kDoubleValue:
                            result = v.doubleValue != 0.0 && v.doubleValue == v.doubleValue;
                            break;
                        case kStringValue:
                            result = ParsedBool(v.stringValue.c_str());
                            break;
                        }
                    });
}

bool HasKey(const EngineString& key)
{
    Store& store = GetStore();
    Mutex::AutoLock lock(store.mutex);
    EnsureLoaded(store);
    return store.values.find(NormalizeKey(key)) != store.values.end();
}

void DeleteKey(const EngineString& key)
{
    Store& store = GetStore();
    Mutex::AutoLock lock(store.mutex);
    EnsureLoaded(store);
    EngineString normalized = NormalizeKey(key);
    if (store.unreadable)
    {
        // The key may be in the file that could not be read: its deletion is kept for the merge.
        store.journal[normalized] = std::nullopt;
        store.dirty = true;
    }
    if (store.values.erase(normalized) != 0)
        store.dirty = true;
}

void DeleteAll()
{
    Store& store = GetStore();
    Mutex::AutoLock lock(store.mutex);
    EnsureLoaded(store);
    // Every key of the store goes, the engine's own ("KavraGraphicsQuality", "StatsDone", the rating
    // keys) with the game's.
    if (!store.values.empty())
        store.dirty = true;
    store.values.clear();
    if (store.unreadable)
    {
        ResetJournal(store);
        store.journalClearsAll = true;
        store.dirty = true;
    }
}

void Sync()
{
    Store& store = GetStore();
    Mutex::AutoLock lock(store.mutex);
    SyncLocked(store);
}

void SetStorePath(const char* path)
{
    Store& store = GetStore();
    Mutex::AutoLock lock(store.mutex);
    SyncLocked(store);
    store.path = path != nullptr ? path : "";
    store.pathSet = !store.path.empty();
    store.loaded = false;
    store.dirty = false;
    store.unreadable = false;
    store.values.clear();
    ResetJournal(store);
}

bool SetDefaultStoreName(const char* fileName)
{
    EngineString name = fileName != nullptr && fileName[0] != '\0' ? fileName : kDefaultStoreName;
    if (name == "." || name == ".." || name.find('/') != EngineString::npos)
        return false;
    Store& store = GetStore();
    Mutex::AutoLock lock(store.mutex);
    if (name == store.defaultName)
        return true;
    if (!store.pathSet)
    {
        // The file changes: pending changes go to the old one, the new one is read on next use.
        SyncLocked(store);
        store.loaded = false;
        store.dirty = false;
        store.unreadable = false;
        store.values.clear();
        ResetJournal(store);
    }
    store.defaultName = name;
    return true;
}

EngineString GetStorePath()
{
    Store& store = GetStore();
    Mutex::AutoLock lock(store.mutex);
    return EffectivePath(store);
}
} // namespace PlayerPrefs

int PlayerPrefs::ParseStoreBytes(const char* data, size_t size, const char** reason)
{
    ValueMap values;
    const char* why = nullptr;
    if (!Parse(EngineString(data, size), values, why))
    {
        if (reason)
            *reason = why;
        return -1;
    }
    return int(values.size());
}
