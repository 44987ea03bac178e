/*
 * Keeps one program-wide pointer to the question handler, null until one is installed.
 */
#include "import/kimportquestions.h"

namespace {

KImportQuestions* installed = nullptr;

}  // namespace

KImportQuestions* SetImportQuestions(KImportQuestions* questions) {
  // Saved before the overwrite, so the caller can reinstall it later.
  KImportQuestions* previous = installed;
  installed = questions;
  return previous;
}

KImportQuestions* GetImportQuestions() { return installed; }
