#pragma once

// Small packages written with the package writer, shared by the tests, the fuzz seeds and the engine side's
// fixtures. Every graph's values are easy to state by pixel.

#include "Platform/ProceduralKit/PackageWriter.h"

namespace prockit::samples
{
// Graph "bricks" (UIDs 1-5 inputs, 101-103 outputs), 4 x 4 by default:
//   inputs: "$outputsize" (int2, 2, 2), "$randomseed" (int, 0), "mortar" (float4, 0.5, 0.5, 0.5, 1),
//     "wear" (float, 0), "stamp" (image, RGBA8);
//   output 101 "diffuse": a checker of two cells a side, red (1, 0, 0, 1) and the mortar colour, lerped
//     towards noise (black to white by "$randomseed") by "wear";
//   output 102 "mask": a vertical gradient, black (0, 0, 0, 0) at the bottom to white (1, 1, 1, 1) at the
//     top, with its full mip chain;
//   output 103 "stamp": the image input.
// Graph "glow" (UIDs 11-12 inputs, 111 output), 2 x 2: "$time" (float, 0) and "base" (float3, 0, 0, 1)
//   inputs; output 111 a time colour from black (0, 0, 0, 1) to white (1, 1, 1, 1).
GraphDesc Bricks();
GraphDesc Glow();
// Both graphs in one package, bricks first.
std::vector<uint8_t> BricksAndGlowPackage();
} // namespace prockit::samples
