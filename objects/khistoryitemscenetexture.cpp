#include "objects/khistoryitemscenetexture.h"

void KHistoryItemSceneTexture::ExecuteOther() {
  if (GetOperation() != 3) return;
  ExchangeParameters();
  if (GetObject() != nullptr) GetObject()->Uploaded = false;
}

void KHistoryItemSceneTexture::Release() {
  if (GetOperation() == 3) Record().ImageData.reset();
  KHistoryItemSceneObject::Release();
}
