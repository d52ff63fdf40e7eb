// Transform-feedback skinning of the ES 3.0 device: four vertices blended by two known bones through each
// bone-matrix method, read back from the destination buffer and compared with the same blend on the CPU.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/TransformFeedbackSkinningGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/VBOGLES30.h"
#include "Runtime/GfxDevice/Tests/GLES30Device/DeviceTestSupportGLES30.h"

namespace
{
// Six packed floats, 24 bytes, with the normal at byte 12. The stride and channel offsets given to
// the skin and to the destination VBO repeat these numbers and must change with them.
struct SourceVertex
{
    float position[3];
    float normal[3];
};
// Weights first, then indices, two of each, which is the layout that goes with
// SetBonesPerVertex(2).
struct Influence2
{
    float weights[2];
    int32_t indices[2];
};

// A turn and scale about z given by (c, s) and a translation.
Matrix4x4f Bone(float c, float s, float tx, float ty, float tz)
{
    Matrix4x4f m;
    m.SetIdentity();
    // (c, s) need not have length 1: (0.5, 0.75) scales x and y by about 0.9. Normals therefore
    // have to be normalized again after the blend.
    m.Get(0, 0) = c;
    m.Get(0, 1) = -s;
    m.Get(1, 0) = s;
    m.Get(1, 1) = c;
    m.SetPosition(Vector3f(tx, ty, tz));
    return m;
}

// Owns the skinning objects and VBOs the tests create and puts the global capabilities back
// afterwards, so a test may change capabilities and leave early without cleaning up.
class GLES30Skinning : public GLES30DeviceTest
{
protected:
    void SetUp() override
    {
        GLES30DeviceTest::SetUp();
        // Copied after the base set-up, so the saved values are those of the running device.
        m_Saved = GetGraphicsCaps();
        GetBufferManagerGLES30().SetFrameCounter(5000);
    }
    void TearDown() override
    {
        // The skinning objects go before the VBOs, since each of them was given a destination VBO.
        for (GPUSkinningInfo* info : m_Infos)
            device->DeleteGPUSkinningInfo(info);
        m_Infos.clear();
        for (VBO* vbo : m_VBOs)
            device->DeleteVBO(vbo);
        m_VBOs.clear();
        // The base tear-down comes last because the deletions above still need the device.
        if (device != nullptr)
            GetGraphicsCaps() = m_Saved;
        GLES30DeviceTest::TearDown();
    }

    // A destination VBO of vertices of position and normal.
    GLES3VBO* Destination(int vertices)
    {
        auto* vbo = static_cast<GLES3VBO*>(device->CreateVBO());
        // Recorded at once, so the VBO is deleted even when a later assertion ends the test.
        m_VBOs.push_back(vbo);
        VertexBufferData data;
        data.channels[0] = ChannelInfo{0, 0, 0, 3};
        data.channels[1] = ChannelInfo{0, 12, 0, 3};
        // 3u is the mask of channels 0 and 1, and 24 the bytes per vertex. No vertex data is
        // supplied: the contents are to come from the skin.
        data.streams[0] = StreamInfo{3u, 0, 24};
        data.vertexCount = uint32_t(vertices);
        vbo->UpdateVertexData(data);
        return vbo;
    }
    GPUSkinningInfo* Info(GLES3VBO* destination, int vertices)
    {
        GPUSkinningInfo* info = device->CreateGPUSkinningInfo();
        EXPECT_NE(info, nullptr);
        m_Infos.push_back(info);
        info->SetVertexCount(vertices);
        // Bits 0 and 1 again, position and normal; mask, stride and bones per vertex have to be
        // set before the source data and bones are passed in.
        info->SetChannelMap(3u);
        info->SetStride(24);
        info->SetBonesPerVertex(2);
        info->SetDestVBO(destination);
        return info;
    }
    static std::vector<float> ReadBack(GLES3VBO* vbo, int floats)
    {
        // A stream can have several buffers, one per slot; the current slot is the one that holds
        // the last skin's output.
        const DataBufferGLES30* buffer = vbo->GetStreamBuffer(0, vbo->GetCurrentSlot(0));
        // Filled with a value no vertex produces, so a mapping that fails shows up as mismatches.
        std::vector<float> out(size_t(floats), -999.0f);
        glBindBuffer(GL_COPY_READ_BUFFER, buffer->GetName());
        // Lengths are in bytes: 24 floats are 96. Mapping without the unsynchronized flag waits
        // until the feedback writes are done.
        const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, floats * 4, GL_MAP_READ_BIT);
        if (mapped != nullptr)
            std::memcpy(out.data(), mapped, size_t(floats) * 4);
        glUnmapBuffer(GL_COPY_READ_BUFFER);
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return out;
    }

