// Built alone: the X headers name types Window, Font and Display at file scope, which the engine's headers
// name as classes.
// Runs of the player in a desktop window on a virtual X display (Xvfb, started here): the window shows
// the frames a headless run captures, takes the mouse and the keyboard as the phone's touches and tilt,
// and closing it ends the run the way the system's terminate does.

#include <gtest/gtest.h>
#include <png.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Tools/SampleData/SampleContent.h"
#include "Tools/SampleData/Scripts/SampleScripts.h"

namespace
{
// Errors of requests about windows that have gone since they were listed are not the test's concern;
// any other error is reported and the test goes on to its own checks.
int IgnoreGoneWindows(Display*, XErrorEvent* error)
{
    if (error->error_code != BadWindow)
        std::fprintf(stderr, "X error %d of request %d\n", int(error->error_code), int(error->request_code));
    return 0;
}

// The iPhone 6 profile's screen: 375 x 667 points at scale 2. A window of the rendering size shows the
// frames one to one.
constexpr int kWindowWidth = 750;
constexpr int kWindowHeight = 1334;

bool WaitFor(const std::function<bool()>& done, double seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string FindProgram(const char* name)
{
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"})
    {
        std::string path = std::string(folder) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return std::string();
}

// A child process with its output in a file; killed if still running when the record goes.
class ChildProcess
{
public:
    ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                 const std::string& outputFile)
    {
        m_Pid = ::fork();
        if (m_Pid != 0)
            return;
        int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0)
        {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        for (const std::string& entry : environment)
            ::putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // A polite end first, so that a server removes its lock file and socket; then the hard one.
    ~ChildProcess()
    {
        if (m_Pid > 0 && !m_Exited)
        {
            ::kill(m_Pid, SIGTERM);
            if (!WaitFor([&] { return !Running(); }, 3.0))
            {
                ::kill(m_Pid, SIGKILL);
                ::waitpid(m_Pid, nullptr, 0);
            }
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Running()
    {
        if (m_Pid <= 0 || m_Exited)
            return false;
        int status = 0;
        if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid)
        {
            m_Exited = true;
            m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return !m_Exited;
    }
    // The exit status, or -1 when the process did not end in time.
    int Wait(double seconds)
    {
        if (!WaitFor([this] { return !Running(); }, seconds))
            return -1;
        return m_Status;
    }

private:
    pid_t m_Pid = -1;
    bool m_Exited = false;
    int m_Status = -1;
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct WindowPixels
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // top row first

    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

bool ReadWindowCapturePng(const std::string& path, WindowPixels& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGB;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

uint32_t BigEndian32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// The dump xwd writes (a window of a 24-bit TrueColor screen: the header, the colour table, the pixels).
bool ReadWindowDump(const std::string& path, WindowPixels& image)
{
    const std::string bytes = ReadText(path);
    if (bytes.size() < 100)
        return false;
    uint32_t header[25];
    for (int i = 0; i < 25; ++i)
        header[i] = BigEndian32(bytes, size_t(i) * 4);
    const uint32_t headerSize = header[0], width = header[4], height = header[5], byteOrder = header[7];
    const uint32_t bitsPerPixel = header[11], bytesPerLine = header[12], colours = header[19];
    const uint32_t redMask = header[14], greenMask = header[15], blueMask = header[16];
    const size_t pixels = size_t(headerSize) + size_t(colours) * 12;
    const uint32_t bytesPerPixel = bitsPerPixel / 8;
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) || bytes.size() < pixels + size_t(bytesPerLine) * height)
        return false;
    auto shiftOf = [](uint32_t mask)
    {
        int shift = 0;
        while (mask != 0 && (mask & 1u) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return shift;
    };
    image.width = int(width);
    image.height = int(height);
    image.rgb.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data()) + pixels + size_t(y) * bytesPerLine +
                               size_t(x) * bytesPerPixel;
            uint32_t value = 0;
            for (uint32_t b = 0; b < bytesPerPixel; ++b)
                value |= uint32_t(p[byteOrder == 0 ? b : bytesPerPixel - 1 - b]) << (8 * b);
            uint8_t* out = &image.rgb[(size_t(y) * width + x) * 3];
            out[0] = uint8_t((value & redMask) >> shiftOf(redMask));
            out[1] = uint8_t((value & greenMask) >> shiftOf(greenMask));
            out[2] = uint8_t((value & blueMask) >> shiftOf(blueMask));
        }
    return true;
}

// Pixels further apart than ±tolerance in some channel, and the first of them.
int CountDifferences(const WindowPixels& a, const WindowPixels& b, int tolerance, std::string& first)
{
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            const uint8_t* p = a.At(x, y);
            const uint8_t* q = b.At(x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - int(q[c])) > tolerance)
                {
                    if (count == 0)
                        first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(p[0]) +
                                " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " against " +
                                std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]);
                    ++count;
                    break;
                }
        }
    return count;
}

