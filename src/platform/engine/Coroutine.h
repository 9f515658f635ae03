#pragma once
// <coroutine>, or its older std::experimental form where the standard library predates it (the
// browser build's libc++ 13); the compiler's coroutine support is the same.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
