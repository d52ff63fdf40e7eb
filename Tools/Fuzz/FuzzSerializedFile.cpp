// A serialized file opened from memory the way a downloaded container's files are: every loadable object
// is read and awoken, then everything is destroyed and the file closed.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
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

    PersistentManager& manager = CreatePersistentManager();
    const std::string path = "fuzz-memory-file";
    if (manager.OpenSerializedFileFromMemory(path, const_cast<uint8_t**>(stream.blocks.data()), 0, size))
    {
        std::vector<IPersistentManager::FileObject> objects;
        manager.CollectFileObjects(path.c_str(), objects);
        for (const IPersistentManager::FileObject& object : objects)
            manager.LoadObjectOnMainThread(object.instanceID);
    }
    fuzz::ResetObjects();
    manager.CloseSerializedFile(path);
    ReleasePersistentManager();
    return 0;
}
