/*
 * Turns an indexed triangle list into a single triangle strip. Init builds a TriangleAdjacency,
 * which sorts the edges with IntRadixSort to bring equal ones together and links the faces that
 * share them. Compute, which needs a successful Init, walks those links greedily: from each unused
 * start face it grows three candidates, keeps the longest, collects the strips in BlockLists and
 * joins them at the end. The returned pointers refer to memory the builder owns and last until the
 * next Compute, Init or Release.
 */
#include "Runtime/Foundation/GfxSupport/TriangleStripBuilder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

IntRadixSort::~IntRadixSort()
{
    delete[] m_Order;
    delete[] m_Scratch;
}

// Orders indices rather than keys, in up to four stable counting passes from the lowest byte up.
// It starts from the order the previous call left, so sorting by a minor key and then by a major
// key on one sorter gives a combined order. Such calls must use the same count, because m_Order
// has to be a permutation of 0 to count - 1.
IntRadixSort& IntRadixSort::Sort(const uint32_t* keys, uint32_t count, bool isSigned)
{
    if (count > m_Capacity)
    {
        delete[] m_Order;
        delete[] m_Scratch;
        m_Order = new uint32_t[count];
        m_Scratch = new uint32_t[count];
        m_Capacity = count;
        // Growing restarts from the identity order and drops the order of earlier calls.
        for (uint32_t i = 0; i < count; ++i)
            m_Order[i] = i;
    }
    if (count == 0)
        return *this;

    // One walk fills the histograms of all four bytes, which do not depend on the order, and
    // checks whether the keys already ascend.
    std::memset(m_Histogram, 0, sizeof(m_Histogram));
    bool inOrder = true;
    uint32_t previous = keys[m_Order[0]];
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t key = keys[m_Order[i]];
        if (inOrder)
        {
            const bool below =
                isSigned ? static_cast<int32_t>(key) < static_cast<int32_t>(previous) : key < previous;
            if (below)
                inOrder = false;
            previous = key;
        }
        ++m_Histogram[0][key & 0xFF];
        ++m_Histogram[1][(key >> 8) & 0xFF];
        ++m_Histogram[2][(key >> 16) & 0xFF];
        ++m_Histogram[3][key >> 24];
    }
    if (inOrder)
        return *this;

    uint32_t negatives = 0;
    if (isSigned)
        for (int b = 128; b < 256; ++b)
            negatives += m_Histogram[3][b];

    for (int pass = 0; pass < 4; ++pass)
    {
        const uint32_t* histogram = m_Histogram[pass];
        int firstUsed = 0;
        while (histogram[firstUsed] == 0)
            ++firstUsed;
        // All keys share this byte, so the pass would change nothing.
        if (histogram[firstUsed] == count)
            continue;

        // Top bytes 128 to 255 are negative and come before 0 to 127. For 5, -1 and -2 there are
        // two negatives, so 5 goes to position 2; the lower bytes have already put -2 ahead of -1.
        if (isSigned && pass == 3)
        {
            m_Offsets[128] = 0;
            for (int b = 129; b < 256; ++b)
                m_Offsets[b] = m_Offsets[b - 1] + histogram[b - 1];
            m_Offsets[0] = negatives;
            for (int b = 1; b < 128; ++b)
                m_Offsets[b] = m_Offsets[b - 1] + histogram[b - 1];
        }
        else
        {
            m_Offsets[0] = 0;
            for (int b = 1; b < 256; ++b)
                m_Offsets[b] = m_Offsets[b - 1] + histogram[b - 1];
        }

        const int shift = pass * 8;
        // Walking forward keeps indices with equal bytes in their present order, on which later
        // passes and chained sorts depend.
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t index = m_Order[i];
            m_Scratch[m_Offsets[(keys[index] >> shift) & 0xFF]++] = index;
        }
        std::swap(m_Order, m_Scratch);
    }
    return *this;
}

struct BlockList::Block
{
    Block* next;
    size_t capacity;
    size_t size;
    uint32_t* values;
};

// A block holds at least one value, since Push doubles the capacity and 0 would stay 0. 4096 bytes
// give blocks of 1024, 2048, 4096 values and so on.
BlockList::BlockList(size_t firstBlockBytes)
    : m_FirstCapacity(std::max<size_t>(firstBlockBytes / sizeof(uint32_t), 1))
{
}

