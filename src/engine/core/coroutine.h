#pragma once

// The coroutine names the engine uses, from whichever header the standard library has: older
// libc++ (the WebAssembly compiler's) ships them only as the experimental version.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
// That compiler warns at every coroutine that it finds these in the experimental namespace, which
// is the only one it has.
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#else
#error "this standard library has no coroutine support"
#endif

// Whether an awaiter hands control straight to the next coroutine (symmetric transfer). On
// WebAssembly that takes tail calls, which older browsers lack; there the next coroutine is
// resumed from within the awaiter instead, one call deeper, to the same effect.
#ifndef TILETRAY_SYMMETRIC_TRANSFER
#if defined(__wasm__) && !defined(__wasm_tail_call__)
#define TILETRAY_SYMMETRIC_TRANSFER 0
#else
#define TILETRAY_SYMMETRIC_TRANSFER 1
#endif
#endif

namespace engine::coro {

// What await_suspend returns to pass control on: `return TransferTo(next);`.
#if TILETRAY_SYMMETRIC_TRANSFER
using Transfer = coroutine_handle<>;
inline Transfer TransferTo(coroutine_handle<> next) noexcept {
    return next;
}
#else
using Transfer = void;
// Nothing of the awaiter or its coroutine may be touched after this: the next one may have
// destroyed them.
inline void TransferTo(coroutine_handle<> next) noexcept {
    next.resume();
}
#endif

}  // namespace engine::coro
