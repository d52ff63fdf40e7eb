#pragma once
// The binary read pass: fills fields from the stored binary form through a BufferedCacheReader.
// Stored counts are checked against the bytes left in the range before anything is allocated; a bad
// count logs the reader's corruption message, leaves the field empty and zeroes every later read.
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ObjectDefines.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Serialize/CacheReader.h"
#include "Runtime/Foundation/Serialize/TransferBase.h"

// Standard strings of bytes and standard vectors, which the read pass can fill straight from the block.
template <class S> inline constexpr bool IsStandardString = false;
template <class C, class T, class A>
inline constexpr bool IsStandardString<std::basic_string<C, T, A>> = sizeof(C) == 1;
template <class V> inline constexpr bool IsStandardVector = false;
template <class E, class A> inline constexpr bool IsStandardVector<std::vector<E, A>> = true;

class BinaryReadTransfer : public TransferBase
{
public:
    BinaryReadTransfer() = default;

    // File-local references go to this resolver instead of the object model's FileAndPathIDToInstanceID,
    // which reaches the persistent manager that owns the file through its service interface: the owner of a
    // reader of its own file's objects answers straight away. Unset (the default): the object model's way.
    void SetReferenceResolver(const FileReferenceResolver& resolver) { m_Resolver = resolver; }

    // Reads [position, position + size) of the cache.
    void BeginTransfer(CacheReaderBase& cache, uint64_t position, uint64_t size,
                       TransferInstructionFlags flags)
    {
        m_Flags = flags;
        m_Cache.InitRead(cache, position, size);
    }
    // The absolute position reached; compare it with the expected end.
    uint64_t EndTransfer() { return m_Cache.End(); }

