// KavraEngine.GUIStyle, GUIStyleState, RectOffset, GUIContent and GUISkin over the GUI core's native
// style: offsets, wrappers pointing into the style and their ownership, names, line heights, the skin's
// style cache with its order, overrides and error style, making a skin current and enabling it.

#include <string>
#include <vector>

#include "Managed/KavraEngine/GUI/GUIContent.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Managed/KavraEngine/GUI/GUIStyle.h"
#include "Managed/KavraEngine/GUI/RectOffset.h"
#include "Managed/KavraEngine/Tests/EngineTestImage.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Text/Font.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

// Converts through a stack buffer of 512 bytes, ample for the short names used here. The result is
// a std::string of its own, so it stays valid after the buffer is gone.
std::string StyleText(const vantor::ManagedString* text)
{
    char buffer[512];
    return vantor::StringToUtf8(text, buffer, sizeof(buffer));
}

// Objects with a native record go through Keep(), which holds them until TearDown finalises them.
// Skins are held apart, because their styles exist only once the skin has been applied: a test
// calls Apply or MakeCurrent first and FinaliseSkinStyles after it.
class ManagedGUIStyleTest : public EngineTest
{
protected:
    void RegisterMoreClasses() override
    {
        // The tests create a Font and a Texture2D by class ID, so their classes have to be
        // registered before the engine comes up.
        RegisterGraphicsClasses();
        RegisterTextClasses();
        RegisterCameraClasses();
    }
    void SetUp() override
    {
        EngineTest::SetUp();
        GameObject::CreateMessageHandlerTable();
        RunClassInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        CommonScriptingClasses& common = GetScriptManagerRecord().commonClasses;
        common.scriptBehaviour = FindScriptingClass("KavraEngine.dll", "KavraEngine", "ScriptBehaviour");
        common.scriptableObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "ScriptableObject");
        CreateGUIState();
        // The list of callbacks heard is shared between tests. One test compares it whole, so
        // entries left by an earlier test would make it fail.
        Heard().clear();
    }
    void TearDown() override
    {
        // The current skin and its change handler are statics. Left set, they would leak into the
        // next test, and one test relies on there being no current skin at its start.
        ke::GUISkin::current = nullptr;
        ke::GUISkin::m_SkinChanged = nullptr;
        // The list holds its elements as plain vantor::Object, so Finalize is looked up on each
        // object's own class and called through the runtime.
        for (vantor::Ref<vantor::Object>& object : finalised)
            vantor::CallMethod<void>(vantor::FindMethod(object->klass, "Finalize", 0), object.ptr);
        finalised.clear();
        // The shared error and empty styles live for the process; the leak check wants them gone.
        for (vantor::Ref<ke::GUIStyle>* shared : {&ke::GUISkin::ms_Error, &ke::GUIStyle::s_None})
            if (shared->ptr != nullptr)
            {
                (*shared)->Finalize();
                *shared = nullptr;
            }
        DestroyGUIState();
        EngineTest::TearDown();
    }

    // Finalised at the end of the test (the collector does not run them before the leak check).
    template <class T> T* Keep(T* object)
    {
        finalised.push_back(object);
        return object;
    }
    // Without a name the style keeps the one it was constructed with.
    ke::GUIStyle* NewStyle(const char* name = nullptr)
    {
        ke::GUIStyle* style = Keep(ke::GUIStyle::New());
        if (name != nullptr)
            style->set_name(S(name));
        return style;
    }
    // A skin whose built-in styles are finalised with the test.
    ke::GUISkin* NewSkin()
    {
        ScopedLogCapture quiet; // made with its constructor, not CreateInstance: one warning
        ke::GUISkin* skin = ke::GUISkin::New();
        skins.push_back(skin);
        return skin;
    }
    // Hands the skin's built-in styles to the finalised list. Empty slots are skipped, and a style
    // placed in a slot after the call is not picked up, so this belongs after the step that fills
    // the slots.
    void FinaliseSkinStyles()
    {
        for (vantor::Ref<ke::GUISkin>& skin : skins)
            for (vantor::Ref<ke::GUIStyle>& style : skin->m_Slots)
                if (style.ptr != nullptr)
                    Keep(style.ptr);
    }

    // The reference points into the native record that the style owns. After Finalize nativePtr is
    // null, so neither the call nor an older reference may be used then.
    static ::GUIStyle& NativeOf(ke::GUIStyle* style) { return *static_cast<::GUIStyle*>(style->nativePtr); }

    ::Font* FontWithLineSpacing(float spacing)
    {
        // Builds a native font without any font data. The spacing is written after Reset so that
        // the defaults do not overwrite it.
        auto* font = static_cast<::Font*>(
            ::Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        font->m_LineSpacing = spacing;
        return font;
    }

    std::vector<vantor::Ref<vantor::Object>> finalised;
    std::vector<vantor::Ref<ke::GUISkin>> skins;
};

