#pragma once

// The kit's container format, shared by packages (what an archive stores) and linked data (what a
// handle is made from). Little-endian, no padding:
//
//   header, 24 bytes: "KVPK", version u16 (1), kind u16 (1 package, 2 linked data), total size u32
//     (header included; the container ends exactly there), graph count u32, linked output count u32
//     (0 in a package), reserved u32 (0);
//   each graph: name (u8 length <= 255, bytes), log2 width u8, log2 height u8 (each <= 11), input count
//     u16, node count u16 (>= 1 when there are outputs), output count u16, then the inputs, the nodes and
//     the outputs;
//   input: UID u32 (not 0, unique among the container's inputs), type u8 (0-5, 8-10), flags u8 (bit 0
//     constant: linked data only; a constant input is not listed by handles), image format code u8
//     (0, 8, 12, 16 or 24 for images, else 0), name (u8 length, bytes), value 16 bytes (four floats for
//     types 0-3, four int32 for 4 and 8-10, zero for images);
//   node, 52 bytes: kind u8 (0-6), three zero bytes, operand A and operand B (20 bytes each: input index
//     u16 or 0xFFFF for the constant, u16 zero, constant four floats), node a u16, node b u16 (lerp: each
//     an earlier node), parameter u32;
//   output, 8 bytes: UID u32 (not 0, unique among the container's outputs), node u16, pixel format u8 (0 or
//     7), mip setting u8 (<= 12: 0 the full chain, n at most n levels);
//   linked output, 76 bytes (linked data only): UID u32 (not 0, unique), pixel format u8, mip setting u8,
//     u16 zero, levels flag u32 (0 or 1), four channels R, G, B, A of 16 bytes: graph u16, output u16 (of
//     that graph), channel u8 (0-3), three zero bytes, level low float, level high float.
//
// Nodes, per pixel (x, y) of a w x h image, colours as four floats; a lerp's node references and every
// operand are read before the node, so a graph has no cycle:
//   0 uniform: A;  1 gradient: A to B over x (parameter 0) or y (1) at (i + 0.5) / size;
//   2 checker: cells = parameter (1-1024) a side, A where (cx + cy) is even, else B;
//   3 noise: A to B by a hash of (x, y, "$randomseed") / 255;  4 image: the input image numbered by the
//   parameter (an image input of the graph), nearest pixel, transparent black when absent;
//   5 lerp: node a to node b by A's first component;  6 time colour: A to B by the fraction of "$time".
// An operand bound to an input reads its four values (ints as floats); image inputs can not be bound.
// "$outputsize" (type 8: log2 width, log2 height, clamped to 0..11) replaces the graph's size when the graph
// has it; "$randomseed" is type 4 and "$time" type 0. Channels convert to bytes as
// int(clamp(v, 0, 1) * 255 + 0.5), NaN as 0.

#include <cstdint>

namespace prockit
{
constexpr char kSignature[4] = {'K', 'V', 'P', 'K'};
constexpr uint16_t kFormatVersion = 1;
constexpr uint16_t kKindPackage = 1;
constexpr uint16_t kKindLinked = 2;

constexpr uint32_t kHeaderBytes = 24;
constexpr uint32_t kNodeBytes = 52;
constexpr uint32_t kOutputBytes = 8;
constexpr uint32_t kLinkedOutputBytes = 76;
constexpr uint32_t kInputFixedBytes = 8 + 16; // before and after the name

constexpr uint32_t kMaxLog2Size = 11;
constexpr uint32_t kMaxMipSetting = 12;
constexpr uint32_t kMaxCheckerCells = 1024;
constexpr uint32_t kMaxContainerBytes = 256u << 20;
constexpr uint16_t kNoInput = 0xFFFF;

constexpr uint8_t kInputFlagConstant = 1;

enum NodeKind : uint8_t
{
    kNodeUniform = 0,
    kNodeGradient = 1,
    kNodeChecker = 2,
    kNodeNoise = 3,
    kNodeImage = 4,
    kNodeLerp = 5,
    kNodeTimeColour = 6,
    kNodeKindCount = 7,
};
} // namespace prockit
