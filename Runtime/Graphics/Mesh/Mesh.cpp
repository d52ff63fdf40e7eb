/*
 * Carries a mesh from construction through loading to release, and answers questions about its
 * indices and vertex layout. A mesh starts with one default sub-mesh, takes a run-time ID after
 * loading and gives it back on release, through a free list shared by all meshes. Changes and
 * deletion reach its users through two linked lists: engine messages for components, a direct call
 * for intermediate renderers.
 */
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <new>
#include <vector>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

const VertexStreamsLayout kVertexStreamsSingle = {{0x3F, 0, 0, 0}};
// The two masks share no bit and together make 0x3F, so each channel lands in exactly one stream.
const VertexStreamsLayout kVertexStreamsSplit = {{0x23, 0x1C, 0, 0}};

namespace
{
// A free list of integers: slot i holds the number handed out after i was returned; slot 0 is never
// used, so the first number is 1.
struct MeshIDPool
{
    std::vector<int32_t> next{0};
    uint32_t head = 1;
};

MeshIDPool& IDPool()
{
    static MeshIDPool pool;
    return pool;
}
} // namespace

// On a new pool, head 1 equals the table size, so slot 1 is appended holding 2; the call returns 1
// and head becomes 2. After FreeMeshID(1), slot 1 links to 2 and the next call returns 1 again.
uint32_t Mesh::AllocateMeshID()
{
    MeshIDPool& pool = IDPool();
    if (pool.head == pool.next.size())
        pool.next.push_back(int32_t(pool.head + 1));
    const uint32_t id = pool.head;
    pool.head = uint32_t(pool.next[id]);
    return id;
}

void Mesh::FreeMeshID(uint32_t id)
{
    MeshIDPool& pool = IDPool();
    if (id == 0 || id >= pool.next.size())
        return;
    pool.next[id] = int32_t(pool.head);
    pool.head = id;
}

// Needs that no live mesh holds an ID, as numbering restarts at 1 and would repeat theirs.
void Mesh::ResetMeshIDPool()
{
    IDPool() = MeshIDPool();
}

void MeshUserListNode::RemoveFromList()
{
    // Null links mark a node in no list, so the node's destructor does nothing after UnlinkAll.
    if (prev == nullptr)
        return;
    prev->next = next;
    next->prev = prev;
    prev = nullptr;
    next = nullptr;
}

void NotifyIntermediateUsers(MeshIntermediateUserList& list, int kind)
{
    list.ForEach([kind](MeshIntermediateUser& user) { user.OnMeshNotification(kind); });
}

Mesh::Mesh(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode)
{
    m_BindPose.set_memory_label(label);
    m_BoneNameHashes.set_memory_label(label);
    boneBoundsCache.set_memory_label(label);
    m_Skin.set_memory_label(label);
    twoBoneSkinCache.set_memory_label(label);
    oneBoneSkinCache.set_memory_label(label);
    m_SubMeshes.push_back(SubMesh());
}

Mesh::~Mesh()
{
    Mesh::ReleaseMainThreadResources();
    intermediateUsers.UnlinkAll();
    objectUsers.UnlinkAll();
    oneBoneSkinCache.clear_dealloc();
    twoBoneSkinCache.clear_dealloc();
    m_Skin.clear_dealloc();
    boneBoundsCache.clear_dealloc();
    m_BoneNameHashes.clear_dealloc();
    m_Shapes.Clear();
    m_BindPose.clear_dealloc();
    m_SubMeshes.clear_dealloc();
    m_IndexBuffer.clear_dealloc();
    m_VertexData.Deallocate();
}

Mesh* Mesh::Construct(void* memory, MemoryLabel label)
{
    return new (memory) Mesh(label, kCreateObjectDefault);
}

bool Mesh::ReleaseMainThreadResources()
{
    WaitOnCPUFence();
    // Users hear of the deletion while the collision meshes and the device buffer still exist, and
    // while they are still linked.
    NotifyObjectUsers(EngineMessages::kDidDeleteMesh);
    NotifyIntermediateUsers(intermediateUsers, kMeshDeleted);
    collisionCache.Release();
    if (vbo != nullptr)
    {
        if (IsGfxDevicePresent())
            GetGfxDevice().DeleteVBO(vbo);
        vbo = nullptr;
    }
    if (runtimeMeshID != 0)
    {
        FreeMeshID(runtimeMeshID);
        // Zero makes a later call, such as the destructor's, skip this block; returning an ID
        // twice would link its slot to itself and hand that number out repeatedly.
        runtimeMeshID = 0;
    }
    return true;
}

