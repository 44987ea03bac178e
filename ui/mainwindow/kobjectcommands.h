#pragma once

#include <optional>

#include "platform/kshortcutsuspension.h"

class KButton;
class KHintWindow;
class KImageListBox;
class KInnerEdit;
class KMainWindowHost;
class KRadioButton;
class TfrmImportGeometry;

// The main window's commands that make, remove, clone and group objects:
// the create commands of every kind, Delete object, the clone pop-up,
// Group, Ungroup, the modify-group pop-up and the import of a model.
class KObjectCommands {
 public:
  explicit KObjectCommands(KMainWindowHost& host);

  // The clone and modify-group pop-ups and the import dialog, owned by the
  // window.
  void CreatePopups();
  // Binds the create, delete, clone, group and import actions.
  void Bind();

  void CreatePrimitive(int creatorType, const char* name);
  void CreateLightOrCamera(bool camera, int kind, const char* name);
  void DeleteObjectExecute();
  void CloneObjectExecute();
  void CloneOptionsChanged();
  void CloneOptionsApply();
  // The clone pop-up's choices as the scene's clone flags.
  int CloneFlags() const;
  void GroupGeometryExecute();
  void UngroupGeometryExecute();
  void ModifyGeometryGroupExecute();
  // The import command: file, options, then the scene's import as one step.
  void ImportGeometryExecute();
  TfrmImportGeometry* ImportDialog() const { return frmImportGeometry_; }

 private:
  void UpdateGroupMemberButtons();
  void RemoveGroupMember();
  void ApplyGroupMembers();
  void SelectFirstGroupEntries();
  void MoveGroupEntry(KImageListBox* from, KImageListBox* to);

  KMainWindowHost& host_;
  TfrmImportGeometry* frmImportGeometry_ = nullptr;
  KHintWindow* wndClone_ = nullptr;
  KInnerEdit* edtCloneName_ = nullptr;
  KButton* btnCloneApply_ = nullptr;
  KRadioButton* rbDuplicateClone_ = nullptr;
  KRadioButton* rbDuplicateCopy_ = nullptr;
  KRadioButton* rbSurfaceClone_ = nullptr;
  KRadioButton* rbSurfaceCopy_ = nullptr;
  KRadioButton* rbSplinesDuplicate_ = nullptr;
  KRadioButton* rbSplinesCurrentOnly_ = nullptr;
  KRadioButton* rbSplinesNone_ = nullptr;
  KHintWindow* wndGroup_ = nullptr;
  KImageListBox* lbGroupMembers_ = nullptr;
  KImageListBox* lbSceneObjects_ = nullptr;
  KImageListBox* lbSceneGroups_ = nullptr;
  KButton* btnAddObjectToGroup_ = nullptr;
  KButton* btnRemoveFromGroup_ = nullptr;
  KButton* btnAddGroupToGroup_ = nullptr;
  KButton* btnGroupApply_ = nullptr;
  // The clone and group pop-ups' suspensions of the action shortcuts,
  // given back once on whichever way the pop-up closes.
  std::optional<KSuspendedShortcuts> cloneSuspension_;
  std::optional<KSuspendedShortcuts> groupSuspension_;
};
