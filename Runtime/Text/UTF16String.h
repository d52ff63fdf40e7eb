#pragma once

// A text of UTF-16 code units handed to text layout, the text-mesh cache, font character requests and the
// GUI: the units (no terminator), their count, and whether this string owns them (allocated with the
// memory label UTF16String) or borrows them.

#include <cstdint>

namespace vantor
{
struct ManagedString;
}

struct UTF16String
{
    uint16_t* text = nullptr;
    int32_t length = 0;
    bool owns = false;

    UTF16String() = default;
    // Converted through the engine's UTF-8 reader (ill-formed input gives an empty text); null or empty
    // gives null, 0, not owned.
    explicit UTF16String(const char* utf8);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    // Copies count units ([Limit: count ≥ 0]).
    void CopyFrom(const uint16_t* units, int32_t count);
    // Borrows the managed string's characters without copying; null or empty gives null, 0.
    void BorrowManagedString(const vantor::ManagedString* string);
    // Borrows caller units that outlive this string.
    void Borrow(const uint16_t* units, int32_t count);

private:
    void Release();
};