std::vector<std::string> CaptureFiles(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".png")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The preference store file the player wrote into the folder.
std::string PreferenceStoreIn(const std::string& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".bin")
            return entry.path().string();
    return std::string();
}

int ReadStoredInt(const std::string& store, const char* key)
{
    PlayerPrefs::SetStorePath(store.c_str());
    int value = PlayerPrefs::GetInt(EngineString(key), -1);
    PlayerPrefs::SetStorePath("");
    return value;
}

// A display number is taken while its lock file names a live process, or while its socket exists without
// a lock file. The lock file and socket of a server that was killed (its process is gone) are removed:
// the number is free again.
bool DisplayInUse(const std::string& socket, const std::string& lock)
{
    std::ifstream in(lock);
    if (!in)
        return ::access(socket.c_str(), F_OK) == 0;
    long pid = 0;
    in >> pid;
    if (pid <= 0 || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
        return true;
    in.close();
    ::unlink(socket.c_str());
    ::unlink(lock.c_str());
    return false;
}

class DesktopWindowRun : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Xvfb = FindProgram("Xvfb");
        s_Xwd = FindProgram("xwd");
        if (s_Xvfb.empty())
            return;
        // The first display number nobody uses.
        for (int number = 73; number < 140 && s_Display.empty(); ++number)
        {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            if (DisplayInUse(socket, lock))
                continue;
            const std::string display = ":" + std::to_string(number);
            s_Server = new ChildProcess({s_Xvfb, display, "-screen", "0", "1600x1600x24", "-nolisten", "tcp", "-noreset"}, {},
                                        "/dev/null");
            if (WaitFor([&] { return ::access(socket.c_str(), F_OK) == 0 || !s_Server->Running(); }, 10.0) &&
                s_Server->Running())
                s_Display = display;
            else
            {
                delete s_Server;
                s_Server = nullptr;
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
        s_Display.clear();
    }

    void SetUp() override
    {
        if (s_Xvfb.empty())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the desktop window is not tested";
        ASSERT_FALSE(s_Display.empty()) << "Xvfb did not start";
        m_X = XOpenDisplay(s_Display.c_str());
        // A window listed by the tree may be gone by the time its name is asked for (the player's windows
        // come and go): such a request fails with BadWindow, which the default handler turns into an exit of
        // the whole test program.
        XSetErrorHandler(&IgnoreGoneWindows);
        ASSERT_NE(m_X, nullptr);
    }
    void TearDown() override
    {
        if (m_X != nullptr)
            XCloseDisplay(m_X);
    }

    std::vector<std::string> Player(std::vector<std::string> arguments, const std::string& home)
    {
        std::vector<std::string> all = {KAVRA_PLAYER_PROGRAM, "--bundle", KAVRA_SAMPLE_BUNDLE, "--home", home,
                                        "--preferences", home + "/Preferences"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return all;
    }
    std::vector<std::string> DisplayEnvironment() const
    {
        return {"DISPLAY=" + s_Display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
    }

    // The player's window (a top-level window named "Kavra"); 0 while there is none.
    Window FindPlayerWindow()
    {
        Window root = DefaultRootWindow(m_X), parent = 0, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(m_X, root, &root, &parent, &children, &count) == 0)
            return 0;
        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            char* name = nullptr;
            if (XFetchName(m_X, children[i], &name) != 0 && name != nullptr)
            {
                if (std::strcmp(name, "Kavra") == 0)
                    found = children[i];
                XFree(name);
            }
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    void CloseWindow(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_X, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(m_X, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_X, window, False, NoEventMask, &event);
        XFlush(m_X);
    }

    // Whether the window's centre shows something other than black.
    bool ShowsAFrame(Window window)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(m_X, window, &attributes) == 0 || attributes.width < 2 || attributes.height < 2)
            return false;
        XImage* image = XGetImage(m_X, window, attributes.width / 2, attributes.height / 2, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return (pixel & 0xFFFFFFu) != 0;
    }

    void WindowCentre(Window window, int& x, int& y)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_X, window, &attributes);
        Window child = 0;
        XTranslateCoordinates(m_X, window, DefaultRootWindow(m_X), attributes.width / 2, attributes.height / 2, &x,
                              &y, &child);
    }

    static std::string s_Xvfb;
    static std::string s_Xwd;
    static std::string s_Display;
    static ChildProcess* s_Server;
    Display* m_X = nullptr;
};
std::string DesktopWindowRun::s_Xvfb;
std::string DesktopWindowRun::s_Xwd;
std::string DesktopWindowRun::s_Display;
ChildProcess* DesktopWindowRun::s_Server = nullptr;

