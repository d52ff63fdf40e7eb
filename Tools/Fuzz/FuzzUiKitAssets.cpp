// The UI kit's stored forms: an atlas's sprite table as bundle files carry it, the field data of its
// sprite records read through the script field serializer into the kit's record class, then a sprite of
// the table looked up by name the way a sprite widget does, its geometry built on a texture of a drawn
// size and its vertices submitted through the device's dynamic buffer.
//
// Input: byte 0 the record count (1 + byte % 8); per record a 16-bit length and that many bytes of field
// data; then the look: kind, fill direction, fill amount (16 bits over 0..2 minus 0.5, so that both
// clamps are reached), invert, the widget's width and height and the texture's width and height
// (16 bits each), and the index of the record whose name is looked up. Then a bitmap font's glyph
// records: their count (byte % 9), per record a 16-bit length and its field data, and the sheet's
// rectangle on its texture and the texture's size (16 bits each); the records go into a glyph table as
// a font builds it and the records' characters are laid out in it.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Platform/UiKit/UiGeometry.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiText.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Serialization/EngineValueConversions.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/UiKitRuntime.h"

namespace
{
ScriptingClassPtr g_SpriteClass = nullptr;
ScriptingClassPtr g_GlyphClass = nullptr;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: uikit_assets: %s\n", what);
    std::abort();
}

ScriptingObjectPtr ReadInstance(ScriptingClassPtr klass, const uint8_t* bytes, size_t size)
{
    ScriptingObjectPtr instance = nullptr;
    try
    {
        instance = NewConstructedScriptingObject(klass);
    }
    catch (const vantor::ManagedException&)
    {
        return nullptr;
    }
    if (instance == nullptr)
        return nullptr;
    ByteArray stored(kMemTempAlloc);
    stored.assign(bytes, bytes + size);
    MemoryCacheReader reader(stored);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(reader, 0, stored.size(), kTransferNone);
    TransferScriptInstance(instance, klass, nullptr, transfer);
    transfer.EndTransfer();
    return instance;
}

uikit::UISpriteData* ReadRecord(const uint8_t* bytes, size_t size)
{
    return static_cast<uikit::UISpriteData*>(ReadInstance(g_SpriteClass, bytes, size));
}

