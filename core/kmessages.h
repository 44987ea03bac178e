#pragma once

#include <functional>
#include <string>

// The yes/no question of the model code. The model never shows a window of
// its own: the user interface installs the handler that shows the real box
// (caption "Question", a question icon, the buttons Yes and No, owned by the
// given window or, for null, by the main window), and tests install one that
// answers directly.
//
// owner is the window that owns the box, opaque to the model; null means the
// main window.
using KQuestionHandler = std::function<bool(const std::string& text, void* owner)>;

// Replaces the handler; an empty one removes it.
void SetQuestionHandler(KQuestionHandler handler);

// Asks the question; true exactly when the answer is Yes. Without a handler
// the answer is No, which leaves the model as it was wherever a question
// guards a change.
bool ShowQuestion(const std::string& text, void* owner = nullptr);
