#pragma once
// Writing the stored binary form: an abstract sink of fixed-size blocks (CacheWriterBase) and the
// cursor over it (BufferedCacheWriter) that every BinaryWriteTransfer writes through.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include "Runtime/Foundation/Containers/EngineString.h"

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase();
    // Called once with the number of bytes written; false when the sink refuses.
    virtual bool CompleteWriting(uint64_t size) = 0;
    virtual bool IsFileBacked() const { return false; }
    virtual void LockCacheBlock(uint64_t block, uint8_t** first, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(uint64_t block) = 0;
    virtual uint64_t GetCacheSize() const = 0;
    virtual EngineString GetPathName() const = 0;
    virtual uint64_t GetFileLength() const = 0;
    // The base logs an error and returns null.
    virtual void* GetAddressOfMemory();
};

// Cursor over the blocks of a CacheWriterBase; keeps one block locked from InitWrite to CompleteWriting.
class BufferedCacheWriter
{
public:
    BufferedCacheWriter() = default;
    ~BufferedCacheWriter();
    BufferedCacheWriter(const BufferedCacheWriter&) = delete;
    BufferedCacheWriter& operator=(const BufferedCacheWriter&) = delete;

    void InitWrite(CacheWriterBase& cache);
    // Unlocks the block and hands the final size to the cache.
    bool CompleteWriting();

    void Write(const void* source, size_t n)
    {
        if (m_BlockEnd - m_Cursor > static_cast<ptrdiff_t>(n))
        {
            std::memcpy(m_Cursor, source, n);
            m_Cursor += n;
            return;
        }
        WriteSlow(source, n);
    }

    template <class T> void WriteValue(const T& value)
    {
        if (m_BlockEnd - m_Cursor > static_cast<ptrdiff_t>(sizeof(T)))
        {
            StoreUnaligned(m_Cursor, value);
            m_Cursor += sizeof(T);
            return;
        }
        WriteAcrossBlocks(&value, sizeof(T));
    }

    void WriteByte(uint8_t b) { WriteValue(b); }
    // n is at most one block.
    void WriteAcrossBlocks(const void* source, size_t n);
    // Writes zero bytes up to the next multiple of 4 of the position.
    void Align();
    uint64_t GetPosition() const
    {
        return static_cast<uint64_t>(m_Cursor - m_BlockFirst) + m_Block * m_BlockSize;
    }
    // Moves the cursor to the absolute position, locking its block.
    void UpdateBlock(uint64_t position);
    CacheWriterBase* GetCache() const { return m_Cache; }

private:
    template <class T> struct __attribute__((packed)) Unaligned
    {
        T value;
    };
    // A store of the value's own type rather than a byte copy: a byte store may alias anything,
    // the cursor included, so after a memcpy the compiler reloads m_Cursor and m_BlockEnd from
    // memory for the next field; a float or integer store cannot alias a pointer member.
    template <class T> static void StoreUnaligned(uint8_t* destination, const T& value)
    {
        if constexpr (sizeof(T) > 1 && std::is_arithmetic_v<T>)
            reinterpret_cast<Unaligned<T>*>(destination)->value = value;
        else
            std::memcpy(destination, &value, sizeof(T));
    }

    void WriteSlow(const void* source, size_t n);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockFirst = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    uint64_t m_Block = 0;
    uint64_t m_BlockSize = 0;
    CacheWriterBase* m_Cache = nullptr;
    bool m_Locked = false;
};
