/*
 * Carries shader and material operations from managed objects to the engine, holding no material
 * data on this side. By-name property overloads mostly ask Shader::PropertyToID for the ID and
 * continue in the by-ID overload, which makes the engine call; texture offset, texture scale and
 * buffers keep the name all the way. The main colour and main texture accessors are the same
 * operations with two cached name strings. Vectors travel as colours and integers as floats, so
 * those setters share the conversions and limits of the types they borrow. Small wrappers at the
 * end expose a few members to lookup by name.
 */
#include "Managed/KavraEngine/Rendering/Material.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Rendering/ComputeBuffer.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;

// The cast is unchecked and keeps null as null, so an unknown name reaches the caller as a null
// shader.
Shader* Shader::Find(ManagedString* name)
{
    return static_cast<Shader*>(icall::Get_Shader_Find()(name));
}

bool Shader::get_isSupported()
{
    return icall::BoolResult(icall::Get_Shader_get_isSupported()(this));
}

void Shader::set_globalMaximumLOD(int32_t value)
{
    icall::Get_Shader_set_globalMaximumLOD()(value);
}

// Since the ID of a text never changes within the process, callers that set a property often can
// keep it and use the int32_t overloads, which skip this lookup.
int32_t Shader::PropertyToID(ManagedString* name)
{
    return icall::Get_Shader_PropertyToID()(name);
}

// Both names stay empty until their accessor first runs, and are registered as static fields in
// the class table below.
vantor::Ref<ManagedString> Material::s_MainColorName;
vantor::Ref<ManagedString> Material::s_MainTextureName;

// Creates the string on the first call and returns the same object afterwards, so no managed
// string is allocated during static initialisation and repeated colour access allocates no new
// name.
ManagedString* Material::MainColorName()
{
    if (s_MainColorName.Get() == nullptr)
        s_MainColorName = vantor::StringNew("_Color");
    return s_MainColorName.Get();
}

ManagedString* Material::MainTextureName()
{
    if (s_MainTextureName.Get() == nullptr)
        s_MainTextureName = vantor::StringNew("_MainTex");
    return s_MainTextureName.Get();
}

// The managed object already exists at this point; the internal call receives it as mono and gives
// it its engine material.
void Material::Construct(Shader* shader)
{
    Internal_CreateWithShader(this, shader);
}

void Material::Construct(Material* source)
{
    Internal_CreateWithMaterial(this, source);
}

void Material::Internal_CreateWithShader(Material* mono, Shader* shader)
{
    icall::Get_Material_Internal_CreateWithShader()(mono, shader);
}

void Material::Internal_CreateWithMaterial(Material* mono, Material* source)
{
    icall::Get_Material_Internal_CreateWithMaterial()(mono, source);
}

Shader* Material::get_shader()
{
    return static_cast<Shader*>(icall::Get_Material_get_shader()(this));
}

void Material::set_shader(Shader* value)
{
    icall::Get_Material_set_shader()(this, value);
}

// A null name becomes ID -1 and still goes through the engine call, where it addresses no
// property.
void Material::SetColor(ManagedString* propertyName, Color color)
{
    SetColor(Shader::PropertyToID(propertyName), color);
}

void Material::SetColor(int32_t nameID, Color color)
{
    INTERNAL_CALL_SetColor(this, nameID, color);
}

// The reference is to SetColor's by-value parameter, so the pointer passed on is good only for the
// duration of the call.
void Material::INTERNAL_CALL_SetColor(Material* self, int32_t nameID, Color& color)
{
    icall::Get_Material_INTERNAL_CALL_SetColor()(self, nameID, &color);
}

Color Material::GetColor(ManagedString* propertyName)
{
    return GetColor(Shader::PropertyToID(propertyName));
}

// Here the engine returns the colour by value, unlike Light::get_color, which passes an address to
// be filled.
Color Material::GetColor(int32_t nameID)
{
    return icall::Get_Material_GetColor()(this, nameID);
}

Color Material::GetMainColor()
{
    return GetColor(MainColorName());
}

void Material::SetMainColor(Color value)
{
    SetColor(MainColorName(), value);
}

