/*
 * Exercises reflection over the test image and a few library classes: building attributes,
 * invoking methods by name, passing arguments by reference, reading fields, and logging exceptions
 * from finalisers. Most tests walk a table of cases, run the call inside CatchManaged, and turn
 * the outcome into text so that class and value are compared in one step. The invocation table
 * also compares the call log shared with the test image, which has to be cleared before each case
 * because the methods only append to it.
 */
#include "Platform/Vantor/CoreLibrary/Reflection.h"
#include "Platform/Vantor/Tests/ReflectTestImage.h"
#include "Platform/Vantor/Tests/VantorTestSupport.h"
#include "Platform/Vantor/VantorAttributes.h"
#include "Platform/Vantor/VantorReflectInvoke.h"

#include "Runtime/Foundation/Log/LogCapture.h"

#include <cstring>
#include <functional>
#include <vector>

namespace vtest
{
namespace
{
// Adds nothing to VantorTest; it only gives these tests a suite name of their own.
class ReflectTest : public VantorTest
{
};

// Joins the full class name and the message, so one comparison checks both. "nothing" stands for a
// call that raised no exception.
std::string Describe(Object* exception)
{
    return exception == nullptr ? "nothing"
                                : ClassName(exception->klass) + ": " + ExceptionMessage(exception);
}

// Reads the class of each element, not the element class of the array, so a LoudTag inside an
// array of Tags appears under its own name. Null elements are not allowed, as each one is
// dereferenced.
std::vector<std::string> ClassNames(ManagedArray* array)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < ArrayGetLength(array); ++i)
        names.push_back(ClassName(ArrayGetReference(array, static_cast<int32_t>(i))->klass));
    return names;
}

TEST_F(ReflectTest, AttributesAreBuiltWithTheirRecordedArguments)
{
    ManagedArray* tags = ClassGetCustomAttributes(ClassOf<TaggedMiddle>(), ClassOf<TagAttribute>(), false);
    ASSERT_NE(tags, nullptr);
    // The array is typed by the class asked for, even though one of its elements is of a derived
    // class.
    EXPECT_EQ(tags->klass, GetArrayClass(ClassOf<TagAttribute>()));
    // Declaration order; the derived LoudTag counts as a Tag, Bare does not.
    ASSERT_EQ(ClassNames(tags), (std::vector<std::string>{"VantorReflectTests.TagAttribute",
                                                          "VantorReflectTests.LoudTagAttribute",
                                                          "VantorReflectTests.TagAttribute"}));
    // Index 0 is the six-argument tag, because the order was asserted just above. The static_cast
    // does no checking of its own and relies on that assertion.
    auto* full = static_cast<TagAttribute*>(ArrayGetReference(tags, 0));
    EXPECT_EQ(full->constructorUsed, 6);
    EXPECT_EQ(ClassFromSystemType(full->type.ptr), ClassOf<Target>());
    EXPECT_EQ(full->count, 7);
    EXPECT_EQ(full->weight, 3.0f) << "an int argument for a float parameter";
    EXPECT_EQ(Utf8(full->label.ptr), "front");
    EXPECT_TRUE(full->flag);
    ASSERT_NE(full->value.ptr, nullptr);
    EXPECT_EQ(UnboxAs<float>(full->value.ptr), 2.5f) << "a number for an object parameter is boxed";
    auto* loud = static_cast<TagAttribute*>(ArrayGetReference(tags, 1));
    // The recorded argument is a single null. It still counts as an argument, so the constructor
    // with one parameter runs and not the one without.
    EXPECT_EQ(loud->constructorUsed, 1);
    EXPECT_EQ(loud->type.ptr, nullptr);
    EXPECT_EQ(static_cast<TagAttribute*>(ArrayGetReference(tags, 2))->constructorUsed, 0);

    // Each query builds new instances.
    ManagedArray* again = ClassGetCustomAttributes(ClassOf<TaggedMiddle>(), ClassOf<TagAttribute>(), false);
    EXPECT_NE(ArrayGetReference(again, 0), ArrayGetReference(tags, 0));

    // A text alone is the one string argument; a class without constructor comes back zeroed.
    ManagedArray* notes = ClassGetCustomAttributes(ClassOf<TaggedLeaf>(), nullptr, false);
    ASSERT_EQ(ClassNames(notes), (std::vector<std::string>{"VantorReflectTests.NoteAttribute"}));
    // With no filter class the array is typed by the common base, Attribute, even when all it
    // holds is one Note.
    EXPECT_EQ(notes->klass, GetArrayClass(ClassOf<Attribute>()));
    EXPECT_EQ(Utf8(static_cast<NoteAttribute*>(ArrayGetReference(notes, 0))->text.ptr), "earlier name");
    ManagedArray* bare = ClassGetCustomAttributes(ClassOf<TaggedMiddle>(), ClassOf<BareAttribute>(), false);
    ASSERT_EQ(ArrayGetLength(bare), 1u);
    EXPECT_EQ(ArrayGetReference(bare, 0)->klass, ClassOf<BareAttribute>());
}