    GfxDeviceCaps m_Saved;
    std::vector<GPUSkinningInfo*> m_Infos;
    std::vector<VBO*> m_VBOs;
};

// The normals have length 1, so after the blend any other length comes from the bones.
const SourceVertex kVertices[4] = {
    {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    {{0.5f, 0.5f, 1.0f}, {0.0f, 0.0f, 1.0f}},
    {{-1.0f, 2.0f, 0.5f}, {0.6f, 0.8f, 0.0f}},
};
// The rows cover a vertex on the first bone alone, one whose first weight is 0, a mixed one, and
// one that names the bones in reverse order. The weights of each row add up to 1.
const Influence2 kInfluences[4] = {
    {{1.0f, 0.0f}, {0, 1}},
    {{0.0f, 1.0f}, {0, 1}},
    {{0.25f, 0.75f}, {0, 1}},
    {{0.5f, 0.5f}, {1, 0}},
};

// The blend the shader computes, in single precision.
std::vector<float> Reference(const Matrix4x4f bones[2])
{
    std::vector<float> out;
    for (int v = 0; v < 4; ++v)
    {
        const Influence2& influence = kInfluences[v];
        // The matrices are blended first and the vertex is transformed once by the sum.
        float m[16] = {};
        for (int k = 0; k < 2; ++k)
        {
            // Only the second influence is skipped at weight 0. The first is added regardless, and
            // a weight of 0 then adds zeros, as for the second vertex.
            if (k == 1 && !(influence.weights[1] > 0.0f))
                continue;
            const float* b = bones[influence.indices[k]].GetPtr();
            for (int i = 0; i < 16; ++i)
                m[i] += b[i] * influence.weights[k];
        }
        const float* p = kVertices[v].position;
        const float* n = kVertices[v].normal;
        // Columns are stored one after another, with the translation in m[12] to m[14]. With
        // Bone(0.5, 0.75, 1, 2, 3) the first vertex (1, 0, 0) gives x = 0.5 + 1 = 1.5, y = 0.75 +
        // 2 = 2.75 and z = 3.
        for (int r = 0; r < 3; ++r)
            out.push_back(m[r] * p[0] + m[r + 4] * p[1] + m[r + 8] * p[2] + m[r + 12]);
        float normal[3];
        // The translation is left out, as a normal is a direction. The first vertex gives (0.5,
        // 0.75, 0), about (0.55, 0.83, 0) once divided by its length.
        for (int r = 0; r < 3; ++r)
            normal[r] = m[r] * n[0] + m[r + 4] * n[1] + m[r + 8] * n[2];
        const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        for (float c : normal)
            out.push_back(c / length);
    }
    return out;
}
} // namespace

TEST_F(GLES30Skinning, EachMethodMatchesTheCPUBlend)
{
    // Matrix entries a half float holds exactly: the texture method's sampler has the vertex shader's
    // default (low) precision, at which Mesa returns half floats.
    const Matrix4x4f bones[2] = {Bone(0.5f, 0.75f, 1.0f, 2.0f, 3.0f), Bone(-0.25f, -1.5f, -0.5f, 0.25f, 2.0f)};
    const std::vector<float> expected = Reference(bones);
    // The method is not requested directly. Each round takes capabilities away until the wanted
    // one is the one chosen.
    for (int kind : {TFMethod::kUniform, TFMethod::kUniformBuffer, TFMethod::kTexture})
    {
        SCOPED_TRACE(kind);
        GfxDeviceCaps& caps = GetGraphicsCaps();
        // Starts again from the device's values, as the round before may have lowered them.
        caps = m_Saved;
        if (kind != TFMethod::kUniform)
            caps.maxVertexUniformComponents = 40; // no room for bones in plain uniforms
        // With plain uniforms already ruled out, clearing this flag rules out the uniform buffer
        // and leaves the texture.
        if (kind == TFMethod::kTexture)
            caps.transformFeedbackFlags[3] = false;
        // A new destination each round, so the output of the previous method cannot be mistaken
        // for this one's.
        GLES3VBO* destination = Destination(4);
        GPUSkinningInfo* info = Info(destination, 4);
        info->UpdateSourceData(kVertices, kInfluences, false);
        // Passing the bones chooses the method and builds the program, so the capabilities must be
        // set by now.
        info->UpdateSourceBones(2, bones);
        const auto* tf = static_cast<TransformFeedbackSkinningInfo*>(info);
        ASSERT_NE(tf->GetMethod(), nullptr);
        EXPECT_EQ(tf->GetMethod()->GetKind(), kind);
        // Two bones are rounded up to the next multiple of 8.
        EXPECT_EQ(tf->GetBoneCount(), 8);
        // The counter runs on across skins and tests, so only the difference means anything.
        const uint64_t runs = GetTransformFeedbackSkinRuns();
        info->SkinOnGPU(true);
        EXPECT_EQ(GetTransformFeedbackSkinRuns(), runs + 1);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // Four vertices of six floats, in the order Reference writes them.
        const std::vector<float> got = ReadBack(destination, 24);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-5f) << i;
    }
}

