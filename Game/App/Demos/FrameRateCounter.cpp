/*
 * Turns per-frame timings into an averaged rate and writes it to a text element. Start arms a
 * countdown, and each Update adds one sample to a running sum and count. Once the countdown has
 * run out, the mean is shown and coloured.
 */
#include "Game/App/Demos/FrameRateCounter.h"

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/GUI/GUIElement.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

void FrameRateCounter::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    updateInterval = 0.5f;
}

void FrameRateCounter::Awake()
{
    ke::Application::set_targetFrameRate(kTargetFrameRate);
    set_useGUILayout(false);
}

void FrameRateCounter::Start()
{
    if (!ke::Object::Exists(get_guiText()))
    {
        ke::Debug::Log(vantor::StringNew(texts::kFrameRateCounterNeedsTextLog));
        // Update uses the text element without checking it, so a counter that has none must not go
        // on to run.
        set_enabled(false);
        return;
    }
    timeLeft = updateInterval;
}

void FrameRateCounter::Update()
{
    const float deltaTime = ke::Time::get_deltaTime();
    timeLeft -= deltaTime;
    // Dividing the time scale by the frame time gives one rate sample: a scale of 0.5 with a frame
    // time of 1/120 s counts as 60.
    accumulated += ke::Time::get_timeScale() / deltaTime;
    ++frames;
    // Written as a negated comparison so that a NaN countdown also returns here.
    if (!(timeLeft <= 0.0f))
        return;
    // This is the mean of the per-frame rates, not frames over elapsed time: frames of 0.1 s and
    // 0.02 s give (10 + 50) / 2 = 30.
    const float rate = accumulated / static_cast<float>(frames);
    Ref<ke::GUIText> text(vantor::Cast<ke::GUIText>(get_guiText()));
    Ref<vantor::ArrayOf<Ref<vantor::Object>>> parts = vantor::ArrayOf<Ref<vantor::Object>>::New(1);
    (*parts)[0] = vantor::Box(rate);
    text->set_text(vantor::StringFormat(texts::kFrameRateFormat, parts.Get()));
    Ref<ke::Material> material(text->get_material());
    if (rate < kRedBelow)
        material->SetMainColor(ke::Color::Red());
    else if (rate < kYellowBelow)
    {
        material->SetMainColor(ke::Color::Yellow());
        return;
    }
    else
        material->SetMainColor(ke::Color::Green());
    timeLeft = updateInterval;
    accumulated = 0.0f;
    frames = 0;
}

namespace
{
void FrameRateCounter_ctor(FrameRateCounter* self, const Method*)
{
    self->Construct();
}
void FrameRateCounter_Awake(FrameRateCounter* self, const Method*)
{
    Ref<FrameRateCounter>(self)->Awake();
}
void FrameRateCounter_Start(FrameRateCounter* self, const Method*)
{
    Ref<FrameRateCounter>(self)->Start();
}
void FrameRateCounter_Update(FrameRateCounter* self, const Method*)
{
    Ref<FrameRateCounter>(self)->Update();
}
} // namespace

VANTOR_CLASS_BEGIN(FrameRateCounter, "", "FrameRateCounter", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(updateInterval, vantor::kFieldPublic)
VANTOR_FIELD(timeLeft, vantor::kFieldPrivate)
VANTOR_FIELD(accumulated, vantor::kFieldPrivate)
VANTOR_FIELD(frames, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &FrameRateCounter_ctor)
VANTOR_METHOD("Awake", &FrameRateCounter_Awake)
VANTOR_METHOD("Start", &FrameRateCounter_Start)
VANTOR_METHOD("Update", &FrameRateCounter_Update)
VANTOR_CLASS_END()
} // namespace game
