#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// Shows an error text to the user in a box owned by `owner`. The dialogs
// take one, so that the program's own message boxes (and the tests) can
// stand in for the plain one.
using KErrorBox = std::function<void(QWidget* owner, const QString& text)>;

// The plain box: caption "Error", the error icon, one OK button.
void ShowPlainErrorBox(QWidget* owner, const QString& text);
