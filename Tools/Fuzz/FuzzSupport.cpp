#include "Tools/Fuzz/FuzzSupport.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Tools/EngineSetup/EngineSetup.h"

namespace fuzz
{
namespace
{
int g_BaselineObjects = 0;
std::set<int> g_BaselineIDs;
Object* g_BaselineManagers[ManagerContext::kManagerCount] = {};

int DropMessage(int, const char*, va_list)
{
    return 0;
}
} // namespace

void StartEngine()
{
    // KAVRA_FUZZ_LOG=1 shows the engine's messages, to see what an input provokes.
    const char* showLog = std::getenv("KAVRA_FUZZ_LOG");
    if (showLog == nullptr || showLog[0] != '1')
        SetConsolePrintCallback(&DropMessage);
    enginesetup::StartObjectModelWithAllClasses();
    g_BaselineObjects = Object::GetRegisteredObjectCount();
    std::vector<Object*> found;
    Object::FindAllDerivedObjects(ClassID::Object, &found, false);
    for (Object* object : found)
        g_BaselineIDs.insert(object->GetInstanceID());
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        g_BaselineManagers[slot] = GetManagerPtrFromContext(slot);
}

void ResetObjects()
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        if (GetManagerPtrFromContext(slot) != g_BaselineManagers[slot])
            SetManagerPtrInContext(slot, g_BaselineManagers[slot]);

    // No object was left behind: nothing to destroy, and no tag manager the input read is alive.
    if (Object::GetRegisteredObjectCount() == g_BaselineObjects)
        return;

    enginesetup::DestroyObjectsExcept(g_BaselineIDs);

    // A tag manager the input read may have filled the process-wide tag tables.
    ResetDefaultTagsAndLayers();

    const int live = Object::GetRegisteredObjectCount();
    if (live != g_BaselineObjects)
    {
        std::fprintf(stderr, "fuzz: %d objects live after the input, %d before it\n", live,
                     g_BaselineObjects);
        std::abort();
    }
}
} // namespace fuzz
