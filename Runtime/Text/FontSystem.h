#pragma once

// The font system's process-wide start-up and clean-up: the lists of the operating system's fonts and the
// FreeType library, whose memory goes through the engine's memory manager under the label Font (16-byte
// aligned). Registered as the Font class's start-up and clean-up callbacks. Main thread only.

struct FT_LibraryRec_;
struct FT_MemoryRec_;

// The lists, then the library; "Could not initialize FreeType" when it cannot be made. The library counts
// as initialised afterwards either way (faces then cannot be opened).
void InitFontSystem();
// The scratch bitmap, the library and its memory record, the OS font table and the lists.
void CleanupFontSystem();
// Null when the library could not be made (or before InitFontSystem).
FT_LibraryRec_* GetFreeTypeLibrary();
bool IsFreeTypeInitialized();

// Makes a FreeType library over a labelled copy of memory (32 bytes, label Font) with the default modules:
// 0, or 7 after "FT_Init_FreeType: cannot allocate memory manager", or FreeType's error. The copy is
// handed out through record (free it with label Font after FT_Done_Library).
int InitFreeTypeWithEngineMemory(FT_LibraryRec_** library, const FT_MemoryRec_& memory,
                                 FT_MemoryRec_** record = nullptr);
// FreeType's memory record over the engine's allocator (label Font).
const FT_MemoryRec_& EngineFreeTypeMemory();
