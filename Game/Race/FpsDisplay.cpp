/*
 * Turns the engine's frame counter and real-time clock into a number on a label. Start hands the
 * engine an FpsMeasureIterator, whose MoveNext closes one measurement, opens the next and yields a
 * wait. The iterator keeps the start values of the running measurement, while the result and the
 * label belong to the FpsDisplay it points back to.
 */
#include "Game/Race/FpsDisplay.h"

#include <string>

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

void FpsDisplay::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // Half a second between readings unless the field is given another value; MoveNext reads it
    // anew at each step, so a change takes effect from the next wait.
    interval = 0.5f;
}

void FpsDisplay::Start()
{
    StartCoroutine(FpsMeasureIterator::New(this));
}

FpsMeasureIterator* FpsMeasureIterator::New(FpsDisplay* owner)
{
    Ref<FpsMeasureIterator> iterator = vantor::New<FpsMeasureIterator>();
    // The owner is the one field written here; the first MoveNext counts on a fresh object's state
    // being 0.
    iterator->owner = owner;
    return iterator.Get();
}

bool FpsMeasureIterator::MoveNext()
{
    Ref<FpsDisplay> display = owner;
    // The first step has no start values to measure from, so it skips the reading and leaves the
    // label as it was.
    if (state != 0)
    {
        const int32_t frames = ke::Time::get_frameCount() - startFrame;
        const float seconds = ke::Time::get_realtimeSinceStartup() - startTime;
        // Dividing by the measured time keeps the rate right when a wait overruns. 125 frames in 2
        // s give 62.5, shown as 62; 127 frames give 63.5, shown as 64.
        display->SetFps(ke::Mathf::RoundHalfEvenToInt(static_cast<float>(frames) / seconds));
        const std::string text = std::to_string(display->GetFps()) + texts::kFpsSuffix;
        Ref<uikit::UILabel>(display->label)->SetText(vantor::StringNew(text.c_str()));
    }
    state = 1;
    // Both start values are taken after the label update, so the next reading begins here.
    startFrame = ke::Time::get_frameCount();
    startTime = ke::Time::get_realtimeSinceStartup();
    // The wait runs on scaled game time but the clock above does not: at time scale 0.5, an
    // interval of 0.5 lasts about one real second.
    current = ke::WaitForSeconds::New(display->interval);
    // No step returns false, so the loop does not end by itself.
    return true;
}

void FpsMeasureIterator::Reset()
{
    vantor::RaiseByClass(vantor::ClassOf<vantor::NotSupportedException>(),
                         "Specified method is not supported.");
}

namespace
{
void FpsDisplay_ctor(FpsDisplay* self, const Method*)
{
    Ref<FpsDisplay>(self)->Construct();
}
void FpsDisplay_Start(FpsDisplay* self, const Method*)
{
    Ref<FpsDisplay>(self)->Start();
}
int32_t FpsDisplay_get_fps(FpsDisplay* self, const Method*)
{
    return Ref<FpsDisplay>(self)->GetFps();
}
void FpsDisplay_set_fps(FpsDisplay* self, int32_t value, const Method*)
{
    Ref<FpsDisplay>(self)->SetFps(value);
}
bool Iterator_MoveNext(FpsMeasureIterator* self, const Method*)
{
    return Ref<FpsMeasureIterator>(self)->MoveNext();
}
Ref<vantor::Object> Iterator_get_Current(FpsMeasureIterator* self, const Method*)
{
    return Ref<FpsMeasureIterator>(self)->GetCurrent();
}
void Iterator_Reset(FpsMeasureIterator* self, const Method*)
{
    Ref<FpsMeasureIterator>(self)->Reset();
}
} // namespace

VANTOR_CLASS_BEGIN(FpsDisplay, "", "FpsDisplay", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(interval, vantor::kFieldPublic)
VANTOR_FIELD(label, vantor::kFieldPublic)
VANTOR_FIELD(fps, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &FpsDisplay_ctor)
VANTOR_METHOD("Start", &FpsDisplay_Start)
VANTOR_METHOD("get_fps", &FpsDisplay_get_fps)
VANTOR_METHOD("set_fps", &FpsDisplay_set_fps)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(FpsMeasureIterator, "", "FpsDisplay/FpsMeasureIterator", vantor::Object,
                   vantor::kTypeSealed)
VANTOR_INTERFACE(vantor::IEnumerator)
VANTOR_FIELD(owner, vantor::kFieldPrivate)
VANTOR_FIELD(current, vantor::kFieldPrivate)
VANTOR_FIELD(state, vantor::kFieldPrivate)
VANTOR_FIELD(startFrame, vantor::kFieldPrivate)
VANTOR_FIELD(startTime, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("MoveNext", &Iterator_MoveNext)
VANTOR_VIRTUAL_METHOD("get_Current", &Iterator_get_Current)
VANTOR_VIRTUAL_METHOD("Reset", &Iterator_Reset)
VANTOR_CLASS_END()
} // namespace game