// The glyph records of the input's rest through a glyph table and a layout.
void ReadFont(fuzz::InputReader& input)
{
    const int count = input.U8() % 9;
    auto* glyphs = vantor::List<vantor::Ref<uikit::UIGlyph>>::New();
    for (int i = 0; i < count; ++i)
    {
        // The length is read before the rest is measured (the two arguments of one call come in no set order).
        const size_t wanted = input.U16();
        const size_t length = std::min(wanted, input.RestSize());
        auto* glyph = static_cast<uikit::UIGlyph*>(ReadInstance(g_GlyphClass, input.Rest(), length));
        for (size_t skipped = 0; skipped < length; ++skipped)
            input.U8();
        if (glyph != nullptr)
            glyphs->Add(vantor::Ref<uikit::UIGlyph>(glyph));
    }
    uikit::SheetFrame frame;
    frame.x = float(input.U16());
    frame.y = float(input.U16());
    frame.width = float(input.U16());
    frame.height = float(input.U16());
    frame.textureWidth = float(input.U16());
    frame.textureHeight = float(input.U16());
    uikit::GlyphTable table;
    uikit::AddGlyphRecords(table, glyphs, frame);
    table.Seal();
    uikit::MarkedText text;
    for (const auto& [codePoint, glyph] : table.glyphs)
    {
        if (glyph.u0 < 0 || glyph.u1 > 1 || glyph.v0 < 0 || glyph.v1 > 1 || glyph.u0 > glyph.u1 || glyph.v0 > glyph.v1)
            Fail("glyph texture coordinates outside the texture");
        if (glyph.width < 0 || glyph.height < 0 || glyph.advance < 0)
            Fail("a negative glyph size or advance");
        if (table.Find(codePoint) == nullptr)
            Fail("a glyph not found by its code point");
        uikit::MarkedChar c;
        c.codePoint = codePoint;
        text.chars.push_back(c);
    }
    uikit::LayoutSettings settings;
    settings.width = 64;
    settings.overflow = uikit::TextOverflow::ResizeHeight;
    uikit::TextLayout layout;
    uikit::LayoutText(text, table, settings, layout);
    for (const uikit::LaidChar& cell : layout.chars)
        if (!std::isfinite(cell.x0) || !std::isfinite(cell.y0) || !std::isfinite(cell.x1) || !std::isfinite(cell.y1))
            Fail("a glyph quad that is not finite");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    if (!fuzz::StartUiKitRuntime())
        std::abort();
    g_SpriteClass = ScriptingClassFromName(ScriptingFindAssemblyImage("KavraUiKit"), "", "UISpriteData");
    if (g_SpriteClass == nullptr)
        Fail("no sprite record class");
    g_GlyphClass = ScriptingClassFromName(ScriptingFindAssemblyImage("KavraUiKit"), "", "UIGlyph");
    if (g_GlyphClass == nullptr)
        Fail("no glyph record class");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const int count = 1 + input.U8() % 8;
    auto* sprites = vantor::List<vantor::Ref<uikit::UISpriteData>>::New();
    for (int i = 0; i < count; ++i)
    {
        // The length is read before the rest is measured (the two arguments of one call come in no set order).
        const size_t wanted = input.U16();
        const size_t length = std::min(wanted, input.RestSize());
        uikit::UISpriteData* sprite = ReadRecord(input.Rest(), length);
        for (size_t skipped = 0; skipped < length; ++skipped)
            input.U8();
        if (sprite != nullptr)
            sprites->Add(vantor::Ref<uikit::UISpriteData>(sprite));
    }
    uikit::SpriteLook look;
    look.kind = uikit::SpriteKind(input.U8() % 5);
    look.fill = uikit::FillKind(input.U8() % 6);
    look.amount = float(input.U16()) / 65535.0f * 2.0f - 0.5f;
    look.invert = (input.U8() & 1) != 0;
    const float width = float(input.U16()), height = float(input.U16());
    const float textureWidth = float(input.U16()), textureHeight = float(input.U16());
    const int index = input.U8();
    ReadFont(input);
    if (sprites->Count() == 0)
    {
        fuzz::ResetObjects();
        return 0;
    }

    // The look-up a sprite widget makes: by the record's name, the first match.
    auto* atlas = vantor::New<uikit::UIAtlas>();
    atlas->sprites = sprites;
    uikit::UISpriteData* chosen = sprites->At(index % sprites->Count()).Get();
    uikit::UISpriteData* found = atlas->GetSprite(chosen->name.Get());
    if (chosen->name.Get() != nullptr && vantor::StringLength(chosen->name.Get()) > 0 && found == nullptr)
        Fail("a record is not found by its own name");
    if (atlas->GetSpriteList()->Count() != sprites->Count())
        Fail("the sprite list lost names");
    const uikit::UISpriteData& record = found != nullptr ? *found : *chosen;
    const uikit::SpriteCell cell{record.x,           record.y,
                                 record.width,       record.height,
                                 record.borderLeft,  record.borderRight,
                                 record.borderTop,   record.borderBottom,
                                 record.paddingLeft, record.paddingRight,
                                 record.paddingTop,  record.paddingBottom};
    uikit::UiMesh mesh;
    const uikit::UiRect rect{-width * 0.5f, -height * 0.5f, width * 0.5f, height * 0.5f};
    uikit::BuildSpriteMesh(mesh, rect, cell, textureWidth, textureHeight, look);
    if (mesh.vertices.size() > 65535)
        Fail("more vertices than 16-bit indices reach");
    for (uint16_t i : mesh.indices)
        if (i >= mesh.vertices.size())
            Fail("an index past the vertices");
    for (const uikit::UiVertex& v : mesh.vertices)
    {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.u) || !std::isfinite(v.v))
            Fail("a vertex that is not finite");
        if (v.x < rect.x0 - 0.01f || v.x > rect.x1 + 0.01f || v.y < rect.y0 - 0.01f || v.y > rect.y1 + 0.01f)
            Fail("a vertex outside the widget");
        if (v.u < -1e-4f || v.u > 1.0001f || v.v < -1e-4f || v.v > 1.0001f)
            Fail("texture coordinates outside the texture");
    }

    // Drawn: the vertices through the device's dynamic buffer.
    if (!mesh.vertices.empty() && IsGfxDevicePresent())
    {
        DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        if (vbo.GetChunk(uikit::kUiVertexChannels, uint32_t(mesh.vertices.size()),
                         uint32_t(mesh.indices.size()), kPrimitiveTriangles, &vertices, &indices))
        {
            std::copy(mesh.vertices.begin(), mesh.vertices.end(), static_cast<uikit::UiVertex*>(vertices));
            std::copy(mesh.indices.begin(), mesh.indices.end(), static_cast<uint16_t*>(indices));
            vbo.ReleaseChunk(uint32_t(mesh.vertices.size()), uint32_t(mesh.indices.size()));
            vbo.DrawChunk(uikit::kUiVertexChannels);
        }
    }
    fuzz::ResetObjects();
    return 0;
}
