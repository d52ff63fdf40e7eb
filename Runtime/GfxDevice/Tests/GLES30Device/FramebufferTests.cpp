/*
 * Tests the cache that maps a set of surfaces to a GL framebuffer, and the binding and discarding
 * built on it. A key holds a colour count, the colour surfaces, a depth surface and a cube face,
 * and equal keys give the same record with the same GL name. Records go when one of their surfaces
 * is removed, or all together when the GL objects are forgotten. A discard asked for on an unbound
 * surface is kept as a mark until its framebuffer is bound next. Each test destroys the surfaces
 * it made, and with them their cached framebuffers.
 */
#include "Runtime/GfxDevice/Tests/GLES30Device/DeviceTestSupportGLES30.h"

#include <algorithm>

#include "Runtime/Foundation/Log/LogCapture.h"

namespace
{
using GLES30Framebuffers = GLES30DeviceTest;

TEST_F(GLES30Framebuffers, KeysFindTheirFramebufferAgainAndFacesMakeNewOnes)
{
    const TextureID cubeID = device->CreateTextureID();
    RenderSurfaceHandle cube = device->CreateRenderColorSurface(cubeID, 16, 16, 1, 0, 4, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 16, 16, 1, 4, 2, 0);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(depth, nullptr);
    FramebufferCacheGLES30& cache = device->GetFramebufferCacheGLES30();
    // The cache may already hold records from the fixture, so the test checks differences and not
    // totals.
    const size_t before = cache.GetFramebufferCount();

    FramebufferKeyGLES30 key;
    key.count = 1;
    key.color[0] = ToSurfaceGLES30(cube);
    key.depth = ToSurfaceGLES30(depth);
    key.face = 2;
    FramebufferGLES30* first = cache.GetFramebuffer(key);
    EXPECT_NE(first->GetName(), 0u);
    EXPECT_EQ(cache.GetFramebuffer(key), first);
    // Slots at or beyond the count never take part.
    FramebufferKeyGLES30 padded = key;
    // The count is 1, so only slot 0 matters. Slot 2 gets a real surface here, and the lookup must
    // still find the first record.
    padded.color[2] = ToSurfaceGLES30(depth);
    EXPECT_EQ(cache.GetFramebuffer(padded), first);
    // The stored key has null in the unused slot; a pointer left there would tie the framebuffer
    // to a surface it doesn't attach.
    EXPECT_EQ(first->GetKey().color[2], nullptr);
    FramebufferKeyGLES30 otherFace = key;
    otherFace.face = 5;
    FramebufferGLES30* second = cache.GetFramebuffer(otherFace);
    EXPECT_NE(second, first);
    EXPECT_NE(second->GetName(), first->GetName());
    // Only the two different faces added records; the repeated key and the padded key were found
    // again.
    EXPECT_EQ(cache.GetFramebufferCount(), before + 2);

    // Both are complete and attach the face asked for.
    for (const auto& [framebuffer, face] : {std::pair{first, 2}, std::pair{second, 5}})
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer->GetName());
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        GLint attachedFace = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &attachedFace);
        // GL numbers the six face enums in a row from positive X, so face 2 is positive Y and face
        // 5 is negative Z.
        EXPECT_EQ(attachedFace, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
    }
    // A face outside 0..5 attaches the nearest end.
    FramebufferKeyGLES30 noFace = key;
    noFace.face = -1;
    glBindFramebuffer(GL_FRAMEBUFFER, cache.GetFramebuffer(noFace)->GetName());
    GLint attachedFace = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &attachedFace);
    EXPECT_EQ(attachedFace, GL_TEXTURE_CUBE_MAP_POSITIVE_X);
    // The raw binds above left one of the cube's framebuffers bound, so the layer framebuffer goes
    // back before the cube is destroyed.
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    device->DestroyRenderSurface(cube);
    device->DestroyRenderSurface(depth);
    // Destroying the cube removed all three of its framebuffers, the one made for face -1
    // included.
    EXPECT_EQ(cache.GetFramebufferCount(), before);
    EXPECT_EQ(GetGLTextureName(cubeID), 0u);
}

