#pragma once

// What the Metal device needs of a program object to build a render pipeline: its entry function for a
// fog mode. Metal programs (and the generated fixed-function ones) implement it; any other program
// answers a null function, which the pipeline creation reports.

#include "Platform/MetalShim/MetalShim.h"

class GpuProgram;

class IMetalProgramFunctions
{
public:
    virtual ~IMetalProgramFunctions() = default;
    // fogMode 0 none, 1 linear, 2 exponential, 3 exponential squared.
    virtual MetalFunction GetMetalFunction(int fogMode) const = 0;
};

// The program's function for the fog mode, or null.
MetalFunction GetMetalProgramFunction(const GpuProgram* program, int fogMode);
