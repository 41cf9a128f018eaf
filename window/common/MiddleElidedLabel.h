#pragma once

#include <QLabel>

// A one-line label that loses the middle of a text too long for it, so a path keeps its start
// and its file name; text() stays the whole text.
class MiddleElidedLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  // What is drawn at the label's present width.
  QString shownText() const;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
