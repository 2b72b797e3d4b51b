// Whether a file named on a command line may have a save cut short waiting for it, found
// out without looking at the file itself: a tool that reads many files then completes the
// saves of those that may, and reads the others at once.
#pragma once

#include <string>

// False only when the name is no symbolic link and neither the folder it lies in nor the
// user's state folder for journals holds any journal at all; true otherwise. Each folder is
// listed once per run, whatever the current folder of each call.
bool mayHaveInterruptedRewrite(const std::string& name);
