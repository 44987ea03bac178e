#pragma once

// The whole state of a scene as canonical text, one line per record, so
// that a test compares two scenes in one EXPECT_EQ and a failure shows the
// lines that differ: the id counters, the frame and edit state, the
// selection, the settings (the current material among them), the view
// records, then every object map in id order with the fields that
// identify and place each object. The modified flag is left out: undo sets
// it, so a scene brought back by undo would never compare equal.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/kcolor.h"
#include "core/kpoint.h"
#include "core/krotate.h"
#include "core/kvector.h"
#include "mesh/kgeometryresource.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "scene/kscene.h"

namespace scenedump {

inline std::string Hex(unsigned id) {
  char text[16];
  std::snprintf(text, sizeof text, "%#x", id);
  return text;
}

inline std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

inline std::string Color(const KColor& c) {
  char text[32];
  std::snprintf(text, sizeof text, "#%06x/%s", static_cast<unsigned>(c.ToRGB()), Num(c.a).c_str());
  return text;
}

template <class T>
std::string Triple(const T& p) {
  return "(" + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) + ")";
}

inline std::string Rotation(const KRotate& r) { return Triple(r); }

inline std::string Ids(const std::vector<unsigned>& ids) {
  std::string text = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) text += (i ? "," : "") + Hex(ids[i]);
  return text + "]";
}

inline std::string Quote(const std::string& text) { return "\"" + text + "\""; }

}  // namespace scenedump

