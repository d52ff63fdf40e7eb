/*
 * Manages a caller-supplied memory block as a heap whose free blocks hang in 25 by 32 lists sorted
 * by size, with two levels of bitmaps telling which lists are filled. Malloc rounds the request,
 * finds a filled list through the bitmaps, unlinks its head and splits off what is left over. Free
 * joins a block with its free neighbours and files the result again. Neighbours are found from the
 * size word and prevPhys, so the size, the two flag bits and the list membership must change
 * together. Nothing here locks; callers must serialise access to a heap.
 */
#include "Runtime/Foundation/Memory/Tlsf.h"

#include <cstdio>
#include <cstring>

namespace tlsf
{
namespace
{
constexpr int kSlCountLog2 = 5;
constexpr int kAlignLog2 = 3;
constexpr size_t kAlign = size_t(1) << kAlignLog2;
constexpr int kFlIndexMax = 32;
constexpr int kSlCount = 1 << kSlCountLog2;
constexpr int kFlShift = kSlCountLog2 + kAlignLog2;       // 8
constexpr int kFlCount = kFlIndexMax - kFlShift + 1;      // 25
constexpr size_t kSmallBlockSize = size_t(1) << kFlShift; // 256

// Block sizes are multiples of 8, which leaves the low bits of the size word for these flags. The
// second one describes the block before this one in memory.
constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;

// A block: the previous block's address (valid only while that block is free; it lies in the previous
// block's last 8 bytes), the size word, and, while free, the free-list links (in the payload).
struct Block
{
    Block* prevPhys;
    size_t size;
    Block* nextFree;
    Block* prevFree;
};

// A used block costs just its size word, since its prevPhys field overlaps the payload of the
// block before it.
constexpr size_t kHeaderOverhead = sizeof(size_t);
constexpr size_t kStartOffset = offsetof(Block, size) + sizeof(size_t);
// 24 bytes: a free block must hold its two list links plus the prevPhys field of the block after
// it.
constexpr size_t kBlockMin = sizeof(Block) - sizeof(Block*);
constexpr size_t kBlockMax = size_t(1) << kFlIndexMax;

struct Control
{
    // End marker of the free lists, used in place of a null pointer. Unlinking can therefore write
    // to both neighbours without testing for the end.
    Block null;
    uint32_t flBitmap;
    uint32_t slBitmap[kFlCount];
    Block* blocks[kFlCount][kSlCount];
};
static_assert(sizeof(Control) == kControlSize, "control structure size");
static_assert(kBlockMin == kMinBlockSize);

inline int Fls(size_t word)
{
    return word ? 63 - __builtin_clzll(word) : -1;
}
inline int Ffs(uint32_t word)
{
    return word ? __builtin_ctz(word) : -1;
}

inline size_t SizeOf(const Block* b)
{
    return b->size & ~(kFreeBit | kPrevFreeBit);
}
inline void SetSize(Block* b, size_t size)
{
    // Keeps the flag bits already in the word, so memory that was not a block header before needs
    // them set explicitly.
    b->size = size | (b->size & (kFreeBit | kPrevFreeBit));
}
inline bool IsLast(const Block* b)
{
    return SizeOf(b) == 0;
}
inline bool IsFree(const Block* b)
{
    return (b->size & kFreeBit) != 0;
}
inline void SetFree(Block* b)
{
    b->size |= kFreeBit;
}
inline void SetUsed(Block* b)
{
    b->size &= ~kFreeBit;
}
inline bool IsPrevFree(const Block* b)
{
    return (b->size & kPrevFreeBit) != 0;
}
inline void SetPrevFree(Block* b)
{
    b->size |= kPrevFreeBit;
}
inline void SetPrevUsed(Block* b)
{
    b->size &= ~kPrevFreeBit;
}
inline Block* FromPtr(const void* ptr)
{
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(ptr)) - kStartOffset);
}
inline void* ToPtr(const Block* b)
{
    return const_cast<char*>(reinterpret_cast<const char*>(b)) + kStartOffset;
}
inline Block* Offset(const void* ptr, ptrdiff_t off)
{
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(ptr)) + off);
}
inline Block* Next(const Block* b)
{
    // The next block's structure starts 8 bytes before the end of this payload, because its first
    // field is prevPhys. The closing sentinel has size 0 and no successor, so loops must stop
    // there.
    return Offset(ToPtr(b), static_cast<ptrdiff_t>(SizeOf(b) - kHeaderOverhead));
}
inline Block* LinkNext(Block* b)
{
    Block* next = Next(b);
    // Overwrites the last 8 bytes of b's payload, so b must be free at this point.
    next->prevPhys = b;
    return next;
}
inline void MarkFree(Block* b)
{
    Block* next = LinkNext(b);
    SetPrevFree(next);
    SetFree(b);
}
inline void MarkUsed(Block* b)
{
    Block* next = Next(b);
    SetPrevUsed(next);
    SetUsed(b);
}

