/*
 * Opens a desktop window that stands in for the phone's screen: it shows finished frames and turns
 * desktop input into touches, controller states, key presses and sensor tilt. Opening creates one
 * shared state object that the other functions reach through a single pointer, and they do little
 * or nothing while that pointer is null. The presenting side uploads a frame, draws it letterboxed
 * and records where it landed. The event pump copies that rectangle once per turn and maps pointer
 * positions through it, so a touch needs a frame to have been shown first. The window has its own
 * OpenGL ES context, which is current only while it is being used; the caller's EGL context is put
 * back afterwards.
 */
#include "Platform/Host/HostWindow.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/GameControllers.h"
#include "Platform/Host/HostLog.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Host/MotionManager.h"
#include "Platform/Host/StatusBar.h"
#include "Platform/Host/TextInput.h"
#include "Platform/Host/TouchSource.h"
#include "Platform/Host/ViewController.h"
#include "Platform/Host/Window.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Per turn, the tilt moves this share of the way to where the keys point (about 0.2 s to settle).
constexpr double kTiltEase = 0.2;
// Finger ids the window system hands out are mapped onto this many touch ids.
constexpr int kMaxFingers = 16;

// A rectangle in drawable pixels. Whether y counts from the bottom (drawing) or from the top
// (input) depends on who filled it. A width or height of 0 means there is no frame to map through.
struct Letterbox
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Ties one open SDL controller to the number under which the GCController class knows it.
struct PadSlot
{
    // Owned by the slot: closed in PadRemoved or, for pads still connected, in HostWindowClose.
    SDL_GameController* controller = nullptr;
    // SDL's id for this connection. Axis, button and removal events carry it, whereas an added
    // event carries a device index instead.
    SDL_JoystickID instance = -1;
    int number = 0;
};

struct WindowState
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // The presenting side: the program, quad and texture of the window's context.
    GLuint program = 0;
    // The texture is kept between frames; its storage is made anew only when the frame size
    // differs from textureWidth x textureHeight. Both start at 0, so the first frame allocates it.
    GLuint texture = 0;
    GLuint buffer = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    GLint frameUniform = -1;
    // Where the last frame went in the window, in drawable pixels from the top left, as the presenting
    // thread left it (under presentLock) and as this turn's input maps through it (main thread).
    Letterbox shownBox;
    Letterbox inputBox;
    // Guards shownBox. HostWindowShowFrame holds it through the buffer swap too, so the pump can
    // wait here for as long as a present takes.
    std::mutex presentLock;

    // True between a queued began and its ended touch. Motion without it is only hovering and
    // queues nothing.
    bool mouseDown = false;
    bool mouseMoved = false;
    // The last mapped position in view points, kept so that a release that cannot be mapped still
    // ends the touch somewhere sensible.
    double mouseX = 0.0;
    double mouseY = 0.0;
    // Fingers now down, from SDL's id to the touch id given to the application. An entry lives
    // from the began touch to the ended one.
    std::map<SDL_FingerID, int> fingers;

    bool keyLeft = false, keyRight = false, keyUp = false, keyDown = false;
    // The current eased angles in degrees, not the targets.
    double tiltRoll = 0.0;
    double tiltPitch = 0.0;
    // True while the tilt is away from level, so that StepTilt goes on easing back after the keys
    // are released.
    bool tiltActive = false;
    bool backKey = false;
    bool minimised = false;

    std::vector<PadSlot> pads;
    // Joysticks already reported as having no mapping, so that the log names each one once per
    // connection.
    std::vector<SDL_JoystickID> ignoredJoysticks;
};

// The owning pointer, set at the very end of a successful HostWindowOpen and deleted in
// HostWindowClose.
WindowState* s_Window = nullptr;

// Clip positions -1 to 1 become texture coordinates 0 to 1. The first row of the uploaded pixels
// therefore lands at the bottom of the box, so frames are expected bottom row first.
const char* const kVertexShader = "attribute vec2 position;\n"
                                  "varying vec2 uv;\n"
                                  "void main() {\n"
                                  "  uv = position * 0.5 + 0.5;\n"
                                  "  gl_Position = vec4(position, 0.0, 1.0);\n"
                                  "}\n";
