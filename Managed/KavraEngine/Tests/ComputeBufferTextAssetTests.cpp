// KavraEngine.ComputeBuffer over the engine's compute buffers on a recording device (creation and its
// refusals, releases, data, the finaliser under the collector), KavraEngine.TextAsset over text assets,
// the built-in white texture, the whole-level pixel calls' mip sizes, and the shared routines of the
// rendering bindings: record arrays to and from native lists, wrappers of destroyed objects.

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Objects/TextAsset.h"
#include "Managed/KavraEngine/Rendering/ComputeBuffer.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Compute/ComputeBuffer.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Managed/KavraEngine/Tests/EngineTestImage.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

// Walks the engine's linked list of compute buffers, which holds every live buffer and not just
// those of the running test. Tests therefore compare the result with a baseline.
size_t LiveComputeBuffers()
{
    size_t count = 0;
    for (const ::ComputeBuffer* buffer = ::ComputeBuffer::GetFirst(); buffer != nullptr; buffer = buffer->GetNext())
        ++count;
    return count;
}

// Searching backwards from position 0 can match only at the start, so this tests for a prefix
// without scanning the whole string. An opening parenthesis in the prefix keeps longer call names
// from matching.
size_t CountRecorded(const GfxDeviceRecorder& device, const std::string& prefix)
{
    size_t count = 0;
    for (const std::string& call : device.GetCalls())
        count += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// Each test runs with a recording graphics device, so it can check both the native buffer list and
// the calls that reached the device.
class ManagedComputeBufferTest : public EngineTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterGraphicsClasses();
        RegisterShaderClasses();
    }
    void SetUp() override
    {
        EngineTest::SetUp();
        // Texture state is shared by the whole process, so it is reset before and after each test.
        Texture::ResetProcessState();
        SetGfxDevice(&device);
        // The byte and colour classes are looked up by name and put into the shared script record,
        // after the base SetUp has run.
        CommonScriptingClasses& common = GetScriptManagerRecord().commonClasses;
        common.byte = ScriptingClassFromName(ScriptingGetCoreLibraryImage(), "System", "Byte");
        common.color = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Color");
        // Taken at the end of SetUp, so buffers that already exist are not counted as the test's
        // own.
        baseline = LiveComputeBuffers();
    }
    void TearDown() override
    {
        // The base is torn down while the recorder is still the current device, so anything
        // released there still has a device to call.
        EngineTest::TearDown();
        // The recorder is a member of this fixture and dies with it, so the global device pointer
        // must not keep its address.
        SetGfxDevice(nullptr);
        Texture::ResetProcessState();
    }

    // Construct creates the native buffer, so a size it refuses raises out of this helper. The
    // refusal test calls New and Construct itself for that reason.
    static ke::ComputeBuffer* Make(int32_t count, int32_t stride,
                                   ke::ComputeBufferType type = ke::ComputeBufferType::Default)
    {
        auto* buffer = vantor::New<ke::ComputeBuffer>();
        buffer->Construct(count, stride, type);
        return buffer;
    }
    // Kept out of line so that the frame which handled the new buffers is gone before the caller
    // collects. The weak handles report what became of each buffer without keeping it alive.
    [[gnu::noinline]] static std::vector<vantor::GCHandle> MakeUnheld(int count)
    {
        std::vector<vantor::GCHandle> handles;
        for (int i = 0; i < count; ++i)
            handles.push_back(vantor::HandleNew(Make(8, 4), vantor::kHandleWeak));
        return handles;
    }
    template <class T> static T* W(::Object* object) { return static_cast<T*>(ScriptingWrapperForObject(object)); }

    // A new fixture is built for each test, so the recorded calls start out empty.
    GfxDeviceRecorder device;
    size_t baseline = 0;
};

