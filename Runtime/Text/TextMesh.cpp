/*
 * Turns a text and its settings into a mesh of the component's own and hands that mesh to a
 * renderer. The fields feed ApplyToMesh, which fetches a laid-out mesh from the shared cache and
 * copies it through a matrix, so the shared one stays unchanged. Loading on an active game object,
 * SetText with a new text and the fonts' refresh callback lead there. The settings are plain
 * public fields, so whoever writes one directly must call ApplyToMesh afterwards for it to show.
 */
#include "Runtime/Text/TextMesh.h"

#include <cmath>

#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshCache.h"
#include "Runtime/Text/UTF16String.h"

namespace
{
void OnDidAddComponentHandler(Object* receiver, int, MessageData&)
{
    // The static_cast relies on the handler being registered under this class's own kClassID.
    static_cast<TextMesh*>(receiver)->SetupMeshRenderer();
}

void RefreshTextMesh(Object& object)
{
    // The callback receives a plain Object, so the type is checked here and objects of other
    // classes are passed over.
    if (auto* textMesh = dynamic_cast<TextMesh*>(&object))
        textMesh->ApplyToMesh();
}

bool IsFinite(const AABB& box)
{
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(e.x) &&
           std::isfinite(e.y) && std::isfinite(e.z);
}
} // namespace

template <class TransferFunction> void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of the calls below is the order of the stored fields. The two 16-bit fields,
    // anchor and alignment, fill four bytes together; the text and the one-byte flag can end off a
    // boundary, hence an Align after each.
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}

IMPLEMENT_OBJECT_SERIALIZE(TextMesh)

TextMesh::TextMesh(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}

TextMesh::~TextMesh()
{
    if (Mesh* mesh = m_Mesh)
        DestroySingleObject(mesh);
}

void TextMesh::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kDidAddComponent, &OnDidAddComponentHandler,
                                       ClassID::Component);
    SetTextMeshRefreshFunction(&RefreshTextMesh);
}

void TextMesh::CleanupClass()
{
    // Clears the hook only while it still points here, so a function installed by someone else
    // survives.
    if (GetTextMeshRefreshFunction() == &RefreshTextMesh)
        SetTextMeshRefreshFunction(nullptr);
}

void TextMesh::Reset()
{
    Super::Reset();
    m_OffsetZ = 0.0f;
    m_Alignment = 0;
    m_Anchor = 0;
    m_CharacterSize = 1.0f;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

void TextMesh::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    SetupMeshRenderer();
    ApplyToMesh();
}

Mesh* TextMesh::GetMesh()
{
    Mesh* mesh = m_Mesh;
    if (mesh != nullptr)
        return mesh;
    mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    // A mesh made in code takes the steps a loaded one would get, Reset and then OnAfterLoad,
    // before its first use.
    mesh->Reset();
    mesh->OnAfterLoad(4);
    mesh->SetHideFlags(13);
    m_Mesh = mesh;
    return mesh;
}

Font* TextMesh::GetFont() const
{
    if (Font* font = m_Font)
        return font;
    return GetBuiltinTextFont();
}

void TextMesh::SetupMeshRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // The mesh is asked for only after a renderer is found, so without one this call creates no
    // mesh.
    if (auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(ClassID::MeshRenderer)))
        if (Mesh* mesh = GetMesh())
            renderer->SetSharedMesh(mesh->GetInstanceID());
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    Font* font = GetFont();
    const UTF16String text(m_Text.c_str());
    // A wrap width of 0 turns wrapping off, and pixel correction is off so that offsets keep their
    // fractions. The entry belongs to the cache and is used only within this call.
    CachedTextMesh* entry = GetCachedTextMesh(text, font, m_Anchor, m_Alignment, m_RichText, false, m_Color,
                                              m_FontSize, 0.0f, m_TabSize, m_LineSpacing, m_FontStyle);
    Mesh* laidOut = entry != nullptr ? static_cast<Mesh*>(entry->mesh) : nullptr;
    if (entry == nullptr || laidOut == nullptr || font == nullptr)
    {
        // Nothing to show (no font at all): an empty mesh.
        mesh->Clear(false);
        return;
    }
    const float w = entry->bounds.width, h = entry->bounds.height;
    // The odd rect makes the anchor formulas yield offsets relative to the anchor point: x becomes
    // 0, -w/2 or -w and y becomes 0, h/2 or h. With w = 100, h = 20 and anchor 4 the offset is
    // (-50, (0 + 40 - 20) × 0.5 = 10).
    const Vector2f offset = entry->GetTextOffset(Rectf{0.0f, 0.0f, -w, 2.0f * h});
    float x = offset.x;
    // Centred lines lie around x = 0 and right-aligned ones end there, so this moves the block's
    // left edge back to 0 before the anchor counts. In the example above centred text gets x = -50
    // + 50 = 0 and spans -50 to 50.
    if (m_Alignment == 1)
        x += w * 0.5f;
    else if (m_Alignment == 2)
        x += w;
    const float y = offset.y;
    const float k = font->m_PixelScale * m_CharacterSize;
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix(0, 0) = k;
    // Layout y grows downwards and world y upwards, hence the negative scale.
    matrix(1, 1) = -k;
    matrix(2, 2) = k;
    // The offset is in layout pixels and is scaled like the vertices; the depth offset below is
    // taken as it is.
    matrix(0, 3) = x * k;
    matrix(1, 3) = y * k;
    matrix(2, 3) = m_OffsetZ;
    mesh->CopyWithMatrix(*laidOut, matrix);
    AABB bounds;
    TransformAABBByMatrix(laidOut->GetLocalAABB(), matrix, bounds);
    // A degenerate scale (a character size of 0 or not a number) keeps no bounds that are not numbers.
    mesh->SetBounds(IsFinite(bounds) ? bounds : AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)));
    if (GameObject* gameObject = GetGameObjectPtr())
        if (auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(ClassID::MeshRenderer)))
            renderer->SetSharedMesh(mesh->GetInstanceID());
}

void TextMesh::SetText(const std::string& text)
{
    if (text == m_Text)
        return;
    // The text must be stored first, because ApplyToMesh reads it from the field.
    m_Text = text;
    ApplyToMesh();
}
