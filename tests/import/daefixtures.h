#pragma once

// Builders of small Collada documents: a document is its libraries and one
// visual scene "s" instanced by the scene element.

#include <string>

namespace daefixtures {

// A geometry "id" of one mesh. positions: the float_array text (count given
// by positionCount, or the number of numbers when negative); primitives:
// the polylist and triangles elements.
inline std::string Geometry(const std::string& id, const std::string& name,
                            const std::string& positions, int positionCount,
                            const std::string& primitives, const std::string& more = "") {
  std::string g = "<geometry id=\"" + id + "\"";
  if (!name.empty()) g += " name=\"" + name + "\"";
  g += "><mesh><source id=\"" + id + "-pos\"><float_array count=\"" +
       std::to_string(positionCount) + "\">" + positions + "</float_array></source>" + more +
       "<vertices id=\"" + id + "-v\"><input semantic=\"POSITION\" source=\"#" + id +
       "-pos\"/></vertices>" + primitives + "</mesh></geometry>";
  return g;
}

// The unit square as four positions.
inline const std::string SquarePositions = "0 0 0 1 0 0 1 1 0 0 1 0 ";

// A keyhole polygon: the square (0, 0) to (10, 10) with the hole (3, 3) to
// (7, 7), joined by the bridge from (0, 0) to (3, 3), both of whose corners
// come twice (positions 0 to 7), then a unit square beside it (8 to 11).
inline const std::string KeyholePositions =
    "0 0 0 10 0 0 10 10 0 0 10 0 3 3 0 7 3 0 7 7 0 3 7 0 "
    "20 0 0 21 0 0 21 1 0 20 1 0 ";
inline const std::string KeyholeCorners = "0 1 2 3 0 4 7 6 5 4 ";
inline const std::string KeyholeVcount = "10";

inline std::string VertexInput(const std::string& id, int offset = 0) {
  return "<input semantic=\"VERTEX\" source=\"#" + id + "-v\" offset=\"" + std::to_string(offset) +
         "\"/>";
}

// The square "g" as two triangles.
inline std::string SquareGeometry(const std::string& id = "g", const std::string& name = "Square") {
  return Geometry(id, name, SquarePositions, 12,
                  "<triangles count=\"2\" material=\"m\">" + VertexInput(id) +
                      "<p>0 1 2 0 2 3</p></triangles>");
}

inline std::string Node(const std::string& body, const std::string& attributes = "") {
  return "<node" + attributes + ">" + body + "</node>";
}

inline std::string InstanceGeometry(const std::string& url, const std::string& bindings = "") {
  return "<instance_geometry url=\"" + url + "\">" + bindings + "</instance_geometry>";
}

inline std::string Document(const std::string& libraries, const std::string& sceneNodes,
                            const std::string& root = "COLLADA") {
  return "<?xml version=\"1.0\"?><" + root + ">" + libraries +
         "<library_visual_scenes><visual_scene id=\"s\" name=\"Scene\">" + sceneNodes +
         "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/>"
         "</scene></" +
         root + ">";
}

inline std::string Geometries(const std::string& geometries) {
  return "<library_geometries>" + geometries + "</library_geometries>";
}

// A material "#mat" bound to symbol m, its effect "fx" with the phong body.
inline std::string MaterialLibraries(const std::string& phong, const std::string& profile = "",
                                     const std::string& effectExtra = "") {
  return "<library_materials><material id=\"mat\" name=\"Red\"><instance_effect url=\"#fx\"/>"
         "</material></library_materials><library_effects><effect id=\"fx\">" +
         effectExtra + "<profile_COMMON>" + profile + "<technique sid=\"common\"><phong>" + phong +
         "</phong></technique></profile_COMMON></effect></library_effects>";
}

inline const std::string BindMaterial =
    "<bind_material><technique_common><instance_material symbol=\"m\" target=\"#mat\"/>"
    "</technique_common></bind_material>";

}  // namespace daefixtures
