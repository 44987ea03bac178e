#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "ui/pages/kpagerow.h"

class KControl;
class KGroupBox;
class KGroupBoxContainer;
class KPage;
class KPageHost;
class KScene;

// The base of the property pages: one object per page of the page
// container, built once when the window is made and refreshed from the
// selection.
//
// Every control that edits the model is bound to it one way, whether a row
// of a group made it (CreateGroup, AddRows) or the page made it itself
// (BindControl): a KPageBinding names the subject (the selected object or
// the creator of its geometry, the current surface, the scene's settings)
// and its getter and setter. The change protocol:
// - the changing handler (a spin or colour edit's OnChange, a text edit's
//   OnChange, a check box's OnClick) calls the setter with commit false;
// - the commit handler (OnExit of those controls; a combo box's OnChange
//   and a radio button's click, which commit at once) calls it with commit
//   true, so a finished entry makes one undo step, and none when it ends at
//   the value it began with;
// - both return at once without a scene or while the host is updating.
// The entry guard: the object a control's entry began on is remembered
// when the control takes the focus, and every call of the entry goes to it,
// also after the selection (or the current surface) moved on. When the
// focus leaves while the host is updating or after the subject moved on,
// the entry is closed on that object with its own value: a change the user
// confirmed there (Enter, a spin step) keeps its undo step, and nothing
// typed reaches another object. Without an entry (a combo box, a radio
// button) a call goes to what the subject names now.
//
// The refresh goes through the same bindings: RefreshBindings writes the
// value of every bound control of the page from its subject and applies
// the enabling rules, RefreshRows those of one group, so a control bound
// once is refreshed with its group. Only a value a binding marks as shown
// by the page (KPageBinding::ShownByPage) is left to the page. A text or
// colour edit given a new value raises its OnChange; the window runs every
// refresh under its updating counter, so that handler returns at once and
// showing a value never writes it back into the object (which would leave
// a change open on it, its snapshot taken when it was shown).
class KPropertyPage {
 public:
  KPropertyPage(KPageHost& host, KPage* page);
  virtual ~KPropertyPage();
  KPropertyPage(const KPropertyPage&) = delete;
  KPropertyPage& operator=(const KPropertyPage&) = delete;

  // Builds the page's controls; false (logged) when one cannot be made.
  virtual bool Build() = 0;
  // Writes the selection's values into the page; the page shown for the
  // selection is refreshed on every selection change and modification.
  virtual void Refresh() {}
  // Every page hears of every selection change, before the page of the
  // selection is refreshed (the extrude page hands its profile editor the
  // selected profile, or none).
  virtual void SelectionChanged() {}

  KPage* Page() const { return page_; }
  KPageHost& Host() const { return host_; }

  // The builders and the refresh of rows are open to the shared groups that
  // build themselves into a page (the events group).
  //
  // The row of group boxes of a page: no anchors, the given width at x = 0,
  // filling the page. Null when it cannot be made.
  KGroupBoxContainer* CreateGroupContainer(int width);

  // The layout of a group's rows: where the caption labels and the value
  // column stand, where the first row begins.
  struct GroupLayout {
    int labelLeft = 15;
    int labelWidth = 70;
    int valueLeft = 87;
    int controlLeft = 15;
    int firstTop = 15;
  };
  // A group box of the caption and width in the container, expanded, with
  // the rows' controls; null (logged) when a control cannot be made.
  KGroupBox* CreateGroup(KGroupBoxContainer* container, const QString& caption, int width,
                         const std::vector<KPageRow>& rows, const GroupLayout& layout);
  KGroupBox* CreateGroup(KGroupBoxContainer* container, const QString& caption, int width,
                         const std::vector<KPageRow>& rows) {
    return CreateGroup(container, caption, width, rows, GroupLayout());
  }
  // Adds rows to a group made before (the rows stack below its last row).
  //
  // The layout's widths are those the rows need at the least: a caption
  // column narrower than its widest caption in the program's font grows to
  // it, and the value column after it (with every control placed in it)
  // moves right by as much; spin and colour edits of one column take one
  // caption width that shows each caption whole; check boxes, buttons,
  // fixed combo lists and value labels grow to their text; a control on
  // the row of another moves along with what grew before it. The group
  // grows to hold its controls. Rows added later to a group keep the
  // columns its first rows took, or widen them for themselves.
  bool AddRows(KGroupBox* group, const std::vector<KPageRow>& rows, const GroupLayout& layout);
  // Widens the group to hold the controls it owns, margin pixels past the
  // rightmost, after a page moved them.
  static void FitGroupWidth(KGroupBox* group, int margin = 8);

  // Binds a control the page placed itself to the change protocol as a row
  // of the kind (Check, Radio, Float, Int, Color, Edit or Combo) with the
  // guard of the rows; value is a radio button's. The control is refreshed
  // with the group box it stands in (the nearest one that owns it).
  void BindControl(KControl* control, KPageRow::Kind kind, KPageBinding binding, double value = 0);

  // Every bound control of the page from its subject, in the order they
  // were bound: the value (unless the page shows it) and the enabling rule
  // (nothing without a scene; a control whose object is missing is left).
  void RefreshBindings();
  // The same for the bound controls of one group: its rows and the
  // controls bound inside it.
  void RefreshRows(const KGroupBox* group);
  // The control a row of the group made, by its name.
  KControl* RowControl(const KGroupBox* group, const QString& name) const;

  // The scene, null without one.
  KScene* Scene() const;

 private:
  struct Row {
    KPageRow row;
    KGroupBox* group = nullptr;
    KControl* control = nullptr;
    // The object the entry in the control began on, and its scene.
    struct Entry {
      const KScene* scene = nullptr;
      unsigned id = 0;
      // Whether the entry reached its object: one that did not has nothing
      // to end, and leaves the document as it was.
      bool changed = false;
    };
    std::optional<Entry> entered;
    // The last change of the control was refused for memory, and the user
    // told.
    bool refused = false;
  };
  struct GroupState {
    KGroupBox* group = nullptr;
    int nextTop = 0;
    // How far the value column moved right for the captions.
    int shift = 0;
  };
  // The columns of a list of rows fitted to their captions.
  struct Fit {
    struct Column {
      int left;
      int specified;
      int width;
    };
    int shift = 0;
    std::vector<Column> columns;
    // The caption width of the spin or colour edits' column at left that
    // was given the specified width.
    int CaptionWidth(int left, int specified) const;
  };
  static Fit FitRows(const std::vector<KPageRow>& rows, const GroupLayout& layout, int shift);
  KControl* MakeControl(KGroupBox* group, const KPageRow& row, const GroupLayout& layout,
                        const Fit& fit, int rowGrowth, int rowRight, int& top, int& growth);
  void Bind(Row& row);
  KPageValue ReadControl(const Row& row) const;
  void Enter(Row& row);
  // The setter with the control's value on the entry's object, else on
  // what the subject names now.
  void Changing(Row& row, bool commit);
  void Commit(Row& row);
  // The object of the row's subject now; false without one of its kind.
  bool Current(const Row& row, const KScene& scene, unsigned& id) const;
  void Set(Row& row, KScene& scene, unsigned id, const KPageValue& value, bool commit);
  // Writes the value of the row's subject into its control and applies its
  // enabling rule.
  void Show(Row& row, const KScene& scene);
  GroupState* State(const KGroupBox* group);

  KPageHost& host_;
  KPage* page_;
  std::vector<std::unique_ptr<Row>> rows_;
  std::vector<GroupState> groups_;
};
