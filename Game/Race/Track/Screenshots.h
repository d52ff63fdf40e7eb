#pragma once

// Screenshots as PNG files under the application's data folder. ScreenshotCapture saves either the whole
// screen as just drawn or the view of a chosen camera rendered into its own render texture at a chosen
// size; menu screens set a completion callback and start a capture. ScreenshotUploader grabs the screen
// when a fixed key goes down and posts it with a few form fields to its endpoint, printing the reply.
//
// Every capture waits for the end of the frame before it reads pixels. A failure inside a capture (a
// destroyed camera, a capture before Start, a file that cannot be written) raises the runtime's exception
// inside the coroutine, which ends it: no file, no callback. The upload endpoint is a setting: empty
// sends nothing (logged once); only https endpoints are used, or plain http to this machine (127.0.0.1,
// localhost).

#include <cstdint>

#include "Managed/KavraEngine/Application/WWW.h"
#include "Managed/KavraEngine/Application/WebForm.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct ScreenshotCapture : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ScreenshotCapture);

    vantor::Ref<vantor::ManagedString> folder; // empty, or ending with its own separator
    vantor::Ref<vantor::ManagedString> fileName;
    vantor::Ref<kavraengine::Camera> camera; // null: the screen
    int32_t width;                           // [pixels] of a camera capture
    int32_t height;
    vantor::Ref<kavraengine::Texture2D> captureTexture; // transient
    vantor::Ref<vantor::Action> onSaved;
    vantor::Ref<kavraengine::RenderTexture> renderTexture; // made by Start

    void Construct();
    void Start();
    // Starts the camera capture when a camera is set, else the screen capture, as a coroutine.
    void TakeScreenshot();
    void SetCallback(vantor::Action* callback) { onSaved = callback; }
    // data path + separator + folder + file name + extension.
    vantor::ManagedString* FilePath();
    // After the end of the frame: the screen (ARGB32) or the camera's view at width x height, as PNG.
    vantor::ArrayOf<uint8_t>* ReadScreenPng();
    vantor::ArrayOf<uint8_t>* RenderCameraPng();
    // Writes the bytes to FilePath, logs and calls back.
    void Save(vantor::ArrayOf<uint8_t>* png);
};

// The two capture coroutines as enumerators the engine steps: the first step yields the end of the
// frame, the second captures, saves and ends. Dispose ends them (state -1); Reset raises
// System.NotSupportedException.
struct ScreenshotRoutine : vantor::Object
{
    VANTOR_DECLARE_CLASS(ScreenshotRoutine);

    vantor::Ref<ScreenshotCapture> owner;
    vantor::Ref<vantor::Object> current;
    int32_t state;
    bool fromCamera;

    static ScreenshotRoutine* New(ScreenshotCapture* owner, bool fromCamera);
    bool MoveNext();
    vantor::Object* GetCurrent() { return current.Get(); }
    void Dispose() { state = -1; }
    void Reset();
};

struct ScreenshotUploader : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ScreenshotUploader);

    vantor::Ref<vantor::ManagedString> label;
    int32_t firstNumber;
    bool firstFlag;
    int32_t secondNumber;
    bool secondFlag;
    vantor::Ref<vantor::ManagedString> endpoint; // the upload address; empty: nothing is sent
    bool endpointRefusalLogged;

    void Construct();
    // When the upload key went down this frame and the endpoint may be used: starts the upload coroutine.
    void Update();
    // https://..., or http://127.0.0.1 and http://localhost (with a port or path or nothing after them).
    static bool IsUsableEndpoint(vantor::ManagedString* address);
    // The eight fields in order, the PNG last.
    kavraengine::WebForm* MakeForm(vantor::ArrayOf<uint8_t>* png);
};

// The upload coroutine: end of frame, capture and post, then the reply or the error printed.
struct ScreenshotUploadRoutine : vantor::Object
{
    VANTOR_DECLARE_CLASS(ScreenshotUploadRoutine);

    vantor::Ref<ScreenshotUploader> owner;
    vantor::Ref<vantor::Object> current;
    int32_t state;
    vantor::Ref<kavraengine::WWW> request;

    static ScreenshotUploadRoutine* New(ScreenshotUploader* owner);
    bool MoveNext();
    vantor::Object* GetCurrent() { return current.Get(); }
    void Dispose() { state = -1; }
    void Reset();
};
} // namespace game
