#pragma once

// Reads and checks the kit's containers (PackageFormat.h). The reader allocates nothing: the caller runs
// it once without scratch to learn the counts (structure, sizes and every in-graph reference checked),
// then once more with a scratch array of ScratchWords(counts) words, which also checks that UIDs are
// unique and that linked outputs name existing graph outputs. Only the second pass accepts a container.

#include <cstddef>
#include <cstdint>

#include "Platform/ProceduralKit/PackageWriter.h"

namespace prockit
{
struct RawGraph
{
    const char* name;
    uint8_t nameLength;
    uint8_t log2Width;
    uint8_t log2Height;
    uint16_t inputCount;
    uint16_t nodeCount;
    uint16_t outputCount;
};

struct RawInput
{
    uint32_t uid;
    uint8_t type;
    uint8_t flags;
    uint8_t imageFormat;
    uint8_t nameLength;
    const char* name;
    uint32_t value[4];
};

struct ContainerCounts
{
    uint32_t totalBytes = 0;
    uint32_t graphs = 0;
    uint32_t inputs = 0;
    uint32_t nodes = 0;
    uint32_t outputs = 0;
    uint32_t linkedOutputs = 0;
    uint32_t nameBytes = 0;
};

class ContainerVisitor
{
public:
    virtual ~ContainerVisitor() = default;
    virtual void Graph(const RawGraph&) {}
    virtual void Input(const RawInput&) {}
    virtual void Node(const NodeDesc&) {}
    virtual void Output(const OutputDesc&) {}
    virtual void Linked(const LinkedOutputDesc&) {}
};

constexpr uint32_t kMaxGraphInputs = 1024;
constexpr uint32_t kMaxGraphNodes = 1024;
constexpr uint32_t kMaxGraphOutputs = 1024;
constexpr uint32_t kMaxGraphs = 0xFFFF;

bool IsServedInputType(uint32_t type);
bool IsIntInputType(uint32_t type);
bool IsServedImageFormat(uint32_t code);

// Reads the container's total size from its header; false when fewer than the header's bytes are given.
bool PeekContainerSize(const uint8_t* bytes, size_t available, uint32_t* total);

inline size_t ScratchWords(const ContainerCounts& counts)
{
    return size_t(counts.graphs) + counts.inputs + counts.outputs + counts.linkedOutputs;
}

// size: the bytes available (the container must fill them exactly). First pass: scratch null, counts
// receives the counts. Second pass: counts holds the first pass's counts, scratch ScratchWords(counts)
// words; the visitor (may be null) sees every record. Returns 0 or a SubstanceError.
unsigned ReadContainer(const uint8_t* bytes, size_t size, uint16_t kind, ContainerCounts* counts,
                       ContainerVisitor* visitor, uint32_t* scratch);
} // namespace prockit
