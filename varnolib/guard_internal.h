// Keeps exceptions inside the library (not part of its surface).
//
// The library's procedures report failure through result words, never through exceptions. Every
// procedure of the surface runs its body through Guarded: an exception that would leave it (an
// allocation refused, above all, or an error the standard library or the platform raises) ends
// the body where it was thrown and is reported as the procedure's failure instead. The program
// end of the test backends, which travels as an exception so that a test can watch a program
// end, passes through.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "platform/headless.h"
#include "varnolib/files/result_words.h"

namespace varnolib::detail {

// Runs `body`; when it throws, runs `failure` (given true when an allocation was refused, if it
// takes an argument). An exception from `failure` itself is swallowed, the program end passed on.
template <typename Body, typename Failure>
void Guarded(Body&& body, Failure&& failure) {
  bool outOfMemory = false;
  try {
    std::forward<Body>(body)();
    return;
  } catch (const platform::headless::ProgramEnded&) {
    throw;
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  } catch (...) {
  }
  try {
    if constexpr (std::is_invocable_v<Failure, bool>) {
      std::forward<Failure>(failure)(outOfMemory);
    } else {
      std::forward<Failure>(failure)();
    }
  } catch (const platform::headless::ProgramEnded&) {
    throw;
  } catch (...) {
  }
}

// Guarded for a procedure without a result word of its own: its failure is "ABORT" in
// StatusWord.
template <typename Body>
void Guarded(Body&& body) {
  Guarded(std::forward<Body>(body), [] { StatusWord = kResultAbort; });
}

}  // namespace varnolib::detail
