#pragma once

// The geometry asset (class 43): vertex channels in a VertexData block, one 16-bit index buffer cut into
// sub-meshes with a topology each, local bounds, blend shapes, skin weights with bind poses, and what
// belongs to one mesh at run time: its device buffer, skinning caches, cooked collision meshes and two
// lists of users told when it changes or dies. Main thread only; a batched draw may leave the device's
// worker reading the CPU data, so every writer waits on the mesh's CPU fence first.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/VectorKernels.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/VertexData.h"

class Mesh;
class MemoryStream;
class VBO;
class MessageIdentifier;

struct SubMesh
{
    uint32_t firstByte = 0;                 // into the index buffer
    uint32_t indexCount = 0;                // 16-bit indices
    int32_t topology = kPrimitiveTriangles; // GfxPrimitiveType
    uint32_t firstVertex = 0;               // smallest referenced index (0 without indices)
    uint32_t vertexCount = 0;               // largest - smallest + 1 (0 without indices)
    AABB localAABB;

    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 44;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(topology, "topology");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

struct BlendShapeVertex
{
    Vector3f vertex;  // position delta
    Vector3f normal;  // normal delta
    Vector3f tangent; // tangent delta
    uint32_t index = 0;

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 40;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex");
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(index, "index");
    }
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0; // into BlendShapeData::vertices
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        transfer.Align();
    }
};

struct MeshBlendShapeChannel
{
    ConstantString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0; // into BlendShapeData::shapes
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer); // MeshStoredForm.cpp
};

struct BlendShapeData
{
    DynamicArray<BlendShapeVertex> vertices = DynamicArray<BlendShapeVertex>(kMemDynamicArray);
    DynamicArray<MeshBlendShape> shapes = DynamicArray<MeshBlendShape>(kMemDynamicArray);
    std::vector<MeshBlendShapeChannel> channels;
    DynamicArray<float> fullWeights = DynamicArray<float>(kMemDynamicArray); // one per shape

    static const char* GetTypeString() { return "BlendShapeData"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer); // MeshStoredForm.cpp

    void Clear()
    {
        vertices.clear_dealloc();
        shapes.clear_dealloc();
        channels.clear();
        fullWeights.clear_dealloc();
    }
};

// The index buffer's bytes, aligned so that every sub-mesh's 16-bit indices can be read in place.
using IndexBufferArray = DynamicArray<uint8_t, 16>;

struct TwoBoneInfluence
{
    float weight[2] = {};
    int32_t boneIndex[2] = {};
};

// Stream layouts of a mesh's vertex data: all channels in stream 0, or positions, normals and tangents
// in stream 0 and colours and UVs in stream 1 (skinning then rewrites stream 0 only).
extern const VertexStreamsLayout kVertexStreamsSingle;
extern const VertexStreamsLayout kVertexStreamsSplit;

// A link of a mesh's user lists, owned by the user, which links and unlinks it itself. Both links are
// null while it is in no list.
struct MeshUserListNode
{
    MeshUserListNode() = default;
    MeshUserListNode(const MeshUserListNode&) = delete;
    MeshUserListNode& operator=(const MeshUserListNode&) = delete;
    ~MeshUserListNode() { RemoveFromList(); }

    bool IsInList() const { return prev != nullptr; }
    void RemoveFromList();

    MeshUserListNode* prev = nullptr;
    MeshUserListNode* next = nullptr;
};

// A component that uses the mesh (renderers, colliders): told by engine message.
struct MeshObjectUser : MeshUserListNode
{
    explicit MeshObjectUser(Object* ownerObject) : owner(ownerObject) {}
    Object* owner;
};

// An intermediate renderer drawing the mesh: told by the one direct call the mesh makes.
struct MeshIntermediateUser : MeshUserListNode
{
    // kind kMeshBoundsChanged or kMeshDeleted, about the mesh whose list holds the node. The user may
    // unlink itself here.
    virtual void OnMeshNotification(int kind) = 0;

protected:
    ~MeshIntermediateUser() = default;
};

enum MeshUserNotification
{
    kMeshDeleted = 0,
    kMeshBoundsChanged = 1,
};

