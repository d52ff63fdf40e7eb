#pragma once

// Smooth two-dimensional gradient noise for terrain detail placement, colour and tree bending: improved
// gradient noise in the plane z = 0, evaluated on the absolute values of the coordinates, so it is
// symmetric under negating both axes. Pure, no state; the result lies within about -1 .. 1 and is 0 on
// every integer lattice point.

// The noise at (|x|, |y|). NaN and infinite coordinates answer 0; the integer part of a coordinate is
// reduced modulo 256 before it indexes the permutation, so huge coordinates stay defined.
float PerlinNoise2D(float x, float y);
