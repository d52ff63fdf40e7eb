/*
 * Starts the engine for a fuzz target, records what is alive at that moment, and after an input
 * brings the process back to that baseline or aborts. StartEngine fills the baseline globals and
 * ResetObjects compares against them, so the start has to come first. The drawing helpers build an
 * OpenGL ES framebuffer and hand it to the device as its back buffer, sharing the GL names and the
 * size through file statics. The remaining functions turn input bytes into numbers, game objects
 * and stream blocks, or start the managed runtime.
 */
#include "Tools/Fuzz/FuzzSupport.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Tools/Fuzz/FuzzLoadedFiles.h"
#include "Tools/Fuzz/FuzzObjects.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "Platform/Vantor/VantorRuntime.h"
#include "Platform/Host/GLContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"
#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Web/FileStream.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/IMGUI/RegisterIMGUIClasses.h"
#include "Runtime/Text/Font.h"
#include "Tools/EngineSetup/EngineSetup.h"
#include "Tools/EngineSetup/EngineSetupModules.h"

namespace fuzz
{
namespace
{
int g_BaselineObjects = 0;
std::set<int> g_BaselineIDs;
// Slots that were empty at the start are recorded as null, so putting the baseline back also
// empties them.
Object* g_BaselineManagers[ManagerContext::kManagerCount] = {};
// The object model start takes a callback without arguments, so the target's own registration
// reaches RegisterModulesAndMore through this global.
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
    // Without a world none of the checks below run, those for contact records and ignored pairs
    // included.
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    // The one body allowed is the ground body itself.
    if (world->GetBodyCount() != 1 || world->GetJointCount() != 0)
        Fail("the 2D world still holds bodies or joints");
    b2Body* ground = GetPhysics2DGroundBody();
    // A fixture left on the ground body would not change the body count, so it needs a check of
    // its own.
    if (ground == nullptr || ground->GetFixtureList() != nullptr)
        Fail("the 2D ground body still holds fixtures");
    if (const CollisionListener2D* listener = GetCollisionListener2D())
        if (listener->GetRecordCount() != 0)
            Fail("the 2D collision listener still holds contact records");
    if (const Physics2DManager* manager = GetPhysics2DManager())
        if (manager->GetIgnoredPairCount() != 0)
            Fail("the 2D physics still holds ignored collider pairs");
}

// The renderbuffers, the surfaces wrapped around them and the size the shell reports all read this
// value, so it must not change once the back buffer is made.
int s_BackBufferSize = 32;

class FuzzGfxShell : public IGfxShellServices
{
public:
    int GetSelectedRenderingAPI() override { return 3; }
    void SendFrameStats() override {}
    // Makes no context: StartES3Device already has one current, so only the size is reported.
    bool SetupGLESRendering(int, int& width, int& height) override
    {
        width = height = s_BackBufferSize;
        return true;
    }
};
FuzzGfxShell s_GfxShell;

// Never returns, so callers use the pointer they tested straight after the check.
[[noreturn]] void RefuseDevice(const char* why)
{
    std::fprintf(stderr, "fuzz: %s\n", why);
    std::abort();
}

// The back buffer: RGBA8 colour and depth-stencil renderbuffers on a framebuffer of the target's own, bound
// before the device is made; then handed to the device as its back buffer.
GLuint s_Renderbuffers[2] = {};
GLuint s_Framebuffer = 0;

void MakeBackBuffer()
{
    GLuint* renderbuffers = s_Renderbuffers;
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, s_BackBufferSize, s_BackBufferSize);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    // Depth and stencil share one renderbuffer, which is why a single attach call below serves
    // both.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, s_BackBufferSize, s_BackBufferSize);
    glGenFramebuffers(1, &s_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    // The status is that of the framebuffer bound above, which stays bound on return.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        RefuseDevice("the back buffer is incomplete");
}

// Wraps the existing renderbuffers instead of allocating new ones. It must follow MakeBackBuffer,
// since the GL names are 0 until then.
void HandBackBufferToDevice()
{
    RenderSurfaceHandle color = CreateColorSurfaceGLES30(nullptr, 0, s_Renderbuffers[0], s_BackBufferSize, s_BackBufferSize, true, 1, true);
    RenderSurfaceHandle depth = CreateDepthSurfaceGLES30(nullptr, 0, s_Renderbuffers[1], s_BackBufferSize, s_BackBufferSize, true, 1, true);
    RegisterSurfaceFramebufferGLES30(color, depth, s_Framebuffer);
    SetBackbufferSurfacesGLES30(color, depth);
}


void RegisterModulesAndMore()
{
    enginesetup::RegisterEveryModule();
    // The shader classes (the shader name map among them), the rendering classes (cameras, graphics
    // settings, lights, renderers), the font and the GUI as the player's start-up lists them.
    RegisterShaderClasses();
    RegisterCameraClasses();
    RegisterTextClasses();
    RegisterIMGUIClasses();
    if (g_RegisterMore != nullptr)
        g_RegisterMore();
}
} // namespace

void StartEngine(void (*registerMore)())
{
    // Stored before the object model starts, because that start calls RegisterModulesAndMore,
    // which reads it.
    g_RegisterMore = registerMore;
    // KAVRA_FUZZ_LOG=1 shows the engine's messages, to see what an input provokes.
    const char* showLog = std::getenv("KAVRA_FUZZ_LOG");
    // Only the first character counts: 10 shows the messages just as 1 does, while an unset or
    // empty variable or 0 drops them.
    if (showLog == nullptr || showLog[0] != '1')
        SetConsolePrintCallback(&DropMessage);
    // An audio manager an input loads sets the kit up on the capture output: no device is opened and no
    // mixer thread started.
    AudioKit::HostAudioChoice audio;
    audio.output = AudioKit::HostOutput::kCaptureVirtual;
    AudioKit::SetHostAudioBackend(audio);
    enginesetup::StartObjectModelWithAllClasses(&RegisterModulesAndMore);
    // The baseline is taken last. An object a target creates after this point is not part of it,
    // so the next ResetObjects treats it as left by the input.
    g_BaselineObjects = Object::GetRegisteredObjectCount();
    std::vector<Object*> found;
    Object::FindAllDerivedObjects(ClassID::Object, &found, false);
    for (Object* object : found)
        g_BaselineIDs.insert(object->GetInstanceID());
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        g_BaselineManagers[slot] = GetManagerPtrFromContext(slot);
}

