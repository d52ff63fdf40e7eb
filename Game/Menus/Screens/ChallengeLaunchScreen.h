#pragma once

// The challenge launch screen: its Start button reads the challenge file from the documents store and
// starts a free-drive race (mode 5) on the track named in the file's first record; its information button
// opens a popup that only closes. A challenge file is outside input: a first record of fewer than two
// fields or a track id that no track has logs one error line and starts nothing. The header's side button
// goes back one scene. A scene behaviour; main thread only.

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct ChallengeLaunchScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ChallengeLaunchScreen);

    vantor::Ref<MenuHeader> header;
    vantor::Ref<SceneNavigator> navigator;

    // The information popup's retry and cancel actions: both only close it; made on first use.
    static vantor::Ref<vantor::Action> s_InfoRetry;
    static vantor::Ref<vantor::Action> s_InfoCancel;

    void Start();
    // Bound by name to the scene's Start button.
    void LaunchFromFile();
    // Bound by name to the scene's information button.
    void ShowInfo();
    // The challenge text: true when the race was started.
    bool StartChallenge(vantor::ManagedString* text);
    // The track a challenge text names: records split at "~", the first record's fields at "|", field 1
    // the track id, matched ordinally against the six tracks. Null with one error line when the first
    // record has fewer than two fields or no track has that id. Reads nothing but the text.
    static TrackDefinition* ChallengeTrack(vantor::ManagedString* text);
    void GoBack(kavraengine::GameObject* clicked);
};
} // namespace game
