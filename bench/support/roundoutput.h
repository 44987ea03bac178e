#pragma once

#include <QPoint>
#include <QWidget>
#include <chrono>
#include <cstdio>

// What the processes of a round tell the benchmark that started them, a
// line each on their standard output.
namespace bench {

// "WORD T": T the steady clock's nanoseconds now.
inline void SayTime(const char* word) {
  std::printf("%s %lld\n", word,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count()));
  std::fflush(stdout);
}

// "WORD X Y W H": where the widget is on the screen, in the screen's pixels.
inline void SayArea(const char* word, const QWidget& widget, QPoint at, QSize size) {
  const qreal ratio = widget.devicePixelRatioF();
  std::printf("%s %d %d %d %d\n", word, qRound(at.x() * ratio), qRound(at.y() * ratio),
              qRound(size.width() * ratio), qRound(size.height() * ratio));
  std::fflush(stdout);
}

inline void SayArea(const char* word, const QWidget& widget) {
  SayArea(word, widget, widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

}  // namespace bench
