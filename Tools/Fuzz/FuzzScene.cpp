// A serialized file opened from memory and taken in as a scene: every loadable object is read and awoken,
// then detached from the file as a level's objects are, the game objects that are stored active are
// activated from their roots, and the frame's physics runs a
// few fixed steps, so that bodies, colliders and joints the data describes are made, stepped and
// reported on. Then everything is destroyed, the 2D world must hold nothing, and the file is closed.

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
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/Web/FileStream.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

namespace
{
// Game objects stored active whose parent is not a loaded game object (the scene's roots).
std::vector<int> ActiveRoots(const std::vector<IPersistentManager::FileObject>& objects)
{
    std::vector<int> roots;
    for (const IPersistentManager::FileObject& entry : objects)
    {
        auto* gameObject = dynamic_cast<GameObject*>(Object::LookupInstanceID(entry.instanceID));
        if (gameObject == nullptr || !gameObject->IsSelfActive() || gameObject->IsActiveInHierarchy())
            continue;
        Transform* transform = gameObject->GetTransformPtr();
        if (transform != nullptr && transform->GetParent() != nullptr)
            continue;
        roots.push_back(entry.instanceID);
    }
    return roots;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stream's block table, as for serialized_file: a read past the end is caught.
    const size_t blockCount = size / kWebStreamBlockSize + 1;
    std::vector<std::unique_ptr<uint8_t[]>> storage;
    std::vector<uint8_t*> blocks;
    for (size_t i = 0; i < blockCount; ++i)
    {
        const size_t at = i * kWebStreamBlockSize;
        const size_t length = size - at < kWebStreamBlockSize ? size - at : kWebStreamBlockSize;
        storage.emplace_back(new uint8_t[length == 0 ? 1 : length]);
        if (length != 0)
            std::memcpy(storage.back().get(), data + at, length);
        blocks.push_back(storage.back().get());
    }

    if (b2World* world = GetPhysics2DWorld())
        world->SetGravity(b2Vec2(0.0f, -9.81f));
    PersistentManager& manager = CreatePersistentManager();
    const std::string path = "fuzz-memory-scene";
    if (manager.OpenSerializedFileFromMemory(path, blocks.data(), 0, size))
    {
        std::vector<IPersistentManager::FileObject> objects;
        manager.CollectFileObjects(path.c_str(), objects);
        for (const IPersistentManager::FileObject& object : objects)
            manager.LoadObjectOnMainThread(object.instanceID);
        // Scene objects are not tied to their file (objects of a file never count as active).
        for (const IPersistentManager::FileObject& object : objects)
            manager.DetachObject(object.instanceID, 0);
        for (int root : ActiveRoots(objects))
            if (auto* gameObject = dynamic_cast<GameObject*>(Object::LookupInstanceID(root)))
                gameObject->Activate();
        // KAVRA_FUZZ_LOG=1 also shows what the scene made.
        if (const char* log = std::getenv("KAVRA_FUZZ_LOG"); log != nullptr && log[0] == '1')
            if (b2World* world = GetPhysics2DWorld())
                std::fprintf(stderr, "scene: %zu objects, %d bodies, %d joints\n", objects.size(),
                             world->GetBodyCount(), world->GetJointCount());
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
