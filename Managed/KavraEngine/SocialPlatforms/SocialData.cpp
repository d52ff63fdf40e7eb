/*
 * Implements the social data objects (profiles, achievements, descriptions, scores, leaderboards)
 * and registers them with the managed runtime. Small entry functions take a raw self pointer and
 * forward to the members. The class tables at the end bind those functions to managed names, and
 * interface calls find their getters by the same names. Construction has two steps, allocation and
 * then a Construct member, so native New calls and managed constructors share one body. Properties
 * registered with virtual setters dispatch through the runtime, even during construction, while
 * the ToString methods read the fields directly. The objects share no mutable state; the
 * function-local statics just keep looked-up method records.
 */
#include "Managed/KavraEngine/SocialPlatforms/SocialData.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine::socialplatforms
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;
using vantor::StringBuilder;

namespace
{
// The separator of the profile, achievement and description texts.
constexpr const char* kSeparator = " - ";

// Finds a getter's record by its managed name. The string must match the name in the interface's
// class table at the end, letter for letter, so renaming one side alone breaks the look-up at run
// time and not at compile time.
const Method* InterfaceMethod(vantor::Class* klass, const char* name)
{
    return vantor::FindMethod(klass, name, 0);
}

// Capitalised as .NET prints its booleans, so the texts built here read like managed ones. C++
// stream output would give 1 or true instead.
const char* BoolText(bool value)
{
    return value ? "True" : "False";
}

// Maps a state to its name for ToString. Null is a valid answer and means "no name"; AppendName
// then prints the number, so callers must not use the result as a string unchecked.
const char* UserStateText(UserState state)
{
    switch (state)
    {
    case UserState::Online: return "Online";
    case UserState::OnlineAndAway: return "OnlineAndAway";
    case UserState::OnlineAndBusy: return "OnlineAndBusy";
    case UserState::Offline: return "Offline";
    case UserState::Playing: return "Playing";
    }
    // Reached when the value matches none of the cases. The switch has no default label, which
    // lets compilers that check enumeration switches warn when a new state is added without a
    // name.
    return nullptr;
}

// Follows the same contract as UserStateText: null for a value without a name, to be resolved by
// AppendName.
const char* UserScopeText(UserScope scope)
{
    switch (scope)
    {
    case UserScope::Global: return "Global";
    case UserScope::FriendsOnly: return "FriendsOnly";
    }
    return nullptr;
}

// Null again stands for an unnamed value. A new time scope needs a case here, or
// Leaderboard::ToString shows its number.
const char* TimeScopeText(TimeScope scope)
{
    switch (scope)
    {
    case TimeScope::Today: return "Today";
    case TimeScope::Week: return "Week";
    case TimeScope::AllTime: return "AllTime";
    }
    return nullptr;
}

// An enumeration value without a name prints as its number, as the class library does.
void AppendName(StringBuilder* text, const char* name, int32_t value)
{
    // Name and value must come from the same enumeration value. Online arrives with a name and
    // prints "Online"; a state of 99, if no case covers it, arrives with null and prints "99".
    if (name != nullptr)
        text->AppendUtf8(name);
    else
        text->AppendInt32(value);
}

// The builder is given finished text here, so the number format is decided by FormatDouble and not
// by the builder.
void AppendDouble(StringBuilder* text, double value)
{
    text->Append(vantor::FormatDouble(value, nullptr));
}

// Needed for score values, which are 64 bits wide: AppendInt32 would cut 5000000000 down to
// 705032704.
void AppendInt64(StringBuilder* text, int64_t value)
{
    text->Append(vantor::FormatInt64(value, nullptr));
}

// The value is widened to 64 bits without a sign, so the upper half of the range stays positive.
// 4000000000 prints as it is, where a cast for AppendInt32 would typically print -294967296.
void AppendUInt32(StringBuilder* text, uint32_t value)
{
    text->Append(vantor::FormatUInt64(value, nullptr));
}

// The virtual and interface entries.
ManagedString* UserProfile_ToString(UserProfile* self, const Method*)
{
    // The entries share one calling shape: self, then the managed arguments, then the method
    // record, which these bodies do not use. The trailing parameter must stay even so, because
    // callers going through a method record pass it.
    return Ref<UserProfile>(self)->ToString();
}
ManagedString* UserProfile_get_userName(UserProfile* self, const Method*)
{
    return Ref<UserProfile>(self)->get_userName();
}
ManagedString* UserProfile_get_id(UserProfile* self, const Method*)
{
    return Ref<UserProfile>(self)->get_id();
}
bool UserProfile_get_isFriend(UserProfile* self, const Method*)
{
    return Ref<UserProfile>(self)->get_isFriend();
}
UserState UserProfile_get_state(UserProfile* self, const Method*)
{
    return Ref<UserProfile>(self)->get_state();
}
Texture2D* UserProfile_get_image(UserProfile* self, const Method*)
{
    return Ref<UserProfile>(self)->get_image();
}
// Runs on an object that has already been allocated, so it fills fields and returns nothing.
// UserProfile::New does the same two steps for native callers.
void UserProfile_ctor(UserProfile* self, const Method*)
{
    Ref<UserProfile>(self)->ConstructDefault();
}
// Registered under the same managed name, ".ctor", as the form without arguments; the two differ
// by their parameters. The name comes before the id here, while ToString prints the id first.
void UserProfile_ctor5(UserProfile* self, ManagedString* name, ManagedString* id, bool friendFlag,
                       UserState state, Texture2D* image, const Method*)
{
    Ref<UserProfile>(self)->Construct(name, id, friendFlag, state, image);
}
void UserProfile_SetUserName(UserProfile* self, ManagedString* name, const Method*)
{
    Ref<UserProfile>(self)->SetUserName(name);
}
void UserProfile_SetUserID(UserProfile* self, ManagedString* id, const Method*)
{
    Ref<UserProfile>(self)->SetUserID(id);
}
void UserProfile_SetImage(UserProfile* self, Texture2D* image, const Method*)
{
    Ref<UserProfile>(self)->SetImage(image);
}

// Does not call UserProfile_ctor for the base part, because ConstructLocal sets up the inherited
// fields itself.
void LocalUser_ctor(LocalUser* self, const Method*)
{
    Ref<LocalUser>(self)->ConstructLocal();
}
void LocalUser_SetFriends(LocalUser* self, vantor::ArrayOf<Ref<UserProfile>>* friends, const Method*)
{
    Ref<LocalUser>(self)->SetFriends(friends);
}
void LocalUser_SetAuthenticated(LocalUser* self, bool value, const Method*)
{
    Ref<LocalUser>(self)->SetAuthenticated(value);
}
void LocalUser_SetUnderage(LocalUser* self, bool value, const Method*)
{
    Ref<LocalUser>(self)->SetUnderage(value);
}
// Fills the ILocalUser slot for LocalUser, so ILocalUser::get_authenticated on such an object
// arrives here unless a derived class overrides it.
bool LocalUser_get_authenticated(LocalUser* self, const Method*)
{
    return Ref<LocalUser>(self)->get_authenticated();
}

ManagedString* Achievement_ToString(Achievement* self, const Method*)
{
    return Ref<Achievement>(self)->ToString();
}
// Reads the field itself. Achievement::get_id dispatches through the runtime and ends in this
// function, so calling it here would recurse without end.
ManagedString* Achievement_get_id(Achievement* self, const Method*)
{
    return Ref<Achievement>(self)->m_ID.Get();
}
// Must write the field and not call set_id, for the same reason as the getter: the member leads
// back to this entry.
void Achievement_set_id(Achievement* self, ManagedString* value, const Method*)
{
    Ref<Achievement>(self)->m_ID = value;
}
double Achievement_get_percentCompleted(Achievement* self, const Method*)
{
    return Ref<Achievement>(self)->m_PercentCompleted;
}
// Stores the number as given, with no clamping, and leaves m_Completed alone. Setting 100 does not
// mark the achievement completed.
void Achievement_set_percentCompleted(Achievement* self, double value, const Method*)
{
    Ref<Achievement>(self)->m_PercentCompleted = value;
}
bool Achievement_get_completed(Achievement* self, const Method*)
{
    return Ref<Achievement>(self)->get_completed();
}
bool Achievement_get_hidden(Achievement* self, const Method*)
{
    return Ref<Achievement>(self)->get_hidden();
}
vantor::DateTime Achievement_get_lastReportedDate(Achievement* self, const Method*)
{
    return Ref<Achievement>(self)->get_lastReportedDate();
}
// The completed and hidden flags sit side by side and are both bool, so a swapped pair would
// compile without complaint.
void Achievement_ctor5(Achievement* self, ManagedString* id, double percent, bool completed, bool hidden,
                       vantor::DateTime date, const Method*)
{
    Ref<Achievement>(self)->Construct(id, percent, completed, hidden, date);
}
void Achievement_ctor2(Achievement* self, ManagedString* id, double percent, const Method*)
{
    Ref<Achievement>(self)->Construct(id, percent);
}
// Ends in the two-argument Construct, with the default id and 0 percent.
void Achievement_ctor(Achievement* self, const Method*)
{
    Ref<Achievement>(self)->Construct();
}

ManagedString* Description_ToString(AchievementDescription* self, const Method*)
{
    return Ref<AchievementDescription>(self)->ToString();
}
// Goes to the field for the same reason as Achievement_get_id: the member get_id would dispatch
// back here.
ManagedString* Description_get_id(AchievementDescription* self, const Method*)
{
    return Ref<AchievementDescription>(self)->m_ID.Get();
}
// The id is the one property of a description with a virtual setter; the title, texts, flag and
// points have getters alone in the class table.
void Description_set_id(AchievementDescription* self, ManagedString* value, const Method*)
{
    Ref<AchievementDescription>(self)->m_ID = value;
}
ManagedString* Description_get_title(AchievementDescription* self, const Method*)
{
    return Ref<AchievementDescription>(self)->get_title();
}
ManagedString* Description_get_achievedDescription(AchievementDescription* self, const Method*)
{
    return Ref<AchievementDescription>(self)->get_achievedDescription();
}
ManagedString* Description_get_unachievedDescription(AchievementDescription* self, const Method*)
{
    return Ref<AchievementDescription>(self)->get_unachievedDescription();
}
bool Description_get_hidden(AchievementDescription* self, const Method*)
{
    return Ref<AchievementDescription>(self)->get_hidden();
}
int32_t Description_get_points(AchievementDescription* self, const Method*)
{
    return Ref<AchievementDescription>(self)->get_points();
}
void Description_SetImage(AchievementDescription* self, Texture2D* image, const Method*)
{
    Ref<AchievementDescription>(self)->SetImage(image);
}
// The image stands between the title and the two texts. The achieved text comes before the
// unachieved one, and both are strings, so the compiler cannot catch an exchange.
void Description_ctor(AchievementDescription* self, ManagedString* id, ManagedString* title, Texture2D* image,
                      ManagedString* achieved, ManagedString* unachieved, bool hidden, int32_t points, const Method*)
{
    Ref<AchievementDescription>(self)->Construct(id, title, image, achieved, unachieved, hidden, points);
}

ManagedString* Score_ToString(Score* self, const Method*)
{
    return Ref<Score>(self)->ToString();
}
// Direct field access again keeps the virtual getter from calling itself.
ManagedString* Score_get_leaderboardID(Score* self, const Method*)
{
    return Ref<Score>(self)->m_LeaderboardID.Get();
}
void Score_set_leaderboardID(Score* self, ManagedString* value, const Method*)
{
    Ref<Score>(self)->m_LeaderboardID = value;
}
int64_t Score_get_value(Score* self, const Method*)
{
    return Ref<Score>(self)->m_Value;
}
// Changes the number alone. m_FormattedValue keeps its earlier text, so the two can differ after
// this call.
void Score_set_value(Score* self, int64_t value, const Method*)
{
    Ref<Score>(self)->m_Value = value;
}
// Takes everything a loaded score carries; the two-argument constructor below fills in the user,
// date, formatted text and rank itself.
void Score_ctor6(Score* self, ManagedString* board, int64_t value, ManagedString* userID, vantor::DateTime date,
                 ManagedString* formatted, int32_t rank, const Method*)
{
    Ref<Score>(self)->Construct(board, value, userID, date, formatted, rank);
}
void Score_ctor2(Score* self, ManagedString* board, int64_t value, const Method*)
{
    Ref<Score>(self)->Construct(board, value);
}

ManagedString* Leaderboard_ToString(Leaderboard* self, const Method*)
{
    return Ref<Leaderboard>(self)->ToString();
}
// The eight id, scope, range and time scope entries of Leaderboard all touch their fields
// directly, since the members of the same names dispatch to them.
ManagedString* Leaderboard_get_id(Leaderboard* self, const Method*)
{
    return Ref<Leaderboard>(self)->m_ID.Get();
}
UserScope Leaderboard_get_userScope(Leaderboard* self, const Method*)
{
    return Ref<Leaderboard>(self)->m_UserScope;
}
// Range is a value type, so the caller gets a copy. Changing that copy does not change the board;
// a new range has to go through set_range.
Range Leaderboard_get_range(Leaderboard* self, const Method*)
{
    return Ref<Leaderboard>(self)->m_Range;
}
TimeScope Leaderboard_get_timeScope(Leaderboard* self, const Method*)
{
    return Ref<Leaderboard>(self)->m_TimeScope;
}
void Leaderboard_set_id(Leaderboard* self, ManagedString* value, const Method*)
{
    Ref<Leaderboard>(self)->m_ID = value;
}
void Leaderboard_set_userScope(Leaderboard* self, UserScope value, const Method*)
{
    Ref<Leaderboard>(self)->m_UserScope = value;
}
void Leaderboard_set_range(Leaderboard* self, Range value, const Method*)
{
    Ref<Leaderboard>(self)->m_Range = value;
}
void Leaderboard_set_timeScope(Leaderboard* self, TimeScope value, const Method*)
{
    Ref<Leaderboard>(self)->m_TimeScope = value;
}
// The score is typed as a plain object because it is an interface value on the managed side.
// Interfaces have no C++ base class relation here; their getters take a vantor::Object pointer.
void Leaderboard_SetLocalUserScore(Leaderboard* self, vantor::Object* score, const Method*)
{
    Ref<Leaderboard>(self)->SetLocalUserScore(score);
}
void Leaderboard_SetMaxRange(Leaderboard* self, uint32_t value, const Method*)
{
    Ref<Leaderboard>(self)->SetMaxRange(value);
}
// Accepts the array without an element type in its signature, which fits the IScore array that
// Construct creates.
void Leaderboard_SetScores(Leaderboard* self, vantor::ManagedArray* scores, const Method*)
{
    Ref<Leaderboard>(self)->SetScores(scores);
}
void Leaderboard_SetTitle(Leaderboard* self, ManagedString* title, const Method*)
{
    Ref<Leaderboard>(self)->SetTitle(title);
}
// Hands out an array pointer, not a wrapped copy, so a caller should not assume it may change the
// elements without affecting others.
vantor::ArrayOf<Ref<ManagedString>>* Leaderboard_GetUserFilter(Leaderboard* self, const Method*)
{
    return Ref<Leaderboard>(self)->GetUserFilter();
}
void Leaderboard_SetUserFilter(Leaderboard* self, vantor::ArrayOf<Ref<ManagedString>>* userIDs, const Method*)
{
    Ref<Leaderboard>(self)->SetUserFilter(userIDs);
}
void Leaderboard_ctor(Leaderboard* self, const Method*)
{
    Ref<Leaderboard>(self)->Construct();
}

using ManagedStringReader = ManagedString* (*)(vantor::Object*, const Method*);
using BoolReader = bool (*)(vantor::Object*, const Method*);
using Int32Reader = int32_t (*)(vantor::Object*, const Method*);
using DoubleReader = double (*)(vantor::Object*, const Method*);
using Int64Reader = int64_t (*)(vantor::Object*, const Method*);
using DateReader = vantor::DateTime (*)(vantor::Object*, const Method*);
using TextureReader = Texture2D* (*)(vantor::Object*, const Method*);
using UserStateReader = UserState (*)(vantor::Object*, const Method*);
using UserScopeReader = UserScope (*)(vantor::Object*, const Method*);
using TimeScopeReader = TimeScope (*)(vantor::Object*, const Method*);
using RangeReader = Range (*)(vantor::Object*, const Method*);
} // namespace