TEST_F(GLES30Skinning, TwoQueuedSkinsOfOneObjectRunOnce)
{
    const Matrix4x4f bones[2] = {Bone(1.0f, 0.0f, 1.0f, 0.0f, 0.0f), Bone(1.0f, 0.0f, 0.0f, 1.0f, 0.0f)};
    GLES3VBO* destination = Destination(4);
    GPUSkinningInfo* info = Info(destination, 4);
    info->UpdateSourceData(kVertices, kInfluences, false);
    info->UpdateSourceBones(2, bones);
    const uint64_t runs = GetTransformFeedbackSkinRuns();
    // With false the skin is only queued, and the run counter must not move yet.
    device->SkinOnGPU(info, false);
    device->SkinOnGPU(info, false);
    EXPECT_EQ(GetTransformFeedbackSkinRuns(), runs);
    // True runs what is queued. The object is already in the queue, so three calls end in one run.
    device->SkinOnGPU(info, true);
    EXPECT_EQ(GetTransformFeedbackSkinRuns(), runs + 1);
}

TEST_F(GLES30Skinning, BoneCountsRoundUpAndChooseTheirMethod)
{
    GfxDeviceCaps& caps = GetGraphicsCaps();
    // 1024 components are 256 vec4s, and a bone takes three of them. 80 bones fit, while 88, the
    // next multiple of 8, do not.
    caps.maxVertexUniformComponents = 1024; // room for (256 - 10) / 3 = 82 bones
    // 48 bytes are the three vec4s of a bone, so 88 bones fill the block exactly.
    caps.maxUniformBlockSize = 88 * 48;
    caps.transformFeedbackFlags[3] = true;
    EXPECT_EQ(ChooseTFMethodKind(80), TFMethod::kUniform);
    EXPECT_EQ(ChooseTFMethodKind(88), TFMethod::kUniformBuffer);
    // One bone less makes 4176 bytes, short of the 4224 that 88 bones need, and the choice moves
    // on to the texture.
    caps.maxUniformBlockSize = 87 * 48;
    EXPECT_EQ(ChooseTFMethodKind(88), TFMethod::kTexture);
    caps.maxTextureSize = 64;
    // With the texture too small as well no method is left, which is reported as -1.
    EXPECT_EQ(ChooseTFMethodKind(88), -1);

    // Mask 3u asks for position and normal, so the text must declare a normal output and no
    // tangent.
    const std::string text = GenerateTransformFeedbackVertexShader(3u, 2, TFMethod::kUniform, 24);
    EXPECT_NE(text.find("const int max_bone_count = 24;\n"), std::string::npos);
    EXPECT_NE(text.find("uniform vec4 bones[max_bone_count*3];\n"), std::string::npos);
    EXPECT_NE(text.find("out vec3 out_normal;\n"), std::string::npos);
    EXPECT_EQ(text.find("out_tangent"), std::string::npos);
    // Bone counts 128 apart keep their own programs.
    EXPECT_NE(MakeTransformFeedbackProgramKey(3u, 2, 0, 8), MakeTransformFeedbackProgramKey(3u, 2, 0, 136));
    // Modulo 128, 8 and 136 are both 8, and 256 and 128 are both 0. A key with only seven bits for
    // the count would give such a pair the wrong program.
    EXPECT_NE(MakeTransformFeedbackProgramKey(3u, 4, 2, 256), MakeTransformFeedbackProgramKey(3u, 4, 2, 128));
}

