#pragma once
// System.Text.Encoding: UTF-8 (code page 65001) and ASCII (20127), and
// look-up by charset name.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace vantor
{
inline constexpr int32_t kCodePageUtf8 = 65001;
inline constexpr int32_t kCodePageAscii = 20127;

struct Encoding : Object
{
    VANTOR_DECLARE_CLASS(Encoding);
    int32_t _codePage;

    static Encoding* UTF8();
    static Encoding* ASCII();
    // By charset name, ASCII case-insensitively, surrounding blanks ignored;
    // an unknown name raises System.ArgumentException.
    static Encoding* GetByName(const ManagedString* name);
    // Null instead of raising.
    static Encoding* FindByName(const char* name);

    ArrayOf<uint8_t>* GetBytes(const ManagedString* text) const;
    // Decodes `count` bytes from `index`; UTF-8 turns an invalid byte into
    // U+FFFD, ASCII a byte above 0x7f into '?'.
    ManagedString* GetString(const uint8_t* bytes, int32_t count) const;
};

struct UTF8Encoding : Encoding
{
    VANTOR_DECLARE_CLASS(UTF8Encoding);
};

struct ASCIIEncoding : Encoding
{
    VANTOR_DECLARE_CLASS(ASCIIEncoding);
};
} // namespace vantor
