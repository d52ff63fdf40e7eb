// Occlusion data: load any bytes and, when they load, run one portal query from a camera position drawn
// from the input's first bytes (scaled into and around the view volume), the occlusion buffer, a sphere
// pass and both shadow-caster queries. The kit has no engine dependency; the engine is started only because
// the program links it (its allocator serves the whole process), and the kit creates no engine objects.

#include <cstring>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
float Between(uint8_t choice, float low, float high)
{
    // 0..255 spans the volume's axis and a quarter of it on either side, so that some cameras are outside.
    const float t = float(choice) / 255.0f * 1.5f - 0.25f;
    return low + (high - low) * t;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // The first four bytes choose the camera and the gates; the rest is the data block.
    fuzz::InputReader input(bytes, size);
    const uint8_t choices[4] = {input.U8(), input.U8(), input.U8(), input.U8()};
    occlusion::Data* data = occlusion::LoadOcclusionData(input.Rest(), input.RestSize());
    if (data == nullptr)
        return 0;
    // The same block again, whole: the seeds begin with the block itself.
    occlusion::Data* whole = occlusion::LoadOcclusionData(bytes, size);
    occlusion::Free(whole);

    alignas(std::max_align_t) static unsigned char block[1024];
    occlusion::Query* query = occlusion::CreateQuery(block, sizeof(block), data);
    if (query == nullptr)
        __builtin_trap();
    std::vector<uint32_t> gates(size_t(occlusion::GetGateStateBytes(data)) / 4 + 1, 0);
    for (size_t w = 0; w < gates.size(); ++w)
        gates[w] = choices[3] * 0x01010101u;
    query->AttachGateStates(gates.data(), size_t(occlusion::GetGateStateBytes(data)));

    uint32_t cells[3] = {1, 1, 1};
    occlusion::Box volume = {{0, 0, 0}, {1, 1, 1}};
    occlusion::GetGrid(data, cells, volume);
    const float position[3] = {Between(choices[0], volume.min[0], volume.max[0]),
                               Between(choices[1], volume.min[1], volume.max[1]),
                               Between(choices[2], volume.min[2], volume.max[2])};
    const occlusion::Frustum frustum(nullptr, 0, nullptr, position);

    std::vector<int> objects(size_t(occlusion::GetObjectCount(data)) / 2 + 1);
    std::vector<int> visibleCells(size_t(occlusion::GetSecondObjectCount(data)));
    occlusion::IndexList objectList(objects.data(), int(objects.size()));
    occlusion::IndexList cellList(visibleCells.data(), int(visibleCells.size()));
    occlusion::Buffer buffer;
    occlusion::Visibility visibility(&objectList, &buffer);
    visibility.SetSecondList(&cellList);
    query->QueryPortalVisibility(frustum, visibility, choices[3] & occlusion::kQueryFrustumCull);

    const float min[3] = {position[0] - 1, position[1] - 1, position[2] - 1};
    const float max[3] = {position[0] + 1, position[1] + 1, position[2] + 1};
    buffer.IsBoxVisible(min, max);
    const occlusion::Sphere spheres[2] = {{{position[0], position[1], position[2]}, 2}, {{min[0], max[1], min[2]}, 0.5f}};
    int sphereIndices[3] = {0, 1, 5};
    occlusion::IndexList sphereList(sphereIndices, 3, 3);
    query->QuerySphereVisibility(buffer, spheres, 2, sphereList);

    const float towardsLight[3] = {float(choices[0]) - 128, 100, float(choices[2]) - 128};
    const occlusion::Box receivers[2] = {{{min[0], min[1], min[2]}, {max[0], max[1], max[2]}},
                                         {{volume.max[0], volume.min[1], volume.min[2]},
                                          {volume.max[0] + 1, volume.max[1], volume.max[2]}}};
    int visibleReceivers[2] = {1, 0};
    occlusion::IndexList receiverList(visibleReceivers, 2, choices[3] % 3);
    occlusion::ShadowCuller culler(data, visibility, towardsLight, receivers, 2, receiverList);
    query->QueryStaticShadowCasters(culler, objectList);
    int dynamicIndices[2];
    occlusion::IndexList dynamicList(dynamicIndices, 2);
    query->QueryDynamicShadowCasters(culler, receivers, 2, dynamicList);

    occlusion::DestroyQuery(query);
    occlusion::Free(data);
    return 0;
}
