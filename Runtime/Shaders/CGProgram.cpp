#include "Runtime/Shaders/CGProgram.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"

CGProgram::CGProgram(MemoryLabel label, ObjectCreateMode mode) : TextAsset(label, mode) {}

CGProgram::~CGProgram() = default;

void RegisterShaderClasses()
{
    RegisterClassCallbacksOf<CGProgram>();
}
