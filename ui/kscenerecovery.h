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
// start offers the copies, all of them in one question. The scene itself,
// its name and its modified flag stay as they were.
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

  // The copies in the folder by name: by stem, those of one stem in the
  // order of their numbers (claims that hold nothing yet, and links, are
  // none).
  static std::vector<std::filesystem::path> Kept(const std::filesystem::path& folder);

  // At a start: removes what an earlier run cut short from the folder, shows
  // the note of each copy that could not be kept (the folder's and the
  // working folder's), then asks once about all the copies, naming each and
  // beside it the name it takes in the working folder: its own where no
  // file there has it, else the next number of its stem that is free there
  // and no other copy's. Yes moves them there, where they are ordinary
  // documents, and opens the first, unless the window shows a document (the
  // command line's) or a
  // changed scene, which stays; No deletes them; Cancel (or a box closed)
  // keeps them for the next start. A copy that does not end where the
  // question said (a name taken meanwhile, a move refused) is said in a box
  // with where it is and why. A copy that cannot be removed from the folder
  // after it was copied into the working folder (a state folder on a read-
  // only file system), or that No cannot delete, stays there and is said in
  // a box; the record in the working folder (KTakenCopies) notes it as
  // taken, so that no start offers it again (each start tries to remove it
  // once more). Where that cannot be noted, the copy made in the working
  // folder goes again and the copy is not moved, and the box says why. All
  // of it is logged.
  static void Offer(TfrmOmbrisk3D& window, const std::filesystem::path& folder);

  // The question's text for the copies, in their order, and the names they
  // are to take (none without a working folder: the first is then opened
  // where it is); whether Yes opens the first. The folders are named once,
  // each copy on a line of its own by its file's name with what tells it
  // apart (CopyDetails) and, after an arrow, the name it is to take.
  static std::string QuestionText(const std::vector<std::filesystem::path>& copies,
                                  const std::vector<std::filesystem::path>& targets, bool opens);
  // When the copy was kept, in the user's locale's short form, and how many
  // objects its scene holds: "kept 26/12/2026 01:36, 3 objects".
  static std::string CopyDetails(const std::filesystem::path& copy);

  // The notes of copies that could not be kept, in the folder, oldest first
  // (a link of a note's name is none).
  static std::vector<std::filesystem::path> Notes(const std::filesystem::path& folder);

  // Removes from the state folder what a run cut short left there: empty
  // claims and temporary files ("<name>.~XXXXXX", which only copies have in
  // that folder) that no writer holds and that are older than this run.
  static void ClearLeftovers(const std::filesystem::path& folder);
};
