// The ui tests' program: one application object on Qt's offscreen
// platform. The dialogs' tests draw nothing themselves, but the web engine
// the application starts makes a GL context of the platform's.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/kapplication.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  KApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
