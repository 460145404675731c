#include "trace/file_replacement.h"

#include <fcntl.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace trace {
namespace {

// The file a path names, its symbolic links followed (a link stays a link:
// its target is replaced); the path itself when it names nothing yet.
std::string Resolved(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder's own path resolved and the name beside it: one spelling for
// one place ("./a", "a", "d/../a").
std::string Canonical(const std::string& path) {
  const std::string folder = Resolved(FolderOf(path));
  return (folder == "/" ? folder : folder + "/") + NameOf(path);
}

// The file system has no unnamed files (O_TMPFILE): a named one is used.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

bool WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool CopyWhole(int from, int to) {
  char buffer[1 << 16];
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(from, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteWhole(to, std::string_view(buffer, static_cast<std::size_t>(got)))) return false;
    offset += got;
  }
}

// The named temporary between its naming and its rename, for the handlers of
// a signal that ends the program: one at a time (files are put in place one
// after another, on one thread).
char g_temporary_in_placement[4096];
std::atomic<bool> g_temporary_named{false};
// Set by such a handler: no temporary is named any more.
std::atomic<bool> g_placements_abandoned{false};

// False when the program is ending by a signal, and then nothing is named.
// (Sequentially consistent with the handler's two steps: either it sees the
// name recorded, or this sees the placements abandoned.)
bool RecordTemporary(const std::string& name) {
  if (name.size() >= sizeof g_temporary_in_placement) return true;  // not guarded
  std::memcpy(g_temporary_in_placement, name.c_str(), name.size() + 1);
  g_temporary_named.store(true);
  if (g_placements_abandoned.load()) {
    g_temporary_named.store(false);
    return false;
  }
  return true;
}

void ForgetTemporary() { g_temporary_named.store(false); }

std::int64_t MonotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// A new file in the folder of target that takes target's name once written.
class NewFile {
 public:
  explicit NewFile(const std::string& target) : target_(target) {
    const std::string folder = FolderOf(target);
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ < 0 && NoUnnamedFiles(errno)) {
      for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        name_ = TemporaryName(attempt);
        if (!RecordTemporary(name_)) {
          errno = EINTR;
          break;
        }
        fd_ = ::open(name_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        if (fd_ < 0) ForgetTemporary();
        if (fd_ < 0 && errno != EEXIST) break;
      }
      if (fd_ < 0) name_.clear();
    }
    error_ = fd_ < 0 ? errno : 0;
    // A file replaced keeps its permissions.
    struct stat old {};
    if (fd_ >= 0 && ::stat(target_.c_str(), &old) == 0) ::fchmod(fd_, old.st_mode & 07777);
  }
  ~NewFile() {
    if (!name_.empty()) {
      ::unlink(name_.c_str());
      ForgetTemporary();
    }
    if (fd_ >= 0) ::close(fd_);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int fd() const { return fd_; }
  int error() const { return error_; }

  // Puts the file in target's place; errno's value, or 0.
  int Publish() {
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) return -1;
    if (name_.empty()) {
      // An unnamed file gets a name of its own first (a link cannot replace).
      const std::string own = "/proc/self/fd/" + std::to_string(fd_);
      for (int attempt = 0; attempt < 100; ++attempt) {
        name_ = TemporaryName(attempt);
        if (!RecordTemporary(name_)) {
          name_.clear();
          return EINTR;
        }
        if (::linkat(AT_FDCWD, own.c_str(), AT_FDCWD, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
        const int error = errno;
        ForgetTemporary();
        name_.clear();
        if (error != EEXIST) return error;
      }
      if (name_.empty()) return EEXIST;
    }
    if (::rename(name_.c_str(), target_.c_str()) != 0) return errno;
    ForgetTemporary();
    name_.clear();
    return 0;
  }

  // The descriptor, which the caller now closes.
  int Release() { return std::exchange(fd_, -1); }

 private:
  std::string TemporaryName(int attempt) const {
    return FolderOf(target_) + "/." + NameOf(target_) + "." + std::to_string(::getpid()) + "." +
           std::to_string(attempt);
  }

  std::string target_;
  std::string name_;  // the named temporary, while there is one
  int fd_ = -1;
  int error_ = 0;
};

// Writes previous's content (when >= 0) and text into a new file that takes
// path's place; its descriptor is kept in kept (when given).
FileError Replace(const std::string& path, int previous, std::string_view text, int* kept) {
  const std::string target = Resolved(path);
  NewFile file(target);
  if (file.fd() < 0) return FileError::System(path, file.error());
  if ((previous >= 0 && !CopyWhole(previous, file.fd())) || !WriteWhole(file.fd(), text)) {
    return FileError::System(path, errno);
  }
  const int error = file.Publish();
  if (error < 0) return FileError::NotRegular(path);
  if (error != 0) return FileError::System(path, error);
  if (kept != nullptr) *kept = file.Release();
  return {};
}

}  // namespace

FileError CheckTarget(const std::string& path) {
  const std::string target = Resolved(path);
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) return FileError::NotRegular(path);
    if (::access(target.c_str(), W_OK) != 0) return FileError::System(path, errno);
  } else if (errno != ENOENT) {
    return FileError::System(path, errno);
  }
  // The new content will be made in the folder: try making a file there
  // that nobody sees.
  const std::string folder = FolderOf(target);
  const int probe = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe >= 0) {
    ::close(probe);
    return {};
  }
  if (NoUnnamedFiles(errno) && ::access(folder.c_str(), W_OK | X_OK) == 0) return {};
  return FileError::System(path, errno);
}

bool SameTarget(const std::string& a, const std::string& b) {
  if (Canonical(Resolved(a)) == Canonical(Resolved(b))) return true;
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

FileError ReplaceFile(const std::string& path, std::string_view text) {
  return Replace(path, -1, text, nullptr);
}

GrowingFile::~GrowingFile() {
  if (last_ >= 0) ::close(last_);
}

FileError GrowingFile::Append(std::string_view text) {
  int kept = -1;
  FileError error = Replace(path_, last_, text, &kept);
  if (error.failed()) return error;
  if (last_ >= 0) ::close(last_);
  last_ = kept;
  return {};
}

void AbandonFilePlacements() {
  g_placements_abandoned.store(true);
  // A placement under way ends within microseconds (a link and a rename):
  // its end is awaited a while; a named temporary still there is removed.
  const std::int64_t deadline = MonotonicNs() + 50'000'000;
  while (g_temporary_named.load() && MonotonicNs() < deadline) {
    const timespec pause{0, 100'000};
    ::nanosleep(&pause, nullptr);
  }
  if (g_temporary_named.load()) ::unlink(g_temporary_in_placement);
}

}  // namespace trace
