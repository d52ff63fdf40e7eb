/*
 * Implements a text handle whose lowest bit tells shared common texts from counted heap blocks.
 * Setting a text searches the common table first and allocates only when nothing matches.
 * Assigning normally shares the other handle's block by raising its count, and the last release
 * frees it. Handles to common texts hold bare addresses, so the table must live as long as they
 * are read.
 */
#include "Runtime/Foundation/BaseClasses/ConstantString.h"

#include <atomic>
#include <cstring>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"

namespace
{
typedef DynamicArray<char*> CommonTexts;
CommonTexts* s_CommonStrings = nullptr;

StaticInitCleanupRegistration s_CommonStringsRegistration(&InitializeCommonStringTable,
                                                          &CleanupCommonStringTable, 0);

// Used until the table exists: like the table's texts it is never counted or freed.
const char kFallbackEmptyText[1] = {0};

std::atomic_ref<uint32_t> AtomicHeader(uint32_t* header)
{
    return std::atomic_ref<uint32_t>(*header);
}
} // namespace

const char* CommonStringTable::Find(const char* text)
{
    if (s_CommonStrings == nullptr || text == nullptr)
        return nullptr;
    for (char* entry : *s_CommonStrings)
        if (std::strcmp(entry, text) == 0)
            return entry;
    return nullptr;
}

const char* CommonStringTable::Add(const char* text)
{
    if (s_CommonStrings == nullptr)
        s_CommonStrings = KAVRA_NEW(CommonTexts, kMemString)(kMemDynamicArray);
    size_t length = std::strlen(text);
    // The 16-byte alignment keeps bit 0 of the address clear; if it were set, a handle to this
    // text would count as owned.
    char* copy = static_cast<char*>(
        AllocateLabeled(length + 1, 16, kMemStaticString, kAllocateOptionNone, "", __LINE__));
    std::memcpy(copy, text, length + 1);
    s_CommonStrings->push_back(copy);
    return copy;
}

const char* CommonStringTable::GetEmptyText()
{
    const char* empty = Find("");
    return empty != nullptr ? empty : kFallbackEmptyText;
}

void InitializeCommonStringTable()
{
    // Add does not look for duplicates, so a second run without this test would append both texts
    // again.
    if (s_CommonStrings != nullptr)
        return;
    CommonStringTable::Add("");
    CommonStringTable::Add("TextMesh");
}

void CleanupCommonStringTable()
{
    if (s_CommonStrings == nullptr)
        return;
    for (char* text : *s_CommonStrings)
        FreeLabeled(text, kMemStaticString);
    KAVRA_DELETE(s_CommonStrings, kMemString);
    s_CommonStrings = nullptr;
}

void ConstantString::InitEmpty()
{
    if (IsOwned())
        Release();
    m_Handle = reinterpret_cast<uintptr_t>(CommonStringTable::GetEmptyText());
}

// Overwrites m_Handle without releasing it, so the handle must not own a block when this is
// called.
void ConstantString::SetOwnedCopy(const char* text, MemoryLabel label)
{
    size_t length = std::strlen(text);
    // Four header bytes, the text and its zero byte: "Cube" takes 4 + 4 + 1 = 9 bytes. The text
    // starts at an even address, which leaves bit 0 free for the owned mark.
    char* block =
        static_cast<char*>(AllocateLabeled(length + 5, 16, label, kAllocateOptionNone, "", __LINE__));
    if (block == nullptr)
    {
        // Out of memory was reported by the allocator; the name falls back to the empty text.
        m_Handle = reinterpret_cast<uintptr_t>(CommonStringTable::GetEmptyText());
        return;
    }
    // The count starts at 1 below the label: label 3 gives 0x00030001.
    uint32_t header = 1u | (uint32_t(label) << 16);
    std::memcpy(block, &header, sizeof(header));
    std::memcpy(block + 4, text, length + 1);
    m_Handle = reinterpret_cast<uintptr_t>(block + 4) | 1u;
}

void ConstantString::Set(const char* text, MemoryLabel label)
{
    if (text == nullptr)
        text = "";
    // The new text may lie inside the block this handle holds: build the new handle before releasing.
    ConstantString replacement;
    if (const char* common = CommonStringTable::Find(text))
        replacement.m_Handle = reinterpret_cast<uintptr_t>(common);
    else
        replacement.SetOwnedCopy(text, label);
    Release();
    m_Handle = replacement.m_Handle;
    // The block's single reference has moved to this handle; clearing the temporary stops its
    // destructor from dropping it.
    replacement.m_Handle = 0;
}

void ConstantString::Assign(const ConstantString& other)
{
    // Equal handles already hold their own references, so no count changes. In self-assignment,
    // releasing first could free the text to be shared.
    if (this == &other || m_Handle == other.m_Handle)
        return;
    Release();
    if (!other.IsOwned())
    {
        m_Handle = other.m_Handle;
        return;
    }
    std::atomic_ref<uint32_t> header = AtomicHeader(other.Header());
    uint32_t current = header.load();
    for (;;)
    {
        // With label 3 a full header is 0x0003FFFF; adding 1 would give 0x00040000, a count of
        // zero under label 4.
        if ((current & 0xFFFFu) >= kMaxReferenceCount)
        {
            // One more reference would carry into the label bits.
            SetOwnedCopy(other.c_str(), MemoryLabel(current >> 16));
            return;
        }
        // A failed exchange reloads current, so the limit is tested again before each retry.
        if (header.compare_exchange_weak(current, current + 1))
            break;
    }
    m_Handle = other.m_Handle;
}

void ConstantString::Release()
{
    if (IsOwned())
    {
        uint32_t* header = Header();
        // Count and label come from this one atomic result, because another thread may free the
        // block once this reference is gone.
        uint32_t after = AtomicHeader(header).fetch_sub(1) - 1;
        if ((after & 0xFFFFu) == 0)
            FreeLabeled(header, MemoryLabel(after >> 16));
    }
    m_Handle = 0;
}

int ConstantString::GetReferenceCount() const
{
    return IsOwned() ? int(AtomicHeader(Header()).load() & 0xFFFFu) : 0;
}

MemoryLabel ConstantString::GetOwnedLabel() const
{
    return IsOwned() ? MemoryLabel(AtomicHeader(Header()).load() >> 16) : kMemDefault;
}
