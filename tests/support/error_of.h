// The error code an action raises, for tests of failure paths.
#pragma once

#include <functional>

#include "console/text/error_code.h"

// The code of the ErrorCode the action raises, or 0 when it raises none.
inline int errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ErrorCode& failure) {
    return failure.code();
  }
  return 0;
}
