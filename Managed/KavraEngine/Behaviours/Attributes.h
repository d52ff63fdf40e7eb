#pragma once

// The attribute classes of the engine API. Their constructors store their arguments and nothing else; the
// engine reads some of them by class (component rules, field serialization), the rest are metadata only.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
// Stores a field that would not be stored otherwise (a non-public one). The engine finds it by name.
struct SerializeField : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(SerializeField);
};

// The second serialization marker: defined like SerializeField, applied nowhere.
struct SerializePrivateVariables : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(SerializePrivateVariables);
};

namespace serialization
{
// KavraEngine.Serialization.FormerlySerializedAsAttribute: an earlier name of the stored field it marks,
// which reading accepts.
struct FormerlySerializedAsAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(FormerlySerializedAsAttribute);
    vantor::Ref<vantor::ManagedString> m_oldName;
};
} // namespace serialization

// A component the script needs on its game object: added first when missing. The constructor stores one
// type as the first of the three.
struct ComponentDependencyAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(ComponentDependencyAttribute);
    vantor::Ref<vantor::SystemType> m_Type0;
    vantor::Ref<vantor::SystemType> m_Type1;
    vantor::Ref<vantor::SystemType> m_Type2;
};

// At most one component of the class that carries it (or of a class deriving from it) per game object.
struct SingleComponentAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(SingleComponentAttribute);
};

// The script runs outside play mode too.
struct RunInEditModeAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(RunInEditModeAttribute);
};

// The component's place in the add-component menu ("UI/Button", 30); not read at run time.
struct ComponentMenuEntryAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(ComponentMenuEntryAttribute);
    vantor::Ref<vantor::ManagedString> m_AddComponentMenu;
    int32_t m_Ordering;
};

// A command of the component's context menu ("Execute"); not read at run time.
struct MenuCommandAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(MenuCommandAttribute);
    vantor::Ref<vantor::ManagedString> m_Command;
};

// The default value text of an optional parameter. Equal to another instance of exactly this class with an
// equal value (two nulls are equal).
struct ParameterDefaultAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(ParameterDefaultAttribute);
    vantor::Ref<vantor::Object> m_Value;

    vantor::Object* get_value() const { return m_Value.ptr; }
    bool Equals(vantor::Object* other);
    int32_t GetHashCode();
};

// The metadata markers: no arguments, nothing stored.
#define KAVRA_MARKER_ATTRIBUTE(NAME, BASE)                                                                   \
    struct NAME : BASE                                                                                       \
    {                                                                                                        \
        VANTOR_DECLARE_CLASS(NAME);                                                                          \
    }
KAVRA_MARKER_ATTRIBUTE(DocsOmittedAttribute, vantor::Attribute);
KAVRA_MARKER_ATTRIBUTE(InternalCallMarkerAttribute, vantor::Attribute);
KAVRA_MARKER_ATTRIBUTE(PlainMarkerAttribute, vantor::Attribute);
KAVRA_MARKER_ATTRIBUTE(LibraryMarkerAttribute, vantor::Attribute);
KAVRA_MARKER_ATTRIBUTE(EngineMarkerAttribute, vantor::Attribute);
KAVRA_MARKER_ATTRIBUTE(ApiMarkerAttribute, vantor::Attribute);
// Takes a type and keeps nothing of it.
KAVRA_MARKER_ATTRIBUTE(TypeTagAttribute, vantor::Attribute);
// The base of the inspector attributes.
KAVRA_MARKER_ATTRIBUTE(InspectorAttribute, vantor::Attribute);
#undef KAVRA_MARKER_ATTRIBUTE

// Help shown for a field ("Can the Selectable be interacted with?").
struct HelpTextAttribute : InspectorAttribute
{
    VANTOR_DECLARE_CLASS(HelpTextAttribute);
    vantor::Ref<vantor::ManagedString> m_Text;
};

// Space before a field, in pixels.
struct SpacingAttribute : InspectorAttribute
{
    VANTOR_DECLARE_CLASS(SpacingAttribute);
    float m_Height;
};

// The range a number field is edited in.
struct ValueRangeAttribute : InspectorAttribute
{
    VANTOR_DECLARE_CLASS(ValueRangeAttribute);
    float m_Min;
    float m_Max;
};

// Lines of a text field.
struct LineCountAttribute : InspectorAttribute
{
    VANTOR_DECLARE_CLASS(LineCountAttribute);
    int32_t m_Lines;
};

// Minimum and maximum lines of a text box field.
struct TextBoxLinesAttribute : InspectorAttribute
{
    VANTOR_DECLARE_CLASS(TextBoxLinesAttribute);
    int32_t m_MinLines;
    int32_t m_MaxLines;
};
} // namespace kavraengine
