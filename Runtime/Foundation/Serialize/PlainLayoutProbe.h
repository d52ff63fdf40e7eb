#pragma once
// Finds whether an array element's stored form is its memory image, so that BinaryWriteTransfer can
// write an array of such elements as one block instead of field by field. Nothing is declared by the
// element types: the element's own transfer routine is run through PlainLayoutProbe, a functor that
// answers every question the way the write pass does (IsWriting, the writer's flags and build target)
// and offers every operation the write pass offers, but stores nothing. It checks each basic field the
// routine stores against the element's bytes; any other kind of field refuses.
//
// An element qualifies when its routine stores only non-bool arithmetic scalars that tile the element
// exactly: in increasing address order, contiguous from its first byte to its last, and it changes none
// of the element's bytes. Nested value structures qualify through their own routines. Strings, arrays,
// maps, references, Align, typeless data, direct writes and the cache writer all refuse.
//
// A class whose transfer routine is defined out of line and instantiated per functor (rather than in
// its header) needs an instantiation for PlainLayoutProbe too when it is trivially copyable and stored
// in arrays; the link error names it.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Serialize/CacheWriter.h"
#include "Runtime/Foundation/Serialize/TransferBase.h"

// A block cache whose blocks all share one small buffer: what is written through it is lost.
class DiscardingCacheWriter : public CacheWriterBase
{
public:
    bool CompleteWriting(uint64_t size) override;
    void LockCacheBlock(uint64_t block, uint8_t** first, uint8_t** end) override;
    void UnlockCacheBlock(uint64_t block) override;
    uint64_t GetCacheSize() const override { return sizeof(m_Block); }
    EngineString GetPathName() const override;
    uint64_t GetFileLength() const override { return 0; }

private:
    uint8_t m_Block[64];
};

class PlainLayoutProbe : public TransferBase
{
public:
    // element and size: the bytes the routine is expected to store, in order.
    PlainLayoutProbe(const void* element, size_t size, TransferInstructionFlags flags, int32_t buildTarget,
                     void* userData)
        : TransferBase(flags), m_Next(static_cast<const uint8_t*>(element)),
          m_End(static_cast<const uint8_t*>(element) + size), m_BuildTarget(buildTarget)
    {
        m_UserData = userData;
    }
    PlainLayoutProbe(const PlainLayoutProbe&) = delete;
    PlainLayoutProbe& operator=(const PlainLayoutProbe&) = delete;

    static constexpr bool IsWriting() { return true; }
    int32_t GetBuildTarget() const { return m_BuildTarget; }

    template <class T> void Transfer(T& data, const char* /*name*/, TransferMetaFlags /*flags*/ = kMetaNone)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = kMetaNone)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T> void TransferRoot(T& /*object*/, const char* /*className*/) { Refuse(); }

    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
            Record(&data, sizeof(T));
        else
            Refuse();
    }

    void WriteDirect(const void* /*source*/, size_t /*n*/) { Refuse(); }
    void Align() { Refuse(); }
    template <class S> void TransferString(S& /*data*/) { Refuse(); }
    template <class A> void TransferSTLStyleArray(A& /*data*/, TransferMetaFlags /*flags*/ = kMetaNone)
    {
        Refuse();
    }
    template <class M> void TransferSTLStyleMap(M& /*data*/, TransferMetaFlags /*flags*/ = kMetaNone)
    {
        Refuse();
    }
    template <class R> void TransferReference(R& /*reference*/) { Refuse(); }
    void TransferUInt8DynamicArray(DynamicArray<uint8_t>& /*data*/) { Refuse(); }
    void TransferTypelessDataSize(int32_t& /*size*/, const char* /*name*/ = nullptr,
                                  TransferMetaFlags /*flags*/ = kMetaNone)
    {
        Refuse();
    }
    void TransferTypelessDataBytes(int32_t /*size*/, void* /*source*/) { Refuse(); }
    // Refuses, and gives a writer whose bytes go nowhere.
    BufferedCacheWriter& GetCachedWriter();

    // True when nothing refused and the fields recorded so far cover the element to its end.
    bool IsMemoryImage() const { return !m_Refused && m_Next == m_End; }
    // The number and sizes of the recorded fields, in order, folded into one value: two runs that tiled
    // their elements differently give different signatures.
    uint64_t GetSignature() const { return m_Signature; }

private:
    void Record(const void* field, size_t size)
    {
        // A field elsewhere than right after the last one (a gap, a field out of order or stored twice,
        // memory outside the element) ends the run; so does one that passes the element's end.
        if (m_Refused || static_cast<const uint8_t*>(field) != m_Next ||
            size > static_cast<size_t>(m_End - m_Next))
        {
            Refuse();
            return;
        }
        m_Next += size;
        m_Signature = (m_Signature ^ size) * 0x100000001B3ull;
    }
    void Refuse() { m_Refused = true; }

    const uint8_t* m_Next;
    const uint8_t* m_End;
    uint64_t m_Signature = 0xCBF29CE484222325ull;
    int32_t m_BuildTarget;
    bool m_Refused = false;
    bool m_DiscardStarted = false;
    DiscardingCacheWriter m_Sink;
    BufferedCacheWriter m_Discard;
};

namespace serialize_detail
{
// Runs the element's routine through the probe on a copy of the element; false when the copy does not
// store as its memory image or the routine changed it.
template <class Element>
bool ProbeMemoryImage(const Element& sample, TransferInstructionFlags flags, int32_t buildTarget,
                      void* userData, uint64_t& signature)
{
    Element copy = std::bit_cast<Element>(sample);
    PlainLayoutProbe probe(&copy, sizeof(Element), flags, buildTarget, userData);
    SerializeTraits<Element>::Transfer(copy, probe);
    if (!probe.IsMemoryImage() || std::memcmp(&copy, &sample, sizeof(Element)) != 0)
        return false;
    signature = probe.GetSignature();
    return true;
}

template <class Element> Element FilledElement(unsigned char byte)
{
    struct Bytes
    {
        unsigned char b[sizeof(Element)];
    } bytes;
    std::memset(bytes.b, byte, sizeof(Element));
    return std::bit_cast<Element>(bytes);
}
} // namespace serialize_detail

// True when an array of Element, written with these flags and build target, stores exactly the bytes of
// its elements' memory. The routine is probed with the sample and, to catch a routine whose fields
// depend on values, with an all-zero and an all-0xFF element; all three must tile the element the same
// way. (The filled elements are only built once the sample has shown every byte to belong to an integer
// or floating-point field, so each filled byte is a valid value of its field.)
template <class Element>
bool StoresAsMemoryImage(const Element& sample, TransferInstructionFlags flags, int32_t buildTarget,
                         void* userData = nullptr)
{
    static_assert(std::is_trivially_copyable_v<Element> && std::is_class_v<Element>);
    using serialize_detail::FilledElement;
    using serialize_detail::ProbeMemoryImage;
    uint64_t sampled = 0, zeros = 0, ones = 0;
    return ProbeMemoryImage(sample, flags, buildTarget, userData, sampled) &&
           ProbeMemoryImage(FilledElement<Element>(0x00), flags, buildTarget, userData, zeros) &&
           zeros == sampled &&
           ProbeMemoryImage(FilledElement<Element>(0xFF), flags, buildTarget, userData, ones) &&
           ones == sampled;
}
