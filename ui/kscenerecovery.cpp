#include "ui/kscenerecovery.h"

#include <algorithm>
#include <regex>
#include <system_error>

#include "core/klog.h"
#include "platform/kprompter.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentwriter.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/tfrmombrisk3d.h"

namespace {

namespace fs = std::filesystem;

const std::regex& CopyName() {
  static const std::regex name(R"((.*) \(recovered(?: [0-9]+)?\)\.omb)");
  return name;
}

// "<stem> (recovered).omb", or with the first number that makes it new in
// the folder.
fs::path FreeName(const fs::path& folder, const std::string& stem) {
  std::error_code ignored;
  for (int n = 1;; ++n) {
    const std::string suffix =
        n == 1 ? " (recovered).omb" : " (recovered " + std::to_string(n) + ").omb";
    const fs::path path = folder / (stem + suffix);
    if (!fs::exists(fs::symlink_status(path, ignored))) return path;
  }
}

std::string StemOf(const fs::path& copy) {
  std::smatch match;
  const std::string name = copy.filename().string();
  if (std::regex_match(name, match, CopyName())) return match[1].str();
  return copy.stem().string();
}

// Moves the file, across file systems too; false (logged) when it cannot.
bool MoveFile(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (!error) return true;
  fs::copy_file(from, to, fs::copy_options::none, error);
  if (!error) {
    fs::remove(from, error);
    return true;
  }
  WriteErrorLog("KSceneRecovery::Offer Can not move '%s' to '%s': %s", from.c_str(), to.c_str(),
                error.message().c_str());
  return false;
}

}  // namespace

fs::path KSceneRecovery::Keep(TfrmOmbrisk3D& window, const fs::path& folder) {
  KScene* scene = window.Host().Scene();
  if (scene == nullptr || !scene->IsModified()) return {};
  const std::string original =
      scene->GetPath().empty() ? "(a scene without a name)" : scene->GetPath();
  if (folder.empty()) {
    WriteErrorLog("KSceneRecovery::Keep The modified scene %s is lost: there is no state folder",
                  original.c_str());
    return {};
  }
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  const std::string stem = scene->GetPath().empty() ? std::string("Untitled")
                                                    : fs::path(scene->GetPath()).stem().string();
  const fs::path copy = FreeName(folder, stem);
  window.Host().StoreViewports();
  KFileProblem problem;
  if (!KSceneDocumentWriter(*scene).SaveFile(copy.string(), "KSceneRecovery::Keep", problem)) {
    WriteErrorLog("KSceneRecovery::Keep The modified scene %s could not be kept in '%s'",
                  original.c_str(), copy.c_str());
    return {};
  }
  WriteErrorLog("KSceneRecovery::Keep The modified scene %s was kept in '%s'", original.c_str(),
                copy.c_str());
  return copy;
}

std::vector<fs::path> KSceneRecovery::Kept(const fs::path& folder) {
  std::vector<std::pair<fs::file_time_type, fs::path>> found;
  std::error_code error;
  if (folder.empty()) return {};
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code ignored;
    if (!it->is_regular_file(ignored) || !std::regex_match(name, CopyName())) continue;
    found.emplace_back(it->last_write_time(ignored), it->path());
  }
  std::sort(found.begin(), found.end());
  std::vector<fs::path> copies;
  for (const auto& entry : found) copies.push_back(entry.second);
  return copies;
}

std::string KSceneRecovery::QuestionText(const fs::path& copy) {
  return "A changed scene was kept when the program was ended:\n" + copy.string() +
         "\n\nOpen the recovered scene? (No deletes it.)";
}

void KSceneRecovery::Offer(TfrmOmbrisk3D& window, const fs::path& folder) {
  for (const fs::path& copy : Kept(folder)) {
    KPrompter::Message message;
    message.caption = "Confirm";
    message.text = QuestionText(copy);
    message.icon = KPrompter::Icon::Question;
    message.buttons = KPrompter::Yes | KPrompter::No;
    message.defaultButton = KPrompter::Yes;
    const int answer = Prompter().ShowMessage(message, &window);
    std::error_code error;
    if (answer != KPrompter::Yes) {
      // Closing the box keeps the copy for the next start.
      if (answer != KPrompter::No) continue;
      fs::remove(copy, error);
      WriteErrorLog("KSceneRecovery::Offer The recovered scene '%s' was deleted", copy.c_str());
      continue;
    }
    fs::path opened = copy;
    const std::string working = window.Host().Folders().documents;
    if (!working.empty()) {
      const fs::path target = FreeName(working, StemOf(copy));
      if (MoveFile(copy, target)) opened = target;
    }
    WriteErrorLog("KSceneRecovery::Offer The recovered scene is opened from '%s'", opened.c_str());
    window.Documents().OpenScene(opened.string());
  }
}
