#pragma once

#include "Runtime/Foundation/Containers/EngineString.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Text utilities shared by the whole engine. Results are new engine strings; inputs are never modified.

// Whether the text starts with the prefix.
bool BeginsWith(const char* text, const char* prefix);

// Compares after folding only "A" to "Z" to lower case (no locale, no UTF-8 folding): 0 when equal, else
// the difference of the first differing folded characters taken as signed bytes.
int StrICmp(const char* a, const char* b);
// The same without folding.
int StrCmp(const char* a, const char* b);
// A copy with only "A" to "Z" turned to "a" to "z"; every other byte (UTF-8 included) is kept.
std::string StringToLowerAscii(std::string_view text);

// Leading blanks, an optional sign and decimal digits up to the first other character; 0 when there are
// none. Values beyond the 32-bit range are clamped.
int StringToInt(const char* text);
EngineString IntToString(int value);

// An optional sign, decimal digits and, after a ".", fraction digits, accumulated in double precision.
// The consumed count (when not null) covers sign, digits and the "." even when no digit follows it.
float StringToFloat(const char* text, int* outConsumed = nullptr);

// printf-style formatting into a 10240-byte buffer: results are cut to 10239 characters.
EngineString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
EngineString FormatStringV(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
enum
{
    kFormatStringBufferSize = 10240
};
// vsnprintf itself.
int FormatToBuffer(char* buffer, size_t size, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

EngineString ConcatCStrings(const char* a, const char* b);
EngineString ConcatStringAndCString(const EngineString& text, const char* tail);

// Reads count bytes from 2 * count characters, high digit first: "0".."9" are digits, up to "Z" counts as
// character - 55 ("A" = 10), anything else as character - 87 ("a" = 10). Characters are not validated;
// reading stops at the end of the text and missing digits count as 0.
void HexStringToBytes(const char* text, size_t count, void* output);
// 2 * count lowercase hex digits, high digit first for each byte.
EngineString BytesToHexString(const void* bytes, size_t count);

// Engine version texts such as "4.7.2f1" become numbers that compare in release order (0x04728001).
uint32_t VersionStringToNumber(const char* text);

// A new random (version 4) universally unique identifier.
void CreateGUID(unsigned char output[16]);
// 32 lowercase hex digits: the bytes in order, each written low digit first (01 23 45 67 → "10325476").
EngineString GUIDToString(const unsigned char guid[16]);
