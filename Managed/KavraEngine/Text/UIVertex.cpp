/*
 * Defines the default values for text vertices and registers the three layout records with the
 * runtime. The defaults are filled by the class initialiser, so C++ code that reads them directly
 * has to call EnsureStatics first.
 */
#include "Managed/KavraEngine/Text/UIVertex.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
Color32 UIVertex::defaultColor;
Vector4 UIVertex::defaultTangent;
UIVertex UIVertex::defaultVertex;

// Can be called before each read of the statics, as it asks the runtime to run the initialiser
// only when that is still due.
void UIVertex::EnsureStatics()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<UIVertex>());
}

namespace
{
void UIVertex_cctor(void*, const vantor::Method*)
{
    // The colour and the tangent are set before the vertex, which copies both; in another order it
    // would take them over unset.
    UIVertex::defaultColor = Color32{255, 255, 255, 255};
    UIVertex::defaultTangent = Vector4{1.0f, 0.0f, 0.0f, -1.0f};
    // Built in a local and stored whole at the end, once each field has its value.
    UIVertex vertex{};
    vertex.position = Vector3{0.0f, 0.0f, 0.0f};
    vertex.normal = Vector3{0.0f, 0.0f, -1.0f};
    vertex.color = UIVertex::defaultColor;
    vertex.uv0 = Vector2{0.0f, 0.0f};
    vertex.uv1 = Vector2{0.0f, 0.0f};
    vertex.tangent = UIVertex::defaultTangent;
    UIVertex::defaultVertex = vertex;
}
} // namespace

// defaultVertex is registered as public, while the colour and tangent it is made from are private.
VANTOR_CLASS_BEGIN(UIVertex, "KavraEngine", "UIVertex", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(position, vantor::kFieldPublic)
VANTOR_FIELD(normal, vantor::kFieldPublic)
VANTOR_FIELD(color, vantor::kFieldPublic)
VANTOR_FIELD(uv0, vantor::kFieldPublic)
VANTOR_FIELD(uv1, vantor::kFieldPublic)
VANTOR_FIELD(tangent, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(defaultColor, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(defaultTangent, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(defaultVertex, vantor::kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &UIVertex_cctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UICharInfo, "KavraEngine", "UICharInfo", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(cursorPos, vantor::kFieldPublic)
VANTOR_FIELD(charWidth, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UILineInfo, "KavraEngine", "UILineInfo", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(startCharIdx, vantor::kFieldPublic)
VANTOR_FIELD(height, vantor::kFieldPublic)
VANTOR_CLASS_END()
} // namespace kavraengine
