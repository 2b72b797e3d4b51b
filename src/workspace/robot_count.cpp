/*
 * Converts between the max file's number and a robot count; both ways of reading judge the value
 * through robotCountFromValue.
 */
#include "workspace/robot_count.h"

#include <cmath>
#include <cstdint>

#include "console/files/number_file_reader.h"
#include "console/saving/number_file_writer.h"
#include "workspace/file_names.h"
#include "workspace/robot_records.h"

int robotCountFromValue(float value) {
  const float whole = std::floor(value);
  // The negated test also refuses NaN, and it stands before the cast because an out-of-range float
  // has no defined int value. 3.7 gives 3; 0.5 floors to 0 and is refused.
  if (!(whole >= 1.0f && whole <= static_cast<float>(RobotCapacity))) return 0;
  return static_cast<int>(whole);
}

RobotCount readRobotCount(NumberFileReader& reader) {
  const float value = reader.readSingle();
  return RobotCount{value, robotCountFromValue(value)};
}

float readRobotCountValue() {
  NumberFileReader reader = NumberFileReader::open(MaxFileName);
  const float value = readRobotCount(reader).value;
  reader.close();
  return value;
}

RobotCount readRobotCount() {
  const float value = readRobotCountValue();
  return RobotCount{value, robotCountFromValue(value)};
}

void writeRobotCount(NumberFileWriter& writer, int count) {
  writer.writeLine({static_cast<std::int16_t>(count)});
}
