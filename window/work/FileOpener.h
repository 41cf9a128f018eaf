#pragma once

#include <QObject>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "tindrel/Engine.h"

namespace tindrel {

// Opens the file the window is to show on a thread of its own, so that even a GIF of a
// million frames (indexed in well over half a second) never stops the window. Only the latest
// request counts: one made while another opens replaces it, and what an older one opened is
// dropped unseen.
class FileOpener : public QObject {
  Q_OBJECT

 public:
  explicit FileOpener(QObject* parent = nullptr);
  ~FileOpener() override;

  // For tests: every open runs to its end inside open(), opened() included.
  void openOnCallingThread() { here_ = true; }

  // Asks for `path` (as the user sees it); opened() follows on the window's thread.
  void open(const QString& path);
  // Drops the request under way, if any: nothing it opens is shown.
  void forget();
  // The path being opened, while one is.
  std::optional<QString> opening() const { return opening_; }

  // The image opened() announced; once.
  FrameImage takeOpened() { return std::move(opened_); }

 signals:
  // `path` is open (or could not be: see the image's loadResult); takeOpened() gives it.
  void opened(const QString& path);

 private:
  void run();
  void deliver(const QString& path, FrameImage image);

  bool here_ = false;
  std::optional<QString> opening_;  // window thread only
  FrameImage opened_;               // window thread only

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<QString> pending_;  // guarded
  unsigned generation_ = 0;         // guarded; counts requests and forget()s
  bool stopping_ = false;           // guarded

  std::thread worker_;  // last: started after every member it reads
};

}  // namespace tindrel