// --- Interfaces -----------------------------------------------------------------------------------------

bool ILocalUser::get_authenticated(vantor::Object* user)
{
    // The look-up runs on the first call and the result is kept for the rest of the run. C++
    // guarantees that this initialisation happens once even when threads arrive together. The call
    // itself still dispatches on the class of the object passed.
    static const Method* s_Method = InterfaceMethod(vantor::ClassOf<ILocalUser>(), "get_authenticated");
    return vantor::CallVirtual<bool>(s_Method, user);
}

ManagedString* ILeaderboard::get_id(vantor::Object* board)
{
    // Works for any class that implements ILeaderboard, not just Leaderboard. This is the route
    // for code that holds the board as a plain object.
    static const Method* s_Method = InterfaceMethod(vantor::ClassOf<ILeaderboard>(), "get_id");
    return vantor::CallVirtual<ManagedString*>(s_Method, board);
}

UserScope ILeaderboard::get_userScope(vantor::Object* board)
{
    static const Method* s_Method = InterfaceMethod(vantor::ClassOf<ILeaderboard>(), "get_userScope");
    return vantor::CallVirtual<UserScope>(s_Method, board);
}

Range ILeaderboard::get_range(vantor::Object* board)
{
    static const Method* s_Method = InterfaceMethod(vantor::ClassOf<ILeaderboard>(), "get_range");
    // The template argument has to agree with the signature registered for the getter, here
    // RangeReader. It matters most for a structure returned by value, where a wrong type would
    // upset the calling convention.
    return vantor::CallVirtual<Range>(s_Method, board);
}

