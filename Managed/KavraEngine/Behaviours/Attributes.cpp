/*
 * Gives the attribute classes their constructors and registers them with the runtime. Constructors
 * copy their arguments into fields without checking them, and markers share one empty constructor.
 * Only ParameterDefaultAttribute has behaviour beyond that: it compares and hashes by the value it
 * holds. The tables in the second half tie each class to its base, fields and constructor thunks,
 * and the inspector attributes are registered under InspectorAttribute instead of directly under
 * Attribute.
 */
#include "Managed/KavraEngine/Behaviours/Attributes.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
namespace
{
using vantor::ManagedString;
using vantor::Method;
using vantor::SystemType;

// A template, so that each marker class gets a constructor thunk with its own self type.
template <class T> void Empty_ctor(T*, const Method*) {}

// The name is stored as given; a null is not refused.
void FormerlySerializedAs_ctor(serialization::FormerlySerializedAsAttribute* self, ManagedString* oldName,
                               const Method*)
{
    self->m_oldName = oldName;
}

// Writes only the first of the three type fields. GetRequiredComponents of AttributeHelperEngine
// reads all three and leaves nulls out when it builds its list.
void ComponentDependency_ctor(ComponentDependencyAttribute* self, SystemType* type, const Method*)
{
    self->m_Type0 = type;
}

// The form without an ordering.
void ComponentMenuEntry_ctor(ComponentMenuEntryAttribute* self, ManagedString* menu, const Method*)
{
    self->m_AddComponentMenu = menu;
    // Set explicitly, so that this form gives the same result as the other constructor called with
    // an ordering of 0.
    self->m_Ordering = 0;
}

// Any ordering is accepted, negative ones included.
void ComponentMenuEntry_ctorOrdering(ComponentMenuEntryAttribute* self, ManagedString* menu, int32_t ordering,
                                     const Method*)
{
    self->m_AddComponentMenu = menu;
    self->m_Ordering = ordering;
}

void MenuCommand_ctor(MenuCommandAttribute* self, ManagedString* command, const Method*)
{
    self->m_Command = command;
}

// Keeps a reference to any kind of object. Null is a valid value, and both Equals and GetHashCode
// have a branch for it.
void ParameterDefault_ctor(ParameterDefaultAttribute* self, vantor::Object* value, const Method*)
{
    self->m_Value = value;
}

// The temporary Ref covers the call; what comes back is a plain pointer to the stored object, or
// null.
vantor::Object* ParameterDefault_get_value(ParameterDefaultAttribute* self, const Method*)
{
    return vantor::Ref<ParameterDefaultAttribute>(self)->get_value();
}

// Registered as a virtual method below, so a comparison made through System.Object arrives here
// too.
bool ParameterDefault_Equals(ParameterDefaultAttribute* self, vantor::Object* other, const Method*)
{
    return self->Equals(other);
}

int32_t ParameterDefault_GetHashCode(ParameterDefaultAttribute* self, const Method*)
{
    return self->GetHashCode();
}

// The type has to stay in the parameter list for the constructor to take one argument, though the
// class has no field to hold it.
void TypeTag_ctor(TypeTagAttribute*, SystemType*, const Method*) {}

void HelpText_ctor(HelpTextAttribute* self, ManagedString* text, const Method*)
{
    self->m_Text = text;
}

// The height is not limited; zero and negative values are stored unchanged.
void Spacing_ctor(SpacingAttribute* self, float height, const Method*)
{
    self->m_Height = height;
}

// The bounds are neither compared nor swapped: arguments of 5 and 1 leave m_Min at 5 and m_Max at
// 1.
void ValueRange_ctor(ValueRangeAttribute* self, float min, float max, const Method*)
{
    self->m_Min = min;
    self->m_Max = max;
}

void LineCount_ctor(LineCountAttribute* self, int32_t lines, const Method*)
{
    self->m_Lines = lines;
}

// As with ValueRange, the order of the two limits is not checked.
void TextBoxLines_ctor(TextBoxLinesAttribute* self, int32_t minLines, int32_t maxLines, const Method*)
{
    self->m_MinLines = minLines;
    self->m_MaxLines = maxLines;
}

// System.Object's own hash, not the override of this class.
int32_t IdentityHash(vantor::Object* object)
{
    // Looked up on the first call and kept for later ones. The search starts at System.Object's
    // class and asks for the overload with 0 parameters.
    static const Method* s_Method = vantor::FindMethod(vantor::ClassOf<vantor::Object>(), "GetHashCode", 0);
    // Must run that very method. A call dispatched on the object's class would come back to
    // ParameterDefaultAttribute::GetHashCode, which calls this function when its value is null,
    // and would never end.
    return vantor::CallMethod<int32_t>(s_Method, object);
}
} // namespace

// Compares the held values, not the attribute objects, so two separate instances can be equal.
bool ParameterDefaultAttribute::Equals(vantor::Object* other)
{
    // The class pointers must be identical, which is what makes the static_cast below valid. The
    // null test has to come first because klass is read from other.
    if (other == nullptr || other->klass != vantor::ClassOf<ParameterDefaultAttribute>())
        return false;
    vantor::Object* mine = m_Value.ptr;
    vantor::Object* theirs = static_cast<ParameterDefaultAttribute*>(other)->m_Value.ptr;
    // Settles the case of no value here, so ObjectEquals gets a non-null first argument. Null
    // against null is true and null against a string is false; a string against null goes on to
    // ObjectEquals.
    if (mine == nullptr)
        return theirs == nullptr;
    return vantor::ObjectEquals(mine, theirs);
}

int32_t ParameterDefaultAttribute::GetHashCode()
{
    return m_Value.ptr != nullptr ? vantor::ObjectGetHashCode(m_Value.ptr) : IdentityHash(this);
}

