// A serialized file opened from memory the way a downloaded container's files are: every loadable object
// is read and awoken, then everything is destroyed and the file closed.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/Web/FileStream.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stream's block table: full blocks, and a last block exactly as long as the bytes left in it, so
    // that a read past the file's end is caught rather than landing in padding.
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

    PersistentManager& manager = CreatePersistentManager();
    const std::string path = "fuzz-memory-file";
    if (manager.OpenSerializedFileFromMemory(path, blocks.data(), 0, size))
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
