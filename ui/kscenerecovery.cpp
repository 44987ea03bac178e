#include "ui/kscenerecovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <regex>
#include <system_error>
#include <tuple>

#include "core/kfileproblem.h"
#include "core/klog.h"
#include "core/kregularfile.h"
#include "platform/kprompter.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentreader.h"
#include "scene/kscenedocumentwriter.h"
#include "ui/ktakencopies.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/tfrmombrisk3d.h"

namespace {

namespace fs = std::filesystem;

const std::regex& CopyName() {
  static const std::regex name(R"((.*) \(recovered(?: ([0-9]+))?\)\.omb)");
  return name;
}

// The temporary file of an atomic write; in the state folder only copies
// are written so.
const std::regex& TemporaryName() {
  static const std::regex name(R"(.+\.~[A-Za-z0-9]{6})");
  return name;
}

const std::regex& NoteName() {
  static const std::regex name(R"(Scene not kept [A-Za-z0-9]{6}\.txt)");
  return name;
}

// The note's name, its six letters made by mkostemps.
constexpr const char* NoteTemplate = "Scene not kept XXXXXX.txt";
constexpr int NoteSuffixBytes = 4;
// The most of a note a start reads.
constexpr std::size_t NoteBytes = 64 << 10;

// When this run began: what a run cut short left is older.
const std::timespec RunStarted = [] {
  std::timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}();

bool Before(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// "<stem> (recovered).omb", the n-th with " <n>" after "recovered".
std::string CopyFileName(const std::string& stem, int n) {
  return stem + (n == 1 ? " (recovered).omb" : " (recovered " + std::to_string(n) + ").omb");
}

// The name a copy of the file takes its own from: a copy's without its
// "(recovered)".
std::string StemOf(const fs::path& file) {
  std::smatch match;
  const std::string name = file.filename().string();
  if (std::regex_match(name, match, CopyName())) return match[1].str();
  return file.stem().string();
}

// The number in a copy's name: 1 for none.
int NumberOf(const fs::path& copy) {
  std::smatch match;
  const std::string name = copy.filename().string();
  if (!std::regex_match(name, match, CopyName()) || !match[2].matched) return 1;
  try {
    return std::stoi(match[2].str());
  } catch (const std::exception&) {
    return 1;
  }
}

// A copy's name, made in the folder and held (locked) by this run.
struct Claim {
  fs::path path;
  int fd = -1;
  int error = 0;
};

// The first copy name of the stem that is free in the folder, made in one
// step: of several programs that find a name free, only one makes it.
Claim ClaimName(const fs::path& folder, const std::string& stem) {
  for (int n = 1;; ++n) {
    Claim claim;
    claim.path = folder / CopyFileName(stem, n);
    claim.fd =
        ::open(claim.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (claim.fd >= 0) {
      // Held until the copy is in its place: a claim nobody holds is one a
      // run left.
      ::flock(claim.fd, LOCK_EX | LOCK_NB);
      return claim;
    }
    if (errno != EEXIST) {
      claim.error = errno;
      return claim;
    }
  }
}

// Whether the name is still that of the open file.
bool StillNamed(int fd, const fs::path& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// A note for the next start, under a name of its own in the folder; false
// when it cannot be written there.
bool WriteNote(const fs::path& folder, const std::string& text) {
  std::string name = (folder / NoteTemplate).string();
  const int fd = ::mkostemps(name.data(), NoteSuffixBytes, O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool written = done == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    ::unlink(name.c_str());
    return false;
  }
  WriteErrorLog("KSceneRecovery::Keep The next start tells it from '%s'", name.c_str());
  return true;
}

// Says that the scene could not be kept: on standard error, in the log and
// in a note for the next start, in the state folder or else the working
// folder.
void Lost(TfrmOmbrisk3D& window, const fs::path& folder, const std::string& original,
          const fs::path& where, const KFileProblem& problem) {
  const std::string in = where.empty() ? std::string() : " in '" + where.string() + "'";
  WriteErrorLog("KSceneRecovery::Keep The modified scene %s could not be kept%s: %s",
                original.c_str(), in.c_str(), problem.Text().c_str());
  std::fprintf(stderr, "ombrisk3d: the modified scene %s could not be kept%s: %s\n",
               original.c_str(), in.c_str(), problem.Text().c_str());
  const std::string text = FileProblemText(
      "The modified scene " + original + " could not be kept when the program was ended.",
      where.string(), problem);
  for (const fs::path& place : {folder, fs::path(window.Host().Folders().documents)}) {
    if (!place.empty() && WriteNote(place, text)) return;
  }
}

// Gives the file a second name unless a file has it, in one step: 0, EEXIST
// when it is taken, else the system's error.
int RenameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // A file system without that rename: a link, which a taken name refuses,
  // then the old name goes; where it cannot, the link goes again, so that
  // the file keeps one name.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) == 0) return 0;
  const int error = errno;
  ::unlink(to.c_str());
  return error;
}

// Whether a file (or a link, which a rename would not replace either) has
// the name.
bool HasFile(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

// The names the copies are to take in the working folder: each its own
// where no file there has it, else the next number of its stem that no
// file there has and that is not another copy's, so that a name the
// question shows names one scene. None without a working folder.
std::vector<fs::path> Targets(const std::vector<fs::path>& copies, const fs::path& working) {
  if (working.empty()) return {};
  std::vector<fs::path> targets(copies.size());
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const fs::path own = working / copies[i].filename();
    if (!HasFile(own)) targets[i] = own;
  }
  for (std::size_t i = 0; i < copies.size(); ++i) {
    if (!targets[i].empty()) continue;
    const std::string stem = StemOf(copies[i]);
    for (int n = NumberOf(copies[i]) + 1;; ++n) {
      const fs::path target = working / CopyFileName(stem, n);
      if (!HasFile(target) && std::find(targets.begin(), targets.end(), target) == targets.end()) {
        targets[i] = target;
        break;
      }
    }
  }
  return targets;
}

// What the record could not note, for a box: empty when it was noted.
std::string NotNoted(const KTakenCopies& record, const std::string& reason) {
  if (reason.empty()) return {};
  return ", and it cannot be noted as taken in " + record.File().string() + ": " + reason;
}

// Where a copy went.
struct Moved {
  fs::path target;     // its name in the working folder; empty when it did not go
  std::string reason;  // why it did not go, or why the state folder's copy stays
  bool stays = false;  // copied, but the state folder's copy could not be removed
};

// Moves the copy into the folder under the name planned for it, else
// (taken meanwhile) under the next of its stem not taken there nor planned
// for another copy, across file systems too (copied, then removed). A copy
// that cannot be removed after it was copied stays in the state folder,
// noted as taken so that no start offers it again; where that cannot be
// noted, the copy made in the working folder goes again and the copy is
// not moved. Failures are logged.
Moved MoveInto(const fs::path& copy, const fs::path& planned, const std::vector<fs::path>& others) {
  const fs::path folder = planned.parent_path();
  const std::string stem = StemOf(planned);
  Moved moved;
  for (int n = NumberOf(planned);; ++n) {
    const fs::path target = folder / CopyFileName(stem, n);
    if (target != planned && std::find(others.begin(), others.end(), target) != others.end())
      continue;
    int error = RenameWithoutReplacing(copy, target);
    if (error == 0) {
      moved.target = target;
      return moved;
    }
    if (error == EEXIST) continue;
    if (error == EXDEV) {
      // Copied, never over a file, then the copy in the state folder goes.
      std::error_code failed;
      fs::copy_file(copy, target, fs::copy_options::none, failed);
      if (!failed) {
        if (fs::remove(copy, failed) || !failed) {
          moved.target = target;
          return moved;
        }
        moved.reason = failed.message();
        WriteErrorLog("KSceneRecovery::Offer Can not remove '%s' after it was copied to '%s': %s",
                      copy.c_str(), target.c_str(), moved.reason.c_str());
        const KTakenCopies record(folder);
        const std::string notNoted = NotNoted(record, record.Take(copy));
        if (notNoted.empty()) {
          moved.target = target;
          moved.stays = true;
          return moved;
        }
        moved.reason += notNoted;
        std::error_code ignored;
        if (!fs::remove(target, ignored))
          WriteErrorLog("KSceneRecovery::Offer Can not remove the copy '%s': %s", target.c_str(),
                        ignored.message().c_str());
        return moved;
      }
      if (failed == std::errc::file_exists) continue;
      error = failed.value();
    }
    moved.reason = std::strerror(error);
    WriteErrorLog("KSceneRecovery::Offer Can not move '%s' to '%s': %s", copy.c_str(),
                  target.c_str(), moved.reason.c_str());
    return moved;
  }
}

// How the files of a folder are listed.
enum class Order {
  Oldest,  // oldest first; those of one moment by stem and number
  Name,    // by stem, then number, so that "(recovered 2)" comes after "(recovered)"
};

// The regular files of the folder whose names match, in the order; the
// filter takes the entry. A link is none: the program makes none there.
template <class Filter>
std::vector<fs::path> FilesNamed(const fs::path& folder, const std::regex& name, Order order,
                                 Filter filter) {
  std::vector<std::tuple<fs::file_time_type, std::string, int, fs::path>> found;
  std::error_code error;
  if (folder.empty()) return {};
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    const fs::path path = it->path();
    if (it->is_symlink(ignored) || !it->is_regular_file(ignored) ||
        !std::regex_match(path.filename().string(), name) || !filter(*it))
      continue;
    const fs::file_time_type time =
        order == Order::Oldest ? it->last_write_time(ignored) : fs::file_time_type();
    found.emplace_back(time, StemOf(path), NumberOf(path), path);
  }
  std::sort(found.begin(), found.end());
  std::vector<fs::path> files;
  for (const auto& entry : found) files.push_back(std::get<3>(entry));
  return files;
}

// A note's text; it is read without following a link.
std::string ReadNote(const fs::path& note) {
  KRegularFile file(note.string(), KRegularFile::Links::Refused);
  std::string text(NoteBytes, '\0');
  std::size_t count = 0;
  if (!file.IsOpen() || !file.Read(text.data(), text.size(), count)) count = 0;
  text.resize(count);
  if (text.empty()) return "A modified scene could not be kept when the program was ended.";
  return text;
}

// Shows each note of a copy that could not be kept, in the folders, in a
// box, then deletes it.
void ShowNotes(TfrmOmbrisk3D& window, const std::vector<fs::path>& folders) {
  for (const fs::path& folder : folders) {
    for (const fs::path& note : KSceneRecovery::Notes(folder)) {
      ShowError(ReadNote(note), &window);
      std::error_code ignored;
      fs::remove(note, ignored);
      WriteErrorLog("KSceneRecovery::Offer The note '%s' of a scene not kept was shown",
                    note.c_str());
    }
  }
}

// The question about the copies: Yes, No or Cancel (a box closed).
int Ask(TfrmOmbrisk3D& window, const std::string& text) {
  KPrompter::Message message;
  message.caption = "Confirm";
  message.text = text;
  message.icon = KPrompter::Icon::Question;
  message.buttons = KPrompter::Yes | KPrompter::No | KPrompter::Cancel;
  message.defaultButton = KPrompter::Yes;
  return Prompter().ShowMessage(message, &window);
}

// No: deletes the copies. One that cannot be deleted stays, and is said;
// noted as taken, no start offers it again.
void DeleteAll(TfrmOmbrisk3D& window, const std::vector<fs::path>& copies,
               const fs::path& working) {
  const KTakenCopies record(working);
  std::string stays;
  for (const fs::path& copy : copies) {
    std::error_code error;
    if (fs::remove(copy, error) || !error) {
      WriteErrorLog("KSceneRecovery::Offer The recovered scene '%s' was deleted", copy.c_str());
      continue;
    }
    WriteErrorLog("KSceneRecovery::Offer Can not delete '%s': %s", copy.c_str(),
                  error.message().c_str());
    std::string notNoted;
    if (!working.empty()) notNoted = NotNoted(record, record.Take(copy));
    const bool noted = !working.empty() && notNoted.empty();
    stays += copy.string() + " could not be deleted: " + error.message() + notNoted +
             (noted ? ". It stays there, and no start offers it again.\n"
                    : ". It stays there and is offered at the next start.\n");
  }
  if (!stays.empty()) {
    stays.pop_back();
    ShowError(stays, &window);
  }
}

// What Yes did where it was not what the question said.
struct MovedAll {
  std::string differs;  // a copy not where the question said, and why
  std::string stays;    // a copy copied whose copy in the state folder stays
  bool failed = false;  // a copy that did not go
  fs::path opened;      // the copy opened, in the working folder
};

// Yes: moves the copies into the working folder and opens the first that
// went there, when the question said so.
MovedAll MoveAll(TfrmOmbrisk3D& window, const std::vector<fs::path>& copies,
                 const std::vector<fs::path>& targets, bool opens) {
  MovedAll all;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const Moved moved = MoveInto(copies[i], targets[i], targets);
    if (moved.target.empty()) {
      all.failed = true;
      all.differs +=
          copies[i].string() + " could not be moved into the working folder: " + moved.reason +
          (HasFile(copies[i]) ? ". It stays where it is and is offered at the next start.\n"
                              : ". It is no longer there: another program took it.\n");
      continue;
    }
    if (moved.stays) {
      WriteErrorLog(
          "KSceneRecovery::Offer The recovered scene '%s' was copied to '%s'; it stays where it "
          "is (%s) and is not offered again",
          copies[i].c_str(), moved.target.c_str(), moved.reason.c_str());
      all.stays += copies[i].string() + " was copied into the working folder as " +
                   moved.target.filename().string() +
                   " but cannot be removed from where it was kept: " + moved.reason +
                   ". It stays there too, and no start offers it again.\n";
    } else {
      WriteErrorLog("KSceneRecovery::Offer The recovered scene '%s' was moved to '%s'",
                    copies[i].c_str(), moved.target.c_str());
    }
    if (moved.target != targets[i])
      all.differs += copies[i].string() + " is " + moved.target.string() + ", as " +
                     targets[i].filename().string() + " was taken meanwhile.\n";
    if (opens && all.opened.empty()) all.opened = moved.target;
  }
  if (!all.opened.empty()) {
    WriteErrorLog("KSceneRecovery::Offer The recovered scene is opened from '%s'",
                  all.opened.c_str());
    window.Documents().OpenScene(all.opened.string());
  }
  return all;
}

// Says in one box what Yes did that the question did not say.
void TellMoved(TfrmOmbrisk3D& window, const MovedAll& all, std::size_t copies,
               const fs::path& planned, bool opens) {
  if (all.differs.empty() && all.stays.empty()) return;
  std::string text;
  if (!all.differs.empty()) {
    text = (copies == 1 ? "The recovered scene is not where the question said:\n"
                        : "The recovered scenes are not all where the question said:\n") +
           all.differs;
    if (opens && all.opened.empty()) text += "None of them was opened.";
    if (!all.opened.empty() && all.opened != planned)
      text += "The scene opened is " + all.opened.string() + ".";
    if (text.back() != '\n') text += '\n';
  }
  text += all.stays;
  text.pop_back();
  if (all.failed)
    ShowError(text, &window);
  else
    ShowInformation(text, &window);
}

}  // namespace

