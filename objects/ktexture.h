#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/kfileproblem.h"
#include "core/kobject.h"
#include "history/kparametersedit.h"
#include "objects/ktextureparameters.h"

class KHistory;
class KHistoryAction;
class KHistoryItem;
class KObjectScene;

// A picture that surfaces are painted with, kept as encoded JPEG or PNG
// bytes (the power-of-two picture KTextureImage makes of an image file).
// The OpenGL texture (named by the texture's id) is made from them the
// first time it is bound, and again after the picture changed.
// Parameters, ParametersSnapshot, ChangePending and the change protocol
// (BeginChange, EndChange, CancelChange) come from KEditableParameters: an
// edit of the name or the publish flag becomes one KHistoryItemSceneTexture
// of operation 2, a replaced picture one of operation 3.
//
// The picture's bytes are shared, never changed in place: besides the
// current record only the undo steps of replacements hold pictures, so the
// picture that the texture does not show goes with the last step that holds
// it. The snapshot of a change keeps no picture.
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
  // Opens a change of the name or the publish flag (see KEditableParameters).
  void BeginChange();

  // Gives a new texture the picture of an image file: true when the file
  // was a JPEG, PNG or BMP picture of 24 or 32 bits. problem then is none
  // and information, when the picture was resized, "Information about
  // '<path>' image file" and the resize line (left as it was otherwise).
  // On failure problem says what is wrong with the file (the reader's or
  // the system's reason; KImage::UnsupportedText for a picture of another
  // depth), the log has LoadingErrorText on one line, and the texture is
  // unchanged.
  bool LoadImageFile(const std::string& path, KFileProblem& problem, std::string& information);
  // LoadImageFile on a texture that has a picture: the old one goes into
  // one undo step of its own (operation 3), or is dropped without a
  // history, and is marked for upload. A failed replacement changes
  // nothing and records nothing. No notification.
  bool ReplaceImage(const std::string& path, KFileProblem& problem, std::string& information);
  // The file as a kept picture (format 1 JPEG, 2 PNG, and its size), or
  // null with what is wrong with the file in problem; information gets the
  // resize line.
  static KTextureImageBytes ConvertImageFile(const std::string& path, int& format, int& size,
                                             KFileProblem& problem, std::string& information);
  // The message of a picture that could not be loaded from the file at
  // path: "Error during loading '<path>' image file", then on a line of its
  // own what is wrong with the file.
  static std::string LoadingErrorText(const std::string& path, const KFileProblem& problem);

  // The texture manager's preview: width x height RGB pixels, rows from
  // the top (KTextureImage::DrawPreview).
  std::vector<unsigned char> DrawToBitmap(unsigned width, unsigned height) const;

  // The record in the scene document. Save adds every field's size to
  // count (on a KCountingStream it only counts). Load
  // reads a record of size bytes; the publish flag is read only when bytes
  // are left after the picture, and what a longer record holds after it is
  // skipped. LoadParameters reads the version-0 record, which has no size
  // and no publish flag, bounded by what the stream holds. Both refuse a
  // picture size beyond the bytes there are before allocating, and fail
  // (logged) at the first field that cannot be read or when memory runs
  // out.
  bool Save(std::ostream& out, int& count) const;
  bool Load(std::istream& in, int size);
  bool LoadParameters(std::istream& in, int size);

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
  // Takes a new picture: the record's format, size and bytes, and a new
  // upload.
  void StorePicture(int format, int size, KTextureImageBytes bytes);
  void ForgetSnapshotPicture();
};
