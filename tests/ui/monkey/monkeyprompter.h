#pragma once

// The prompter of the random-input run: it answers every message box with
// one of the box's own buttons and every file dialog with a file of the
// run's folder (or cancels it), chosen by the run's random numbers, so that
// no dialog leaves the folder and a run replays from its seed. It keeps the
// texts it was shown for the run's report.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/kprompter.h"

class MonkeyPrompter : public KPrompter {
 public:
  MonkeyPrompter(std::mt19937_64& random, std::string folder)
      : random_(random), folder_(std::move(folder)), previous_(SetPrompter(this)) {}
  MonkeyPrompter(const MonkeyPrompter&) = delete;
  MonkeyPrompter& operator=(const MonkeyPrompter&) = delete;
  ~MonkeyPrompter() override { SetPrompter(previous_); }

  int ShowMessage(const Message& message, QWidget*) override {
    messages.push_back(message.caption + ": " + message.text);
    if (trace) std::fprintf(stderr, "monkey   box \"%s\"\n", message.text.c_str());
    std::vector<int> buttons;
    for (int button : {Ok, Yes, No, Cancel}) {
      if (message.buttons & button) buttons.push_back(button);
    }
    if (buttons.empty()) return Ok;
    return buttons[Below(buttons.size())];
  }

  bool ChooseFile(const FileRequest& request, QWidget*, std::string& fileName) override {
    ++fileDialogs;
    if (Below(8) == 0) return false;
    const QStringList patterns = Patterns(request.filter);
    if (request.save) {
      QString extension = "dat";
      for (const QString& pattern : patterns) {
        if (pattern.startsWith("*.") && pattern != "*.*") {
          extension = pattern.mid(2);
          break;
        }
      }
      // Few names, so that saves replace earlier files.
      fileName = folder_ + "/saved" + std::to_string(Below(3)) + "." + extension.toStdString();
    } else {
      const QFileInfoList files =
          QDir(QString::fromStdString(folder_))
              .entryInfoList(patterns, QDir::Files | QDir::Readable, QDir::Name);
      if (files.isEmpty()) return false;
      fileName = files[static_cast<int>(Below(files.size()))].absoluteFilePath().toStdString();
    }
    if (trace) std::fprintf(stderr, "monkey   file \"%s\"\n", fileName.c_str());
    return true;
  }

  // The patterns of a "description|*.a;*.b|..." filter.
  static QStringList Patterns(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList patterns;
    for (int i = 1; i < parts.size(); i += 2) {
      for (const QString& pattern : parts[i].split(';', Qt::SkipEmptyParts)) {
        patterns << pattern.trimmed();
      }
    }
    if (patterns.isEmpty()) patterns << "*";
    return patterns;
  }

  std::vector<std::string> messages;
  int fileDialogs = 0;
  bool trace = false;

 private:
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  std::mt19937_64& random_;
  std::string folder_;
  KPrompter* previous_;
};
