#pragma once

// Level loads recorded at the managed engine API's load call while a recorder is alive: the name, the
// index and mode asked for, and the managed heap's collection count at the time. Nothing is loaded.

#include <cstdint>
#include <string>
#include <vector>

#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/VantorHeap.h"

namespace servicestest
{
struct LevelLoad
{
    std::string name;
    int32_t index = 0;
    bool additive = true;
    bool mustCompleteNextFrame = true;
    uint64_t collections = 0;
};

class ScopedLevelLoadRecorder
{
public:
    ScopedLevelLoadRecorder() : m_Saved(Slot().function.load())
    {
        Loads().clear();
        Slot().function.store(vantor::InternalCallThunk<&Record>());
    }
    ~ScopedLevelLoadRecorder() { Slot().function.store(m_Saved); }
    ScopedLevelLoadRecorder(const ScopedLevelLoadRecorder&) = delete;
    ScopedLevelLoadRecorder& operator=(const ScopedLevelLoadRecorder&) = delete;

    static std::vector<LevelLoad>& Loads()
    {
        static std::vector<LevelLoad> s_Loads;
        return s_Loads;
    }
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const LevelLoad& load : Loads())
            names.push_back(load.name);
        return names;
    }

private:
    static vantor::InternalCallSlot& Slot() { return kavraengine::icall::Application_LoadLevelAsync; }
    static vantor::Object* Record(vantor::ManagedString* name, int32_t index, int32_t additive,
                                  int32_t mustCompleteNextFrame)
    {
        Loads().push_back(
            {Utf8(name), index, additive != 0, mustCompleteNextFrame != 0, vantor::GetCollectionCount()});
        return nullptr;
    }

    const void* m_Saved;
};
} // namespace servicestest
