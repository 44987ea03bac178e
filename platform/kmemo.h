#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <cstdint>

// The class library's memo: several lines of plain text in a box without a
// border, wrapped at word ends and scrolled upright; read-only when asked.
// Colours are class-library colour values (0x00BBGGRR).
class KMemo : public QPlainTextEdit {
 public:
  explicit KMemo(QWidget* parent);

  QString Text() const { return toPlainText(); }
  void SetText(const QString& text) { setPlainText(text); }
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool on);
  void SetColors(std::uint32_t background, std::uint32_t font);
  void SetBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
  }
};
