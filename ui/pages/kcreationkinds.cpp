/*
 * Holds one constant table that ties each creation command to its object type, its button and the
 * page for a selected object, and answers lookups in it. All gives the rows as they stand, Buttons
 * picks one family's rows and puts them in button order, and Find goes from a family and type back
 * to a row. The table order and the button order are independent: the first sets the order of the
 * pages, the second only the layout of a creation page. The pointers handed out lead into the
 * table itself, so they stay valid while the program runs and must not be deleted.
 */
#include "ui/pages/kcreationkinds.h"

#include <algorithm>

#include "mesh/kgeometryresourcecreator.h"
#include "objects/kcamera.h"
#include "objects/klight.h"
#include "ui/pages/karrowpage.h"
#include "ui/pages/kboxpage.h"
#include "ui/pages/kcamerapage.h"
#include "ui/pages/kcylinderpage.h"
#include "ui/pages/kextrudedspherepage.h"
#include "ui/pages/kextrudepage.h"
#include "ui/pages/kgearpage.h"
#include "ui/pages/klightpage.h"
#include "ui/pages/kplaingeometrypage.h"
#include "ui/pages/kplanepage.h"
#include "ui/pages/kpresentationcamerapage.h"
#include "ui/pages/kspherepage.h"
#include "ui/pages/ktextpage.h"
#include "ui/pages/ktexturedplanepage.h"
#include "ui/pages/ktoruspage.h"

namespace {

using Family = KCreationKinds::Family;

// Gives page constructors the one function pointer type a row can store. T has to derive from
// KPropertyPage and take the host and the page. Rows naming the same T, such as the two extrudes,
// hold the same pointer, so a reader of the table can tell that they share a page. The page is
// only constructed here; its Build is left to the caller.
template <class T>
std::unique_ptr<KPropertyPage> Make(KPageHost& host, KPage* page) {
  return std::make_unique<T>(host, page);
}

// Command, family, type, name, button place and picture, page title, page
// class, the title the page takes for the kind.
const KCreationKinds::Kind Kinds[] = {
    {KCommand::CreateExtrudeRadial, Family::Geometry, CreatorTypeRadialExtrude, "Radial extrude",
     11, 21003, "Extrude", &Make<KExtrudePage>, "Radial extrude"},
    {KCommand::CreateExtrudeLinear, Family::Geometry, CreatorTypeLinearExtrude, "Linear extrude",
     10, 21000, "Extrude", &Make<KExtrudePage>, "Linear extrude"},
    {KCommand::CreateTorus, Family::Geometry, CreatorTypeTorus, "Torus", 5, 21006, "Torus",
     &Make<KTorusPage>, nullptr},
    {KCommand::CreateCylinder, Family::Geometry, CreatorTypeCylinder, "Cylinder", 6, 21015,
     "Cylinder", &Make<KCylinderPage>, nullptr},
    {KCommand::CreateBox, Family::Geometry, CreatorTypeBox, "Box", 2, 21012, "Box", &Make<KBoxPage>,
     nullptr},
    {KCommand::CreateSphere, Family::Geometry, CreatorTypeSphere, "Sphere", 3, 21021, "Sphere",
     &Make<KSpherePage>, nullptr},
    {KCommand::CreateExtrudedSphere, Family::Geometry, CreatorTypeExtrudedSphere, "Extruded sphere",
     4, 21095, "Extruded sphere", &Make<KExtrudedSpherePage>, nullptr},
    {KCommand::CreatePlane, Family::Geometry, CreatorTypePlane, "Plane", 0, 21018, "Plane",
     &Make<KPlanePage>, nullptr},
    {KCommand::CreateText, Family::Geometry, CreatorTypeText, "Text", 8, 21086, "Text",
     &Make<KTextPage>, nullptr},
    {KCommand::CreateGear, Family::Geometry, CreatorTypeGear, "Gear-wheel", 9, 21089, "Gear-wheel",
     &Make<KGearPage>, nullptr},
    {KCommand::CreateArrow, Family::Geometry, CreatorTypeArrow, "Arrow", 7, 21092, "Arrow",
     &Make<KArrowPage>, nullptr},
    {KCommand::CreateTexturedPlane, Family::Geometry, CreatorTypeTexturedPlane, "Textured plane", 1,
     21101, "Textured plane", &Make<KTexturedPlanePage>, nullptr},
    {KCommand::CreatePointLight, Family::Light, KLight::TypePoint, "Point light", 0, 21071,
     "Point and directional light", &Make<KLightPage>, "Point light"},
    {KCommand::CreateDirectionalLight, Family::Light, KLight::TypeDirectional, "Directional light",
     1, 21074, "Point and directional light", &Make<KLightPage>, "Directional light"},
    {KCommand::CreateFreeCamera, Family::Camera, KCamera::TypeFree, "Free camera", 0, 21065,
     "Free and target camera", &Make<KCameraPage>, "Free camera"},
    {KCommand::CreateTargetCamera, Family::Camera, KCamera::TypeTarget, "Target camera", 1, 21068,
     "Free and target camera", &Make<KCameraPage>, "Target camera"},
    {KCommand::CreatePhotoTargetCamera, Family::Camera, KCamera::TypePhotoTarget, "Photo target", 2,
     21098, "Free and target camera", &Make<KCameraPage>, "Photo target"},
    {KCommand::CreatePresentationCamera, Family::Camera, KCamera::TypePresentation,
     "Presentation camera", 3, 21130, "Presentation camera", &Make<KPresentationCameraPage>,
     nullptr},
    // A stored mesh: the import makes it.
    {KCommand::ImportGeometry, Family::Geometry, CreatorTypeGeometry, nullptr, 12, 21126,
     "Geometry", &Make<KPlainGeometryPage>, nullptr},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count changed.
std::span<const KCreationKinds::Kind> KCreationKinds::All() { return Kinds; }

std::vector<const KCreationKinds::Kind*> KCreationKinds::Buttons(Family family) {
  std::vector<const Kind*> buttons;
  for (const Kind& kind : Kinds) {
    // The loop variable is a reference, so this is the address of the table's row and not of a
    // copy that would end with the loop.
    if (kind.family == family) buttons.push_back(&kind);
  }
  // The button numbers are unique within a family, so the result does not depend on how the sort
  // treats equal places. For Geometry the table starts with 11, 10, 5, 6, while the page starts
  // with Plane 0, Textured plane 1, Box 2 and Sphere 3.
  std::sort(buttons.begin(), buttons.end(),
            [](const Kind* a, const Kind* b) { return a->button < b->button; });
  return buttons;
}

const KCreationKinds::Kind* KCreationKinds::Find(Family family, int type) {
  for (const Kind& kind : Kinds) {
    // Both must match, because each family takes its type numbers from a different set of
    // constants and a number alone does not identify a kind.
    if (kind.family == family && kind.type == type) return &kind;
  }
  return nullptr;
}
