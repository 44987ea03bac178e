#pragma once

#include <string>

// What the shared step of an import asks the user: the user interface
// implements it with the texture manager's image open dialog and the
// information and error boxes owned by the main window, and installs it;
// tests install one that answers directly. Without one nothing is asked
// and nothing is shown (every image question counts as cancelled).
class KImportQuestions {
 public:
  virtual ~KImportQuestions() = default;

  // The image open dialog for an image that the model (modelFile, the path
  // it was imported from) names but that was not found beside it: its file
  // name preset to fileName (the file part of the name the model gives).
  // True with the chosen file's path; false when the user cancels.
  virtual bool ChooseImage(const std::string& modelFile, const std::string& fileName,
                           std::string& chosenPath) = 0;
  // The information box, for a note the image loader left (for instance
  // that the image was resized).
  virtual void ShowInformation(const std::string& text) = 0;
  // The error box, for the images of a model that were found but could not
  // be loaded: each one's message and what is wrong with its file.
  virtual void ShowError(const std::string& text) = 0;
};

// Installs the questions (not owned; null removes them) and returns the
// ones installed before.
KImportQuestions* SetImportQuestions(KImportQuestions* questions);
KImportQuestions* GetImportQuestions();
