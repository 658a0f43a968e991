/*
 * Holds the state behind guarded calls: the recorded main thread, a per-thread chain of call
 * scopes and a count of the calls inside a node. A body fails by throwing; the catch in
 * guarded_call then marks the innermost scope and has the exception printed as one line. Each
 * successful acquire needs one release with the same Access value.
 */
#include "ext/call.hpp"

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/string.hpp>

#include <atomic>
#include <exception>
#include <new>
#include <string>
#include <thread>

namespace vardeck::ext {

namespace {

std::atomic<std::thread::id> main_thread{};  // no thread until the Scene level is initialised

CallScope*& innermost_scope() {
  thread_local CallScope* scope = nullptr;
  return scope;
}

}  // namespace

void record_main_thread() { main_thread.store(std::this_thread::get_id(), std::memory_order_release); }

bool on_main_thread() { return main_thread.load(std::memory_order_acquire) == std::this_thread::get_id(); }

CallScope::CallScope() : outer_(innermost_scope()) { innermost_scope() = this; }

// Scopes must close in reverse order on the thread that opened them, or the slot would point at a
// dead scope.
CallScope::~CallScope() { innermost_scope() = outer_; }

void CallScope::fail_current() {
  if (CallScope* scope = innermost_scope()) scope->failed_ = true;
}

void fail(const std::string& reason) { throw CallFailure(reason); }

void unbuilt() { fail("this method is not available in this build of the library yet"); }

void report_failure(std::string_view method, std::string_view reason) {
  std::string text = kClassName;
  text += '.';
  text += method;
  text += ": ";
  text += reason;
  ERR_PRINT(godot::String::utf8(text.data(), static_cast<int64_t>(text.size())));
}

void report_current_exception(std::string_view method) {
  try {
    // Rethrows the exception in flight to sort it by type. The std::exception handler comes after
    // the types derived from it, or it would catch them first.
    throw;
  } catch (const CallFailure& failure) {
    report_failure(method, failure.what());
  } catch (const std::bad_alloc&) {
    report_failure(method, "out of memory");
  } catch (const std::exception& e) {
    report_failure(method, std::string("internal error: ") + e.what());
  } catch (...) {
    report_failure(method, "internal error");
  }
}

bool AccessCounter::acquire(Access access) {
  int seen = state_.load(std::memory_order_relaxed);
  if (access == Access::shared) {
    // A failed exchange means another caller changed the count in between: look again, since
    // another shared call is no reason to fail.
    while (seen >= 0) {
      // A failed exchange reloads seen: if 2 became 3 meanwhile, the next try stores 4; if it
      // became -1, the loop ends.
      if (state_.compare_exchange_weak(seen, seen + 1, std::memory_order_acquire, std::memory_order_relaxed))
        return true;
    }
    return false;
  }
  seen = 0;
  // There is no retry here, so the weak form could fail spuriously and refuse a free node.
  return state_.compare_exchange_strong(seen, -1, std::memory_order_acquire, std::memory_order_relaxed);
}

void AccessCounter::release(Access access) {
  if (access == Access::shared) {
    state_.fetch_sub(1, std::memory_order_release);
  } else {
    state_.store(0, std::memory_order_release);
  }
}

}  // namespace vardeck::ext