fs::path KSceneRecovery::Keep(TfrmOmbrisk3D& window, const fs::path& folder) {
  KScene* scene = window.Host().Scene();
  if (scene == nullptr || !scene->IsModified()) return {};
  const std::string original =
      scene->GetPath().empty() ? "(a scene without a name)" : scene->GetPath();
  if (folder.empty()) {
    Lost(window, folder, original, {},
         KFileProblem::CannotWrite("there is no state folder (the user has no home folder)"));
    return {};
  }
  std::error_code made;
  fs::create_directories(folder, made);
  if (made) {
    Lost(window, folder, original, folder, KFileProblem::CannotWrite(made.message()));
    return {};
  }
  const std::string stem =
      scene->GetPath().empty() ? std::string("Untitled") : StemOf(fs::path(scene->GetPath()));
  const Claim claim = ClaimName(folder, stem);
  if (claim.fd < 0) {
    Lost(window, folder, original, claim.path,
         KFileProblem::CannotWrite(std::strerror(claim.error)));
    return {};
  }
  window.Host().StoreViewports();
  // The copy replaces the claim whole, or leaves it as it was.
  KFileProblem problem;
  const bool kept =
      KSceneDocumentWriter(*scene).SaveFile(claim.path.string(), "KSceneRecovery::Keep", problem);
  if (!kept && StillNamed(claim.fd, claim.path)) ::unlink(claim.path.c_str());
  ::close(claim.fd);
  if (!kept) {
    Lost(window, folder, original, claim.path, problem);
    return {};
  }
  WriteErrorLog("KSceneRecovery::Keep The modified scene %s was kept in '%s'", original.c_str(),
                claim.path.c_str());
  return claim.path;
}

