// Light probes from outside: the stored form of class 197 read into an asset, checked as a load checks it,
// then looked up. The first four input bytes are a position (x, y, z) and a start cell; the rest is the
// stored form. Every look-up (at that position, at each probe and at each cell's first probe, from the
// chosen start cell and from the end of the previous walk) must end in a cell of the asset or in none,
// within one step per cell.

#include <cstdio>
#include <cstdlib>

#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Tools/EngineSetup/EngineSetup.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: light probes: %s\n", what);
    std::abort();
}

float Coordinate(uint8_t choice)
{
    return float(choice) / 32.0f - 2.0f;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    fuzz::InputReader input(bytes, size);
    const Vector3f chosen(Coordinate(input.U8()), Coordinate(input.U8()), Coordinate(input.U8()));
    const int start = int(input.U8()) - 1;
    auto* probes = static_cast<LightProbes*>(enginesetup::MakeInstance(ClassID::LightProbes, "Fuzz"));
    if (probes == nullptr)
        __builtin_trap();
    ByteArray stored(kMemTempAlloc);
    stored.assign(input.Rest(), input.Rest() + input.RestSize());
    ReadObjectFromByteArray(*probes, stored, kTransferNone);
    probes->OnAfterLoad(0);

    const int count = probes->GetTetrahedraCount();
    auto lookUp = [&](const Vector3f& position, int& cell) {
        float sh[27];
        float weights[4];
        float t = 0.0f;
        probes->GetInterpolatedLightProbe(position, nullptr, sh, cell, weights, t);
        if (cell < -1 || cell >= count)
            Fail("the look-up ended outside the cells");
        int walked = start;
        int steps = 0;
        probes->FindTetrahedron(position, walked, weights, t, steps);
        if (steps > count)
            Fail("the walk took more steps than there are cells");
    };
    int cell = start;
    lookUp(chosen, cell);
    const DynamicArray<Vector3f>& positions = probes->GetPositions();
    for (size_t i = 0; i < positions.size() && i < 64; ++i)
        lookUp(positions[i], cell);
    for (int i = 0; i < count && i < 64; ++i)
    {
        const int first = probes->GetTetrahedra()[size_t(i)].indices[0];
        if (first >= 0 && size_t(first) < positions.size())
            lookUp(positions[size_t(first)], cell);
    }
    fuzz::ResetObjects();
    return 0;
}
