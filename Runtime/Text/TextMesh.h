#pragma once

// TextMesh (class 102): a text shown in the 3D world. Its text is laid out through the shared text-mesh
// cache, copied into a mesh of its own scaled from layout pixels to world units (the font's pixel scale
// times the character size, y up) and placed by anchor, alignment and depth offset, and handed to the
// MeshRenderer of its game object. Main thread only.

#include <string>

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/GameObject/Component.h"

class Font;
class Mesh;

class TextMesh : public Component
{
    DECLARE_OBJECT_CLASS(TextMesh, Component)

    TextMesh(MemoryLabel label, ObjectCreateMode mode);
    ~TextMesh() override;

    // Class callback: the "OnDidAddComponent" handler and the fonts' refresh of every text mesh.
    static void InitializeClass();
    static void CleanupClass();

    // Stored form version 3 after Component's (see TextMesh.cpp); the mesh is never stored.
    DECLARE_OBJECT_SERIALIZE()
    // Component's step; then, on an active game object, the renderer gets the mesh and the mesh is built.
    void OnAfterLoad(int mode) override;
    void Reset() override;

    // The own mesh, made on first use.
    Mesh* GetMesh();
    // m_Font when it resolves, else the built-in "Arial.ttf" (null without it).
    Font* GetFont() const;
    // Gives the mesh to the game object's exact-class MeshRenderer when the game object is active.
    void SetupMeshRenderer();
    // Lays the text out and rebuilds the mesh.
    void ApplyToMesh();
    // Rebuilds only when the text differs.
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_Text; }

    std::string m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ = 0.0f;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    bool m_RichText = true;

private:
    PPtr<Mesh> m_Mesh;
};
