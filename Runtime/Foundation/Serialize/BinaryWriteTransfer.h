#pragma once
// The binary write pass: stores fields in the stored binary form through a BufferedCacheWriter.
// PlainLayoutProbe offers every operation offered here: an operation added here is added there too.
#include <atomic>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Serialize/CacheWriter.h"
#include "Runtime/Foundation/Serialize/PlainLayoutProbe.h"
#include "Runtime/Foundation/Serialize/TransferBase.h"

// Arrays of structures that may store as the memory image of their elements (see PlainLayoutProbe).
template <class A>
concept ContiguousStructArray = TransferableArray<A> && std::is_class_v<typename A::value_type> &&
                                std::is_trivially_copyable_v<typename A::value_type> &&
                                requires(A & a)
{
    {
        a.data()
        } -> std::same_as<typename A::value_type*>;
};

class BinaryWriteTransfer : public TransferBase
{
public:
    BinaryWriteTransfer() = default;

    // Puts the cursor at the start of block 0 of the cache.
    void BeginTransfer(CacheWriterBase& cache, TransferInstructionFlags flags,
                       int32_t buildTarget = kBuildTargetRunningPlatform);
    // Unlocks the block and completes the cache with the position reached; false when the cache refuses.
    bool EndTransfer() { return m_Cache.CompleteWriting(); }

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
    template <class T> void TransferRoot(T& object, const char* /*className*/) { object.Transfer(*this); }

    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
            m_Cache.WriteByte(data ? 1 : 0);
        else
            m_Cache.WriteValue(data);
    }

    void WriteDirect(const void* source, size_t n) { m_Cache.Write(source, n); }
    void Align() { m_Cache.Align(); }

    // int32 length and the bytes; the caller aligns.
    template <class S> void TransferString(S& data)
    {
        size_t length = data.size();
        if (WriteCount(length))
            m_Cache.Write(data.c_str(), length);
    }

    template <class A> void TransferSTLStyleArray(A& data, TransferMetaFlags /*flags*/ = kMetaNone)
    {
        using Element = typename A::value_type;
        if (!WriteCount(data.size()))
            return;
        if constexpr (PlainScalarArray<A>)
        {
            if (data.size() > 0)
                m_Cache.Write(data.data(), data.size() * sizeof(Element));
        }
        else if constexpr (ContiguousStructArray<A>)
        {
            if (data.size() == 0)
                return;
            if (WritesAsMemoryImage(data.data()[0]))
                m_Cache.Write(data.data(), data.size() * sizeof(Element));
            else
                for (auto& element : data)
                    SerializeTraits<Element>::Transfer(element, *this);
        }
        else
        {
            for (auto& element : data)
                SerializeTraits<Element>::Transfer(element, *this);
        }
    }

    template <class M> void TransferSTLStyleMap(M& data, TransferMetaFlags /*flags*/ = kMetaNone)
    {
        if (!WriteCount(data.size()))
            return;
        for (auto& entry : data)
            SerializeTraits<std::remove_reference_t<decltype(entry)>>::Transfer(entry, *this);
    }

    template <class R> void TransferReference(R& reference) { WriteReference(reference.GetInstanceID()); }

    // The int32 count, then the bytes; the caller aligns.
    void TransferUInt8DynamicArray(DynamicArray<uint8_t>& data)
    {
        if (WriteCount(data.size()) && !data.empty())
            m_Cache.Write(data.data(), data.size());
    }

    void TransferTypelessDataSize(int32_t& size, const char* name = nullptr,
                                  TransferMetaFlags flags = kMetaNone);
    // Writes size bytes from source, then aligns.
    void TransferTypelessDataBytes(int32_t size, void* source);

    BufferedCacheWriter& GetCachedWriter() { return m_Cache; }

    // StoresAsMemoryImage for this writer's flags and build target, probed once per element type and
    // remembered for the last flags and build target found plain and the last found not plain.
    template <class Element> bool WritesAsMemoryImage(const Element& first) const
    {
        static constinit std::atomic<uint64_t> s_Plain{kNoProbeKey};
        static constinit std::atomic<uint64_t> s_NotPlain{kNoProbeKey};
        const uint64_t key = (static_cast<uint64_t>(m_Flags) << 32) | static_cast<uint32_t>(m_BuildTarget);
        if (key != kNoProbeKey)
        {
            if (s_NotPlain.load(std::memory_order_relaxed) == key)
                return false;
            if (s_Plain.load(std::memory_order_relaxed) == key)
                return true;
        }
        const bool plain = StoresAsMemoryImage(first, m_Flags, m_BuildTarget, m_UserData);
        if (key != kNoProbeKey)
            (plain ? s_Plain : s_NotPlain).store(key, std::memory_order_relaxed);
        return plain;
    }

private:
    // No writer has it: every flag set and the build target INT32_MIN.
    static constexpr uint64_t kNoProbeKey = 0xFFFFFFFF80000000ull;

    // Writes the int32 count; a count above INT32_MAX cannot be stored: error, 0 written, false.
    bool WriteCount(size_t count);
    void WriteReference(int32_t instanceID);

    BufferedCacheWriter m_Cache;
    int32_t m_BuildTarget = kBuildTargetRunningPlatform;
};
