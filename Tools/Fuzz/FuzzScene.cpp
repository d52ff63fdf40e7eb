// A serialized file opened from memory and taken in as a scene: every loadable object is read and awoken,
// then detached from the file as a level's objects are, the game objects that are stored active are
// activated from their roots, the frame's canvas passes run over the canvases it holds, and the frame's
// physics runs a few fixed steps, so that bodies, colliders and joints the data describes are made,
// stepped and reported on. Then everything is destroyed, the 2D world must hold nothing, and the file is
// closed.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/Web/FileStream.h"
#include "Tools/Fuzz/FuzzLoadedFiles.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::StreamBlocks stream(data, size);

    if (b2World* world = GetPhysics2DWorld())
        world->SetGravity(b2Vec2(0.0f, -9.81f));
    PersistentManager& manager = CreatePersistentManager();
    const std::string path = "fuzz-memory-scene";
    if (manager.OpenSerializedFileFromMemory(path, const_cast<uint8_t**>(stream.blocks.data()), 0, size))
    {
        std::vector<IPersistentManager::FileObject> objects;
        manager.CollectFileObjects(path.c_str(), objects);
        for (const IPersistentManager::FileObject& object : objects)
            manager.LoadObjectOnMainThread(object.instanceID);
        // Scene objects are not tied to their file (objects of a file never count as active).
        for (const IPersistentManager::FileObject& object : objects)
            manager.DetachObject(object.instanceID, 0);
        for (int root : fuzz::ActiveRoots(objects))
            if (auto* gameObject = dynamic_cast<GameObject*>(Object::LookupInstanceID(root)))
                gameObject->Activate();
        // KAVRA_FUZZ_LOG=1 also shows what the scene made.
        if (const char* log = std::getenv("KAVRA_FUZZ_LOG"); log != nullptr && log[0] == '1')
            if (b2World* world = GetPhysics2DWorld())
                std::fprintf(stderr, "scene: %zu objects, %d bodies, %d joints\n", objects.size(),
                             world->GetBodyCount(), world->GetJointCount());
        // The frame's canvas passes: screen rects, placement, gathering, re-batching and queueing (the
        // overlay pass draws only with a device).
        const PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
        for (int slot : {kCanvasStartOfFrame, kUpdateScreenSpaceCameraCanvases, kSendWillRenderCanvases,
                         kPrepareWorldSpaceCanvases, kPrepareScreenSpaceCanvases, kDrawScreenOverlayCanvases})
            if (loop.slots[slot] != nullptr)
                loop.slots[slot]();
        if (Physics2DManager* physics = GetPhysics2DManager())
        {
            for (int step = 0; step < 3; ++step)
                physics->FixedUpdate();
            physics->DynamicUpdate();
        }
    }
    fuzz::ResetObjects();
    manager.CloseSerializedFile(path);
    ReleasePersistentManager();
    return 0;
}
