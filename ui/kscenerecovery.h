#pragma once

#include <filesystem>
#include <string>
#include <vector>

class TfrmOmbrisk3D;

// A modified scene that the program could not ask about when it was ended
// (a signal, a session that ends without the user) is kept as a copy in
// the state folder, "<document's name> (recovered).omb" ("Untitled" for a
// scene never saved; a number added when the name is taken; a scene opened
// from a copy keeps its name without a second "(recovered)"); the next
// start offers each copy. The scene itself, its name and its modified flag
// stay as they were.
//
// Several programs of one user may end at the same moment (a logout): each
// claims its copy's name by making the file there, which only one of them
// can do, and writes the copy over its own claim whole or not at all. A
// claim stays empty until the copy replaces it; what a run cut short left
// (an empty claim, a temporary file nobody writes) is removed at the next
// start. A copy that cannot be kept is said on standard error and in the
// log, and left as a note (in the state folder, else in the working
// folder) that the next start shows in a box.
class KSceneRecovery {
 public:
  // Writes the copy of the window's scene when it is modified (the views'
  // cameras stored first) and names it in the log. Returns the copy's path;
  // empty when the scene is not modified, or when the copy could not be
  // kept (said as above).
  static std::filesystem::path Keep(TfrmOmbrisk3D& window, const std::filesystem::path& folder);

  // The copies in the folder, oldest first (claims that hold nothing yet
  // are none).
  static std::vector<std::filesystem::path> Kept(const std::filesystem::path& folder);

  // At a start: removes what an earlier run cut short from the folder, shows
  // the note of each copy that could not be kept (the folder's and the
  // working folder's), then asks for each copy whether to open it. Yes
  // moves the copy into the working folder (where it then is an ordinary
  // document, under a name not taken there) and opens it; No deletes it.
  // All of it is logged.
  static void Offer(TfrmOmbrisk3D& window, const std::filesystem::path& folder);

  // The question's text for a copy.
  static std::string QuestionText(const std::filesystem::path& copy);

  // The notes of copies that could not be kept, in the folder, oldest first.
  static std::vector<std::filesystem::path> Notes(const std::filesystem::path& folder);

  // Removes from the state folder what a run cut short left there: empty
  // claims and temporary files ("<name>.~XXXXXX", which only copies have in
  // that folder) that no writer holds and that are older than this run.
  static void ClearLeftovers(const std::filesystem::path& folder);
};