// Components move across by position, unclamped on this side: (1, 2, 3, 4) is sent as r 1, g 2, b
// 3, a 4. The name lookup is left to SetColor.
void Material::SetVector(ManagedString* propertyName, Vector4 vector)
{
    SetColor(propertyName, Color{vector.x, vector.y, vector.z, vector.w});
}

void Material::SetVector(int32_t nameID, Vector4 vector)
{
    SetColor(nameID, Color{vector.x, vector.y, vector.z, vector.w});
}

void Material::SetTexture(ManagedString* propertyName, Texture* texture)
{
    SetTexture(Shader::PropertyToID(propertyName), texture);
}

void Material::SetTexture(int32_t nameID, Texture* texture)
{
    icall::Get_Material_SetTexture()(this, nameID, texture);
}

Texture* Material::GetTexture(ManagedString* propertyName)
{
    return GetTexture(Shader::PropertyToID(propertyName));
}

Texture* Material::GetTexture(int32_t nameID)
{
    return static_cast<Texture*>(icall::Get_Material_GetTexture()(this, nameID));
}

Texture* Material::GetMainTexture()
{
    return GetTexture(MainTextureName());
}

void Material::SetMainTexture(Texture* value)
{
    SetTexture(MainTextureName(), value);
}

void Material::SetMainTextureOffset(Vector2 value)
{
    SetTextureOffset(MainTextureName(), value);
}

Vector2 Material::GetMainTextureScale()
{
    return GetTextureScale(MainTextureName());
}

void Material::SetMainTextureScale(Vector2 value)
{
    SetTextureScale(MainTextureName(), value);
}

// Offset and scale calls take the property name itself, so there is no PropertyToID step and no
// overload by ID.
void Material::SetTextureOffset(ManagedString* propertyName, Vector2 offset)
{
    INTERNAL_CALL_SetTextureOffset(this, propertyName, offset);
}

void Material::INTERNAL_CALL_SetTextureOffset(Material* self, ManagedString* propertyName, Vector2& offset)
{
    icall::Get_Material_INTERNAL_CALL_SetTextureOffset()(self, propertyName, &offset);
}

void Material::SetTextureScale(ManagedString* propertyName, Vector2 scale)
{
    INTERNAL_CALL_SetTextureScale(this, propertyName, scale);
}

void Material::INTERNAL_CALL_SetTextureScale(Material* self, ManagedString* propertyName, Vector2& scale)
{
    icall::Get_Material_INTERNAL_CALL_SetTextureScale()(self, propertyName, &scale);
}

// The zeros only initialise the local; the (1, 1) for a property without a scale is written by the
// engine call.
Vector2 Material::GetTextureScale(ManagedString* propertyName)
{
    Vector2 output{};
    Internal_GetTextureScale(this, propertyName, output);
    return output;
}

void Material::Internal_GetTextureScale(Material* mat, ManagedString* name, Vector2& output)
{
    icall::Get_Material_Internal_GetTextureScale()(mat, name, &output);
}

void Material::SetMatrix(ManagedString* propertyName, Matrix4x4 matrix)
{
    SetMatrix(Shader::PropertyToID(propertyName), matrix);
}

// The matrix arrives as a copy and its address goes down, so later changes to the caller's matrix
// need another SetMatrix.
void Material::SetMatrix(int32_t nameID, Matrix4x4 matrix)
{
    INTERNAL_CALL_SetMatrix(this, nameID, matrix);
}

void Material::INTERNAL_CALL_SetMatrix(Material* self, int32_t nameID, Matrix4x4& matrix)
{
    icall::Get_Material_INTERNAL_CALL_SetMatrix()(self, nameID, &matrix);
}

void Material::SetFloat(ManagedString* propertyName, float value)
{
    SetFloat(Shader::PropertyToID(propertyName), value);
}

void Material::SetFloat(int32_t nameID, float value)
{
    icall::Get_Material_SetFloat()(this, nameID, value);
}

// A float holds every integer exactly only up to 2^24 in magnitude; beyond that the value is
// rounded, so 16777217 is stored as 16777216.
void Material::SetInt(ManagedString* propertyName, int32_t value)
{
    SetFloat(propertyName, static_cast<float>(value));
}