TEST_F(ManagedComputeBufferTest, SizesOutsideOneByteToTwoGigabytesAreRefused)
{
    struct Case
    {
        int32_t count;
        int32_t stride;
    };
    // The last three pairs are chosen for their products. 65536 x 65536 is 2^32, which would wrap
    // to 0 in 32 bits; INT32_MAX x 2 would wrap to -2; INT32_MIN x -1 is 2^31, positive although
    // both factors are negative and one more than an int32_t can hold.
    const Case refused[] = {{0, 4}, {-1, 4}, {4, 0}, {4, -4}, {65536, 65536}, {INT32_MAX, 2}, {INT32_MIN, -1}};
    for (const Case& c : refused)
    {
        auto* buffer = vantor::New<ke::ComputeBuffer>();
        const Raised raised = Catch([&] { buffer->Construct(c.count, c.stride, ke::ComputeBufferType::Default); });
        EXPECT_EQ(raised.className, "ArgumentException") << c.count << " x " << c.stride;
        // A refusal must leave no trace: no pointer in the managed object, no entry in the native
        // list and, as checked after the loop, no call to the device.
        EXPECT_EQ(buffer->m_Ptr, nullptr);
        EXPECT_EQ(LiveComputeBuffers(), baseline);
    }
    EXPECT_EQ(CountRecorded(device, "CreateComputeBuffer("), 0u);
    // The largest size that fits.
    ke::ComputeBuffer* largest = Make(INT32_MAX, 1);
    ASSERT_NE(largest->m_Ptr, nullptr);
    // INT32_MAX x 1 is 2147483647 bytes, one byte short of two gigabytes, and the native count
    // keeps it in full.
    EXPECT_EQ(static_cast<::ComputeBuffer*>(largest->m_Ptr)->GetCount(), uint64_t(INT32_MAX));
    largest->Release();
}

