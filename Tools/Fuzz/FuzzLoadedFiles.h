#pragma once
// What the targets that open their input as a serialized file in memory share.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"

namespace fuzz
{
// The input as a web stream's block table: full blocks, and a last block exactly as long as the bytes left
// in it, so that a read past the file's end is caught rather than landing in padding.
struct StreamBlocks
{
    StreamBlocks(const uint8_t* data, size_t size);
    std::vector<std::unique_ptr<uint8_t[]>> storage;
    std::vector<uint8_t*> blocks;
};

// Game objects stored active whose parent is not a loaded game object (a loaded file's roots).
std::vector<int> ActiveRoots(const std::vector<IPersistentManager::FileObject>& objects);
} // namespace fuzz