TEST_F(ManagedGUIStyleTest, RectOffsetSidesSumsAndRectangles)
{
    ke::RectOffset* offset = Keep(ke::RectOffset::New(1, 2, 3, 4));
    // The constructor takes left, right, top and bottom, so horizontal is 1 + 2 = 3 and vertical
    // is 3 + 4 = 7.
    EXPECT_EQ(offset->get_horizontal(), 3);
    EXPECT_EQ(offset->get_vertical(), 7);
    // Add grows the rectangle outward: x 10 - 1 = 9, y 10 - 3 = 7, width 100 + 3 = 103, height 50
    // + 7 = 57. Remove is its mirror image and moves the corner inward to 11 and 13.
    const ke::Rect grown = offset->Add(ke::Rect{10, 10, 100, 50});
    EXPECT_EQ((std::vector<float>{grown.x, grown.y, grown.width, grown.height}),
              (std::vector<float>{9, 7, 103, 57}));
    const ke::Rect shrunk = offset->Remove(ke::Rect{10, 10, 100, 50});
    EXPECT_EQ((std::vector<float>{shrunk.x, shrunk.y, shrunk.width, shrunk.height}),
              (std::vector<float>{11, 13, 97, 43}));
    EXPECT_EQ(StyleText(offset->ToString()), "RectOffset (l:1 r:2 t:3 b:4)");
    ke::RectOffset* plain = Keep(ke::RectOffset::New());
    EXPECT_EQ(plain->get_left() + plain->get_right() + plain->get_top() + plain->get_bottom(), 0);

    // A wrapper with no native record behind it. Its methods must raise a managed exception
    // instead of reading through null. It is not kept, as it has nothing to free.
    ke::RectOffset* empty = ke::RectOffset::NewInStyle(nullptr, nullptr);
    EXPECT_EQ(Catch([&] { empty->get_left(); }).message, "GetRef");
    EXPECT_EQ(Catch([&] { empty->Add(ke::Rect{}); }).message, "GetRef");
}

TEST_F(ManagedGUIStyleTest, ANewStyleHasTheCoreDefaultsAndItsFinaliserFreesIt)
{
    // Made with New and not NewStyle, because this test calls the finaliser itself and looks at
    // the style afterwards.
    ke::GUIStyle* style = ke::GUIStyle::New();
    ASSERT_NE(style->nativePtr, nullptr);
    const ::GUIStyle& native = NativeOf(style);
    EXPECT_TRUE(native.m_RichText);
    EXPECT_TRUE(native.m_StretchWidth);
    EXPECT_FALSE(native.m_WordWrap);
    EXPECT_EQ(native.m_States[0].textColor, ColorRGBAf(0, 0, 0, 1));
    EXPECT_TRUE(style->get_stretchWidth());
    EXPECT_FALSE(style->get_stretchHeight());
    // The native reference above dangles from here on. The checks that follow go through the
    // managed object, whose cleared pointer turns further use into a GetRef exception.
    style->Finalize();
    EXPECT_EQ(style->nativePtr, nullptr);
    EXPECT_EQ(Catch([&] { style->get_name(); }).message, "GetRef");

    // A state made on its own owns its native record, and its finaliser frees it. The states
    // handed out by a style, in the next test, do not own theirs.
    ke::GUIStyleState* state = ke::GUIStyleState::New();
    const ::GUIStyleState& nativeState = *static_cast<::GUIStyleState*>(state->nativePtr);
    EXPECT_EQ(nativeState.background.instanceID, 0);
    EXPECT_EQ(nativeState.textColor, ColorRGBAf(0, 0, 0, 1));
    state->Finalize();
    EXPECT_EQ(state->nativePtr, nullptr);
}

