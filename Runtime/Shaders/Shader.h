#pragma once

// The shader asset's class identity: its class ID, so that references to shaders (PPtr<Shader>) can be
// stored, read and remapped before the shader asset itself is in the build. The shader work turns this
// into the asset class (a TextAsset that parses its source); until then it has no instances.
//
// Not registered: a stored shader read through this identity would be read as something it is not, so
// files holding shader objects keep refusing them, and references to shaders stay unresolved IDs.
// Dereferencing a PPtr<Shader> does not compile until Shader derives from Object.

#include "Runtime/Foundation/BaseClasses/ClassIDs.h"

class Shader
{
public:
    static constexpr int kClassID = ClassID::Shader;
};
