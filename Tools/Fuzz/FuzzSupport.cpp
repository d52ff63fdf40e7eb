#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/FuzzObjects.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Text/Font.h"
#include "Tools/EngineSetup/EngineSetup.h"
#include "Tools/EngineSetup/EngineSetupModules.h"

namespace fuzz
{
namespace
{
int g_BaselineObjects = 0;
std::set<int> g_BaselineIDs;
Object* g_BaselineManagers[ManagerContext::kManagerCount] = {};
void (*g_RegisterMore)() = nullptr;

int DropMessage(int, const char*, va_list)
{
    return 0;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: %s after the input\n", what);
    std::abort();
}

// With every object gone the 2D world holds its ground body alone, without fixtures or joints, and no
// contact record, report or ignored pair names a collider.
void CheckPhysics2DWorldEmpty()
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    if (world->GetBodyCount() != 1 || world->GetJointCount() != 0)
        Fail("the 2D world still holds bodies or joints");
    b2Body* ground = GetPhysics2DGroundBody();
    if (ground == nullptr || ground->GetFixtureList() != nullptr)
        Fail("the 2D ground body still holds fixtures");
    if (const CollisionListener2D* listener = GetCollisionListener2D())
        if (listener->GetRecordCount() != 0)
            Fail("the 2D collision listener still holds contact records");
    if (const Physics2DManager* manager = GetPhysics2DManager())
        if (manager->GetIgnoredPairCount() != 0)
            Fail("the 2D physics still holds ignored collider pairs");
}

void RegisterModulesAndMore()
{
    enginesetup::RegisterEveryModule();
    // The shader classes (the shader name map among them), the rendering classes (cameras, graphics
    // settings, lights, renderers) and the font as the player's start-up lists them.
    RegisterShaderClasses();
    RegisterCameraClasses();
    RegisterTextClasses();
    if (g_RegisterMore != nullptr)
        g_RegisterMore();
}
} // namespace

void StartEngine(void (*registerMore)())
{
    g_RegisterMore = registerMore;
    // KAVRA_FUZZ_LOG=1 shows the engine's messages, to see what an input provokes.
    const char* showLog = std::getenv("KAVRA_FUZZ_LOG");
    if (showLog == nullptr || showLog[0] != '1')
        SetConsolePrintCallback(&DropMessage);
    enginesetup::StartObjectModelWithAllClasses(&RegisterModulesAndMore);
    g_BaselineObjects = Object::GetRegisteredObjectCount();
    std::vector<Object*> found;
    Object::FindAllDerivedObjects(ClassID::Object, &found, false);
    for (Object* object : found)
        g_BaselineIDs.insert(object->GetInstanceID());
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        g_BaselineManagers[slot] = GetManagerPtrFromContext(slot);
}

float DrawNumber(InputReader& input, const float* table, size_t count)
{
    const uint8_t pick = input.U8();
    if (pick < 200)
        return table[pick % count];
    uint32_t bits = uint32_t(input.U16()) | uint32_t(input.U16()) << 16;
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

GameObject* GameObjectPool::Pick()
{
    if (m_Objects.empty())
        return nullptr;
    const int id = m_Objects[m_Input.U8() % m_Objects.size()];
    return dynamic_cast<GameObject*>(Object::LookupInstanceID(id));
}

void GameObjectPool::Remember(GameObject* object)
{
    if (object == nullptr)
        return;
    if (m_Objects.size() < kMaxObjects)
        m_Objects.push_back(object->GetInstanceID());
    else
        m_Objects[m_Input.U8() % kMaxObjects] = object->GetInstanceID();
}

void ResetObjects()
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        if (GetManagerPtrFromContext(slot) != g_BaselineManagers[slot])
            SetManagerPtrInContext(slot, g_BaselineManagers[slot]);

    // No object was left behind: nothing to destroy, and no tag manager the input read is alive.
    if (Object::GetRegisteredObjectCount() == g_BaselineObjects)
    {
        CheckPhysics2DWorldEmpty();
        return;
    }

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
    CheckPhysics2DWorldEmpty();
}
bool StartManagedRuntime()
{
    char pattern[] = "/tmp/kavra-fuzz-runtime-XXXXXX";
    const char* folder = mkdtemp(pattern);
    const bool started = folder != nullptr && vantor::WriteGlobalMetadataToFolder(folder) &&
                         ScriptingRuntimeInitialize(folder, folder, 0, nullptr);
    if (folder != nullptr)
        DeleteFileOrDirectory(folder);
    return started;
}
} // namespace fuzz