TEST_F(GLES30Framebuffers, RemovingASurfaceDeletesExactlyItsFramebuffers)
{
    RenderSurfaceHandle shared =
        device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, 2, 0, 0);
    RenderSurfaceHandle other = device->CreateRenderColorSurface(0, 8, 8, 1, 0, 2, 0, 0);
    RenderSurfaceHandle depthA = device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 2, 0);
    RenderSurfaceHandle depthB = device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 1, 0);
    FramebufferCacheGLES30& cache = device->GetFramebufferCacheGLES30();
    const auto make = [&](RenderSurfaceHandle color, RenderSurfaceHandle depth, int count)
    {
        FramebufferKeyGLES30 key;
        key.count = count;
        key.color[0] = ToSurfaceGLES30(color);
        // With a count of 2 the second colour slot holds the other surface, so one framebuffer
        // depends on two colour surfaces at once.
        key.color[1] = count > 1 ? ToSurfaceGLES30(other) : nullptr;
        key.depth = ToSurfaceGLES30(depth);
        return cache.GetFramebuffer(key);
    };
    // The shared surface is used with depthA, with depthB, and next to the other colour surface
    // without depth. These three names, and no more, must be deleted.
    std::vector<int64_t> users = {make(shared, depthA, 1)->GetName(), make(shared, depthB, 1)->GetName(),
                                  make(shared, nullptr, 2)->GetName()};
    // Has its colour and depth surfaces in common with the framebuffers above, but not the shared
    // surface, so it has to survive.
    const GLuint keptName = make(other, depthA, 1)->GetName();
    cache.GetResolveFramebuffer(GL_RGBA8, GL_DEPTH24_STENCIL8, 8, 8);
    const size_t framebuffers = cache.GetFramebufferCount();
    const size_t renderbuffers = cache.GetRenderbufferCount();
    // The resolve framebuffer owns one renderbuffer for colour and one for depth and stencil.
    // Storage belonging to the render surfaces isn't part of this count.
    EXPECT_EQ(renderbuffers, 2u);

    ResetFramebufferCallsGLES30();
    cache.RemoveSurface(ToSurfaceGLES30(shared));
    std::vector<int64_t> deleted;
    // The cache is free to delete the names in one call or several and in any order, so the values
    // are joined and both lists sorted before they are compared.
    for (const std::vector<int64_t>& call : FramebufferCallValuesGLES30("glDeleteFramebuffers"))
        deleted.insert(deleted.end(), call.begin(), call.end());
    std::sort(deleted.begin(), deleted.end());
    std::sort(users.begin(), users.end());
    EXPECT_EQ(deleted, users);
    EXPECT_TRUE(FramebufferCallValuesGLES30("glDeleteRenderbuffers").empty());
    EXPECT_EQ(cache.GetFramebufferCount(), framebuffers - 3);
    EXPECT_EQ(cache.GetRenderbufferCount(), renderbuffers);
    EXPECT_TRUE(glIsFramebuffer(keptName));
    // RemoveSurface took only the framebuffers, so the shared surface still has to be destroyed
    // with the rest.
    for (RenderSurfaceHandle* surface : {&shared, &other, &depthA, &depthB})
        device->DestroyRenderSurface(*surface);
}