inline size_t AlignUp(size_t x, size_t a)
{
    return (x + a - 1) & ~(a - 1);
}
inline size_t AlignDown(size_t x, size_t a)
{
    return x - (x & (a - 1));
}

inline size_t AdjustRequest(size_t size)
{
    // A result of 0 means the request is refused; LocateFree turns it into null. Otherwise 1
    // becomes 24 and 100 becomes 104.
    if (size == 0 || size >= kBlockMax)
        return 0;
    size_t aligned = AlignUp(size, kAlign);
    return aligned < kBlockMin ? kBlockMin : aligned;
}

inline void MappingInsert(size_t size, int& fl, int& sl)
{
    if (size < kSmallBlockSize)
    {
        fl = 0;
        // Small sizes are spaced 8 bytes apart: 200 goes to list 25 of class 0.
        sl = static_cast<int>(size) / (kSmallBlockSize / kSlCount);
    }
    else
    {
        fl = Fls(size);
        // The five bits below the top bit choose the list, and the XOR removes the top bit itself.
        // For 1000 the top bit is 9, 1000 >> 4 is 62, so sl is 30 and fl becomes 2.
        sl = static_cast<int>(size >> (fl - kSlCountLog2)) ^ (1 << kSlCountLog2);
        fl -= kFlShift - 1;
    }
}

// Rounds up to the next list boundary so that any block found is large enough (good fit).
inline void MappingSearch(size_t size, int& fl, int& sl)
{
    if (size >= (size_t(1) << kSlCountLog2)) // 32 bytes
    {
        // For 1000 this adds 15, giving 1015 and list 31, whose blocks have at least 1008 bytes.
        // List 30 starts at 992 and could hold blocks that are too small, so it is passed over
        // even if one would fit.
        size_t round = (size_t(1) << (Fls(size) - kSlCountLog2)) - 1;
        size += round;
    }
    MappingInsert(size, fl, sl);
}

Block* SearchSuitable(Control* c, int& fl, int& sl)
{
    // Rounding up a request close to 4 GiB can carry it into class 25, which does not exist.
    if (fl >= kFlCount)
        return nullptr;
    uint32_t slMap = c->slBitmap[fl] & (~0u << sl);
    if (!slMap)
    {
        // No list of this class is large enough, so the smallest filled list of the next filled
        // class is taken; its blocks are all larger. fl and sl are updated because the caller
        // unlinks the block from the list actually found.
        uint32_t flMap = fl + 1 < 32 ? c->flBitmap & (~0u << (fl + 1)) : 0;
        if (!flMap)
            return nullptr;
        fl = Ffs(flMap);
        slMap = c->slBitmap[fl];
    }
    sl = Ffs(slMap);
    return c->blocks[fl][sl];
}

void RemoveFree(Control* c, Block* b, int fl, int sl)
{
    Block* prev = b->prevFree;
    Block* next = b->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (c->blocks[fl][sl] == b)
    {
        c->blocks[fl][sl] = next;
        if (next == &c->null)
        {
            // The bits must follow the lists exactly: SearchSuitable trusts them and would
            // otherwise return the end marker as a block.
            c->slBitmap[fl] &= ~(1u << sl);
            if (!c->slBitmap[fl])
                c->flBitmap &= ~(1u << fl);
        }
    }
}

void InsertFree(Control* c, Block* b, int fl, int sl)
{
    Block* current = c->blocks[fl][sl];
    b->nextFree = current;
    b->prevFree = &c->null;
    current->prevFree = b;
    c->blocks[fl][sl] = b;
    c->flBitmap |= 1u << fl;
    c->slBitmap[fl] |= 1u << sl;
}

void Remove(Control* c, Block* b)
{
    int fl, sl;
    // The list is derived from the current size, so a block has to be removed before its size
    // changes.
    MappingInsert(SizeOf(b), fl, sl);
    RemoveFree(c, b, fl, sl);
}

void Insert(Control* c, Block* b)
{
    int fl, sl;
    MappingInsert(SizeOf(b), fl, sl);
    InsertFree(c, b, fl, sl);
}

inline bool CanSplit(const Block* b, size_t size)
{
    // The remainder needs its own 8-byte size word and at least 24 bytes of payload. Splitting 136
    // for 104 just works: 136 - 104 - 8 = 24.
    return SizeOf(b) >= sizeof(Block) + size;
}