TimeScope ILeaderboard::get_timeScope(vantor::Object* board)
{
    static const Method* s_Method = InterfaceMethod(vantor::ClassOf<ILeaderboard>(), "get_timeScope");
    return vantor::CallVirtual<TimeScope>(s_Method, board);
}

// --- UserProfile and LocalUser ----------------------------------------------------------------------------

UserProfile* UserProfile::New()
{
    // The object must not be used between the two steps, as its fields have not been given their
    // values until Construct has run. The local Ref holds it meanwhile. The other New functions
    // follow the same pattern.
    Ref<UserProfile> profile = vantor::New<UserProfile>();
    profile->ConstructDefault();
    return profile.Get();
}

// Skips ConstructDefault, so no default texture is created for a profile whose data is known.
UserProfile* UserProfile::New(ManagedString* name, ManagedString* id, bool friendFlag, UserState state,
                              Texture2D* image)
{
    Ref<UserProfile> profile = vantor::New<UserProfile>();
    profile->Construct(name, id, friendFlag, state, image);
    return profile.Get();
}

// Gives a profile that can be read before real data arrives: default name and id, offline, not a
// friend. LocalUser relies on it for its inherited fields.
void UserProfile::ConstructDefault()
{
    m_UserName = vantor::StringNew(kDefaultUserName);
    m_ID = vantor::StringNew(kDefaultUserID);
    m_IsFriend = false;
    m_State = UserState::Offline;
    Ref<Texture2D> image = vantor::New<Texture2D>();
    // A texture also needs its own Construct after allocation; it is stored once that is done.
    // Each default profile gets a separate 32 by 32 texture, so building many of them has a cost.
    image->Construct(32, 32);
    m_Image = image;
}

