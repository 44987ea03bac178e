#pragma once

#include "objects/kgeometryinstance.h"
#include "objects/kgeometryinstanceparameters.h"
#include "objects/khistoryitemsceneobject.h"

// The undo item of a geometry instance: its addition to the scene
// (operation 1), its removal (operation 0) and a committed change of its
// parameters, the group membership included (operation 2). The id, the
// resource id and the tracks stay with the instance.
using KHistoryItemSceneGeometryInstance =
    KHistoryItemSceneObject<KGeometryInstance, KGeometryInstanceParameters>;
