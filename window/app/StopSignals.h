#pragma once

#include <signal.h>
#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace tindrel {

// SIGTERM, SIGINT and SIGHUP reach the window through its event loop, so that the program ends
// as when it is closed and every resource it holds (its temporary folder above all) is cleaned
// up. The handler only writes the signal's number into a socket; the window's thread reads it.
// A signal ignored when the program started (nohup) stays ignored. One at a time; the earlier
// dispositions are back when it is destroyed.
class StopSignals : public QObject {
  Q_OBJECT

 public:
  explicit StopSignals(QObject* parent = nullptr);
  ~StopSignals() override;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 signals:
  void stopRequested(int signal);

 private:
  void readSignals();

  int sockets_[2] = {-1, -1};  // the handler writes into [0], the notifier watches [1]
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction previous_[3] = {};  // of SIGTERM, SIGINT, SIGHUP
};

}  // namespace tindrel
