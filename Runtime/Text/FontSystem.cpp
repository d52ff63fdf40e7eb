/*
 * Owns the process's FreeType library and routes its allocations through the engine's memory
 * manager. Start-up works on locals and stores the library and its memory record together, so both
 * pointers are set or neither is. The library keeps a pointer to the record and frees through it,
 * so the record must outlive it. Clean-up follows from that: scratch bitmap, library, record, then
 * the font lists.
 */
#include "Runtime/Text/FontSystem.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Text/GlyphRaster.h"
#include "Runtime/Text/OSFonts.h"

namespace
{
FT_Library s_Library = nullptr;
FT_Memory s_LibraryMemory = nullptr;
bool s_Initialized = false;

void* EngineAlloc(FT_Memory, long size)
{
    return size > 0 ? AllocateLabeled(size_t(size), 16, kMemFont, kAllocateOptionReturnNullIfOutOfMemory)
                    : nullptr;
}

void EngineFree(FT_Memory, void* block)
{
    FreeLabeled(block, kMemFont);
}

void* EngineRealloc(FT_Memory, long, long newSize, void* block)
{
    return ReallocateLabeled(block, size_t(newSize > 0 ? newSize : 1), 16, kMemFont,
                             kAllocateOptionReturnNullIfOutOfMemory);
}

const FT_MemoryRec_ kEngineMemory = {nullptr, &EngineAlloc, &EngineFree, &EngineRealloc};
} // namespace

const FT_MemoryRec_& EngineFreeTypeMemory()
{
    return kEngineMemory;
}

int InitFreeTypeWithEngineMemory(FT_LibraryRec_** library, const FT_MemoryRec_& memory, FT_MemoryRec_** record)
{
    static_assert(sizeof(FT_MemoryRec_) == 32, "the memory record is 32 bytes");
    FT_Memory copy = static_cast<FT_Memory>(
        AllocateLabeled(sizeof(FT_MemoryRec_), 16, kMemFont, kAllocateOptionReturnNullIfOutOfMemory));
    if (copy == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return 7;
    }
    *copy = memory;
    // FT_New_Library takes the caller's memory record but registers no modules, hence the separate
    // call for them below. When it fails, no library is left to use the copy, so the copy is freed
    // at once.
    const FT_Error error = FT_New_Library(copy, library);
    if (error != 0)
    {
        FreeLabeled(copy, kMemFont);
        return error;
    }
    FT_Add_Default_Modules(*library);
    if (record != nullptr)
        *record = copy;
    return 0;
}

void InitFontSystem()
{
    InitFontLists();
    FT_Library library = nullptr;
    FT_Memory record = nullptr;
    if (InitFreeTypeWithEngineMemory(&library, kEngineMemory, &record) != 0)
        ErrorString("Could not initialize FreeType");
    else
    {
        s_Library = library;
        s_LibraryMemory = record;
    }
    s_Initialized = true;
}

void CleanupFontSystem()
{
    // Has to precede FT_Done_Library, because the bitmap's buffer is released through that
    // library.
    ReleaseGlyphScratchBitmap();
    if (s_Initialized)
    {
        // The initialised flag is also set after a failed start-up, so the pointer needs its own
        // test.
        if (s_Library != nullptr)
        {
            FT_Done_Library(s_Library);
            FreeLabeled(s_LibraryMemory, kMemFont);
        }
        s_Library = nullptr;
        s_LibraryMemory = nullptr;
        s_Initialized = false;
    }
    ReleaseFontLists();
}

FT_LibraryRec_* GetFreeTypeLibrary()
{
    return s_Library;
}

bool IsFreeTypeInitialized()
{
    return s_Initialized;
}
