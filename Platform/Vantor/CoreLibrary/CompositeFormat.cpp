/*
 * Expands composite format strings such as "{0,-8:x}" into a managed string. StringFormat scans
 * the UTF-8 format once from left to right and gathers literal text and argument texts in one
 * UTF-16 buffer, padding each argument to its width. An argument's text comes from the string
 * itself, from the primitive formatting by element type, or from the object's own ToString, tried
 * in that order. Malformed items and indexes outside the argument array raise a format exception.
 */
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"

#include <string>

namespace vantor
{
// Returns null for null, for reference objects, for enums and for other value structs, which tells
// the caller to find the text another way. Booleans and characters ignore the format.
ManagedString* BoxedPrimitiveToString(Object* value, const char* format)
{
    if (!value)
        return nullptr;
    const Class* k = value->klass;
    const void* data = BoxData(value);
    if (ClassIsValueType(k) && !ClassIsEnum(k))
    {
        // Each case reads the box at its exact width and signedness before widening: the byte 0xFF
        // is -1 as a signed byte and 255 as an unsigned one.
        switch (k->byValue.elementType)
        {
        case kElementR4:
            return FormatSingle(*static_cast<const float*>(data), format);
        case kElementR8:
            return FormatDouble(*static_cast<const double*>(data), format);
        case kElementI1:
            return FormatInt64(*static_cast<const int8_t*>(data), format);
        case kElementI2:
            return FormatInt64(*static_cast<const int16_t*>(data), format);
        case kElementI4:
            return FormatInt64(*static_cast<const int32_t*>(data), format);
        case kElementI8:
            return FormatInt64(*static_cast<const int64_t*>(data), format);
        case kElementU1:
            return FormatUInt64(*static_cast<const uint8_t*>(data), format);
        case kElementU2:
            return FormatUInt64(*static_cast<const uint16_t*>(data), format);
        case kElementU4:
            return FormatUInt64(*static_cast<const uint32_t*>(data), format);
        case kElementU8:
            return FormatUInt64(*static_cast<const uint64_t*>(data), format);
        case kElementBoolean:
            return StringNew(*static_cast<const uint8_t*>(data) != 0 ? "True" : "False");
        case kElementChar:
            return StringNewUtf16(static_cast<const char16_t*>(data), 1);
        default:
            break;
        }
    }
    return nullptr;
}

namespace
{
constexpr const char* kBadFormat = "Input string was not in a correct format.";
constexpr const char* kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";

void AppendManaged(std::u16string& out, const ManagedString* text)
{
    if (text)
        out.append(text->Chars(), static_cast<size_t>(text->length));
}

// Text of one argument: numbers through the invariant number formatting with the item's format.
ManagedString* ArgumentText(Object* value, const char* itemFormat)
{
    // A null argument has no text and adds nothing to the output.
    if (!value)
        return nullptr;
    if (value->klass == ClassOf<ManagedString>())
        return static_cast<ManagedString*>(value);
    // Null here means "not a plain primitive", so enums and other objects fall through to
    // ObjectToString.
    if (ManagedString* text = BoxedPrimitiveToString(value, itemFormat))
        return text;
    return ObjectToString(value);
}

// Reads a non-negative decimal number at p; false when there is none.
bool ReadNumber(const char*& p, int& value)
{
    if (*p < '0' || *p > '9')
        return false;
    value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // Tested before another digit is taken in: at most 1000000 is multiplied, giving no more
        // than 10000009, so the int cannot overflow however many digits follow.
        if (value > 1000000)
            RaiseFormatException("%s", kBadFormat);
        value = value * 10 + (*p++ - '0');
    }
    return true;
}

void SkipSpaces(const char*& p)
{
    while (*p == ' ')
        ++p;
}
} // namespace

ManagedString* StringFormat(const char* format, ManagedArray* args)
{
    if (!format)
        RaiseByName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: format");
    // A null array counts as no arguments: plain text still formats, while "{0}" raises the index
    // error.
    const int64_t count = args ? static_cast<int64_t>(args->Length()) : 0;
    std::u16string out;
    for (const char* p = format; *p;)
    {
        const char c = *p++;
        if (c == '}')
        {
            // A closing brace outside an item is valid only when doubled, and the pair yields one
            // brace.
            if (*p != '}')
                RaiseFormatException("%s", kBadFormat);
            ++p;
            out.push_back(u'}');
            continue;
        }
        if (c != '{')
        {
            // Literal text: a run of UTF-8 up to the next brace.
            const char* start = p - 1;
            // Brace bytes are ASCII and do not occur inside a multi-byte UTF-8 sequence, so the
            // run cannot end in the middle of a character.
            while (*p && *p != '{' && *p != '}')
                ++p;
            ManagedString* run = StringNewWithLength(start, static_cast<size_t>(p - start));
            AppendManaged(out, run);
            continue;
        }
        if (*p == '{')
        {
            ++p;
            out.push_back(u'{');
            continue;
        }
        int index = 0;
        // The index must follow the brace directly: "{ 0}" raises, while "{0 }" is accepted
        // because spaces are skipped after the number.
        if (!ReadNumber(p, index))
            RaiseFormatException("%s", kBadFormat);
        SkipSpaces(p);
        int alignment = 0;
        bool leftAlign = false;
        if (*p == ',')
        {
            ++p;
            SkipSpaces(p);
            if (*p == '-')
            {
                // The minus sign is consumed here because ReadNumber takes digits only; it selects
                // the side and does not make the width negative.
                leftAlign = true;
                ++p;
            }
            if (!ReadNumber(p, alignment))
                RaiseFormatException("%s", kBadFormat);
            SkipSpaces(p);
        }
        std::string itemFormat;
        if (*p == ':')
        {
            ++p;
            // The item's format runs to the first closing brace, so it cannot contain one. "{0:}"
            // leaves it empty and then behaves like "{0}".
            while (*p && *p != '}')
                itemFormat.push_back(*p++);
        }
        // Also catches a format that ends inside an item, since the terminating zero is not a
        // brace.
        if (*p != '}')
            RaiseFormatException("%s", kBadFormat);
        ++p;
        // Only the upper bound needs a test, as ReadNumber yields no negative value.
        if (index >= count)
            RaiseFormatException("%s", kBadIndex);
        // Elements are read as object pointers, so numbers must arrive boxed.
        Object* value = reinterpret_cast<Object**>(args->Data())[index];
        ManagedString* text = ArgumentText(value, itemFormat.empty() ? nullptr : itemFormat.c_str());
        const int length = StringLength(text);
        // The width is a minimum and longer text is not cut: "42" with width 5 gets three spaces
        // in front, or behind for -5.
        if (!leftAlign)
            out.append(static_cast<size_t>(alignment > length ? alignment - length : 0), u' ');
        AppendManaged(out, text);
        if (leftAlign)
            out.append(static_cast<size_t>(alignment > length ? alignment - length : 0), u' ');
    }
    return StringNewUtf16(out.data(), static_cast<int32_t>(out.size()));
}
} // namespace vantor