TEST_F(ManagedComputeBufferTest, ReleasingTwiceFreesOnce)
{
    ke::ComputeBuffer* buffer = Make(16, 12, ke::ComputeBufferType::Counter);
    auto* native = static_cast<::ComputeBuffer*>(buffer->m_Ptr);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetStride(), 12u);
    // The managed Counter type arrives in the native buffer as the value 4.
    EXPECT_EQ(native->GetType(), 4u);
    EXPECT_EQ(LiveComputeBuffers(), baseline + 1);
    // Release frees the native buffer and clears m_Ptr. The second Release and the Dispose then
    // find null and do nothing, so the device sees one destroy call.
    buffer->Release();
    EXPECT_EQ(buffer->m_Ptr, nullptr);
    EXPECT_EQ(LiveComputeBuffers(), baseline);
    buffer->Release();
    buffer->Dispose();
    EXPECT_EQ(CountRecorded(device, "DestroyComputeBuffer("), 1u);
    // A released buffer takes no data, and copying its counter does nothing.
    const Raised raised = Catch([&] { buffer->SetData(vantor::ArrayOf<float>::New(4)); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    // The message is GetRef here, whereas wrappers of destroyed engine objects raise the same
    // exception with an empty message.
    EXPECT_EQ(raised.message, "GetRef");
    // Neither a released source nor a null one raises here, and no copy reaches the device.
    ke::ComputeBuffer::CopyCount(buffer, nullptr, 0);
    ke::ComputeBuffer::CopyCount(nullptr, nullptr, 0);
    EXPECT_EQ(CountRecorded(device, "CopyComputeBufferCount"), 0u);
}

TEST_F(ManagedComputeBufferTest, DataIsTheArraysBytesAtItsElementSize)
{
    // Four elements of 12 bytes give a capacity of 48 bytes, the limit that the oversized upload
    // below is cut to.
    ke::ComputeBuffer* buffer = Make(4, 12);
    auto* points = vantor::ArrayOf<ke::Vector3>::New(3);
    buffer->SetData(points);
    auto* tooMany = vantor::ArrayOf<float>::New(100);
    buffer->SetData(tooMany);
    auto* flags = vantor::ArrayOf<bool>::New(3);
    buffer->SetData(flags);
    // The byte count is the last word of each recorded call. The length is measured from the space
    // before it, one more than the digits need, so the closing parenthesis comes along: a call
    // ending in " 36)" gives "36)".
    std::vector<std::string> sizes;
    for (const std::string& call : device.GetCalls())
        if (call.rfind("SetComputeBufferData", 0) == 0)
            sizes.push_back(call.substr(call.find_last_of(' ') + 1, call.find(')') - call.find_last_of(' ')));
    // 3 x 12; 100 x 4 cut to the buffer's 48; bools at 4 bytes each: 12.
    EXPECT_EQ(sizes, (std::vector<std::string>{"36)", "48)", "12)"}));

    // A missing array and an array of references raise different exceptions, and the count of
    // three afterwards shows that neither upload reached the device.
    const Raised none = Catch([&] { buffer->SetData(nullptr); });
    EXPECT_EQ(none.className, "NullReferenceException");
    const Raised references = Catch([&] { buffer->SetData(vantor::ArrayOf<vantor::Ref<vantor::ManagedString>>::New(2)); });
    EXPECT_EQ(references.className, "ArgumentException");
    EXPECT_EQ(CountRecorded(device, "SetComputeBufferData"), 3u);
    buffer->Release();
}

TEST_F(ManagedComputeBufferTest, TheFinaliserReleasesBuffersNeverReleased)
{
    // The finaliser is taken from the managed class and invoked through the runtime, so the test
    // covers the method the collector would run.
    const vantor::Method* finalize = vantor::ClassOf<ke::ComputeBuffer>()->finalizer;
    ASSERT_NE(finalize, nullptr);
    // Called directly on a live buffer: released, and a second run finds nothing.
    vantor::Ref<ke::ComputeBuffer> held = Make(8, 4);
    for (int run = 0; run < 2; ++run)
    {
        // The invocation hands back a managed exception through this pointer, so null after the
        // call means that the finaliser raised nothing.
        vantor::Object* exception = nullptr;
        vantor::RuntimeInvoke(finalize, held.ptr, nullptr, &exception);
        EXPECT_EQ(exception, nullptr);
        EXPECT_EQ(held->m_Ptr, nullptr);
        EXPECT_EQ(LiveComputeBuffers(), baseline);
    }

    // Collected buffers are released when the main thread runs the finalisers; released ones are not
    // finalised at all.
    constexpr int kCount = 40;
    // The buffers are made in a separate function, and only weak handles come back, so the test
    // itself holds no reference to them.
    const std::vector<vantor::GCHandle> handles = MakeUnheld(kCount);
    EXPECT_EQ(LiveComputeBuffers(), baseline + kCount);
    // Already disposed before the collection, so it adds nothing to the number of live native
    // buffers.
    ke::ComputeBuffer* disposed = Make(8, 4);
    disposed->Dispose();
    // Collecting does not release the native buffers by itself; that happens when the pending
    // finalisers run, so this order matters.
    ScriptingCollectGarbage();
    vantor::RunPendingFinalizers();
    // A weak handle whose target reads as null belongs to a buffer that was collected.
    int collected = 0;
    for (vantor::GCHandle handle : handles)
        collected += vantor::HandleGetTarget(handle) == nullptr ? 1 : 0;
    // The collector need not find every unreachable buffer, so the test asks for at least one and
    // ties the native count to the actual number. If 38 of the 40 were collected, two native
    // buffers would have to remain.
    EXPECT_GT(collected, 0);
    EXPECT_EQ(LiveComputeBuffers(), baseline + size_t(kCount - collected));
    // The handles belong to the test and are freed whether or not their targets were collected.
    for (vantor::GCHandle handle : handles)
        vantor::HandleFree(handle);
}

TEST_F(ManagedComputeBufferTest, TextAssetsAsTextAndBytes)
{
    auto* asset =
        static_cast<::TextAsset*>(::Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    // The null character in the middle separates what text and bytes show. The array has 14
    // characters with its terminator, and passing the size minus one keeps 13: six for laps=3, the
    // null, and six for hidden.
    const char content[] = "laps=3\0hidden";
    asset->SetScript(EngineString(content, sizeof(content) - 1));
    ke::TextAsset* wrapper = W<ke::TextAsset>(asset);
    ASSERT_EQ(wrapper->klass, vantor::ClassOf<ke::TextAsset>());
    // As text the content ends at the embedded null, while get_bytes below returns all 13 bytes.
    EXPECT_EQ(ScriptingStringToUtf8(wrapper->get_text()), "laps=3");
    EXPECT_EQ(ScriptingStringToUtf8(wrapper->ToString()), "laps=3");
    vantor::ManagedArray* bytes = wrapper->get_bytes();
    ASSERT_EQ(bytes->length, sizeof(content) - 1);
    EXPECT_EQ(std::memcmp(ScriptingArrayElementAddress(bytes, 0, 1), content, sizeof(content) - 1), 0);

    // An empty script gives an empty string and an array of length zero, not null.
    asset->SetScript(EngineString());
    EXPECT_EQ(ScriptingStringToUtf8(wrapper->get_text()), "");
    vantor::ManagedArray* empty = wrapper->get_bytes();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length, 0u);

    DestroySingleObject(asset);
    const Raised raised = Catch([&] { wrapper->get_bytes(); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "");
}

TEST_F(ManagedComputeBufferTest, WhiteTextureAndWholeLevelMipSizes)
{
    // Before the built-in textures are created the getter gives null, and it does so again once
    // they are destroyed.
    EXPECT_EQ(ke::Texture2D::get_whiteTexture(), nullptr);
    CreateBuiltinTextures();
    ke::Texture2D* white = ke::Texture2D::get_whiteTexture();
    ASSERT_NE(white, nullptr);
    // One side is a managed wrapper and the other a native texture, so they are compared by
    // instance ID.
    EXPECT_EQ(white->GetInstanceID(), GetWhiteTexture()->GetInstanceID());
    DestroyBuiltinTexturesForTests();
    EXPECT_EQ(ke::Texture2D::get_whiteTexture(), nullptr);

    // The block of a whole level: the side shifted by the level modulo 32, at least 1.
    struct Case
    {
        int32_t width, height, level;
        uint32_t expected;
    };
    // Level 33 counts as 1, so 16 x 8 becomes 8 x 4, or 32 pixels. Level 32 counts as 0 and gives
    // the full 128. Level 3 gives 2 x 1, and level 31 shifts both sides to 0, which is raised to 1
    // x 1.
    const Case cases[] = {{1, 1, 3, 1}, {1, 1, 33, 1}, {16, 8, 33, 8 * 4}, {16, 8, 1, 8 * 4}, {16, 8, 32, 16 * 8},
                          {16, 8, 3, 2 * 1}, {16, 8, 31, 1}};
    for (const Case& c : cases)
    {
        auto* texture = vantor::New<ke::Texture2D>();
        texture->Construct(c.width, c.height);
        ScopedLogCapture quiet; // levels outside the chain are the texture's to report
        vantor::ManagedArray* pixels = texture->GetPixels(c.level);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->length, c.expected) << c.width << "x" << c.height << " level " << c.level;
    }
}

// Shared routines ------------------------------------------------------------------------------------------

class BindingRoutinesTest : public ManagedComputeBufferTest
{
protected:
    static Texture2D* MakeTexture()
    {
        auto* texture = static_cast<Texture2D*>(
            ::Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitImages(4, 4, kTexFormatRGBA32, 0, 1);
        return texture;
    }
    // Records hold instance IDs and the managed fields hold wrappers, so each ID is resolved
    // first. An ID of 0 ends up as a null field.
    static void ToFields(const ScriptingReferencePairRecord& record, ScriptingReferencePair& fields)
    {
        fields[0] = ScriptingWrapperForObject(PPtr<Texture2D>::Dereference(record.first));
        fields[1] = ScriptingWrapperForObject(PPtr<Texture2D>::Dereference(record.second));
    }
    // The reverse of ToFields, with null becoming 0. It leaves the reserved member alone, so a
    // zero there has to come from the list routine.
    static void ToRecord(const ScriptingReferencePair& fields, ScriptingReferencePairRecord& record)
    {
        record.first = WrapperInstanceIDArgument(fields[0]);
        record.second = WrapperInstanceIDArgument(fields[1]);
    }
};

TEST_F(BindingRoutinesTest, RecordListsRoundTripAndReportTheFirstNullElement)
{
    Texture2D* a = MakeTexture();
    Texture2D* b = MakeTexture();
    DynamicArray<ScriptingReferencePairRecord> records;
    records.push_back({a->GetInstanceID(), 0, 0});
    records.push_back({b->GetInstanceID(), a->GetInstanceID(), 0});
    ScriptingArrayPtr array =
        ScriptingArrayFromRecordList(records, vantor::ClassOf<TexturePair>(), &BindingRoutinesTest::ToFields);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->length, 2u);
    auto* first = static_cast<TexturePair*>(ScriptingArrayGetElement(array, 0));
    auto* second = static_cast<TexturePair*>(ScriptingArrayGetElement(array, 1));
    ASSERT_NE(first, second);
    EXPECT_EQ(first->first, ScriptingWrapperForObject(a));
    EXPECT_EQ(first->second, nullptr);
    EXPECT_EQ(second->first, ScriptingWrapperForObject(b));
    EXPECT_EQ(second->second, ScriptingWrapperForObject(a));

    DynamicArray<ScriptingReferencePairRecord> back;
    // A leftover record with values of its own shows that the list is refilled and not appended
    // to: the size must be 2, not 3, and no 7 may survive in the reserved member.
    back.push_back({7, 7, 7});
    RecordListFromScriptingArray(array, back, &BindingRoutinesTest::ToRecord);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].first, b->GetInstanceID());
    EXPECT_EQ(back[1].second, a->GetInstanceID());
    EXPECT_EQ(back[0].second, 0);
    EXPECT_EQ(back[0].reserved, 0);

    // A null array gives an empty list; a null element at index 3 raises, the earlier records filled.
    RecordListFromScriptingArray(nullptr, back, &BindingRoutinesTest::ToRecord);
    EXPECT_TRUE(back.empty());
    // The array holds references, so its element size is that of a pointer.
    ScriptingArrayPtr holes = ScriptingArrayNew(vantor::ClassOf<TexturePair>(), sizeof(void*), 5);
    // Index 3 is left null on purpose. The others alternate between the two pairs, so index 2
    // holds the first pair, whose first texture is a.
    for (int i : {0, 1, 2, 4})
        ScriptingArraySetElement(holes, i, ScriptingArrayGetElement(array, i % 2));
    const Raised raised = Catch([&] { RecordListFromScriptingArray(holes, back, &BindingRoutinesTest::ToRecord); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "Element 3 is null");
    // The list already has its full length of five when the null is met. The record at index 3
    // stays zero, while those before it hold their converted values.
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[2].first, a->GetInstanceID());
    EXPECT_EQ(back[3].first, 0);
}

