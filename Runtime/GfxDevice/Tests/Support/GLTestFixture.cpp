/*
 * Brings the process-wide GL state to a known start before each test and resets it afterwards.
 * SetUp makes the shared context current first, since the debug callback is installed into it, and
 * then sets up the folders, shell, capabilities, extension cache and call counter. During the test
 * the driver's callback counts errors and fails the test unless they are allowed. TearDown
 * detaches the globals from the fixture's members before those are destroyed.
 */
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"

#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/OpenGLES/GLExtensions.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceCapsGLES.h"

namespace
{
bool s_AllowErrors = false;
int s_Errors = 0;

void GL_APIENTRY OnDebugMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*)
{
    if (type != GL_DEBUG_TYPE_ERROR_KHR)
        return;
    ++s_Errors;
    if (!s_AllowErrors)
        ADD_FAILURE() << "GL error message: " << message;
}

void InstallDebugCallback()
{
    static bool s_Installed = false;
    if (s_Installed)
        return;
    // Set before the lookup, so a driver without the entry point is asked once and the tests run
    // without message checks.
    s_Installed = true;
    auto callback = reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKKHRPROC>(GetGLProcAddress("glDebugMessageCallbackKHR"));
    if (callback == nullptr)
        return;
    glEnable(GL_DEBUG_OUTPUT_KHR);
    // Synchronous output runs the callback inside the GL call that raised the message, so a
    // failure lands in the test that made the call.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_KHR);
    callback(OnDebugMessage, nullptr);
}

// Numbers compared part by part, missing parts as 0.
int CompareVersions(const char* a, const char* b)
{
    while (*a != '\0' || *b != '\0')
    {
        // strtol moves each pointer past the digits it read, so a pass compares one number: "9.0"
        // against "10.0" is 9 < 10 and gives -1, where comparing text would put "9.0" higher.
        const long x = std::strtol(a, const_cast<char**>(&a), 10);
        const long y = std::strtol(b, const_cast<char**>(&b), 10);
        if (x != y)
            return x < y ? -1 : 1;
        if (*a == '.')
            ++a;
        if (*b == '.')
            ++b;
        // strtol cannot move past such a character, so the loop would not end. "9.0b" against
        // "9.0" stops here as equal.
        if ((*a != '\0' && (*a < '0' || *a > '9')) || (*b != '\0' && (*b < '0' || *b > '9')))
            break;
    }
    return 0;
}
} // namespace

bool FakeGLShell::SetupGLESRendering(int requestedAPI, int& width, int& height)
{
    ++setupCalls;
    lastSetupAPI = requestedAPI;
    width = EglTestContext::kWidth;
    height = EglTestContext::kHeight;
    return EglTestContext::Get().MakeCurrent();
}

bool FakeGLShell::IsOSVersionInRange(const char* lowest, const char* limit)
{
    // The lowest version is inside the range and the limit outside: "9.0" is in "9.0" to "10.0"
    // but not in "8.0" to "9.0".
    return CompareVersions(osVersion.c_str(), lowest) >= 0 && CompareVersions(osVersion.c_str(), limit) < 0;
}

// Defined here, where TemporaryFolder is a complete type, as the unique_ptr member needs to delete
// it.
GLTest::GLTest() = default;
GLTest::~GLTest() = default;

void GLTest::SetUp()
{
    EglTestContext& context = EglTestContext::Get();
    ASSERT_TRUE(context.MakeCurrent()) << context.GetError();
    InstallDebugCallback();
    s_AllowErrors = false;
    s_Errors = 0;
    m_Folder = std::make_unique<TemporaryFolder>();
    SetPlatformFoldersRoot(m_Folder->Path().c_str());
    shell.api = IsES2() ? 2 : 3;
    SetGfxShellServices(&shell);
    ResetGraphicsCaps();
    ResetGLExtensionCache();
    ClearGLAnswers();
    ResetGLCallCounts();
}

void GLTest::TearDown()
{
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    SetGfxDeviceCapsOverrideForTests(nullptr);
    SetGfxShellServices(nullptr);
    ClearGLAnswers();
    ResetGraphicsCaps();
    ResetGLExtensionCache();
    SetPlatformFoldersRoot("");
    m_Folder.reset();
    s_AllowErrors = false;
}

void GLTest::FillCaps()
{
    ScopedLogCapture quiet;
    if (IsES2())
        InitGfxDeviceCapsGLES20(GetGraphicsCaps());
    else
        InitGfxDeviceCapsGLES30(GetGraphicsCaps());
}

void GLTest::AllowGLDebugErrors()
{
    s_AllowErrors = true;
}

int GLTest::GetGLDebugErrorCount() const
{
    return s_Errors;
}

const std::string& GLTest::GetCachesRoot() const
{
    return m_Folder->Path();
}
