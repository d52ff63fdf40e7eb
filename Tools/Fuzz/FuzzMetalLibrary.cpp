// Shading-language texts handed to the Metal layer's library parse (translated shaders come from asset
// files). Every function a library answers is looked up and its arguments read.

#include <string>

#include "Platform/MetalShim/MetalShim.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string source(reinterpret_cast<const char*>(data), size);
    MetalError error;
    MetalLibrary library = MetalCreateSystemDefaultDevice().newLibraryWithSource(source, nullptr, &error);
    for (const std::string& name : library.functionNames())
    {
        MetalFunction function = library.newFunctionWithName(name);
        for (const MetalFunction::BufferArgument& argument : function.shimBufferArguments())
            (void)argument.size;
    }
    return 0;
}
