#pragma once

// A scene drawn by a real viewport into the test context: the viewport's
// frame (GL state, projection, overlays) around the owner's drawing of
// meshes with their materials.

#include <array>
#include <memory>
#include <vector>

#include "core/koptions.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "mesh/kglviewport.h"
#include "objects/kmaterial.h"
#include "platform/kglbitmapfont.h"
#include "scene/kscene.h"
#include "support/glharness.h"

// A viewport whose window is the test context; with the title-bar font when
// asked for (the views' own, from the platform layer).
class GLTestViewport : public KGLViewport {
 public:
  explicit GLTestViewport(GLTestContext& gl, bool withFont = false) : gl_(gl), withFont_(withFont) {
    SetClipPlanes(1.0f, 100.0f);
    SetNavigationMode(NavigationMove);  // no rotation circle over the scene
    GetOptions().showRenderingRegion = false;
    SetUpContext();
  }
  ~GLTestViewport() override { DeleteFontLists(); }
  GLuint BuildFontLists() override { return withFont_ ? KGLBitmapFont::Build("Arial", 11) : 0; }
  int ClientWidth() const override { return gl_.Width(); }
  int ClientHeight() const override { return gl_.Height(); }
  bool HasFocus() const override { return true; }
  void TakeFocus() override {}
  void Invalidate() override {}
  void Repaint() override {}
  bool MakeCurrent() override { return true; }
  void SwapBuffers() override {}
  KPoint2 GetCursorScreenPosition() const override { return KPoint2(); }
  void SetCursorScreenPosition(int, int) override {}
  void ShowCursor(bool) override {}

 private:
  GLTestContext& gl_;
  bool withFont_;
};

// The state the editor's draw pass draws a scene's meshes in: the scene's
// ambient colour on every material, back faces culled, counter-clockwise
// fronts, the nearer fragment kept.
inline void SetSceneDrawState(const KColor& ambient) {
  const GLfloat ambientColour[4] = {ambient.r, ambient.g, ambient.b, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambientColour);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDepthFunc(GL_LESS);
}

// The editor's picture of a scene as its movie shows it, into the current
// context: the view's own draw pass over the state a view's frame starts
// with, in the pass's picking subset (the lights, the state and the
// instances, without the grid, frames, bodies and manipulator the movie
// never shows; outside selection mode the names it loads are ignored).
inline void DrawSceneAsPublished(KScene& s, const KProjectionInfo& info, const KMatrix& projection,
                                 int width, int height) {
  glViewport(0, 0, width, height);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const KColor background = s.GetParameters().BackgroundColor;
  glClearColor(background.r, background.g, background.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(projection.e);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(info.ViewMatrix.e);
  glEnable(GL_LIGHTING);
  s.Draw(info, false, true, false);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// A scene with materials and meshes built by hand.
class GLTestScene {
 public:
  GLTestScene() : scene(nullptr) {}
  ~GLTestScene() {
    meshes.clear();
    scene.Clear();
  }

  KMaterial& AddMaterial(const KColor& fill) {
    const unsigned id = scene.Objects().NextId(KSceneObjects::MaterialIds);
    scene.SetNextId(KSceneObjects::MaterialIds, id + 1);
    auto* material = new KMaterial(nullptr, &scene, id, "test");
    material->Parameters.FillColor = fill;
    scene.Attach(std::unique_ptr<KMaterial>(material));
    return *material;
  }

  // A mesh of one surface in the material; faces counter-clockwise seen
  // from their front, every edge visible.
  KGeometryResource& AddMesh(const std::vector<KPoint>& points,
                             const std::vector<std::array<int, 3>>& faces,
                             const KMaterial& material) {
    meshes.push_back(std::make_unique<KGeometryResource>(
        &scene, nullptr, 0, static_cast<int>(material.Id), 0, "mesh", ""));
    KGeometryResource& mesh = *meshes.back();
    mesh.CreateVertices(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
      mesh.Vertices[i].Position = points[i];
    }
    KGeometrySurface* surface = mesh.CreateSurface();
    surface->MaterialId = material.Id;
    surface->CreateFaces(static_cast<int>(faces.size()));
    for (std::size_t i = 0; i < faces.size(); ++i) {
      KFace& f = surface->Faces[i];
      f.a = faces[i][0];
      f.b = faces[i][1];
      f.c = faces[i][2];
      f.EdgeFlags[0] = f.EdgeFlags[1] = f.EdgeFlags[2] = 1;
      f.ShadingFlags = KFace::SmoothFace;
    }
    mesh.UpdateNormals();
    return mesh;
  }

  // A mesh made by the creator of a type at its default parameters, in the
  // material.
  KGeometryResource& AddCreated(int creatorType, const KMaterial& material) {
    meshes.push_back(std::make_unique<KGeometryResource>(
        &scene, nullptr, 0, static_cast<int>(material.Id), creatorType, "created", ""));
    return *meshes.back();
  }

  // The box of half size h centred on the origin.
  KGeometryResource& AddBox(float h, const KMaterial& material) {
    return AddMesh({{-h, -h, -h},
                    {h, -h, -h},
                    {h, h, -h},
                    {-h, h, -h},
                    {-h, -h, h},
                    {h, -h, h},
                    {h, h, h},
                    {-h, h, h}},
                   {{0, 2, 1},
                    {0, 3, 2},
                    {4, 5, 6},
                    {4, 6, 7},
                    {0, 1, 5},
                    {0, 5, 4},
                    {1, 2, 6},
                    {1, 6, 5},
                    {2, 3, 7},
                    {2, 7, 6},
                    {3, 0, 4},
                    {3, 4, 7}},
                   material);
  }

  // A square of half size h in the plane z, facing +z when up is set.
  KGeometryResource& AddSquare(float h, float z, bool up, const KMaterial& material) {
    if (up) {
      return AddMesh({{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}}, {{0, 1, 2}, {0, 2, 3}},
                     material);
    }
    return AddMesh({{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}}, {{0, 2, 1}, {0, 3, 2}},
                   material);
  }

  // Draws the meshes in order, as the scene's draw pass does: the view's
  // projection record, one light.
  void DrawIn(KGLViewport& view, bool wireframe = false) {
    view.OnRender = [this, wireframe](KGLViewport* v) {
      KProjectionInfo projection;
      v->GetProjectionInfo(projection);
      for (auto& mesh : meshes) {
        mesh->Draw(projection, 1, wireframe);
      }
    };
    view.Paint();
    view.OnRender = nullptr;
  }

  KScene scene;
  std::vector<std::unique_ptr<KGeometryResource>> meshes;
};
