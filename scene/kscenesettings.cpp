/*
 * Closes a settings edit, handing End a callback that builds the undo item from the snapshot taken
 * at Begin.
 */
#include "scene/kscenesettings.h"

#include <memory>

#include "core/kmemory.h"
#include "scene/khistoryitemscene.h"

void KSceneSettings::Commit(KHistory* history, KHistoryAction* action, KScene* scene) {
  Edit().End(history, action, [scene](KHistoryAction* into, const KSceneParameters& snapshot) {
    return MakeUniqueOrLog<KHistoryItemScene>(nullptr, into, 0, scene, &snapshot);
  });
}
