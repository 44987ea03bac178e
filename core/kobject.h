#pragma once

// Change flags passed to KObject::Notify, combined with bitwise or. An object
// passes the flags it does not handle on to its owner (ultimately the scene).
constexpr int NotifyRedraw = 1;           // repaint the views
constexpr int NotifyModified = 2;         // the document is modified; pages refresh
constexpr int NotifyRebuild = 4;          // a parametric creator rebuilds its mesh
constexpr int NotifyAnimation = 8;        // keyframes changed: modified, timeline refreshes
constexpr int NotifyFrame = 16;           // re-evaluate tracks at the scene's current frame
constexpr int NotifyCreatorRefresh = 32;  // re-apply a creator's common parameters

// The root of the scene object classes.
class KObject {
 public:
  // While true, animated objects ignore Notify; creators use the same flag
  // as their update lock.
  bool NotificationsSuspended = false;

  KObject() = default;
  KObject(const KObject&) = default;
  KObject& operator=(const KObject&) = default;
  virtual ~KObject();

  virtual void Notify(KObject* sender, int flags) = 0;
};
