#pragma once

#include <filesystem>
#include <string>
#include <vector>

class TfrmOmbrisk3D;

// A modified scene that the program could not ask about when it was ended
// (a signal, a session that ends without the user) is kept as a copy in
// the state folder, "<document's name> (recovered).omb" ("Untitled" for a
// scene never saved; a number added when the name is taken); the next
// start offers each copy. The scene itself, its name and its modified flag
// stay as they were.
class KSceneRecovery {
 public:
  // Writes the copy of the window's scene when it is modified (atomically,
  // with the scene's own document writer, the views' cameras stored
  // first) and names it in the log. Returns the copy's path; empty when the
  // scene is not modified, or when the copy could not be written (logged).
  static std::filesystem::path Keep(TfrmOmbrisk3D& window, const std::filesystem::path& folder);

  // The copies in the folder, oldest first.
  static std::vector<std::filesystem::path> Kept(const std::filesystem::path& folder);

  // Asks for each copy whether to open it. Yes moves the copy into the
  // working folder (where it then is an ordinary document, under a name not
  // taken there) and opens it; No deletes it. Both are logged.
  static void Offer(TfrmOmbrisk3D& window, const std::filesystem::path& folder);

  // The question's text for a copy.
  static std::string QuestionText(const std::filesystem::path& copy);
};