// A circular list whose head is a bare link. The mesh never allocates nodes.
template <class Node> class MeshUserList
{
public:
    MeshUserList() { m_Head.prev = m_Head.next = &m_Head; }
    MeshUserList(const MeshUserList&) = delete;
    MeshUserList& operator=(const MeshUserList&) = delete;
    ~MeshUserList() { UnlinkAll(); }

    bool empty() const { return m_Head.next == &m_Head; }
    size_t size() const
    {
        size_t n = 0;
        for (const MeshUserListNode* i = m_Head.next; i != &m_Head; i = i->next)
            ++n;
        return n;
    }
    // Moves the node to the end of this list (out of any list it was in).
    void push_back(Node& node)
    {
        node.RemoveFromList();
        node.prev = m_Head.prev;
        node.next = &m_Head;
        m_Head.prev->next = &node;
        m_Head.prev = &node;
    }
    // Moves the node to the front of this list (out of any list it was in).
    void push_front(Node& node)
    {
        node.RemoveFromList();
        node.prev = &m_Head;
        node.next = m_Head.next;
        m_Head.next->prev = &node;
        m_Head.next = &node;
    }
    // Calls f(node) in list order; f may unlink the node it is given.
    template <class F> void ForEach(F&& f)
    {
        for (MeshUserListNode* i = m_Head.next; i != &m_Head;)
        {
            MeshUserListNode* next = i->next;
            f(static_cast<Node&>(*i));
            i = next;
        }
    }
    // Unlinks every node without telling its owner.
    void UnlinkAll()
    {
        while (!empty())
            m_Head.next->RemoveFromList();
    }

private:
    MeshUserListNode m_Head;
};

using MeshObjectUserList = MeshUserList<MeshObjectUser>;
using MeshIntermediateUserList = MeshUserList<MeshIntermediateUser>;

// Calls every intermediate user with kind (1 bounds changed, 0 deleted), in list order.
void NotifyIntermediateUsers(MeshIntermediateUserList& list, int kind);

// The mesh's cooked physics meshes, shared by every collider that uses the mesh unscaled: a triangle mesh
// and a convex mesh, each made on first demand or, when the stored usage flags ask for it, cooked into a
// stream on the loading thread and turned into a physics mesh after loading. Cooking goes through the
// physics module (IPhysics); without it nothing is cooked. Dirty is a one-way latch, set when the
// positions or indices change while a cooked entry exists: colliders then cook their own.
class CollisionMeshCache
{
public:
    CollisionMeshCache() = default;
    CollisionMeshCache(const CollisionMeshCache&) = delete;
    CollisionMeshCache& operator=(const CollisionMeshCache&) = delete;
    ~CollisionMeshCache() { Release(); }

    // Usage-flag bits of the stored mesh.
    enum
    {
        kCookConvexOnLoad = 2,
        kCookTriangleOnLoad = 4,
    };

    bool HasEntry() const
    {
        return m_Triangle != nullptr || m_Convex != nullptr || m_TriangleStream != nullptr ||
               m_ConvexStream != nullptr;
    }
    void MarkDirty()
    {
        if (HasEntry())
            m_Dirty = true;
    }
    bool IsDirty() const { return m_Dirty; }
    void* GetTriangleMesh() const { return m_Triangle; }
    void* GetConvexMesh() const { return m_Convex; }
    MemoryStream* GetTriangleStream() const { return m_TriangleStream; }
    MemoryStream* GetConvexStream() const { return m_ConvexStream; }

    // The shared mesh of the kind, cooked from mesh (identity matrix, no flags) when there is none; null
    // when cooking failed or no physics module is present.
    void* GetShared(Object& mesh, bool convex);
    // Loading thread: cooks the streams the usage flags ask for.
    void CookOnLoadingThread(Object& mesh, int usageFlags);
    // First after-load step: dirty when an entry exists and the mesh was not loaded from a file (mode bit
    // 1); with mode bit 2 the cooked streams become physics meshes, the triangle stream first.
    void OnAfterLoad(int mode);
    // Frees the triangle mesh, then the convex mesh (and any stream not yet turned into one).
    void Release();

private:
    void* m_Triangle = nullptr;
    void* m_Convex = nullptr;
    MemoryStream* m_TriangleStream = nullptr;
    MemoryStream* m_ConvexStream = nullptr;
    bool m_Dirty = false;
};

struct CompressedMesh;

class Mesh : public NamedObject
{
    DECLARE_OBJECT_CLASS(Mesh, NamedObject)

    Mesh(MemoryLabel label, ObjectCreateMode mode);
    ~Mesh() override;

    // Runs the constructor on caller-provided storage (16-byte aligned, sizeof(Mesh) bytes).
    static Mesh* Construct(void* memory, MemoryLabel label);