TEST_F(ReflectTest, InheritanceDecidesWhetherBaseClassesCount)
{
    struct Case
    {
        Class* klass;
        Class* attribute;
        bool inherit;
        size_t count;
    };
    // The Leaf totals follow the chain. Unfiltered, one Note of its own, four attributes from
    // Middle and one from Base make 6. Filtered by Tag, Middle gives two Tags and a LoudTag and
    // Base one Tag, making 4. The filter works downwards only: Base's plain Tag is no LoudTag, and
    // Middle does not see the Note on its derived class.
    const std::vector<Case> cases = {
        {ClassOf<TaggedLeaf>(), ClassOf<TagAttribute>(), false, 0},
        {ClassOf<TaggedLeaf>(), ClassOf<TagAttribute>(), true, 4},
        {ClassOf<TaggedLeaf>(), nullptr, true, 6},
        {ClassOf<TaggedBase>(), ClassOf<LoudTagAttribute>(), true, 0},
        {ClassOf<TaggedMiddle>(), ClassOf<NoteAttribute>(), true, 0},
        {ClassOf<Target>(), nullptr, false, 0},
    };
    for (const Case& c : cases)
    {
        const std::string label = ClassName(c.klass) + (c.inherit ? " inherit" : " own");
        EXPECT_EQ(ArrayGetLength(ClassGetCustomAttributes(c.klass, c.attribute, c.inherit)), c.count)
            << label;
        // The yes-or-no query must agree with the number of instances built for the same
        // arguments, including a null attribute class, which matches any attribute.
        EXPECT_EQ(ClassIsDefined(c.klass, c.attribute, c.inherit), c.count > 0) << label;
    }
    // Own attributes come before the base class's.
    ManagedArray* all = ClassGetCustomAttributes(ClassOf<TaggedLeaf>(), nullptr, true);
    EXPECT_EQ(ClassNames(all).front(), "VantorReflectTests.NoteAttribute");
    // Index 5 is the last of the six. The tag on TaggedBase records TaggedBase as its type, which
    // proves where this instance came from.
    auto* last = static_cast<TagAttribute*>(ArrayGetReference(all, 5));
    EXPECT_EQ(ClassFromSystemType(last->type.ptr), ClassOf<TaggedBase>());
}

TEST_F(ReflectTest, AttributesThatCannotBeBuiltRaise)
{
    // NoteAttribute has one constructor, taking a string, so the two recorded ints fit nothing.
    // The message names the attribute class, not the class that carries it.
    EXPECT_EQ(
        Describe(CatchManaged([] { ClassGetCustomAttributes(ClassOf<Misdescribed>(), nullptr, false); })),
        "System.MissingMethodException: Constructor on type 'VantorReflectTests.NoteAttribute' not found.");
    // The constructor's own exception reaches the caller as it is, not wrapped in another.
    EXPECT_EQ(
        Describe(CatchManaged([] { ClassGetCustomAttributes(ClassOf<FailingHolder>(), nullptr, false); })),
        "System.InvalidOperationException: attribute refused");
    // Testing for the attribute builds nothing.
    EXPECT_TRUE(ClassIsDefined(ClassOf<FailingHolder>(), ClassOf<FailingAttribute>(), false));
}

// These two sets differ only in the instance and static bits, so a case that swaps them tests just
// that distinction.
constexpr uint32_t kInstance = kBindingInvokeMethod | kBindingInstance | kBindingPublic | kBindingNonPublic;
constexpr uint32_t kStatic = kBindingInvokeMethod | kBindingStatic | kBindingPublic | kBindingNonPublic;

