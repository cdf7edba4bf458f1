#pragma once
// The coroutine machinery the sequences are built on. Every standard library the game builds with has it in
// <coroutine>, except the libc++ of the web build's toolchain, which still keeps it in <experimental/coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
// That compiler then warns at every co_await that it will drop the experimental names; they are the only ones
// this library has, so the warning says nothing about our code.
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
}  // namespace engine::coro
#endif