    // Waits on the fence, tells the users, releases the collision meshes, deletes the device buffer and
    // returns the mesh ID.
    bool ReleaseMainThreadResources() override;
    // Takes a mesh ID when it has none.
    // The collision step, the upload (freeing the CPU copies of an unreadable mesh), then the mesh ID.
    void OnAfterLoad(int awakeMode) override;
    // Cooks the collision streams the usage flags ask for (loading thread, before the mesh is published).
    void OnAfterLoadThreaded() override;

    // Stored form: class version 8; raw arrays, or a compressed mesh when m_MeshCompression is 1..3 and
    // the transfer is no in-memory copy. What is read is checked against itself right after reading.
    DECLARE_OBJECT_SERIALIZE()
    void SetMeshCompression(int level) { m_MeshCompression = uint8_t(level); }
    // Drops whatever the loaded data contradicts (bad sub-mesh ranges, indices, skin, blend shapes,
    // vertex tables), logging an error naming the mesh. True when nothing was dropped.
    bool ValidateLoadedData();
    bool IgnoreInGarbageCollectionTraversal() const override { return true; }

    // Queries ------------------------------------------------------------------------------------------
    uint32_t GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    bool HasVertexData() const { return m_VertexData.GetDataPtr() != nullptr; }
    size_t GetSubMeshCount() const { return m_SubMeshes.size(); }
    const SubMesh& GetSubMesh(size_t index) const { return m_SubMeshes[index]; }
    // For code that fills the sub-mesh records itself (loading, combining); it keeps them inside the
    // index buffer. Readers never trust that: a range past the buffer yields no indices.
    DynamicArray<SubMesh>& GetSubMeshesForWriting() { return m_SubMeshes; }
    // The sub-mesh's first index, or null when the index buffer is empty, the sub-mesh does not exist or
    // its range does not lie inside the buffer.
    const uint16_t* GetSubMeshIndexData(int subMesh) const;
    uint16_t* GetSubMeshIndexData(int subMesh);
    size_t CountIndices() const { return m_IndexBuffer.size() / 2; }
    // Sum over the sub-meshes of their primitive counts by topology (0 for an unknown one).
    uint32_t CountPrimitives() const;
    const VertexStreamsLayout& GetStreamsLayout() const;
    const VertexChannelsLayout& GetVertexChannelsLayout() const;

