#pragma once

#include "objects/kgeometrygroup.h"
#include "objects/kgeometrygroupparameters.h"
#include "objects/khistoryitemsceneobject.h"

// The undo item of a geometry group: its addition (operation 1), its removal
// (operation 0) and the exchange of its whole record, member list and
// membership included (operation 2). Members are kept by id and are never
// visited; releasing a held group deletes the group alone.
using KHistoryItemSceneGeometryGroup =
    KHistoryItemSceneObject<KGeometryGroup, KGeometryGroupParameters>;
