#pragma once

// The shader layer's answers to the device's fixed-function texture look-ups (ITexEnvServices). A stage's
// opaque environment is the pass's texture stage (Surfex::ParserTexEnv: texture property, matrix property,
// constant colour); the stage's binding is the property sheet's binding of that texture property (the
// device's built-in binding for a built-in texture name). Installed by the shader system's start-up.

class ITexEnvServices;

namespace Surfex
{
ITexEnvServices& GetShaderTexEnvServices();
}