std::vector<fs::path> KSceneRecovery::Kept(const fs::path& folder) {
  return FilesNamed(folder, CopyName(), Order::Name, [](const fs::directory_entry& entry) {
    std::error_code ignored;
    return entry.file_size(ignored) > 0;
  });
}

std::vector<fs::path> KSceneRecovery::Notes(const fs::path& folder) {
  return FilesNamed(folder, NoteName(), Order::Oldest,
                    [](const fs::directory_entry&) { return true; });
}

void KSceneRecovery::ClearLeftovers(const fs::path& folder) {
  std::error_code error;
  if (folder.empty()) return;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path path = it->path();
    const std::string name = path.filename().string();
    const bool temporary = std::regex_match(name, TemporaryName());
    if (!temporary && !std::regex_match(name, CopyName())) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // A temporary file, or a claim that holds nothing, that no writer holds
    // and that no writer of this run's time made.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        (temporary || status.st_size == 0) && Before(status.st_mtim, RunStarted) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, path)) {
      if (::unlink(path.c_str()) == 0)
        WriteErrorLog("KSceneRecovery::ClearLeftovers removed '%s', left by a run cut short",
                      path.c_str());
      else
        WriteErrorLog("KSceneRecovery::ClearLeftovers can not remove '%s': %s", path.c_str(),
                      std::strerror(errno));
    }
    ::close(fd);
  }
}

