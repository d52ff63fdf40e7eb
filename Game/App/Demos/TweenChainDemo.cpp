/*
 * Starts chains of tweens on the object's own transform from four buttons. Each chain method makes
 * its first tween through TweenManager, hangs the later links on it in playing order and answers
 * that first tween, which OnGUI drops. A setting made in the middle of a chain belongs to the link
 * added just before it, so the place of a call matters as much as its arguments. A completion
 * delegate leads from the end of one chain back into OnChainDone.
 */
#include "Game/App/Demos/TweenChainDemo.h"

#include "Game/App/Demos/DemoButtons.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
void TweenChainDemo_OnChainDone(TweenChainDemo* self, ke::Object* target, const Method*)
{
    Ref<TweenChainDemo>(self)->OnChainDone(target);
}
} // namespace

void TweenChainDemo::Start()
{
    // The result is dropped; the call is made so that the manager has been asked for before the
    // first chain needs it.
    TweenManager::GetInstance();
}

Tween* TweenChainDemo::ChainMoves(bool withDelay)
{
    // One delay serves the first move and the four links alike: a delayed run takes 5 x (0.3 +
    // 0.4) = 3.5 s, a plain one 5 x 0.4 = 2 s.
    const float delay = withDelay ? kLinkDelay : 0.0f;
    Tween* first =
        TweenManager::MoveTo(GetTransform(), nullptr, false, kLinkSeconds, 10.0f, 10.0f, 10.0f, delay);
    Ref<Tween>(first)
        ->Then(kLinkSeconds, ke::Vector3{0.0f, 0.0f, 0.0f}, delay)
        ->Then(kLinkSeconds, ke::Vector3{0.0f, -5.0f, -10.0f}, delay)
        ->Then(kLinkSeconds, ke::Vector3{-3.0f, 5.0f, 20.0f}, delay)
        ->Then(kLinkSeconds, ke::Vector3{0.0f, 0.0f, 0.0f}, delay);
    return first;
}

Tween* TweenChainDemo::ChainMovesAndRotations()
{
    Tween* first = TweenManager::MoveTo(GetTransform(), nullptr, false, kLinkSeconds, 5.0f, 0.0f, 0.0f, 0.0f);
    // SetOnComplete acts on the link just added, here the closing move to the origin, and not on
    // first. Placed any earlier it would log before the chain has ended.
    Ref<Tween>(first)
        ->ThenKind(TweenKind::Rotation, nullptr, false, kLinkSeconds, ke::Vector3{0.0f, 90.0f, 0.0f}, 0.0f)
        ->ThenKind(TweenKind::Position, nullptr, false, kLinkSeconds, ke::Vector3{5.0f, 0.0f, 5.0f}, 0.0f)
        ->ThenKind(TweenKind::Rotation, nullptr, false, kLinkSeconds, ke::Vector3{0.0f, 180.0f, 0.0f}, 0.0f)
        ->ThenKind(TweenKind::Position, nullptr, false, kLinkSeconds, ke::Vector3{0.0f, 0.0f, 0.0f}, 0.0f)
        ->SetOnComplete(TweenCompleteCallback::New(this, vantor::MethodOf<&TweenChainDemo_OnChainDone>()));
    return first;
}

Tween* TweenChainDemo::ChainMixed()
{
    Tween* first = TweenManager::MoveTo(GetTransform(), nullptr, false, kLinkSeconds, 0.0f, 5.0f, 0.0f, 0.0f);
    // SetLoop applies to the move back to the origin that precedes it, so inserting a link between
    // the two would loop the new link instead. The closing colour link names its property and has
    // its own length and delay; the ThenColor links take only a length and a colour.
    Ref<Tween>(first)
        ->ThenKind(TweenKind::Rotation, nullptr, false, kLinkSeconds, ke::Vector3{90.0f, 0.0f, 0.0f}, 0.0f)
        ->ThenColor(kLinkSeconds, ke::Color::Red())
        ->ThenKind(TweenKind::LocalScale, nullptr, false, kLinkSeconds, ke::Vector3{2.0f, 2.0f, 2.0f}, 0.0f)
        ->ThenKind(TweenKind::Position, nullptr, false, kLinkSeconds, ke::Vector3{0.0f, 0.0f, 0.0f}, 0.0f)
        ->SetLoop(TweenLoopMode::PingPong, 1)
        ->ThenColor(kLinkSeconds, ke::Color::Blue())
        ->ThenKind(TweenKind::LocalScale, nullptr, false, kLinkSeconds, ke::Vector3{1.0f, 1.0f, 1.0f}, 0.0f)
        ->ThenColorProperty(vantor::StringNew(texts::kMainColorProperty), nullptr, false, 1.3f,
                            ke::Color::Grey(), 0.2f);
    return first;
}

void TweenChainDemo::OnChainDone(ke::Object*)
{
    ke::Debug::Log(vantor::StringNew(texts::kTweenChainDoneLog));
}

void TweenChainDemo::OnGUI()
{
    // Comes before the buttons so that all four get the larger size.
    DemoButtons::DrawAtTwiceTheSize();
    if (DemoButtons::Button(0, texts::kTweenChainCaptions[0]))
        ChainMoves(false);
    if (DemoButtons::Button(1, texts::kTweenChainCaptions[1]))
        ChainMoves(true);
    if (DemoButtons::Button(2, texts::kTweenChainCaptions[2]))
        ChainMovesAndRotations();
    if (DemoButtons::Button(3, texts::kTweenChainCaptions[3]))
        ChainMixed();
}

namespace
{
void TweenChainDemo_ctor(TweenChainDemo* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void TweenChainDemo_Start(TweenChainDemo* self, const Method*)
{
    Ref<TweenChainDemo>(self)->Start();
}
void TweenChainDemo_OnGUI(TweenChainDemo* self, const Method*)
{
    Ref<TweenChainDemo>(self)->OnGUI();
}
} // namespace

VANTOR_CLASS_BEGIN(TweenChainDemo, "", "TweenChainDemo", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &TweenChainDemo_ctor)
VANTOR_METHOD("Start", &TweenChainDemo_Start)
VANTOR_METHOD("OnGUI", &TweenChainDemo_OnGUI)
VANTOR_METHOD("OnChainDone", &TweenChainDemo_OnChainDone)
VANTOR_CLASS_END()
} // namespace game
