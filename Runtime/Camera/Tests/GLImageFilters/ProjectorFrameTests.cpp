// A projector drawn by the engine's OpenGL ES device and read back: its footprint on a white plane, none
// on a plane of an ignored layer or with a shader that ignores projectors, none for a camera that does not
// see the projector's layer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"

using namespace pixeltest;

namespace
{
// "Test/ProjectedRed": red where _Projector maps the fragment inside the unit square and _ProjectorClip
// between the near and far planes, nothing elsewhere.
std::string ProjectedShaderText()
{
    const std::string body =
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "uniform highp mat4 _Projector;\n"
        "uniform highp mat4 _ProjectorClip;\n"
        "varying highp vec4 xlv_UV;\n"
        "varying highp float xlv_CLIP;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_UV = _Projector * "
        "_glesVertex; xlv_CLIP = (_ProjectorClip * _glesVertex).x; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "varying highp vec4 xlv_UV;\n"
        "varying highp float xlv_CLIP;\n"
        "void main() { highp vec2 uv = xlv_UV.xy / xlv_UV.w; if (uv.x < 0.0 || uv.x > 1.0 || "
        "uv.y < 0.0 || uv.y > 1.0 || xlv_CLIP < 0.0 || xlv_CLIP > 1.0) discard; gl_FragColor = "
        "vec4(1.0, 0.0, 0.0, 1.0); }\n"
        "#endif\n";
    const std::string program = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + body +
                                "\" } SubProgram \"gles \" { \"!!GLES3\n" + body + "\" } }";
    return "Shader \"Test/ProjectedRed\" { SubShader { Pass { ZWrite Off ZTest LEqual Cull Off " + program +
           " } } }";
}

const Rgb kWhite{255, 255, 255};

class ProjectorFrame : public CameraPixelTest
{
protected:
    // The camera at (0, 0, -5) over a white plane of side 8 at z = 0 (filling the view); an orthographic
    // projector of half size 0.5 at (0, 0, -3) looking along +z.
    struct Scene
    {
        Camera* camera;
        TestMeshRenderer* plane;
        Projector* projector;
    };
    Scene MakeScene()
    {
        Scene scene;
        scene.camera = &MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
        scene.plane = &MakeMeshObject("Plane", MakeQuad(8.0f),
                                      MakeMaterial(MakeShader(UnlitShaderText()), ColorRGBAf(1, 1, 1, 1)),
                                      Vector3f(0, 0, 0), Quaternionf::identity());
        GameObject* gameObject =
            CreateGameObjectWithHideFlags("Projector", false, 0, "Transform", "Projector", nullptr);
        gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -3));
        scene.projector = static_cast<Projector*>(gameObject->FindComponentExactClass(ClassID::Projector));
        scene.projector->SetOrthographic(true);
        scene.projector->SetOrthographicSize(0.5f);
        scene.projector->SetNearClipPlane(0.1f);
        scene.projector->SetFarClipPlane(10.0f);
        scene.projector->SetMaterial(MakeMaterial(MakeShader(ProjectedShaderText())));
        gameObject->Activate();
        return scene;
    }
    static std::vector<Vector3f> Footprint()
    {
        return {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(-0.5f, 0.5f, 0),
                Vector3f(0.5f, 0.5f, 0)};
    }
};

TEST_F(ProjectorFrame, TheFootprintCoversTheProjectedSquareOnly)
{
    ASSERT_TRUE(IsStarted());
    Scene scene = MakeScene();
    RenderFrame();
    const Image image = ReadBackBuffer();
    const PixelRect footprint = ProjectedRect(*scene.camera, Footprint());
    ExpectCoverage(image, footprint, kWhite, 2, 1);
    ExpectPixel(image, 32, 32, Rgb{255, 0, 0}, 2);
    ExpectOutside(image, footprint, 1, kWhite, 2);
}

TEST_F(ProjectorFrame, AnIgnoredLayerOrShaderOrAnUnseenProjectorShowsNoFootprint)
{
    ASSERT_TRUE(IsStarted());
    Scene scene = MakeScene();
    scene.plane->GetGameObject().SetLayer(8);
    scene.projector->SetIgnoreLayers(1u << 8);
    RenderFrame();
    ExpectRegion(ReadBackBuffer(), PixelRect{0, 0, 64, 64}, kWhite, 2);
    // Another layer ignored: the footprint is back.
    scene.projector->SetIgnoreLayers(1u << 9);
    RenderFrame();
    ExpectPixel(ReadBackBuffer(), 32, 32, Rgb{255, 0, 0}, 2);
    // A plane whose shader ignores projectors.
    const std::string unlit = UnlitShaderText();
    const size_t subShader = unlit.find("SubShader {");
    ASSERT_NE(subShader, std::string::npos);
    std::string ignoring = unlit;
    ignoring.insert(subShader + 11, " Tags { \"IgnoreProjector\"=\"True\" } ");
    Kavra::Material* own = scene.plane->GetMaterial(0).Get();
    scene.plane->SetMaterialAtIndex(
        MakeMaterial(MakeShader(ignoring), ColorRGBAf(1, 1, 1, 1))->GetInstanceID(), 0);
    RenderFrame();
    ExpectRegion(ReadBackBuffer(), PixelRect{0, 0, 64, 64}, kWhite, 2);
    scene.plane->SetMaterialAtIndex(own->GetInstanceID(), 0);
    // The camera does not see the projector's layer.
    scene.projector->GetGameObject().SetLayer(9);
    scene.camera->SetCullingMask(~(1u << 9));
    RenderFrame();
    ExpectRegion(ReadBackBuffer(), PixelRect{0, 0, 64, 64}, kWhite, 2);
}
} // namespace
