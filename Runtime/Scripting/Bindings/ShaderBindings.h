#pragma once

// What immediate-mode drawing reads of the pass a script applied last with KavraEngine.Material.SetPass.

class VertexChannelBindings;

struct ImmediateDrawingPassState
{
    // The instance ID of the shader whose pass was set (0 before any).
    int shaderInstanceID = 0;
    // The vertex channels that pass reads; null when nothing was applied.
    const VertexChannelBindings* channels = nullptr;
};

const ImmediateDrawingPassState& GetImmediateDrawingPassState();
