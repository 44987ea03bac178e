#pragma once

#include <memory>

#include "objects/khistoryitemsceneobject.h"
#include "objects/ktexture.h"
#include "objects/ktextureparameters.h"

// The undo item of a texture: operations 0 and 1 as every scene object's
// item; 2, a committed change of the name or the publish flag, which
// exchanges only those two (the item keeps no picture, so undoing a rename
// never brings back a picture that was replaced meanwhile); and 3, the
// replacement of the picture, which exchanges only the picture (format,
// size and bytes) and marks it for upload. An operation-3 item holds the
// picture that the texture does not show; releasing it lets go of those
// bytes, which are freed with the last record that shares them.
class KHistoryItemSceneTexture : public KHistoryItemSceneObject<KTexture, KTextureParameters> {
 public:
  KHistoryItemSceneTexture(KHistoryAction* action, KObjectScene* scene, int operation,
                           KTexture* texture, const KTextureParameters* record);
  KHistoryItemSceneTexture(KHistoryAction* action, KObjectScene* scene,
                           std::unique_ptr<KTexture> detached);

  void Release() override;

 protected:
  void ExchangeParameters() override;
  void ExecuteOther() override;

 private:
  void DropPicture();
};