// Stores all five values as they come, without checks or defaults. A null image stays null here,
// unlike in ConstructDefault.
void UserProfile::Construct(ManagedString* name, ManagedString* id, bool friendFlag, UserState state,
                            Texture2D* image)
{
    m_UserName = name;
    m_ID = id;
    m_IsFriend = friendFlag;
    m_State = state;
    m_Image = image;
}

// Prints id, name, friend flag and state, in that order. Id "7", name "Player", a friend who is
// online, gives "7 - Player - True - Online". The image is left out.
ManagedString* UserProfile::ToString()
{
    Ref<StringBuilder> text = StringBuilder::New();
    text->Append(m_ID.Get())->AppendUtf8(kSeparator)->Append(m_UserName.Get())->AppendUtf8(kSeparator);
    text->AppendUtf8(BoolText(m_IsFriend))->AppendUtf8(kSeparator);
    AppendName(text.Get(), UserStateText(m_State), int32_t(m_State));
    return text->ToManagedString();
}

LocalUser* LocalUser::New()
{
    Ref<LocalUser> user = vantor::New<LocalUser>();
    user->ConstructLocal();
    return user.Get();
}

// The inherited part comes first. Both flags start false, so a new local user counts as not signed
// in until SetAuthenticated is called.
void LocalUser::ConstructLocal()
{
    ConstructDefault();
    // An empty array and not null, so code that walks the friends before any are loaded sees a
    // length of 0.
    m_Friends = vantor::ArrayOf<Ref<UserProfile>>::New(0);
    m_Authenticated = false;
    m_Underage = false;
}

// --- Achievement ------------------------------------------------------------------------------------------

Achievement* Achievement::New(ManagedString* id, double percent, bool completed, bool hidden,
                              vantor::DateTime lastReportedDate)
{
    Ref<Achievement> achievement = vantor::New<Achievement>();
    achievement->Construct(id, percent, completed, hidden, lastReportedDate);
    return achievement.Get();
}

Achievement* Achievement::New(ManagedString* id, double percent)
{
    Ref<Achievement> achievement = vantor::New<Achievement>();
    achievement->Construct(id, percent);
    return achievement.Get();
}

Achievement* Achievement::New()
{
    Ref<Achievement> achievement = vantor::New<Achievement>();
    achievement->Construct();
    return achievement.Get();
}

// Id and percentage go through the virtual setters, so an override in a derived class runs during
// construction. At that point the flags and the date have not been assigned yet, and such an
// override must not depend on them.
void Achievement::Construct(ManagedString* id, double percent, bool completed, bool hidden,
                            vantor::DateTime lastReportedDate)
{
    set_id(id);
    set_percentCompleted(percent);
    m_Completed = completed;
    m_Hidden = hidden;
    m_LastReportedDate = lastReportedDate;
}

// For an achievement known by id and progress alone. The completed flag is not worked out from the
// percentage: an id with 100.0 still starts with completed false.
void Achievement::Construct(ManagedString* id, double percent)
{
    set_id(id);
    set_percentCompleted(percent);
    m_Completed = false;
    m_Hidden = false;
    // The earliest date the type can hold stands in for "no report date given", as a DateTime
    // value cannot be null.
    m_LastReportedDate = vantor::DateTime::MinValue();
}

// Passes on to the two-argument form, so the defaults for the flags and the date are kept in one
// place.
void Achievement::Construct()
{
    Construct(vantor::StringNew(kDefaultAchievementID), 0.0);
}

ManagedString* Achievement::get_id()
{
    // The entry function serves as the key that names the method record. Which function runs
    // depends on the object's class, so an override wins over Achievement_get_id.
    return vantor::CallVirtual<ManagedString*>(vantor::MethodOf<&Achievement_get_id>(), this);
}

void Achievement::set_id(ManagedString* value)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&Achievement_set_id>(), this, value);
}

double Achievement::get_percentCompleted()
{
    return vantor::CallVirtual<double>(vantor::MethodOf<&Achievement_get_percentCompleted>(), this);
}

