/*
 * Checks the runtime's class records against the test classes Car, Vehicle, SportsCar and their
 * companions: lookup by name, kinship, fields, methods, virtual dispatch, initialisers, type
 * objects and generic instances. Many comparisons are of pointers, since a class is expected to
 * have one record however it is reached. Managed exceptions are caught with CatchManaged, which
 * hands back the exception object for a look at its class. Field order, method order and return
 * values of the test classes are fixed expectations here, so a change to those classes must be
 * matched in these tests.
 */
#include "Platform/Vantor/Tests/VantorTestSupport.h"

#include "Runtime/Foundation/Log/LogCapture.h"

namespace vtest
{
namespace
{
class ClassTest : public VantorTest
{
};

// Reads one record's names, image, parent and flags, then goes the other way with ClassFromName,
// which must give the identical pointer.
TEST_F(ClassTest, RecordsCarryNamesImagesParentsAndFlags)
{
    const Class* car = ClassOf<Car>();
    EXPECT_STREQ(car->name, "Car");
    EXPECT_STREQ(car->nameSpace, "VantorTests");
    EXPECT_STREQ(car->image->name, "VantorTests.dll");
    EXPECT_EQ(car->parent, ClassOf<Vehicle>());
    EXPECT_TRUE(car->typeFlags & kTypeSerializable);
    EXPECT_TRUE(ClassIsAbstract(ClassOf<Vehicle>()));
    EXPECT_TRUE(ClassIsInterface(ClassOf<IDriveable>()));
    EXPECT_TRUE(ClassIsValueType(ClassOf<Wheel>()));
    EXPECT_TRUE(ClassIsEnum(ClassOf<Gear>()));
    EXPECT_FALSE(ClassIsValueType(car));
    EXPECT_STREQ(ClassOf<ManagedString>()->image->name, "mscorlib.dll");
    EXPECT_EQ(GetCoreLibraryImage(), ClassOf<Object>()->image);
    EXPECT_EQ(ClassFromName("VantorTests.dll", "VantorTests", "Car"), car);
    EXPECT_EQ(ClassFromName(GetCoreLibraryImage(), "System", "NullReferenceException"),
              ClassOf<NullReferenceException>());
    // The namespace and name are right, but Car belongs to VantorTests.dll, and the search must
    // not leave the image it was given.
    EXPECT_EQ(ClassFromName(GetCoreLibraryImage(), "VantorTests", "Car"), nullptr) << "one image only";
    EXPECT_EQ(ClassFromName("NoSuch.dll", "VantorTests", "Car"), nullptr);
}

// The first argument is the candidate and the second the base. A class counts as a subclass of
// itself, and the relation does not hold backwards.
TEST_F(ClassTest, SubclassTestsCoverBasesInterfacesAndArrays)
{
    EXPECT_TRUE(ClassIsSubclassOf(ClassOf<SportsCar>(), ClassOf<Vehicle>()));
    EXPECT_TRUE(ClassIsSubclassOf(ClassOf<SportsCar>(), ClassOf<IDriveable>())) << "inherited interface";
    EXPECT_TRUE(ClassIsSubclassOf(ClassOf<Car>(), ClassOf<Car>()));
    EXPECT_FALSE(ClassIsSubclassOf(ClassOf<Vehicle>(), ClassOf<Car>()));
    // Arrays of references follow their element classes, so a Car array passes as an Object array.
    // An int32_t array is a ManagedArray but no Object array, since its elements are values and
    // not references.
    EXPECT_TRUE(ClassIsSubclassOf(ClassOf<ArrayOf<Ref<Car>>>(), ClassOf<ArrayOf<Ref<Object>>>()));
    EXPECT_TRUE(ClassIsSubclassOf(ClassOf<ArrayOf<int32_t>>(), ClassOf<ManagedArray>()));
    EXPECT_FALSE(ClassIsSubclassOf(ClassOf<ArrayOf<int32_t>>(), ClassOf<ArrayOf<Ref<Object>>>()));
}

TEST_F(ClassTest, FieldsKeepDeclarationOrderTypesAndAttributes)
{
    const Class* car = ClassOf<Car>();
    // Stops the test on a wrong count, because the loop below indexes names, which has eight
    // entries, up to fieldCount. The inherited speed is not among them.
    ASSERT_EQ(car->fieldCount, 8u);
    const char* names[] = {"name", "gear", "front", "cargo", "towed", "secret", "s_Garage", "s_InitCount"};
    for (uint32_t i = 0; i < car->fieldCount; ++i)
        EXPECT_STREQ(car->fields[i].name, names[i]);
    struct Case
    {
        const char* field;
        ElementType code;
    };
    // gear, an enumeration, has the same element code as front, so the code alone does not tell
    // the two kinds apart. speed is declared in Vehicle and shows that FindField also searches
    // base classes.
    const Case cases[] = {{"speed", kElementI4},       {"name", kElementString},
                          {"gear", kElementValueType}, {"front", kElementValueType},
                          {"cargo", kElementSZArray},  {"towed", kElementClass}};
    for (const Case& c : cases)
        EXPECT_EQ(TypeGetElementType(FindField(car, c.field)->type), c.code) << c.field;

    // secret is not public yet carries SerializeField, while the public name does not, so neither
    // the flag nor the attribute can stand in for the other.
    const Field* secret = FindField(car, "secret");
    EXPECT_FALSE(FieldIsPublic(secret->flags));
    EXPECT_TRUE(FieldIsPublic(FindField(car, "name")->flags));
    EXPECT_TRUE(FindField(car, "cargo")->flags & kFieldNotSerialized);
    EXPECT_TRUE(FindField(car, "s_Garage")->flags & kFieldStatic);
    EXPECT_TRUE(FieldHasAttribute(secret, ClassOf<SerializeField>()));
    EXPECT_FALSE(FieldHasAttribute(FindField(car, "name"), ClassOf<SerializeField>()));
    ASSERT_NE(FieldGetAttribute(secret, ClassOf<OtherAttribute>()), nullptr);
    EXPECT_STREQ(FieldGetAttribute(secret, ClassOf<OtherAttribute>())->text, "formerSecret");
    EXPECT_FALSE(FieldHasAttribute(secret, ClassOf<Attribute>())) << "attributes match by exact class";
    EXPECT_TRUE(ClassHasAttribute(car, ClassOf<SerializeField>()));
    // The class check looks at the given class alone: SportsCar gets no attribute from its bases.
    EXPECT_FALSE(ClassHasAttribute(ClassOf<SportsCar>(), ClassOf<SerializeField>()));
    EXPECT_EQ(FindField(ClassOf<SportsCar>(), "speed")->parent, ClassOf<Vehicle>())
        << "found in a base class";
    EXPECT_EQ(FindField(car, "nothing"), nullptr);

    // Gear is stored as int32_t; a class that is no enumeration gives null.
    EXPECT_EQ(EnumGetUnderlyingType(ClassOf<Gear>())->klass, TypeTraits<int32_t>::Get());
    EXPECT_EQ(EnumGetUnderlyingType(car), nullptr);
    EXPECT_EQ(FindField(car, "gear")->type->klass, ClassOf<Gear>());
}

// Without flags the search takes the first declared method whose name and count match and goes on
// to the base classes when the class itself has none. A count of -1 accepts any number of
// parameters, and the flags narrow the choice.
TEST_F(ClassTest, MethodSearchFollowsDeclarationOrderAndFlags)
{
    const Class* car = ClassOf<Car>();
    const Method* honk1 = FindMethod(car, "Honk", 1);
    ASSERT_NE(honk1, nullptr);
    EXPECT_EQ(honk1->klass, car);
    // Count -1 and flags 4: the inherited parameterless overload.
    const Method* honk0 = FindMethod(car, "Honk", -1, kSearchNoParameters);
    ASSERT_NE(honk0, nullptr);
    EXPECT_EQ(honk0->klass, ClassOf<Vehicle>());
    // The parameterless Honk lies in Vehicle, so limiting the search to Car leaves nothing.
    EXPECT_EQ(FindMethod(car, "Honk", -1, kSearchNoParameters | kSearchThisClassOnly), nullptr);
    // Flags 1 skips the static overload declared first.
    const Method* start = FindMethod(ClassOf<SportsCar>(), "Start", -1, kSearchInstanceOnly);
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(MethodIsStatic(start));
    // With no flag the static Start is found, which shows that the instance method above was
    // reached through the flag.
    EXPECT_TRUE(MethodIsStatic(FindMethod(ClassOf<SportsCar>(), "Start", -1, 0)));
    EXPECT_TRUE(MethodIsStatic(FindMethod(ClassOf<SportsCar>(), "Start", -1, kSearchStaticOnly)));
    EXPECT_EQ(FindMethod(car, "Nothing", -1), nullptr);

    const Method* configure = FindMethod(car, "Configure", -1);
    ASSERT_NE(configure, nullptr);
    // Stops on a wrong count, as the checks below use indexes 0 to 4. Index 5, one past the end,
    // must give null instead of reading on.
    ASSERT_EQ(configure->parameterCount, 5);
    EXPECT_EQ(MethodGetParameterType(configure, 0)->klass, TypeTraits<int32_t>::Get());
    EXPECT_EQ(MethodGetParameterType(configure, 2)->klass, ClassOf<Wheel>());
    EXPECT_EQ(TypeGetElementType(MethodGetParameterType(configure, 3)), kElementString);
    EXPECT_EQ(MethodGetParameterType(configure, 4)->byRef, 1);
    EXPECT_EQ(MethodGetParameterType(configure, 5), nullptr);
    EXPECT_EQ(configure->returnType->klass, ClassOf<ManagedString>());
    // The function's address and its name must lead to the same record.
    EXPECT_EQ(MethodOf<&Car_GetWheels>(), FindMethod(car, "GetWheels", 0));
    // Declared methods only, in declaration order.
    EXPECT_STREQ(car->methods[0]->name, ".cctor");
    EXPECT_STREQ(car->methods[1]->name, ".ctor");
}

// The caller names a base method and the receiver decides which code runs: starting from Vehicle's
// GetWheels, a Car gets its own override, and a SportsCar gives the same 3.
TEST_F(ClassTest, VirtualAndInterfaceMethodsResolveThroughTheRecord)
{
    Car* car = New<Car>();
    Object* sports = New<SportsCar>();
    const Method* baseWheels = MethodOf<&Vehicle_GetWheels>();
    EXPECT_EQ(ResolveVirtualMethod(car, baseWheels), MethodOf<&Car_GetWheels>());
    EXPECT_EQ(CallVirtual<int32_t>(baseWheels, car), 3);
    EXPECT_EQ(CallVirtual<int32_t>(baseWheels, sports), 3);
    const Method* drive = FindMethod(ClassOf<IDriveable>(), "Drive", 1);
    ASSERT_NE(drive, nullptr);
    // EXPECT_EQ takes its arguments by reference, so car->speed is compared as it stands after
    // Drive has run.
    EXPECT_EQ(CallVirtual<int32_t>(drive, car, 5), car->speed);
    EXPECT_EQ(ResolveVirtualMethod(car, FindMethod(ClassOf<Car>(), "Honk", 1)),
              FindMethod(ClassOf<Car>(), "Honk", 1));
    // A null receiver must raise the managed exception instead of having its class word read.
    Object* e = CatchManaged([&] { CallVirtual<int32_t>(baseWheels, nullptr); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<NullReferenceException>());
    // No C++ vtable: the class word stays the object's first word.
    EXPECT_EQ(*reinterpret_cast<Class**>(car), ClassOf<Car>());
}

// A virtual call picks what the class record resolves for every kind of receiver and record: an override,
// an inherited implementation, an interface method, a boxed value whose implementation lies in a reference
// class, and a record whose slot lies beyond the receiver's table (its own code runs).
TEST_F(ClassTest, VirtualCallsRunWhatTheRecordResolves)
{
    const Method* wheels = MethodOf<&Vehicle_GetWheels>();
    const Method* toString = FindMethod(ClassOf<Object>(), "ToString", 0);
    const Method* drive = FindMethod(ClassOf<IDriveable>(), "Drive", 1);
    ASSERT_NE(toString, nullptr);
    ASSERT_NE(drive, nullptr);
    Car* car = New<Car>();
    Object* plain = New<Object>();
    // Preconditions of the last case: the slot lies inside Car's table and outside Object's. If
    // Object gained enough virtual methods, that case would no longer test what its name says, so
    // the test stops here.
    ASSERT_LT(static_cast<uint32_t>(wheels->slot), ClassOf<Car>()->vtableCount);
    ASSERT_GE(static_cast<uint32_t>(wheels->slot), plain->klass->vtableCount);
    struct Case
    {
        const char* what;
        Object* receiver;
        const Method* record;
    };
    const Case cases[] = {
        {"override", car, wheels},
        {"inherited", New<SportsCar>(), wheels},
        {"interface", car, drive},
        {"boxed enumeration", Box(Gear::First), toString},
        {"boxed number", Box(int32_t(7)), toString},
        {"slot beyond the table", plain, wheels},
    };
    // Both resolvers must give the same method record for a receiver, and the label names the pair
    // that disagrees.
    for (const Case& c : cases)
        EXPECT_EQ(ResolveForCall(c.receiver, c.record), ResolveVirtualMethod(c.receiver, c.record)) << c.what;
    // Vehicle's own body runs on a plain Object and returns 4, where Car's override returns 3.
    EXPECT_EQ(CallVirtual<int32_t>(wheels, plain), 4);
    EXPECT_EQ(Utf8(CallVirtual<Ref<ManagedString>>(toString, Box(Gear::First)).ptr), "First");
    EXPECT_EQ(Utf8(CallVirtual<Ref<ManagedString>>(toString, Box(int32_t(7))).ptr), "7");
}

// Methods are declared with their own class as first parameter (Car_GetWheels(Car*, …)); a virtual call
// goes through the uniform entry made with the method table, of exactly the type the caller names, and a
// caller naming other types is refused instead of calling through the wrong function type.
TEST_F(ClassTest, VirtualCallsGoThroughTheDeclaredTypes)
{
    Car* car = New<Car>();
    const Method* wheels = MethodOf<&Car_GetWheels>();
    // Must come first: with a null entry the next comparison would hold without showing anything.
    ASSERT_NE(wheels->virtualEntry, nullptr);
    EXPECT_NE(wheels->virtualEntry, wheels->code);
    // The signature covers the return type and the arguments after the receiver, so Car's and
    // Vehicle's versions match although their first parameters differ.
    EXPECT_EQ(wheels->signature, detail::SignatureOf<int32_t>());
    EXPECT_EQ(MethodOf<&Vehicle_GetWheels>()->signature, wheels->signature);
    const Method* drive = FindMethod(ClassOf<IDriveable>(), "Drive", 1);
    ASSERT_NE(drive, nullptr);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ(ResolveVirtualMethod(car, drive)->signature, (detail::SignatureOf<int32_t, int32_t>()));

    // Managed references pass as System.Object whichever class and form the caller holds.
    EXPECT_EQ((detail::SignatureOf<Ref<ManagedString>, Car*>()),
              (detail::SignatureOf<Object*, Ref<Object>>()));
    // The unary plus turns each lambda into a plain function pointer, which gives both list
    // entries one type. The first names a wrong return type; the second passes a float that
    // GetWheels does not take.
    for (auto call : {+[](Object*self, const Method*m) { CallVirtual<int64_t>(m, self); },
                      +[](Object*self, const Method*m) { CallVirtual<int32_t>(m, self, 1.5f); }})
    {
        Object* e = CatchManaged([&] { call(car, wheels); });
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->klass, ClassOf<ExecutionEngineException>());
    }
    // An abstract method has no entry.
    EXPECT_EQ(FindMethod(ClassOf<IDriveable>(), "Drive", 1)->virtualEntry, nullptr);
}

TEST_F(ClassTest, ClassInitialiserRunsOnceBeforeFirstUse)
{
    // The second New must find the class already initialised; a count of 2 would mean that the
    // initialiser ran per object.
    New<Car>();
    New<Car>();
    EXPECT_EQ(Car::s_InitCount, 1);
}

TEST_F(ClassTest, ClassInitialiserExceptionInObjectCreationIsLogged)
{
    // Has to exist before ObjectNew runs, so that the message lands in it.
    ScopedLogCapture capture;
    // ObjectNew turns the initialiser's exception into one log entry and a null result, whereas
    // New, used further down, lets it reach the caller.
    EXPECT_EQ(ObjectNew(ClassOf<BrokenInit>()), nullptr);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_NE(capture.All().find("System.TypeInitializationException: The type initializer for "
                                 "'VantorTests.BrokenInit' threw an exception."),
              std::string::npos)
        << capture.All();
    // Later attempts fail the same way and keep the original cause.
    Object* e = CatchManaged([] { New<BrokenInit>(); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<TypeInitializationException>());
    // The outer exception is a wrapper. The FormatException with the initialiser's own message
    // must still be inside it on this second attempt.
    Object* inner = static_cast<Exception*>(e)->_innerException.ptr;
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->klass, ClassOf<FormatException>());
    EXPECT_EQ(ExceptionMessage(inner), "broken class initialiser");
}

// Goes from class to type object and back. Repeated requests must give the same object, so type
// objects can be compared by pointer.
TEST_F(ClassTest, SystemTypeObjectsRoundTrip)
{
    Object* type = ClassGetSystemType(ClassOf<Car>());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(ClassGetSystemType(ClassOf<Car>()), type) << "one per class";
    EXPECT_EQ(ClassFromSystemType(type), ClassOf<Car>());
    EXPECT_EQ(ClassFromSystemType(nullptr), nullptr);
    // A managed string is an object but no type object; the conversion has to tell them apart and
    // answer null.
    EXPECT_EQ(ClassFromSystemType(StringNew("Car")), nullptr);
    EXPECT_EQ(ClassGetSystemType(nullptr), nullptr);
    EXPECT_EQ(Utf8(ObjectToString(type)), "VantorTests.Car");
}

// A list of strings has a class record of its own that points to the open definition, and
// ClassIsGeneric holds for the definition but not for the instance.
TEST_F(ClassTest, GenericListInstancesAreClassesOfTheCoreLibrary)
{
    const Class* list = ClassOf<List<Ref<ManagedString>>>();
    EXPECT_STREQ(list->name, "List`1");
    EXPECT_EQ(list->image, GetCoreLibraryImage());
    EXPECT_EQ(list->genericDefinition, ClassOf<ListDefinition>());
    EXPECT_TRUE(ClassIsGeneric(ClassOf<ListDefinition>()));
    EXPECT_FALSE(ClassIsGeneric(list));
    EXPECT_EQ(TypeGetElementType(&list->byValue), kElementGenericInst);
    // The items array is the second declared field, the count follows it, the version after that.
    ASSERT_GE(list->fieldCount, 4u);
    EXPECT_STREQ(list->fields[1].name, "_items");
    EXPECT_EQ(list->fields[1].type->klass, ClassOf<ArrayOf<Ref<ManagedString>>>());
    // The steps are the field sizes: 8 bytes for the array reference, then 4 for the 32-bit count.
    // A field put between them would break this layout.
    EXPECT_EQ(list->fields[2].offset, list->fields[1].offset + 8);
    EXPECT_EQ(list->fields[3].offset, list->fields[2].offset + 4);
    // Different type arguments give different records, and equal ones lead back to the same
    // record.
    EXPECT_NE(ClassOf<List<int32_t>>(), list);
    EXPECT_EQ(ClassOf<List<Ref<ManagedString>>>(), list);
}

} // namespace
} // namespace vtest
