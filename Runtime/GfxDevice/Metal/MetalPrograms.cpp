#include "Runtime/GfxDevice/Metal/MetalPrograms.h"

#include "Runtime/GfxDevice/GpuProgram.h"

MetalFunction GetMetalProgramFunction(const GpuProgram* program, int fogMode)
{
    const auto* functions = dynamic_cast<const IMetalProgramFunctions*>(program);
    return functions != nullptr ? functions->GetMetalFunction(fogMode) : MetalFunction();
}
