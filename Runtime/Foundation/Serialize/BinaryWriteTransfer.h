#pragma once
// The binary write pass: stores fields in the stored binary form through a BufferedCacheWriter.
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Serialize/CacheWriter.h"
#include "Runtime/Foundation/Serialize/TransferBase.h"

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

private:
    // Writes the int32 count; a count above INT32_MAX cannot be stored: error, 0 written, false.
    bool WriteCount(size_t count);
    void WriteReference(int32_t instanceID);

    BufferedCacheWriter m_Cache;
    int32_t m_BuildTarget = kBuildTargetRunningPlatform;
};
