#pragma once
// The one road of every script call through VardeckGame: the node is borrowed (shared by the
// read-only methods, exclusively by the others) for the whole call, and a call that fails
// (a CallFailure thrown by the method, or any other exception) prints one error naming the
// class, the method and the reason, gives the node back and returns the result type's empty
// value. Nothing the method did before it failed is undone.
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

enum class Access { shared, exclusive };

// Counts the calls inside one node: any number of shared ones, or one exclusive one. A call
// that cannot have its access fails at once; it never waits. The library takes no locks: every
// call comes on the engine's main thread, so this only guards against the engine re-entering
// the node during a call.
class AccessCounter {
 public:
  bool acquire(Access access);
  void release(Access access);

 private:
  int state_ = 0;  // > 0: shared calls in progress; -1: an exclusive call
};

// Runs one call's body under the access and the failure rules above.
template <class Body>
auto guarded_call(AccessCounter& counter, Access access, std::string_view method, Body&& body) -> decltype(body()) {
  using Result = decltype(body());
  if (!counter.acquire(access)) {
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
  } catch (const CallFailure& failure) {
    report_failure(method, failure.what());
  } catch (const std::bad_alloc&) {
    report_failure(method, "out of memory");
  } catch (const std::exception& e) {
    report_failure(method, std::string("internal error: ") + e.what());
  } catch (...) {
    report_failure(method, "internal error");
  }
  return Result();
}

}  // namespace vardeck::ext