// Uses one input byte for a table pick and five for a raw float. With 12 entries a pick of 199
// gives entry 7; used-up input gives entry 0. The count must not be zero.
float DrawNumber(InputReader& input, const float* table, size_t count)
{
    const uint8_t pick = input.U8();
    if (pick < 200)
        return table[pick % count];
    uint32_t bits = uint32_t(input.U16()) | uint32_t(input.U16()) << 16;
    float value;
    // Copies the bit pattern unchanged, so the result can be NaN, infinite or denormal.
    std::memcpy(&value, &bits, 4);
    return value;
}

GameObject* GameObjectPool::Pick()
{
    if (m_Objects.empty())
        return nullptr;
    // The pool holds instance IDs, not pointers, so an object destroyed since is looked up afresh
    // and not reached through a stale pointer. The result can be null, also when the ID belongs to
    // something other than a game object.
    const int id = m_Objects[m_Input.U8() % m_Objects.size()];
    return dynamic_cast<GameObject*>(Object::LookupInstanceID(id));
}

// Duplicates are kept. Once the pool is full, an input byte picks the entry to overwrite, so only
// then does remembering use up input.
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
    // Slots go back first: both ways out below need them restored, and the context should not
    // point at a manager that is about to be destroyed.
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

    // Counted again after the destruction: with 50 objects at the start, 51 means one survived and
    // 49 that a baseline object is gone.
    const int live = Object::GetRegisteredObjectCount();
    if (live != g_BaselineObjects)
    {
        std::fprintf(stderr, "fuzz: %d objects live after the input, %d before it\n", live,
                     g_BaselineObjects);
        std::abort();
    }
    CheckPhysics2DWorldEmpty();
}

// Copies the input into separate allocations of exactly the bytes they hold, so a memory checker
// can see a read past a short last block. The raw pointers in blocks stay valid only as long as
// storage owns the buffers.
StreamBlocks::StreamBlocks(const uint8_t* data, size_t size)
{
    // Two full blocks plus 10 bytes give three blocks, the last of 10 bytes. Exactly two full
    // blocks also give three, the last one empty, and empty input gives one empty block.
    const size_t blockCount = size / kWebStreamBlockSize + 1;
    for (size_t i = 0; i < blockCount; ++i)
    {
        const size_t at = i * kWebStreamBlockSize;
        // The block's start never passes size, because the index is at most size /
        // kWebStreamBlockSize, so the unsigned subtraction cannot wrap.
        const size_t length = size - at < kWebStreamBlockSize ? size - at : kWebStreamBlockSize;
        storage.emplace_back(new uint8_t[length == 0 ? 1 : length]);
        if (length != 0)
            std::memcpy(storage.back().get(), data + at, length);
        blocks.push_back(storage.back().get());
    }
}

// Returns, in the order of the list, the IDs of game objects that are switched on themselves but
// not yet active in the hierarchy and have no parent.
std::vector<int> ActiveRoots(const std::vector<IPersistentManager::FileObject>& objects)
{
    std::vector<int> roots;
    for (const IPersistentManager::FileObject& entry : objects)
    {
        auto* gameObject = dynamic_cast<GameObject*>(Object::LookupInstanceID(entry.instanceID));
        if (gameObject == nullptr || !gameObject->IsSelfActive() || gameObject->IsActiveInHierarchy())
            continue;
        Transform* transform = gameObject->GetTransformPtr();
        // A game object without a transform has no parent to ask for and counts as a root.
        if (transform != nullptr && transform->GetParent() != nullptr)
            continue;
        roots.push_back(entry.instanceID);
    }
    return roots;
}

bool StartManagedRuntime()
{
    // A writable array, because mkdtemp replaces the X characters in place and returns this same
    // buffer.
    char pattern[] = "/tmp/kavra-fuzz-runtime-XXXXXX";
    const char* folder = mkdtemp(pattern);
    const bool started = folder != nullptr && vantor::WriteGlobalMetadataToFolder(folder) &&
                         ScriptingRuntimeInitialize(folder, folder, 0, nullptr);
    // Runs after a failed start too, so no folder is left behind.
    if (folder != nullptr)
        DeleteFileOrDirectory(folder);
    return started;
}

GfxDevice& StartES3Device(int backBufferSize)
{
    // Set before MakeBackBuffer, which sizes its storage from it.
    s_BackBufferSize = backBufferSize;
    GLContext* context = GLContext::Create(3);
    if (context == nullptr || !GLContext::SetCurrent(context))
        RefuseDevice("no OpenGL ES 3 context");
    // Needs the context made current above, as it issues GL calls directly.
    MakeBackBuffer();
    SetGfxShellServices(&s_GfxShell);
    GfxDevice* device = CreateGfxDeviceGLES30();
    if (device == nullptr)
        RefuseDevice("no OpenGL ES 3.0 device");
    SetGfxDevice(device);
    HandBackBufferToDevice();
    GfxRect whole;
    whole.width = backBufferSize;
    whole.height = backBufferSize;
    device->SetViewport(whole);
    return *device;
}
} // namespace fuzz