std::string KSceneRecovery::CopyDetails(const fs::path& copy) {
  struct stat status {};
  std::string details;
  if (::stat(copy.c_str(), &status) == 0) {
    const QDateTime kept = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000);
    details = "kept " + QLocale().toString(kept, QLocale::ShortFormat).toStdString();
  }
  const int objects = KSceneDocumentReader::ObjectCount(copy.string());
  if (objects >= 0) {
    if (!details.empty()) details += ", ";
    details += objects == 1 ? std::string("1 object") : std::to_string(objects) + " objects";
  }
  return details;
}

std::string KSceneRecovery::QuestionText(const std::vector<fs::path>& copies,
                                         const std::vector<fs::path>& targets, bool opens) {
  const bool one = copies.size() == 1;
  const std::string kept = copies.empty() ? std::string() : copies[0].parent_path().string();
  std::string text = (one ? std::string("A changed scene was kept when the program was ended, in ")
                          : std::to_string(copies.size()) +
                                " changed scenes were kept when the program was ended, in ") +
                     kept + ":\n";
  // Each copy's line, with the name it is to take after the arrow.
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const std::string details = CopyDetails(copies[i]);
    text += copies[i].filename().string() + (details.empty() ? "" : " (" + details + ")");
    if (i < targets.size())
      text += " \u2192 " + targets[i].filename().string() +
              (opens && !one && i == 0 ? " (opened)" : "");
    text += "\n";
  }
  text += "\n";
  if (targets.empty()) {
    text += one ? "Open it? Yes opens it where it is, as there is no working folder to move it "
                  "into; it is offered again at the next start."
                : "Open the first? Yes opens it where it is, as there is no working folder to "
                  "move them into; they are offered again at the next start.";
  } else {
    const std::string working = targets[0].parent_path().string();
    const std::string names =
        one ? " under the name after the arrow" : " under the names after the arrows";
    if (opens) {
      text += (one ? "Open it? Yes moves it into the working folder, "
                   : "Open them? Yes moves them into the working folder, ") +
              working + "," + names + ", " +
              (one ? "and opens it." : "and opens the first; Open finds the others there.");
    } else {
      text += (one ? "Move it into the working folder? Yes moves it to "
                   : "Move them into the working folder? Yes moves them to ") +
              working + names + (one ? ", where Open finds it" : ", where Open finds them") +
              "; the scene that is open stays.";
    }
  }
  text += one ? " No deletes it. Cancel keeps it for the next start."
              : " No deletes them all. Cancel keeps them for the next start.";
  return text;
}