TEST_F(BindingRoutinesTest, WrappersOfDestroyedObjectsAndColourBytes)
{
    // A mesh made by code, seen through the wrapper of its nearest managed class, then destroyed.
    ::Mesh* mesh = CreateRuntimeObject<::Mesh>(4, kMemBaseObject);
    ASSERT_NE(mesh, nullptr);
    ScriptingObjectPtr meshWrapper = ScriptingWrapperForObject(mesh);
    ASSERT_NE(meshWrapper, nullptr);
    EXPECT_EQ(WrapperToNativeObject<::Mesh>(meshWrapper), mesh);
    // Asking for a class the object does not belong to gives null, just as a destroyed object does
    // below.
    EXPECT_EQ(WrapperToNativeObject<Texture2D>(meshWrapper), nullptr);
    DestroySingleObject(mesh);
    EXPECT_EQ(WrapperToNativeObject<::Mesh>(meshWrapper), nullptr);
    // The throwing form turns that null into an exception with an empty message.
    const Raised destroyedMesh = Catch([&] { WrapperToNativeObjectOrThrow<::Mesh>(meshWrapper); });
    EXPECT_EQ(destroyedMesh.className, "NullReferenceException");
    EXPECT_EQ(destroyedMesh.message, "");

    Texture2D* texture = MakeTexture();
    ScriptingObjectPtr wrapper = ScriptingWrapperForObject(texture);
    EXPECT_EQ(WrapperToNativeObject<Texture2D>(wrapper), texture);
    // Passing a wrapper as an argument reduces it to its instance ID, and a null wrapper becomes
    // 0.
    EXPECT_EQ(WrapperInstanceIDArgument(wrapper), texture->GetInstanceID());
    EXPECT_EQ(WrapperInstanceIDArgument(nullptr), 0);
    DestroySingleObject(texture);
    EXPECT_EQ(WrapperToNativeObject<Texture2D>(wrapper), nullptr);
    const Raised raised = Catch([&] { WrapperToNativeObjectOrThrow<Texture2D>(wrapper); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "");

    struct Case
    {
        ColorRGBAf color;
        uint8_t r, g, b, a;
    };
    // NaN is tried with both signs, and either must become 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Channels are limited to 0 to 1, scaled by 255 and rounded to nearest: 0.5 gives 127.5 and so
    // 128, 0.998 gives 254.49 and so 254, 0.999 gives 254.745 and so 255, and 0.0019 gives 0.48
    // and so 0.
    const Case cases[] = {{ColorRGBAf(1.5f, -0.2f, 0.5f, 1.0f), 255, 0, 128, 255},
                          {ColorRGBAf(nan, 0.0f, 1.0f / 255.0f, 0.998f), 0, 0, 1, 254},
                          {ColorRGBAf(-nan, 2.0f, 0.999f, 0.0019f), 0, 255, 255, 0}};
    for (const Case& c : cases)
    {
        const ColorRGBA32 bytes = c.color.ToColorRGBA32();
        // Widened to int so that a failure prints numbers rather than characters, with all four
        // channels compared at once.
        EXPECT_EQ(std::vector<int>({bytes.r, bytes.g, bytes.b, bytes.a}), std::vector<int>({c.r, c.g, c.b, c.a}));
    }
}
} // namespace
} // namespace enginetest
