#pragma once

// KavraEngine.Shader and KavraEngine.Material: shaders found by name, property names as IDs, and the
// properties, passes, render queue and keywords of materials. Each member is one internal call, the
// by-name overloads turning the name into its ID first; a null or destroyed material or shader raises
// System.NullReferenceException on the native side and changes nothing.

#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Matrix4x4.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/Rendering/Texture.h"

namespace kavraengine
{
struct ComputeBuffer;

struct Shader : Object
{
    VANTOR_DECLARE_CLASS(Shader);

    // The shader of the project under that name (or the current name of a renamed built-in); null for
    // an unknown or null name.
    static Shader* Find(vantor::ManagedString* name);
    // False when the device cannot run any of its sub-shaders (it then draws with the error shader).
    bool get_isSupported();
    // Shaders pick their first sub-shader at or below this level of detail.
    static void set_globalMaximumLOD(int32_t value);
    // The ID of a property name, the same for the same text for the life of the process; -1 for null,
    // which addresses no property.
    static int32_t PropertyToID(vantor::ManagedString* name);
};

struct Material : Object
{
    VANTOR_DECLARE_CLASS(Material);

    // A new material of the shader (named after it, the shader's defaults) or a copy of the source's
    // properties and shader. A null shader or source raises System.NullReferenceException.
    void Construct(Shader* shader);
    void Construct(Material* source);
    static void Internal_CreateWithShader(Material* mono, Shader* shader);
    static void Internal_CreateWithMaterial(Material* mono, Material* source);

    // The material's shader; the error shader when it has none.
    Shader* get_shader();
    // Null clears the reference only.
    void set_shader(Shader* value);

    // Colours are given in gamma space: in linear colour space a colour property stores them converted
    // (and GetColor converts back). Properties the material does not have give zero values.
    void SetColor(vantor::ManagedString* propertyName, Color color);
    void SetColor(int32_t nameID, Color color);
    static void INTERNAL_CALL_SetColor(Material* self, int32_t nameID, Color& color);
    Color GetColor(vantor::ManagedString* propertyName);
    Color GetColor(int32_t nameID);
    // The main colour ("_Color"): the color property.
    Color GetMainColor();
    void SetMainColor(Color value);
    // Through the colour setter: x, y, z, w become r, g, b, a (converted as a colour in linear space).
    void SetVector(vantor::ManagedString* propertyName, Vector4 vector);
    void SetVector(int32_t nameID, Vector4 vector);
    void SetTexture(vantor::ManagedString* propertyName, Texture* texture);
    void SetTexture(int32_t nameID, Texture* texture);
    // Null when the property holds no texture.
    Texture* GetTexture(vantor::ManagedString* propertyName);
    Texture* GetTexture(int32_t nameID);
    // The main texture ("_MainTex") and its offset and scale.
    Texture* GetMainTexture();
    void SetMainTexture(Texture* value);
    void SetMainTextureOffset(Vector2 value);
    Vector2 GetMainTextureScale();
    void SetMainTextureScale(Vector2 value);
    void SetTextureOffset(vantor::ManagedString* propertyName, Vector2 offset);
    static void INTERNAL_CALL_SetTextureOffset(Material* self, vantor::ManagedString* propertyName, Vector2& offset);
    void SetTextureScale(vantor::ManagedString* propertyName, Vector2 scale);
    static void INTERNAL_CALL_SetTextureScale(Material* self, vantor::ManagedString* propertyName, Vector2& scale);
    // (1, 1) when the property has no scale.
    Vector2 GetTextureScale(vantor::ManagedString* propertyName);
    static void Internal_GetTextureScale(Material* mat, vantor::ManagedString* name, Vector2& output);
    // Reaches the passes only (it is not kept with the material).
    void SetMatrix(vantor::ManagedString* propertyName, Matrix4x4 matrix);
    void SetMatrix(int32_t nameID, Matrix4x4 matrix);
    static void INTERNAL_CALL_SetMatrix(Material* self, int32_t nameID, Matrix4x4& matrix);
    void SetFloat(vantor::ManagedString* propertyName, float value);
    void SetFloat(int32_t nameID, float value);
    // Stored as the float of the value.
    void SetInt(vantor::ManagedString* propertyName, int32_t value);
    float GetFloat(vantor::ManagedString* propertyName);
    float GetFloat(int32_t nameID);
    // The buffer's device handle (0 for null or a released buffer) reaches the passes.
    void SetBuffer(vantor::ManagedString* propertyName, ComputeBuffer* buffer);
    bool HasProperty(vantor::ManagedString* propertyName);
    bool HasProperty(int32_t nameID);

    // Passes of the shader's active sub-shader.
    int32_t get_passCount();
    // Applies the pass for drawing with the device's immediate mode. A pass outside 0 to passCount - 1 is
    // logged ("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.");
    // it, a pass the quality level does not allow and a pass that applied nothing give false.
    bool SetPass(int32_t pass);
    // The material's own queue, else its shader's; -1 gives the shader's back.
    int32_t get_renderQueue();
    void set_renderQueue(int32_t value);
    // The other's saved textures, floats and colours; a null one is logged ("Trying to copy properties from
    // null material.") and nothing is copied.
    void CopyPropertiesFromMaterial(Material* mat);
    // Appended when absent.
    void EnableKeyword(vantor::ManagedString* keyword);
    // A new string[] of the keywords in their order (empty, never null).
    vantor::ManagedArray* get_shaderKeywords();

private:
    static vantor::ManagedString* MainColorName();
    static vantor::ManagedString* MainTextureName();
    static vantor::Ref<vantor::ManagedString> s_MainColorName;
    static vantor::Ref<vantor::ManagedString> s_MainTextureName;
};
} // namespace kavraengine
