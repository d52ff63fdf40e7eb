/*
 * Builds two fixed graphs from plain descriptions, and a package holding both. Operands and nodes
 * refer to inputs and other nodes by position in their lists, while outputs and inputs also carry
 * UIDs, so reordering a list changes what a graph computes. The UIDs of the two graphs do not
 * overlap.
 */
#include "Platform/ProceduralKit/SamplePackages.h"

#include "Platform/ProceduralKit/ProceduralKit.h"

namespace prockit::samples
{
namespace
{
NodeDesc Node(uint8_t kind, Operand a, Operand b, uint32_t parameter = 0)
{
    NodeDesc node;
    node.kind = kind;
    node.a = a;
    node.b = b;
    node.parameter = parameter;
    return node;
}

OutputDesc Output(uint32_t uid, uint16_t node, uint8_t mipSetting)
{
    OutputDesc output;
    output.uid = uid;
    output.node = node;
    output.mipSetting = mipSetting;
    return output;
}
} // namespace

GraphDesc Bricks()
{
    GraphDesc graph;
    graph.name = "bricks";
    graph.log2Width = 2;
    graph.log2Height = 2;
    graph.inputs = {InputDesc::Ints(1, "$outputsize", kSubstanceInputInt2, 2, 2),
                    InputDesc::Ints(2, "$randomseed", kSubstanceInputInt, 0),
                    InputDesc::Floats(3, "mortar", kSubstanceInputFloat4, 0.5f, 0.5f, 0.5f, 1),
                    InputDesc::Floats(4, "wear", kSubstanceInputFloat, 0),
                    InputDesc::Image(5, "stamp", kSubstanceImageRGBA8)};
    // Input 3 is "wear" by position, although its UID is 4. At its default of 0 the result is node
    // 0, the checker; at 1 it is node 1, the noise.
    NodeDesc lerp = Node(kNodeLerp, Operand::Input(3), Operand::Constant(0));
    lerp.nodeA = 0;
    lerp.nodeB = 1;
    // The last argument depends on the kind: cells a side for the checker, 1 for a vertical
    // gradient, and the position of "stamp" for the image.
    graph.nodes = {Node(kNodeChecker, Operand::Constant(1, 0, 0, 1), Operand::Input(2), 2),
                   Node(kNodeNoise, Operand::Constant(0, 0, 0, 1), Operand::Constant(1, 1, 1, 1)), lerp,
                   Node(kNodeGradient, Operand::Constant(0, 0, 0, 0), Operand::Constant(1, 1, 1, 1), 1),
                   Node(kNodeImage, Operand::Constant(0), Operand::Constant(0), 4)};
    graph.outputs = {Output(101, 2, 1), Output(102, 3, 0), Output(103, 4, 1)};
    return graph;
}

GraphDesc Glow()
{
    GraphDesc graph;
    graph.name = "glow";
    graph.log2Width = 1;
    graph.log2Height = 1;
    graph.inputs = {InputDesc::Floats(11, "$time", kSubstanceInputFloat, 0),
                    InputDesc::Floats(12, "base", kSubstanceInputFloat3, 0, 0, 1)};
    graph.nodes = {Node(kNodeTimeColour, Operand::Constant(0, 0, 0, 1), Operand::Constant(1, 1, 1, 1))};
    graph.outputs = {Output(111, 0, 1)};
    return graph;
}

std::vector<uint8_t> BricksAndGlowPackage()
{
    // Bricks comes first, so it is graph 0 of the package.
    return WritePackage({Bricks(), Glow()});
}
} // namespace prockit::samples