TEST_F(GLES30Framebuffers, ForgettingGLObjectsDeletesNothing)
{
    RenderSurfaceHandle color = device->CreateRenderColorSurface(0, 8, 8, 1, 0, 2, 0, 0);
    RenderSurfaceHandle colors[1] = {color};
    device->SetRenderTargets(1, colors, nullptr, 0, -1);
    FramebufferCacheGLES30& cache = device->GetFramebufferCacheGLES30();
    cache.GetResolveFramebuffer(GL_RGBA8, 0, 8, 8);
    // The same request finds the framebuffer made by the line above. Its name is noted now,
    // because the cache can't give it once it has forgotten its objects.
    const GLuint resolveName = cache.GetResolveFramebuffer(GL_RGBA8, 0, 8, 8)->GetName();
    ResetFramebufferCallsGLES30();
    // This is for a lost context. The old names mean nothing there, and deleting them later could
    // hit new objects that were given the same numbers.
    cache.ForgetGLObjects();
    EXPECT_TRUE(FramebufferCallValuesGLES30("glDeleteFramebuffers").empty());
    EXPECT_TRUE(FramebufferCallValuesGLES30("glDeleteRenderbuffers").empty());
    EXPECT_EQ(cache.GetFramebufferCount(), 0u);
    EXPECT_EQ(cache.GetRenderbufferCount(), 0u);
    // The objects are still alive in GL (a real loss would have taken them).
    EXPECT_TRUE(glIsFramebuffer(resolveName));
    // The cache no longer knows this framebuffer, so the test deletes it by hand to keep it from
    // leaking in the context.
    glDeleteFramebuffers(1, &resolveName);
    // The device after a loss the shell reports: targets forgotten, state reset, the next switch builds
    // afresh.
    shell3.reportLost = true;
    EXPECT_TRUE(device->HandleInvalidState());
    EXPECT_EQ(shell3.lossQueries, 1);
    // Both pointers have to be dropped, since the records they named are gone from the cache.
    EXPECT_EQ(device->GetCurrentFramebuffer(), nullptr);
    EXPECT_EQ(device->GetBackbufferFramebuffer(), nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    device->DestroyRenderSurface(color);
}

TEST_F(GLES30Framebuffers, AnIncompleteSetIsLoggedOnceAndKept)
{
    RenderSurfaceHandle dummy = device->CreateRenderColorSurface(0, 8, 8, 1, 0, 2, 0, 0x40);
    ASSERT_NE(dummy, nullptr);
    EXPECT_TRUE(ToSurfaceGLES30(dummy)->IsDummy());
    FramebufferKeyGLES30 key;
    key.count = 1;
    // A dummy has no image, so a framebuffer with nothing else has no attachment at all, which GL
    // reports as incomplete.
    key.color[0] = ToSurfaceGLES30(dummy);
    // The capture starts after the surface is made, so an entry in it comes from the lookups
    // below.
    ScopedLogCapture log;
    FramebufferCacheGLES30& cache = device->GetFramebufferCacheGLES30();
    FramebufferGLES30* framebuffer = cache.GetFramebuffer(key);
    // The second lookup finds the kept record and doesn't report again, which is why the log holds
    // one entry and not two.
    EXPECT_EQ(cache.GetFramebuffer(key), framebuffer);
    ASSERT_EQ(log.Count(), 1u) << log.All();
    EXPECT_NE(log.All().find("Framebuffer is not complete: INCOMPLETE_MISSING_ATTACHMENT"), std::string::npos)
        << log.All();
    // A dummy colour slot still gets its draw buffer.
    ResetFramebufferCallsGLES30();
    BindFramebufferGLES30(framebuffer);
    EXPECT_EQ(FramebufferCallValuesGLES30("glDrawBuffers"),
              std::vector<std::vector<int64_t>>{List({GL_COLOR_ATTACHMENT0})});
    BindBackbufferFramebufferGLES30();
    // The bind above moved GL to the back buffer; this brings the device's record into line with
    // it.
    device->SetCurrentFramebuffer(device->GetBackbufferFramebuffer());
    device->DestroyRenderSurface(dummy);
}

TEST_F(GLES30Framebuffers, APendingDiscardIsCarriedOutByOneBindOnly)
{
    RenderSurfaceHandle a = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, 2, 0, 0);
    RenderSurfaceHandle b = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 2, 0);
    RenderSurfaceHandle colorsA[1] = {a};
    RenderSurfaceHandle colorsB[1] = {b};
    device->SetRenderTargets(1, colorsA, depth, 0, -1);
    // Moving on to b leaves the first framebuffer unbound, so discards of a and depth can only be
    // marked for later.
    device->SetRenderTargets(1, colorsB, nullptr, 0, -1);
    ResetFramebufferCallsGLES30();
    device->DiscardContents(a);
    device->DiscardContents(depth);
    EXPECT_TRUE(FramebufferCallValuesGLES30("glInvalidateFramebuffer").empty());
    EXPECT_TRUE(ToSurfaceGLES30(a)->IsDiscardPending());
    device->SetRenderTargets(1, colorsA, depth, 0, -1);
    // The bind carries out both marks in one call and names depth and stencil separately. A direct
    // discard of the bound depth surface, further down, uses the combined
    // GL_DEPTH_STENCIL_ATTACHMENT.
    EXPECT_EQ(FramebufferCallValuesGLES30("glInvalidateFramebuffer"),
              std::vector<std::vector<int64_t>>{
                  List({GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT})});
    EXPECT_FALSE(ToSurfaceGLES30(a)->IsDiscardPending());
    device->SetRenderTargets(1, colorsB, nullptr, 0, -1);
    device->SetRenderTargets(1, colorsA, depth, 0, -1);
    // Binding the first set again adds no call, because the earlier bind cleared the marks.
    // Otherwise contents drawn since then would be thrown away.
    EXPECT_EQ(FramebufferCallValuesGLES30("glInvalidateFramebuffer").size(), 1u);

    // On the bound framebuffer's only colour surface the discard happens at once and leaves no mark.
    ResetFramebufferCallsGLES30();
    device->DiscardContents(a);
    EXPECT_EQ(FramebufferCallValuesGLES30("glInvalidateFramebuffer"),
              std::vector<std::vector<int64_t>>{List({GL_COLOR_ATTACHMENT0})});
    EXPECT_FALSE(ToSurfaceGLES30(a)->IsDiscardPending());
    device->DiscardContents(depth);
    EXPECT_EQ(FramebufferCallValuesGLES30("glInvalidateFramebuffer").back(),
              List({GL_DEPTH_STENCIL_ATTACHMENT}));
    for (RenderSurfaceHandle* surface : {&a, &b, &depth})
        device->DestroyRenderSurface(*surface);
    // The destroyed surfaces were the current targets, so the device must have gone back to the
    // back buffer record and not keep a deleted one.
    EXPECT_EQ(device->GetCurrentFramebuffer(), device->GetBackbufferFramebuffer());
}