inline std::string DumpScene(const KScene& scene) {
  using namespace scenedump;
  std::ostringstream out;
  out << "next instance=" << Hex(scene.Objects().NextId(KSceneObjects::InstanceIds))
      << " resource=" << Hex(scene.Objects().NextId(KSceneObjects::ResourceIds))
      << " light=" << Hex(scene.Objects().NextId(KSceneObjects::LightIds))
      << " camera=" << Hex(scene.Objects().NextId(KSceneObjects::CameraIds))
      << " texture=" << Hex(scene.Objects().NextId(KSceneObjects::TextureIds))
      << " group=" << Hex(scene.Objects().NextId(KSceneObjects::GroupIds))
      << " material=" << Hex(scene.Objects().NextId(KSceneObjects::MaterialIds)) << "\n";
  out << "frame=" << scene.GetCurrentFrame() << " editMode=" << OperationOf(scene.GetEditMode())
      << " autoKey=" << scene.GetAutoKey() << " editing=" << scene.Settings().IsEditing() << "\n";
  out << "selection single=" << scene.Selection().HasSingle()
      << " id=" << Hex(scene.Selection().GetId()) << " multi=" << scene.Selection().HasMulti()
      << " ids=" << Ids(scene.Selection().GetIds()) << "\n";
  const KSceneParameters& p = scene.GetParameters();
  out << "parameters size=" << p.Width << "x" << p.Height << " fps=" << p.FramesPerSecond
      << " offset=" << p.OffsetX << "," << p.OffsetY << " z=" << Num(p.NearZ) << ".." << Num(p.FarZ)
      << " frames=" << p.TotalFrames << " reserved=" << p.Reserved
      << " background=" << Color(p.BackgroundColor) << " ambient=" << Color(p.AmbientColor)
      << " camera=" << Hex(p.ActiveCameraId) << " material=" << Hex(p.CurrentMaterialId)
      << " playAfterLoad=" << p.PlayAfterLoad << " loop=" << p.LoopPlay
      << " antialiasing=" << p.Antialiasing << " playOnMouseOver=" << p.PlayOnMouseOver
      << " resizing=" << p.EnableResizing << " mouseEvents=" << p.EnableMouseEvents << "\n";
  out << "views active=" << scene.GetViews().GetActiveView()
      << " four=" << scene.GetViews().GetFourViews() << "\n";
  for (const auto& [index, view] : scene.GetViews().Viewports()) {
    out << "view " << index << " rotation=" << Triple(view.Rotation) << " pan=" << Triple(view.Pan)
        << " zoom=" << Num(view.Zoom) << " mode=" << view.ViewMode << "\n";
  }
  for (const auto& [id, r] : scene.Objects().Resources()) {
    out << "resource " << Hex(id) << " " << Quote(r->Name) << " " << Quote(r->SecondName)
        << " creator=" << r->GetCreatorType()
        << " material=" << Hex(r->Creator ? static_cast<unsigned>(r->Creator->GetMaterialId()) : 0)
        << " faces=" << r->GetFaceCount() << " vertices=" << r->GetVertexCount() << "\n";
  }
  for (const auto& [id, m] : scene.Objects().Materials()) {
    const KMaterialParameters& q = m->Parameters;
    out << "material " << Hex(id) << " " << Quote(q.Name) << " fill=" << Color(q.FillColor)
        << " shading=" << q.Shading << " shader=" << q.FillShader
        << " transparency=" << q.Transparency << " texture=" << Hex(q.TextureId) << "\n";
  }
  for (const auto& [id, t] : scene.Objects().Textures()) {
    const KTextureParameters& q = t->Parameters;
    out << "texture " << Hex(id) << " " << Quote(q.Name) << " format=" << q.ImageFormat
        << " bytes=" << q.ImageSize << " alwaysPublish=" << q.AlwaysPublish << "\n";
  }
  for (const auto& [id, g] : scene.Objects().Groups()) {
    const KGeometryGroupParameters& q = g->Parameters;
    out << "group " << Hex(id) << " " << Quote(q.Name) << " visible=" << q.Visible
        << " members=" << Ids(std::vector<unsigned>(q.ChildIds.begin(), q.ChildIds.end()))
        << " parent=" << Hex(q.ParentGroupId) << " inGroup=" << q.InGroup
        << " pivot=" << Triple(q.Pivot) << " position=" << Triple(q.Position)
        << " scale=" << Triple(q.Scale) << " rotation=" << Rotation(q.Rotation) << "\n";
  }
  for (const auto& [id, i] : scene.Objects().Instances()) {
    const KGeometryInstanceParameters& q = i->Parameters;
    out << "instance " << Hex(id) << " " << Quote(q.Name) << " resource=" << Hex(i->ResourceId)
        << " visible=" << q.Visible << " parent=" << Hex(q.ParentGroupId)
        << " inGroup=" << q.InGroup << " position=" << Triple(q.Position)
        << " scale=" << Triple(q.Scale) << " rotation=" << Rotation(q.Rotation) << "\n";
  }
  for (const auto& [id, l] : scene.Objects().Lights()) {
    const KLightParameters& q = l->Parameters;
    out << "light " << Hex(id) << " " << Quote(q.Name) << " type=" << q.Type
        << " visible=" << q.Visible << " color=" << Color(q.Color)
        << " position=" << Triple(q.Position) << " rotation=" << Rotation(q.Rotation) << "\n";
  }
  for (const auto& [id, c] : scene.Objects().Cameras()) {
    const KCameraParameters& q = c->Parameters;
    out << "camera " << Hex(id) << " " << Quote(q.Name) << " type=" << q.Type
        << " visible=" << q.Visible << " fov=" << Num(q.FieldOfView)
        << " position=" << Triple(q.Position) << " target=" << Triple(q.Target)
        << " rotation=" << Rotation(q.Rotation) << "\n";
  }
  return out.str();
}

// The dump without its first line, the id counters: what a test compares
// where a step that was taken back may have moved them.
inline std::string DumpWithoutCounters(const KScene& scene) {
  const std::string dump = DumpScene(scene);
  return dump.substr(dump.find('\n') + 1);
}

// What undo of a step gives: the dump from before it with the id counters
// of the dump after it, since counters never go back.
inline std::string WithCountersOf(const std::string& before, const std::string& after) {
  return after.substr(0, after.find('\n')) + before.substr(before.find('\n'));
}
