#include "Game/Race/Track/Screenshots.h"

#include <string>

#include "Game/GameTexts.h"
#include "Game/Race/Cameras/CameraThunks.h"
#include "Game/Race/TextJoin.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Application/WWW.h"
#include "Managed/KavraEngine/Application/WebForm.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Platform/Vantor/CoreLibrary/IO.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ArrayOf;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;
using Bytes = ArrayOf<uint8_t>;

namespace
{
// A texture of the size and format with the rectangle (0, 0, w, h) of the active target read into it,
// encoded as PNG; the texture is destroyed.
Bytes* ReadTargetPng(ke::Texture2D* into, int32_t w, int32_t h)
{
    Ref<ke::Texture2D> texture(into);
    texture->ReadPixels(ke::Rect{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
    texture->Apply();
    Ref<Bytes> png(static_cast<Bytes*>(texture->EncodeToPNG()));
    ke::Object::Destroy(texture.Get());
    return png.Get();
}

ke::Texture2D* NewTexture(int32_t w, int32_t h, ke::TextureFormat format)
{
    Ref<ke::Texture2D> texture = vantor::New<ke::Texture2D>();
    texture->Construct(w, h, format, false);
    return texture.Get();
}

Bytes* ReadScreen(ke::TextureFormat format)
{
    const int32_t w = ke::Screen::get_width();
    const int32_t h = ke::Screen::get_height();
    return ReadTargetPng(NewTexture(w, h, format), w, h);
}

ManagedString* BoolText(bool value)
{
    return vantor::StringNew(value ? "true" : "false");
}

[[noreturn]] void RaiseResetNotSupported()
{
    vantor::RaiseByClass(vantor::ClassOf<vantor::NotSupportedException>(), "Specified method is not supported.");
}
} // namespace

void ScreenshotCapture::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    folder = vantor::StringNew("");
    fileName = vantor::StringNew(texts::kScreenshotFileName);
    width = 256;
    height = 256;
}

void ScreenshotCapture::Start()
{
    Ref<ke::RenderTexture> texture = vantor::New<ke::RenderTexture>();
    texture->Construct(width, height, 2);
    texture->set_filterMode(ke::FilterMode::Trilinear);
    texture->set_wrapMode(ke::TextureWrapMode::Clamp);
    renderTexture = texture;
}

void ScreenshotCapture::TakeScreenshot()
{
    StartCoroutine(ScreenshotRoutine::New(this, static_cast<bool>(camera)));
}

ManagedString* ScreenshotCapture::FilePath()
{
    return JoinTexts({ke::Application::get_dataPath(), vantor::StringNew(texts::kScreenshotSeparator), folder.Get(),
                      fileName.Get(), vantor::StringNew(texts::kScreenshotExtension)});
}

Bytes* ScreenshotCapture::ReadScreenPng()
{
    return ReadScreen(ke::TextureFormat::ARGB32);
}

Bytes* ScreenshotCapture::RenderCameraPng()
{
    // A missing render texture (no Start) or a destroyed camera raises here, before anything is made or
    // made active: a failed capture never leaves its render texture active for later reads of the screen.
    if (!renderTexture || !camera)
        vantor::RaiseNullReferenceException("Object reference not set to an instance of an object.");
    captureTexture = NewTexture(width, height, ke::TextureFormat::ARGB32);
    Ref<ke::Texture2D> capture = captureTexture;
    capture->set_filterMode(ke::FilterMode::Trilinear);
    capture->set_wrapMode(ke::TextureWrapMode::Clamp);
    Ref<ke::RenderTexture> target = renderTexture;
    Ref<ke::Camera> lens = camera;
    ke::RenderTexture::set_active(target.Get());
    lens->set_targetTexture(target.Get());
    lens->Render();
    Ref<Bytes> png = ReadTargetPng(capture.Get(), target->get_width(), target->get_height());
    ke::RenderTexture::set_active(nullptr);
    lens->set_targetTexture(nullptr);
    return png.Get();
}

void ScreenshotCapture::Save(Bytes* png)
{
    // The bytes are checked before the file is opened: a failed encode leaves no empty file behind.
    Ref<Bytes> bytes(png);
    const int32_t count = bytes->Count();
    Ref<vantor::FileStream> file =
        vantor::FileStream::Open(FilePath(), vantor::FileMode::Create, vantor::FileAccess::Write);
    file->Write(bytes.Get(), 0, count);
    file->Close();
    ke::Debug::Log(JoinTexts({vantor::StringNew(texts::kScreenshotSavedLogPrefix), fileName.Get(),
                                    vantor::StringNew(texts::kScreenshotSavedLogSuffix)}));
    if (onSaved)
        vantor::DelegateInvoke<void>(onSaved.Get());
}

ScreenshotRoutine* ScreenshotRoutine::New(ScreenshotCapture* owner, bool fromCamera)
{
    Ref<ScreenshotRoutine> routine = vantor::New<ScreenshotRoutine>();
    routine->owner = owner;
    routine->fromCamera = fromCamera;
    return routine.Get();
}

bool ScreenshotRoutine::MoveNext()
{
    const int32_t step = state;
    state = -1;
    if (step == 0)
    {
        current = ke::WaitForEndOfFrame::New();
        state = 1;
        return true;
    }
    if (step != 1)
        return false;
    Ref<ScreenshotCapture> capture = owner;
    Ref<Bytes> png = fromCamera ? capture->RenderCameraPng() : capture->ReadScreenPng();
    capture->Save(png.Get());
    return false;
}

void ScreenshotRoutine::Reset()
{
    RaiseResetNotSupported();
}

void ScreenshotUploader::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    label = vantor::StringNew(texts::kScreenshotFileName);
    firstNumber = 460;
    secondNumber = 100;
    endpoint = vantor::StringNew("");
}

