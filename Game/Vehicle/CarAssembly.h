#pragma once

// Building a car's looks from parts. CarAssembler builds one visual wheel (three mounts, a tyre reshaped to
// the tyre size, a rim scaled to its diameter, a hub part and an angled part scaled to the tyre radius) and
// rebuilds it for a new size or rim keeping the pose and the paint; TyreMeshShaper moves six rings of the
// tyre model's vertices so that one tyre mesh fits any size; BodyModelOffset places a body model relative to
// the car root and switches its children's shadows.

#include <cstdint>

#include "Game/Vehicle/TyreModel.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarBodyKit;

struct CarAssembler : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CarAssembler);

    vantor::Ref<kavraengine::GameObject> wheelRoot;
    vantor::Ref<kavraengine::GameObject> tyreMount;
    vantor::Ref<kavraengine::GameObject> angledMount;
    vantor::Ref<kavraengine::GameObject> tyre;
    vantor::Ref<kavraengine::GameObject> rim;
    vantor::Ref<kavraengine::GameObject> hubPart;
    vantor::Ref<kavraengine::GameObject> angledPart;

    // Builds the wheel for the tyre size text, the rim design and the angled part's angle [degrees]; the
    // mounts are made once, the parts every time (a second call leaves the first parts in place).
    kavraengine::GameObject* Assemble(vantor::ManagedString* sizeText, CarBodyKit* design, float angle);
    // Replaces the parts; paint null keeps the rim's current material. Never assembled: raises before
    // anything is destroyed.
    void Rebuild(vantor::ManagedString* sizeText, CarBodyKit* design, kavraengine::Material* paint,
                 float angle);
    void RebuildKeepingPaint(vantor::ManagedString* sizeText, CarBodyKit* design, float angle);
    // Multiplies the vertices of the object's mesh (its own filter, else the first below it) in place.
    static void ScaleMeshVertices(kavraengine::GameObject* target, float factor);
};

struct TyreMeshShaper : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TyreMeshShaper);
    using IndexList = vantor::List<int32_t>;

    vantor::Ref<kavraengine::MeshFilter> meshFilter;
    vantor::Ref<kavraengine::Mesh> mesh;
    vantor::Ref<vantor::ArrayOf<kavraengine::Vector3>> vertices;
    float valueA;
    float valueB;
    float valueC;
    vantor::Ref<TyreSize> tyreSize;
    vantor::Ref<IndexList> ringInnerNeg;
    vantor::Ref<IndexList> ringMidNeg;
    vantor::Ref<IndexList> ringOuterNeg;
    vantor::Ref<IndexList> ringInnerPos;
    vantor::Ref<IndexList> ringMidPos;
    vantor::Ref<IndexList> ringOuterPos;

    void Awake();
    // The indices, in order, of the vertices whose z lies strictly inside centre +- halfWidth.
    IndexList* FindRing(float centre, float halfWidth);
    void SetTyreSize(TyreSize* size);
    TyreSize* GetTyreSize() const { return tyreSize.Get(); }
    // Each ring vertex moves to radius r [m] around the axle, at z.
    void PlaceRing(IndexList* ring, float z, float r);
    void ApplyVertices();
    float GetValueA() const { return valueA; }
    void SetValueA(float value);
    float GetValueB() const { return valueB; }
    void SetValueB(float value);
    float GetValueC() const { return valueC; }
    void SetValueC(float value);
};

struct BodyModelOffset : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(BodyModelOffset);

    bool turnAround;
    kavraengine::Vector3 offset;
    kavraengine::Vector3 displayOffset;
    bool useDisplayOffset;

    void Start();
    void ApplyOffsets();
    // On each direct child's renderer; a child without one raises.
    void SetChildrenReceiveShadows(bool value);
    void SetChildrenCastShadows(bool value);
};
} // namespace game
