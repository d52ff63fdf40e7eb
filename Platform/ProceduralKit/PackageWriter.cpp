/*
 * Serialises graph descriptions into one byte vector, low byte first whatever the host's byte
 * order. Both public writers end in WriteContainer, which lays down a header, then each graph with
 * its inputs, nodes and outputs, then the linked outputs. Lists are preceded by their counts and
 * have no separators, so a reader reaches a record by walking those before it. The total size is
 * known only at the end and is patched into the header then.
 */
#include "Platform/ProceduralKit/PackageWriter.h"

#include <cstring>

namespace prockit
{
namespace
{
class Out
{
public:
    explicit Out(std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
    void U8(uint8_t value) { m_Bytes.push_back(value); }
    void U16(uint16_t value)
    {
        U8(uint8_t(value));
        U8(uint8_t(value >> 8));
    }
    void U32(uint32_t value)
    {
        U16(uint16_t(value));
        U16(uint16_t(value >> 16));
    }
    void F32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    // Stores one length byte and then the characters, with no terminator. A longer name is cut to
    // what that byte can count: 300 characters give the length 255 and the first 255 characters.
    void Name(const std::string& name)
    {
        const size_t length = name.size() > 255 ? 255 : name.size();
        U8(uint8_t(length));
        m_Bytes.insert(m_Bytes.end(), name.begin(), name.begin() + std::ptrdiff_t(length));
    }
    // Takes 20 bytes whichever source is in use: the input index, two zero bytes and the four
    // constants. This keeps node records at a fixed size.
    void Operand(const prockit::Operand& operand)
    {
        U16(operand.input);
        U16(0);
        for (float value : operand.constant)
            F32(value);
    }

private:
    std::vector<uint8_t>& m_Bytes;
};

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}
} // namespace

InputDesc InputDesc::Floats(uint32_t uid, std::string name, uint8_t type, float x, float y, float z, float w)
{
    InputDesc input;
    input.uid = uid;
    input.name = std::move(name);
    input.type = type;
    const float values[4] = {x, y, z, w};
    for (int i = 0; i < 4; ++i)
        input.value[i] = FloatBits(values[i]);
    return input;
}

InputDesc InputDesc::Ints(uint32_t uid, std::string name, uint8_t type, int32_t x, int32_t y, int32_t z,
                          int32_t w)
{
    InputDesc input;
    input.uid = uid;
    input.name = std::move(name);
    input.type = type;
    const int32_t values[4] = {x, y, z, w};
    // The cast keeps the two's complement bits, so -1 is stored as 0xFFFFFFFF.
    for (int i = 0; i < 4; ++i)
        input.value[i] = uint32_t(values[i]);
    return input;
}

InputDesc InputDesc::Image(uint32_t uid, std::string name, uint8_t imageFormat)
{
    InputDesc input;
    input.uid = uid;
    input.name = std::move(name);
    // Equals kSubstanceInputImage. The value words stay zero but are still written, so image
    // inputs share the layout of numeric ones.
    input.type = 5;
    input.imageFormat = imageFormat;
    return input;
}

std::vector<uint8_t> WriteContainer(uint16_t kind, const std::vector<GraphDesc>& graphs,
                                    const std::vector<LinkedOutputDesc>& outputs)
{
    std::vector<uint8_t> bytes;
    Out out(bytes);
    for (char c : kSignature)
        out.U8(uint8_t(c));
    out.U16(kFormatVersion);
    out.U16(kind);
    out.U32(0); // total size, patched below
    out.U32(uint32_t(graphs.size()));
    out.U32(uint32_t(outputs.size()));
    out.U32(0);
    for (const GraphDesc& graph : graphs)
    {
        out.Name(graph.name);
        out.U8(graph.log2Width);
        out.U8(graph.log2Height);
        // These counts have 16 bits, so each list of a graph must stay below 65536 entries.
        out.U16(uint16_t(graph.inputs.size()));
        out.U16(uint16_t(graph.nodes.size()));
        out.U16(uint16_t(graph.outputs.size()));
        for (const InputDesc& input : graph.inputs)
        {
            out.U32(input.uid);
            out.U8(input.type);
            out.U8(input.flags);
            out.U8(input.imageFormat);
            out.Name(input.name);
            for (uint32_t value : input.value)
                out.U32(value);
        }
        for (const NodeDesc& node : graph.nodes)
        {
            out.U8(node.kind);
            // Three zero bytes fill the kind up to four; with two 20-byte operands a node record
            // comes to 52 bytes.
            out.U8(0);
            out.U16(0);
            out.Operand(node.a);
            out.Operand(node.b);
            out.U16(node.nodeA);
            out.U16(node.nodeB);
            out.U32(node.parameter);
        }
        for (const OutputDesc& output : graph.outputs)
        {
            out.U32(output.uid);
            out.U16(output.node);
            out.U8(output.pixelFormat);
            out.U8(output.mipSetting);
        }
    }
    for (const LinkedOutputDesc& output : outputs)
    {
        out.U32(output.uid);
        out.U8(output.pixelFormat);
        out.U8(output.mipSetting);
        out.U16(0);
        out.U32(output.useLevels);
        // The four channels are written even if unset, 16 bytes each, so a linked output takes 12
        // + 64 = 76 bytes.
        for (const LinkedChannelDesc& channel : output.channels)
        {
            out.U16(channel.graph);
            out.U16(channel.output);
            out.U8(channel.channel);
            out.U8(0);
            out.U16(0);
            out.F32(channel.levelLow);
            out.F32(channel.levelHigh);
        }
    }
    // The size field sits at byte 8, behind the signature and two 16-bit fields, and the offset
    // must follow if they change. A total of 300 (0x12C) is stored as 2C 01 00 00.
    const uint32_t total = uint32_t(bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes[size_t(8 + i)] = uint8_t(total >> (8 * i));
    return bytes;
}

std::vector<uint8_t> WritePackage(const std::vector<GraphDesc>& graphs)
{
    return WriteContainer(kKindPackage, graphs, {});
}

std::vector<uint8_t> WriteLinkedData(const std::vector<GraphDesc>& graphs,
                                     const std::vector<LinkedOutputDesc>& outputs)
{
    return WriteContainer(kKindLinked, graphs, outputs);
}
} // namespace prockit