// The precision line is required: fragment shaders in this language version have no default
// precision for floats.
const char* const kFragmentShader = "precision mediump float;\n"
                                    "varying vec2 uv;\n"
                                    "uniform sampler2D frame;\n"
                                    "void main() { gl_FragColor = texture2D(frame, uv); }\n";

// Returns 0 when the shader does not compile. 0 is never a valid shader name, so callers can test
// for it.
GLuint CompileShader(GLenum kind, const char* text)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds what HostWindowShowFrame draws with. The window's context must be current, and the
// objects live until that context is deleted.
bool MakePresentObjects(WindowState& state)
{
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vertex == 0 || fragment == 0)
        return false;
    state.program = glCreateProgram();
    glAttachShader(state.program, vertex);
    glAttachShader(state.program, fragment);
    // The location must be bound before linking to take effect. HostWindowShowFrame relies on it
    // being 0 when it sets up the vertex attribute.
    glBindAttribLocation(state.program, 0, "position");
    glLinkProgram(state.program);
    // The program keeps its attached shaders alive; deleting them here only drops this function's
    // hold, so they go together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(state.program, GL_LINK_STATUS, &linked);
    if (!linked)
        return false;
    state.frameUniform = glGetUniformLocation(state.program, "frame");
    // Four corners in triangle-strip order, covering the whole viewport. The viewport, not the
    // quad, places the frame in the window.
    const float quad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glGenBuffers(1, &state.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, state.buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glGenTextures(1, &state.texture);
    glBindTexture(GL_TEXTURE_2D, state.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping is needed for frame sizes that are not powers of two: OpenGL ES 2.0 cannot sample
    // such textures with the default repeat mode.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return glGetError() == GL_NO_ERROR;
}

// The frame scaled to fit the drawable, aspect kept, centred; from the bottom left (GL's viewport).
Letterbox FitFrame(int frameWidth, int frameHeight, int width, int height)
{
    Letterbox box;
    if (frameWidth <= 0 || frameHeight <= 0 || width <= 0 || height <= 0)
        return box;
    // The tighter side decides. A 750 x 1334 frame in a 375 x 800 drawable has ratios 0.5 and
    // about 0.6, so the box is 375 x 667 with x = 0 and y = (800 - 667) / 2 = 66.
    double scale = std::min(double(width) / frameWidth, double(height) / frameHeight);
    // At least one pixel, so that a very thin frame does not round down to an empty box.
    box.width = std::max(1, int(std::lround(frameWidth * scale)));
    box.height = std::max(1, int(std::lround(frameHeight * scale)));
    box.x = (width - box.width) / 2;
    box.y = (height - box.height) / 2;
    return box;
}

// A window point (pixels from the top left) as a point of the main view; false outside the frame.
bool WindowToView(const WindowState& state, double x, double y, double& viewX, double& viewY)
{
    const Letterbox& box = state.inputBox;
    // The box stays empty until a frame has been shown; nothing can be mapped before that, and no
    // touch can begin.
    if (box.width <= 0 || box.height <= 0)
        return false;
    CGRect bounds = HostMainScreenBounds(StatusBar::Shared().orientation);
    // With a box at x = 125, 750 wide, and bounds 375 points wide, pixel 500 becomes (500 - 125) /
    // 750 * 375 = 187.5 points. The bounds are read for the current orientation, so a rotation
    // changes the mapping at once.
    viewX = (x - box.x) / box.width * bounds.width;
    viewY = (y - box.y) / box.height * bounds.height;
    return std::isfinite(viewX) && std::isfinite(viewY);
}

// The one way from window input into the touch source. Positions are in points of the main view,
// not pixels.
void QueueTouch(int id, int phase, double viewX, double viewY)
{
    HostTouchUpdate update;
    update.id = id;
    update.phase = phase;
    update.x = viewX;
    update.y = viewY;
    TouchSource::Shared().Queue(update);
}

// The drawable's pixels per window point (high-density desktops).
void DrawableScale(const WindowState& state, double& sx, double& sy)
{
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(state.window, &w, &h);
    SDL_GL_GetDrawableSize(state.window, &dw, &dh);
    // A window 800 points wide with a 1600-pixel drawable gives 2. SDL reports the mouse in window
    // points while the letterbox is in drawable pixels, so mouse positions are multiplied by this.
    // A window of zero size falls back to 1.
    sx = w > 0 ? double(dw) / w : 1.0;
    sy = h > 0 ? double(dh) / h : 1.0;
}

void MouseButton(WindowState& state, const SDL_MouseButtonEvent& event)
{
    // SDL also makes mouse events out of touches. FingerEvent already handles those, and taking
    // them here would press twice.
    if (event.button != SDL_BUTTON_LEFT || event.which == SDL_TOUCH_MOUSEID)
        return;
    double sx = 1.0, sy = 1.0;
    DrawableScale(state, sx, sy);
    double viewX = 0.0, viewY = 0.0;
    bool inside = WindowToView(state, event.x * sx, event.y * sy, viewX, viewY);
    if (event.type == SDL_MOUSEBUTTONDOWN)
    {
        if (state.mouseDown || !inside)
            return;
        state.mouseDown = true;
        state.mouseMoved = false;
        QueueTouch(kHostWindowMouseTouch, kHostTouchBegan, viewX, viewY);
        state.mouseX = viewX;
        state.mouseY = viewY;
        return;
    }
    if (!state.mouseDown)
        return;
    state.mouseDown = false;
    // A move still waiting for the end of the turn is dropped, since the ended touch carries the
    // final position and a move after it would belong to no touch.
    state.mouseMoved = false;
    if (inside)
    {
        state.mouseX = viewX;
        state.mouseY = viewY;
    }
    QueueTouch(kHostWindowMouseTouch, kHostTouchEnded, state.mouseX, state.mouseY);
}

void FingerEvent(WindowState& state, const SDL_TouchFingerEvent& event)
{
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(state.window, &width, &height);
    double viewX = 0.0, viewY = 0.0;
    // Finger positions arrive as fractions of the window, 0 to 1, so they scale by the drawable's
    // size directly and need no DrawableScale.
    bool inside = WindowToView(state, event.x * width, event.y * height, viewX, viewY);
    auto found = state.fingers.find(event.fingerId);
    if (event.type == SDL_FINGERDOWN)
    {
        // A finger refused here gets no entry, so its later motion and release are ignored as
        // well.
        if (found != state.fingers.end() || !inside || int(state.fingers.size()) >= kMaxFingers)
            return;
        int id = kHostWindowFingerTouch;
        // Takes the lowest free id: with the first and third ids in use, a new finger gets the
        // second. The limit checked above means a free one exists among kMaxFingers ids.
        while (std::any_of(state.fingers.begin(), state.fingers.end(),
                           [id](const auto& entry) { return entry.second == id; }))
            ++id;
        state.fingers[event.fingerId] = id;
        QueueTouch(id, kHostTouchBegan, viewX, viewY);
        return;
    }
    if (found == state.fingers.end())
        return;
    if (event.type == SDL_FINGERMOTION)
    {
        if (inside)
            QueueTouch(found->second, kHostTouchMoved, viewX, viewY);
        return;
    }
    QueueTouch(found->second, kHostTouchEnded, viewX, viewY);
    state.fingers.erase(found);
}

// The pointer leads into the pads vector and is good only until a slot is added or removed.
PadSlot* FindPad(WindowState& state, SDL_JoystickID instance)
{
    for (PadSlot& pad : state.pads)
        if (pad.instance == instance)
            return &pad;
    return nullptr;
}

// Takes a device index, which is valid only around the added event; everything kept for later uses
// the instance id.
void PadAdded(WindowState& state, int deviceIndex)
{
    GameControllerClass* pads = GameControllerClass::FindByName("GCController");
    if (pads == nullptr)
        return;
    if (!SDL_IsGameController(deviceIndex))
    {
        SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        if (std::find(state.ignoredJoysticks.begin(), state.ignoredJoysticks.end(), instance) ==
            state.ignoredJoysticks.end())
        {
            state.ignoredJoysticks.push_back(instance);
            const char* name = SDL_JoystickNameForIndex(deviceIndex);
            HostLog("window: the joystick \"%s\" has no controller mapping; it is ignored",
                    name != nullptr ? name : "?");
        }
        return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr)
        return;
    SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (FindPad(state, instance) != nullptr)
    {
        // SDL counts how often a controller is opened, so this gives back only the extra hold and
        // the existing slot's handle stays usable.
        SDL_GameControllerClose(controller);
        return;
    }
    // The lowest free number; the event script's pads keep theirs.
    int number = 1;
    // Asking the class rather than this window's slots also skips numbers taken by other sources.
    // With 1 and 3 connected, the new pad becomes 2.
    while (number <= 16 && pads->Find(number) != nullptr)
        ++number;
    if (number > 16)
    {
        HostLog("window: more than 16 game controllers; \"%s\" is ignored", SDL_GameControllerName(controller));
        SDL_GameControllerClose(controller);
        return;
    }
    pads->Connect(number, GameController::kExtendedGamepad);
    state.pads.push_back(PadSlot{controller, instance, number});
}

void PadRemoved(WindowState& state, SDL_JoystickID instance)
{
    PadSlot* pad = FindPad(state, instance);
    if (pad == nullptr)
        return;
    if (GameControllerClass* pads = GameControllerClass::FindByName("GCController"))
        pads->Disconnect(pad->number);
    SDL_GameControllerClose(pad->controller);
    // Erasing comes last because pad points into this vector; the pointer difference gives its
    // index.
    state.pads.erase(state.pads.begin() + (pad - state.pads.data()));
}

// Sint16 reaches -32768, which would give slightly less than -1; the clamp keeps both ends exact.
float Axis(Sint16 value)
{
    return std::clamp(float(value) / 32767.0f, -1.0f, 1.0f);
}

void PadAxis(WindowState& state, const SDL_ControllerAxisEvent& event)
{
    PadSlot* slot = FindPad(state, event.which);
    GameControllerClass* pads = GameControllerClass::FindByName("GCController");
    GameController* pad = slot != nullptr && pads != nullptr ? pads->Find(slot->number) : nullptr;
    if (pad == nullptr)
        return;
    GameControllerState& s = pad->GetState();
    // The window system's y grows downwards; the controllers' grows upwards.
    switch (event.axis)
    {
    case SDL_CONTROLLER_AXIS_LEFTX: s.leftX = Axis(event.value); break;
    case SDL_CONTROLLER_AXIS_LEFTY: s.leftY = -Axis(event.value); break;
    case SDL_CONTROLLER_AXIS_RIGHTX: s.rightX = Axis(event.value); break;
    case SDL_CONTROLLER_AXIS_RIGHTY: s.rightY = -Axis(event.value); break;
    // Triggers are reported from 0 to 32767 and are turned into pressed or not: 16384 is the first
    // value that counts as pressed.
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: s.leftTrigger = Axis(event.value) > 0.5f; break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: s.rightTrigger = Axis(event.value) > 0.5f; break;
    default: break;
    }
}

void PadButton(WindowState& state, const SDL_ControllerButtonEvent& event)
{
    PadSlot* slot = FindPad(state, event.which);
    GameControllerClass* pads = GameControllerClass::FindByName("GCController");
    GameController* pad = slot != nullptr && pads != nullptr ? pads->Find(slot->number) : nullptr;
    if (pad == nullptr)
        return;
    GameControllerState& s = pad->GetState();
    bool down = event.state == SDL_PRESSED;
    SDL_GameController* controller = slot->controller;
    // Reads both opposite buttons afresh instead of using the event, giving -1, 0 or 1. If left
    // and right are held they cancel out, and releasing one leaves the other in effect.
    auto dpad = [controller](SDL_GameControllerButton minus, SDL_GameControllerButton plus)
    {
        return float(SDL_GameControllerGetButton(controller, plus)) -
               float(SDL_GameControllerGetButton(controller, minus));
    };
    switch (event.button)
    {
    case SDL_CONTROLLER_BUTTON_A: s.a = down; break;
    case SDL_CONTROLLER_BUTTON_B: s.b = down; break;
    case SDL_CONTROLLER_BUTTON_X: s.x = down; break;
    case SDL_CONTROLLER_BUTTON_Y: s.y = down; break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: s.leftShoulder = down; break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: s.rightShoulder = down; break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        s.dpadX = dpad(SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        s.dpadY = dpad(SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_UP);
        break;
    case SDL_CONTROLLER_BUTTON_START:
        // Acts on the press alone; the release has no meaning for a pause request.
        if (down)
            pad->PressPause();
        break;
    default: break;
    }
}

// Arrow and letter keys only record what is held; StepTilt turns that into motion once per turn.
// Both keys of a pair share one flag.
void Key(WindowState& state, const SDL_KeyboardEvent& event)
{
    bool down = event.type == SDL_KEYDOWN;
    switch (event.keysym.sym)
    {
    case SDLK_LEFT:
    case SDLK_a: state.keyLeft = down; break;
    case SDLK_RIGHT:
    case SDLK_d: state.keyRight = down; break;
    case SDLK_UP:
    case SDLK_w: state.keyUp = down; break;
    case SDLK_DOWN:
    case SDLK_s: state.keyDown = down; break;
    case SDLK_ESCAPE: state.backKey = down; break;
    case SDLK_r:
        // Toggles between orientation 1 and 3. Held-key repeats are skipped so the device does not
        // keep turning, and so is typing, where r is just a letter.
        if (down && !event.repeat && !HostKeyboard::IsShown())
            HostRotateDevice(StatusBar::Shared().orientation >= 3 ? 1 : 3);
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (down && HostKeyboard::IsShown())
            HostKeyboard::PressReturn();
        break;
    default: break;
    }
}

// The device tilted by roll (about its long axis, the left and right keys) and pitch (about its short
// axis, up and down), easing towards where the keys point.
void StepTilt(WindowState& state)
{
    // While the on-screen keyboard is up, w, a, s and d are text, so the targets go to level.
    // Opposite keys held together also give a target of 0.
    bool typing = HostKeyboard::IsShown();
    double targetRoll = typing ? 0.0 : (double(state.keyRight) - double(state.keyLeft)) * kHostWindowTiltDegrees;
    double targetPitch = typing ? 0.0 : (double(state.keyDown) - double(state.keyUp)) * kHostWindowTiltDegrees;
    // Level and no key held: the sensor world is left untouched, so values set elsewhere are not
    // overwritten each turn.
    if (!state.tiltActive && targetRoll == 0.0 && targetPitch == 0.0)
        return;
    // Each turn covers a fifth of what is left: towards 10 degrees from level the angle goes 2,
    // 3.6, 4.88 and so on.
    state.tiltRoll += (targetRoll - state.tiltRoll) * kTiltEase;
    state.tiltPitch += (targetPitch - state.tiltPitch) * kTiltEase;
    // Easing alone only creeps towards the target. Snapping within 0.01 degrees lets the tilt
    // reach exactly 0, on which tiltActive depends.
    if (std::fabs(state.tiltRoll - targetRoll) < 0.01)
        state.tiltRoll = targetRoll;
    if (std::fabs(state.tiltPitch - targetPitch) < 0.01)
        state.tiltPitch = targetPitch;
    state.tiltActive = state.tiltRoll != 0.0 || state.tiltPitch != 0.0;
    double roll = state.tiltRoll * kPi / 180.0;
    double pitch = state.tiltPitch * kPi / 180.0;
    HostSensorWorld& world = GetHostSensorWorld();
    // A vector of length 1 for any angles. At level it is (0, 0, -1), straight through the back of
    // the device.
    world.gravity = MotionVector{std::sin(roll) * std::cos(pitch), -std::sin(pitch), -std::cos(roll) * std::cos(pitch)};
    // Roll about y after pitch about x.
    double cr = std::cos(roll / 2.0), sr = std::sin(roll / 2.0);
    double cp = std::cos(pitch / 2.0), sp = std::sin(pitch / 2.0);
    world.attitude = MotionQuaternion{cr * sp, sr * cp, -sr * sp, cr * cp};
}

// Turns the device to follow the window's shape: 900 x 600 while in portrait rotates to 3. A
// square window, or one that already matches, changes nothing.
void Resized(WindowState& state)
{
    int width = 0, height = 0;
    SDL_GetWindowSize(state.window, &width, &height);
    int orientation = StatusBar::Shared().orientation;
    bool landscape = orientation >= 3;
    if (width > height && !landscape)
        HostRotateDevice(3);
    else if (height > width && landscape)
        HostRotateDevice(1);
}
} // namespace

bool HostWindowOpen(const HostOptions& options, std::string& error)
{
    // Opening again replaces the earlier window, so two never exist at once.
    HostWindowClose();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
    {
        error = std::string("kavra-player: --window needs a desktop display: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    auto state = std::make_unique<WindowState>();
    const DeviceProfile& device = GetDeviceProfile();
    int width = options.windowWidth > 0 ? options.windowWidth : device.screenWidthPoints;
    int height = options.windowHeight > 0 ? options.windowHeight : device.screenHeightPoints;
    if (options.window && (options.windowWidth == 0) != (options.windowHeight == 0))
        HostLog("window: a size of 0 takes the device's screen (%d x %d)", width, height);
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (width > usable.w || height > usable.h))
    {
        // A 400 x 800 window on a usable area of 1000 x 600 gets scale 0.75 and becomes 300 x 600.
        // Both sides share the scale, so the shape is kept.
        double scale = std::min(double(usable.w) / width, double(usable.h) / height);
        int fitWidth = std::max(1, int(width * scale));
        int fitHeight = std::max(1, int(height * scale));
        HostLog("window: %d x %d does not fit the desktop (%d x %d); the window is %d x %d", width, height, usable.w,
                usable.h, fitWidth, fitHeight);
        width = fitWidth;
        height = fitHeight;
    }
    // The window's context: OpenGL ES through EGL, 3.0 and else 2.0, as the engine's own.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    state->window = SDL_CreateWindow("Kavra", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (state->window == nullptr)
    {
        error = std::string("kavra-player: the window could not be made: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    // The calling thread's context stays as it was.
    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext current = eglGetCurrentContext();
    EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
    EGLSurface read = eglGetCurrentSurface(EGL_READ);
    // The attributes apply to the next context created, so they are set again before each attempt.
    for (int major : {3, 2})
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        state->context = SDL_GL_CreateContext(state->window);
        if (state->context != nullptr)
            break;
    }
    bool made = state->context != nullptr && SDL_GL_MakeCurrent(state->window, state->context) == 0 &&
                MakePresentObjects(*state);
    if (made)
    {
        // Paced by the display's refresh.
        SDL_GL_SetSwapInterval(1);
        // Presents one black picture so that the window has defined contents before the first
        // frame arrives.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(state->window);
    }
    // A context can be current on one thread only; releasing it lets the presenting thread take
    // it.
    SDL_GL_MakeCurrent(state->window, nullptr);
    if (display != EGL_NO_DISPLAY)
        eglMakeCurrent(display, draw, read, current);
    if (!made)
    {
        error = std::string("kavra-player: the window has no OpenGL ES context: ") + SDL_GetError();
        if (state->context != nullptr)
            SDL_GL_DeleteContext(state->context);
        SDL_DestroyWindow(state->window);
        SDL_Quit();
        return false;
    }
    // Text events then arrive all the time; the pump passes them on only while the on-screen
    // keyboard is shown.
    SDL_StartTextInput();
    s_Window = state.release();
    // The game controllers present at start arrive as added-device events.
    return true;
}

// Undoes HostWindowOpen in reverse: controllers, context, window, then SDL itself. The context's
// shader program, buffer and texture go with it. Without an open window it does nothing.
void HostWindowClose()
{
    if (s_Window == nullptr)
        return;
    WindowState* state = s_Window;
    s_Window = nullptr;
    for (PadSlot& pad : state->pads)
        SDL_GameControllerClose(pad.controller);
    if (state->context != nullptr)
        SDL_GL_DeleteContext(state->context);
    SDL_DestroyWindow(state->window);
    delete state;
    SDL_Quit();
}

bool HostWindowIsOpen()
{
    return s_Window != nullptr;
}

// Handles all waiting events and returns the application-level changes as flags for the caller to
// act on. Touches, keys and pads take effect directly. It is meant to run once per turn, since the
// tilt advances one step per call.
HostWindowEvents HostWindowPumpEvents()
{
    HostWindowEvents out;
    WindowState* state = s_Window;
    if (state == nullptr)
        return out;
    {
        std::lock_guard<std::mutex> lock(state->presentLock);
        // One copy for the whole turn: every event below maps through the same box even if a frame
        // is presented meanwhile.
        state->inputBox = state->shownBox;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        switch (event.type)
        {
        case SDL_QUIT: out.close = true; break;
        case SDL_WINDOWEVENT:
            switch (event.window.event)
            {
            case SDL_WINDOWEVENT_CLOSE: out.close = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: out.resign = true; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: out.activate = true; break;
            case SDL_WINDOWEVENT_MINIMIZED:
                // The flag pairs the two reports: repeated minimise events give one background,
                // and maximising a window that was not minimised gives no foreground.
                if (!state->minimised)
                    out.background = true;
                state->minimised = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                if (state->minimised)
                    out.foreground = true;
                state->minimised = false;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: Resized(*state); break;
            default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: MouseButton(*state, event.button); break;
        case SDL_MOUSEMOTION:
            if (state->mouseDown && event.motion.which != SDL_TOUCH_MOUSEID)
            {
                double sx = 1.0, sy = 1.0;
                DrawableScale(*state, sx, sy);
                double viewX = 0.0, viewY = 0.0;
                if (WindowToView(*state, event.motion.x * sx, event.motion.y * sy, viewX, viewY))
                {
                    // Only the position is stored; the move itself is queued once after the loop.
                    state->mouseX = viewX;
                    state->mouseY = viewY;
                    state->mouseMoved = true;
                }
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: FingerEvent(*state, event.tfinger); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: Key(*state, event.key); break;
        case SDL_TEXTINPUT:
            if (HostKeyboard::IsShown())
                HostKeyboard::Type(event.text.text);
            break;
        case SDL_CONTROLLERDEVICEADDED: PadAdded(*state, event.cdevice.which); break;
        case SDL_JOYDEVICEADDED:
            // SDL announces a mapped controller as a joystick as well. Those wait for their
            // controller event; here only unmapped ones go on, to be logged.
            if (!SDL_IsGameController(event.jdevice.which))
                PadAdded(*state, event.jdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED: PadRemoved(*state, event.cdevice.which); break;
        case SDL_CONTROLLERAXISMOTION: PadAxis(*state, event.caxis); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: PadButton(*state, event.cbutton); break;
        default: break;
        }
    }
    // One move per turn at the pointer's latest place: a fast mouse cannot flood the touch queue.
    if (state->mouseDown && state->mouseMoved)
    {
        QueueTouch(kHostWindowMouseTouch, kHostTouchMoved, state->mouseX, state->mouseY);
        state->mouseMoved = false;
    }
    // Runs even without events, because the easing has to continue while a key is simply held or
    // after it is released.
    StepTilt(*state);
    return out;
}

// Takes tightly packed RGBA rows, four bytes per pixel, and draws them scaled into the window. The
// pixels are read during the call, so the caller's buffer is free again on return. Missing pixels
// or an empty size leave the last picture in place.
void HostWindowShowFrame(int width, int height, const uint8_t* rgba)
{
    WindowState* state = s_Window;
    if (state == nullptr || width <= 0 || height <= 0 || rgba == nullptr)
        return;
    std::lock_guard<std::mutex> lock(state->presentLock);
    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext current = eglGetCurrentContext();
    EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
    EGLSurface read = eglGetCurrentSurface(EGL_READ);
    if (SDL_GL_MakeCurrent(state->window, state->context) != 0)
        return;
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(state->window, &drawableWidth, &drawableHeight);
    Letterbox box = FitFrame(width, height, drawableWidth, drawableHeight);
    glBindTexture(GL_TEXTURE_2D, state->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (width != state->textureWidth || height != state->textureHeight)
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        state->textureWidth = width;
        state->textureHeight = height;
    }
    else
    {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    glViewport(0, 0, drawableWidth, drawableHeight);
    // The whole drawable is cleared for each frame: the back buffer's contents are undefined after
    // a swap, and the quad does not cover the bars.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(box.x, box.y, box.width, box.height);
    glUseProgram(state->program);
    glUniform1i(state->frameUniform, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, state->buffer);
    // With a buffer bound, the null pointer means offset 0 into it, which is why the bind comes
    // first.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(state->window);
    // Input maps through the box as the window shows it: from the top left.
    state->shownBox = Letterbox{box.x, drawableHeight - box.y - box.height, box.width, box.height};
    // Releases the window's context before restoring the caller's, so that the next frame may come
    // from a different thread.
    SDL_GL_MakeCurrent(state->window, nullptr);
    if (display != EGL_NO_DISPLAY)
        eglMakeCurrent(display, draw, read, current);
}

// Tells whether the key is held now, not that it was just pressed: it stays true from turn to turn
// until the release is pumped. Callers wanting a single press must compare with the previous turn.
bool HostWindowBackKeyDown()
{
    return s_Window != nullptr && s_Window->backKey;
}
