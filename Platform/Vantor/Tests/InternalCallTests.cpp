/*
 * Exercises the table that maps internal call names to native functions, and the call-site slots
 * that cache what a look-up finds. Tests register callbacks under a name, then either compare the
 * resolved address or call through a slot, where the callback must be registered as its
 * InternalCallThunk. The last test reaches its callback indirectly, through the engine-object
 * comparison helpers. Registrations are not undone here, so a test registers the names it relies
 * on before using them.
 */
#include "Platform/Vantor/Tests/VantorTestSupport.h"

#include "Platform/Vantor/VantorInternalCalls.h"

#include <type_traits>

namespace vtest
{
namespace
{
class InternalCallTest : public VantorTest
{
};

// Written by Destroy alone, so the count tells whether it or DestroyReplacement ran. The delay
// starts at -1, a value no call here passes.
int g_DestroyCalls = 0;
float g_LastDelay = -1.0f;
void Destroy(Object*, float delay)
{
    ++g_DestroyCalls;
    g_LastDelay = delay;
}
void DestroyReplacement(Object*, float) {}
// Neither GetInt callback is called; only their addresses are compared. The differing bodies also
// keep a linker that folds identical functions from giving both the same address.
int32_t GetIntFull(ManagedString*, int32_t fallback)
{
    return fallback + 1;
}
int32_t GetIntShort(ManagedString*, int32_t fallback)
{
    return fallback + 2;
}

TEST_F(InternalCallTest, ResolvesExactNamesThenTheNameCutAtTheParenthesis)
{
    RegisterInternalCall("KavraEngine.Object::Destroy", reinterpret_cast<const void*>(&Destroy));
    RegisterInternalCall("KavraEngine.PlayerPrefs::GetInt(System.String,System.Int32)",
                         reinterpret_cast<const void*>(&GetIntFull));
    RegisterInternalCall("KavraEngine.PlayerPrefs::GetInt", reinterpret_cast<const void*>(&GetIntShort));

    struct Case
    {
        const char* name;
        const void* expected;
    };
    // The two-argument GetInt matches its full name first and yields GetIntFull.
    // GetInt(System.String) has no entry of its own, so it is cut to
    // "KavraEngine.PlayerPrefs::GetInt" and yields GetIntShort. Destroyer(System.Single) is cut to
    // Destroyer, which must not match the shorter Destroy.
    const Case cases[] = {
        {"KavraEngine.Object::Destroy(KavraEngine.Object,System.Single)",
         reinterpret_cast<const void*>(&Destroy)},
        {"KavraEngine.Object::Destroy", reinterpret_cast<const void*>(&Destroy)},
        {"KavraEngine.PlayerPrefs::GetInt(System.String,System.Int32)",
         reinterpret_cast<const void*>(&GetIntFull)},
        {"KavraEngine.PlayerPrefs::GetInt(System.String)", reinterpret_cast<const void*>(&GetIntShort)},
        {"KavraEngine.Object::Destro", nullptr},
        {"KavraEngine.Object::DestroyImmediate", nullptr}, // no "(": no second look-up
        {"KavraEngine.Object::Destroyer(System.Single)", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveInternalCall(c.name), c.expected) << c.name;
    EXPECT_EQ(ResolveInternalCall(nullptr), nullptr);
}

TEST_F(InternalCallTest, ReRegistrationReplacesAndTheTableStaysOrdered)
{
    // Counts how many of the two names are new, from 0 to 2. If the test is repeated in one
    // process both names already exist, so the expected growth is 0.
    const uint32_t fresh = (ResolveInternalCall("Order.A::First") == nullptr) +
                           (ResolveInternalCall("Order.B::Second") == nullptr);
    const uint32_t before = GetInternalCallCount();
    // B goes in before A, so the order checked below cannot come from the order of registration.
    // The third call reuses B's name and must not add an entry.
    RegisterInternalCall("Order.B::Second", reinterpret_cast<const void*>(&Destroy));
    RegisterInternalCall("Order.A::First", reinterpret_cast<const void*>(&Destroy));
    RegisterInternalCall("Order.B::Second", reinterpret_cast<const void*>(&DestroyReplacement));
    EXPECT_EQ(ResolveInternalCall("Order.B::Second"), reinterpret_cast<const void*>(&DestroyReplacement));
    ASSERT_EQ(GetInternalCallCount(), before + fresh);
    int first = -1, second = -1;
    for (uint32_t i = 0; i < GetInternalCallCount(); ++i)
    {
        if (std::string(GetInternalCallName(i)) == "Order.A::First")
            first = static_cast<int>(i);
        if (std::string(GetInternalCallName(i)) == "Order.B::Second")
            second = static_cast<int>(i);
        if (i > 0)
        {
            // Comparing as std::string orders by text rather than by pointer, and the strict
            // less-than also rules out duplicate names.
            EXPECT_LT(std::string(GetInternalCallName(i - 1)), std::string(GetInternalCallName(i)));
        }
    }
    // Adjacent positions mean no other registered name sorts between the two. If neither was
    // found, -1 against 0 still fails.
    EXPECT_EQ(second, first + 1);
}

TEST_F(InternalCallTest, CallSiteSlotResolvesOnceAndIsSharedByOverloads)
{
    // Replaces any raw address stored under this name: the slot calls through the canonical form,
    // which the thunk provides.
    RegisterInternalCall("KavraEngine.Object::Destroy", InternalCallThunk<&Destroy>());
    g_DestroyCalls = 0;
    InternalCallSlot slot;
    using Fn = void (*)(Object*, float);
    const char* fullName = "KavraEngine.Object::Destroy(KavraEngine.Object,System.Single)";
    GetInternalCall<Fn>(slot, fullName)(nullptr, 0.5f);
    EXPECT_EQ(slot.function.load(), InternalCallThunk<&Destroy>());
    // A later change of the table is not looked up again by this call site.
    RegisterInternalCall("KavraEngine.Object::Destroy", InternalCallThunk<&DestroyReplacement>());
    GetInternalCall<Fn>(slot, fullName)(nullptr, 0.0f); // the one-argument overload's default delay
    // A second look-up would have reached DestroyReplacement, leaving the count at 1 and the delay
    // at 0.5.
    EXPECT_EQ(g_DestroyCalls, 2);
    EXPECT_EQ(g_LastDelay, 0.0f);
}

TEST_F(InternalCallTest, UnresolvableNameRaisesInsteadOfCallingNull)
{
    // Static storage lets the lambda use the slot without capturing it.
    static InternalCallSlot slot;
    Object* e = CatchManaged([] { GetInternalCall<void (*)()>(slot, "KavraEngine.Nothing::Here()")(); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<MissingMethodException>());
    EXPECT_EQ(ExceptionMessage(e), "Internal call 'KavraEngine.Nothing::Here()' is not registered.");
    // A failed look-up leaves the slot empty.
    EXPECT_EQ(slot.function.load(), nullptr);
}

// The engine's callback and the converted code's slot declare their own types for the same values (an
// engine vector where the slot has its managed twin, an int32_t bool read as uint32_t, narrower integers
// and enums passed as 32 bits): both meet in the canonical call form, so the call is made through the
// type of the function called, and every value arrives with its bits.
struct EngineVector
{
    float x, y, z;
};
struct ManagedVector
{
    float x, y, z;
};
enum class Side : uint8_t
{
    kLeft = 1,
    kRight = 200,
};

// Returns -1 only if both side and big arrive intact; big does not fit in 32 bits, so a truncated
// value would give 0.
int32_t Describe(const EngineVector* in, EngineVector* out, int8_t step, bool flag, Side side, int64_t big,
                 double half)
{
    out->x = in->x + float(step);
    out->y = flag ? 1.0f : 0.0f;
    out->z = float(half);
    return side == Side::kRight && big == -5000000000ll ? -1 : 0;
}

EngineVector Scale(EngineVector v, float by)
{
    return {v.x * by, v.y * by, v.z * by};
}

TEST_F(InternalCallTest, SlotsOfOtherDeclaredTypesCallTheCallbackThroughItsThunk)
{
    RegisterInternalCall("Abi.Test::Describe", InternalCallThunk<&Describe>());
    RegisterInternalCall("Abi.Test::Scale", InternalCallThunk<&Scale>());
    InternalCallSlot describe;
    using DescribeFn = uint32_t (*)(const ManagedVector*, ManagedVector*, int32_t, int32_t, uint8_t, int64_t,
                                    double);
    const ManagedVector in{2.5f, 0.0f, 0.0f};
    ManagedVector out{};
    EXPECT_EQ(GetInternalCall<DescribeFn>(describe, "Abi.Test::Describe()")(&in, &out, -3, 1, 200,
                                                                          -5000000000ll, 0.25),
              0xFFFFFFFFu);
    EXPECT_EQ(describe.function.load(), InternalCallThunk<&Describe>());
    // 2.5 + (-3) = -0.5, so the negative step kept its sign on the way from int32_t to int8_t.
    EXPECT_EQ(out.x, -0.5f);
    EXPECT_EQ(out.y, 1.0f);
    EXPECT_EQ(out.z, 0.25f);
    // A bool read from its lowest bit, an enum value of the wrong kind passed as is.
    EXPECT_EQ(GetInternalCall<DescribeFn>(describe, "Abi.Test::Describe()")(&in, &out, 127, 2, 1, 0, -1.0),
              0u);
    // 2.5 + 127 = 129.5, with the largest step an int8_t holds. The flag was passed as 2, whose
    // lowest bit is clear, so y becomes 0 although the argument is nonzero.
    EXPECT_EQ(out.x, 129.5f);
    EXPECT_EQ(out.y, 0.0f);

    // A slot keeps the one function it resolved, so Scale needs its own.
    InternalCallSlot scale;
    using ScaleFn = ManagedVector (*)(ManagedVector, float);
    const ManagedVector scaled =
        GetInternalCall<ScaleFn>(scale, "Abi.Test::Scale()")(ManagedVector{1.0f, -2.0f, 0.5f}, 4.0f);
    EXPECT_EQ(scaled.x, 4.0f);
    EXPECT_EQ(scaled.y, -8.0f);
    EXPECT_EQ(scaled.z, 2.0f);
    // Both sides' ABI texts agree; the canonical form is one type for both.
    EXPECT_STREQ(AbiOf<DescribeFn>(), AbiOf<decltype(&Describe)>());
    // The extra parentheses keep the macro from splitting its argument at the template's comma.
    EXPECT_TRUE((std::is_same_v<vantor::abi::CanonicalFunction<DescribeFn>::Type,
                                vantor::abi::CanonicalFunction<decltype(&Describe)>::Type>));
    EXPECT_TRUE((std::is_same_v<vantor::abi::CanonicalFunction<ScaleFn>::Type,
                                vantor::abi::CanonicalFunction<decltype(&Scale)>::Type>));
}

// Engine-object comparison with null goes through the engine's binding.
using FakeEngineObject = EngineObjectLayout;

// Two objects that are null or have no cachedPtr are equal, one such object never equals a live
// one, and two live ones are compared by instanceID. The cast is unchecked, so arguments must have
// the EngineObjectLayout fields.
uint32_t CompareBaseObjects(Object* a, Object* b)
{
    auto alive = [](Object* o) { return o && static_cast<FakeEngineObject*>(o)->cachedPtr != nullptr; };
    if (!alive(a) || !alive(b))
        return (alive(a) == alive(b)) ? 0xfffffff1u : 0xfffffff0u; // only the lowest bit counts
    return static_cast<FakeEngineObject*>(a)->instanceID == static_cast<FakeEngineObject*>(b)->instanceID;
}

TEST_F(InternalCallTest, DestroyedEngineObjectsCompareEqualToNull)
{
    RegisterInternalCall("KavraEngine.Object::CompareBaseObjectsInternal",
                         InternalCallThunk<&CompareBaseObjects>());
    // Only the address matters, as a non-null cachedPtr.
    static int native;
    auto make = [](int32_t id, void* ptr)
    {
        // Sized by the layout, since the fields written next must lie inside the allocation.
        FakeEngineObject* o =
            static_cast<FakeEngineObject*>(AllocateSized(ClassOf<Asset>(), sizeof(FakeEngineObject), false));
        o->instanceID = id;
        o->cachedPtr = ptr;
        return o;
    };
    FakeEngineObject* live = make(-12, &native);
    FakeEngineObject* destroyed = make(-14, nullptr);
    // A separate object with the same ID as live, so equality must come from instanceID and not
    // from the address.
    FakeEngineObject* twin = make(-12, &native);
    EXPECT_TRUE(EngineObjectIsNull(nullptr));
    EXPECT_FALSE(EngineObjectIsNull(live));
    EXPECT_TRUE(EngineObjectIsNull(destroyed));
    EXPECT_TRUE(EngineObjectsEqual(live, twin));
    // The callback returns 0xfffffff0 here: nonzero, yet false by its lowest bit. Testing the
    // whole value would wrongly report equality.
    EXPECT_FALSE(EngineObjectsEqual(live, destroyed));
}

} // namespace
} // namespace vtest