bool ScreenshotUploader::IsUsableEndpoint(ManagedString* address)
{
    if (address == nullptr)
        return false;
    std::string text(vantor::StringUtf8Length(address) + 1, '\0');
    vantor::StringToUtf8(address, text.data(), text.size());
    text.pop_back();
    if (text.rfind("https://", 0) == 0)
        return text.size() > 8;
    for (const char* local : {"http://127.0.0.1", "http://localhost"})
    {
        const std::string prefix(local);
        if (text.rfind(prefix, 0) == 0 &&
            (text.size() == prefix.size() || text[prefix.size()] == ':' || text[prefix.size()] == '/'))
            return true;
    }
    return false;
}

void ScreenshotUploader::Update()
{
    if (!ke::Input::GetKeyDown(vantor::StringNew(texts::kScreenshotUploadKey)))
        return;
    if (!IsUsableEndpoint(endpoint.Get()))
    {
        if (!endpointRefusalLogged)
        {
            const bool empty = !endpoint || endpoint->length == 0;
            ke::Debug::Log(empty ? static_cast<vantor::Object*>(vantor::StringNew(texts::kScreenshotNoEndpointLog))
                                       : JoinTexts({vantor::StringNew(texts::kScreenshotRefusedEndpointLog),
                                                    endpoint.Get()}));
            endpointRefusalLogged = true;
        }
        return;
    }
    StartCoroutine(ScreenshotUploadRoutine::New(this));
}

ke::WebForm* ScreenshotUploader::MakeForm(Bytes* png)
{
    const auto& names = texts::kScreenshotUploadFields;
    Ref<ke::WebForm> form = ke::WebForm::New();
    form->AddTextField(vantor::StringNew(names[0]),
                       vantor::StringNew(std::to_string(ke::Time::get_frameCount()).c_str()));
    form->AddTextField(vantor::StringNew(names[1]), vantor::StringNew(texts::kScreenshotUploadGame));
    form->AddTextField(vantor::StringNew(names[2]), label.Get());
    form->AddIntField(vantor::StringNew(names[3]), firstNumber);
    form->AddTextField(vantor::StringNew(names[4]), BoolText(firstFlag));
    form->AddIntField(vantor::StringNew(names[5]), secondNumber);
    form->AddTextField(vantor::StringNew(names[6]), BoolText(secondFlag));
    form->AddBinaryData(vantor::StringNew(names[7]), png);
    return form.Get();
}

ScreenshotUploadRoutine* ScreenshotUploadRoutine::New(ScreenshotUploader* owner)
{
    Ref<ScreenshotUploadRoutine> routine = vantor::New<ScreenshotUploadRoutine>();
    routine->owner = owner;
    return routine.Get();
}

bool ScreenshotUploadRoutine::MoveNext()
{
    const int32_t step = state;
    state = -1;
    Ref<ScreenshotUploader> uploader = owner;
    switch (step)
    {
    case 0:
        current = ke::WaitForEndOfFrame::New();
        state = 1;
        return true;
    case 1:
    {
        Ref<Bytes> png = ReadScreen(ke::TextureFormat::RGB24);
        Ref<ke::WebForm> form = uploader->MakeForm(png.Get());
        request = ke::WWW::New(uploader->endpoint.Get(), form.Get());
        current = request;
        state = 2;
        return true;
    }
    case 2:
    {
        // The request's connection is released once its answer is printed.
        Ref<ke::WWW> reply = request;
        request = nullptr;
        Ref<ManagedString> error = reply->get_error();
        if (error)
        {
            ke::ScriptBehaviour::Print(error.Get());
            reply->Dispose();
            return false;
        }
        ke::ScriptBehaviour::Print(reply->GetText());
        reply->Dispose();
        ke::ScriptBehaviour::Print(vantor::StringNew(texts::kScreenshotUploadDone));
        return false;
    }
    default:
        return false;
    }
}