BlockList::~BlockList()
{
    for (Block* block = m_First; block != nullptr;)
    {
        Block* next = block->next;
        delete[] block->values;
        delete block;
        block = next;
    }
    delete[] m_Flat;
}

// A full block stays where it is and one of twice the size is linked behind it, so no value is
// copied until Flatten.
void BlockList::Push(uint32_t value)
{
    if (m_Last == nullptr || m_Last->size == m_Last->capacity)
    {
        const size_t capacity = m_Last == nullptr ? m_FirstCapacity : m_Last->capacity * 2;
        Block* block = new Block{nullptr, capacity, 0, new uint32_t[capacity]};
        if (m_Last != nullptr)
            m_Last->next = block;
        else
            m_First = block;
        m_Last = block;
    }
    m_Last->values[m_Last->size++] = value;
    ++m_Size;
}

// Copies the blocks, oldest first, into one array the list owns. Another Flatten or the destructor
// frees it; an empty list gives null.
uint32_t* BlockList::Flatten()
{
    delete[] m_Flat;
    m_Flat = nullptr;
    if (m_Size == 0)
        return nullptr;
    m_Flat = new uint32_t[m_Size];
    uint32_t* out = m_Flat;
    for (const Block* block = m_First; block != nullptr; block = block->next)
    {
        std::memcpy(out, block->values, block->size * sizeof(uint32_t));
        out += block->size;
    }
    return m_Flat;
}

TriangleAdjacency::~TriangleAdjacency()
{
    Clear();
}

void TriangleAdjacency::Clear()
{
    delete[] m_Faces;
    delete[] m_Edges;
    m_Faces = nullptr;
    m_Edges = nullptr;
    m_FaceCount = 0;
    m_AddedFaces = 0;
}

bool TriangleAdjacency::Build(const uint16_t* indices16, const uint32_t* indices32, uint32_t faceCount)
{
    Clear();
    // Links keep the face index in 30 bits.
    if (faceCount >= (1u << 30) || (indices16 == nullptr && indices32 == nullptr && faceCount != 0))
        return false;
    m_FaceCount = faceCount;
    m_Faces = new Face[faceCount];
    m_Edges = new Edge[static_cast<size_t>(faceCount) * 3];
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        if (indices16 != nullptr)
            AppendFace(indices16[3 * f], indices16[3 * f + 1], indices16[3 * f + 2]);
        else
            AppendFace(indices32[3 * f], indices32[3 * f + 1], indices32[3 * f + 2]);
    }
    const bool linked = LinkSharedEdges();
    // The edge records serve just the linking; the faces stay for the strip builder.
    delete[] m_Edges;
    m_Edges = nullptr;
    return linked;
}

// Slot 0 is v0-v1, slot 1 is v0-v2 and slot 2 is v1-v2; the lookups and links rely on this
// numbering. Putting the lower vertex first gives both faces of an edge equal records, whichever
// way they run along it.
void TriangleAdjacency::AppendFace(uint32_t c0, uint32_t c1, uint32_t c2)
{
    const uint32_t f = m_AddedFaces++;
    m_Faces[f] = Face{{c0, c1, c2}, {kNoLink, kNoLink, kNoLink}};
    Edge* edges = m_Edges + 3 * static_cast<size_t>(f);
    edges[0] = Edge{std::min(c0, c1), std::max(c0, c1), f};
    edges[1] = Edge{std::min(c0, c2), std::max(c0, c2), f};
    edges[2] = Edge{std::min(c1, c2), std::max(c1, c2), f};
}

uint32_t TriangleAdjacency::EdgeIndexOf(uint32_t face, uint32_t a, uint32_t b) const
{
    const uint32_t* v = m_Faces[face].v;
    auto is = [a, b](uint32_t x, uint32_t y) { return (x == a && y == b) || (x == b && y == a); };
    if (is(v[0], v[1]))
        return 0;
    if (is(v[0], v[2]))
        return 1;
    if (is(v[1], v[2]))
        return 2;
    return kNoEdge;
}

// Matches the input winding v0 to v1 to v2 to v0. For a face (7, 8, 9), 9 to 7 is slot 1, while 7
// to 9 is not found.
uint32_t TriangleAdjacency::DirectedEdgeIndexOf(uint32_t face, uint32_t a, uint32_t b, bool reverse) const
{
    if (reverse)
        std::swap(a, b);
    const uint32_t* v = m_Faces[face].v;
    if (v[0] == a && v[1] == b)
        return 0;
    if (v[2] == a && v[0] == b)
        return 1;
    if (v[1] == a && v[2] == b)
        return 2;
    return kNoEdge;
}