// Construct calls this too, so a change in how it dispatches also affects how new achievements are
// built.
void Achievement::set_percentCompleted(double value)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&Achievement_set_percentCompleted>(), this, value);
}

// Prints id, percentage, completed, hidden and date. It reads m_ID and m_PercentCompleted
// directly, so a derived class that overrides the getters does not change this text.
ManagedString* Achievement::ToString()
{
    Ref<StringBuilder> text = StringBuilder::New();
    text->Append(m_ID.Get())->AppendUtf8(kSeparator);
    AppendDouble(text.Get(), m_PercentCompleted);
    text->AppendUtf8(kSeparator)->AppendUtf8(BoolText(m_Completed))->AppendUtf8(kSeparator);
    text->AppendUtf8(BoolText(m_Hidden))->AppendUtf8(kSeparator)->Append(m_LastReportedDate.ToString());
    return text->ToManagedString();
}

// --- AchievementDescription -------------------------------------------------------------------------------

AchievementDescription* AchievementDescription::New(ManagedString* id, ManagedString* title, Texture2D* image,
                                                    ManagedString* achievedDescription,
                                                    ManagedString* unachievedDescription, bool hidden,
                                                    int32_t points)
{
    Ref<AchievementDescription> description = vantor::New<AchievementDescription>();
    description->Construct(id, title, image, achievedDescription, unachievedDescription, hidden, points);
    return description.Get();
}

// The id goes through its virtual setter before the other fields are filled, so an override sees a
// description without its title or texts. The rest is stored unchecked.
void AchievementDescription::Construct(ManagedString* id, ManagedString* title, Texture2D* image,
                                       ManagedString* achievedDescription, ManagedString* unachievedDescription,
                                       bool hidden, int32_t points)
{
    set_id(id);
    m_Title = title;
    m_Image = image;
    m_AchievedDescription = achievedDescription;
    m_UnachievedDescription = unachievedDescription;
    m_Hidden = hidden;
    m_Points = points;
}

ManagedString* AchievementDescription::get_id()
{
    return vantor::CallVirtual<ManagedString*>(vantor::MethodOf<&Description_get_id>(), this);
}

void AchievementDescription::set_id(ManagedString* value)
{
    // Dispatches by the object's class; Description_set_id is where it lands when nothing
    // overrides it.
    vantor::CallVirtual<void>(vantor::MethodOf<&Description_set_id>(), this, value);
}

// The points come before the hidden flag here, the reverse of the constructor's order. Id "a",
// title "T", texts "Done" and "Try", 10 points, not hidden, gives "a - T - Done - Try - 10 -
// False".
ManagedString* AchievementDescription::ToString()
{
    Ref<StringBuilder> text = StringBuilder::New();
    text->Append(m_ID.Get())->AppendUtf8(kSeparator)->Append(m_Title.Get())->AppendUtf8(kSeparator);
    text->Append(m_AchievedDescription.Get())->AppendUtf8(kSeparator);
    text->Append(m_UnachievedDescription.Get())->AppendUtf8(kSeparator);
    text->AppendInt32(m_Points)->AppendUtf8(kSeparator)->AppendUtf8(BoolText(m_Hidden));
    return text->ToManagedString();
}

// --- Score ------------------------------------------------------------------------------------------------

Score* Score::New(ManagedString* leaderboardID, int64_t value, ManagedString* userID, vantor::DateTime date,
                  ManagedString* formattedValue, int32_t rank)
{
    Ref<Score> score = vantor::New<Score>();
    score->Construct(leaderboardID, value, userID, date, formattedValue, rank);
    return score.Get();
}

Score* Score::New(ManagedString* leaderboardID, int64_t value)
{
    Ref<Score> score = vantor::New<Score>();
    score->Construct(leaderboardID, value);
    return score.Get();
}

// Board id and value pass through virtual setters first, so an override runs before the user,
// date, text and rank are in place. The formatted text is taken as given and not compared with the
// value.
void Score::Construct(ManagedString* leaderboardID, int64_t value, ManagedString* userID, vantor::DateTime date,
                      ManagedString* formattedValue, int32_t rank)
{
    set_leaderboardID(leaderboardID);
    set_value(value);
    m_UserID = userID;
    m_Date = date;
    m_FormattedValue = formattedValue;
    m_Rank = rank;
}

// For a score made locally from a board and a number. The user becomes the default id, not the
// signed-in player, and the rank is -1, which ToString shows as "Rank: '-1'".
void Score::Construct(ManagedString* leaderboardID, int64_t value)
{
    set_leaderboardID(leaderboardID);
    set_value(value);
    m_UserID = vantor::StringNew(kDefaultUserID);
    // The time of construction, so two scores built from the same arguments can carry different
    // dates.
    m_Date = vantor::DateTime::GetNow();
    m_FormattedValue = vantor::StringEmpty();
    m_Rank = -1;
}

ManagedString* Score::get_leaderboardID()
{
    return vantor::CallVirtual<ManagedString*>(vantor::MethodOf<&Score_get_leaderboardID>(), this);
}

void Score::set_leaderboardID(ManagedString* value)
{
    // Construct reaches the board id through this call, so it must work on an object whose other
    // fields are still unset.
    vantor::CallVirtual<void>(vantor::MethodOf<&Score_set_leaderboardID>(), this, value);
}

int64_t Score::get_value()
{
    return vantor::CallVirtual<int64_t>(vantor::MethodOf<&Score_get_value>(), this);
}

void Score::set_value(int64_t value)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&Score_set_value>(), this, value);
}

