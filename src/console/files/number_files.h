// Data files of numbers, in the pieces that each do one job: names found without regard to
// letter case, the hidden temporaries and their clean-up, the reader, and the writer with
// its two ways (replace by rename, rewrite in place) and its files made new. Whether a
// save replaces or rewrites is write_way.h's pure choice.
#pragma once

#include "console/files/file_name_lookup.h"
#include "console/files/number_file_reader.h"
#include "console/files/number_file_writer.h"
#include "console/files/temporary_files.h"
