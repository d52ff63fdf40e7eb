#pragma once

// The render state of a pass: its fixed-function and blend/depth/stencil/raster values, its six program
// slots and the device state objects made for each material state key. Pass building implements it (one
// concrete state per pass); the runtime pass (Surfex::Pass) owns it and reads only what is declared here.

#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class VertexChannelBindings;

namespace Surfex
{
class PropertySheet;
class Program;
class RuntimeShader;

class PassState
{
public:
    PassState() = default;
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;
    // Drops the program references the slots hold.
    virtual ~PassState();

    // Releases the device objects made by CreateStateObjects (they are made again on demand).
    virtual void ReleaseGpuResources() = 0;
    // Whether the device can run the blend, fog and other settings, and every filled program slot holds a
    // supported program.
    virtual bool IsSupported() const = 0;
    // Applies fog, the program variants for the global keyword set (Program::FindVariant), fixed-function
    // material and lighting, alpha test and the state objects made for the key. Answers the chosen vertex
    // program's channel bindings, or null.
    virtual const VertexChannelBindings* Apply(uint32_t stateKey, const PropertySheet* props,
                                               const RuntimeShader* shader) = 0;
    virtual void CreateStateObjects(uint32_t stateKey, const PropertySheet* props) = 0;
    // Adds the property IDs the state's values refer to (each once, built-in IDs excluded) to the list.
    virtual void ResolvePropertyRefs(DynamicArray<ShaderPropertyNameID>& properties) = 0;

    // The program of a slot (0-5, by ShaderType), or null. The slot holds one reference on it.
    Program* GetProgram(int slot) const { return slot >= 0 && slot < kShaderTypeCount ? m_Programs[slot] : nullptr; }
    // Puts a program into a slot, taking a reference (the slot's previous program is released).
    void SetProgram(int slot, Program* program);

    // Fixed-function lighting on.
    bool lighting = false;
    // Not 0: the pass reads the vertex colour channel (colour material).
    int32_t vertexColorValue = 0;
    // The second flag the texture stages are made with (separate specular added by the combiners).
    bool combinerSpecularFlag = false;

private:
    Program* m_Programs[kShaderTypeCount] = {};
};
} // namespace Surfex
