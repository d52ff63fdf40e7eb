/*
 * Prepares the surroundings in which mesh tests run and turns the outward effects of a mesh into
 * lines of text whose order can be compared. MeshTest installs a MeshTestDevice, which hands out
 * RecordingVBO buffers, and replaces the mesh filter's class callbacks so that mesh messages reach
 * RecordMeshMessage. The device has to be set before the base start-up and removed after the base
 * shut-down, because objects may use it in between. The static helpers of the fixture create
 * meshes and copy their contents into plain vectors.
 */
#pragma once

// Fixture of the mesh tests: the game-object test start-up with the graphics classes, a mesh filter
// double that records the three mesh messages, a recording intermediate user, and a device whose
// buffers keep their uploads in CPU memory and record what they were asked. Everything lands in one
// record, in order.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Foundation/Tests/GameObject/GameObjectTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/CpuFakeVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

namespace meshtest
{
using gameobjecttest::Record;

inline std::string Hex(uint32_t value)
{
    // The longest result is "0xFFFFFFFF", 10 characters and the terminator, so 16 bytes are
    // enough.
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", value);
    return text;
}

// The object of the last mesh message.
inline Object*& LastMessageObject()
{
    // A static inside an inline function is one object for the whole program, so the handler and
    // the tests see the same pointer. It does not keep the object alive, and SetUp clears it
    // between tests.
    static Object* s_Object = nullptr;
    return s_Object;
}

using MeshUserComponent = gameobjecttest::MeshFilterDouble;

// Writes "label messageName type". The cast to the double holds only because this handler is
// registered for ClassID::MeshFilter, whose class MeshTest replaces with the double.
inline void RecordMeshMessage(Object* receiver, int messageID, MessageData& data)
{
    LastMessageObject() = data.GetObject();
    Record().push_back(static_cast<MeshUserComponent*>(receiver)->label + " " +
                       GameObject::GetMessageHandlerTable()->GetMessageName(messageID) + " " +
                       std::to_string(data.type));
}

inline void RegisterMeshUserHandlers()
{
    for (const MessageIdentifier* message :
         {&EngineMessages::kDidModifyMesh, &EngineMessages::kDidModifyBounds,
          &EngineMessages::kDidDeleteMesh})
        GameObject::RegisterMessageHandler(ClassID::MeshFilter, *message, &RecordMeshMessage, 0);
}

struct RecordingIntermediateUser : MeshIntermediateUser
{
    explicit RecordingIntermediateUser(std::string userName) : name(std::move(userName)) {}
    void OnMeshNotification(int kind) override
    {
        Record().push_back(name + " intermediate " + std::to_string(kind));
    }
    std::string name;
};

// Keeps its uploads (CpuFakeVBO) and records every upload-side call.
class RecordingVBO : public CpuFakeVBO
{
public:
    void UpdateVertexData(const VertexBufferData& data) override
    {
        // The masks of all streams are joined: streams with 0x1 and 0x8 are recorded as 0x9. The
        // record shows which channels were uploaded, not how they were split up.
        uint32_t mask = 0;
        for (const StreamInfo& stream : data.streams)
            mask |= stream.channelMask;
        Record().push_back("UpdateVertexData " + Hex(mask) + " " + std::to_string(data.vertexCount));
        lastVertices = data;
        CpuFakeVBO::UpdateVertexData(data);
    }
    void UpdateIndexData(const IndexBufferData& data) override
    {
        Record().push_back("UpdateIndexData " + std::to_string(data.count) + " " + Hex(data.topologyMask));
        CpuFakeVBO::UpdateIndexData(data);
    }
    void SetVertexStreamMode(unsigned stream, int mode) override
    {
        Record().push_back("SetVertexStreamMode " + std::to_string(stream) + " " + std::to_string(mode));
        CpuFakeVBO::SetVertexStreamMode(stream, mode);
    }
    void SetIndicesDynamic(bool dynamic) override
    {
        // The std::string is needed because two C string pointers cannot be added.
        Record().push_back(std::string("SetIndicesDynamic ") + (dynamic ? "true" : "false"));
        CpuFakeVBO::SetIndicesDynamic(dynamic);
    }
    // Leaves a record and nothing else, so uploads kept earlier stay readable.
    void UnloadSourceVertices() override { Record().push_back("UnloadSourceVertices"); }
    bool IsVertexBufferLost() const override { return lost; }
    bool IsUsingSourceVertices() const override { return usingSourceVertices; }
    bool IsUsingSourceIndices() const override { return usingSourceIndices; }

