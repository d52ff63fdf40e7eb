// The callbacks of KavraEngine.Shader and KavraEngine.Material: shaders by name, property IDs, material
// properties, passes, render queues, keywords and materials made by scripts.

#include "Runtime/Scripting/Bindings/ShaderBindings.h"

#include <string>

#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Shaders/Compute/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/SubShader.h"

using Kavra::Material;

namespace
{
// Shared by the whole file: Material_SetPass is the only writer and GetImmediateDrawingPassState
// the only way out. A SetPass call refused for its index or by the quality level returns before
// the writes, so the record of the earlier pass stays as it was.
ImmediateDrawingPassState s_ImmediatePass;

// A property name's ID; -1 for a null name (which then addresses no property).
ShaderPropertyNameID PropertyIDOf(ScriptingStringPtr name)
{
    // Tested before the conversion, since a null string would otherwise be looked up as the empty
    // name instead of giving -1.
    if (name == nullptr)
        return -1;
    const ScriptStringArg text(name);
    return ShaderPropertyName::Init(text.CStr());
}

// Whether the current quality level grants the options the pass of sub-shader 0 needs.
bool IsPassEnabledByQuality(const Shader* shader, int pass)
{
    // Each step of the chain shader, runtime shader, sub-shader, pass may be null, and a null
    // simply carries on to the last line.
    const Surfex::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const Surfex::SubShader* subShader = runtime != nullptr ? runtime->GetSubShader(0) : nullptr;
    // The cast needs a pass that is not negative: -1 would become a huge index. Material_SetPass
    // checks the range before it calls this.
    const Surfex::Pass* shaderPass = subShader != nullptr ? subShader->GetPass(size_t(pass)) : nullptr;
    // A pass that can't be found counts as enabled, so only a pass whose options are known can be
    // held back here; the material then decides what applying it gives.
    return shaderPass == nullptr || IsShaderPassEnabledByQuality(shaderPass->GetOptions());
}
} // namespace

// Hands out a reference to the one static record, so a caller that keeps it sees the values of
// later Material_SetPass calls.
const ImmediateDrawingPassState& GetImmediateDrawingPassState()
{
    return s_ImmediatePass;
}

// The shader the project's script mapper knows by the name (or its current name, for a superseded
// built-in one); null for a null name or an unknown one.
ScriptingObjectPtr Shader_Find(ScriptingStringPtr name)
{
    // The mapper itself may be absent, in which case every name is unknown.
    const ScriptMapper* mapper = GetScriptMapperPtr();
    if (name == nullptr || mapper == nullptr)
        return nullptr;
    const ScriptStringArg text(name);
    // The name goes to an instance ID, the ID to an object and the object to its managed wrapper.
    return ScriptingWrapperForObject(PPtr<Shader>::Dereference(mapper->FindShaderInstanceID(text.CStr())));
}

ScriptingBool Shader_get_isSupported(ScriptingObjectPtr self)
{
    return ToScriptingBool(WrapperToNativeObjectOrThrow<Shader>(self)->IsSupported());
}

void Shader_set_globalMaximumLOD(int32_t level)
{
    Shader::SetGlobalMaximumLOD(level);
}

// Gives the ID that the callbacks taking a nameID expect. Those taking a name do the same lookup
// on every call, so both forms address the same property.
int32_t Shader_PropertyToID(ScriptingStringPtr name)
{
    return PropertyIDOf(name);
}

// The material's shader, or the built-in error shader when it has none.
ScriptingObjectPtr Material_get_shader(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(WrapperToNativeObjectOrThrow<Material>(self)->GetShader());
}

// A missing shader only clears the reference.
void Material_set_shader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    // The receiver must be live or the call raises, while the shader is converted by the form that
    // lets null through.
    WrapperToNativeObjectOrThrow<Material>(self)->SetShader(WrapperToNativeObject<Shader>(shader));
}

// The struct comes by address and is read during the call, so the pointer must be valid.
void Material_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, int32_t nameID, ColorRGBAf* color)
{
    WrapperToNativeObjectOrThrow<Material>(self)->SetColor(nameID, *color);
}

ColorRGBAf Material_GetColor(ScriptingObjectPtr self, int32_t nameID)
{
    return WrapperToNativeObjectOrThrow<Material>(self)->GetColor(nameID);
}

void Material_SetTexture(ScriptingObjectPtr self, int32_t nameID, ScriptingObjectPtr texture)
{
    // A null texture is passed on as null rather than raised; only the receiver has to exist.
    WrapperToNativeObjectOrThrow<Material>(self)->SetTexture(nameID, WrapperToNativeObject<Texture>(texture));
}

ScriptingObjectPtr Material_GetTexture(ScriptingObjectPtr self, int32_t nameID)
{
    return ScriptingWrapperForObject(WrapperToNativeObjectOrThrow<Material>(self)->GetTexture(nameID));
}

void Material_Internal_GetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr name, Vector2f* output)
{
    Material* material = WrapperToNativeObjectOrThrow<Material>(self);
    *output = material->GetTextureScale(PropertyIDOf(name));
}

void Material_INTERNAL_CALL_SetTextureOffset(ScriptingObjectPtr self, ScriptingStringPtr name, Vector2f* offset)
{
    // Resolved first, so a gone material raises before the name is looked up.
    Material* material = WrapperToNativeObjectOrThrow<Material>(self);
    material->SetTextureOffset(PropertyIDOf(name), *offset);
}

void Material_INTERNAL_CALL_SetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr name, Vector2f* scale)
{
    Material* material = WrapperToNativeObjectOrThrow<Material>(self);
    material->SetTextureScale(PropertyIDOf(name), *scale);
}

