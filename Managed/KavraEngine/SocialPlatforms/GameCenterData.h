#pragma once

// KavraEngine.SocialPlatforms.GameCenter: the fixed-layout records in which the platform layer hands its
// results over (it writes them in place, arrays of records inline), and their conversions into the data
// objects. Dates are whole seconds since 1970-01-01 00:00:00, read without sign so that they hold past
// 2038.

#include <cstddef>
#include <cstdint>

#include "Managed/KavraEngine/SocialPlatforms/SocialData.h"

namespace kavraengine::socialplatforms::gamecenter
{
// 1970-01-01 00:00:00 advanced by the seconds (rounded to the millisecond, ties to even).
vantor::DateTime UnixDate(uint32_t seconds);

struct GcUserProfileData
{
    VANTOR_DECLARE_CLASS(GcUserProfileData);
    vantor::Ref<vantor::ManagedString> userName;
    vantor::Ref<vantor::ManagedString> userID;
    int32_t isFriend; // 1: a friend
    vantor::Ref<Texture2D> image;

    UserProfile* ToUserProfile() const;
    // Stores the profile at number. A null array raises System.NullReferenceException; a number outside the
    // array is logged and stores nothing.
    void AddToArray(vantor::Ref<vantor::ArrayOf<vantor::Ref<UserProfile>>>& array, int32_t number) const;
};

struct GcAchievementDescriptionData
{
    VANTOR_DECLARE_CLASS(GcAchievementDescriptionData);
    vantor::Ref<vantor::ManagedString> identifier;
    vantor::Ref<vantor::ManagedString> title;
    vantor::Ref<Texture2D> image;
    vantor::Ref<vantor::ManagedString> achievedDescription;
    vantor::Ref<vantor::ManagedString> unachievedDescription;
    int32_t hidden; // non-zero: hidden
    int32_t points;

    AchievementDescription* ToAchievementDescription() const;
};

struct GcAchievementData
{
    VANTOR_DECLARE_CLASS(GcAchievementData);
    vantor::Ref<vantor::ManagedString> identifier;
    double percentCompleted;
    int32_t completed; // non-zero: completed
    int32_t hidden;    // non-zero: hidden
    uint32_t lastReportedDate;

    Achievement* ToAchievement() const;
};

struct GcScoreData
{
    VANTOR_DECLARE_CLASS(GcScoreData);
    vantor::Ref<vantor::ManagedString> category;
    int32_t valueLow;
    int32_t valueHigh;
    uint32_t date;
    vantor::Ref<vantor::ManagedString> formattedValue;
    vantor::Ref<vantor::ManagedString> playerID;
    int32_t rank;

    // high x 2^32 + the low word without sign.
    int64_t Value() const;
    Score* ToScore() const;
};

static_assert(sizeof(GcUserProfileData) == 32 && offsetof(GcUserProfileData, isFriend) == 16 &&
              offsetof(GcUserProfileData, image) == 24);
static_assert(sizeof(GcAchievementDescriptionData) == 48 && offsetof(GcAchievementDescriptionData, hidden) == 40 &&
              offsetof(GcAchievementDescriptionData, points) == 44);
static_assert(sizeof(GcAchievementData) == 32 && offsetof(GcAchievementData, percentCompleted) == 8 &&
              offsetof(GcAchievementData, lastReportedDate) == 24);
static_assert(sizeof(GcScoreData) == 48 && offsetof(GcScoreData, valueLow) == 8 &&
              offsetof(GcScoreData, valueHigh) == 12 && offsetof(GcScoreData, date) == 16 &&
              offsetof(GcScoreData, formattedValue) == 24 && offsetof(GcScoreData, playerID) == 32 &&
              offsetof(GcScoreData, rank) == 40);
} // namespace kavraengine::socialplatforms::gamecenter
