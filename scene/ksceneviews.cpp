#include "scene/ksceneviews.h"

#include "core/kmemory.h"

bool KSceneViews::SetViewport(unsigned index, const Viewport& view) {
  return TryAllocate([&] { viewports_[index] = view; });
}
