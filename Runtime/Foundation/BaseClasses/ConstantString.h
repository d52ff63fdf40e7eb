#pragma once

// A pointer-sized, shared name text. Texts of the common string table ("", "TextMesh") are shared
// without counting; any other text lives in an owned block: a 32-bit header (low 16 bits reference
// count, high 16 bits memory label) followed by the text and its zero byte. The handle holds the text's
// address, with bit 0 set for owned blocks. Counts are atomic, so handles to one block may be copied and
// released on different threads.

#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryManager.h"

class ConstantString
{
public:
    // Starts as the common empty text.
    ConstantString() { InitEmpty(); }
    ConstantString(const char* text, MemoryLabel label) : m_Handle(0) { Set(text, label); }
    ConstantString(const ConstantString& other) : m_Handle(0) { Assign(other); }
    ConstantString& operator=(const ConstantString& other)
    {
        Assign(other);
        return *this;
    }
    ~ConstantString() { Release(); }

    // Releases the current text and points at the common empty text.
    void InitEmpty();
    // A text of the common table is shared; any other is copied into a new block with the label.
    void Set(const char* text, MemoryLabel label);
    // Shares the other handle's text. A block whose count is at its 16-bit limit is not shared further:
    // the text is copied into a new block with the same label.
    void Assign(const ConstantString& other);
    // Drops this handle's reference; the last one frees the block with the label from its header.
    void Release();

    // Never null.
    const char* c_str() const
    {
        return m_Handle != 0 ? reinterpret_cast<const char*>(m_Handle & ~uintptr_t(1)) : "";
    }
    bool IsOwned() const { return (m_Handle & 1u) != 0; }
    // References on an owned block; 0 for a common text.
    int GetReferenceCount() const;
    // The label of an owned block.
    MemoryLabel GetOwnedLabel() const;

    static constexpr uint32_t kMaxReferenceCount = 0xFFFFu;

private:
    uint32_t* Header() const
    {
        return reinterpret_cast<uint32_t*>((m_Handle & ~uintptr_t(1)) - sizeof(uint32_t));
    }
    void SetOwnedCopy(const char* text, MemoryLabel label);

    uintptr_t m_Handle = 0;
};
static_assert(sizeof(ConstantString) == sizeof(void*));

// The common texts, shared without counting. The table does not change after it was created.
class CommonStringTable
{
public:
    // The table entry equal to the text (exact bytes, table order), or null.
    static const char* Find(const char* text);
    // Appends a copy of the text (label StaticString).
    static const char* Add(const char* text);
    static const char* GetEmptyText();
};

// Start-up pair: creates the table with "" and "TextMesh"; the clean-up frees the texts, then the table.
void InitializeCommonStringTable();
void CleanupCommonStringTable();