// The board id is printed under the label "Category". Rank 3, value 1200, board "b1", user "7"
// gives "Rank: '3' Value: '1200' Category: 'b1' PlayerID: '7' Date: '...'". The formatted value
// does not appear.
ManagedString* Score::ToString()
{
    Ref<StringBuilder> text = StringBuilder::New();
    text->AppendUtf8("Rank: '")->AppendInt32(m_Rank)->AppendUtf8("' Value: '");
    AppendInt64(text.Get(), m_Value);
    text->AppendUtf8("' Category: '")->Append(m_LeaderboardID.Get())->AppendUtf8("' PlayerID: '");
    text->Append(m_UserID.Get())->AppendUtf8("' Date: '")->Append(m_Date.ToString())->AppendUtf8("'");
    return text->ToManagedString();
}

// --- Leaderboard ------------------------------------------------------------------------------------------

Leaderboard* Leaderboard::New()
{
    Ref<Leaderboard> board = vantor::New<Leaderboard>();
    board->Construct();
    return board.Get();
}

// Sets up a board that can be queried at once: a global, all-time view with no scores and no user
// filter. The four virtual setters run before the remaining fields are filled, so an override must
// not touch the scores, title or filter.
void Leaderboard::Construct()
{
    set_id(vantor::StringNew(kDefaultLeaderboardID));
    // The pair is a start and a count, not a start and an end: from 1 with a count of 10 covers
    // positions 1 to 10, and from 11 with a count of 10 would cover 11 to 20.
    set_range(Range::Make(1, 10));
    set_userScope(UserScope::Global);
    set_timeScope(TimeScope::AllTime);
    m_Loading = false;
    m_LocalUserScore = Score::New(vantor::StringNew(kDefaultLeaderboardID), 0);
    m_MaxRange = 0;
    // The element class is the interface, so the array type admits any IScore implementation.
    // Length 0 lets ToString count it before scores arrive.
    m_Scores = vantor::ArrayNew(vantor::ClassOf<IScore>(), 0);
    m_Title = vantor::StringNew(kDefaultLeaderboardID);
    // A filter of length 0 means no user ids have been set; it is still an array and not null.
    m_UserIDs = vantor::ArrayOf<Ref<ManagedString>>::New(0);
}

ManagedString* Leaderboard::get_id()
{
    return vantor::CallVirtual<ManagedString*>(vantor::MethodOf<&Leaderboard_get_id>(), this);
}

UserScope Leaderboard::get_userScope()
{
    return vantor::CallVirtual<UserScope>(vantor::MethodOf<&Leaderboard_get_userScope>(), this);
}

Range Leaderboard::get_range()
{
    // Returns the range by value through the runtime, so the type given here must stay the one
    // Leaderboard_get_range returns.
    return vantor::CallVirtual<Range>(vantor::MethodOf<&Leaderboard_get_range>(), this);
}

TimeScope Leaderboard::get_timeScope()
{
    return vantor::CallVirtual<TimeScope>(vantor::MethodOf<&Leaderboard_get_timeScope>(), this);
}

void Leaderboard::set_id(ManagedString* value)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&Leaderboard_set_id>(), this, value);
}

void Leaderboard::set_userScope(UserScope value)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&Leaderboard_set_userScope>(), this, value);
}

void Leaderboard::set_range(Range value)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&Leaderboard_set_range>(), this, value);
}

void Leaderboard::set_timeScope(TimeScope value)
{
    // Changes the stored setting alone; the scores already held are neither cleared nor loaded
    // again by the entry it reaches.
    vantor::CallVirtual<void>(vantor::MethodOf<&Leaderboard_set_timeScope>(), this, value);
}

// Each piece closes the quote the piece before it opened, so adding or moving a field means moving
// the quote marks along with it. A new board ends with "Loading: 'False' Range: [1,10] MaxRange:
// '0' Scores: '0' UserScope: 'Global' TimeScope: 'AllTime' UserFilter: '0'".
ManagedString* Leaderboard::ToString()
{
    Ref<StringBuilder> text = StringBuilder::New();
    text->AppendUtf8("ID: '")->Append(m_ID.Get())->AppendUtf8("' Title: '")->Append(m_Title.Get());
    text->AppendUtf8("' Loading: '")->AppendUtf8(BoolText(m_Loading))->AppendUtf8("' Range: [");
    text->AppendInt32(m_Range.from)->AppendUtf8(",")->AppendInt32(m_Range.count)->AppendUtf8("] MaxRange: '");
    AppendUInt32(text.Get(), m_MaxRange);
    // Prints how many scores the board holds, not the scores. The length is cast because the
    // builder call takes 32 bits.
    text->AppendUtf8("' Scores: '")->AppendInt32(int32_t(vantor::ArrayGetLength(m_Scores.Get())));
    text->AppendUtf8("' UserScope: '");
    // The scope is passed twice, as a name and as a number, so a value without a name still shows
    // up in the text.
    AppendName(text.Get(), UserScopeText(m_UserScope), int32_t(m_UserScope));
    text->AppendUtf8("' TimeScope: '");
    AppendName(text.Get(), TimeScopeText(m_TimeScope), int32_t(m_TimeScope));
    text->AppendUtf8("' UserFilter: '")->AppendInt32(int32_t(vantor::ArrayGetLength(m_UserIDs.Get())));
    text->AppendUtf8("'");
    return text->ToManagedString();
}
} // namespace kavraengine::socialplatforms

using namespace kavraengine::socialplatforms;
using vantor::kFieldPrivate;
using vantor::kTypeAbstract;
using vantor::kTypeInterface;
using vantor::kTypePublic;
using vantor::kTypeSealed;