void ScreenshotUploadRoutine::Reset()
{
    RaiseResetNotSupported();
}

namespace
{
void ScreenshotCapture_TakeScreenshot(ScreenshotCapture* self, const Method*)
{
    Ref<ScreenshotCapture>(self)->TakeScreenshot();
}
void ScreenshotCapture_SetCallback(ScreenshotCapture* self, vantor::Action* callback, const Method*)
{
    Ref<ScreenshotCapture>(self)->SetCallback(callback);
}
template <class R> bool Routine_MoveNext(R* self, const Method*)
{
    return Ref<R>(self)->MoveNext();
}
template <class R> Ref<vantor::Object> Routine_get_Current(R* self, const Method*)
{
    return Ref<R>(self)->GetCurrent();
}
template <class R> void Routine_Dispose(R* self, const Method*)
{
    Ref<R>(self)->Dispose();
}
template <class R> void Routine_Reset(R* self, const Method*)
{
    Ref<R>(self)->Reset();
}
} // namespace

VANTOR_CLASS_BEGIN(ScreenshotCapture, "", "ScreenshotCapture", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(folder, vantor::kFieldPublic)
VANTOR_FIELD(fileName, vantor::kFieldPublic)
VANTOR_FIELD(camera, vantor::kFieldPublic)
VANTOR_FIELD(width, vantor::kFieldPublic)
VANTOR_FIELD(height, vantor::kFieldPublic)
VANTOR_FIELD(captureTexture, vantor::kFieldPrivate)
VANTOR_FIELD(onSaved, vantor::kFieldPrivate)
VANTOR_FIELD(renderTexture, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::Construct<ScreenshotCapture>)
VANTOR_METHOD("Start", &camerathunks::Start<ScreenshotCapture>)
VANTOR_METHOD("TakeScreenshot", &ScreenshotCapture_TakeScreenshot)
VANTOR_METHOD("SetCallback", &ScreenshotCapture_SetCallback)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ScreenshotRoutine, "", "ScreenshotCapture/ScreenshotRoutine", vantor::Object, vantor::kTypeSealed)
VANTOR_INTERFACE(vantor::IEnumerator)
VANTOR_INTERFACE(vantor::IDisposable)
VANTOR_FIELD(owner, vantor::kFieldPrivate)
VANTOR_FIELD(current, vantor::kFieldPrivate)
VANTOR_FIELD(state, vantor::kFieldPrivate)
VANTOR_FIELD(fromCamera, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("MoveNext", &Routine_MoveNext<ScreenshotRoutine>)
VANTOR_VIRTUAL_METHOD("get_Current", &Routine_get_Current<ScreenshotRoutine>)
VANTOR_VIRTUAL_METHOD("Dispose", &Routine_Dispose<ScreenshotRoutine>)
VANTOR_VIRTUAL_METHOD("Reset", &Routine_Reset<ScreenshotRoutine>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ScreenshotUploader, "", "ScreenshotUploader", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(label, vantor::kFieldPublic)
VANTOR_FIELD(firstNumber, vantor::kFieldPublic)
VANTOR_FIELD(firstFlag, vantor::kFieldPublic)
VANTOR_FIELD(secondNumber, vantor::kFieldPublic)
VANTOR_FIELD(secondFlag, vantor::kFieldPublic)
VANTOR_FIELD(endpoint, vantor::kFieldPublic)
VANTOR_FIELD(endpointRefusalLogged, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::Construct<ScreenshotUploader>)
VANTOR_METHOD("Update", &camerathunks::Update<ScreenshotUploader>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ScreenshotUploadRoutine, "", "ScreenshotUploader/ScreenshotUploadRoutine", vantor::Object,
                   vantor::kTypeSealed)
VANTOR_INTERFACE(vantor::IEnumerator)
VANTOR_INTERFACE(vantor::IDisposable)
VANTOR_FIELD(owner, vantor::kFieldPrivate)
VANTOR_FIELD(current, vantor::kFieldPrivate)
VANTOR_FIELD(state, vantor::kFieldPrivate)
VANTOR_FIELD(request, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("MoveNext", &Routine_MoveNext<ScreenshotUploadRoutine>)
VANTOR_VIRTUAL_METHOD("get_Current", &Routine_get_Current<ScreenshotUploadRoutine>)
VANTOR_VIRTUAL_METHOD("Dispose", &Routine_Dispose<ScreenshotUploadRoutine>)
VANTOR_VIRTUAL_METHOD("Reset", &Routine_Reset<ScreenshotUploadRoutine>)
VANTOR_CLASS_END()
} // namespace game