TEST_F(DesktopWindowRun, TheWindowShowsTheFramesAHeadlessRunCapturesAndClosingItSavesPreferences)
{
    // Both runs resign at turn 40: no frame is presented after it, so the window keeps the last one.
    TemporaryFolder folder;
    const std::string script = folder / "resign.script";
    std::ofstream(script) << "@40 resign\n";

    const std::string headless = folder / "Headless";
    {
        ChildProcess run(Player({"--ticks", "60", "--capture", "--capture-dir", headless, "--script", script},
                                folder / "HomeA"),
                         {}, folder / "headless.txt");
        ASSERT_EQ(run.Wait(120.0), 0) << ReadText(folder / "headless.txt");
    }
    const std::vector<std::string> headlessFrames = CaptureFiles(headless);
    ASSERT_FALSE(headlessFrames.empty());

    const std::string windowed = folder / "Window";
    const std::string size = std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight);
    ChildProcess run(Player({"--window", size, "--ticks", "20000000", "--capture", "--capture-dir", windowed,
                             "--script", script},
                            folder / "HomeB"),
                     DisplayEnvironment(), folder / "window.txt");
    // The window run has presented everything it will once its captures match the headless run's.
    ASSERT_TRUE(WaitFor([&] { return CaptureFiles(windowed).size() >= headlessFrames.size() || !run.Running(); },
                        120.0));
    ASSERT_TRUE(run.Running()) << ReadText(folder / "window.txt");
    EXPECT_EQ(CaptureFiles(windowed), headlessFrames);
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = FindPlayerWindow()) != 0; }, 20.0));
    // The writer thread may still be finishing the last file.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    const std::string last = headlessFrames.back();
    WindowPixels fromHeadless, fromWindowRun, shown;
    ASSERT_TRUE(ReadWindowCapturePng(headless + "/" + last, fromHeadless));
    ASSERT_TRUE(ReadWindowCapturePng(windowed + "/" + last, fromWindowRun));
    ASSERT_EQ(fromHeadless.width, kWindowWidth);
    ASSERT_EQ(fromHeadless.height, kWindowHeight);
    std::string first;
    EXPECT_EQ(CountDifferences(fromHeadless, fromWindowRun, 2, first), 0) << last << " " << first;

    // What the window shows, as the X server has it.
    if (!s_Xwd.empty())
    {
        const std::string dump = folder / "window.xwd";
        char id[32];
        std::snprintf(id, sizeof(id), "0x%lx", static_cast<unsigned long>(window));
        ChildProcess xwd({s_Xwd, "-display", s_Display, "-id", id, "-silent", "-out", dump}, {}, folder / "xwd.txt");
        ASSERT_EQ(xwd.Wait(30.0), 0) << ReadText(folder / "xwd.txt");
        ASSERT_TRUE(ReadWindowDump(dump, shown));
        ASSERT_EQ(shown.width, kWindowWidth);
        ASSERT_EQ(shown.height, kWindowHeight);
        EXPECT_EQ(CountDifferences(fromHeadless, shown, 2, first), 0) << last << " " << first;
    }
    else
    {
        std::printf("[ NOTE     ] xwd is not installed (Debian package x11-apps): the window's pixels are not "
                    "read from the X server\n");
    }

    // Closing the window is the system's terminate: preferences saved, status 0.
    CloseWindow(window);
    ASSERT_EQ(run.Wait(60.0), 0) << ReadText(folder / "window.txt");
    const std::string output = ReadText(folder / "window.txt");
    EXPECT_NE(output.find("applicationWillTerminate"), std::string::npos) << output;
    const std::string store = PreferenceStoreIn(folder / "HomeB/Preferences");
    ASSERT_FALSE(store.empty()) << output;
    EXPECT_EQ(ReadStoredInt(store, samplescripts::kLapsPreference), sampledata::GetRaceDirectorValues().laps);
}

