#pragma once

// Two-Level Segregated Fit heap over one memory block (constant-time malloc and free). 8-byte granularity
// and alignment; minimum block 24 bytes; sizes below 256 form first-level class 0, then one class per
// power of two (25 classes); 32 second-level lists per class. The control structure sits at the start of
// the block.

#include <cstddef>
#include <cstdint>

namespace tlsf
{
typedef void* Handle;

// Bytes the control structure and the pool's sentinels take from a block.
constexpr size_t kControlSize = 6536;
constexpr size_t kPoolOverhead = 16;
constexpr size_t kMinBlockSize = 24;
// Smallest block Create accepts [bytes].
constexpr size_t kMinPoolSize = kControlSize + kPoolOverhead + kMinBlockSize; // 6576

// Creates a heap over bytes at mem (8-aligned). Null (and a console message) when bytes is too small.
Handle Create(void* mem, size_t bytes);
void Destroy(Handle heap);
// Null when no free block is large enough, for 0 and for 4 GiB or more.
void* Malloc(Handle heap, size_t size);
// Grows or shrinks in place when it can, else moves within the heap; null (old block kept) on failure.
void* Realloc(Handle heap, void* ptr, size_t size);
void Free(Handle heap, void* ptr);
// Usable size of a used block [bytes].
size_t BlockSize(const void* ptr);

// Number of structural errors found (0 = consistent).
int Check(Handle heap);
typedef void (*Walker)(void* ptr, size_t size, bool used, void* user);
void Walk(Handle heap, Walker walker, void* user);
} // namespace tlsf
