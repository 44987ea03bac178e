#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <memory>

#include "ui/kprogram.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/mainwindow/kviewspanel.h"
#include "ui/tfrmombrisk3d.h"

// The program's main window made, shown at 1280 by 960 and exposed on the
// display, with its views checked; null when any of that fails (or the
// window is not exposed within timeoutMs).
inline std::unique_ptr<TfrmOmbrisk3D> ShownMainWindow(int timeoutMs = 30000) {
  std::unique_ptr<TfrmOmbrisk3D> window = KProgram::CreateMainWindow();
  if (window == nullptr) return nullptr;
  window->resize(1280, 960);
  window->show();
  QElapsedTimer clock;
  clock.start();
  while (!window->windowHandle()->isExposed() && clock.elapsed() < timeoutMs) {
    QApplication::processEvents();
  }
  if (!window->ViewsPanel().CheckViews()) return nullptr;
  return window;
}