    const VertexData& GetVertexData() const { return m_VertexData; }
    VertexData& GetVertexDataForWriting() { return m_VertexData; }
    const IndexBufferArray& GetIndexBuffer() const { return m_IndexBuffer; }
    const uint16_t* GetIndexData() const { return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data()); }
    const DynamicArray<Matrix4x4f>& GetBindposes() const { return m_BindPose; }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    BlendShapeData& GetBlendShapeDataForWriting() { return m_Shapes; }
    const DynamicArray<BoneInfluence>& GetSkin() const { return m_Skin; }
    const DynamicArray<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    // One name hash per bind pose (the skeleton binding of animated renderers binds bones by them); null
    // with count 0 removes them.
    void SetBoneNameHashes(const uint32_t* hashes, size_t count)
    {
        m_BoneNameHashes.assign(hashes, hashes + (hashes != nullptr ? count : 0));
    }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }
    uint32_t GetRuntimeMeshID() const { return runtimeMeshID; }
    int GetOwnerID() const { return ownerID; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool GetKeepVertices() const { return m_KeepVertices; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    bool GetKeepIndices() const { return m_KeepIndices; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    int GetStreamCompression() const { return m_StreamCompression; }
    void SetStreamCompression(int compression) { m_StreamCompression = uint8_t(compression); }
    int GetMeshCompression() const { return m_MeshCompression; }
    void SetVBOFlag(bool flag) { vboFlag = flag; }
    bool IsMarkedDynamic() const { return markedDynamic; }
    bool IsVertexDataChanged() const { return vertexDataChanged; }
    bool IsIndexDataChanged() const { return indexDataChanged; }
    // Counts the edits reported through SetChannelsDirty (wraps); what was built from the mesh compares it.
    uint32_t GetDataChangeCount() const { return dataChangeCount; }
    uint32_t GetUploadedChannels() const { return vboChannels; }
    VBO* GetSharedVBO() const { return vbo; }
    CollisionMeshCache& GetCollisionMeshCache() { return collisionCache; }

    MeshObjectUserList& GetObjectUsers() { return objectUsers; }
    MeshIntermediateUserList& GetIntermediateUsers() { return intermediateUsers; }

    // Notification -------------------------------------------------------------------------------------
    // The message to every object user's owner that handles it, in list order, data {43, this mesh}.
    void NotifyObjectUsers(const MessageIdentifier& message);
    // Waits for the device worker to pass the mesh's pending fence.
    void WaitOnCPUFence();
    // Set by batched drawing after handing the CPU data to the device.
    void SetCPUFence(uint32_t fence)
    {
        cpuFence = fence;
        fencePending = true;
    }

    // Editing -------------------------------------------------------------------------------------------
    // Rebuilds the vertex data when the count, the channels, the stream grouping or the formats differ;
    // returns the channels added.
    uint32_t ResizeVertices(uint32_t vertexCount, uint32_t channels, const VertexStreamsLayout& streams,
                            const VertexChannelsLayout& formats);
    uint32_t ResizeVerticesWithLayout(uint32_t vertexCount, uint32_t channels);
    void InitVertexDefaults(uint32_t firstVertex, uint32_t count, uint32_t channels);
    void SetChannelsDirty(uint32_t channels, bool indicesChanged);
    // Nothing on a mesh that is not readable.
    void MarkDynamic()
    {
        if (m_IsReadable)
            markedDynamic = true;
    }
    // One value per vertex into out, which the caller sized.
    void GetVertices(Vector3f* out) const;
    void GetColors32(ColorRGBA32* out) const;
    void GetUv(int uvIndex, Vector2f* out) const;

    void SetSubMeshCount(size_t count, bool recalculateBounds);
    // flags: 0x01 16-bit indices (else 32-bit); 0x04 mark the collision data dirty; 0x08 only size the
    // range (indices may be null); 0x10 whole-mesh bounds for the first sub-mesh; 0x20 keep the
    // sub-mesh's bounds. False, with the mesh unchanged, on a refused call.
    bool SetIndices(const void* indices, uint32_t count, int subMesh, int topology, int flags);
    // Reserve only, for all sub-meshes at once: sub-meshes 0 .. count-1 of the topology follow each other
    // in the index buffer with counts[k] 16-bit indices each (zero until the caller writes them); vertex
    // ranges and bounds are left to the caller. What SetIndices with flags 0x29 per sub-mesh gives, in one
    // pass over the buffer.
    void ReserveSubMeshIndices(const uint32_t* counts, size_t count, int topology);
    // SetIndices' refusals that do not depend on the sub-mesh (null indices, a triangle count not a
    // multiple of 3, indices past the vertices), logged the same way; true when none applies.
    bool ValidateIndices(const void* indices, uint32_t count, int topology, int flags) const;
    // 32-bit indices (flags 4).
    bool SetTriangles(const uint32_t* indices, uint32_t count, int subMesh,
                      int topology = kPrimitiveTriangles);
    void GetTriangles(std::vector<uint32_t>& out) const;
    void GetSubMeshTriangles(std::vector<uint32_t>& out, int subMesh) const;
    void AddSubMeshTriangles(std::vector<uint32_t>& out, int subMesh) const;

    void ComputeLocalBounds();
    void RecalculateBounds();
    void ComputeSubMeshBounds(int subMesh);
    void RecalculateSubMeshVertexRange(int subMesh);
    void SetBounds(const AABB& aabb);

    void Clear(bool keepChannels);
    void RecalculateNormals();
    // This mesh becomes source transformed by matrix (normals and tangents by its inverse transpose).
    void CopyWithMatrix(const Mesh& source, const Matrix4x4f& matrix);
    // The owner's private copy of mesh (mesh may be null; owner may be null).
    static Mesh* InstantiateForOwner(Mesh* mesh, Object* owner);

    // Script setters -----------------------------------------------------------------------------------
    // Messages as logged errors; a refused call leaves the mesh as it was. Nothing, silently, with stream
    // compression. At most 65,535 positions.
    void SetVertices(const Vector3f* positions, size_t count);
    // An array of another length than the vertex count is refused; null or empty removes the channel.
    void SetNormals(const Vector3f* normals, size_t count);
    void SetTangents(const Vector4f* tangents, size_t count);
    void SetUv(int uvIndex, const Vector2f* uvs, size_t count);
    // Each component clamped to 0..1, times 255, plus 0.5, truncated.
    void SetColors(const ColorRGBAf* colors, size_t count);
    void SetColors32(const ColorRGBA32* colors, size_t count);

    // Collision ----------------------------------------------------------------------------------------
    void* GetSharedTriangleCollisionMesh() { return collisionCache.GetShared(*this, false); }
    void* GetSharedConvexCollisionMesh() { return collisionCache.GetShared(*this, true); }

    // Skin ----------------------------------------------------------------------------------------------
    // count 0 (weights may be null) removes the skin; another count must equal the vertex count.
    bool SetBoneWeights(const BoneInfluence* weights, size_t count);
    void SetBindposes(const Matrix4x4f* matrices, size_t count);
    int32_t GetHighestBoneIndex();
    // The lowest bone index any influence names (0 without skin); negative when some influence names no bone.
    int32_t GetLowestBoneIndex();
    // bonesPerVertex 4: BoneInfluence, 2: TwoBoneInfluence, 1: int32 bone index; null otherwise or
    // without skin.
    const void* GetInfluences(int bonesPerVertex);
    // One box per bind pose in bind-pose space; a bone no weighted influence reaches stays empty.
    const DynamicArray<MinMaxBox>& GetBoneBounds();

    // Device buffer -------------------------------------------------------------------------------------
    // The buffer to draw from, updated for the wanted channels; null without indices or device.
    VBO* GetDrawBuffer(uint32_t neededChannels);
    void RefreshDrawBuffer(uint32_t channels);
    void DescribeVertices(VertexBufferData& out, uint32_t neededChannels);
    void DescribeIndices(IndexBufferData& out) const;
    // Into a buffer someone else owns; false, with nothing uploaded, without indices.
    bool UploadToBuffer(uint32_t channels, VBO& buffer);
    // After loading: uploads and, for a mesh that is not readable, frees the CPU copies the buffer no
    // longer draws from.
    void UploadAfterLoad(bool dropReadable);

    // The process-wide pool of run-time mesh IDs: 1, 2, 3 ... with returned IDs reused last-in first-out.
    static uint32_t AllocateMeshID();
    static void FreeMeshID(uint32_t id);
    // Back to the start (tests).
    static void ResetMeshIDPool();

private:
    friend void BuildCompressedMesh(CompressedMesh& out, const Mesh& mesh, int level);
    friend bool ExpandCompressedMesh(const CompressedMesh& in, Mesh& mesh);
    bool SetAttributeChannel(int channel, const void* data, size_t count, size_t elementSize, const char* name);
    void ReplaceSubMeshIndices(int subMesh, const void* indices, uint32_t count, int topology, int flags);
    bool IsSubMeshRangeInside(const SubMesh& subMesh) const;
    void NotifyBoundsChanged();
    void ClearSkinCache();
    void CopyMeshData(const Mesh& source);

    VertexData m_VertexData;
    uint8_t m_MeshCompression = 0;
    uint8_t m_StreamCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint32_t runtimeMeshID = 0;
    int32_t m_MeshUsageFlags = 0;
    IndexBufferArray m_IndexBuffer = IndexBufferArray(kMemVertexData);
    DynamicArray<SubMesh> m_SubMeshes = DynamicArray<SubMesh>(kMemGeometry);
    DynamicArray<Matrix4x4f> m_BindPose;
    BlendShapeData m_Shapes;
    DynamicArray<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    DynamicArray<MinMaxBox> boneBoundsCache;
    DynamicArray<BoneInfluence> m_Skin;
    DynamicArray<TwoBoneInfluence> twoBoneSkinCache;
    DynamicArray<int32_t> oneBoneSkinCache;
    int32_t highestBoneIndex = -1;
    int32_t lowestBoneIndex = 0;
    AABB m_LocalAABB;
    CollisionMeshCache collisionCache;
    MeshObjectUserList objectUsers;
    MeshIntermediateUserList intermediateUsers;
    uint32_t cpuFence = 0;
    bool fencePending = false;
    int32_t ownerID = 0;
    VBO* vbo = nullptr;
    uint32_t vboChannels = 0;
    bool vertexDataChanged = true;
    bool indexDataChanged = true;
    uint32_t dataChangeCount = 0;
    bool markedDynamic = false;
    bool vboFlag = false;
};

// Grows boxes[b] (boneCount boxes) by every vertex that an influence with weight above 0 ties to bone b,
// carried into bone space by bind pose b; with blend shapes, by the two corners of the box each vertex
// reaches under its full deltas. Influences naming no bone (negative, or not below boneCount) are
// skipped. Nothing without bind poses, positions or skin.
void GrowBoneBoundsFromSkin(const Matrix4x4f* bindPoses, size_t boneCount, ChannelView<Vector3f> positions,
                            const BoneInfluence* skin, size_t vertexCount, const BlendShapeData& blendShapes,
                            MinMaxBox* boxes);
