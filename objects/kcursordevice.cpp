/*
 * Keeps one device pointer for the whole program and routes the static calls to it. The pointer is
 * not owned, so uninstall a device before destroying it.
 */
#include "objects/kcursordevice.h"

namespace {

KCursorDevice* installed = nullptr;

}  // namespace

KCursorDevice::~KCursorDevice() = default;

KCursorDevice* KCursorDevice::Get() { return installed; }

KCursorDevice* KCursorDevice::Install(KCursorDevice* device) {
  KCursorDevice* previous = installed;
  installed = device;
  return previous;
}

KPoint2 KCursorDevice::Position() {
  return installed != nullptr ? installed->GetPosition() : KPoint2();
}

void KCursorDevice::Warp(const KPoint2& position) {
  if (installed != nullptr) installed->SetPosition(position);
}