    VertexBufferData lastVertices;
    // Set by a test to make the buffer report lost contents; nothing in this class changes it.
    bool lost = false;
    bool usingSourceVertices = false;
    bool usingSourceIndices = false;
};

class MeshTestDevice : public GfxDeviceRecorder
{
public:
    VBO* CreateVBO() override
    {
        gameobjecttest::Record().push_back("CreateVBO");
        auto* vbo = new RecordingVBO();
        // The flags are taken over at creation, so changing them on the device affects later
        // buffers and not existing ones.
        vbo->usingSourceVertices = buffersUseSourceVertices;
        vbo->usingSourceIndices = buffersUseSourceIndices;
        RegisterVBO(vbo);
        ++liveBuffers;
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        // Recorded before the null check, so deleting null also leaves a line but does not change
        // liveBuffers.
        gameobjecttest::Record().push_back("DeleteVBO");
        if (vbo == nullptr)
            return;
        // Unregistered first, so the device never holds a pointer to a freed buffer.
        UnregisterVBO(vbo);
        delete vbo;
        --liveBuffers;
    }
    // Only records the fence and returns at once, so a test cannot hang on it.
    void WaitOnCPUFence(uint32_t fence) override
    {
        gameobjecttest::Record().push_back("WaitOnCPUFence " + std::to_string(fence));
    }

    bool buffersUseSourceVertices = false;
    bool buffersUseSourceIndices = false;
    // Buffers created and not yet deleted; 0 at the end means that each was given back.
    int liveBuffers = 0;
};

class MeshTest : public gameobjecttest::GameObjectTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterGraphicsClasses();
        // The callbacks registered with the graphics classes must go before the double can take
        // over the same class ID.
        UnregisterClassCallbacks(ClassID::MeshFilter);
        RegisterClassCallbacks(ClassID::MeshFilter, &MeshUserComponent::RegisterClass,
                               &RegisterMeshUserHandlers, nullptr, nullptr);
    }
    void SetUp() override
    {
        ResetGraphicsCaps();
        // Restarts the mesh IDs, so the IDs a test sees do not depend on the tests before it.
        Mesh::ResetMeshIDPool();
        SetGfxDevice(&device);
        GameObjectTest::SetUp();
        LastMessageObject() = nullptr;
    }
    void TearDown() override
    {
        // The base goes first, so that objects destroyed there still find the device and can
        // delete their buffers. Only then is the pointer to this fixture's member cleared.
        GameObjectTest::TearDown();
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
        Mesh::ResetMeshIDPool();
    }

    // A mesh made by code: new instance ID, reset, awakened with mode 4.
    static Mesh& NewMesh()
    {
        auto* mesh = static_cast<Mesh*>(
            Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->OnAfterLoad(4);
        return *mesh;
    }
    static MeshUserComponent& NewUser(const char* label)
    {
        auto* user = static_cast<MeshUserComponent*>(
            Object::CreateByClassID(ClassID::MeshFilter, 0, kMemBaseObject, kCreateObjectDefault));
        // The label is the first word of each message line, so it tells several users apart in the
        // record.
        user->label = label;
        return *user;
    }
    // Positions (and the other channels of `channels`, zero) for the given points.
    static void SetPositions(Mesh& mesh, const std::vector<Vector3f>& points, uint32_t channels = 1)
    {
        // The position bit is added even if the caller leaves it out, since the view below needs
        // that channel.
        mesh.ResizeVerticesWithLayout(uint32_t(points.size()), channels | 1u);
        ChannelView<Vector3f> out = mesh.GetVertexData().GetVector3fChannel(kVertexChannelPosition);
        for (size_t i = 0; i < points.size(); ++i)
            out[i] = points[i];
        // Writing through the view goes past the mesh, so it has to be told that positions, bit 1,
        // have changed.
        mesh.SetChannelsDirty(1, false);
    }
    static std::vector<Vector3f> Channel3(const Mesh& mesh, int channel)
    {
        std::vector<Vector3f> values;
        ChannelView<Vector3f> it = mesh.GetVertexData().GetVector3fChannel(channel);
        for (Vector3f* end = mesh.GetVertexData().GetVector3fChannelEnd(channel); it != end; ++it)
            values.push_back(*it);
        return values;
    }
    static std::vector<uint16_t> IndexBuffer(const Mesh& mesh)
    {
        const uint16_t* p = mesh.GetIndexData();
        // Takes the indices of all sub-meshes as one run; a count of 0 gives an empty vector.
        return std::vector<uint16_t>(p, p + mesh.CountIndices());
    }
    static std::vector<uint32_t> FirstBytes(const Mesh& mesh)
    {
        std::vector<uint32_t> values;
        for (size_t i = 0; i < mesh.GetSubMeshCount(); ++i)
            values.push_back(mesh.GetSubMesh(i).firstByte);
        return values;
    }
    static std::vector<std::string> Lines(const ScopedLogCapture& log)
    {
        std::vector<std::string> lines;
        for (const std::string& text : log.Texts())
            lines.push_back(text.substr(0, text.find('\n')));
        return lines;
    }

    // A member of the fixture, so it outlives TearDown, which removes the pointer to it.
    MeshTestDevice device;
};

// The tolerance is absolute and suits values around 1. Near 100 neighbouring floats are about
// 7.6e-6 apart, so there it amounts to exact equality.
inline void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what = "")
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
}
} // namespace meshtest
