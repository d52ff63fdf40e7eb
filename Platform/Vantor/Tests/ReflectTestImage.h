#pragma once
// Classes of the test image "VantorReflectTests.dll": attributes with
// constructor arguments on a small class chain, and a target class for
// invocation by name.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

#include <string>
#include <vector>

namespace vtest
{
// Registered before the runtime starts (VantorTestSupport.cpp).
void RegisterReflectTestImage();

struct TagAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(TagAttribute);
    vantor::Ref<vantor::SystemType> type;
    int32_t count;
    float weight;
    vantor::Ref<vantor::ManagedString> label;
    bool flag;
    vantor::Ref<vantor::Object> value;
    int32_t constructorUsed; // parameter count of the constructor that ran
};
struct LoudTagAttribute : TagAttribute
{
    VANTOR_DECLARE_CLASS(LoudTagAttribute);
};
struct NoteAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(NoteAttribute);
    vantor::Ref<vantor::ManagedString> text;
};
struct BareAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(BareAttribute);
};

// Base carries one Tag, Middle two Tags and a LoudTag, Leaf a Note only.
struct TaggedBase : vantor::Object
{
    VANTOR_DECLARE_CLASS(TaggedBase);
};
struct TaggedMiddle : TaggedBase
{
    VANTOR_DECLARE_CLASS(TaggedMiddle);
};
struct TaggedLeaf : TaggedMiddle
{
    VANTOR_DECLARE_CLASS(TaggedLeaf);
};
// An attribute whose recorded arguments fit no constructor, and one whose constructor raises.
struct Misdescribed : vantor::Object
{
    VANTOR_DECLARE_CLASS(Misdescribed);
};
struct FailingAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(FailingAttribute);
};
struct FailingHolder : vantor::Object
{
    VANTOR_DECLARE_CLASS(FailingHolder);
};

// Methods for invocation by name; each call is noted as "Method(arguments)".
struct Target : vantor::Object
{
    VANTOR_DECLARE_CLASS(Target);
    int32_t base;
};
struct DerivedTarget : Target
{
    VANTOR_DECLARE_CLASS(DerivedTarget);
};
std::vector<std::string>& TargetCalls();
} // namespace vtest
