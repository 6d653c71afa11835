// The help files the programs read at start ("ZOVOVOV.IRI", "TAVRISSP.HLP"), as the build made
// them from their sources; the sample working directory and the tests lay them down.
#pragma once

#include <string>
#include <string_view>

namespace apps {

struct ShippedFile {
  std::string_view name;
  std::string_view bytes;
};
extern const ShippedFile kHelpFiles[];
extern const int kHelpFileCount;

// Writes both help files into the working directory (an existing one is overwritten): 0,
// or the I/O error of the first that could not be written, with its name.
int WriteHelpFiles(std::string* failedFile = nullptr);

}  // namespace apps
