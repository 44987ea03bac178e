#pragma once

#include "objects/khistoryitemsceneobject.h"
#include "objects/klight.h"
#include "objects/klightparameters.h"

// The undo item of a light: its addition to the scene (operation 1), its
// removal (operation 0) and a committed change of its parameters
// (operation 2, which KLight::EndChange records). The tracks stay with the
// light; key edits have items of their own.
using KHistoryItemSceneLight = KHistoryItemSceneObject<KLight, KLightParameters>;
