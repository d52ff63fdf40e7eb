#pragma once

// A host for the kit's engine side (its callbacks count allocations, collect completed outputs and answer
// image locks) and helpers that build, link and compute small graphs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "Platform/ProceduralKit/PackageWriter.h"
#include "Platform/ProceduralKit/ProceduralKit.h"

namespace kittest
{
using Bytes = std::vector<uint8_t>;
using namespace prockit;

struct Pixel
{
    uint8_t r, g, b, a;
    bool operator==(const Pixel& other) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Pixel& pixel)
{
    return out << '(' << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", " << int(pixel.a)
               << ')';
}

struct Computed
{
    SubstanceOutputTexture head{};
    Bytes pixels;
    Pixel At(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = pixels.data() + (size_t(y) * head.level0Width + x) * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    }
};

// Engine-side host; one at a time (the callbacks are plain functions).
class Host
{
public:
    Host();
    ~Host();
    static Host* Current() { return s_Current; }

    SubstanceContext* context = nullptr;
    std::set<void*> live;
    int allocations = 0;
    bool failAllocations = false;
    int failAfter = -1; // fail every allocation once this many succeeded (-1 never)
    int raises = 0;
    std::vector<uint32_t> completed; // UIDs, in callback order
    std::map<uint32_t, SubstanceOutputTexture> taken;
    bool takeOutputs = true;
    // Called from the lock callback: (input index, pushed descriptor, wanted descriptor).
    std::function<void(unsigned, SubstanceTextureInputDesc*, const SubstanceTextureInputDesc*)> onLock;
    std::vector<unsigned> unlocked;

    // Handles made here are released by the destructor.
    SubstanceHandle* MakeHandle(const Bytes& linked);
    // Pushes the UIDs, starts, flushes; returns the outputs taken through the completed callback, copied.
    std::map<uint32_t, Computed> Compute(SubstanceHandle* handle, const std::vector<uint32_t>& uids,
                                         unsigned* startResult = nullptr);
    void FreeTaken();

private:
    static Host* s_Current;
    std::vector<SubstanceHandle*> m_Handles;
};

// Writes the graphs as one package and links it with every output selected, in package order.
Bytes LinkAll(const std::vector<GraphDesc>& graphs);
// UIDs of every output of a handle.
std::vector<uint32_t> OutputUIDs(SubstanceHandle* handle);

NodeDesc Uniform(float r, float g, float b, float a);
NodeDesc TwoColour(uint8_t kind, Operand a, Operand b, uint32_t parameter = 0);
GraphDesc Graph(const char* name, uint8_t log2Width, uint8_t log2Height, std::vector<NodeDesc> nodes,
                std::vector<OutputDesc> outputs, std::vector<InputDesc> inputs = {});
} // namespace kittest
