#pragma once

// A compiled GPU program of the current back end, and how program text becomes one. The back ends
// derive their program classes; the device destroys them through this base.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class VertexChannelBindings;
class GpuProgramParameters;

class GpuProgram
{
public:
    GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;
    virtual ~GpuProgram() = default;

    // Sets the program's values from a parameter buffer that params.PrepareValues wrote.
    virtual void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer) = 0;
    // False when the program failed to build on this device (it is kept so that it is not retried).
    virtual bool IsSupported() const { return !m_NotSupported; }
    // Shader building refuses a program the device made but cannot run (too many texture units).
    void SetNotSupported() { m_NotSupported = true; }

    int32_t GetProgramType() const { return m_ProgramType; }
    int32_t GetImplementationKind() const { return m_ImplementationKind; }

protected:
    int32_t m_ProgramType = -1;
    bool m_NotSupported = false;
    bool m_SecondFlag = false;
    int32_t m_ImplementationKind = 0;
};

// Base of the OpenGL-family programs: keeps the program's source text.
class GpuProgramGL : public GpuProgram
{
public:
    const std::string& GetSource() const { return m_Source; }

protected:
    std::string m_Source;
    uint64_t m_Reserved[2] = {};
};

// A program's error list, kept by the shader system (its error list implements this).
class IShaderErrorList
{
public:
    virtual ~IShaderErrorList() = default;
    // Appends an error; creation passes line -1 and zeros.
    virtual void AddError(const char* message, int line, int a, int b) = 0;
};

// What program creation hands back beside the program. Destroying it destroys what it owns.
struct GpuProgramCreateOutput
{
    GpuProgramCreateOutput();
    ~GpuProgramCreateOutput();
    GpuProgramCreateOutput(const GpuProgramCreateOutput&) = delete;
    GpuProgramCreateOutput& operator=(const GpuProgramCreateOutput&) = delete;

    // The parameter layout, made on first use.
    GpuProgramParameters& CreateParams();
    // The channel bindings, made (and initialised) on first use.
    VertexChannelBindings& CreateChannelBindings();

    // Set by the created program (1 for GLSL programs).
    int32_t programKind = 0;
    // Set by programs that make one variant per fog mode: the shader system then keeps a parameter record
    // per fog mode, and the variant of a mode is created the first time a draw needs that record.
    bool separateFogParams = false;
    std::unique_ptr<GpuProgramParameters> params;
    // Owned; installed by the shader system. Without one, creation errors go to the console as errors.
    std::unique_ptr<IShaderErrorList> errors;
    std::unique_ptr<VertexChannelBindings> channelBindings;
};

// Program families that the back ends' program classes register a maker for: the GLSL programs of the ES
// devices (texts "!!GLES3" / "!!GLES", given without the prefix) and the Metal programs (texts "metal_vs"
// / "metal_fs", given whole). Without a maker those texts create nothing.
enum GpuProgramFamily
{
    kGpuProgramFamilyGLSLES = 0,
    kGpuProgramFamilyMetal = 1,
    kGpuProgramFamilyCount
};
using GpuProgramMaker = GpuProgram* (*)(const char* text, GpuProgramCreateOutput& output);
// Null uninstalls.
void SetGpuProgramMaker(GpuProgramFamily family, GpuProgramMaker maker);
// The installed maker, or null.
GpuProgramMaker GetGpuProgramMaker(GpuProgramFamily family);

// Whether the text can be used on the main device (by the renderer kind of GetGfxDevice; the null
// device takes everything). Unknown texts answer true: creation reports them.
bool IsGpuProgramTextSupported(const char* text);
// The same for a counted text (its bytes need not be followed by a NUL).
bool IsGpuProgramTextSupported(std::string_view text);
// The program the real device (GetRealGfxDevice) can build from the text's prefix, or null.
GpuProgram* CreateGpuProgramFromSource(const char* text, GpuProgramCreateOutput& output);
// The same for a counted text (read up to its first NUL, if it holds one): a text that no program of the
// device can come from is refused without a copy; the others are copied with a terminator for the makers.
GpuProgram* CreateGpuProgramFromSource(std::string_view text, GpuProgramCreateOutput& output);
