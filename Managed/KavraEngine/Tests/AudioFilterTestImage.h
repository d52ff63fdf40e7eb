#pragma once

// Script classes of the audio filter tests ("AudioFilterTest.dll", namespace "Game"), each with an
// "OnAudioFilterRead": HalfVolume halves the block, FailingFilter raises System.InvalidOperationException
// every block, ToneFilter writes 0.25 into the block it was handed (and 1.0 into an array of its own,
// which must not reach the output). Every call is recorded.

#include <cstdint>
#include <mutex>
#include <vector>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace audioapitest
{
void RegisterAudioFilterTestImage();

struct FilterBlock
{
    const void* array;
    int32_t length;
    int32_t channels;
    bool onMainThread;
};
// The calls so far; the mixer thread appends while a test reads, so both go through the lock.
class FilterCalls
{
public:
    void Add(const FilterBlock& block)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Blocks.push_back(block);
    }
    std::vector<FilterBlock> Take()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<FilterBlock> out;
        out.swap(m_Blocks);
        return out;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Blocks.size();
    }

private:
    std::mutex m_Mutex;
    std::vector<FilterBlock> m_Blocks;
};
FilterCalls& RecordedFilterCalls();

struct HalfVolume : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(HalfVolume);
};
struct FailingFilter : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(FailingFilter);
};
struct ToneFilter : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ToneFilter);
};
} // namespace audioapitest
