// The marks of a merge conflict are found only where git leaves them: a start, a middle and
// an end mark, in that order, each at the start of its line.
#include "workspace/merge_conflicts.h"

#include <gtest/gtest.h>

namespace {

TEST(MergeConflicts, OnlyTheThreeMarksInOrderAtLineStartsAreAConflict) {
  const struct {
    const char* text;
    bool conflict;
  } cases[] = {
      {"<<<<<<< HEAD\n61\r\n=======\n62\r\n>>>>>>> other\n0\r\n", true},
      {"0\r\n<<<<<<< HEAD\r\n1\r\n=======\r\n2\r\n>>>>>>> b\r\n", true},  // CR LF lines
      {"<<<<<<<\n=======\n>>>>>>>", true},                                 // no line end
      {"<<<<<<< HEAD\n61\r\n=======\n62\r\n", false},                      // no end mark
      {">>>>>>> b\n=======\n<<<<<<< a\n", false},                          // out of order
      {"1 <<<<<<< a\n1 =======\n1 >>>>>>> b\n", false},                    // not at line starts
      {"<<<<<< a\n======\n>>>>>> b\n", false},                             // six of each
      {"61\r\n17\r\n0\r\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(holdsMergeConflict(c.text), c.conflict) << c.text;
}

}  // namespace