// The tables from here on tie managed names to the entry functions above. Interfaces list abstract
// getters with reader types whose self is a plain object, and an implementing class registers a
// virtual method under the same name and result type. Changing a name, or making one of those
// methods non-virtual, breaks that link. The enumeration records carry no value names, so the text
// functions above must supply them.
VANTOR_ENUM_BEGIN(kavraengine::socialplatforms::UserState, "KavraEngine.SocialPlatforms", "UserState")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(kavraengine::socialplatforms::UserScope, "KavraEngine.SocialPlatforms", "UserScope")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(kavraengine::socialplatforms::TimeScope, "KavraEngine.SocialPlatforms", "TimeScope")
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Range, "KavraEngine.SocialPlatforms", "Range", vantor::ValueType, kTypePublic | kTypeSealed)
VANTOR_FIELD(from, vantor::kFieldPublic)
VANTOR_FIELD(count, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(IUserProfile, "KavraEngine.SocialPlatforms", "IUserProfile", vantor::Object,
                   kTypePublic | kTypeInterface | kTypeAbstract)
VANTOR_ABSTRACT_METHOD("get_userName", ManagedStringReader)
VANTOR_ABSTRACT_METHOD("get_id", ManagedStringReader)
VANTOR_ABSTRACT_METHOD("get_isFriend", BoolReader)
VANTOR_ABSTRACT_METHOD("get_state", UserStateReader)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ILocalUser, "KavraEngine.SocialPlatforms", "ILocalUser", vantor::Object,
                   kTypePublic | kTypeInterface | kTypeAbstract)
VANTOR_ABSTRACT_METHOD("get_authenticated", BoolReader)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(IAchievement, "KavraEngine.SocialPlatforms", "IAchievement", vantor::Object,
                   kTypePublic | kTypeInterface | kTypeAbstract)
VANTOR_ABSTRACT_METHOD("get_id", ManagedStringReader)
VANTOR_ABSTRACT_METHOD("get_percentCompleted", DoubleReader)
VANTOR_ABSTRACT_METHOD("get_completed", BoolReader)
VANTOR_ABSTRACT_METHOD("get_hidden", BoolReader)
VANTOR_ABSTRACT_METHOD("get_lastReportedDate", DateReader)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(IAchievementDescription, "KavraEngine.SocialPlatforms", "IAchievementDescription",
                   vantor::Object, kTypePublic | kTypeInterface | kTypeAbstract)
VANTOR_ABSTRACT_METHOD("get_id", ManagedStringReader)
VANTOR_ABSTRACT_METHOD("get_title", ManagedStringReader)
VANTOR_ABSTRACT_METHOD("get_achievedDescription", ManagedStringReader)
VANTOR_ABSTRACT_METHOD("get_unachievedDescription", ManagedStringReader)
VANTOR_ABSTRACT_METHOD("get_hidden", BoolReader)
VANTOR_ABSTRACT_METHOD("get_points", Int32Reader)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(IScore, "KavraEngine.SocialPlatforms", "IScore", vantor::Object,
                   kTypePublic | kTypeInterface | kTypeAbstract)
VANTOR_ABSTRACT_METHOD("get_leaderboardID", ManagedStringReader)
VANTOR_ABSTRACT_METHOD("get_value", Int64Reader)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ILeaderboard, "KavraEngine.SocialPlatforms", "ILeaderboard", vantor::Object,
                   kTypePublic | kTypeInterface | kTypeAbstract)
VANTOR_ABSTRACT_METHOD("get_id", ManagedStringReader)
VANTOR_ABSTRACT_METHOD("get_userScope", UserScopeReader)
VANTOR_ABSTRACT_METHOD("get_range", RangeReader)
VANTOR_ABSTRACT_METHOD("get_timeScope", TimeScopeReader)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ISocialPlatform, "KavraEngine.SocialPlatforms", "ISocialPlatform", vantor::Object,
                   kTypePublic | kTypeInterface | kTypeAbstract)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UserProfile, "KavraEngine.SocialPlatforms", "UserProfile", vantor::Object, kTypePublic)
VANTOR_INTERFACE(IUserProfile)
VANTOR_FIELD(m_UserName, kFieldPrivate)
VANTOR_FIELD(m_ID, kFieldPrivate)
VANTOR_FIELD(m_IsFriend, kFieldPrivate)
VANTOR_FIELD(m_State, kFieldPrivate)
VANTOR_FIELD(m_Image, kFieldPrivate)
VANTOR_METHOD(".ctor", &UserProfile_ctor)
VANTOR_METHOD(".ctor", &UserProfile_ctor5)
VANTOR_VIRTUAL_METHOD("ToString", &UserProfile_ToString)
VANTOR_VIRTUAL_METHOD("get_userName", &UserProfile_get_userName)
VANTOR_VIRTUAL_METHOD("get_id", &UserProfile_get_id)
VANTOR_VIRTUAL_METHOD("get_isFriend", &UserProfile_get_isFriend)
VANTOR_VIRTUAL_METHOD("get_state", &UserProfile_get_state)
VANTOR_METHOD("get_image", &UserProfile_get_image)
VANTOR_METHOD("SetUserName", &UserProfile_SetUserName)
VANTOR_METHOD("SetUserID", &UserProfile_SetUserID)
VANTOR_METHOD("SetImage", &UserProfile_SetImage)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(LocalUser, "KavraEngine.SocialPlatforms", "LocalUser", UserProfile, kTypePublic)
VANTOR_INTERFACE(ILocalUser)
VANTOR_FIELD(m_Friends, kFieldPrivate)
VANTOR_FIELD(m_Authenticated, kFieldPrivate)
VANTOR_FIELD(m_Underage, kFieldPrivate)
VANTOR_METHOD(".ctor", &LocalUser_ctor)
VANTOR_METHOD("SetFriends", &LocalUser_SetFriends)
VANTOR_METHOD("SetAuthenticated", &LocalUser_SetAuthenticated)
VANTOR_METHOD("SetUnderage", &LocalUser_SetUnderage)
VANTOR_VIRTUAL_METHOD("get_authenticated", &LocalUser_get_authenticated)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Achievement, "KavraEngine.SocialPlatforms", "Achievement", vantor::Object, kTypePublic)
VANTOR_INTERFACE(IAchievement)
VANTOR_FIELD(m_Completed, kFieldPrivate)
VANTOR_FIELD(m_Hidden, kFieldPrivate)
VANTOR_FIELD(m_LastReportedDate, kFieldPrivate)
VANTOR_FIELD(m_ID, kFieldPrivate)
VANTOR_FIELD(m_PercentCompleted, kFieldPrivate)
VANTOR_METHOD(".ctor", &Achievement_ctor5)
VANTOR_METHOD(".ctor", &Achievement_ctor2)
VANTOR_METHOD(".ctor", &Achievement_ctor)
VANTOR_VIRTUAL_METHOD("ToString", &Achievement_ToString)
VANTOR_VIRTUAL_METHOD("get_id", &Achievement_get_id)
VANTOR_VIRTUAL_METHOD("set_id", &Achievement_set_id)
VANTOR_VIRTUAL_METHOD("get_percentCompleted", &Achievement_get_percentCompleted)
VANTOR_VIRTUAL_METHOD("set_percentCompleted", &Achievement_set_percentCompleted)
VANTOR_VIRTUAL_METHOD("get_completed", &Achievement_get_completed)
VANTOR_VIRTUAL_METHOD("get_hidden", &Achievement_get_hidden)
VANTOR_VIRTUAL_METHOD("get_lastReportedDate", &Achievement_get_lastReportedDate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AchievementDescription, "KavraEngine.SocialPlatforms", "AchievementDescription", vantor::Object,
                   kTypePublic)
