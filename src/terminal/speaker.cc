#include "terminal/speaker.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "terminal/speaker_process.h"

namespace screen {

Speaker::Speaker() {
  int ends[2];
  // Datagrams keep one frequency per message; the program's end never blocks
  // and never raises SIGPIPE (MSG_NOSIGNAL), whatever became of the other.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    RunSpeakerProcess(ends[1], parent);  // never returns
  }
  ::close(ends[1]);
  if (pid < 0) {
    ::close(ends[0]);
    return;
  }
  socket_ = ends[0];
  pid_ = pid;
}

Speaker::~Speaker() {
  if (socket_ >= 0) ::close(socket_);
  // The speaker process ends when it reads the end of the socket; reap it if
  // it already has, and otherwise let it go (init reaps it after us).
  if (pid_ > 0) ::waitpid(pid_, nullptr, WNOHANG);
}

void Speaker::Send(int hertz) {
  if (socket_ < 0) return;
  const std::int32_t message = hertz > 0 ? hertz : 0;
  // A speaker process that is gone or stuck costs this tone, nothing more.
  [[maybe_unused]] ssize_t ignored =
      ::send(socket_, &message, sizeof message, MSG_DONTWAIT | MSG_NOSIGNAL);
}

void Speaker::ToneOn(int hertz) { Send(hertz); }

void Speaker::ToneOff() { Send(0); }

bool Speaker::Ready() const {
  if (socket_ < 0) return false;
  char report;
  for (;;) {
    const ssize_t got = ::recv(socket_, &report, 1, MSG_DONTWAIT);
    if (got == 1) {
      ready_ = report == kSpeakerReady;
      continue;
    }
    // Nothing new (EAGAIN) keeps the last report; the end of the socket
    // means the speaker process is gone.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) ready_ = false;
    return ready_;
  }
}

}  // namespace screen
