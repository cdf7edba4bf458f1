/*
 * Loads a template that describes a camera, a particle emitter and a skinned renderer in JSON, and
 * checks that the values reach the component fields of an instance. The component types are
 * registered first, then the template and the list of sorting layers are written to a temp folder,
 * and the resource root is set before the load. The references between objects matter most: they
 * name ids in the file and have to end up at nodes inside the copy.
 */
#include "engine/core/Engine.h"
#include "engine/media/Camera.h"
#include "engine/media/MediaComponents.h"
#include "engine/media/ParticleEmitter.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;

// Fields left out of the JSON are checked along with the given ones, so a change to a default
// shows up here too.
TEST(MediaRegistration, TemplatesSetTheFieldsAndCopiesPointIntoThemselves) {
    RegisterMediaComponents();
    RegisterMediaComponents();  // twice is harmless
    fixture::TempDir dir;
    // Written through a temporary stream, which closes the file at the end of the statement. The
    // load below asks for it as "rig", without the ending.
    std::ofstream(dir.Path() / "rig.template.json") << R"({
      "objects": [
        {"id": "root", "name": "Rig", "components": [
          {"type": "Camera", "fields": {"fieldOfView": 45, "clearFlags": "Depth", "cullingMask": 5,
                                        "rect": {"x": 0.5, "width": 0.5}, "backgroundColor": "#FF0000"}},
          {"type": "ParticleEmitter", "fields": {"bursts": [{"time": 0.5, "count": 3}], "simulationSpace": "World",
                                                 "playOnAwake": false, "randomSeed": 4,
                                                 "sortingLayerName": "Effects", "sortingOrder": 2}}]},
        {"id": "hips", "name": "Hips", "parent": "root"},
        {"id": "body", "name": "Body", "parent": "root", "components": [
          {"type": "SkinnedMeshRenderer", "fields": {"bones": [{"ref": "hips"}], "rootBone": {"ref": "hips"},
                                                     "updateWhenOffscreen": true, "sortingLayerName": "Background",
                                                     "sortingOrder": -1}}]}
      ]
    })";
    // The position in this list is the layer's index: Background 0, Default 1, Effects 2. The two
    // renderers are checked against these numbers.
    std::ofstream(dir.Path() / "SortingLayers.json") << R"({"layers": ["Background", "Default", "Effects"]})";
    Resources::SetRoot(dir.Path());
    Engine engine;
    auto rig = Resources::Load<Template>("rig");
    ASSERT_TRUE(rig);
    // The checks from here on look at this copy, not at the template it came from.
    SceneObject& copy = rig->Instantiate();

    auto* camera = copy.GetComponent<Camera>();
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->fieldOfView, 45.0f);
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::Depth);
    EXPECT_EQ(camera->cullingMask, 5u);
    // The file gives x and width alone; y and height keep 0 and 1, so the camera covers the right
    // half at full height.
    EXPECT_EQ(camera->rect, (Rect{0.5f, 0.0f, 0.5f, 1.0f}));
    // Six hex digits carry no alpha, and the colour comes out opaque.
    EXPECT_EQ(camera->backgroundColor, glm::vec4(1, 0, 0, 1));

    auto* emitter = copy.GetComponent<ParticleEmitter>();
    ASSERT_TRUE(emitter);
    ASSERT_EQ(emitter->bursts.size(), 1u);
    EXPECT_EQ(emitter->bursts[0].count, 3);
    EXPECT_EQ(emitter->simulationSpace, ParticleSpace::World);
    // The file turns playOnAwake off, so the flag has to be in place before the copy would start
    // to play.
    EXPECT_FALSE(emitter->IsPlaying());
    EXPECT_EQ(emitter->SortingLayerName(), "Effects");
    EXPECT_EQ(emitter->SortingLayerIndex(), 2);
    EXPECT_EQ(emitter->sortingOrder, 2);

    auto* skin = copy.GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_TRUE(skin);
    // Fatal on a wrong count, because the first bone is read next.
    ASSERT_EQ(skin->bones.size(), 1u);
    // The file refers to the id "hips", while the node is looked up by its name, "Hips". Comparing
    // addresses shows that the reference was turned into the copy's own node.
    EXPECT_EQ(skin->bones[0].get(), copy.GetNode().Find("Hips"));
    EXPECT_EQ(skin->rootBone.get(), copy.GetNode().Find("Hips"));
    EXPECT_TRUE(skin->updateWhenOffscreen);
    // "Background" is the first layer, so it comes before "Default", and the index is 0 where a
    // renderer on the default layer would have 1.
    EXPECT_EQ(skin->SortingLayerIndex(), 0);
    // Orders may be negative; the sign has to survive the trip through JSON.
    EXPECT_EQ(skin->sortingOrder, -1);
}
