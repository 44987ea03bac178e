#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/kobject.h"
#include "history/kparametersedit.h"
#include "objects/ktextureparameters.h"

class KHistory;
class KHistoryAction;
class KHistoryItem;
class KObjectScene;

// A picture that surfaces are painted with, kept as encoded JPEG or PNG
// bytes. The OpenGL texture (named by the texture's id) is made from them
// the first time it is bound, and again after the picture changed.
// Parameters, ParametersSnapshot, ChangePending and the change protocol
// (BeginChange, EndChange, CancelChange) come from KEditableParameters: an
// edit becomes one KHistoryItemSceneTexture. Reading image files and the
// record in the scene document join this class with the texture manager.
class KTexture : public KObject, public KEditableParameters<KTexture, KTextureParameters> {
 public:
  KTexture(KObjectScene* scene, KHistory* history, const std::string& name, unsigned id);
  ~KTexture() override;

  KTexture(const KTexture&) = delete;
  KTexture& operator=(const KTexture&) = delete;

  // Passes the flags to the scene with the texture as sender; nothing while
  // notifications are suspended, for no flags, without a scene or when the
  // scene is the sender.
  void Notify(KObject* sender, int flags) override;

  // Binds the GL texture; on the first call after the picture came it also
  // decodes the stored bytes and specifies the image. Needs a current GL
  // context.
  void Upload();
  // Upload, then whether the uploaded picture has an alpha channel.
  bool Bind();
  // Deletes the GL texture object when the picture was uploaded.
  void DeleteGLTexture();

  // The setters of the texture manager (value, commit): a committing call
  // records one undo step unless the value is the one the change began
  // with; then the scene is marked modified, without a notification.
  void SetName(const std::string& name, bool commit);
  void SetAlwaysPublish(bool value, bool commit);

  KHistory* History;
  KObjectScene* Scene;
  unsigned Id;
  bool Uploaded = false;
  bool HasAlpha = false;
  std::vector<unsigned char> Pixels;  // RGB or RGBA of the last upload
  unsigned PixelsWidth = 0;
  unsigned PixelsHeight = 0;

 private:
  friend class KEditableParameters<KTexture, KTextureParameters>;
  KHistory* ParametersHistory() const { return History; }
  std::unique_ptr<KHistoryItem> MakeParametersItem(KHistoryAction* action,
                                                   const KTextureParameters& snapshot);
  void MarkSceneModified();
};