    static constexpr bool IsReading() { return true; }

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
        {
            // Any nonzero byte is true: a corrupt byte must not become an invalid bool.
            data = m_Cache.ReadByte() != 0;
        }
        else
        {
            m_Cache.ReadValue(data);
        }
    }

    void ReadDirect(void* destination, size_t n) { m_Cache.Read(destination, n); }
    void Align() { m_Cache.Align(); }

    template <class S> void TransferString(S& data)
    {
        int32_t count = 0;
        if (m_Cache.HasPendingResourceImage())
        {
            const void* source = ReadResourceImageArray(count, 1);
            data.resize(source != nullptr ? static_cast<size_t>(count) : 0);
            if (source != nullptr && count > 0)
                std::memcpy(data.data(), source, static_cast<size_t>(count));
            return;
        }
        if (!ReadArrayCount(count, 1))
        {
            data.resize(0);
            return;
        }
        // Characters in the locked block are copied from there in one step: a standard string ends up
        // with the same text and capacity as resized and read into, without filling it first.
        if constexpr (IsStandardString<S>)
            if (const uint8_t* bytes = m_Cache.TakeInBlock(static_cast<uint64_t>(count)))
            {
                data.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
                return;
            }
        data.resize(static_cast<size_t>(count));
        if (count > 0)
            ReadDirect(data.data(), static_cast<size_t>(count));
    }

    template <class A> void TransferSTLStyleArray(A& data, TransferMetaFlags /*flags*/ = kMetaNone)
    {
        using Element = typename A::value_type;
        int32_t count = 0;
        if constexpr (PlainScalarArray<A>)
        {
            if (m_Cache.HasPendingResourceImage())
            {
                const void* source = ReadResourceImageArray(count, sizeof(Element));
                data.resize(source != nullptr ? static_cast<size_t>(count) : 0);
                if (source != nullptr && count > 0)
                    std::memcpy(data.data(), source, static_cast<size_t>(count) * sizeof(Element));
                return;
            }
            if (!ReadArrayCount(count, sizeof(Element)))
            {
                data.resize(0);
                return;
            }
            // An empty standard vector takes elements that lie in the locked block (at their alignment)
            // straight from there: the same elements and capacity as resized and read into, without the
            // zero fill.
            if constexpr (IsStandardVector<A>)
                if (data.empty())
                {
                    static_assert(std::is_trivially_copyable_v<Element>);
                    const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(Element);
                    if (m_Cache.IsCursorAligned(alignof(Element)))
                        if (const uint8_t* taken = m_Cache.TakeInBlock(bytes))
                        {
                            const Element* first = reinterpret_cast<const Element*>(taken);
                            data.assign(first, first + count);
                            return;
                        }
                }
            // Every element is overwritten below: skip value-initialisation where the array allows it.
            if constexpr (requires { data.resize_uninitialized(size_t(0)); })
                data.resize_uninitialized(static_cast<size_t>(count));
            else
                data.resize(static_cast<size_t>(count));
            if (count > 0)
                ReadDirect(data.data(), static_cast<size_t>(count) * sizeof(Element));
        }
        else
        {
            if (!ReadArrayCount(count, SerializeTraits<Element>::kMinStoredSize))
            {
                data.resize(0);
                return;
            }
            data.resize(static_cast<size_t>(count));
            for (auto& element : data)
                SerializeTraits<Element>::Transfer(element, *this);
        }
    }

    template <class M> void TransferSTLStyleMap(M& data, TransferMetaFlags /*flags*/ = kMetaNone)
    {
        using Entry = std::pair<typename M::key_type, typename M::mapped_type>;
        data.clear();
        int32_t count = 0;
        if (!ReadArrayCount(count, SerializeTraits<Entry>::kMinStoredSize))
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            Entry entry{};
            SerializeTraits<Entry>::Transfer(entry, *this);
            data.insert(std::move(entry));
        }
    }

    template <class R> void TransferReference(R& reference)
    {
        int32_t instanceID = ReadReference();
        if constexpr (requires { reference.SetStoredInstanceID(instanceID); })
            reference.SetStoredInstanceID(instanceID);
        else
            reference.SetInstanceID(instanceID);
    }

    // A byte array as count and bytes. With a resource image requested the stream holds (count, offset)
    // instead: the array then refers to those bytes of the image without owning them, and the request is
    // cleared (an image that is missing or too short leaves the array empty, with the reader's error).
    // Otherwise the array is resized to exactly the count and the bytes are read into it; a count beyond
    // the range gives the corruption message and an empty array. The caller aligns.
    void TransferUInt8DynamicArray(DynamicArray<uint8_t>& data);

    // size receives the stored byte count (0 with the corruption message when it cannot be right).
    void TransferTypelessDataSize(int32_t& size, const char* name = nullptr,
                                  TransferMetaFlags flags = kMetaNone);
    // Reads size bytes into destination, or skips them when it is null; then aligns.
    void TransferTypelessDataBytes(int32_t size, void* destination);

    // The next string or plain array lives in this resource image (see BufferedCacheReader).
    void RequestResourceImage(ResourceImage* image) { m_Cache.RequestResourceImage(image); }
    // Reads a (count, offset) placeholder and clears the request. Returns the address of the elements
    // inside the pending image, or null (count 0) with an error when the image is missing or too short.
    const void* ReadResourceImageArray(int32_t& count, size_t elementSize);

    // Reads a stored count. False, with count 0 and the corruption message, when the count is negative
    // or more elements than the bytes left in the range can hold at minElementSize bytes each.
    bool ReadArrayCount(int32_t& count, size_t minElementSize)
    {
        m_Cache.ReadValue(count);
        // Elements that lie in the locked block lie in the range: the full check is only needed beyond it.
        if (count >= 0 && m_Cache.HasInBlock(static_cast<uint64_t>(count) * minElementSize))
            return true;
        return CheckArrayCount(count, minElementSize);
    }

    BufferedCacheReader& GetCachedReader() { return m_Cache; }

private:
    int32_t ReadReference();
    // ReadArrayCount's check of a count read, for counts beyond the locked block.
    bool CheckArrayCount(int32_t& count, size_t minElementSize);

    BufferedCacheReader m_Cache;
    FileReferenceResolver m_Resolver;
};