TEST_F(GLES30Framebuffers, FramebufferZeroNamesBuffersNotAttachments)
{
    RenderSurfaceHandle color = device->CreateRenderColorSurface(0, 8, 8, 1, 0, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 2, 0);
    // Ties the pair to framebuffer 0 before any lookup, so the cache returns this record and
    // doesn't generate a name.
    RegisterSurfaceFramebufferGLES30(color, depth, 0);
    FramebufferKeyGLES30 key;
    key.count = 1;
    key.color[0] = ToSurfaceGLES30(color);
    key.depth = ToSurfaceGLES30(depth);
    FramebufferGLES30* framebuffer = device->GetFramebufferCacheGLES30().GetFramebuffer(key);
    ASSERT_EQ(framebuffer->GetName(), 0u);
    EXPECT_TRUE(framebuffer->IsAdopted());
    // Both marks are set directly on the surfaces, so the bind below has a discard to carry out.
    ToSurfaceGLES30(color)->SetDiscardPending(true);
    ToSurfaceGLES30(depth)->SetDiscardPending(true);
    ResetFramebufferCallsGLES30();
    BindFramebufferGLES30(framebuffer);
    // For framebuffer 0 GL expects buffer names such as GL_DEPTH; attachment points are meant for
    // framebuffers made by the application.
    EXPECT_EQ(FramebufferCallValuesGLES30("glInvalidateFramebuffer"),
              std::vector<std::vector<int64_t>>{List({GL_COLOR, GL_DEPTH, GL_STENCIL})});
    EXPECT_EQ(FramebufferCallValuesGLES30("glDrawBuffers"),
              std::vector<std::vector<int64_t>>{List({GL_BACK})});
    // Framebuffer 0 has no default buffers here (surfaceless): GL may refuse the back buffer; what matters
    // is that no attachment enum reached it.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    device->SetCurrentFramebuffer(device->GetBackbufferFramebuffer());
    // Recording starts again here, so a delete found below could only come from destroying the
    // surfaces.
    ResetFramebufferCallsGLES30();
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    // The adopted name is not the cache's to delete.
    EXPECT_TRUE(FramebufferCallValuesGLES30("glDeleteFramebuffers").empty());
}

TEST_F(GLES30Framebuffers, RegisteringACachedPairKeepsTheCachedRecord)
{
    RenderSurfaceHandle color = device->CreateRenderColorSurface(0, 8, 8, 1, 0, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 2, 0);
    RenderSurfaceHandle colors[1] = {color};
    device->SetRenderTargets(1, colors, depth, 0, -1);
    // SetRenderTargets has already cached a record for this pair, which is what the registration
    // below runs into.
    FramebufferGLES30* cached = device->GetCurrentFramebuffer();
    ASSERT_NE(cached, nullptr);
    const GLuint name = cached->GetName();
    // The pair is already cached, so the name 12345 must be ignored. Taking it would lose the
    // generated name and leave the current record pointing at a framebuffer the cache didn't make.
    RegisterSurfaceFramebufferGLES30(color, depth, 12345);
    EXPECT_EQ(device->GetCurrentFramebuffer()->GetName(), name);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), depth);
    // One colour target was set, so asking for slot 1 gives null.
    EXPECT_EQ(device->GetActiveRenderColorSurface(1), nullptr);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
}
} // namespace