// Shared by every class here except InspectorAttribute, which is abstract instead of sealed
// because the inspector attributes derive from it.
constexpr uint32_t kPublicAttribute = vantor::kTypePublic | vantor::kTypeSealed;

VANTOR_CLASS_BEGIN(SerializeField, "KavraEngine", "SerializeField", vantor::Attribute, kPublicAttribute)
VANTOR_METHOD(".ctor", &Empty_ctor<SerializeField>)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SerializePrivateVariables, "KavraEngine", "SerializePrivateVariables", vantor::Attribute,
                   kPublicAttribute)
VANTOR_METHOD(".ctor", &Empty_ctor<SerializePrivateVariables>)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(serialization::FormerlySerializedAsAttribute, "KavraEngine.Serialization",
                   "FormerlySerializedAsAttribute", vantor::Attribute, kPublicAttribute)
VANTOR_FIELD(m_oldName, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &FormerlySerializedAs_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ComponentDependencyAttribute, "KavraEngine", "ComponentDependencyAttribute",
                   vantor::Attribute, kPublicAttribute)
VANTOR_FIELD(m_Type0, vantor::kFieldPublic)
VANTOR_FIELD(m_Type1, vantor::kFieldPublic)
VANTOR_FIELD(m_Type2, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &ComponentDependency_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SingleComponentAttribute, "KavraEngine", "SingleComponentAttribute", vantor::Attribute,
                   kPublicAttribute)
VANTOR_METHOD(".ctor", &Empty_ctor<SingleComponentAttribute>)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(RunInEditModeAttribute, "KavraEngine", "RunInEditModeAttribute", vantor::Attribute,
                   kPublicAttribute)
VANTOR_METHOD(".ctor", &Empty_ctor<RunInEditModeAttribute>)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ComponentMenuEntryAttribute, "KavraEngine", "ComponentMenuEntryAttribute",
                   vantor::Attribute, kPublicAttribute)
VANTOR_FIELD(m_AddComponentMenu, vantor::kFieldPrivate)
VANTOR_FIELD(m_Ordering, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &ComponentMenuEntry_ctor)
VANTOR_METHOD(".ctor", &ComponentMenuEntry_ctorOrdering)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(MenuCommandAttribute, "KavraEngine", "MenuCommandAttribute", vantor::Attribute,
                   kPublicAttribute)
VANTOR_FIELD(m_Command, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &MenuCommand_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ParameterDefaultAttribute, "KavraEngine", "ParameterDefaultAttribute", vantor::Attribute,
                   kPublicAttribute)
VANTOR_FIELD(m_Value, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &ParameterDefault_ctor)
VANTOR_METHOD("get_value", &ParameterDefault_get_value)
VANTOR_VIRTUAL_METHOD("Equals", &ParameterDefault_Equals)
VANTOR_VIRTUAL_METHOD("GetHashCode", &ParameterDefault_GetHashCode)
VANTOR_CLASS_END()
#define KAVRA_DESCRIBE_MARKER(NAME, BASE, FLAGS)                                                             \
    VANTOR_CLASS_BEGIN(NAME, "KavraEngine", #NAME, BASE, FLAGS)                                              \
    VANTOR_METHOD(".ctor", &Empty_ctor<NAME>)                                                                \
    VANTOR_CLASS_END()
KAVRA_DESCRIBE_MARKER(DocsOmittedAttribute, vantor::Attribute, kPublicAttribute)
KAVRA_DESCRIBE_MARKER(InternalCallMarkerAttribute, vantor::Attribute, kPublicAttribute)
KAVRA_DESCRIBE_MARKER(PlainMarkerAttribute, vantor::Attribute, kPublicAttribute)
KAVRA_DESCRIBE_MARKER(LibraryMarkerAttribute, vantor::Attribute, kPublicAttribute)
KAVRA_DESCRIBE_MARKER(EngineMarkerAttribute, vantor::Attribute, kPublicAttribute)
KAVRA_DESCRIBE_MARKER(ApiMarkerAttribute, vantor::Attribute, kPublicAttribute)
KAVRA_DESCRIBE_MARKER(InspectorAttribute, vantor::Attribute, vantor::kTypePublic | vantor::kTypeAbstract)
#undef KAVRA_DESCRIBE_MARKER
VANTOR_CLASS_BEGIN(TypeTagAttribute, "KavraEngine", "TypeTagAttribute", vantor::Attribute, kPublicAttribute)
VANTOR_METHOD(".ctor", &TypeTag_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(HelpTextAttribute, "KavraEngine", "HelpTextAttribute", InspectorAttribute,
                   kPublicAttribute)
VANTOR_FIELD(m_Text, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &HelpText_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SpacingAttribute, "KavraEngine", "SpacingAttribute", InspectorAttribute, kPublicAttribute)
VANTOR_FIELD(m_Height, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Spacing_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ValueRangeAttribute, "KavraEngine", "ValueRangeAttribute", InspectorAttribute,
                   kPublicAttribute)
VANTOR_FIELD(m_Min, vantor::kFieldPublic)
VANTOR_FIELD(m_Max, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &ValueRange_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(LineCountAttribute, "KavraEngine", "LineCountAttribute", InspectorAttribute,
                   kPublicAttribute)
VANTOR_FIELD(m_Lines, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &LineCount_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(TextBoxLinesAttribute, "KavraEngine", "TextBoxLinesAttribute", InspectorAttribute,
                   kPublicAttribute)
VANTOR_FIELD(m_MinLines, vantor::kFieldPublic)
VANTOR_FIELD(m_MaxLines, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TextBoxLines_ctor)
VANTOR_CLASS_END()
} // namespace kavraengine
