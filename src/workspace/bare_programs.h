// The bare program file (.MOX): a robot's 144 codes alone, without hardware, one line of 16
// comma-separated codes per grid row.
#pragma once

#include <string>
#include <string_view>

#include "workspace/workspace.h"

class NumberFileReader;
class NumberFileWriter;
struct VersionKeeper;

// Whether a file of that name is read as a bare program: a name that ends in ".MOX" in any
// letter case.
bool isBareProgramFileName(std::string_view name);

// The item of a bare program (from 1) that holds cell (x, y): row by row.
constexpr int bareProgramItemOfCell(int x, int y) { return (y - 1) * ProgramColumns + x; }

// Reads the 144 codes into program, row after row, following the items rather than the
// lines, so a file of one code per line reads the same. Nothing after the 144th is read.
// Errors of the reader pass through; a reader of the checker carries its leniency report.
void readBareProgram(NumberFileReader& reader, RobotProgram& program);
// Writes the nine rows.
void writeBareProgram(NumberFileWriter& writer, const RobotProgram& program);
// The bytes writeBareProgram writes.
std::string bareProgramText(const RobotProgram& program);

// The program of the reader's file, which is closed once all 144 codes are in.
RobotProgram readBareProgramFile(NumberFileReader reader);
// The program of the file of that name.
RobotProgram readBareProgramFile(const std::string& fileName);
// Replaces (or makes) the file of that name with the program, whole or not at all, and
// makes it last on disk before it returns; its bytes before are kept as versions asks.
void writeBareProgramFile(const std::string& fileName, const RobotProgram& program,
                          VersionKeeper& versions);