void KSceneRecovery::Offer(TfrmOmbrisk3D& window, const fs::path& folder) {
  ClearLeftovers(folder);
  const fs::path working = window.Host().Folders().documents;
  ShowNotes(window, {folder, working});
  // Those an earlier start took but could not remove are not offered again.
  const std::vector<fs::path> copies = KTakenCopies(working).Untaken(Kept(folder));
  if (copies.empty()) return;
  // A document the window shows (the command line's) or a changed scene is
  // not closed for a copy.
  const KScene* scene = window.Host().Scene();
  const bool opens =
      working.empty() || scene == nullptr || (scene->GetPath().empty() && !scene->IsModified());
  const std::vector<fs::path> targets = Targets(copies, working);
  const int answer = Ask(window, QuestionText(copies, targets, opens));
  if (answer == KPrompter::No) {
    DeleteAll(window, copies, working);
  } else if (answer != KPrompter::Yes) {
    // Cancel, or the box closed.
    for (const fs::path& copy : copies)
      WriteErrorLog("KSceneRecovery::Offer The recovered scene '%s' is kept for the next start",
                    copy.c_str());
  } else if (working.empty()) {
    WriteErrorLog("KSceneRecovery::Offer The recovered scene is opened from '%s'",
                  copies[0].c_str());
    window.Documents().OpenScene(copies[0].string());
  } else {
    TellMoved(window, MoveAll(window, copies, targets, opens), copies.size(), targets[0], opens);
  }
}
