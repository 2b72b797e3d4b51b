// The keeper for a test whose writes keep no versions, as the programs give one to writers
// in code that only reads or makes files of its own.
#pragma once

#include "console/files/file_history.h"

inline VersionKeeper& noVersionsKept() {
  static VersionKeeper none = keepingNoVersions();
  return none;
}
