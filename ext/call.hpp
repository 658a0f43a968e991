#pragma once
// The one road of every script call through VardeckGame: a call from a thread other than the
// engine's main thread fails at once; otherwise the node is borrowed (shared by the read-only
// methods, exclusively by the others) for the whole call, and a call that fails (a CallFailure
// thrown by the method, or any other exception) prints one error naming the class, the method
// and the reason, gives the node back, marks the engine's call that runs it as failed (see
// CallScope) and returns the result type's empty value (the engine's entries then hand back no
// result, see method_table.hpp). Nothing the method did before it failed is undone.
#include <atomic>
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace vardeck::ext {

inline constexpr const char* kClassName = "VardeckGame";

// Thrown inside a method to fail the call with this reason.
class CallFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& reason);

// The failure of a method that this build does not offer yet.
[[noreturn]] void unbuilt();

// Prints "VardeckGame.<method>: <reason>" on the engine's error output.
void report_failure(std::string_view method, std::string_view reason);

// Reports the exception being handled as the method's failure; call it only inside a catch.
void report_current_exception(std::string_view method);

enum class Access { shared, exclusive };

inline constexpr std::string_view kOtherThread = "called from a thread other than the engine's main thread";

// The engine's main thread: the one that initialises the library's Scene level (the engine
// does that on its main thread). Calls belong there, wherever the node was built: a scene may
// be built on a worker thread and handed to the main thread afterwards. Until the Scene level
// has been initialised no thread is the main thread.
void record_main_thread();
bool on_main_thread();

// The outcome of one call of the engine's into the library, on the thread that makes it: an
// entry opens a scope around the member it runs, and a guarded body that fails marks the
// innermost scope of its thread. A call that the engine makes while another is in progress
// (the engine re-entering the node) opens its own scope, so each call learns of its own failure
// only, and calls on other threads never see each other's.
class CallScope {
 public:
  CallScope();
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  bool failed() const { return failed_; }
  // Marks the innermost scope of the calling thread, if there is one, as failed.
  static void fail_current();

 private:
  CallScope* outer_;
  bool failed_ = false;
};

// Counts the calls inside one node: any number of shared ones, or one exclusive one. A call
// that cannot have its access fails at once; it never waits. On the main thread this guards
// against the engine re-entering the node during a call; the count is still changed by
// compare-exchange, so that a caller on another thread can never hold an access that conflicts
// with one held here.
class AccessCounter {
 public:
  AccessCounter() = default;
  AccessCounter(const AccessCounter&) = delete;
  AccessCounter& operator=(const AccessCounter&) = delete;

  bool acquire(Access access);
  void release(Access access);

 private:
  std::atomic<int> state_{0};  // > 0: shared calls in progress; -1: an exclusive call
};

// Runs one call's body under the thread, access and failure rules above.
template <class Body>
auto guarded_call(AccessCounter& counter, Access access, std::string_view method, Body&& body) -> decltype(body()) {
  using Result = decltype(body());
  if (!on_main_thread()) {
    CallScope::fail_current();
    report_failure(method, kOtherThread);
    return Result();
  }
  if (!counter.acquire(access)) {
    CallScope::fail_current();
    report_failure(method, "the node is busy with another call");
    return Result();
  }
  struct Release {
    AccessCounter& counter;
    Access access;
    ~Release() { counter.release(access); }
  } release{counter, access};
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    CallScope::fail_current();
    report_current_exception(method);
  }
  return Result();
}

}  // namespace vardeck::ext
