#pragma once

#include <QObject>
#include <QTimer>
#include <cstddef>
#include <functional>

// Plays frames at their own delays: after a frame's time is up it asks for the next one, and
// after the last frame starts the next pass until the passes are used up (0 passes: forever).
class FramePlayer : public QObject {
  Q_OBJECT

 public:
  explicit FramePlayer(QObject* parent = nullptr);

  // The frames to play: how many, each one's time on screen in ms, and how many passes.
  void setFrames(std::size_t count, std::function<int(std::size_t)> delayMs, int passes);

  // Starts at `frame`, which is on screen now. Does nothing with fewer than two frames.
  void play(std::size_t frame);
  void stop();
  bool isPlaying() const { return timer_.isActive(); }

 signals:
  // Show this frame now.
  void frameDue(std::size_t frame);
  void playingChanged(bool playing);

 private:
  void advance();

  QTimer timer_;
  std::size_t count_ = 0;
  std::function<int(std::size_t)> delayMs_;
  int passes_ = 1;
  std::size_t frame_ = 0;
  int pass_ = 1;
};
