/*
 * Init makes the two managed float arrays once and a handle for each, and the getters hand a
 * stored array back only when its length is exactly the count asked for; another count gets a
 * fresh array that no handle here keeps alive.
 */
#include "Runtime/Audio/ScriptAudioBuffer.h"

#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
ScriptingClassPtr FloatClass()
{
    return GetCommonScriptingClasses().floatSingle;
}
} // namespace

bool ScriptAudioBuffer::Init(int readerLength, int filterLength)
{
    if (FloatClass() == nullptr || readerLength < 0 || filterLength < 0)
        return false;
    m_Reader = ScriptingArrayNew(FloatClass(), 4, readerLength);
    m_Filter = ScriptingArrayNew(FloatClass(), 4, filterLength);
    m_ReaderHandle = ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(m_Reader));
    m_FilterHandle = ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(m_Filter));
    return m_Reader != nullptr && m_Filter != nullptr;
}

ScriptingArrayPtr ScriptAudioBuffer::Answer(ScriptingArrayPtr stored, int count)
{
    // Compared as signed 64-bit numbers, so a negative count equals no length and ends at the null
    // answer below.
    if (stored != nullptr && int64_t(ScriptingArrayGetLength(stored)) == count)
        return stored;
    if (FloatClass() == nullptr || count < 0)
        return nullptr;
    return ScriptingArrayNew(FloatClass(), 4, count);
}

ScriptingArrayPtr ScriptAudioBuffer::GetReaderArray(int count)
{
    return Answer(m_Reader, count);
}

ScriptingArrayPtr ScriptAudioBuffer::GetFilterArray(int count)
{
    return Answer(m_Filter, count);
}
