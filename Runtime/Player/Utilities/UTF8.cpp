/*
 * Converts text between UTF-8 and UTF-16 in caller-supplied buffers. The two core converters work
 * on local copies of the cursors and write them back however the loop ends, so after a stop the
 * input cursor stands at the first character not converted and the output cursor just past the
 * last unit written. The wrappers run them in lenient mode over a whole buffer and reduce the
 * result code to a bool and a count.
 */
#include "Runtime/Player/Utilities/UTF8.h"

namespace
{
// Continuation bytes that follow each lead byte (lead bytes 0xF8 and up are ill-formed, but their count
// decides whether the input ends inside them).
constexpr uint8_t TrailingByteCount(uint8_t lead)
{
    return lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
}

// Removes the marker bits picked up while accumulating a sequence of 1 + index bytes.
constexpr uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                          0x03C82080u, 0xFA082080u, 0x82082080u};
// Indexed by the total byte count of the sequence, hence the two unused leading entries.
constexpr uint8_t kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

constexpr uint32_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kSurrogateHighStart = 0xD800;
constexpr uint32_t kSurrogateHighEnd = 0xDBFF;
constexpr uint32_t kSurrogateLowStart = 0xDC00;
constexpr uint32_t kSurrogateLowEnd = 0xDFFF;
constexpr uint32_t kMaxUTF16 = 0x10FFFF;

// The Unicode Standard's table of well-formed byte sequences (continuation ranges by lead byte).
bool IsWellFormedSequence(const uint8_t* source, int length)
{
    const uint8_t lead = source[0];
    if (length == 1)
        return lead < 0x80;
    // Bytes three and four have one fixed range; the second byte's range depends on the lead and
    // is left to the switch.
    for (int i = length - 1; i >= 2; --i)
        if (source[i] < 0x80 || source[i] > 0xBF)
            return false;
    const uint8_t second = source[1];
    if (second > 0xBF)
        return false;
    // The narrowed ranges refuse overlong forms (after E0 and F0), encoded surrogates (ED) and
    // values above 0x10FFFF (F4).
    switch (lead)
    {
    case 0xE0:
        if (second < 0xA0)
            return false;
        break;
    case 0xED:
        if (second > 0x9F || second < 0x80)
            return false;
        break;
    case 0xF0:
        if (second < 0x90)
            return false;
        break;
    case 0xF4:
        if (second > 0x8F || second < 0x80)
            return false;
        break;
    default:
        if (second < 0x80)
            return false;
    }
    return lead >= 0xC2 && lead <= 0xF4;
}
} // namespace

int DecodeUTF8ToUTF16(const uint8_t*& in, const uint8_t* inEnd, uint16_t*& out, uint16_t* outEnd,
                      bool lenient)
{
    const uint8_t* source = in;
    uint16_t* target = out;
    int result = kUTFConversionOK;
    while (source < inEnd)
    {
        // Runs of ASCII need none of the checks below.
        if (*source < 0x80)
        {
            if (target >= outEnd)
            {
                result = kUTFTargetExhausted;
                break;
            }
            *target++ = *source++;
            continue;
        }
        const int extra = TrailingByteCount(*source);
        // Tested before any continuation byte is read. With E2 and one byte after it, extra is 2
        // and 2 bytes remain, so the sequence counts as cut off and the cursor stays on E2 for a
        // caller to resume from.
        if (extra >= inEnd - source)
        {
            result = kUTFSourceExhausted;
            break;
        }
        if (extra > 3 || !IsWellFormedSequence(source, extra + 1))
        {
            result = kUTFSourceIllegal;
            break;
        }
        // Whole bytes are summed, marker bits included, and the markers' total is subtracted
        // afterwards: C3 A9 gives (0xC3 << 6) + 0xA9 = 0x3169, and less 0x3080 that is 0xE9.
        uint32_t ch = 0;
        for (int i = 0; i <= extra; ++i)
        {
            if (i > 0)
                ch <<= 6;
            ch += source[i];
        }
        ch -= kOffsetsFromUTF8[extra];

        if (ch <= 0xFFFF || ch > kMaxUTF16)
        {
            if ((ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd) || ch > kMaxUTF16)
            {
                if (!lenient)
                {
                    result = kUTFSourceIllegal;
                    break;
                }
                ch = kReplacementCharacter;
            }
            if (target >= outEnd)
            {
                result = kUTFTargetExhausted;
                break;
            }
            *target++ = static_cast<uint16_t>(ch);
        }
        else
        {
            // Both halves must fit, so a surrogate pair is never split between two output buffers.
            if (outEnd - target < 2)
            {
                result = kUTFTargetExhausted;
                break;
            }
            // For 0x1F600 this leaves 0xF600; the upper ten bits (0x3D) give D83D and the lower
            // ten (0x200) give DE00.
            ch -= 0x10000;
            *target++ = static_cast<uint16_t>(kSurrogateHighStart + (ch >> 10));
            *target++ = static_cast<uint16_t>(kSurrogateLowStart + (ch & 0x3FF));
        }
        source += extra + 1;
    }
    in = source;
    out = target;
    return result;
}

