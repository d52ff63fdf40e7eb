/*
 * Supplies the native bodies and class descriptions of a small managed image that reflection tests
 * query and invoke. The attribute constructors store their arguments and, for the tags, which
 * constructor ran, while the target methods append a line to one shared call log and return a
 * value derived from their input. The description blocks tie those functions to managed names and
 * record the attribute arguments, and the registration function at the end hands the describe
 * functions over as one image. The log is never cleared here, so a caller that compares it has to
 * empty it first.
 */
#include "Platform/Vantor/Tests/ReflectTestImage.h"

#include "Platform/Vantor/VantorAttributes.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace vtest
{
using namespace vantor;

// Built on first use and returned by reference, so a test can both read and clear the one log that
// the target methods write to.
std::vector<std::string>& TargetCalls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

namespace
{
// Returns a std::string of its own, so nothing refers to the local buffer afterwards. The buffer
// holds 256 bytes, which suits the short texts used here.
std::string Text(const ManagedString* s)
{
    char buffer[256];
    return StringToUtf8(s, buffer, sizeof(buffer));
}

void Tag_ctor0(TagAttribute* self, const Method*)
{
    self->constructorUsed = 0;
}
// Registered for both TagAttribute and LoudTagAttribute, so an instance of either class records 1
// when built through it. A null type is stored as it is.
void Tag_ctorType(TagAttribute* self, SystemType* type, const Method*)
{
    self->type = type;
    self->constructorUsed = 1;
}
// The parameter order has to match the arguments recorded on TaggedMiddle: a type, 7, 3, "front",
// true and 2.5f. The 3 is recorded as an int but arrives as a float weight, and the 2.5f arrives
// as an object.
void Tag_ctorAll(TagAttribute* self, SystemType* type, int32_t count, float weight, ManagedString* label,
                 bool flag, Object* value, const Method*)
{
    self->type = type;
    self->count = count;
    self->weight = weight;
    self->label = label;
    self->flag = flag;
    self->value = value;
    self->constructorUsed = 6;
}
void Note_ctor(NoteAttribute* self, ManagedString* text, const Method*)
{
    self->text = text;
}
// Raises on every construction, so any query that builds this attribute must pass the exception
// on, while one that only looks for it must not.
void Failing_ctor(FailingAttribute*, const Method*)
{
    RaiseByName("System", "InvalidOperationException", "attribute refused");
}

// The result depends on both the argument and the instance: with base 1, an argument of 4 gives 4
// * 2 + 1 = 9.
int32_t Target_Twice(Target* self, int32_t value, const Method*)
{
    TargetCalls().push_back("Twice(" + std::to_string(value) + ")");
    return value * 2 + Ref<Target>(self)->base;
}
// The log names the parameter type rather than the value, which shows that an int argument reached
// this method as a float.
float Target_Half(Target*, float value, const Method*)
{
    TargetCalls().push_back("Half(float)");
    return value / 2.0f;
}
double Target_Precise(Target*, double value, const Method*)
{
    TargetCalls().push_back("Precise(double)");
    return value;
}
int64_t Target_Wide(Target*, int64_t value, const Method*)
{
    TargetCalls().push_back("Wide(long)");
    return value;
}
ManagedString* Target_Greet(Target*, ManagedString* name, const Method*)
{
    TargetCalls().push_back("Greet(" + Text(name) + ")");
    return StringNew(("hello " + Text(name)).c_str());
}
// Hands back the same reference, so a caller can check that an object or a null passes through
// unchanged.
Object* Target_Echo(Target*, Object* value, const Method*)
{
    TargetCalls().push_back("Echo(object)");
    return value;
}
// Overloads by class: the exact one wins over the one needing a widening.
void Target_Pick(Target*, int32_t, const Method*)
{
    TargetCalls().push_back("Pick(int)");
}
void Target_PickFloat(Target*, float, const Method*)
{
    TargetCalls().push_back("Pick(float)");
}
void Target_Silent(Target*, const Method*)
{
    TargetCalls().push_back("Silent()");
}
// Differs from the override below in both return value and log text, so a test can tell which body
// a virtual call reached.
int32_t Target_Speak(Target*, const Method*)
{
    TargetCalls().push_back("Target.Speak()");
    return 1;
}
int32_t Derived_Speak(DerivedTarget*, const Method*)
{
    TargetCalls().push_back("DerivedTarget.Speak()");
    return 2;
}
// A static method has no instance, so std::nullptr_t takes the place of the self parameter that
// the other bodies have.
int32_t Target_Static(std::nullptr_t, int32_t value, const Method*)
{
    TargetCalls().push_back("Static(" + std::to_string(value) + ")");
    return value + 1;
}
// Leaves no line in the log; the exception is its only effect.
void Target_Fail(Target*, const Method*)
{
    RaiseByName("System", "InvalidOperationException", "target refused");
}
} // namespace

// Tests read attributes by index, so the order within a block matters: TaggedMiddle must keep its
// six-argument tag first and its empty tag last. A nullptr text records no arguments and selects
// the constructor without parameters, whereas AttributeNullArgument records one null and selects
// the one taking a type. Target lists the float Pick before the int one on purpose of coverage: a
// search that took the first fitting overload would send an int there.
VANTOR_CLASS_BEGIN(TagAttribute, "VantorReflectTests", "TagAttribute", Attribute, kTypePublic)
VANTOR_FIELD(type, kFieldPublic)
VANTOR_FIELD(count, kFieldPublic)
VANTOR_FIELD(weight, kFieldPublic)
VANTOR_FIELD(label, kFieldPublic)
VANTOR_FIELD(flag, kFieldPublic)
VANTOR_FIELD(value, kFieldPublic)
VANTOR_FIELD(constructorUsed, kFieldPublic)
VANTOR_METHOD(".ctor", &Tag_ctor0)
VANTOR_METHOD(".ctor", &Tag_ctorType)
VANTOR_METHOD(".ctor", &Tag_ctorAll)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(LoudTagAttribute, "VantorReflectTests", "LoudTagAttribute", TagAttribute, kTypePublic)
VANTOR_METHOD(".ctor", &Tag_ctorType)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(NoteAttribute, "VantorReflectTests", "NoteAttribute", Attribute, kTypePublic)
VANTOR_FIELD(text, kFieldPublic)
VANTOR_METHOD(".ctor", &Note_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(BareAttribute, "VantorReflectTests", "BareAttribute", Attribute, kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(TaggedBase, "VantorReflectTests", "TaggedBase", Object, kTypePublic)
VANTOR_CLASS_ATTRIBUTE_ARGS(TagAttribute, AttributeTypeArgument<TaggedBase>())
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(TaggedMiddle, "VantorReflectTests", "TaggedMiddle", TaggedBase, kTypePublic)
VANTOR_CLASS_ATTRIBUTE_ARGS(TagAttribute, AttributeTypeArgument<Target>(), AttributeIntArgument(7),
                            AttributeIntArgument(3), AttributeTextArgument("front"),
                            AttributeBoolArgument(true), AttributeFloatArgument(2.5f))
VANTOR_CLASS_ATTRIBUTE(BareAttribute, nullptr)
VANTOR_CLASS_ATTRIBUTE_ARGS(LoudTagAttribute, AttributeNullArgument())
VANTOR_CLASS_ATTRIBUTE(TagAttribute, nullptr)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(TaggedLeaf, "VantorReflectTests", "TaggedLeaf", TaggedMiddle, kTypePublic)
VANTOR_CLASS_ATTRIBUTE(NoteAttribute, "earlier name")
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Misdescribed, "VantorReflectTests", "Misdescribed", Object, kTypePublic)
VANTOR_CLASS_ATTRIBUTE_ARGS(NoteAttribute, AttributeIntArgument(1), AttributeIntArgument(2))
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(FailingAttribute, "VantorReflectTests", "FailingAttribute", Attribute, kTypePublic)
VANTOR_METHOD(".ctor", &Failing_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(FailingHolder, "VantorReflectTests", "FailingHolder", Object, kTypePublic)
VANTOR_CLASS_ATTRIBUTE(FailingAttribute, nullptr)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Target, "VantorReflectTests", "Target", Object, kTypePublic)
VANTOR_FIELD(base, kFieldPublic)
VANTOR_METHOD("Twice", &Target_Twice)
VANTOR_METHOD("Half", &Target_Half)
VANTOR_METHOD("Precise", &Target_Precise)
VANTOR_METHOD("Wide", &Target_Wide)
VANTOR_METHOD("Greet", &Target_Greet)
VANTOR_METHOD("Echo", &Target_Echo)
VANTOR_METHOD("Pick", &Target_PickFloat)
VANTOR_METHOD("Pick", &Target_Pick)
VANTOR_METHOD("Silent", &Target_Silent)
VANTOR_VIRTUAL_METHOD("Speak", &Target_Speak)
VANTOR_STATIC_METHOD("Static", &Target_Static)
VANTOR_METHOD("Fail", &Target_Fail)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(DerivedTarget, "VantorReflectTests", "DerivedTarget", Target, kTypePublic)
VANTOR_VIRTUAL_METHOD("Speak", &Derived_Speak)
VANTOR_CLASS_END()

void RegisterReflectTestImage()
{
    // A class added to this image needs its describe function here as well as its description
    // block. Where a class and its base are both listed, the base comes first.
    static const DescribeFn kClasses[] = {
        &TagAttribute::VantorDescribe,  &LoudTagAttribute::VantorDescribe, &NoteAttribute::VantorDescribe,
        &BareAttribute::VantorDescribe, &TaggedBase::VantorDescribe,       &TaggedMiddle::VantorDescribe,
        &TaggedLeaf::VantorDescribe,    &Misdescribed::VantorDescribe,     &FailingAttribute::VantorDescribe,
        &FailingHolder::VantorDescribe, &Target::VantorDescribe,           &DerivedTarget::VantorDescribe,
    };
    RegisterImage("VantorReflectTests.dll", kClasses);
}
} // namespace vtest
