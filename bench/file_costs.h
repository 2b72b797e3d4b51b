// The benchmark's figures of the file side, measured in this process through the
// program's own code and its system-call seam, or on the real tools: the listings of a
// folder of 100,000 entries, the flushes of a quit of six changed robots, and the stat
// calls zozizavi-check makes per file.
#pragma once

// Prints the figures, each with its target, after the benchmark's others.
void printFileCosts();
