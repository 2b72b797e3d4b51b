// Build step: writes MOX.TXT, the code reference, from the editor's own code table, so the
// installed copy and the one zozizavi-init writes are the same text.
#include <fstream>
#include <iostream>

#include "codes/instruction_codes.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-code-reference OUTPUT\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << codeReferenceText();
  out.close();
  if (!out) {
    std::cerr << "make-code-reference: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
