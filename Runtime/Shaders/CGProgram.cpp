#include "Runtime/Shaders/CGProgram.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Shaders/Compute/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/Procedural/SubstanceArchive.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

CGProgram::CGProgram(MemoryLabel label, ObjectCreateMode mode) : TextAsset(label, mode) {}

CGProgram::~CGProgram() = default;

void RegisterShaderClasses()
{
    // The shader assets' shutdown (error runtime shader, shader system) runs with the class clean-ups, so
    // that every host that made shaders shuts them down.
    RegisterClassCallbacksOf<Shader>(nullptr, nullptr, &Shader::Cleanup);
    RegisterClassCallbacksOf<CGProgram>();
    RegisterClassCallbacksOf<ScriptMapper>();
    RegisterClassCallbacksOf<ComputeShader>();
    RegisterMaterialClass();
    // The procedural system lives from the archive class's post-initialise to its clean-up.
    RegisterClassCallbacksOf<SubstanceArchive>(nullptr, &CreateSubstanceSystem, &DestroySubstanceSystem);
    RegisterProceduralMaterialClasses();
}
