#pragma once

#include "objects/khistoryitemsceneobject.h"
#include "objects/ktexture.h"
#include "objects/ktextureparameters.h"

// The undo item of a texture: operations 0, 1 and 2 as every scene object's
// item, and 3, the replacement of its picture: executing exchanges the whole
// record (the picture's bytes with it) and marks the picture for upload;
// releasing it lets go of the bytes it holds. A copied record shares the
// bytes with the record it was taken from, so the picture the texture does
// not use goes with the last step that holds it.
class KHistoryItemSceneTexture : public KHistoryItemSceneObject<KTexture, KTextureParameters> {
 public:
  using KHistoryItemSceneObject::KHistoryItemSceneObject;

  void Release() override;

 protected:
  void ExecuteOther() override;
};