uint32_t TriangleAdjacency::ThirdVertex(uint32_t face, uint32_t a, uint32_t b) const
{
    switch (EdgeIndexOf(face, a, b))
    {
    case 0:
        return m_Faces[face].v[2];
    case 1:
        return m_Faces[face].v[1];
    case 2:
        return m_Faces[face].v[0];
    default:
        return 0xFFFFFFFFu;
    }
}

bool TriangleAdjacency::LinkFaces(uint32_t f, uint32_t g, uint32_t a, uint32_t b)
{
    const uint32_t fs = EdgeIndexOf(f, a, b);
    const uint32_t gs = EdgeIndexOf(g, a, b);
    if (fs == kNoEdge || gs == kNoEdge)
        return false;
    // The low 30 bits hold the neighbour and the top two its slot for the same edge: face 5 with
    // slot 2 becomes 0x80000005.
    m_Faces[f].link[fs] = g | (gs << 30);
    m_Faces[g].link[gs] = f | (fs << 30);
    return true;
}

bool TriangleAdjacency::LinkSharedEdges()
{
    const uint32_t edgeCount = m_FaceCount * 3;
    // Sorted by higher vertex, then lower vertex, then face. The edges were
    // appended face by face, so they already stand in face order and the
    // face pass would return at once: it is left out.
    std::unique_ptr<uint32_t[]> lows(new uint32_t[edgeCount]);
    std::unique_ptr<uint32_t[]> highs(new uint32_t[edgeCount]);
    for (uint32_t e = 0; e < edgeCount; ++e)
    {
        lows[e] = m_Edges[e].lo;
        highs[e] = m_Edges[e].hi;
    }
    // The stable second sort keeps the lows ordered within each high. The loop below just needs
    // equal edges side by side, so comparing the indices as signed does no harm.
    IntRadixSort sorter;
    const uint32_t* order =
        sorter.Sort(lows.get(), edgeCount, true).Sort(highs.get(), edgeCount, true).GetOrder();

    uint32_t e = 0;
    while (e < edgeCount)
    {
        const Edge& first = m_Edges[order[e]];
        uint32_t runFaces[2];
        uint32_t runLength = 0;
        uint32_t next = e;
        for (; next < edgeCount; ++next)
        {
            const Edge& edge = m_Edges[order[next]];
            if (edge.lo != first.lo || edge.hi != first.hi)
                break;
            // A slot has room for one neighbour, so an edge with a third face makes the whole
            // build fail.
            if (runLength == 2)
                return false;
            runFaces[runLength++] = edge.face;
        }
        // A run of one is a border edge and keeps kNoLink.
        if (runLength == 2 && !LinkFaces(runFaces[0], runFaces[1], first.lo, first.hi))
            return false;
        e = next;
    }
    return true;
}

bool TriangleStripBuilder::Init(uint32_t faceCount, const uint32_t* indices32, const uint16_t* indices16)
{
    Release();
    m_Adjacency = new TriangleAdjacency;
    if (!m_Adjacency->Build(indices16, indices32, faceCount))
    {
        delete m_Adjacency;
        m_Adjacency = nullptr;
        return false;
    }
    return true;
}

void TriangleStripBuilder::Release()
{
    delete m_Adjacency;
    delete[] m_Used;
    delete m_StripLengths;
    delete m_StripVertices;
    delete m_Joined;
    m_Adjacency = nullptr;
    m_Used = nullptr;
    m_StripLengths = nullptr;
    m_StripVertices = nullptr;
    m_Joined = nullptr;
    m_JoinedLength = 0;
}

