#pragma once
// The one road of every script call through VardeckGame: a call from a thread other than the
// node's fails at once; otherwise the node is borrowed (shared by the read-only methods,
// exclusively by the others) for the whole call, and a call that fails (a CallFailure thrown by
// the method, or any other exception) prints one error naming the class, the method and the
// reason, gives the node back and returns the result type's empty value (a script's call then
// gets nil and the call error, see variant_call.hpp). Nothing the method did before it failed
// is undone.
#include <atomic>
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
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

inline constexpr std::string_view kOtherThread = "called from a thread other than the one that created the node";

// Counts the calls inside one node: any number of shared ones, or one exclusive one. A call
// that cannot have its access fails at once; it never waits. Calls belong on the thread that
// created the node (the engine's main thread), where this guards against the engine re-entering
// the node during a call; the count is still changed by compare-exchange, so that a caller on
// another thread can never hold an access that conflicts with one held here.
class AccessCounter {
 public:
  AccessCounter() = default;
  AccessCounter(const AccessCounter&) = delete;
  AccessCounter& operator=(const AccessCounter&) = delete;

  bool acquire(Access access);
  void release(Access access);

  // Whether the caller runs on the thread that made the counter (and its node).
  bool on_owner_thread() const { return std::this_thread::get_id() == owner_; }

  // How many calls have failed on the owner thread so far: a caller that runs a guarded body
  // learns from it whether the body failed.
  std::uint64_t failures() const { return failures_; }
  void count_failure() {
    if (on_owner_thread()) ++failures_;
  }

 private:
  std::atomic<int> state_{0};  // > 0: shared calls in progress; -1: an exclusive call
  const std::thread::id owner_ = std::this_thread::get_id();
  std::uint64_t failures_ = 0;  // touched on the owner thread only
};

// Runs one call's body under the thread, access and failure rules above.
template <class Body>
auto guarded_call(AccessCounter& counter, Access access, std::string_view method, Body&& body) -> decltype(body()) {
  using Result = decltype(body());
  if (!counter.on_owner_thread()) {
    report_failure(method, kOtherThread);
    return Result();
  }
  if (!counter.acquire(access)) {
    counter.count_failure();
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
    counter.count_failure();
    report_current_exception(method);
  }
  return Result();
}

}  // namespace vardeck::ext
