#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/kshortcutsuspension.h"

class KActionEnabledLink;
class KButton;
class KHintWindow;
class KImageList;
class KImageTreeViewItem;
class KInnerEdit;
class KMainWindowHost;
class KObjectList;
class KPanel;

// The main window's scene object list: the panel with its eye pictures and
// footer buttons, the tree rebuilt whole from the scene (keeping which
// groups were expanded), the selection and visibility clicks, and the
// rename pop-up of its double click.
class KObjectListPanel {
 public:
  explicit KObjectListPanel(KMainWindowHost& host);
  ~KObjectListPanel();

  // The list and its buttons in the panel; the rename pop-up, owned by the
  // window.
  bool Create(KPanel* panel);
  void CreateRenamePopup();

  KObjectList* List() const { return objectList_; }
  void RebuildObjectList();
  // Shows the scene's selection in the tree.
  void SelectFromScene();

  // The list's handlers.
  void SelectionChange(unsigned id);
  void AddMultiSelect(unsigned id);
  void RemoveMultiSelect(unsigned id);
  void ImageClick(unsigned id);
  void ShowRenamePopup();
  void CommitRename();
  bool RenameShortcutsSuspended() const { return renameSuspension_.has_value(); }

 private:
  void AddChildren(KImageTreeViewItem* parent, const std::vector<std::uint32_t>& ids,
                   const std::vector<int>& expanded, const std::vector<int>& selected,
                   std::vector<unsigned>& path);

  KMainWindowHost& host_;
  KObjectList* objectList_ = nullptr;
  // The list's pictures: the eye, dim (hidden) or bright, on a group row
  // (0, 1), a row inside a group (2, 3) and any other row (4, 5).
  std::unique_ptr<KImageList> ilObjectVisibility_;
  // The links that keep each footer button (delete, clone, modify group,
  // ungroup and group, from the right) enabled while its action is.
  std::vector<std::unique_ptr<KActionEnabledLink>> objectButtonLinks_;
  KHintWindow* wndRename_ = nullptr;
  KInnerEdit* edtRenameName_ = nullptr;
  KButton* btnRenameChange_ = nullptr;
  // The rename pop-up's suspension of the action shortcuts: taken when it
  // opens, given back once on whichever way it closes.
  std::optional<KSuspendedShortcuts> renameSuspension_;
};
