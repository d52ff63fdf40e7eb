/*
 * Starts tweens at set times from a coroutine and runs an action once the last one has finished.
 * Add fills the entry list; the coroutine from Play sorts it on its first step, then on each step
 * adds the frame time and takes due entries off the back. Starting a tween raises pending, and its
 * completion callback lowers it again. The sort is not repeated, so entries belong in the list
 * before the first step.
 */
#include "Game/App/Tween/TweenSequence.h"

#include "Managed/KavraEngine/Application/Time.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

using EntryList = vantor::List<Ref<TweenSequenceEntry>>;

namespace
{
void TweenSequence_OnTweenComplete(TweenSequence* self, ke::Object* target, const Method*)
{
    Ref<TweenSequence>(self)->OnTweenComplete(target);
}

// Stable: entries of equal time keep the order they were added in.
void SortLatestFirst(EntryList* list)
{
    // Insertion sort that swaps neighbours while the front one has the smaller time: 0, 2, 1
    // becomes 2, 0, 1 and then 2, 1, 0. Latest first lets the coroutine remove from the end, where
    // no other entry has to move.
    Ref<EntryList> entries(list);
    for (int32_t i = 1; i < entries->Count(); ++i)
        for (int32_t j = i; j > 0; --j)
        {
            Ref<TweenSequenceEntry> before = entries->At(j - 1);
            Ref<TweenSequenceEntry> after = entries->At(j);
            // Equal times stop the walk too; swapping them would lose the stable order.
            if (before->CompareTo(after.Get()) <= 0)
                break;
            EntryList::set_Item(entries.Get(), j - 1, after, nullptr);
            EntryList::set_Item(entries.Get(), j, before, nullptr);
        }
}

vantor::ManagedCoroutine TweenSequence_Play(TweenSequence* self, const Method*)
{
    Ref<TweenSequence> sequence(self);
    SortLatestFirst(sequence->entries.Get());
    float elapsed = 0.0f;
    for (;;)
    {
        // The first step already adds a frame: at 0.02 s per frame, an entry at 0.05 starts in the
        // third step, at 0.06.
        elapsed += ke::Time::get_deltaTime();
        Ref<EntryList> entries = sequence->entries;
        // Only the last entry is tested, which relies on it being the earliest. After one 0.5 s
        // frame, entries at 0.2 and 0.4 both start here, 0.2 first; of two equal times, the one
        // added later starts first.
        while (entries->Count() > 0 && entries->At(entries->Count() - 1)->startTime <= elapsed)
        {
            Ref<TweenSequenceEntry> entry = entries->At(entries->Count() - 1);
            EntryList::RemoveAt(entries.Get(), entries->Count() - 1, nullptr);
            Ref<Tween> tween = Ref<TweenFactory>(entry->factory)->Invoke();
            tween->SetOnComplete(TweenCompleteCallback::New(
                sequence.Get(), vantor::MethodOf<&TweenSequence_OnTweenComplete>()));
            // Keeps the id, not the tween: a finished tween returns to the pool and can be handed
            // out again for another animation.
            sequence->currentId = tween->GetId();
            ++sequence->pending;
        }
        co_yield static_cast<vantor::Object*>(nullptr);
    }
}
} // namespace

TweenFactory* TweenFactory::New(vantor::Object* target, const Method* method)
{
    return vantor::DelegateNew<TweenFactory>(target, method);
}

Tween* TweenFactory::Invoke()
{
    return vantor::DelegateInvoke<Tween*>(this);
}

int32_t TweenSequenceEntry::CompareTo(vantor::Object* other)
{
    Ref<TweenSequenceEntry> entry(vantor::Cast<TweenSequenceEntry>(other));
    if (startTime < entry->startTime)
        return 1;
    if (startTime > entry->startTime)
        return -1;
    return 0;
}

TweenSequence* TweenSequence::New()
{
    Ref<TweenSequence> sequence(vantor::New<TweenSequence>());
    sequence->entries = EntryList::New();
    return sequence.Get();
}

