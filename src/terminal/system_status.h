// The outcome of a system call at the platform boundary, as a value: success,
// or the errno of the failure, which the program's messages put into words.
// Made without a system call or an allocation, so a signal handler may get
// one too.
#ifndef SPIRAL_TERMINAL_SYSTEM_STATUS_H_
#define SPIRAL_TERMINAL_SYSTEM_STATUS_H_

namespace terminal {

class SystemStatus {
 public:
  SystemStatus() = default;  // success
  static SystemStatus Failed(int error_number) { return SystemStatus(error_number); }

  bool ok() const { return error_number_ == 0; }
  explicit operator bool() const { return ok(); }
  // The errno of the failure; 0 on success.
  int error_number() const { return error_number_; }

 private:
  explicit SystemStatus(int error_number) : error_number_(error_number) {}
  int error_number_ = 0;
};

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_SYSTEM_STATUS_H_
