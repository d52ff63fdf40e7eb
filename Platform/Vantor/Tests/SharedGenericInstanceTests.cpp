/*
 * Checks that instantiating a shared generic class for an argument gives a separate class record
 * that reuses the shared methods and vtable but carries its own argument.
 */
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/Reflection.h"
#include "Platform/Vantor/Tests/VantorTestSupport.h"

namespace vtest
{
namespace
{
using SharedGenericInstanceTest = VantorTest;

TEST_F(SharedGenericInstanceTest, ARecordPerArgumentSharesTheCodeAndCarriesTheArgument)
{
    Class* shared = ClassOf<List<Object*>>();
    Class* ofCars = InstantiateSharedClass(shared, ClassOf<Car>());
    Class* ofStrings = InstantiateSharedClass(shared, ClassOf<ManagedString>());
    ASSERT_NE(ofCars, nullptr);
    EXPECT_NE(ofCars, shared);
    EXPECT_NE(ofCars, ofStrings);
    // The record made first comes back for the same argument, so records can be compared by
    // pointer.
    EXPECT_EQ(InstantiateSharedClass(shared, ClassOf<Car>()), ofCars);
    EXPECT_EQ(ofCars->genericArgument, ClassOf<Car>());
    EXPECT_EQ(ofStrings->genericArgument, ClassOf<ManagedString>());
    EXPECT_EQ(ofCars->genericDefinition, shared->genericDefinition);
    EXPECT_STREQ(ofCars->name, shared->name);
    EXPECT_EQ(ofCars->methods, shared->methods);
    EXPECT_EQ(ofCars->vtable, shared->vtable);
    // The by-value type must name the new record; a plain copy of the shared one would still point
    // at shared.
    EXPECT_EQ(ofCars->byValue.klass, ofCars);
    EXPECT_TRUE(IsClassRecord(ofCars));
    EXPECT_TRUE(ClassIsSubclassOf(ofCars, ofCars));
    EXPECT_TRUE(ClassIsSubclassOf(ofCars, ClassOf<Object>()));
    // Sharing code makes no kinship: the two records are unrelated in both directions.
    EXPECT_FALSE(ClassIsSubclassOf(ofCars, shared));
    EXPECT_FALSE(ClassIsSubclassOf(shared, ofCars));
    EXPECT_NE(ClassGetSystemType(ofCars), ClassGetSystemType(shared));

    // An instance runs the shared code.
    auto* list = static_cast<List<Object*>*>(ObjectNewOrThrow(ofCars));
    EXPECT_EQ(list->klass, ofCars);
    Object* car = New<Car>();
    list->Add(car);
    const Method* count = FindMethod(ofCars, "get_Count", 0);
    Object* boxed = RuntimeInvokeAndLog(count, list, nullptr);
    EXPECT_EQ(UnboxAs<int32_t>(boxed), 1);
    EXPECT_EQ(list->At(0), car);

    // A missing class or argument gives a null record and raises nothing.
    EXPECT_EQ(InstantiateSharedClass(nullptr, ClassOf<Car>()), nullptr);
    EXPECT_EQ(InstantiateSharedClass(shared, nullptr), nullptr);
}
} // namespace
} // namespace vtest
