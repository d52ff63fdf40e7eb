#pragma once

// Conversion between UTF-8 (the engine's text form) and UTF-16 code units (the managed runtime's, the
// text layout's), with the Unicode Standard's well-formedness rules.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Containers/EngineString.h"

enum UTFConversionResult : int
{
    kUTFConversionOK = 0,
    kUTFSourceExhausted = 1, // the input ends inside a multi-byte sequence
    kUTFTargetExhausted = 2, // no room for the next character; positions stay at the last whole one
    kUTFSourceIllegal = 3,   // positions stay at the offending character
};

// Both steps advance `in` and `out` past what they converted and never write at or past `outEnd`.
// Lenient turns code points that UTF-16 cannot carry (surrogates, beyond U+10FFFF) into U+FFFD; strict
// stops there with kUTFSourceIllegal. Ill-formed byte sequences stop with kUTFSourceIllegal either way.
int DecodeUTF8ToUTF16(const uint8_t*& in, const uint8_t* inEnd, uint16_t*& out, uint16_t* outEnd,
                      bool lenient);
// Lenient encodes unpaired surrogates as three-byte sequences of their own; strict stops at them.
int EncodeUTF16ToUTF8(const uint16_t*& in, const uint16_t* inEnd, uint8_t*& out, uint8_t* outEnd,
                      bool lenient);

// Lenient conversions reporting only ill-formed input (false, count 0); an exhausted source or target
// still gives true with what was written. `out` holds at least `byteCount` units (every input fits).
bool UTF8ToUTF16(const char* utf8, size_t byteCount, uint16_t* out, size_t& outUnitCount);
// `outCapacity` in bytes; 3 bytes per input unit always suffice.
bool UTF16ToUTF8(const uint16_t* units, size_t unitCount, char* out, size_t outCapacity,
                 size_t& outByteCount);
// The array is grown to the byte count, then cut to the unit count.
bool UTF8ToUTF16Array(const EngineString& utf8, DynamicArray<uint16_t>& out);
