#pragma once

#include "objects/kcamera.h"
#include "objects/kcameraparameters.h"
#include "objects/khistoryitemsceneobject.h"

// The undo item of a camera: its addition to the scene (operation 1), its
// removal (operation 0) and a committed change of its parameters
// (operation 2, which KCamera::EndChange records). The tracks stay with the
// camera; key edits have items of their own.
using KHistoryItemSceneCamera = KHistoryItemSceneObject<KCamera, KCameraParameters>;