// An empty list gives an array of length zero, which is not the same as passing no array, and a
// nullptr in the list becomes a null element that counts as an argument.
ManagedArray* Arguments(std::initializer_list<Object*> values)
{
    ManagedArray* array = ArrayNew(ClassOf<Object>(), static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (Object* value : values)
        ArraySetReference(array, i++, value);
    return array;
}

// Puts the type before the value, so an int 9 and a long 9 do not compare equal. std::to_string
// prints six decimals, hence "1.500000" for 1.5. Objects of other classes are shown by class name
// only, and a method without a result reads as "null".
std::string ResultText(Object* result)
{
    if (result == nullptr)
        return "null";
    const Class* k = result->klass;
    if (k == TypeTraits<int32_t>::Get())
        return "int " + std::to_string(UnboxAs<int32_t>(result));
    if (k == TypeTraits<bool>::Get())
        return UnboxAs<bool>(result) ? "bool true" : "bool false";
    if (k == TypeTraits<int64_t>::Get())
        return "long " + std::to_string(UnboxAs<int64_t>(result));
    if (k == TypeTraits<float>::Get())
        return "float " + std::to_string(UnboxAs<float>(result));
    if (k == TypeTraits<double>::Get())
        return "double " + std::to_string(UnboxAs<double>(result));
    if (k == ClassOf<ManagedString>())
        return "string " + Utf8(static_cast<ManagedString*>(result));
    return ClassName(k);
}

TEST_F(ReflectTest, InvokeMemberChoosesByNameFlagsAndArgumentClasses)
{
    Target* target = New<Target>();
    // The base feeds into Twice: an argument of 4 gives 9, and a null argument, taken as 0, gives
    // 1.
    target->base = 1;
    Object* derived = New<DerivedTarget>();
    struct Case
    {
        const char* name;
        uint32_t flags;
        Object* target;
        // A function rather than a finished array, so the arguments are made when the case runs.
        std::function<ManagedArray*()> arguments;
        std::string result;
        std::string called;
    };
    // Between them the cases cover exact matches, widening (int to float, float to double, int to
    // long) and the choice between overloads. Silent accepts both a null array and an empty one.
    // Speak on the derived object must reach the override and return 2. Static gives the same kind
    // of result with or without a target, so a target that is not needed does no harm.
    const std::vector<Case> cases = {
        {"Twice", kInstance, target, [] { return Arguments({Box(int32_t(4))}); }, "int 9", "Twice(4)"},
        // A null argument for a number parameter passes the number's default.
        {"Twice", kInstance, target, [] { return Arguments({nullptr}); }, "int 1", "Twice(0)"},
        {"Half", kInstance, target, [] { return Arguments({Box(3.0f)}); }, "float 1.500000", "Half(float)"},
        {"Half", kInstance, target, [] { return Arguments({Box(int32_t(3))}); }, "float 1.500000",
         "Half(float)"},
        {"Precise", kInstance, target, [] { return Arguments({Box(0.25f)}); }, "double 0.250000",
         "Precise(double)"},
        {"Wide", kInstance, target, [] { return Arguments({Box(int32_t(-5))}); }, "long -5", "Wide(long)"},
        {"Greet", kInstance, target, [] { return Arguments({StringNew("kit")}); }, "string hello kit",
         "Greet(kit)"},
        {"Echo", kInstance, target, [&] { return Arguments({derived}); }, "VantorReflectTests.DerivedTarget",
         "Echo(object)"},
        {"Echo", kInstance, target, [] { return Arguments({nullptr}); }, "null", "Echo(object)"},
        {"Pick", kInstance, target, [] { return Arguments({Box(int32_t(1))}); }, "null", "Pick(int)"},
        {"Pick", kInstance, target, [] { return Arguments({Box(1.0f)}); }, "null", "Pick(float)"},
        {"Silent", kInstance, target, [] { return nullptr; }, "null", "Silent()"},
        {"Silent", kInstance, target, [] { return Arguments({}); }, "null", "Silent()"},
        {"Speak", kInstance, derived, [] { return nullptr; }, "int 2", "DerivedTarget.Speak()"},
        {"sPEAK", kInstance | kBindingIgnoreCase, target, [] { return nullptr; }, "int 1", "Target.Speak()"},
        {"Static", kStatic, nullptr, [] { return Arguments({Box(int32_t(2))}); }, "int 3", "Static(2)"},
        {"Static", kStatic, target, [] { return Arguments({Box(int32_t(5))}); }, "int 6", "Static(5)"},
    };
    for (const Case& c : cases)
    {
        // Without this the log would still hold the line of the case before, and the comparison
        // with a single entry would fail from the second case on.
        TargetCalls().clear();
        Object* result = nullptr;
        Object* raised = CatchManaged(
            [&]
            {
                // The search starts at the target's own class, so Speak is looked up on
                // DerivedTarget for the derived object. A static case without a target has no
                // class to offer and falls back to Target.
                result = TypeInvokeMember(c.target ? c.target->klass : ClassOf<Target>(), StringNew(c.name),
                                          c.flags, c.target, c.arguments());
            });
        // Checked before the result, because a call that raised leaves the result null, which on
        // its own looks like a method without a result.
        EXPECT_EQ(Describe(raised), "nothing") << c.name;
        EXPECT_EQ(ResultText(result), c.result) << c.name;
        EXPECT_EQ(TargetCalls(), std::vector<std::string>{c.called}) << c.name;
    }
}

TEST_F(ReflectTest, InvokeMemberErrors)
{
    Target* target = New<Target>();
    struct Case
    {
        const char* label;
        const char* name;
        uint32_t flags;
        Object* target;
        std::function<ManagedArray*()> arguments;
        std::string raised;
    };
    // Ends after the dot and inside an open quote; each case adds the method name and the closing
    // quote.
    const std::string missing = "System.MissingMethodException: Method 'VantorReflectTests.Target.";
    // A wrong name, a wrong kind of method, a wrong number of arguments and an argument of the
    // wrong type all end in the same MissingMethodException. Conversion goes by type and not by
    // value: a boxed long 4 is refused for an int although 4 would fit. The array holding one null
    // is one argument too many for Silent, unlike a null array.
    const std::vector<Case> cases = {
        {"unknown name", "Nope", kInstance, target, [] { return nullptr; }, missing + "Nope' not found."},
        {"static method, instance flags", "Static", kInstance, target,
         [] { return Arguments({Box(int32_t(1))}); }, missing + "Static' not found."},
        {"instance method, static flags", "Twice", kStatic, nullptr,
         [] { return Arguments({Box(int32_t(1))}); }, missing + "Twice' not found."},
        {"text for an int", "Twice", kInstance, target, [] { return Arguments({StringNew("4")}); },
         missing + "Twice' not found."},
        {"narrowing", "Twice", kInstance, target, [] { return Arguments({Box(int64_t(4))}); },
         missing + "Twice' not found."},
        {"too many arguments", "Silent", kInstance, target, [] { return Arguments({nullptr}); },
         missing + "Silent' not found."},
        {"constructor by name", ".ctor", kInstance, target, [] { return nullptr; },
         missing + ".ctor' not found."},
        {"no target", "Silent", kInstance, nullptr, [] { return nullptr; },
         "System.NullReferenceException: Non-static method requires a target."},
        {"method raises", "Fail", kInstance, target, [] { return nullptr; },
         "System.InvalidOperationException: target refused"},
        {"no invoke flag", "Silent", kBindingInstance | kBindingPublic, target, [] { return nullptr; },
         "System.ArgumentException: The binding flags ask for no method invocation."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(CatchManaged(
                      [&] {
                          TypeInvokeMember(ClassOf<Target>(), StringNew(c.name), c.flags, c.target,
                                           c.arguments());
                      })),
                  c.raised)
            << c.label;
    EXPECT_EQ(Describe(CatchManaged(
                  [&] { TypeInvokeMember(ClassOf<Target>(), nullptr, kInstance, target, nullptr); })),
              "System.ArgumentNullException: Value cannot be null.\nParameter name: name");
}
// Kept out of line so that references to the new objects stay in a frame that is gone on return.
// Inlined into the test, they could linger in its frame and keep the objects alive through the
// collections.
[[gnu::noinline]] void MakeRaisingFinalizers(int count)
{
    for (int i = 0; i < count; ++i)
        New<RaisingFinalizer>();
}

// An exception cannot leave a finaliser: each one is logged, and the finalisers after it still run.
TEST_F(ReflectTest, AFinaliserExceptionIsLoggedAndTheNextFinalisersRun)
{
    // Drains finalisers left over from earlier work before the counter is reset, so that later
    // runs are not mixed with older ones.
    RunPendingFinalizers();
    RaisingFinalizerRuns() = 0;
    MakeRaisingFinalizers(50);
    ClearStack();
    for (int i = 0; i < 3; ++i)
        CollectGarbage();
    // Capture begins after the collections and before the finalisers are run. The two counts below
    // agree only if every counted run happens while the capture is active.
    ScopedLogCapture log;
    RunPendingFinalizers();
    // Up to ten of the fifty objects may escape collection. Far more than one run is still needed,
    // since that shows that an exception does not stop the finalisers after it.
    ASSERT_GE(RaisingFinalizerRuns(), 40);
    EXPECT_EQ(log.Count(), static_cast<size_t>(RaisingFinalizerRuns()));
    // rfind with position 0 tests for a prefix, so a logged text may carry more after the message.
    for (const std::string& text : log.Texts())
        EXPECT_EQ(text.rfind("System.InvalidOperationException: finaliser refused", 0), 0u) << text;
}

// TryGetValue's value is an out parameter: the call gets the address of a slot
// of its own and the slot comes back into the argument array, never a write
// through the argument object (a box's header) or through null.
TEST_F(ReflectTest, ByReferenceArgumentsComeBackInTheArgumentArray)
{
    using IntMap = Dictionary<Ref<ManagedString>, int32_t>;
    using TextMap = Dictionary<Ref<ManagedString>, Ref<ManagedString>>;
    // The two maps differ in what the out slot holds: a plain int in one and a managed reference
    // in the other.
    IntMap* ints = IntMap::New();
    IntMap::Add(ints, StringNew("lap"), 7, nullptr);
    TextMap* texts = TextMap::New();
    TextMap::Add(texts, StringNew("track"), StringNew("harbour"), nullptr);
    const Method* intGet = FindMethod(ints->klass, "TryGetValue", 2);
    const Method* textGet = FindMethod(texts->klass, "TryGetValue", 2);
    ASSERT_NE(intGet, nullptr);
    ASSERT_NE(textGet, nullptr);

    // Both routes into a call must treat the out parameter alike: one is given the method
    // directly, the other finds it by name and ignores the method passed to the lambda.
    for (bool byName : {false, true})
    {
        SCOPED_TRACE(byName ? "InvokeMember" : "MethodBase.Invoke");
        auto invoke = [&](Object* target, const Method* method, ManagedArray* arguments)
        {
            return byName ? TypeInvokeMember(target->klass, StringNew("TryGetValue"), kInstance, target,
                                             arguments)
                          : MethodInvokeObjects(method, target, arguments);
        };
        // Kept in a variable of its own so it can be checked after the call. The array slot must
        // then hold a result of 7 while this box still reads 0.
        Object* zero = Box(int32_t{0});
        ManagedArray* boxed = Arguments({StringNew("lap"), zero});
        EXPECT_EQ(ResultText(invoke(ints, intGet, boxed)), "bool true");
        EXPECT_EQ(ResultText(ArrayGetReference(boxed, 1)), "int 7");
        EXPECT_EQ(zero->klass, TypeTraits<int32_t>::Get()) << "the given box is left whole";
        EXPECT_EQ(UnboxAs<int32_t>(zero), 0);
        // With null in the slot there is no box to take a type from, yet an int box must still
        // come back.
        ManagedArray* none = Arguments({StringNew("lap"), nullptr});
        EXPECT_EQ(ResultText(invoke(ints, intGet, none)), "bool true");
        EXPECT_EQ(ResultText(ArrayGetReference(none, 1)), "int 7");
        // Starts from 5 so that the 0 is telling: on a missing key the method writes the default,
        // and that replaces the old argument even though the call returns false.
        ManagedArray* missing = Arguments({StringNew("pit"), Box(int32_t{5})});
        EXPECT_EQ(ResultText(invoke(ints, intGet, missing)), "bool false");
        EXPECT_EQ(ResultText(ArrayGetReference(missing, 1)), "int 0");

        ManagedArray* text = Arguments({StringNew("track"), nullptr});
        // Collections on both sides of the call check that the argument array, and then the string
        // placed in its slot, are still usable after a collection.
        CollectGarbage();
        EXPECT_EQ(ResultText(invoke(texts, textGet, text)), "bool true");
        CollectGarbage();
        ASSERT_NE(ArrayGetReference(text, 1), nullptr);
        EXPECT_EQ(Utf8(static_cast<ManagedString*>(ArrayGetReference(text, 1))), "harbour");
    }

    // A box of another type is refused before the call; the array is left as it was.
    Object* wrong = Box(1.5f);
    ManagedArray* misfit = Arguments({StringNew("lap"), wrong});
    EXPECT_EQ(Describe(CatchManaged([&] { MethodInvokeObjects(intGet, ints, misfit); })),
              "System.ArgumentException: Object of type 'Single' cannot be converted to the parameter type.");
    // Compares references, so the very same box must still be there, not merely an equal one.
    EXPECT_EQ(ArrayGetReference(misfit, 1), wrong);

    // Classes carry no by-reference form: a search by parameter classes never
    // takes an out parameter for a value parameter.
    const Class* const types[] = {ClassOf<ManagedString>(), TypeTraits<int32_t>::Get()};
    EXPECT_EQ(FindMethodByTypes(ints->klass, "TryGetValue", kBindingInstance | kBindingPublic, types, 2),
              nullptr);
    // The same two parameter classes do find Add, which takes its int by value. This shows that
    // the failed search above is due to the out parameter and not to the classes given.
    EXPECT_EQ(FindMethodByTypes(ints->klass, "Add", kBindingInstance | kBindingPublic, types, 2),
              FindMethod(ints->klass, "Add", 2));
}

TEST_F(ReflectTest, FieldsByNameAndBindingFlagsAndTheirValues)
{
    const int32_t instanceAny = kBindingInstance | kBindingPublic | kBindingNonPublic;
    // A field must match on both access and static or instance: "secret" is found with the
    // instance and non-public bits, and lost as soon as either is swapped for its opposite.
    const struct
    {
        Class* klass;
        const char* name;
        int32_t flags;
        bool found;
    } rows[] = {
        {ClassOf<Car>(), "secret", kBindingInstance | kBindingNonPublic, true},
        {ClassOf<Car>(), "secret", kBindingInstance | kBindingPublic, false},
        {ClassOf<Car>(), "secret", kBindingStatic | kBindingNonPublic, false},
        {ClassOf<Car>(), "name", kBindingInstance | kBindingPublic, true},
        {ClassOf<Car>(), "s_InitCount", kBindingStatic | kBindingPublic, true},
        {ClassOf<Car>(), "s_InitCount", instanceAny, false},
        {ClassOf<Car>(), "speed", instanceAny, true},                         // a base's public field
        {ClassOf<Car>(), "speed", instanceAny | kBindingDeclaredOnly, false}, // only the class's own
        {ClassOf<SportsCar>(), "secret", instanceAny, false},                 // a base's private field
        {ClassOf<Car>(), "Secret", instanceAny, false},                       // names match exactly
    };
    for (const auto& row : rows)
        EXPECT_EQ(FindFieldByFlags(row.klass, row.name, row.flags) != nullptr, row.found)
            << ClassName(row.klass) << "." << row.name << " " << row.flags;

    Ref<Car> car = New<Car>();
    car->secret = 42;
    car->name = StringNew("runabout");
    const Field* secret = FindFieldByFlags(ClassOf<Car>(), "secret", kBindingInstance | kBindingNonPublic);
    Ref<FieldInfo> info = FieldGetObject(secret);
    ASSERT_TRUE(info);
    // A number field comes back boxed, so its class is checked before the payload is read as an
    // int32_t.
    Ref<Object> boxed = FieldGetValue(secret, car.Get());
    ASSERT_EQ(boxed->klass, TypeTraits<int32_t>::Get());
    EXPECT_EQ(*static_cast<const int32_t*>(BoxData(boxed.Get())), 42);
    const Field* name = FindFieldByFlags(ClassOf<Car>(), "name", kBindingInstance | kBindingPublic);
    // A reference field is returned as the very object it holds, with no box around it.
    EXPECT_EQ(FieldGetValue(name, car.Get()), car->name.Get());
    const Field* count = FindFieldByFlags(ClassOf<Car>(), "s_InitCount", kBindingStatic | kBindingPublic);
    // A static field needs no target. The expected value is read from the live counter, so the
    // test does not depend on how often the class was initialised.
    EXPECT_EQ(*static_cast<const int32_t*>(BoxData(FieldGetValue(count, nullptr))), Car::s_InitCount);
    EXPECT_EQ(FieldGetObject(nullptr), nullptr);

    // Reading an instance field without a target raises TargetException, whereas invoking an
    // instance method by name without one raises NullReferenceException.
    Object* noTarget = CatchManaged([&] { FieldGetValue(secret, nullptr); });
    ASSERT_NE(noTarget, nullptr);
    EXPECT_EQ(noTarget->klass, ClassOf<TargetException>());
    // A string is no Car, and reading at the field's offset inside it would yield unrelated
    // memory, so the class of the target has to be checked.
    Object* otherTarget = CatchManaged([&] { FieldGetValue(secret, StringNew("not a car")); });
    ASSERT_NE(otherTarget, nullptr);
    EXPECT_EQ(otherTarget->klass, ClassOf<ArgumentException>());
}
} // namespace
} // namespace vtest