bool TriangleStripBuilder::Compute(TriangleStripResult& result)
{
    if (m_Adjacency == nullptr)
        return false;
    const uint32_t faceCount = m_Adjacency->GetFaceCount();

    delete m_StripLengths;
    delete m_StripVertices;
    delete[] m_Used;
    m_StripLengths = new BlockList(4096);
    m_StripVertices = new BlockList(4096);
    m_Used = new uint8_t[faceCount]();
    // Per-try buffers: the longest strip covers every face (faces + 2
    // vertices), plus room for the repeated first vertex.
    for (int t = 0; t < 3; ++t)
    {
        // Only what a try writes is ever read back: no fill needed.
        m_TryVertices[t].reset(new uint32_t[static_cast<size_t>(faceCount) + 5]);
        m_TryFaces[t].reset(new uint32_t[static_cast<size_t>(faceCount) + 2]);
    }
    m_TryMark.assign(faceCount, 0u);
    m_TryStamp = 0;

    // Faces with few neighbours start strips first: they are the hardest to
    // reach from elsewhere.
    std::vector<uint32_t> neighbours(faceCount);
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        const TriangleAdjacency::Face& face = m_Adjacency->GetFace(f);
        neighbours[f] = (face.link[0] != TriangleAdjacency::kNoLink) +
                        (face.link[1] != TriangleAdjacency::kNoLink) +
                        (face.link[2] != TriangleAdjacency::kNoLink);
    }
    // Neighbour counts run from 0 to 3, and equal counts keep the face order.
    IntRadixSort sorter;
    const uint32_t* startOrder = sorter.Sort(neighbours.data(), faceCount, true).GetOrder();

    uint32_t stripCount = 0;
    uint32_t covered = 0;
    for (uint32_t i = 0; i < faceCount && covered < faceCount; ++i)
    {
        const uint32_t face = startOrder[i];
        if (m_Used[face])
            continue;
        covered += BuildBestStripFrom(face);
        ++stripCount;
    }

    delete[] m_Used;
    m_Used = nullptr;
    for (int t = 0; t < 3; ++t)
    {
        m_TryVertices[t].reset();
        m_TryFaces[t].reset();
    }
    std::vector<uint32_t>().swap(m_TryMark);

    result.stripCount = stripCount;
    result.stripLengths = m_StripLengths->Flatten();
    result.stripVertices = m_StripVertices->Flatten();
    JoinStrips(result);
    return true;
}

// Extends a strip over successive neighbours and returns its vertex count, two more than the faces
// written. Each round adds the face's third vertex and leaves through the edge middle-newest,
// until the neighbour is absent, taken or wound the wrong way. The flag tells whether the current
// face stands reversed in the strip.
uint32_t TriangleStripBuilder::GrowStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* vertices,
                                         uint32_t* faces, bool flag)
{
    vertices[0] = oldest;
    vertices[1] = middle;
    uint32_t count = 2;
    for (;;)
    {
        const uint32_t newest = m_Adjacency->ThirdVertex(face, oldest, middle);
        vertices[count] = newest;
        faces[count - 2] = face;
        m_TryMark[face] = m_TryStamp;
        ++count;

        const uint32_t slot = m_Adjacency->EdgeIndexOf(face, middle, newest);
        if (slot == TriangleAdjacency::kNoEdge)
            return count;
        const uint32_t link = m_Adjacency->GetFace(face).link[slot];
        if (link == TriangleAdjacency::kNoLink)
            return count;
        // The slot bits must be masked off before the link can serve as an index.
        const uint32_t next = link & 0x3FFFFFFFu;
        if (m_Used[next] || m_TryMark[next] == m_TryStamp)
            return count;
        // Alternate triangles of a strip run in opposite directions, so the
        // neighbour must hold the shared edge against the current direction.
        const uint32_t directed = flag ? m_Adjacency->DirectedEdgeIndexOf(next, middle, newest, false)
                                       : m_Adjacency->DirectedEdgeIndexOf(next, newest, middle, false);
        // Face (0, 1, 2) entered through 0, 1 with the flag false leaves by 1-2, so its neighbour
        // must run from 2 to 1; for the next face the demand is turned round.
        if (directed == TriangleAdjacency::kNoEdge)
            return count;
        flag = !flag;
        oldest = middle;
        middle = newest;
        face = next;
    }
}

