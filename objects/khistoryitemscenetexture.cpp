/*
 * Splits a texture's undo record in two, so that a settings step swaps only name and publish flag
 * and a picture step swaps only format, size and data. The base class's Execute picks the hook by
 * operation, and swapping makes the same call serve undo and redo.
 */
#include "objects/khistoryitemscenetexture.h"

#include <utility>

KHistoryItemSceneTexture::KHistoryItemSceneTexture(KHistoryAction* action, KObjectScene* scene,
                                                   int operation, KTexture* texture,
                                                   const KTextureParameters* record)
    : KHistoryItemSceneObject(action, scene, operation, texture, record) {
  // The base constructor has copied the whole record, so the picture must be let go here or this
  // item would keep its bytes alive.
  if (operation != 3) DropPicture();
}

KHistoryItemSceneTexture::KHistoryItemSceneTexture(KHistoryAction* action, KObjectScene* scene,
                                                   std::unique_ptr<KTexture> detached)
    : KHistoryItemSceneObject(action, scene, std::move(detached)) {}

void KHistoryItemSceneTexture::DropPicture() {
  KTextureParameters& record = Record();
  record.ImageFormat = 0;
  record.ImageSize = 0;
  record.ImageData = nullptr;
}

void KHistoryItemSceneTexture::ExchangeParameters() {
  KTexture* texture = GetObject();
  if (texture == nullptr) return;
  KTextureParameters& record = Record();
  std::swap(texture->Parameters.Name, record.Name);
  std::swap(texture->Parameters.AlwaysPublish, record.AlwaysPublish);
}

void KHistoryItemSceneTexture::ExecuteOther() {
  KTexture* texture = GetObject();
  if (GetOperation() != 3 || texture == nullptr) return;
  KTextureParameters& record = Record();
  std::swap(texture->Parameters.ImageFormat, record.ImageFormat);
  std::swap(texture->Parameters.ImageSize, record.ImageSize);
  std::swap(texture->Parameters.ImageData, record.ImageData);
  texture->Uploaded = false;
}

void KHistoryItemSceneTexture::Release() {
  // Executing an operation-3 item after this would swap an empty picture into the texture.
  if (GetOperation() == 3) DropPicture();
  KHistoryItemSceneObject::Release();
}
