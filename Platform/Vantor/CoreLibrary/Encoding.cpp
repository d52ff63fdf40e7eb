/*
 * Converts text to bytes and back in UTF-8 and ASCII, and finds an encoding by charset name or
 * code page. Both encodings run through the same conversion code, which branches on the stored
 * code page; the two subclasses only give each one its own class. The native methods do the work,
 * and the Encoding_ functions after them are the entry points the class tables bind to managed
 * names, adding the array and range checks that the raw-pointer decoder leaves to its caller.
 */
#include "Platform/Vantor/CoreLibrary/Encoding.h"

#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"

#include <atomic>
#include <cstring>
#include <string>

namespace vantor
{
namespace
{
// The charset names each encoding answers to (lower case).
constexpr const char* kUtf8Names[] = {
    "utf-8", "utf8", "unicode-1-1-utf-8", "unicode-2-0-utf-8", "x-unicode11utf8", "x-unicode20utf8"};
// Names must be entered here in lower case, since the look-up folds the caller's name and not the
// table.
constexpr const char* kAsciiNames[] = {
    "us-ascii", "ascii",  "us",       "ansi_x3.4-1968", "ansi_x3.4-1986",  "cp367",
    "csascii",  "ibm367", "iso-ir-6", "iso646-us",      "iso_646.irv:1991"};

// Sets the code page at creation because GetBytes and GetString look only at that field: an object
// without the ASCII code page is handled as UTF-8.
template <class E, int32_t CodePage> Object* CreateEncoding()
{
    E* encoding = New<E>();
    encoding->_codePage = CodePage;
    return encoding;
}

// One handle for each encoding, starting at zero; a handle must stay paired with its own creator,
// or the casts in UTF8() and ASCII() would be wrong.
std::atomic<uint64_t> g_Utf8Handle{0};
std::atomic<uint64_t> g_AsciiHandle{0};

// Compares exactly, so the name has to arrive folded and trimmed. The table's size is deduced, so
// a name can be added without updating a count.
template <size_t N> bool NameIn(const std::string& name, const char* const (&names)[N])
{
    for (const char* candidate : names)
        if (name == candidate)
            return true;
    return false;
}
} // namespace

Encoding* Encoding::UTF8()
{
    return static_cast<Encoding*>(
        SharedObjectOnce(g_Utf8Handle, &CreateEncoding<UTF8Encoding, kCodePageUtf8>));
}

Encoding* Encoding::ASCII()
{
    return static_cast<Encoding*>(
        SharedObjectOnce(g_AsciiHandle, &CreateEncoding<ASCIIEncoding, kCodePageAscii>));
}

// Folds, trims, then searches the tables: a tab, "UTF-8" and a blank become "utf-8" and give the
// UTF-8 encoding.
Encoding* Encoding::FindByName(const char* name)
{
    if (!name)
        return nullptr;
    std::string lower;
    // Only A to Z are folded, by hand, so the result does not depend on the C locale and other
    // bytes pass unchanged.
    for (const char* p = name; *p; ++p)
        lower += (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p - 'A' + 'a') : *p;
    const size_t first = lower.find_first_not_of(" \t");
    const size_t last = lower.find_last_not_of(" \t");
    // A name of blanks alone has no first character to find; without this test substr would be
    // called with npos and throw. For " ascii " first is 1 and last is 5, so five characters are
    // kept.
    lower = first == std::string::npos ? std::string() : lower.substr(first, last - first + 1);
    if (NameIn(lower, kUtf8Names))
        return UTF8();
    if (NameIn(lower, kAsciiNames))
        return ASCII();
    return nullptr;
}

Encoding* Encoding::GetByName(const ManagedString* name)
{
    if (!name)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: name");
    char utf8[256];
    StringToUtf8(name, utf8, sizeof(utf8));
    if (Encoding* encoding = FindByName(utf8))
        return encoding;
    // The message shows the name as converted from the caller's text, not the folded and trimmed
    // copy.
    RaiseArgumentException("'%s' is not a supported encoding name.\nParameter name: name", utf8);
}

ArrayOf<uint8_t>* Encoding::GetBytes(const ManagedString* text) const
{
    if (!text)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: s");
    if (_codePage == kCodePageAscii)
    {
        ArrayOf<uint8_t>* bytes = ArrayOf<uint8_t>::New(text->length);
        for (int32_t i = 0; i < text->length; ++i)
        {
            // One byte for each UTF-16 unit, so the array length is known beforehand; a character
            // stored as a surrogate pair becomes two question marks.
            const char16_t c = text->Chars()[i];
            bytes->Elements()[i] = c < 0x80 ? static_cast<uint8_t>(c) : static_cast<uint8_t>('?');
        }
        return bytes;
    }
    // The first call has no buffer and only measures; the second fills an array of exactly that
    // size, so both must get the same text and length.
    const size_t size = Utf16ToUtf8(text->Chars(), text->length, nullptr, 0);
    ArrayOf<uint8_t>* bytes = ArrayOf<uint8_t>::New(static_cast<int32_t>(size));
    Utf16ToUtf8(text->Chars(), text->length, reinterpret_cast<char*>(bytes->Elements()), size);
    return bytes;
}

ManagedString* Encoding::GetString(const uint8_t* bytes, int32_t count) const
{
    // Returns before bytes is touched, so the pointer does not matter when there is nothing to
    // decode.
    if (count <= 0)
        return StringEmpty();
    if (_codePage == kCodePageAscii)
    {
        ManagedString* s = StringAllocate(count);
        for (int32_t i = 0; i < count; ++i)
            s->Chars()[i] = bytes[i] < 0x80 ? bytes[i] : u'?';
        return s;
    }
    return StringNewWithLength(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
}

namespace
{
Ref<Encoding> Encoding_get_UTF8(void*, const Method*)
{
    return Encoding::UTF8();
}
Ref<Encoding> Encoding_get_ASCII(void*, const Method*)
{
    return Encoding::ASCII();
}
Ref<Encoding> Encoding_GetEncodingByName(void*, ManagedString* name, const Method*)
{
    return Encoding::GetByName(name);
}
Ref<Encoding> Encoding_GetEncodingByCodePage(void*, int32_t codePage, const Method*)
{
    if (codePage == kCodePageUtf8)
        return Encoding::UTF8();
    if (codePage == kCodePageAscii)
        return Encoding::ASCII();
    // Code pages other than the two above end here, 0 included.
    RaiseByClass(ClassOf<NotSupportedException>(), "No data is available for encoding %d.", codePage);
}
Ref<ArrayOf<uint8_t>> Encoding_GetBytes(Encoding* self, ManagedString* text, const Method*)
{
    return Ref<Encoding>(self)->GetBytes(text);
}
Ref<ManagedString> Encoding_GetString(Encoding* self, ArrayOf<uint8_t>* bytes, const Method*)
{
    Ref<Encoding> encoding(self);
    if (!bytes)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: bytes");
    return encoding->GetString(bytes->Elements(), static_cast<int32_t>(bytes->Length()));
}
Ref<ManagedString> Encoding_GetStringRange(Encoding* self, ArrayOf<uint8_t>* bytes, int32_t index,
                                           int32_t count, const Method*)
{
    Ref<Encoding> encoding(self);
    if (!bytes)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: bytes");
    // The sum is taken in 64 bits: index 2147483647 with count 1 would overflow an int32_t. An
    // index equal to the length is accepted with count 0 and gives the empty string.
    if (index < 0 || count < 0 || static_cast<int64_t>(index) + count > static_cast<int64_t>(bytes->Length()))
        RaiseArgumentOutOfRangeException("Index and count must refer to a location within the buffer.");
    return encoding->GetString(bytes->Elements() + index, count);
}
int32_t Encoding_get_CodePage(Encoding* self, const Method*)
{
    return Ref<Encoding>(self)->_codePage;
}
Ref<ManagedString> Encoding_get_WebName(Encoding* self, const Method*)
{
    return StringNew(Ref<Encoding>(self)->_codePage == kCodePageAscii ? "us-ascii" : "utf-8");
}
} // namespace

// Methods registered twice under one name are overloads, told apart by the parameters of the bound
// function. The subclasses list no methods of their own and inherit these.
VANTOR_CLASS_BEGIN(Encoding, "System.Text", "Encoding", Object,
                   kTypePublic | kTypeAbstract | kTypeSerializable)
VANTOR_FIELD(_codePage, kFieldPrivate)
VANTOR_STATIC_METHOD("get_UTF8", &Encoding_get_UTF8)
VANTOR_STATIC_METHOD("get_ASCII", &Encoding_get_ASCII)
VANTOR_STATIC_METHOD("GetEncoding", &Encoding_GetEncodingByName)
VANTOR_STATIC_METHOD("GetEncoding", &Encoding_GetEncodingByCodePage)
VANTOR_VIRTUAL_METHOD("GetBytes", &Encoding_GetBytes)
VANTOR_VIRTUAL_METHOD("GetString", &Encoding_GetString)
VANTOR_VIRTUAL_METHOD("GetString", &Encoding_GetStringRange)
VANTOR_VIRTUAL_METHOD("get_CodePage", &Encoding_get_CodePage)
VANTOR_VIRTUAL_METHOD("get_WebName", &Encoding_get_WebName)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UTF8Encoding, "System.Text", "UTF8Encoding", Encoding, kTypePublic | kTypeSerializable)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ASCIIEncoding, "System.Text", "ASCIIEncoding", Encoding, kTypePublic | kTypeSerializable)
VANTOR_CLASS_END()
} // namespace vantor
