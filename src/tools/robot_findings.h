// What zozizavi-check finds in a robot file, as data: one finding per thing the editor would
// never have made (a cell code that names no instruction, a hardware value outside the
// hardware screen's limits, an item the lenient reader turned into something else, a file
// that ends too early, a robot count outside 1 to 6), each at the item where it lies.
#pragma once

#include <string>
#include <vector>

#include "console/files/number_file_reader.h"
#include "console/text/error_code.h"
#include "workspace/workspace.h"

// The item in quotes, as it may be shown on any terminal: its control characters escaped
// by the programs' one rule, and the quote and the backslash escaped too, so that where
// the item ends and what its bytes were stays clear; "..." inside the quotes when the
// item was longer than the reader kept of it.
std::string quotedItem(const LenientItem& item);

// The item by its place and in quotes: value 3 "<<<<<<<".
std::string leniencyItem(const LenientItem& item);

// What the reader would do leniently with the item, in the words of both the check and the
// merge: value 3 "<<<<<<<" is not a number; a value after the end "follows the " endOf.
std::string leniencyStatement(const LenientItem& item, const std::string& endOf);

// One line of the report; item orders the lines as the file holds them.
struct Finding {
  int item;
  std::string text;
};

// What kind of file a name stands for, and so how it is read.
enum class FileKind { Robot, BareProgram, MaxFile };

// The findings of a robot record or bare program read up to item itemsRead, with report
// the reader's leniencies: each kind of leniency once, at its first item, then the cells
// with unknown codes and (for a robot) the hardware values outside their limits. An item
// the editor stops at is not judged by its value.
std::vector<Finding> programFindings(const Robot& robot, FileKind kind, int itemsRead,
                                     const std::vector<LenientItem>& report);

// The findings of a max file: its leniencies, and a robot count outside 1 to 6 (count 0)
// where one was read (value, as read).
std::vector<Finding> maxFileFindings(bool countRead, int count, double value,
                                     const std::vector<LenientItem>& report);

// What a read that stopped before the end of the record (itemsRead items read) says, added
// to findings; false, with nothing added, when the failure means the file cannot be read at
// all.
bool addStopFinding(const ErrorCode& failure, FileKind kind, int itemsRead,
                    std::vector<Finding>& findings);

// The findings in the order of the file; those at one item in the order they were found.
void sortInFileOrder(std::vector<Finding>& findings);
