/*
 * Keeps the per-view records in a map, where setting an index again overwrites its record.
 */
#include "scene/ksceneviews.h"

#include "core/kmemory.h"

bool KSceneViews::SetViewport(unsigned index, const Viewport& view) {
  return TryAllocate([&] { viewports_[index] = view; });
}

bool KSceneViews::GetViewport(int index, KPoint& rotation, KVector& pan, float& zoom,
                              unsigned& viewMode) const {
  // A negative index converts to a large unsigned key: -1 looks up 4294967295. Using find keeps a
  // lookup from creating a record.
  auto it = viewports_.find(static_cast<unsigned>(index));
  if (it == viewports_.end()) return false;
  rotation = it->second.Rotation;
  pan = it->second.Pan;
  zoom = it->second.Zoom;
  viewMode = it->second.ViewMode;
  return true;
}
