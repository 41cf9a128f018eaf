/*
 * Turns process signals into a Qt signal that can be handled in ordinary code. The handler sends
 * one byte through a socket pair, the notifier on the other end wakes the event loop, and
 * readSignals emits the number. The constructor has the pair, the notifier and signalSocket ready
 * before it installs a handler; the destructor restores the old dispositions before it takes those
 * away.
 */
#include "app/StopSignals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace tindrel {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t signalSocket = -1;

extern "C" void writeSignalNumber(int signal) {
  // write may change errno, which the interrupted code may be about to read.
  const int savedErrno = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  // Non-blocking: with the socket full a stop is under way already.
  [[maybe_unused]] const ssize_t written = ::write(signalSocket, &number, 1);
  errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets_) != 0) {
    sockets_[0] = sockets_[1] = -1;
    return;  // the signals keep their dispositions: they end the program as before
  }
  notifier_ = std::make_unique<QSocketNotifier>(qintptr(sockets_[1]), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &StopSignals::readSignals);
  signalSocket = sockets_[0];

  struct sigaction action {};
  action.sa_handler = writeSignalNumber;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    ::sigaction(kStopSignals[i], nullptr, &previous_[i]);
    if (previous_[i].sa_handler != SIG_IGN)
      ::sigaction(kStopSignals[i], &action, nullptr);
  }
}

StopSignals::~StopSignals() {
  if (sockets_[0] < 0)
    return;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    ::sigaction(kStopSignals[i], &previous_[i], nullptr);
  signalSocket = -1;
  notifier_.reset();
  ::close(sockets_[0]);
  ::close(sockets_[1]);
}

void StopSignals::readSignals() {
  unsigned char number = 0;
  // Empties the socket, as several signals may be waiting; its end does not block, so read then
  // fails and ends the loop.
  while (::read(sockets_[1], &number, 1) == 1)
    emit stopRequested(number);
}

}  // namespace tindrel
