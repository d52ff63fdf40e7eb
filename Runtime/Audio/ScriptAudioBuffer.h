#pragma once

// The managed float arrays that script audio filters and script-generated clips hand to their managed
// callbacks: a reader array and a filter array, each kept alive by a collector handle. The audio manager
// owns the buffer; freeing it leaves the handles alone (they end with the process or the next script
// domain), so a managed callback still holding an array never sees it collected under it.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptAudioBuffer
{
public:
    // False when the script runtime has no float class (no runtime running).
    bool Init(int readerLength, int filterLength);
    // The stored array when its length equals count, else a new array for this call only.
    ScriptingArrayPtr GetReaderArray(int count);
    ScriptingArrayPtr GetFilterArray(int count);

    ScriptingArrayPtr GetStoredReaderArray() const { return m_Reader; }
    ScriptingArrayPtr GetStoredFilterArray() const { return m_Filter; }

private:
    static ScriptingArrayPtr Answer(ScriptingArrayPtr stored, int count);

    ScriptingArrayPtr m_Reader = nullptr;
    ScriptingArrayPtr m_Filter = nullptr;
    uint64_t m_ReaderHandle = 0;
    uint64_t m_FilterHandle = 0;
};
