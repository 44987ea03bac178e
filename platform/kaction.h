#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class KActionLink;

// A command of the user interface: its name (the key the settings file
// stores its shortcut under), caption, category, hint, shortcut (the word
// of platform/kshortcuttext.h), enabled and checked state, auto-check and a
// tag for its owner. Every menu item and button linked to it follows its
// state; Execute runs it from the key, the menu and the button alike.
class KAction {
 public:
  explicit KAction(std::string name = std::string());
  KAction(const KAction&) = delete;
  KAction& operator=(const KAction&) = delete;
  ~KAction();

  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  const std::string& Category() const { return category_; }
  const std::string& Hint() const { return hint_; }
  std::uint16_t ShortCut() const { return shortCut_; }
  bool Enabled() const { return enabled_; }
  bool Checked() const { return checked_; }
  bool AutoCheck() const { return autoCheck_; }
  int Tag() const { return tag_; }

  void SetName(std::string name) { name_ = std::move(name); }
  void SetCaption(std::string caption);
  void SetCategory(std::string category) { category_ = std::move(category); }
  void SetHint(std::string hint);
  void SetShortCut(std::uint16_t shortCut);
  void SetEnabled(bool enabled);
  void SetChecked(bool checked);
  void SetAutoCheck(bool autoCheck);
  void SetTag(int tag) { tag_ = tag; }

  // Runs the action: nothing when it is disabled (false); otherwise an
  // auto-check action first turns its checked state over, then OnExecute
  // runs (true).
  bool Execute();

  std::function<void(KAction& sender)> OnExecute;

  // The links, in the order they were made.
  const std::vector<KActionLink*>& Links() const { return links_; }

 private:
  friend class KActionLink;
  void Changed();

  std::string name_;
  std::string caption_;
  std::string category_;
  std::string hint_;
  std::uint16_t shortCut_ = 0;
  bool enabled_ = true;
  bool checked_ = false;
  bool autoCheck_ = false;
  int tag_ = 0;
  std::vector<KActionLink*> links_;
};
