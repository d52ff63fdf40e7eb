#pragma once

// GPU skinning of the ES 3.0 device by transform feedback: a generated vertex shader blends each source
// vertex by its bone matrices with rasterisation off, and the transformed position, normal and tangent are
// captured straight into the destination GLES3VBO's stream 0. Bone matrices reach the shader as plain
// uniforms, a uniform buffer or a float texture (TFMethod), chosen by bone count and device limits. Skins
// are queued and run together ordered by program. GL context thread only; the program cache, the queue
// and the shared arrays are file-level state without locks.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

class DataBufferGLES30;
class GfxDeviceGLES30;

class TFMethod
{
public:
    enum Kind : int32_t
    {
        kUniform = 0,
        kUniformBuffer = 1,
        kTexture = 2
    };
    explicit TFMethod(int32_t kind) : m_Kind(kind) {}
    TFMethod(const TFMethod&) = delete;
    TFMethod& operator=(const TFMethod&) = delete;
    virtual ~TFMethod() = default;

    // Memory for count floats of bone rows (12 per bone); null when none could be had.
    virtual float* BeginUpdate(int count) = 0;
    virtual void EndUpdate() = 0;
    virtual void Bind(GLint location) = 0;
    virtual void AfterDraw() = 0;
    virtual bool IsSupported(int bones) const = 0;
    // The context was lost: GL names are dropped without GL calls (the method is destroyed next).
    virtual void ForgetGLObjects() {}
    int32_t GetKind() const { return m_Kind; }

private:
    int32_t m_Kind;
};

// The method chosen for a bone count from the capabilities (kinds of TFMethod), -1 when none holds it.
int ChooseTFMethodKind(int bones);
// The generated vertex shader of a key.
std::string GenerateTransformFeedbackVertexShader(uint32_t channels, int bonesPerVertex, int methodKind, int bones);
// The program cache key; the shifted terms are 64-bit, so no two bone counts share a key.
uint64_t MakeTransformFeedbackProgramKey(uint32_t channels, int bonesPerVertex, int methodKind, int bones);

class TransformFeedbackSkinningInfo : public GPUSkinningInfo
{
public:
    struct ProgramEntry
    {
        GLuint program = 0;
        GLuint vertexShader = 0;
        GLint bonesLocation = -1;
        GLint attributes[5] = {-1, -1, -1, -1, -1}; // in_vertex, in_normal, in_tangent, in_boneIndices, in_boneWeights
    };

    explicit TransformFeedbackSkinningInfo(GfxDeviceGLES30* device);
    ~TransformFeedbackSkinningInfo() override;

    void UpdateSourceData(const void* vertices, const void* influences, bool force) override;
    // A bone count below 1, or one no method can deliver, is reported and changes nothing.
    void UpdateSourceBones(int boneCount, const Matrix4x4f* matrices) override;
    void SkinOnGPU(bool last) override;

    // The context was lost: every GL object of this skin is forgotten without a GL call, and the method
    // and program with it. The caller's next UpdateSourceData (which finds no source buffer and so
    // rebuilds it from the data it is given), UpdateSourceBones and SkinOnGPU make them again.
    void ForgetGLObjects();

    // For tests.
    const TFMethod* GetMethod() const { return m_Method; }
    int GetBoneCount() const { return m_BoneCount; }
    const ProgramEntry* GetProgramEntry() const { return m_Program; }
    GLuint GetSourceBuffer() const { return m_SourceBuffer; }
    GLuint GetVertexArray() const { return m_VertexArray; }
    GLuint GetTransformFeedback() const { return m_TransformFeedback; }

    // Runs one queued skin (the queue's runner).
    void RunSkin();

private:
    int WordsPerVertex() const;
    void EnsureProgramAndVertexArray();

    GfxDeviceGLES30* m_Device;
    GLuint m_SourceBuffer = 0;
    int32_t m_SourceCapacity = 0;
    TFMethod* m_Method = nullptr;
    int32_t m_BoneCount = 0;
    GLuint m_VertexArray = 0;
    GLuint m_TransformFeedback = 0;
    const ProgramEntry* m_Program = nullptr;
    // The highest bone index the source data names; a skin with fewer bones is not run.
    int32_t m_MaxBoneIndex = -1;
};

// Device destruction: every cached program and its vertex shader, and the shared fragment shader.
void DestroyTransformFeedbackPrograms();
// A lost context: the program cache, the shared fragment shader and the pending queue are forgotten
// without GL calls, and so is every live skin's GL state (TransformFeedbackSkinningInfo::ForgetGLObjects),
// so that the next use builds them in the new context.
void ForgetTransformFeedbackSkinningGLObjects();
// Skins run by the queue since start (for tests).
uint64_t GetTransformFeedbackSkinRuns();
// Programs the cache holds.
size_t GetTransformFeedbackProgramCount();
