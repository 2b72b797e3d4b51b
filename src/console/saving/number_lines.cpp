/*
 * Appends to what content already holds; an empty span adds only CR LF.
 */
#include "console/saving/number_lines.h"

void appendNumberLine(std::string& content, std::span<const std::int16_t> values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) content += ',';
    content += std::to_string(values[i]);
  }
  content += "\r\n";
}