int EncodeUTF16ToUTF8(const uint16_t*& in, const uint16_t* inEnd, uint8_t*& out, uint8_t* outEnd,
                      bool lenient)
{
    const uint16_t* source = in;
    uint8_t* target = out;
    int result = kUTFConversionOK;
    while (source < inEnd)
    {
        // Reading advances the source, so each break below first restores this position; otherwise
        // the refused character would be lost to the caller.
        const uint16_t* start = source;
        uint32_t ch = *source++;
        if (ch < 0x80)
        {
            if (target >= outEnd)
            {
                source = start;
                result = kUTFTargetExhausted;
                break;
            }
            *target++ = static_cast<uint8_t>(ch);
            continue;
        }
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd)
        {
            if (source < inEnd)
            {
                const uint32_t low = *source;
                if (low >= kSurrogateLowStart && low <= kSurrogateLowEnd)
                {
                    // The constant is (0xD800 << 10) + 0xDC00 - 0x10000, removing both surrogate
                    // bases and adding the plane offset in one step: D83D DE00 becomes 0x1F600.
                    ch = (ch << 10) + low - 0x35FDC00u;
                    ++source;
                }
                else if (!lenient)
                {
                    source = start;
                    result = kUTFSourceIllegal;
                    break;
                }
            }
        }
        else if (!lenient && ch >= kSurrogateLowStart && ch <= kSurrogateLowEnd)
        {
            source = start;
            result = kUTFSourceIllegal;
            break;
        }

        // For example 0x20AC takes 3 bytes with a first shift of 12: E2, then 82 and AC.
        const int bytes = ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
        if (outEnd - target < bytes)
        {
            source = start;
            result = kUTFTargetExhausted;
            break;
        }
        // Lead byte (the remaining bits with the lead mark), then the continuation bytes of 6 bits each.
        const int shift = 6 * (bytes - 1);
        *target++ = static_cast<uint8_t>((ch >> shift) | kFirstByteMark[bytes]);
        for (int s = shift - 6; s >= 0; s -= 6)
            *target++ = static_cast<uint8_t>(((ch >> s) & 0x3F) | 0x80);
    }
    in = source;
    out = target;
    return result;
}

// The output needs room for byteCount units, which suffices because no sequence yields more units
// than it has bytes. A sequence cut off at the end is left out and the call still returns true.
bool UTF8ToUTF16(const char* utf8, size_t byteCount, uint16_t* out, size_t& outUnitCount)
{
    const uint8_t* in = reinterpret_cast<const uint8_t*>(utf8);
    uint16_t* target = out;
    if (DecodeUTF8ToUTF16(in, in + byteCount, target, out + byteCount, true) == kUTFSourceIllegal)
    {
        outUnitCount = 0;
        return false;
    }
    outUnitCount = static_cast<size_t>(target - out);
    return true;
}

// When the capacity runs out, output stops before the character that does not fit and the call
// still returns true; three bytes per unit are always enough.
bool UTF16ToUTF8(const uint16_t* units, size_t unitCount, char* out, size_t outCapacity, size_t& outByteCount)
{
    const uint16_t* in = units;
    uint8_t* start = reinterpret_cast<uint8_t*>(out);
    uint8_t* target = start;
    if (EncodeUTF16ToUTF8(in, units + unitCount, target, start + outCapacity, true) == kUTFSourceIllegal)
    {
        outByteCount = 0;
        return false;
    }
    outByteCount = static_cast<size_t>(target - start);
    return true;
}

bool UTF8ToUTF16Array(const EngineString& utf8, DynamicArray<uint16_t>& out)
{
    // Sized for the worst case of one unit per byte, then cut to the real count, which is 0 on
    // failure.
    out.resize_uninitialized(utf8.size());
    size_t count = 0;
    const bool ok = UTF8ToUTF16(utf8.data(), utf8.size(), out.data(), count);
    out.resize(count);
    return ok;
}