void Material_INTERNAL_CALL_SetMatrix(ScriptingObjectPtr self, int32_t nameID, Matrix4x4f* matrix)
{
    WrapperToNativeObjectOrThrow<Material>(self)->SetMatrix(nameID, matrix->GetPtr());
}

void Material_SetFloat(ScriptingObjectPtr self, int32_t nameID, float value)
{
    WrapperToNativeObjectOrThrow<Material>(self)->SetFloat(nameID, value);
}

float Material_GetFloat(ScriptingObjectPtr self, int32_t nameID)
{
    return WrapperToNativeObjectOrThrow<Material>(self)->GetFloat(nameID);
}

// A null buffer, or one already released, binds handle 0.
void Material_SetBuffer(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr buffer)
{
    Material* material = WrapperToNativeObjectOrThrow<Material>(self);
    const auto* native = static_cast<const ComputeBuffer*>(ScriptingObjectGetTrackedRecord(buffer));
    // Only the buffer's handle reaches the material, not the ComputeBuffer.
    material->SetBuffer(PropertyIDOf(name), native != nullptr ? native->GetHandle() : 0);
}

ScriptingBool Material_HasProperty(ScriptingObjectPtr self, int32_t nameID)
{
    return ToScriptingBool(WrapperToNativeObjectOrThrow<Material>(self)->HasProperty(nameID));
}

int32_t Material_get_passCount(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<Material>(self)->GetPassCount();
}

// Applies pass `pass` of sub-shader 0 for immediate-mode drawing, recording the shader and the pass's
// vertex channels. A pass outside the shader's is logged; a pass the quality level does not allow is
// skipped; both give false, as does a pass that applied nothing.
ScriptingBool Material_SetPass(ScriptingObjectPtr self, int32_t pass)
{
    Material* material = WrapperToNativeObjectOrThrow<Material>(self);
    const int count = material->GetPassCount();
    // With 2 passes, 0 and 1 go on, while -1 and 2 are logged. The script gets false and no
    // exception.
    if (pass < 0 || pass >= count)
    {
        ErrorFormatObject(material->GetInstanceID(),
                          "Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass,
                          material->GetName(), count);
        return 0;
    }
    Shader* shader = material->GetShader();
    // Must come before the record is touched, so that a skipped pass does not replace the one
    // applied last.
    if (!IsPassEnabledByQuality(shader, pass))
        return 0;
    s_ImmediatePass.shaderInstanceID = shader != nullptr ? shader->GetInstanceID() : 0;
    s_ImmediatePass.channels = material->SetPass(pass, 0);
    // Null channels mean nothing was applied, yet the shader's ID has been recorded by then.
    return ToScriptingBool(s_ImmediatePass.channels != nullptr);
}

int32_t Material_get_renderQueue(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<Material>(self)->GetRenderQueue();
}

// -1 gives the shader's own queue back.
void Material_set_renderQueue(ScriptingObjectPtr self, int32_t queue)
{
    Material* material = WrapperToNativeObjectOrThrow<Material>(self);
    // Compares with the custom queue, not the effective one. If the custom value is -1 and the
    // shader's queue is 2000, setting 2000 is still stored and no longer follows the shader;
    // setting 2000 again does nothing.
    if (material->GetCustomRenderQueue() != queue)
        material->SetCustomRenderQueue(queue);
}

void Material_Internal_CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    // Only null is tested, because a wrapper under construction has no native object yet and the
    // throwing conversion would refuse it.
    if (self == nullptr)
        RaiseNullWrapperArgument();
    // Converted before the material is made, so a missing shader raises with nothing created and
    // the wrapper unconnected.
    Shader* native = WrapperToNativeObjectOrThrow<Shader>(shader);
    ConnectScriptingWrapperToObject(self, Material::CreateMaterial(native, 0));
}

void Material_Internal_CreateWithMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source)
{
    if (self == nullptr)
        RaiseNullWrapperArgument();
    // The copy dereferences its source, so a missing one has to raise here.
    const Material* native = WrapperToNativeObjectOrThrow<Material>(source);
    ConnectScriptingWrapperToObject(self, Material::CreateMaterialCopy(*native, 0));
}

void Material_CopyPropertiesFromMaterial(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    Material* material = WrapperToNativeObjectOrThrow<Material>(self);
    Material* source = WrapperToNativeObject<Material>(other);
    // Unlike the receiver, a missing source is logged, and the material keeps its properties.
    if (source == nullptr)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    material->CopyPropertiesFrom(*source);
}

void Material_EnableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    Material* material = WrapperToNativeObjectOrThrow<Material>(self);
    const ScriptStringArg text(keyword);
    // Built from pointer and length, so the keyword's end does not depend on a terminator.
    material->EnableKeyword(EngineString(text.AsUtf8().data(), text.AsUtf8().size()));
}

// A new string[] of the keywords in their order (empty, never null).
ScriptingArrayPtr Material_get_shaderKeywords(ScriptingObjectPtr self)
{
    // A reference to the material's own list, not a copy; it is only read while the array is
    // filled.
    const std::vector<EngineString>& keywords = WrapperToNativeObjectOrThrow<Material>(self)->GetShaderKeywords();
    ScriptingArrayPtr array =
        ScriptingArrayNew(GetCommonScriptingClasses().systemString, sizeof(ScriptingStringPtr), int(keywords.size()));
    for (size_t i = 0; array != nullptr && i < keywords.size(); ++i)
        ScriptingArraySetElement(array, int(i), ScriptingStringNewWithLength(keywords[i].data(), keywords[i].size()));
    return array;
}

// Comes last so that the entries of the list can name the callbacks defined above.
#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/ShaderBindings.def"
#undef KAVRA_BINDING
