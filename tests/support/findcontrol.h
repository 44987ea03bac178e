#pragma once
// The control (or menu, or menu item) of the object name under the root,
// as the class asked for; the test fails, naming it, when there is none of
// that name and class.

#include <gtest/gtest.h>

#include <QObject>
#include <QString>

template <class T>
T* FindControl(const QObject& root, const char* name) {
  for (QObject* found : root.findChildren<QObject*>(QString::fromLatin1(name))) {
    if (auto* match = dynamic_cast<T*>(found)) return match;
  }
  ADD_FAILURE() << "no control named " << name;
  return nullptr;
}
