#include "terminal/speaker.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <new>

#include "terminal/speaker_process.h"

namespace terminal {
namespace {

// The speaker process, reaped by the SIGCHLD handler as soon as it ends (with
// no sound device that is a moment after the start), so that it does not
// stay a zombie for the rest of the run. One speaker at a time.
volatile std::sig_atomic_t g_speaker_pid = 0;
struct sigaction g_previous_child_action {};

void ReapSpeaker(int) {
  const int saved_errno = errno;
  const pid_t pid = g_speaker_pid;
  if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == pid) g_speaker_pid = 0;
  errno = saved_errno;
}

}  // namespace

Speaker::Speaker() {
  // The frequency travels through a page shared with the speaker process:
  // its audio callback reads it as it would a variable of its own, so a tone
  // starts and stops at the next buffer, with no message to wake up for.
  void* page = ::mmap(nullptr, sizeof(SpeakerControl), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return;
  control_ = new (page) SpeakerControl;
  int ends[2];
  // The socket tells each side of the other: the speaker process reports its
  // stream running, and the end of the socket is the program's end. Writes
  // to it never raise SIGPIPE (MSG_NOSIGNAL), whatever became of the other.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    RunSpeakerProcess(ends[1], *control_);  // never returns
  }
  ::close(ends[1]);
  if (pid < 0) {
    ::close(ends[0]);
    return;
  }
  socket_ = ends[0];
  pid_ = pid;
  g_speaker_pid = pid;
  struct sigaction action {};
  action.sa_handler = &ReapSpeaker;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  ::sigaction(SIGCHLD, &action, &g_previous_child_action);
  ReapSpeaker(0);  // it may have ended before the handler was there
}

Speaker::~Speaker() {
  if (socket_ >= 0) ::close(socket_);
  if (pid_ > 0) {
    ::sigaction(SIGCHLD, &g_previous_child_action, nullptr);
    // The speaker process ends when it reads the end of the socket; reap it
    // if it already has, and otherwise let it go (init reaps it after us).
    if (g_speaker_pid == pid_) ::waitpid(pid_, nullptr, WNOHANG);
    g_speaker_pid = 0;
  }
  // Only this process's view of the page goes; the speaker keeps its own.
  if (control_ != nullptr) ::munmap(control_, sizeof(SpeakerControl));
}

void Speaker::ToneOn(int hertz) {
  // A plain store: nothing the speaker process does can make it block.
  if (control_ != nullptr) control_->hertz.store(hertz > 0 ? hertz : 0, std::memory_order_relaxed);
}

void Speaker::ToneOff() { ToneOn(0); }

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

}  // namespace terminal
