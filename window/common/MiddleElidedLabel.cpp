/*
 * Draws a label's text cut in the middle to the contents width, worked out afresh at every paint,
 * so widening the label brings the hidden part back.
 */
#include "common/MiddleElidedLabel.h"

#include <QPainter>
#include <QStyle>

QString MiddleElidedLabel::shownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize MiddleElidedLabel::minimumSizeHint() const {
  return {0, QLabel::minimumSizeHint().height()};  // any width: the text gives way
}

void MiddleElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                        shownText(), foregroundRole());
}
