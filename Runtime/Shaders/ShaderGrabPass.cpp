#include "Runtime/Shaders/ShaderPass.h"

namespace Surfex
{
const VertexChannelBindings* Pass::ApplyGrabPass()
{
    return nullptr;
}

void Pass::ReleaseGrabTextures() {}
} // namespace Surfex
