// Cooked cloth meshes read from outside bytes (Sdk::CreateClothMesh). The first input byte picks what a
// mesh that reads back is then put through: a cloth of it in a scene with a box, hung on the box when it
// touches it, stepped a few times (tearing on for odd picks). Every refusal must be a kit error, never a
// crash; after each input the SDK is released with everything in it.

#include <cstring>
#include <vector>

#include "Platform/PhysicsKit/ByteStream.h"
#include "Platform/PhysicsKit/Cloth.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
class QuietStream : public PhysicsKit::UserOutputStream
{
public:
    void ReportError(PhysicsKit::ErrorCode, const char*, const char*, int) override {}
    PhysicsKit::AssertResponse ReportAssertViolation(const char*, const char*, int) override
    {
        return PhysicsKit::AssertResponse::kContinue;
    }
    void Print(const char*) override {}
};

// The input is copied once into the stream (reads past its end give 0).
using InputStream = PhysicsKit::ByteStream;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PhysicsKit;
    if (size < 1)
        return 0;
    const uint8_t pick = data[0];
    static QuietStream output;
    Sdk* sdk = CreateSdk(kSdkVersion, nullptr, &output);
    if (sdk == nullptr)
        return 0;
    InputStream stream(data + 1, size - 1);
    ClothMesh* mesh = sdk->CreateClothMesh(stream);
    // Large meshes are read in full; only small ones are simulated, to keep each input quick.
    if (mesh != nullptr && mesh->GetNbVertices() <= 256 && mesh->GetNbTriangles() <= 512)
    {
        SceneDesc sceneDesc;
        sceneDesc.gravity = Vec3{0.0f, -9.81f, 0.0f};
        sceneDesc.timeStepMethod = TimeStepMethod::kVariable;
        Scene* scene = sdk->CreateScene(sceneDesc);
        BoxShapeDesc box;
        box.dimensions = Vec3{0.5f, 0.5f, 0.5f};
        ActorDesc actor;
        actor.shapes.push_back(&box);
        Actor* post = scene->CreateActor(actor);
        std::vector<Vec3> positions(mesh->GetNbVertices() * 2), normals(positions.size());
        std::vector<uint16_t> indices(mesh->GetNbTriangles() * 3), parents(positions.size());
        uint32_t counts[3] = {0, 0, 0};
        ClothDesc desc;
        desc.clothMesh = mesh;
        desc.flags = kClothGravity | kClothBending | ((pick & 1) != 0 ? kClothTearable : 0u) |
                     ((pick & 2) != 0 ? kClothPressure | kClothSelfCollision : 0u);
        desc.meshData.verticesPosBegin = positions.data();
        desc.meshData.verticesNormalBegin = normals.data();
        desc.meshData.verticesPosByteStride = desc.meshData.verticesNormalByteStride = 12;
        desc.meshData.maxVertices = uint32_t(positions.size());
        desc.meshData.numVerticesPtr = &counts[0];
        desc.meshData.indicesBegin = indices.data();
        desc.meshData.indicesByteStride = 2;
        desc.meshData.maxIndices = uint32_t(indices.size());
        desc.meshData.numIndicesPtr = &counts[1];
        desc.meshData.parentIndicesBegin = parents.data();
        desc.meshData.parentIndicesByteStride = 2;
        desc.meshData.maxParentIndices = uint32_t(parents.size());
        desc.meshData.numParentIndicesPtr = &counts[2];
        desc.meshData.flags = kMeshData16BitIndices;
        if (Cloth* cloth = scene->CreateCloth(desc))
        {
            cloth->AttachToShape(post->GetShapes()[0], (pick >> 2) & 3u);
            for (int step = 0; step < 4; ++step)
                scene->Simulate(1.0f / 60.0f);
            if (counts[0] > positions.size() || counts[1] > indices.size() || counts[2] > parents.size())
                __builtin_trap();
        }
    }
    ReleaseSdk(sdk);
    return 0;
}