TEST_F(ManagedGUIStyleTest, StateAndOffsetWrappersPointIntoTheStyleAndFreeNothing)
{
    ke::GUIStyle* style = NewStyle();
    ke::GUIStyleState* normal = style->GetStyleState(0);
    // The wrapper is cached, so asking twice gives the same object. It also refers back to its
    // style, whose memory it points into.
    EXPECT_EQ(style->GetStyleState(0), normal);
    EXPECT_EQ(normal->sourceStyle.ptr, style);
    EXPECT_EQ(normal->nativePtr, &NativeOf(style).m_States[0]);
    EXPECT_EQ(style->GetStyleState(7)->nativePtr, &NativeOf(style).m_States[7]);
    // Written through the wrapper and read from the native record, which shows that the wrapper
    // holds no copy of the colour.
    normal->set_textColor(ke::Color{0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(NativeOf(style).m_States[0].textColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));

    EXPECT_EQ(style->get_border()->nativePtr, &NativeOf(style).m_Border);
    EXPECT_EQ(style->get_margin()->nativePtr, &NativeOf(style).m_Margin);
    EXPECT_EQ(style->get_padding()->nativePtr, &NativeOf(style).m_Padding);
    EXPECT_EQ(style->get_padding(), style->get_padding());
    style->get_padding()->set_left(6);
    // Margins may be negative, and the sign has to survive the way to the native field.
    style->get_margin()->set_bottom(-2);
    EXPECT_EQ(NativeOf(style).m_Padding.left, 6);
    EXPECT_EQ(NativeOf(style).m_Margin.bottom, -2);

    // A wrapper's finaliser frees nothing: the style's record stays whole (ASan reports a bad free).
    style->get_padding()->Finalize();
    // After both finalisers the getter must still give a wrapper onto the same native padding,
    // with the values written earlier unchanged.
    normal->Finalize();
    EXPECT_EQ(style->get_padding()->nativePtr, &NativeOf(style).m_Padding);
    EXPECT_EQ(NativeOf(style).m_Padding.left, 6);
    EXPECT_EQ(NativeOf(style).m_States[0].textColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
}

TEST_F(ManagedGUIStyleTest, NamesRoundTripAndFlagsReachTheNativeStyle)
{
    // The name mixes ASCII with UTF-8 sequences of two, three and four bytes. The four-byte one
    // does not fit a single 16-bit unit, so the conversion has to handle it as a pair in both
    // directions.
    ke::GUIStyle* style = NewStyle("Kn\xC3\xB6pfe \xE2\x86\x92 \xF0\x9F\x8F\x81");
    EXPECT_EQ(NativeOf(style).m_Name, "Kn\xC3\xB6pfe \xE2\x86\x92 \xF0\x9F\x8F\x81");
    EXPECT_EQ(StyleText(style->get_name()), "Kn\xC3\xB6pfe \xE2\x86\x92 \xF0\x9F\x8F\x81");
    EXPECT_EQ(StyleText(style->ToString()), "GUIStyle 'Kn\xC3\xB6pfe \xE2\x86\x92 \xF0\x9F\x8F\x81'");
    style->set_stretchWidth(false);
    style->set_stretchHeight(true);
    style->set_alignment(4);
    style->set_contentOffset({3.0f, -1.0f});
    EXPECT_FALSE(NativeOf(style).m_StretchWidth);
    EXPECT_TRUE(NativeOf(style).m_StretchHeight);
    EXPECT_EQ(NativeOf(style).m_Alignment, 4);
    EXPECT_EQ(NativeOf(style).m_ContentOffset, Vector2f(3.0f, -1.0f));

    struct Case
    {
        float fixedHeight;
        bool wordWrap;
        int imagePosition;
        bool depends;
    };
    // The height depends on the width when three things hold together: no fixed height, word wrap
    // on, and an image position other than 2. Each false case breaks just one of them, and the
    // last case shows that position 1 does not matter.
    for (const Case& c : {Case{0, true, 0, true}, Case{20, true, 0, false}, Case{0, false, 0, false},
                          Case{0, true, 2, false}, Case{0, true, 1, true}})
    {
        // The native fields are set directly, so the getter has to work from the native style and
        // not from values remembered on the managed side.
        NativeOf(style).m_FixedHeight = c.fixedHeight;
        NativeOf(style).m_WordWrap = c.wordWrap;
        NativeOf(style).m_ImagePosition = c.imagePosition;
        EXPECT_EQ(style->get_heightDependsOnWidth(), c.depends)
            << c.fixedHeight << " " << c.wordWrap << " " << c.imagePosition;
    }
}

TEST_F(ManagedGUIStyleTest, LineHeightsRoundHalfToEvenAndFontsComeBackThroughTheirReference)
{
    ke::GUIStyle* style = NewStyle();
    struct Case
    {
        float spacing;
        float expected;
    };
    // The ties tell this rounding from the usual one: 14.5 gives 14 and 2.5 gives 2, where
    // rounding half up would give 15 and 3. 15.5 goes up to 16 because that is the even neighbour,
    // and 14.6 is no tie and simply rounds to 15.
    for (const Case& c : {Case{14.5f, 14.0f}, Case{15.5f, 16.0f}, Case{14.6f, 15.0f}, Case{2.5f, 2.0f}})
    {
        ::Font* font = FontWithLineSpacing(c.spacing);
        ke::Font* wrapper = static_cast<ke::Font*>(ScriptingWrapperForObject(font));
        style->set_font(wrapper);
        EXPECT_EQ(style->get_font(), wrapper);
        EXPECT_EQ(NativeOf(style).m_Font.instanceID, font->GetInstanceID());
        EXPECT_EQ(style->get_lineHeight(), c.expected) << c.spacing;
    }
    // The read-back resolves the reference; another class clears it.
    style->cachedFont = nullptr;
    // With the cached wrapper dropped, the font can be found again only through the instance ID in
    // the native style.
    style->RefreshReferences();
    EXPECT_NE(style->get_font(), nullptr);
    EXPECT_EQ(style->get_font()->GetInstanceID(), NativeOf(style).m_Font.instanceID);
    // An engine object of another class fails the class test and clears the reference; so does null.
    auto* texture = ::Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault);
    // The cast forces a texture's wrapper past the compiler, so that the setter's check at run
    // time is what decides.
    style->set_font(reinterpret_cast<ke::Font*>(ScriptingWrapperForObject(texture)));
    EXPECT_EQ(NativeOf(style).m_Font.instanceID, 0);
    // A valid font is set first. The reference is already 0 after the texture, so without this
    // step clearing it with null would show nothing.
    style->set_font(static_cast<ke::Font*>(ScriptingWrapperForObject(FontWithLineSpacing(1.0f))));
    style->set_font(nullptr);
    EXPECT_EQ(NativeOf(style).m_Font.instanceID, 0);
    // Ties go to the even neighbour below zero as well: -2.5 rises to -2, not down to -3.
    EXPECT_EQ(ke::RoundHalfToEven(-2.5f), -2.0f);
    EXPECT_EQ(ke::RoundHalfToEven(3.5f), 4.0f);
}

TEST_F(ManagedGUIStyleTest, ContentConstructorsAndTemporaries)
{
    ke::GUIContent* none = ke::GUIContent::get_none();
    // The text is an empty string and not null, unlike that of the cleared temporary at the end of
    // this test.
    EXPECT_EQ(StyleText(none->get_text()), "");
    EXPECT_EQ(ke::GUIContent::get_none(), none);
    ke::GUIContent* text = ke::GUIContent::New(S("Play"));
    ke::GUIContent* copy = ke::GUIContent::NewCopy(text);
    EXPECT_EQ(StyleText(copy->get_text()), "Play");
    EXPECT_EQ(StyleText(copy->get_tooltip()), "");
    EXPECT_EQ(Catch([] { ke::GUIContent::NewCopy(nullptr); }).className, "NullReferenceException");
    // Temp reuses one shared object. The second call overwrites the first, so a reads "B" too, and
    // a result must be used before the next call to Temp.
    ke::GUIContent* a = ke::GUIContent::Temp(S("A"));
    ke::GUIContent* b = ke::GUIContent::Temp(S("B"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(StyleText(a->get_text()), "B");
    // Clears the shared object in place, so the pointer held here sees its text become null.
    ke::GUIContent::ClearStaticCache();
    EXPECT_EQ(a->get_text(), nullptr);
}

TEST_F(ManagedGUIStyleTest, TheSkinRegistersItsSlotsInOrderAndCustomStylesOverrideIgnoringCase)
{
    ke::GUISkin* skin = NewSkin();
    // Fills the slots and builds the name lookup. FinaliseSkinStyles has to come after it to find
    // the styles.
    skin->Apply();
    FinaliseSkinStyles();
    // Registration order: slots 0, 1, 2, 3, 6, 4, 5, 7 ... 19, under their fixed names.
    std::vector<std::string> order;
    skin->m_Styles->ForEachValue([&](const vantor::Ref<ke::GUIStyle>& style) { order.push_back(StyleText(style->get_name())); });
    const std::vector<std::string> expected = {"box",     "button",  "style2",  "label",   "window",
                                               "style4",  "style5",  "style7",  "style8",  "style9",
                                               "style10", "style11", "style12", "style13", "style14",
                                               "style15", "style16", "style17", "style18", "style19"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(skin->FindStyle(S("BUTTON")), skin->GetSlot(1));
    EXPECT_EQ(skin->FindStyle(S("Box")), skin->GetSlot(0));
    EXPECT_EQ(skin->FindStyle(S("wInDoW")), skin->GetSlot(6));

    // A custom style named like a built-in one in another case replaces it; null elements are skipped.
    ke::GUIStyle* custom = NewStyle("LABEL");
    ke::GUIStyle* extra = NewStyle("Speedometer");
    // The middle element is left null on purpose.
    auto* styles = vantor::ArrayOf<vantor::Ref<ke::GUIStyle>>::New(3);
    styles->Elements()[0] = custom;
    styles->Elements()[2] = extra;
    // Setting the array rebuilds the lookup at once, with no further Apply. The custom style takes
    // over the name in the lookup, while slot 3 keeps the built-in label.
    skin->set_customStyles(styles);
    EXPECT_EQ(skin->FindStyle(S("label")), custom);
    EXPECT_EQ(skin->FindStyle(S("SPEEDOMETER")), extra);
    EXPECT_EQ(skin->FindStyle(S("nothing")), nullptr);

    // Apply leaves the error style red and stretching in height.
    ke::GUIStyle* error = ke::GUISkin::get_error();
    EXPECT_TRUE(error->get_stretchHeight());
    EXPECT_EQ(NativeOf(error).m_States[0].textColor, ColorRGBAf(1, 0, 0, 1));

    // Null custom styles: a plain log message, the built-ins only.
    {
        ScopedLogCapture log;
        skin->set_customStyles(nullptr);
        EXPECT_EQ(log.Count(), 1u);
    }
    // The built-in label is found again once the custom styles are gone, so the override did not
    // destroy it.
    EXPECT_EQ(skin->FindStyle(S("label")), skin->GetSlot(3));
}

TEST_F(ManagedGUIStyleTest, UnknownNamesWarnAndGiveTheErrorStyle)
{
    ke::GUISkin* skin = NewSkin();
    skin->set_name(S("RaceSkin"));
    skin->Apply();
    // Collected now, because the skin is destroyed later in this test.
    FinaliseSkinStyles();
    {
        ScopedLogCapture log;
        // An unknown name yields the shared error style and not null, so a caller always has a
        // style to draw with. The single warning names both the style and the skin.
        EXPECT_EQ(skin->GetStyle(S("Nitro")), ke::GUISkin::get_error());
        ASSERT_EQ(log.Count(), 1u);
        const std::string text = log.All();
        EXPECT_NE(text.find("Nitro"), std::string::npos) << text;
        EXPECT_NE(text.find("RaceSkin"), std::string::npos) << text;
    }
    // The string conversion goes through the current skin, or gives the error style without one.
    {
        ScopedLogCapture log;
        // "button" is a built-in name, yet it gives the error style here: the skin has been
        // applied but not made current, and the conversion looks in the current skin.
        EXPECT_EQ(ke::GUIStyle::FromName(S("button")), ke::GUISkin::get_error());
        EXPECT_EQ(log.Count(), 1u);
    }
    skin->MakeCurrent();
    EXPECT_EQ(ke::GUIStyle::FromName(S("Button")), skin->GetSlot(1));
    // A destroyed skin finds nothing and says so.
    ke::Object::DestroyImmediate(skin);
    ScopedLogCapture log;
    EXPECT_EQ(skin->FindStyle(S("button")), nullptr);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(ManagedGUIStyleTest, MakeCurrentSetsTheDefaultFontAndCallsTheHandlerOnce)
{
    ke::GUISkin* skin = NewSkin();
    ::Font* font = FontWithLineSpacing(12.0f);
    // The field is set directly, so the font takes effect only when MakeCurrent runs.
    skin->m_Font = static_cast<ke::Font*>(ScriptingWrapperForObject(font));
    vantor::Class* listener = vantor::ClassOf<Listener>();
    // The delegate has a null target because the callback is a static method, looked up by its
    // name and its count of zero parameters.
    ke::GUISkin::m_SkinChanged = vantor::Cast<ke::GUISkin::SkinChangedHandler>(vantor::DelegateNew(
        vantor::ClassOf<ke::GUISkin::SkinChangedHandler>(), nullptr, vantor::FindMethod(listener, "FontCallback", 0)));
    skin->MakeCurrent();
    FinaliseSkinStyles();
    // The whole list is compared, so a second call of the handler would fail the test as surely as
    // a missing one.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"font callback"}));
    EXPECT_EQ(ke::GUISkin::current.ptr, skin);
    EXPECT_EQ(GetDefaultFontID(), font->GetInstanceID());
}

TEST_F(ManagedGUIStyleTest, EnablingTheSkinRefreshesEveryCachedStyle)
{
    ke::GUISkin* skin = NewSkin();
    // Gives the slots their styles, which then go through the enable step as already existing
    // objects.
    skin->Apply();
    FinaliseSkinStyles();
    ::Font* font = FontWithLineSpacing(12.0f);
    // The stored form changes under the managed caches, as loading a skin does.
    for (vantor::Ref<ke::GUIStyle>& style : skin->m_Slots)
        NativeOf(style.ptr).m_Font.instanceID = font->GetInstanceID();
    // The native font IDs were changed behind the managed styles, whose cached fonts know nothing
    // of it. OnEnable has to refresh them from the native side.
    skin->OnEnable();
    for (vantor::Ref<ke::GUIStyle>& style : skin->m_Slots)
    {
        // Stops the test here on a null font, since the next line dereferences it.
        ASSERT_NE(style->get_font(), nullptr);
        EXPECT_EQ(style->get_font()->GetInstanceID(), font->GetInstanceID());
        EXPECT_NE(style->m_States[7].ptr, nullptr) << "every state wrapper made and refreshed";
    }
}
} // namespace
} // namespace enginetest