TEST_F(DesktopWindowRun, AClickAndTheArrowKeysReachTheSampleAsATapAndATilt)
{
    TemporaryFolder folder;
    ChildProcess run(Player({"--window", "--clock", "real", "--ticks", "1200"}, folder / "Home"),
                     DisplayEnvironment(), folder / "window.txt");
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = FindPlayerWindow()) != 0 || !run.Running(); }, 30.0));
    ASSERT_NE(window, Window(0)) << ReadText(folder / "window.txt");
    // Touches map through the frame the window shows: input starts once the first frame is there (the
    // window is black before).
    ASSERT_TRUE(WaitFor([&] { return ShowsAFrame(window) || !run.Running(); }, 60.0));
    ASSERT_TRUE(run.Running()) << ReadText(folder / "window.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int x = 0, y = 0;
    WindowCentre(window, x, y);
    XTestFakeMotionEvent(m_X, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(m_X, 1, True, CurrentTime);
    XFlush(m_X);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    XTestFakeButtonEvent(m_X, 1, False, CurrentTime);
    XTestFakeKeyEvent(m_X, XKeysymToKeycode(m_X, XK_Right), True, CurrentTime);
    XFlush(m_X);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    XTestFakeKeyEvent(m_X, XKeysymToKeycode(m_X, XK_Right), False, CurrentTime);
    XFlush(m_X);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CloseWindow(window);
    ASSERT_EQ(run.Wait(60.0), 0) << ReadText(folder / "window.txt");

    const std::string store = PreferenceStoreIn(folder / "Home/Preferences");
    ASSERT_FALSE(store.empty());
    EXPECT_EQ(ReadStoredInt(store, samplescripts::kTapsPreference), 1);
    EXPECT_EQ(ReadStoredInt(store, samplescripts::kTiltedPreference), 1);
}

TEST(DesktopWindowNoDisplay, TheWindowRunEndsWithOneMessageAndStatus2)
{
    TemporaryFolder folder;
    ChildProcess run({KAVRA_PLAYER_PROGRAM, "--bundle", KAVRA_SAMPLE_BUNDLE, "--home", folder / "Home", "--window",
                      "--frames", "5"},
                     {"DISPLAY=:1999", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"}, folder / "out.txt");
    EXPECT_EQ(run.Wait(60.0), 2);
    const std::string output = ReadText(folder / "out.txt");
    EXPECT_NE(output.find("--window needs a desktop display"), std::string::npos) << output;
    // One message: the run went no further than the options.
    EXPECT_EQ(output.find("Initialize engine"), std::string::npos) << output;
}
} // namespace