TweenSequence* TweenSequence::Add(float startTime, TweenFactory* factory)
{
    Ref<TweenSequenceEntry> entry(vantor::New<TweenSequenceEntry>());
    entry->startTime = startTime;
    entry->factory = factory;
    entries->Add(entry);
    return this;
}

TweenSequence* TweenSequence::SetOnComplete(vantor::Action* action)
{
    onComplete = action;
    return this;
}

vantor::Object* TweenSequence::Play()
{
    return TweenSequence_Play(this, nullptr).enumerator;
}

void TweenSequence::OnTweenComplete(ke::Object*)
{
    --pending;
    // An empty pending count is not enough. With a one-second tween at 0 and another entry at 3,
    // pending drops to 0 after about a second while an entry still waits. A tween of duration 0 or
    // less never finishes, so it holds the action back for good.
    if (pending == 0 && entries->Count() == 0 && onComplete.Get() != nullptr)
        vantor::DelegateInvoke<void>(onComplete.Get());
}

void TweenSequence::Stop(bool complete)
{
    // The coroutine reads this same list on each step, so once cleared it finds nothing more to
    // start. Cancelling makes no completion callback, so a tween still active here stays counted
    // in pending.
    EntryList::Clear(entries.Get(), nullptr);
    TweenManager::Cancel(currentId, complete);
}

namespace
{
// These functions adapt the members to the class tables below: the instance comes first and the
// method record, unused here, comes last.
void TweenFactory_ctor(TweenFactory* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<TweenFactory>(self).ptr, target, static_cast<const Method*>(method));
}
Tween* TweenFactory_Invoke(TweenFactory* self, const Method*)
{
    return Ref<TweenFactory>(self)->Invoke();
}
int32_t TweenSequenceEntry_CompareTo(TweenSequenceEntry* self, vantor::Object* other, const Method*)
{
    return Ref<TweenSequenceEntry>(self)->CompareTo(other);
}
void TweenSequence_ctor(TweenSequence* self, const Method*)
{
    Ref<TweenSequence>(self)->entries = EntryList::New();
}
TweenSequence* TweenSequence_Add(TweenSequence* self, float startTime, TweenFactory* factory, const Method*)
{
    return Ref<TweenSequence>(self)->Add(startTime, factory);
}
TweenSequence* TweenSequence_SetOnComplete(TweenSequence* self, vantor::Action* action, const Method*)
{
    return Ref<TweenSequence>(self)->SetOnComplete(action);
}
void TweenSequence_Stop(TweenSequence* self, bool complete, const Method*)
{
    Ref<TweenSequence>(self)->Stop(complete);
}
} // namespace

using vantor::kFieldPrivate;
using vantor::kTypePublic;

VANTOR_CLASS_BEGIN(TweenFactory, "", "TweenFactory", vantor::MulticastDelegate,
                   kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &TweenFactory_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &TweenFactory_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TweenSequenceEntry, "", "TweenSequenceEntry", vantor::Object, kTypePublic)
VANTOR_FIELD(startTime, vantor::kFieldPublic)
VANTOR_FIELD(factory, vantor::kFieldPublic)
VANTOR_VIRTUAL_METHOD("CompareTo", &TweenSequenceEntry_CompareTo)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TweenSequence, "", "TweenSequence", vantor::Object, kTypePublic)
VANTOR_FIELD(entries, kFieldPrivate)
VANTOR_FIELD(onComplete, kFieldPrivate)
VANTOR_FIELD(currentId, kFieldPrivate)
VANTOR_FIELD(pending, kFieldPrivate)
VANTOR_METHOD(".ctor", &TweenSequence_ctor)
VANTOR_METHOD("Add", &TweenSequence_Add)
VANTOR_METHOD("SetOnComplete", &TweenSequence_SetOnComplete)
VANTOR_METHOD("Play", &TweenSequence_Play)
VANTOR_METHOD("OnTweenComplete", &TweenSequence_OnTweenComplete)
VANTOR_METHOD("Stop", &TweenSequence_Stop)
VANTOR_CLASS_END()
} // namespace game
