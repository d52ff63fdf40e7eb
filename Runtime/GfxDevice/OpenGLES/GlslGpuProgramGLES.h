#pragma once

// The program object the OpenGL ES devices make from a pass's GLSL text: a shared part and a VERTEX and a
// FRAGMENT block, each opened by "#ifdef <name>" and closed by its matching "#endif". Up to four linked
// programs, one per fog mode: variant 0 from the text as it is, variants 1-3 (linear, exponential,
// exponential squared) made on the first draw that needs them by patching fog code into the sources. A
// variant that failed is never tried again. GL context thread only.

#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"
#include "Runtime/GfxDevice/OpenGLES/GlslUniformsGLES.h"

struct GfxFogParams;
class GpuProgramParameters;
struct PropertyNamesSet;
class VertexChannelBindings;

// The program type of GLSL programs, and the value creation hands back in GpuProgramCreateOutput.
constexpr int32_t kGpuProgramTypeGLSL = 6;
constexpr int32_t kGpuProgramKindGLSL = 1;

class GlslGpuProgramGLES : public GpuProgramGL
{
public:
    enum
    {
        kFogModeCount = 4
    };

    // Makes variant 0 from text (no program for an empty text). The output receives the channel
    // bindings and, on success, the parameter layout. Creation failure, or more textures than texture
    // image units, leaves the program unsupported (with a console warning).
    GlslGpuProgramGLES(const char* text, GpuProgramCreateOutput& output);
    ~GlslGpuProgramGLES() override;

    // The ES devices apply through ApplyES.
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}

    // Variant 0.
    bool Create(const char* text, VertexChannelBindings& bindings);
    // The program of a fog mode (made on first use, its layout filled into layout); the mode, or 0 when
    // the mode is 0, the variant failed (now or before) or there is no variant 0 source.
    int GetFogVariant(int fogMode, GpuProgramParameters& layout, VertexChannelBindings& bindings);
    // Uses the variant of the fog's mode, uploads the packed values (as GpuProgramParameters::PrepareValues
    // wrote them for that variant's layout) and, with fog, the fog uniforms; textures go to the device.
    // Values of uniform-block members go into uniformBuffers (the ES 3.0 device's), or nowhere without it.
    // The fog mode used; 0 (and nothing done) when the program was never made.
    int ApplyES(const GpuProgramParameters& layout, const uint8_t* values, const GfxFogParams& fog,
                UniformBufferSetGLES* uniformBuffers = nullptr);

    // Program and uniform names of the variant: the layout of a program, and the values cache.
    void InitParams(GLuint program, GpuProgramParameters& layout, PropertyNamesSet* names);

    GLuint GetGLProgram(int fogMode) const { return m_Programs[fogMode]; }
    bool HasFailed(int fogMode) const { return m_Failed[fogMode]; }
    const std::string& GetVertexSource() const { return m_VertexSource; }
    UniformValueCacheGLES& GetUniformCache(int fogMode) { return m_UniformCaches[fogMode]; }

    // Compile and link one variant (step by step as the devices and the fixed-function programs use it).
    bool CompileAndLink(int variant, const char* vertexSource, const char* fragmentSource,
                        VertexChannelBindings& bindings);

private:
    void DestroyVariant(int variant);
    // A fog variant binds each uniform block where variant 0 binds the block of that name, so that one
    // buffer per block serves every variant (the layout's binding indices follow).
    void BindBlocksAsVariant0(GLuint program, GpuProgramParameters& layout);

    GLuint m_Programs[kFogModeCount] = {};
    UniformValueCacheGLES m_UniformCaches[kFogModeCount];
    GLuint m_VertexShaders[kFogModeCount] = {};
    GLuint m_FragmentShaders[kFogModeCount] = {};
    GLint m_FogColorLocations[kFogModeCount] = {-1, -1, -1, -1};
    GLint m_FogParamsLocations[kFogModeCount] = {-1, -1, -1, -1};
    bool m_Failed[kFogModeCount] = {};
    std::string m_VertexSource;
};

// The text of block name (after "#ifdef <name>" up to its matching "#endif"); empty when the block is
// missing or not closed. With remainder, the text before the block's "#ifdef" and after its "#endif"
// (and the one character after it) is written there.
std::string ExtractShaderBlock(const char* name, const std::string& text, std::string* remainder);
// The fragment source with a default float precision after its leading blanks and "#" lines: highp
// with highp, else mediump.
std::string AddDefaultPrecision(const std::string& fragmentSource, bool highp);

// Compiles one stage (kind 0 vertex, 1 fragment); the errors are logged with the numbered source.
bool CompileShaderGLES(GLuint shader, int kind, const char* text);
// The info log of a shader (kind 0, 1) or program (kind 2) as error lines; with source, the shader's
// name, the stage and the source lines first.
void LogShaderErrorGLES(GLuint object, int kind, const char* source);
// Binds the fixed attribute names the source uses to their locations, and their mesh channels in
// bindings; a tangent ("TANGENT" twice) takes the first free texture-coordinate slot. False (with a
// message) when a location is beyond the device's attribute limit.
bool BindVertexAttributesGLES(const char* vertexSource, VertexChannelBindings& bindings, GLuint program);
// Binds every row of the fixed attribute table whose location is below the device's attribute limit
// (the fixed-function programs, whose texts use only those names).
void BindFixedAttributeLocationsGLES(GLuint program);
// Binds in newProgram every active attribute of oldProgram at its location there.
void CopyAttributeBindingsGLES(GLuint newProgram, GLuint oldProgram);

// The GLSL ES program maker for SetGpuProgramMaker (kGpuProgramFamilyGLSLES).
GpuProgram* MakeGlslGpuProgramGLES(const char* text, GpuProgramCreateOutput& output);

// The name of the shader whose programs are being created, quoted in warnings; the shader loader sets
// it. Null clears it.
void SetShaderNameBeingLoaded(const char* name);
const char* GetShaderNameBeingLoaded();
