#pragma once

#include "objects/khistoryitemsceneobject.h"
#include "objects/kmaterial.h"
#include "objects/kmaterialparameters.h"

// The undo item of a material: its addition to the scene (operation 1), its
// removal (operation 0) and a committed change of its parameters
// (operation 2, which KMaterial::EndChange records).
using KHistoryItemSceneMaterial = KHistoryItemSceneObject<KMaterial, KMaterialParameters>;
