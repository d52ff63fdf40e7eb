#pragma once

// Quantised bit packing shared by compressed meshes and compressed rotation curves. A packed vector is
// numItems values of bitSize bits each in one LSB-first bit stream: value k occupies stream bits
// k * bitSize ... k * bitSize + bitSize - 1, and stream bit b is bit (b mod 8) of byte b / 8.
//
// Three forms: floats quantised over [start, start + range], unsigned integers, and quaternions of 32 bits
// each (a 3-bit header naming the dropped largest component and its sign, then 9 or 10 bits for each
// of the other three). Readers never trust a stored vector: an unpack whose bit size or data length does
// not fit its item count reports false and writes nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Serialize/SerializeTraits.h"

struct PackedFloatBits
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 20;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
    bool empty() const { return m_NumItems == 0; }
    void Clear() { *this = PackedFloatBits(); }
};

struct PackedIntBits
{
    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
    bool empty() const { return m_NumItems == 0; }
    void Clear() { *this = PackedIntBits(); }
};

struct PackedQuaternionBits
{
    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Align();
    }
};

// True when a vector of numItems values of bitSize bits fits its bytes and the bit size is 0..32.
bool PackedBitsAreConsistent(uint32_t numItems, uint32_t bitSize, size_t dataBytes);

// Quantises chunkCount chunks of itemsPerChunk floats (chunk c starts chunkStride bytes after chunk c - 1).
// With adjustBitSize the bit size grows by ceil(log2(range)) for a range above 0; the result is clamped
// to 0..32. A range of 0 or a bit size of 0 stores no bits: every item decodes as the start value.
void PackFloatBits(PackedFloatBits& out, const float* data, int itemsPerChunk, int chunkStride, int chunkCount,
                   int bitSize, bool adjustBitSize);
// chunkCount -1: numItems / itemsPerChunk. False, writing nothing, when the items asked for lie past the
// stored items or the stored vector is inconsistent.
bool UnpackFloatBits(const PackedFloatBits& in, float* out, int itemsPerChunk, int chunkStride, int startItem,
                     int chunkCount);

// The bit size is the bit length of the largest value (0 for an empty input or all zeros).
void PackIntBits(PackedIntBits& out, const uint32_t* data, int count);
void PackIntBits(PackedIntBits& out, const uint16_t* data, int count);
// numItems values into out. False, writing nothing, for an inconsistent vector.
bool UnpackIntBits(const PackedIntBits& in, uint32_t* out);
bool UnpackIntBits(const PackedIntBits& in, uint16_t* out);

void PackQuaternionBits(PackedQuaternionBits& out, const Quaternionf* data, int count);
bool UnpackQuaternionBits(const PackedQuaternionBits& in, Quaternionf* out);

// A rotation curve in its compressed stored form.
struct CompressedAnimationCurve
{
    std::string m_Path;
    PackedIntBits m_Times;
    PackedQuaternionBits m_Values;
    PackedFloatBits m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 4 + 8 + 8 + 20 + 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};

// Times in hundredths of a second from min(0, first key time), stored as differences; values as packed
// quaternions; slopes at 6 bits, 4 per key when every key's in-slope equals its out-slope bit for bit,
// else all in-slopes followed by all out-slopes.
void PackRotationCurve(CompressedAnimationCurve& out, const std::string& path, const AnimationCurveQuat& curve);
// False, leaving the curve empty (infinity modes and path still copied), when the packed vectors do not
// agree on the key count or are inconsistent.
bool UnpackRotationCurve(const CompressedAnimationCurve& in, std::string& path, AnimationCurveQuat& curve);
