#pragma once

// Skid marks of one wheel: a ring of sections, each linked to the previous section of its strip, rebuilt
// into one mesh of quads (two triangles each) after the frame's marks were added. TyreSmoke drives the
// particle system under a wheel: emission and colour alpha follow the wheel's skid intensity, and at low
// speed the live particles are pushed backwards.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarWheel;
struct Drivetrain;

struct SkidMarkSection : vantor::Object
{
    VANTOR_DECLARE_CLASS(SkidMarkSection);
    kavraengine::Vector3 pos;
    kavraengine::Vector3 normal;
    kavraengine::Vector4 tangent;
    kavraengine::Vector3 posLeft;
    kavraengine::Vector3 posRight;
    float intensity;
    int32_t lastIndex; // the strip's previous section, -1 for the first

    static SkidMarkSection* New();
};

struct SkidMarks : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SkidMarks);
    using SectionArray = vantor::ArrayOf<vantor::Ref<SkidMarkSection>>;

    int32_t maxMarks;
    float markWidth;    // [m]
    float groundOffset; // [m] along the normal
    float shade;        // red, green and blue of every vertex colour
    int32_t numMarks;   // added since the last reset
    vantor::Ref<vantor::ArrayOf<kavraengine::Vector3>> vertices;
    vantor::Ref<vantor::ArrayOf<kavraengine::Vector3>> normals;
    vantor::Ref<vantor::ArrayOf<kavraengine::Vector4>> tangents;
    vantor::Ref<vantor::ArrayOf<kavraengine::Color>> colours;
    vantor::Ref<vantor::ArrayOf<kavraengine::Vector2>> uvs;
    vantor::Ref<vantor::ArrayOf<int32_t>> triangleIndices;
    vantor::Ref<SkidMarkSection> current;
    vantor::Ref<SkidMarkSection> previous;
    kavraengine::Vector3 direction;
    kavraengine::Vector3 across;
    vantor::Ref<kavraengine::Mesh> mesh;
    vantor::Ref<kavraengine::Mesh> oldMesh;
    vantor::Ref<SectionArray> sections;
    bool updated;

    void Construct();
    void Start();
    // The new section's index, or -1 for a negative intensity.
    int32_t AddSkidMark(kavraengine::Vector3 position, kavraengine::Vector3 normal, float intensity, int32_t lastIndex);
    void Reset();
    void LateUpdate();

private:
    void MakeSections();
};

struct TyreSmoke : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TyreSmoke);
    vantor::Ref<Drivetrain> drivetrain;
    vantor::Ref<CarWheel> wheel;
    kavraengine::Color colour;

    void Construct();
    void Start();
    void Update();
};
} // namespace game
