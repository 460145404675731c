// Files that the program writes whole (the trace, the plots): nothing of a
// target changes until its new content is complete, and then it changes at
// once. The content goes into an unnamed file in the target's folder, which
// takes the target's name when it is whole, so a reader (or a kill of the
// program) finds either the old file or the whole new one, never a part.
// Only regular files are replaced: a FIFO, a device or a directory is
// refused, so that no open or write can wait on a reader.
#ifndef SPIRAL_TRACE_FILE_REPLACEMENT_H_
#define SPIRAL_TRACE_FILE_REPLACEMENT_H_

#include <string>
#include <string_view>

#include "trace/file_error.h"

namespace trace {

// Why path could not be replaced later, or no fault when it can. Looks
// only: creates, opens and truncates nothing that anyone can see.
FileError CheckTarget(const std::string& path);

// True when a and b name the same file (the same folder and name, or the
// same file under two names).
bool SameTarget(const std::string& a, const std::string& b);

// path's content replaced by text; no fault, or why not.
FileError ReplaceFile(const std::string& path, std::string_view text);

// For the handler of a signal that ends the program (async-signal-safe):
// no file is put in place any more, and the named temporary of one being put
// in place now is awaited (at most 50 ms) or removed, so that a kill leaves
// no temporary file behind.
void AbandonFilePlacements();

// A file that grows by whole parts (the trace, a search at a time): each
// Append replaces it by what it held after the last Append, then text.
class GrowingFile {
 public:
  explicit GrowingFile(std::string path) : path_(std::move(path)) {}
  ~GrowingFile();
  GrowingFile(const GrowingFile&) = delete;
  GrowingFile& operator=(const GrowingFile&) = delete;

  // No fault, or why not (the file then stays as it was).
  FileError Append(std::string_view text);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int last_ = -1;  // the content last put in place, read for the next Append
};

}  // namespace trace

#endif  // SPIRAL_TRACE_FILE_REPLACEMENT_H_
