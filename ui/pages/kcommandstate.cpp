/*
 * Gathers what decides which window commands are enabled and carries it over to the command list.
 * Of reads a fresh state from the scene and the history, and Apply runs each entry's rule on that
 * state and sets the action of the same id. Fields that Of does not fill keep their defaults, so
 * values for them must be set before Apply for the rules to see them.
 */
#include "ui/pages/kcommandstate.h"

#include "history/khistory.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "platform/kaction.h"
#include "platform/kactionlist.h"
#include "scene/kscene.h"
#include "ui/pages/kcommand.h"

KCommandState KCommandState::Of(const KScene* scene, const KHistory* history) {
  KCommandState state;
  if (history != nullptr) {
    state.canUndo = history->CanUndo();
    state.canRedo = history->CanRedo();
  }
  // Save is there for every scene; one without a file asks for its name.
  state.scene = scene != nullptr;
  if (scene == nullptr) {
    return state;
  }
  // The first kind found wins and a multiple selection is looked for last, so canGroup stays false
  // while a single object is selected.
  if (scene->GetSelected<KGeometryInstance>() != nullptr) {
    state.selected = Selected::Instance;
  } else if (const KLight* light = scene->GetSelected<KLight>()) {
    state.selected = Selected::Light;
    state.selectedMoves = light->Parameters.Type == KLight::TypePoint ||
                          light->Parameters.Type == KLight::TypeDirectional;
    state.selectedTurns = light->Parameters.Type == KLight::TypeDirectional;
  } else if (const KCamera* camera = scene->GetSelected<KCamera>()) {
    state.selected = Selected::Camera;
    state.selectedMoves = state.selectedTurns =
        camera->Parameters.Type >= 0 && camera->Parameters.Type <= 3;
  } else if (scene->GetSelected<KGeometryGroup>() != nullptr) {
    state.selected = Selected::Group;
  } else if (scene->Selection().HasMulti()) {
    state.selected = Selected::Several;
    state.canGroup = scene->CanGroupSelection();
  }
  state.hasCameras = !scene->Objects().Cameras().empty();
  state.currentSurface = scene->GetCurrentMaterial() != nullptr;
  state.canRemoveSurface = state.currentSurface && scene->CanRemoveCurrentMaterial();
  return state;
}

void KCommandState::Apply(KActionList& commands) const {
  // Ids serve as indices below, so the length has to match first.
  if (commands.Count() != static_cast<int>(CommandCount)) {
    return;
  }
  for (const KCommandEntry& entry : CommandEntries()) {
    if (entry.enabled != nullptr) {
      commands.At(static_cast<int>(entry.id))->SetEnabled(entry.enabled(*this));
    }
  }
}