VANTOR_INTERFACE(IAchievementDescription)
VANTOR_FIELD(m_Title, kFieldPrivate)
VANTOR_FIELD(m_Image, kFieldPrivate)
VANTOR_FIELD(m_AchievedDescription, kFieldPrivate)
VANTOR_FIELD(m_UnachievedDescription, kFieldPrivate)
VANTOR_FIELD(m_Hidden, kFieldPrivate)
VANTOR_FIELD(m_Points, kFieldPrivate)
VANTOR_FIELD(m_ID, kFieldPrivate)
VANTOR_METHOD(".ctor", &Description_ctor)
VANTOR_VIRTUAL_METHOD("ToString", &Description_ToString)
VANTOR_VIRTUAL_METHOD("get_id", &Description_get_id)
VANTOR_VIRTUAL_METHOD("set_id", &Description_set_id)
VANTOR_VIRTUAL_METHOD("get_title", &Description_get_title)
VANTOR_VIRTUAL_METHOD("get_achievedDescription", &Description_get_achievedDescription)
VANTOR_VIRTUAL_METHOD("get_unachievedDescription", &Description_get_unachievedDescription)
VANTOR_VIRTUAL_METHOD("get_hidden", &Description_get_hidden)
VANTOR_VIRTUAL_METHOD("get_points", &Description_get_points)
VANTOR_METHOD("SetImage", &Description_SetImage)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Score, "KavraEngine.SocialPlatforms", "Score", vantor::Object, kTypePublic)
VANTOR_INTERFACE(IScore)
VANTOR_FIELD(m_Date, kFieldPrivate)
VANTOR_FIELD(m_FormattedValue, kFieldPrivate)
VANTOR_FIELD(m_UserID, kFieldPrivate)
VANTOR_FIELD(m_Rank, kFieldPrivate)
VANTOR_FIELD(m_LeaderboardID, kFieldPrivate)
VANTOR_FIELD(m_Value, kFieldPrivate)
VANTOR_METHOD(".ctor", &Score_ctor6)
VANTOR_METHOD(".ctor", &Score_ctor2)
VANTOR_VIRTUAL_METHOD("ToString", &Score_ToString)
VANTOR_VIRTUAL_METHOD("get_leaderboardID", &Score_get_leaderboardID)
VANTOR_VIRTUAL_METHOD("set_leaderboardID", &Score_set_leaderboardID)
VANTOR_VIRTUAL_METHOD("get_value", &Score_get_value)
VANTOR_VIRTUAL_METHOD("set_value", &Score_set_value)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Leaderboard, "KavraEngine.SocialPlatforms", "Leaderboard", vantor::Object, kTypePublic)
VANTOR_INTERFACE(ILeaderboard)
VANTOR_FIELD(m_Loading, kFieldPrivate)
VANTOR_FIELD(m_LocalUserScore, kFieldPrivate)
VANTOR_FIELD(m_MaxRange, kFieldPrivate)
VANTOR_FIELD(m_Scores, kFieldPrivate)
VANTOR_FIELD(m_Title, kFieldPrivate)
VANTOR_FIELD(m_UserIDs, kFieldPrivate)
VANTOR_FIELD(m_ID, kFieldPrivate)
VANTOR_FIELD(m_UserScope, kFieldPrivate)
VANTOR_FIELD(m_Range, kFieldPrivate)
VANTOR_FIELD(m_TimeScope, kFieldPrivate)
VANTOR_METHOD(".ctor", &Leaderboard_ctor)
VANTOR_VIRTUAL_METHOD("ToString", &Leaderboard_ToString)
VANTOR_VIRTUAL_METHOD("get_id", &Leaderboard_get_id)
VANTOR_VIRTUAL_METHOD("get_userScope", &Leaderboard_get_userScope)
VANTOR_VIRTUAL_METHOD("get_range", &Leaderboard_get_range)
VANTOR_VIRTUAL_METHOD("get_timeScope", &Leaderboard_get_timeScope)
VANTOR_VIRTUAL_METHOD("set_id", &Leaderboard_set_id)
VANTOR_VIRTUAL_METHOD("set_userScope", &Leaderboard_set_userScope)
VANTOR_VIRTUAL_METHOD("set_range", &Leaderboard_set_range)
VANTOR_VIRTUAL_METHOD("set_timeScope", &Leaderboard_set_timeScope)
VANTOR_METHOD("SetLocalUserScore", &Leaderboard_SetLocalUserScore)
VANTOR_METHOD("SetMaxRange", &Leaderboard_SetMaxRange)
VANTOR_METHOD("SetScores", &Leaderboard_SetScores)
VANTOR_METHOD("SetTitle", &Leaderboard_SetTitle)
VANTOR_METHOD("GetUserFilter", &Leaderboard_GetUserFilter)
VANTOR_METHOD("SetUserFilter", &Leaderboard_SetUserFilter)
VANTOR_CLASS_END()