float Material::GetFloat(ManagedString* propertyName)
{
    return GetFloat(Shader::PropertyToID(propertyName));
}

float Material::GetFloat(int32_t nameID)
{
    return icall::Get_Material_GetFloat()(this, nameID);
}

// Passes the managed buffer and not its m_Ptr, which lets the engine side turn null or a released
// buffer into handle 0.
void Material::SetBuffer(ManagedString* propertyName, ComputeBuffer* buffer)
{
    icall::Get_Material_SetBuffer()(this, propertyName, buffer);
}

bool Material::HasProperty(ManagedString* propertyName)
{
    return HasProperty(Shader::PropertyToID(propertyName));
}

bool Material::HasProperty(int32_t nameID)
{
    return icall::BoolResult(icall::Get_Material_HasProperty()(this, nameID));
}

int32_t Material::get_passCount()
{
    return icall::Get_Material_get_passCount()(this);
}

// Call this before GL::Begin and draw only when it gives true. With a passCount of 2, passes 0 and
// 1 are in range and 2 is logged and refused.
bool Material::SetPass(int32_t pass)
{
    return icall::BoolResult(icall::Get_Material_SetPass()(this, pass));
}

int32_t Material::get_renderQueue()
{
    return icall::Get_Material_get_renderQueue()(this);
}

// After -1 is set, get_renderQueue returns the shader's queue and not -1, so the getter cannot
// tell whether the material has a queue of its own.
void Material::set_renderQueue(int32_t value)
{
    icall::Get_Material_set_renderQueue()(this, value);
}

// This material is the destination and mat the source.
void Material::CopyPropertiesFromMaterial(Material* mat)
{
    icall::Get_Material_CopyPropertiesFromMaterial()(this, mat);
}

void Material::EnableKeyword(ManagedString* keyword)
{
    icall::Get_Material_EnableKeyword()(this, keyword);
}

// Because the array is new on each call, changing its elements leaves the material's keywords
// alone; EnableKeyword adds one.
vantor::ManagedArray* Material::get_shaderKeywords()
{
    return icall::Get_Material_get_shaderKeywords()(this);
}

namespace
{
// The members reached by name from scripts.
void Material_ctor_shader(Material* self, Shader* shader, const Method*)
{
    // The temporary Ref lives to the end of the full expression, so it holds the object for the
    // whole Construct call; the other instance wrappers do the same.
    vantor::Ref<Material>(self)->Construct(shader);
}
void Material_ctor_material(Material* self, Material* source, const Method*)
{
    vantor::Ref<Material>(self)->Construct(source);
}
Vector2 Material_get_mainTextureScale(Material* self, const Method*)
{
    return vantor::Ref<Material>(self)->GetMainTextureScale();
}
void Material_set_mainTextureScale(Material* self, Vector2 value, const Method*)
{
    vantor::Ref<Material>(self)->SetMainTextureScale(value);
}
// A static method has no object, so the first argument is ignored; it keeps the parameters in the
// same positions as in the instance wrappers.
Shader* Shader_Find(void*, ManagedString* name, const Method*)
{
    return Shader::Find(name);
}
int32_t Shader_PropertyToID(void*, ManagedString* name, const Method*)
{
    return Shader::PropertyToID(name);
}
} // namespace

// Only members listed here are registered for lookup by name. The two ".ctor" entries share a name
// and differ in their parameter type, Shader or Material, so a lookup needs the signature as well.
// Material is not sealed, unlike Shader, so classes may derive from it.
VANTOR_CLASS_BEGIN(Shader, "KavraEngine", "Shader", Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("Find", &Shader_Find)
VANTOR_STATIC_METHOD("PropertyToID", &Shader_PropertyToID)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Material, "KavraEngine", "Material", Object, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &Material_ctor_shader)
VANTOR_METHOD(".ctor", &Material_ctor_material)
VANTOR_METHOD("get_mainTextureScale", &Material_get_mainTextureScale)
VANTOR_METHOD("set_mainTextureScale", &Material_set_mainTextureScale)
VANTOR_STATIC_FIELD(s_MainColorName, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_MainTextureName, vantor::kFieldPrivate)
VANTOR_CLASS_END()
} // namespace kavraengine
