#pragma once

// The byte stream of the kit's cooking tests and a helper that cooks a triangle mesh and reads it back.

#include <cstring>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace kittest
{
using namespace PhysicsKit;

// Reads past the end give 0 and leave the position, as the engine's memory stream does.
class BytesStream : public Stream
{
public:
    BytesStream() = default;
    explicit BytesStream(std::vector<uint8_t> data) : bytes(std::move(data)) {}
    uint8_t ReadByte() const override { return Read<uint8_t>(); }
    uint16_t ReadWord() const override { return Read<uint16_t>(); }
    uint32_t ReadDword() const override { return Read<uint32_t>(); }
    float ReadFloat() const override { return Read<float>(); }
    double ReadDouble() const override { return Read<double>(); }
    void ReadBuffer(void* buffer, uint32_t size) const override
    {
        if (position + size > bytes.size())
        {
            std::memset(buffer, 0, size);
            return;
        }
        std::memcpy(buffer, bytes.data() + position, size);
        position += size;
    }
    Stream& StoreByte(uint8_t value) override { return StoreBuffer(&value, 1); }
    Stream& StoreWord(uint16_t value) override { return StoreBuffer(&value, 2); }
    Stream& StoreDword(uint32_t value) override { return StoreBuffer(&value, 4); }
    Stream& StoreFloat(float value) override { return StoreBuffer(&value, 4); }
    Stream& StoreDouble(double value) override { return StoreBuffer(&value, 8); }
    Stream& StoreBuffer(const void* buffer, uint32_t size) override
    {
        const uint8_t* from = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), from, from + size);
        return *this;
    }
    std::vector<uint8_t> bytes;
    mutable size_t position = 0;

private:
    template <class T> T Read() const
    {
        T value{};
        ReadBuffer(&value, sizeof(T));
        return value;
    }
};

// A mesh of `points` (x, y, z each) and 16-bit `indices`, cooked and created; null when either fails.
inline TriangleMesh* CookMesh(Sdk& sdk, const std::vector<float>& points, const std::vector<uint16_t>& indices,
                              uint32_t flags = 0)
{
    TriangleMeshDesc desc;
    desc.numVertices = uint32_t(points.size() / 3);
    desc.numTriangles = uint32_t(indices.size() / 3);
    desc.triangleStrideBytes = 6;
    desc.flags = kMesh16BitIndices | flags;
    desc.points = points.data();
    desc.triangles = indices.data();
    BytesStream cooked;
    if (!CookTriangleMesh(desc, cooked))
        return nullptr;
    return sdk.CreateTriangleMesh(cooked);
}

inline ConvexMesh* CookConvex(Sdk& sdk, const std::vector<float>& points)
{
    ConvexMeshDesc desc;
    desc.numVertices = uint32_t(points.size() / 3);
    desc.points = points.data();
    desc.flags = kConvexComputeConvex;
    BytesStream cooked;
    if (!CookConvexMesh(desc, cooked))
        return nullptr;
    return sdk.CreateConvexMesh(cooked);
}
} // namespace kittest
