/*
 * Walks a container from its header to its last record with a bounds-checked cursor, turns each
 * record into a descriptor and stops at the first broken rule with an error code. ReadContainer
 * follows the order of the bytes because later records lean on earlier ones: nodes need their
 * graph's input types, linked outputs need the graphs' output counts. One walk serves both passes;
 * a non-null scratch turns on the visitor calls and the checks that span graphs. A visitor sees
 * records before the verdict, so what it gathered counts only when the result is kSubstanceOk.
 */
#include "Platform/ProceduralKit/PackageReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/ProceduralKit/ProceduralKit.h"

namespace prockit
{
namespace
{
// Bounds-checked little-endian reads; once a read runs past the end every later read gives 0 and the
// cursor stays failed.
class Cursor
{
public:
    Cursor(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}
    bool Failed() const { return m_Failed; }
    size_t Offset() const { return m_Offset; }
    // Compares count with what is left rather than adding it to the offset, so a huge count can
    // not wrap; m_Offset never exceeds m_Size, so the subtraction can not wrap either. A failed
    // take leaves the offset unmoved, and a take of zero bytes at the very end succeeds.
    bool Take(size_t count, const uint8_t** at)
    {
        if (m_Failed || count > m_Size - m_Offset)
        {
            m_Failed = true;
            *at = nullptr;
            return false;
        }
        *at = m_Bytes + m_Offset;
        m_Offset += count;
        return true;
    }
    uint8_t U8()
    {
        const uint8_t* at;
        return Take(1, &at) ? at[0] : 0;
    }
    uint16_t U16()
    {
        const uint8_t* at;
        return Take(2, &at) ? uint16_t(at[0] | at[1] << 8) : 0;
    }
    uint32_t U32()
    {
        const uint8_t* at;
        // Each byte is widened before its shift: as an int, a byte of 0x80 or more shifted by 24
        // would reach the sign bit. Bytes 78 56 34 12 give 0x12345678.
        return Take(4, &at)
                   ? uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24
                   : 0;
    }
    // Copies the bit pattern, so NaN and infinity arrive unchanged and callers must test for them.
    float F32()
    {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Offset = 0;
    bool m_Failed = false;
};

// Consumes all 20 bytes before judging any of them, so a refused operand still leaves the cursor
// at the next field. After a failed read the result means nothing; the caller tests Failed()
// first.
bool ReadOperand(Cursor& in, Operand& operand, uint16_t inputCount, const uint8_t* inputTypes)
{
    operand.input = in.U16();
    const uint16_t zero = in.U16();
    bool finite = true;
    for (float& value : operand.constant)
    {
        value = in.F32();
        finite = finite && std::isfinite(value);
    }
    if (zero != 0 || !finite)
        return false;
    if (operand.input == kNoInput)
        return true;
    // The range test must come first: inputTypes holds meaningful entries only below inputCount.
    return operand.input < inputCount && inputTypes[operand.input] != kSubstanceInputImage;
}

// Checks only the fields the node's kind uses; for other kinds nodeA, nodeB and parameter may hold
// anything and must not be taken as indexes.
bool NodeIsValid(const NodeDesc& node, uint16_t index, uint16_t inputCount, const uint8_t* inputTypes)
{
    switch (node.kind)
    {
    case kNodeGradient:
        return node.parameter <= 1;
    case kNodeChecker:
        return node.parameter >= 1 && node.parameter <= kMaxCheckerCells;
    case kNodeImage:
        return node.parameter < inputCount && inputTypes[node.parameter] == kSubstanceInputImage;
    case kNodeLerp:
        // Strictly earlier nodes only: node 2 may blend 0 and 1, and node 0 can never be a lerp.
        // This is what lets a graph be evaluated in stored order.
        return node.nodeA < index && node.nodeB < index;
    case kNodeUniform:
    case kNodeNoise:
    case kNodeTimeColour:
        return true;
    default:
        return false;
    }
}

// Sorts in place so that equal values become neighbours: 7, 3, 7 turns into 3, 7, 7. The caller's
// order is lost; an empty range has no duplicate.
bool HasDuplicate(uint32_t* values, size_t count)
{
    std::sort(values, values + count);
    return std::adjacent_find(values, values + count) != values + count;
}
} // namespace

bool IsServedInputType(uint32_t type)
{
    return type <= 5 || (type >= 8 && type <= 10);
}

bool IsIntInputType(uint32_t type)
{
    return type == kSubstanceInputInt || (type >= 8 && type <= 10);
}

bool IsServedImageFormat(uint32_t code)
{
    return code == kSubstanceImageRGBA8 || code == kSubstanceImageRGB8 || code == kSubstanceImageAlpha8 ||
           code == kSubstanceImageRGBA16 || code == kSubstanceImageRGB16;
}

// Reads the size field at offset 8, after signature, version and kind, and checks none of them.
// The result is only a claim until ReadContainer compares it with the real size.
bool PeekContainerSize(const uint8_t* bytes, size_t available, uint32_t* total)
{
    if (bytes == nullptr || available < kHeaderBytes)
        return false;
    *total =
        uint32_t(bytes[8]) | uint32_t(bytes[9]) << 8 | uint32_t(bytes[10]) << 16 | uint32_t(bytes[11]) << 24;
    return true;
}

unsigned ReadContainer(const uint8_t* bytes, size_t size, uint16_t kind, ContainerCounts* countsOut,
                       ContainerVisitor* visitor, uint32_t* scratch)
{
    if (bytes == nullptr && size != 0)
        return kSubstanceErrorNullArgument;
    // A short prefix that still matches the signature is reported as truncated: "KV" may yet
    // become a container, "KX" can not. The size test comes first so that memcmp never gets a null
    // pointer.
    if (size < 4)
        return size == 0 || std::memcmp(bytes, kSignature, size) == 0 ? kSubstanceErrorTruncated
                                                                      : kSubstanceErrorBadSignature;
    if (std::memcmp(bytes, kSignature, 4) != 0)
        return kSubstanceErrorBadSignature;
    if (size < kHeaderBytes)
        return kSubstanceErrorTruncated;
    // The whole header is known to be present here, so the header reads below can not fail and
    // need no Failed() test.
    Cursor in(bytes, size);
    const uint8_t* skip;
    in.Take(4, &skip);
    const uint16_t version = in.U16();
    const uint16_t containerKind = in.U16();
    ContainerCounts counts;
    counts.totalBytes = in.U32();
    counts.graphs = in.U32();
    counts.linkedOutputs = in.U32();
    const uint32_t reserved = in.U32();
    if (version != kFormatVersion)
        return kSubstanceErrorBadVersion;
    if (containerKind != kKindPackage && containerKind != kKindLinked)
        return kSubstanceErrorCorrupt;
    if (containerKind != kind)
        return kSubstanceErrorKindMismatch;
    // Too few bytes is truncated, too many is corrupt: a stated size of 100 gives the first with
    // 90 bytes and the second with 110. Past both tests, totalBytes equals size.
    if (counts.totalBytes > size)
        return kSubstanceErrorTruncated;
    if (counts.totalBytes < size || counts.totalBytes > kMaxContainerBytes || reserved != 0 ||
        counts.graphs > kMaxGraphs || (kind == kKindPackage && counts.linkedOutputs != 0))
        return kSubstanceErrorCorrupt;
    // Every graph takes at least 9 bytes and every linked output 76: counts beyond the size are corrupt
    // before anything is visited.
    if (uint64_t(counts.graphs) * 9 + uint64_t(counts.linkedOutputs) * kLinkedOutputBytes >
        size - kHeaderBytes)
        return kSubstanceErrorTruncated;

    // Scratch (second pass, counts known from the first): output count per graph, then the input, output
    // and linked-output UIDs.
    if (scratch != nullptr && (countsOut == nullptr || countsOut->graphs != counts.graphs ||
                               countsOut->linkedOutputs != counts.linkedOutputs))
        return kSubstanceErrorNullArgument;
    // Four arrays laid end to end: with 2 graphs, 3 inputs, 4 outputs and 1 linked output they
    // start at words 0, 2, 5 and 9, 10 words in all. The order and the sum must agree with
    // ScratchWords.
    uint32_t* graphOutputs = scratch;
    uint32_t* inputUIDs = scratch != nullptr ? scratch + counts.graphs : nullptr;
    uint32_t* outputUIDs = scratch != nullptr ? inputUIDs + countsOut->inputs : nullptr;
    uint32_t* linkedUIDs = scratch != nullptr ? outputUIDs + countsOut->outputs : nullptr;
    // Reused by each graph, so entries at or beyond the current inputCount may be left from an
    // earlier one.
    uint8_t inputTypes[kMaxGraphInputs];
    for (uint32_t g = 0; g < counts.graphs; ++g)
    {
        RawGraph graph;
        graph.nameLength = in.U8();
        const uint8_t* name;
        // The name points into the caller's bytes and has no terminator: use it with nameLength,
        // and copy it if it must outlive the buffer.
        in.Take(graph.nameLength, &name);
        graph.name = reinterpret_cast<const char*>(name);
        graph.log2Width = in.U8();
        graph.log2Height = in.U8();
        graph.inputCount = in.U16();
        graph.nodeCount = in.U16();
        graph.outputCount = in.U16();
        if (in.Failed())
            return kSubstanceErrorTruncated;
        if (graph.log2Width > kMaxLog2Size || graph.log2Height > kMaxLog2Size ||
            graph.inputCount > kMaxGraphInputs || graph.nodeCount > kMaxGraphNodes ||
            graph.outputCount > kMaxGraphOutputs || (graph.outputCount != 0 && graph.nodeCount == 0))
            return kSubstanceErrorCorrupt;
        // A lower bound that leaves out the input names: 2 inputs, 3 nodes and 1 output need at
        // least 48 + 156 + 8 = 212 bytes. It refuses impossible counts before the visitor hears of
        // the graph.
        const uint64_t least = uint64_t(graph.inputCount) * kInputFixedBytes +
                               uint64_t(graph.nodeCount) * kNodeBytes +
                               uint64_t(graph.outputCount) * kOutputBytes;
        if (least > size - in.Offset())
            return kSubstanceErrorTruncated;
        if (visitor != nullptr && scratch != nullptr)
            visitor->Graph(graph);
        counts.nameBytes += graph.nameLength;
        if (graphOutputs != nullptr)
            graphOutputs[g] = graph.outputCount;

        for (uint16_t i = 0; i < graph.inputCount; ++i)
        {
            RawInput input;
            input.uid = in.U32();
            input.type = in.U8();
            input.flags = in.U8();
            input.imageFormat = in.U8();
            input.nameLength = in.U8();
            const uint8_t* inputName;
            in.Take(input.nameLength, &inputName);
            input.name = reinterpret_cast<const char*>(inputName);
            for (uint32_t& value : input.value)
                value = in.U32();
            // Tested before the values are judged, because failed reads give zeros and a cut-off
            // record would otherwise be reported as corrupt for its zero UID.
            if (in.Failed())
                return kSubstanceErrorTruncated;
            const bool image = input.type == kSubstanceInputImage;
            bool valuesValid = true;
            for (uint32_t value : input.value)
            {
                float asFloat;
                std::memcpy(&asFloat, &value, 4);
                // Raw words are compared for images, so even a negative zero is refused there. The
                // word 0x7F800000 is infinity and refused for type 0, but a plain integer for type
                // 4.
                if (image ? value != 0 : (input.type <= 3 && !std::isfinite(asFloat)))
                    valuesValid = false;
            }
            if (input.uid == 0 || !IsServedInputType(input.type) ||
                (input.flags & ~kInputFlagConstant) != 0 || (kind == kKindPackage && input.flags != 0) ||
                (image && (input.flags & kInputFlagConstant) != 0) ||
                (image ? !IsServedImageFormat(input.imageFormat) : input.imageFormat != 0) || !valuesValid)
                return kSubstanceErrorCorrupt;
            inputTypes[i] = input.type;
            // The input total is known only once the walk ends, so the write is bounded by the
            // first pass's count. Counting goes on past that bound, which lets the comparison
            // after the walk notice the difference.
            if (inputUIDs != nullptr && counts.inputs < countsOut->inputs)
                inputUIDs[counts.inputs] = input.uid;
            ++counts.inputs;
            counts.nameBytes += input.nameLength;
            if (visitor != nullptr && scratch != nullptr)
                visitor->Input(input);
        }
        for (uint16_t n = 0; n < graph.nodeCount; ++n)
        {
            NodeDesc node;
            node.kind = in.U8();
            const uint8_t pad0 = in.U8();
            const uint16_t pad1 = in.U16();
            // Both operands are read whatever the first one holds: the cursor must pass them.
            const bool firstValid = ReadOperand(in, node.a, graph.inputCount, inputTypes);
            const bool secondValid = ReadOperand(in, node.b, graph.inputCount, inputTypes);
            const bool operandsValid = firstValid && secondValid;
            node.nodeA = in.U16();
            node.nodeB = in.U16();
            node.parameter = in.U32();
            if (in.Failed())
                return kSubstanceErrorTruncated;
            if (pad0 != 0 || pad1 != 0 || !operandsValid ||
                !NodeIsValid(node, n, graph.inputCount, inputTypes))
                return kSubstanceErrorCorrupt;
            ++counts.nodes;
            if (visitor != nullptr && scratch != nullptr)
                visitor->Node(node);
        }
        for (uint16_t o = 0; o < graph.outputCount; ++o)
        {
            OutputDesc output;
            output.uid = in.U32();
            output.node = in.U16();
            output.pixelFormat = in.U8();
            output.mipSetting = in.U8();
            if (in.Failed())
                return kSubstanceErrorTruncated;
            if (output.uid == 0 || output.node >= graph.nodeCount ||
                (output.pixelFormat != kSubstancePixelRGBA8 && output.pixelFormat != kSubstancePixelPVRTC4) ||
                output.mipSetting > kMaxMipSetting)
                return kSubstanceErrorCorrupt;
            if (outputUIDs != nullptr && counts.outputs < countsOut->outputs)
                outputUIDs[counts.outputs] = output.uid;
            ++counts.outputs;
            if (visitor != nullptr && scratch != nullptr)
                visitor->Output(output);
        }
    }
    for (uint32_t l = 0; l < counts.linkedOutputs; ++l)
    {
        LinkedOutputDesc output;
        output.uid = in.U32();
        output.pixelFormat = in.U8();
        output.mipSetting = in.U8();
        const uint16_t pad = in.U16();
        output.useLevels = in.U32();
        bool channelsValid = true;
        for (LinkedChannelDesc& channel : output.channels)
        {
            channel.graph = in.U16();
            channel.output = in.U16();
            channel.channel = in.U8();
            const uint8_t pad0 = in.U8();
            const uint16_t pad1 = in.U16();
            channel.levelLow = in.F32();
            channel.levelHigh = in.F32();
            // The reads stand outside the && chain, so a bad channel does not stop the rest from
            // being consumed. Within it, channel.graph is range-checked before it indexes
            // graphOutputs. Without scratch the output number stays unchecked.
            channelsValid = channelsValid && pad0 == 0 && pad1 == 0 && channel.channel <= 3 &&
                            channel.graph < counts.graphs && std::isfinite(channel.levelLow) &&
                            std::isfinite(channel.levelHigh) &&
                            (graphOutputs == nullptr || channel.output < graphOutputs[channel.graph]);
        }
        if (in.Failed())
            return kSubstanceErrorTruncated;
        if (output.uid == 0 || pad != 0 || output.useLevels > 1 || !channelsValid ||
            (output.pixelFormat != kSubstancePixelRGBA8 && output.pixelFormat != kSubstancePixelPVRTC4) ||
            output.mipSetting > kMaxMipSetting)
            return kSubstanceErrorCorrupt;
        // Needs no bound like the other UID writes: linkedOutputs comes from the header and was
        // matched with countsOut before the walk.
        if (linkedUIDs != nullptr)
            linkedUIDs[l] = output.uid;
        if (visitor != nullptr && scratch != nullptr)
            visitor->Linked(output);
    }
    if (in.Offset() != counts.totalBytes)
        return kSubstanceErrorCorrupt;

    if (scratch != nullptr)
    {
        // Must precede the duplicate search: with fewer records than before some words would be
        // unset, with more some UIDs would not have been stored.
        if (counts.inputs != countsOut->inputs || counts.outputs != countsOut->outputs)
            return kSubstanceErrorNullArgument; // not the bytes of the first pass
        // The three groups are searched separately, so an input and an output may share a UID,
        // while two inputs may not, even in different graphs.
        if (HasDuplicate(inputUIDs, counts.inputs) || HasDuplicate(outputUIDs, counts.outputs) ||
            HasDuplicate(linkedUIDs, counts.linkedOutputs))
            return kSubstanceErrorCorrupt;
    }
    // Written last and only on success: until here countsOut supplies the scratch limits, and
    // after an error the caller's counts are untouched.
    if (countsOut != nullptr)
        *countsOut = counts;
    return kSubstanceOk;
}
} // namespace prockit
