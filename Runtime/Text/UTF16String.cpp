/*
 * Holds UTF-16 text either as a heap block of its own or as a pointer into memory kept by someone
 * else, with owns telling the two apart. The constructors and CopyFrom make owned blocks, while
 * Borrow and BorrowManagedString only store the pointer. They all depend on Release, which frees
 * owned blocks alone and returns the string to null, 0, not owned.
 */
#include "Runtime/Text/UTF16String.h"

#include <cstring>

#include "Platform/Vantor/VantorTypes.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Player/Utilities/UTF8.h"

UTF16String::UTF16String(const char* utf8)
{
    const size_t bytes = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (bytes == 0)
        return;
    // Two bytes per input byte always hold the units.
    text = static_cast<uint16_t*>(KAVRA_MALLOC(kMemUTF16String, bytes * sizeof(uint16_t)));
    owns = true;
    size_t units = 0;
    if (!UTF8ToUTF16(utf8, bytes, text, units))
        units = 0;
    length = int32_t(units);
    // A failed conversion also ends here with length 0, so the block is freed and an empty string
    // never holds memory.
    if (length == 0)
        Release();
}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyFrom(other.text, other.length);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
        CopyFrom(other.text, other.length);
    return *this;
}

UTF16String::~UTF16String()
{
    Release();
}

void UTF16String::Release()
{
    if (owns && text != nullptr)
        KAVRA_FREE(kMemUTF16String, text);
    text = nullptr;
    length = 0;
    owns = false;
}

void UTF16String::CopyFrom(const uint16_t* units, int32_t count)
{
    uint16_t* copy = nullptr;
    if (units != nullptr && count > 0)
    {
        copy = static_cast<uint16_t*>(KAVRA_MALLOC(kMemUTF16String, size_t(count) * sizeof(uint16_t)));
        std::memcpy(copy, units, size_t(count) * sizeof(uint16_t));
    }
    // Releasing only after the copy lets units point into this string's own block.
    Release();
    text = copy;
    length = copy != nullptr ? count : 0;
    owns = copy != nullptr;
}

void UTF16String::Borrow(const uint16_t* units, int32_t count)
{
    Release();
    if (units == nullptr || count <= 0)
        return;
    text = const_cast<uint16_t*>(units);
    length = count;
}

void UTF16String::BorrowManagedString(const vantor::ManagedString* string)
{
    if (string == nullptr)
    {
        Release();
        return;
    }
    Borrow(reinterpret_cast<const uint16_t*>(string->Chars()), string->length);
}