void Mesh::OnAfterLoad(int awakeMode)
{
    NamedObject::OnAfterLoad(awakeMode);
    if (runtimeMeshID == 0)
        runtimeMeshID = AllocateMeshID();
}

void Mesh::WaitOnCPUFence()
{
    if (!fencePending)
        return;
    if (IsGfxDevicePresent())
        GetGfxDevice().WaitOnCPUFence(cpuFence);
    fencePending = false;
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    objectUsers.ForEach(
        [&](MeshObjectUser& user)
        {
            if (user.owner == nullptr)
                return;
            MessageData data;
            data.SetObject(this, ClassID::Mesh);
            SendMessageIfHandled(*user.owner, message, data);
        });
}

void Mesh::NotifyBoundsChanged()
{
    NotifyObjectUsers(EngineMessages::kDidModifyBounds);
    NotifyIntermediateUsers(intermediateUsers, kMeshBoundsChanged);
}

bool Mesh::IsSubMeshRangeInside(const SubMesh& subMesh) const
{
    // An odd start would misalign every 16-bit index.
    const uint64_t end = uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2;
    // The 64-bit sum keeps a huge index count from wrapping to a small end. In a 12-byte buffer,
    // firstByte 6 with 3 indices ends at 12 and passes; firstByte 12 fails even with no indices.
    return subMesh.firstByte < m_IndexBuffer.size() && end <= m_IndexBuffer.size() &&
           (subMesh.firstByte & 1) == 0;
}

const uint16_t* Mesh::GetSubMeshIndexData(int subMesh) const
{
    if (subMesh < 0 || size_t(subMesh) >= m_SubMeshes.size() || m_IndexBuffer.empty())
        return nullptr;
    const SubMesh& sm = m_SubMeshes[size_t(subMesh)];
    if (!IsSubMeshRangeInside(sm))
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + sm.firstByte);
}

uint16_t* Mesh::GetSubMeshIndexData(int subMesh)
{
    return const_cast<uint16_t*>(static_cast<const Mesh*>(this)->GetSubMeshIndexData(subMesh));
}

uint32_t Mesh::CountPrimitives() const
{
    uint32_t total = 0;
    for (const SubMesh& sm : m_SubMeshes)
    {
        const uint32_t n = sm.indexCount;
        switch (sm.topology)
        {
        case kPrimitiveTriangles:
            total += n / 3;
            break;
        case kPrimitiveTriangleStrip:
            // Counts are unsigned, so 0 or 1 indices would wrap without the guard; 5 indices give
            // 3 triangles.
            total += n >= 2 ? n - 2 : 0;
            break;
        case kPrimitiveQuads:
            // A quad counts as two triangles: 9 indices hold 2 whole quads, so 4.
            total += (n / 4) * 2;
            break;
        case kPrimitiveLines:
            total += n / 2;
            break;
        case kPrimitiveLineStrip:
            total += n >= 1 ? n - 1 : 0;
            break;
        case kPrimitivePoints:
            total += n;
            break;
        default:
            break;
        }
    }
    return total;
}

const VertexStreamsLayout& Mesh::GetStreamsLayout() const
{
    return !m_Skin.empty() || !m_Shapes.channels.empty() ? kVertexStreamsSplit : kVertexStreamsSingle;
}

const VertexChannelsLayout& Mesh::GetVertexChannelsLayout() const
{
    // Without 16-bit float vertices the stream compression is ignored and layout 0 is used, as for
    // a setting other than 1 or 2.
    if (!GetGraphicsCaps().has16BitFloatVertex)
        return GetStandardChannelsLayout(0);
    return GetStandardChannelsLayout(
        m_StreamCompression == 1 || m_StreamCompression == 2 ? m_StreamCompression : 0);
}