Block* Split(Block* b, size_t size)
{
    Block* rest = Offset(ToPtr(b), static_cast<ptrdiff_t>(size - kHeaderOverhead));
    size_t restSize = SizeOf(b) - (size + kHeaderOverhead);
    // The flag bits of rest come from old payload bytes. MarkFree settles its own free flag, and
    // the callers must set the flag for the block before it.
    SetSize(rest, restSize);
    SetSize(b, size);
    MarkFree(rest);
    return rest;
}

Block* Absorb(Block* prev, Block* b)
{
    // Both terms are multiples of 8, so the addition leaves prev's flag bits alone. The absorbed
    // block's size word becomes payload, hence the extra 8 bytes.
    prev->size += SizeOf(b) + kHeaderOverhead;
    LinkNext(prev);
    return prev;
}

Block* MergePrev(Control* c, Block* b)
{
    if (IsPrevFree(b))
    {
        // prevPhys may be read here because the flag says the previous block is free; otherwise
        // these bytes are that block's user data.
        Block* prev = b->prevPhys;
        Remove(c, prev);
        b = Absorb(prev, b);
    }
    return b;
}

Block* MergeNext(Control* c, Block* b)
{
    Block* next = Next(b);
    if (IsFree(next))
    {
        Remove(c, next);
        b = Absorb(b, next);
    }
    return b;
}

void TrimFree(Control* c, Block* b, size_t size)
{
    if (CanSplit(b, size))
    {
        // The remainder is not merged forward: b was free, and two free blocks never lie side by
        // side, so the block after it is in use.
        Block* rest = Split(b, size);
        LinkNext(b);
        SetPrevFree(rest);
        Insert(c, rest);
    }
}

void TrimUsed(Control* c, Block* b, size_t size)
{
    if (CanSplit(b, size))
    {
        Block* rest = Split(b, size);
        SetPrevUsed(rest);
        // When a used block shrinks, its old successor may be free, so the remainder has to be
        // joined with it to keep free blocks from touching.
        rest = MergeNext(c, rest);
        Insert(c, rest);
    }
}

Block* LocateFree(Control* c, size_t size)
{
    if (size == 0)
        return nullptr;
    int fl, sl;
    MappingSearch(size, fl, sl);
    Block* b = SearchSuitable(c, fl, sl);
    if (b != nullptr && b != &c->null)
    {
        RemoveFree(c, b, fl, sl);
        return b;
    }
    return nullptr;
}

void* PrepareUsed(Control* c, Block* b, size_t size)
{
    if (b == nullptr)
        return nullptr;
    // Trimming must come before MarkUsed, which clears the remainder's previous-free flag that
    // TrimFree sets. In the other order a later Free of the remainder's space would merge it into
    // the block in use.
    TrimFree(c, b, size);
    MarkUsed(b);
    return ToPtr(b);
}
} // namespace

Handle Create(void* mem, size_t bytes)
{
    if (bytes < kMinPoolSize || (reinterpret_cast<uintptr_t>(mem) & (kAlign - 1)) != 0)
    {
        printf("tlsf_create: Pool size must be at least %d bytes.\n", static_cast<int>(kMinPoolSize));
        return nullptr;
    }
    Control* c = static_cast<Control*>(mem);
    c->null.nextFree = &c->null;
    c->null.prevFree = &c->null;
    c->flBitmap = 0;
    for (int i = 0; i < kFlCount; ++i)
    {
        c->slBitmap[i] = 0;
        for (int j = 0; j < kSlCount; ++j)
            c->blocks[i][j] = &c->null;
    }

    // The first block starts one pointer before the pool area so that its unused prevPhys field lies
    // inside the control structure; a zero-size used sentinel ends the pool.
    char* pool = static_cast<char*>(mem) + kControlSize;
    // The 16 bytes of overhead are the size words of the first block and of the sentinel. From
    // 10000 bytes, 3448 remain as the first free block.
    size_t poolBytes = AlignDown(bytes - kControlSize - kPoolOverhead, kAlign);
    if (poolBytes >= kBlockMax)
        poolBytes = AlignDown(kBlockMax - kAlign, kAlign);
    Block* b = Offset(pool, -static_cast<ptrdiff_t>(kHeaderOverhead));
    // Cleared first because SetSize would keep whatever flag bits the raw memory holds.
    b->size = 0;
    SetSize(b, poolBytes);
    SetFree(b);
    SetPrevUsed(b);
    Insert(c, b);
    Block* sentinel = LinkNext(b);
    sentinel->size = 0;
    // A used sentinel stops MergeNext from running past the pool, and the first block's
    // previous-used flag stops MergePrev at the front.
    SetUsed(sentinel);
    SetPrevFree(sentinel);
    return c;
}

