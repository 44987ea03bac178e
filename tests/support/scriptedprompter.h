#pragma once

// A prompter that answers from a list instead of a person, and records
// every question and file dialog it is asked, in order. It is put in place
// for its lifetime. A question the list does not answer, or one that gets a
// file answer (and the other way round), fails the test and answers as a
// closed box does.
//
//   KScriptedPrompter prompter;
//   prompter.Answer(KPrompter::Yes);
//   prompter.ChooseFile("/u/a.omb");
//   ... run the command ...
//   ASSERT_EQ(prompter.asked.size(), 2u);
//   EXPECT_EQ(prompter.asked[0].message.text, "Save changes in current scene?");

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/kprompter.h"

class KScriptedPrompter : public KPrompter {
 public:
  struct Asked {
    bool file = false;
    Message message;
    FileRequest request;
    QWidget* owner = nullptr;
  };

  KScriptedPrompter() : previous_(SetPrompter(this)) {}
  KScriptedPrompter(const KScriptedPrompter&) = delete;
  KScriptedPrompter& operator=(const KScriptedPrompter&) = delete;
  ~KScriptedPrompter() override {
    SetPrompter(previous_);
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted answers were not asked for";
  }

  // The next message box is answered with this button.
  void Answer(int button) { answers_.push_back({false, button, true, std::string()}); }
  // The next file dialog chooses this path, or is cancelled.
  void ChooseFile(std::string path) { answers_.push_back({true, 0, true, std::move(path)}); }
  void CancelFile() { answers_.push_back({true, 0, false, std::string()}); }

  int ShowMessage(const Message& message, QWidget* owner) override {
    asked.push_back({false, message, FileRequest(), owner});
    if (answers_.empty() || answers_.front().file) {
      ADD_FAILURE() << "unscripted message box \"" << message.caption << "\": " << message.text;
      if (message.buttons & Cancel) return Cancel;
      return (message.buttons & No) ? No : Ok;
    }
    const int button = answers_.front().button;
    answers_.pop_front();
    EXPECT_TRUE(message.buttons & button)
        << "the script presses a button the box \"" << message.text << "\" does not have";
    return button;
  }

  bool ChooseFile(const FileRequest& request, QWidget* owner, std::string& fileName) override {
    asked.push_back({true, Message(), request, owner});
    if (answers_.empty() || !answers_.front().file) {
      ADD_FAILURE() << "unscripted file dialog (filter \"" << request.filter << "\")";
      return false;
    }
    const ScriptedAnswer answer = answers_.front();
    answers_.pop_front();
    if (!answer.chosen) return false;
    fileName = answer.path;
    return true;
  }

  std::vector<Asked> asked;

 private:
  struct ScriptedAnswer {
    bool file;
    int button;
    bool chosen;
    std::string path;
  };
  std::deque<ScriptedAnswer> answers_;
  KPrompter* previous_;
};
