#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Stable LSD radix sort of 32-bit keys. Sort() leaves the key indices in
// ascending key order in GetOrder(). The order is reset to 0, 1, 2 ... only
// when a sort needs more room than any before; otherwise a sort starts from
// the previous result, so successive sorts form a multi-key sort whose last
// key is the most significant.
class IntRadixSort
{
public:
    IntRadixSort() = default;
    IntRadixSort(const IntRadixSort&) = delete;
    IntRadixSort& operator=(const IntRadixSort&) = delete;
    ~IntRadixSort();

    IntRadixSort& Sort(const uint32_t* keys, uint32_t count, bool isSigned);
    const uint32_t* GetOrder() const { return m_Order; }

private:
    uint32_t m_Histogram[4][256] = {};
    uint32_t m_Offsets[256] = {};
    uint32_t m_Capacity = 0;
    uint32_t* m_Order = nullptr;
    uint32_t* m_Scratch = nullptr;
};

// Chained blocks of 32-bit values; each new block holds twice the values of
// the one before. Flatten() copies everything into one buffer owned by the list.
class BlockList
{
public:
    explicit BlockList(size_t firstBlockBytes = 4096);
    BlockList(const BlockList&) = delete;
    BlockList& operator=(const BlockList&) = delete;
    ~BlockList();

    void Push(uint32_t value);
    size_t Size() const { return m_Size; }
    // Null when the list is empty. Valid until the next Flatten or destruction.
    uint32_t* Flatten();

private:
    struct Block;
    Block* m_First = nullptr;
    Block* m_Last = nullptr;
    size_t m_FirstCapacity;
    size_t m_Size = 0;
    uint32_t* m_Flat = nullptr;
};

// For each face the neighbour across each of its edges. A face is
// c0, c1, c2 then one link per edge slot (0: c0-c1, 1: c0-c2, 2: c1-c2); a link
// is the neighbour's face index in bits 0-29 with the neighbour's slot for the
// same edge in bits 30-31, or kNoLink.
class TriangleAdjacency
{
public:
    static const uint32_t kNoLink = 0xFFFFFFFFu;
    static const uint32_t kNoEdge = 255;

    struct Face
    {
        uint32_t v[3];
        uint32_t link[3];
    };

    TriangleAdjacency() = default;
    TriangleAdjacency(const TriangleAdjacency&) = delete;
    TriangleAdjacency& operator=(const TriangleAdjacency&) = delete;
    ~TriangleAdjacency();

    // Uses indices16 when given, else indices32, three per face. False when
    // an edge is shared by three or more faces or a link cannot be placed.
    bool Build(const uint16_t* indices16, const uint32_t* indices32, uint32_t faceCount);

    uint32_t GetFaceCount() const { return m_FaceCount; }
    const Face& GetFace(uint32_t f) const { return m_Faces[f]; }

    // Slot of the undirected edge {a, b}; kNoEdge when the face lacks it.
    uint32_t EdgeIndexOf(uint32_t face, uint32_t a, uint32_t b) const;
    // a -> b (b -> a with reverse): 0 for c0->c1, 1 for c2->c0, 2 for c1->c2, else kNoEdge.
    uint32_t DirectedEdgeIndexOf(uint32_t face, uint32_t a, uint32_t b, bool reverse) const;
    // The face's vertex other than a and b; 0xFFFFFFFF when {a, b} is not an edge of it.
    uint32_t ThirdVertex(uint32_t face, uint32_t a, uint32_t b) const;

private:
    struct Edge
    {
        uint32_t lo, hi, face;
    };

    void AppendFace(uint32_t c0, uint32_t c1, uint32_t c2);
    bool LinkFaces(uint32_t f, uint32_t g, uint32_t a, uint32_t b);
    bool LinkSharedEdges();
    void Clear();

    uint32_t m_FaceCount = 0;
    uint32_t m_AddedFaces = 0;
    Face* m_Faces = nullptr;
    Edge* m_Edges = nullptr;
};

struct TriangleStripResult
{
    uint32_t stripCount = 0;
    const uint32_t* stripLengths = nullptr;
    const uint32_t* stripVertices = nullptr;
};

// Turns an indexed triangle list into strips and joins them into one strip
// with repeated vertices (degenerate triangles between the pieces). Winding is
// kept: every non-degenerate triangle of the result faces as in the input.
class TriangleStripBuilder
{
public:
    TriangleStripBuilder() = default;
    TriangleStripBuilder(const TriangleStripBuilder&) = delete;
    TriangleStripBuilder& operator=(const TriangleStripBuilder&) = delete;
    ~TriangleStripBuilder() { Release(); }

    bool Init(uint32_t faceCount, const uint32_t* indices32, const uint16_t* indices16);
    // After success the result has one strip; its arrays belong to the builder.
    bool Compute(TriangleStripResult& result);
    void Release();

private:
    uint32_t BuildBestStripFrom(uint32_t face);
    uint32_t GrowStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* vertices, uint32_t* faces,
                       bool flag);
    void JoinStrips(TriangleStripResult& result);

    TriangleAdjacency* m_Adjacency = nullptr;
    uint8_t* m_Used = nullptr;
    BlockList* m_StripLengths = nullptr;
    BlockList* m_StripVertices = nullptr;
    BlockList* m_Joined = nullptr;
    uint32_t m_JoinedLength = 0;
    // Scratch of BuildBestStripFrom: one vertex and face buffer per try, and
    // the faces each try has taken (marked with that try's stamp).
    std::unique_ptr<uint32_t[]> m_TryVertices[3];
    std::unique_ptr<uint32_t[]> m_TryFaces[3];
    std::vector<uint32_t> m_TryMark;
    uint32_t m_TryStamp = 0;
};