TEST_F(GLES30Skinning, SeventeenBonesAreUploadedAsTwentyFour)
{
    // 24 entries and not 17, because the rounded count is what gets uploaded and the source has to
    // hold that many.
    std::vector<Matrix4x4f> bones(24, Bone(1.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    GLES3VBO* destination = Destination(4);
    GPUSkinningInfo* info = Info(destination, 4);
    info->UpdateSourceData(kVertices, kInfluences, false);
    const size_t programs = GetTransformFeedbackProgramCount();
    info->UpdateSourceBones(17, bones.data());
    EXPECT_EQ(static_cast<TransformFeedbackSkinningInfo*>(info)->GetBoneCount(), 24);
    // A second object of the same key reuses the program.
    GPUSkinningInfo* second = Info(Destination(4), 4);
    second->UpdateSourceData(kVertices, kInfluences, false);
    // 20 rounds up to 24 as well, so both objects ask for the same key and only one program is
    // added.
    second->UpdateSourceBones(20, bones.data());
    EXPECT_EQ(GetTransformFeedbackProgramCount(), programs + 1);
}

TEST_F(GLES30Skinning, BadBoneInputIsRefusedAndNeverReadPast)
{
    // Enough for the largest valid count below: 129 bones round up to 136.
    std::vector<Matrix4x4f> bones(200, Bone(1.0f, 0.0f, 1.0f, 0.0f, 0.0f));
    GLES3VBO* destination = Destination(4);
    GPUSkinningInfo* info = Info(destination, 4);
    info->UpdateSourceData(kVertices, kInfluences, false);
    ScopedLogCapture log;
    // No bones means no method is chosen, and the reason is logged.
    info->UpdateSourceBones(0, bones.data());
    EXPECT_EQ(static_cast<TransformFeedbackSkinningInfo*>(info)->GetMethod(), nullptr);
    EXPECT_NE(log.All().find("GPU skin with 0 bones"), std::string::npos);
    // 129 bones skin.
    info->UpdateSourceBones(129, bones.data());
    const uint64_t runs = GetTransformFeedbackSkinRuns();
    info->SkinOnGPU(true);
    EXPECT_EQ(GetTransformFeedbackSkinRuns(), runs + 1);

    // Indices past the bone count: the skin is reported and not run.
    const Influence2 wild[4] = {{{1.0f, 0.0f}, {0, 40}}, {{1.0f, 0.0f}, {-3, 0}}, {{1.0f, 0.0f}, {0, 0}}, {{1.0f, 0.0f}, {0, 0}}};
    GPUSkinningInfo* other = Info(Destination(4), 4);
    other->UpdateSourceData(kVertices, wild, false);
    // Two bones round up to 8, so valid indices are 0 to 7. The 40 is reported although its weight
    // is 0: indices are checked whatever their weights.
    other->UpdateSourceBones(2, bones.data());
    // Cleared so that the next search finds only messages of this skin.
    log.Clear();
    const uint64_t before = GetTransformFeedbackSkinRuns();
    other->SkinOnGPU(true);
    EXPECT_EQ(GetTransformFeedbackSkinRuns(), before);
    EXPECT_NE(log.All().find("names bone 40 of 8"), std::string::npos);

    // More bones than any method can deliver.
    GfxDeviceCaps& caps = GetGraphicsCaps();
    // Closes the three ways one by one: too few plain uniforms, no uniform buffer, and a texture
    // size too small for 100 bones.
    caps.maxVertexUniformComponents = 40;
    caps.transformFeedbackFlags[3] = false;
    caps.maxTextureSize = 16;
    GPUSkinningInfo* third = Info(Destination(4), 4);
    third->UpdateSourceData(kVertices, kInfluences, false);
    log.Clear();
    third->UpdateSourceBones(100, bones.data());
    // As with 0 bones, the object is left without a method, so there is nothing to skin with.
    EXPECT_EQ(static_cast<TransformFeedbackSkinningInfo*>(third)->GetMethod(), nullptr);
    EXPECT_NE(log.All().find("no way to deliver"), std::string::npos);
}

TEST_F(GLES30Skinning, AProgramThatFailsToBuildSkipsItsSkin)
{
    // The capabilities claim room for far more plain uniforms than the driver has: the program fails.
    GfxDeviceCaps& caps = GetGraphicsCaps();
    // 4194304 components are 1048576 vec4s, room on paper for 349522 bones, so plain uniforms are
    // chosen for 4000 bones and the shader declares an array of 12000 vec4s.
    caps.maxVertexUniformComponents = 1 << 22;
    std::vector<Matrix4x4f> bones(4000, Bone(1.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    GPUSkinningInfo* info = Info(Destination(4), 4);
    info->UpdateSourceData(kVertices, kInfluences, false);
    ScopedLogCapture log;
    // The program is built here and not at the skin, so the error is already in the log before
    // SkinOnGPU is called.
    info->UpdateSourceBones(4000, bones.data());
    EXPECT_NE(log.All().find("ERROR: Unable to"), std::string::npos);
    const uint64_t runs = GetTransformFeedbackSkinRuns();
    // Without a usable program the call returns without running or counting a skin.
    info->SkinOnGPU(true);
    EXPECT_EQ(GetTransformFeedbackSkinRuns(), runs);
}

TEST_F(GLES30Skinning, AfterALostContextEveryMethodRebuildsItsObjectsAndSkinsAgain)
{
    const Matrix4x4f before[2] = {Bone(1.0f, 0.0f, 1.0f, 0.0f, 0.0f), Bone(0.0f, 1.0f, 0.0f, 0.0f, 1.0f)};
    // Other poses than before the loss, so output left over from the first skin cannot match.
    const Matrix4x4f after[2] = {Bone(0.5f, 0.75f, 1.0f, 2.0f, 3.0f), Bone(-0.25f, -1.5f, -0.5f, 0.25f, 2.0f)};
    for (int kind : {TFMethod::kUniform, TFMethod::kUniformBuffer, TFMethod::kTexture})
    {
        SCOPED_TRACE(kind);
        GfxDeviceCaps& caps = GetGraphicsCaps();
        caps = m_Saved;
        if (kind != TFMethod::kUniform)
            caps.maxVertexUniformComponents = 40;
        if (kind == TFMethod::kTexture)
            caps.transformFeedbackFlags[3] = false;
        GLES3VBO* destination = Destination(4);
        GPUSkinningInfo* info = Info(destination, 4);
        const auto* tf = static_cast<TransformFeedbackSkinningInfo*>(info);
        info->UpdateSourceData(kVertices, kInfluences, false);
        info->UpdateSourceBones(2, before);
        // Skins once so that the program, vertex array, feedback object and buffers really exist
        // before they are lost.
        info->SkinOnGPU(true);
        ASSERT_NE(tf->GetProgramEntry(), nullptr);

        // The loss takes every GL object with it: the skin's program and shaders, its vertex array,
        // feedback object and source buffer, and the destination's buffers.
        const GLuint program = tf->GetProgramEntry()->program;
        GLuint shaders[2] = {};
        GLsizei shaderCount = 0;
        // The shader names are read while the program still exists, as they cannot be asked for
        // once it is deleted.
        glGetAttachedShaders(program, 2, &shaderCount, shaders);
        glDeleteProgram(program);
        for (GLsizei i = 0; i < shaderCount; ++i)
            glDeleteShader(shaders[i]);
        // The names are copied out because the glDelete functions take pointers to them. The
        // skinning object is not told and still holds them, as after a real loss.
        const GLuint vertexArray = tf->GetVertexArray();
        const GLuint feedback = tf->GetTransformFeedback();
        const GLuint source = tf->GetSourceBuffer();
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteTransformFeedbacks(1, &feedback);
        glDeleteBuffers(1, &source);
        // A slot without a buffer gives null and is skipped.
        for (int slot = 0; slot < 3; ++slot)
            if (const DataBufferGLES30* buffer = destination->GetStreamBuffer(0, slot))
            {
                const GLuint name = buffer->GetName();
                glDeleteBuffers(1, &name);
            }
        // The shell reports the loss only for this one call; left on, it would make the device
        // find its context lost again.
        shell3.reportLost = true;
        EXPECT_TRUE(device->HandleInvalidState());
        shell3.reportLost = false;
        // No method and a source buffer of 0 mean the old names are forgotten, which is what makes
        // the next updates build new objects.
        EXPECT_EQ(tf->GetMethod(), nullptr);
        EXPECT_EQ(tf->GetSourceBuffer(), 0u);

        // The next frame's calls (the source unchanged, new bone poses) build everything again.
        const std::vector<float> expected = Reference(after);
        const uint64_t runs = GetTransformFeedbackSkinRuns();
        // The same arrays as before, but the source buffer is gone, so they have to be uploaded
        // again.
        info->UpdateSourceData(kVertices, kInfluences, false);
        info->UpdateSourceBones(2, after);
        ASSERT_NE(tf->GetMethod(), nullptr);
        // The capabilities of this round still hold, so the rebuild must arrive at the same
        // method.
        EXPECT_EQ(tf->GetMethod()->GetKind(), kind);
        info->SkinOnGPU(true);
        EXPECT_EQ(GetTransformFeedbackSkinRuns(), runs + 1);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // Asks the VBO for its current buffer again, since the one from before the loss no longer
        // exists.
        const std::vector<float> got = ReadBack(destination, 24);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-5f) << i;
    }
}
