#pragma once

// Writes the kit's containers (PackageFormat.h) from plain descriptions: the packages that archives store
// and the linked data the linker hands out. The writer checks nothing: what it is given is written, so
// that tests can also build refused containers.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ProceduralKit/PackageFormat.h"

namespace prockit
{
struct Operand
{
    uint16_t input = kNoInput; // index of an input of the graph, or kNoInput for the constant
    float constant[4] = {0, 0, 0, 0};

    static Operand Constant(float x, float y = 0, float z = 0, float w = 0)
    {
        Operand operand;
        operand.constant[0] = x;
        operand.constant[1] = y;
        operand.constant[2] = z;
        operand.constant[3] = w;
        return operand;
    }
    static Operand Input(uint16_t index)
    {
        Operand operand;
        operand.input = index;
        return operand;
    }
};

struct NodeDesc
{
    uint8_t kind = kNodeUniform;
    Operand a;
    Operand b;
    uint16_t nodeA = 0;
    uint16_t nodeB = 0;
    uint32_t parameter = 0;
};

struct InputDesc
{
    uint32_t uid = 0;
    std::string name;
    uint8_t type = 0;
    uint8_t flags = 0;
    uint8_t imageFormat = 0;
    uint32_t value[4] = {0, 0, 0, 0}; // bit patterns: floats or int32 by type

    static InputDesc Floats(uint32_t uid, std::string name, uint8_t type, float x, float y = 0, float z = 0,
                            float w = 0);
    static InputDesc Ints(uint32_t uid, std::string name, uint8_t type, int32_t x, int32_t y = 0,
                          int32_t z = 0, int32_t w = 0);
    static InputDesc Image(uint32_t uid, std::string name, uint8_t imageFormat);
};

struct OutputDesc
{
    uint32_t uid = 0;
    uint16_t node = 0;
    uint8_t pixelFormat = 0;
    uint8_t mipSetting = 0;
};

struct GraphDesc
{
    std::string name;
    uint8_t log2Width = 4;
    uint8_t log2Height = 4;
    std::vector<InputDesc> inputs;
    std::vector<NodeDesc> nodes;
    std::vector<OutputDesc> outputs;
};

struct LinkedChannelDesc
{
    uint16_t graph = 0;
    uint16_t output = 0;
    uint8_t channel = 0;
    float levelLow = 0;
    float levelHigh = 1;
};

struct LinkedOutputDesc
{
    uint32_t uid = 0;
    uint8_t pixelFormat = 0;
    uint8_t mipSetting = 0;
    uint32_t useLevels = 0;
    LinkedChannelDesc channels[4];
};

std::vector<uint8_t> WritePackage(const std::vector<GraphDesc>& graphs);
std::vector<uint8_t> WriteLinkedData(const std::vector<GraphDesc>& graphs,
                                     const std::vector<LinkedOutputDesc>& outputs);
std::vector<uint8_t> WriteContainer(uint16_t kind, const std::vector<GraphDesc>& graphs,
                                    const std::vector<LinkedOutputDesc>& outputs);
} // namespace prockit