// Grows a strip both ways from each edge of the start face and stores the longest, the earlier one
// on a tie. Returns the number of faces it covers.
uint32_t TriangleStripBuilder::BuildBestStripFrom(uint32_t startFace)
{
    const uint32_t* c = m_Adjacency->GetFace(startFace).v;
    const uint32_t firstPairs[3][2] = {{c[0], c[1]}, {c[2], c[0]}, {c[1], c[2]}};

    uint32_t tryLength[3] = {0, 0, 0};
    uint32_t tryForward[3] = {0, 0, 0};

    for (int t = 0; t < 3; ++t)
    {
        // A fresh stamp stands for a fresh copy of the used flags: faces this
        // try takes are marked with it, and the real flags stay untouched.
        if (++m_TryStamp == 0)
        {
            std::fill(m_TryMark.begin(), m_TryMark.end(), 0u);
            m_TryStamp = 1;
        }
        uint32_t* vertices = m_TryVertices[t].get();
        uint32_t* faces = m_TryFaces[t].get();

        const uint32_t forward =
            GrowStrip(startFace, firstPairs[t][0], firstPairs[t][1], vertices, faces, false);
        // Reversing puts the start triangle last, so the second call can leave it through its
        // other side. That call rewrites the same three vertices and the start face at position
        // forward - 3.
        std::reverse(vertices, vertices + forward);
        std::reverse(faces, faces + (forward - 2));

        const uint32_t at = forward - 3;
        const uint32_t backward =
            GrowStrip(startFace, vertices[at], vertices[at + 1], vertices + at, faces + at, true);
        tryForward[t] = forward;
        // The start triangle is in both counts: 5 forward and 4 backward make 6 vertices, or 4
        // faces.
        tryLength[t] = forward + backward - 3;
    }

    int best = 0;
    if (tryLength[1] > tryLength[best])
        best = 1;
    if (tryLength[2] > tryLength[best])
        best = 2;

    uint32_t* strip = m_TryVertices[best].get();
    uint32_t length = tryLength[best];
    const uint32_t forward = tryForward[best];
    for (uint32_t i = 0; i + 2 < length; ++i)
        m_Used[m_TryFaces[best][i]] = 1;
    const uint32_t coveredFaces = length - 2;

    // The first triangle must keep its input winding.
    bool repeatFirst = false;
    // The start triangle now stands backwards at position forward - 3. At an odd position the
    // strip's alternation turns it back; with forward odd the position is even and the strip needs
    // turning.
    if (forward & 1)
    {
        // One or two triangles are turned by swapping the middle vertices: a, b, c, d becomes a,
        // c, b, d with the same faces.
        if (length == 3 || length == 4)
            std::swap(strip[1], strip[2]);
        else
        {
            std::reverse(strip, strip + length);
            // The reversal moves the start triangle to position length - forward. For length 6 and
            // forward 5 that is 1, so a repeated first vertex shifts it to the even position 2.
            repeatFirst = ((length - forward) & 1) != 0;
        }
    }

    if (repeatFirst)
        m_StripVertices->Push(strip[0]);
    for (uint32_t i = 0; i < length; ++i)
        m_StripVertices->Push(strip[i]);
    m_StripLengths->Push(repeatFirst ? length + 1 : length);
    return coveredFaces;
}

// Bridges two strips by repeating the last vertex of one and the first of the next, which adds
// triangles without area.
void TriangleStripBuilder::JoinStrips(TriangleStripResult& result)
{
    delete m_Joined;
    m_Joined = new BlockList(4096);
    uint32_t total = 0;
    uint32_t previousLast = 0;
    const uint32_t* strip = result.stripVertices;
    for (uint32_t s = 0; s < result.stripCount; ++s)
    {
        uint32_t length = result.stripLengths[s];
        const uint32_t* vertices = strip;
        strip += length;
        const uint32_t last = vertices[length - 1];
        if (s > 0)
        {
            m_Joined->Push(previousLast);
            m_Joined->Push(vertices[0]);
            total += 2;
            // Each strip must begin at an even position to keep its winding. Joining 0, 1, 2 and
            // 5, 6, 7 gives an odd 5 here, so the first vertex goes in again: 0, 1, 2, 2, 5, 5, 5,
            // 6, 7. A strip that opens with a repeated vertex drops one copy instead.
            if (total & 1)
            {
                if (vertices[0] == vertices[1])
                {
                    ++vertices;
                    --length;
                }
                else
                {
                    m_Joined->Push(vertices[0]);
                    ++total;
                }
            }
        }
        for (uint32_t i = 0; i < length; ++i)
            m_Joined->Push(vertices[i]);
        total += length;
        previousLast = last;
    }
    // With no faces the result is still one strip, of length 0 and with null vertices.
    m_JoinedLength = total;
    result.stripCount = 1;
    result.stripLengths = &m_JoinedLength;
    result.stripVertices = m_Joined->Flatten();
}