// The control structure and blocks lie inside the caller's memory, so there is nothing to release;
// the caller still owns that memory.
void Destroy(Handle) {}

void* Malloc(Handle heap, size_t size)
{
    Control* c = static_cast<Control*>(heap);
    size_t adjusted = AdjustRequest(size);
    return PrepareUsed(c, LocateFree(c, adjusted), adjusted);
}

void Free(Handle heap, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* c = static_cast<Control*>(heap);
    Block* b = FromPtr(ptr);
    // Marks the successor and stores prevPhys first, then merges both ways, and files the block
    // last because its list depends on the final size.
    MarkFree(b);
    b = MergePrev(c, b);
    b = MergeNext(c, b);
    Insert(c, b);
}

void* Realloc(Handle heap, void* ptr, size_t size)
{
    Control* c = static_cast<Control*>(heap);
    if (ptr != nullptr && size == 0)
    {
        Free(heap, ptr);
        return nullptr;
    }
    if (ptr == nullptr)
        return Malloc(heap, size);

    Block* b = FromPtr(ptr);
    Block* next = Next(b);
    size_t current = SizeOf(b);
    size_t combined = current + SizeOf(next) + kHeaderOverhead;
    size_t adjusted = AdjustRequest(size);
    if (adjusted == 0)
        return nullptr;
    // The block moves when its successor is in use or too small. With 64 bytes and a free
    // successor of 40, combined is 112, so a request of 100 (rounded to 104) grows in place.
    if (adjusted > current && (!IsFree(next) || adjusted > combined))
    {
        void* p = Malloc(heap, size);
        if (p != nullptr)
        {
            memcpy(p, ptr, current < size ? current : size);
            Free(heap, ptr);
        }
        return p;
    }
    if (adjusted > current)
    {
        MergeNext(c, b);
        // The merged successor had left the previous-free flag set in the block behind it; this
        // clears it before any trimming.
        MarkUsed(b);
    }
    TrimUsed(c, b, adjusted);
    return ptr;
}

size_t BlockSize(const void* ptr)
{
    return ptr ? SizeOf(FromPtr(ptr)) : 0;
}

void Walk(Handle heap, Walker walker, void* user)
{
    char* pool = static_cast<char*>(heap) + kControlSize;
    Block* b = Offset(pool, -static_cast<ptrdiff_t>(kHeaderOverhead));
    while (b != nullptr && !IsLast(b))
    {
        if (walker)
            walker(ToPtr(b), SizeOf(b), !IsFree(b), user);
        // The size word is read after the callback returns, so the walker must not free or resize
        // blocks.
        b = Next(b);
    }
}

int Check(Handle heap)
{
    Control* c = static_cast<Control*>(heap);
    int errors = 0;
    for (int i = 0; i < kFlCount; ++i)
    {
        for (int j = 0; j < kSlCount; ++j)
        {
            bool flBit = (c->flBitmap & (1u << i)) != 0;
            bool slBit = (c->slBitmap[i] & (1u << j)) != 0;
            Block* b = c->blocks[i][j];
            if (!flBit && slBit)
                ++errors;
            if (!slBit && b != &c->null)
                ++errors;
            if (slBit && b == &c->null)
                ++errors;
            for (; b != &c->null; b = b->nextFree)
            {
                int fl, sl;
                // A listed block must be free, lie between used neighbours, be announced by its
                // successor's flag and have the minimum size. Several violations in one block
                // count as one error.
                if (!IsFree(b) || IsPrevFree(b) || IsFree(Next(b)) || !IsPrevFree(Next(b)) ||
                    SizeOf(b) < kBlockMin)
                    ++errors;
                MappingInsert(SizeOf(b), fl, sl);
                if (fl != i || sl != j)
                    ++errors;
            }
        }
    }
    // Physical walk: flags of neighbours agree.
    char* pool = static_cast<char*>(heap) + kControlSize;
    Block* b = Offset(pool, -static_cast<ptrdiff_t>(kHeaderOverhead));
    bool prevFree = false;
    while (!IsLast(b))
    {
        if (IsPrevFree(b) != prevFree)
            ++errors;
        prevFree = IsFree(b);
        b = Next(b);
    }
    // The loop stops at the sentinel, so its flag for the last real block is compared here.
    if (IsPrevFree(b) != prevFree)
        ++errors;
    return errors;
}
} // namespace tlsf
