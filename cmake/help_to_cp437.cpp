// Build step: turns the UTF-8 sources of the help files into the code page 437 files the
// programs read (lines ending CR LF, as DOS text files do), writes them beside the programs,
// and writes a source that holds their bytes, so the sample working directory and the tests
// can lay them down. A character code page 437 lacks stops the build.
//
//   help_to_cp437 <program folder> <generated source> <source> <DOS name> [<source> <DOS name>]...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/pascal/cp437.h"

namespace {

bool Convert(const std::string& utf8, const std::string& source, std::string& out) {
  int line = 1;
  for (std::size_t i = 0; i < utf8.size();) {
    if (utf8[i] == '\r') {
      ++i;
      continue;
    }
    if (utf8[i] == '\n') {
      out += "\r\n";
      ++line;
      ++i;
      continue;
    }
    char32_t cp = platform::detail::DecodeUtf8(utf8.data(), utf8.size(), i);
    uint8_t b = platform::detail::EncodeCp(cp, false);
    if ((b == '?' && cp != U'?') || cp < 0x20) {
      std::cerr << source << ":" << line << ": character U+" << std::hex << uint32_t(cp)
                << " has no code page 437 byte\n";
      return false;
    }
    out += char(b);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 3) % 2 != 0) {
    std::cerr << "usage: help_to_cp437 <program folder> <generated source> (<source> <name>)...\n";
    return 2;
  }
  std::string folder = argv[1];
  std::ostringstream code;
  code << "// Generated from the help sources; do not edit.\n"
          "#include \"apps/help_files.h\"\n\nnamespace apps {\n\nconst ShippedFile kHelpFiles[] = "
          "{\n";
  int count = 0;
  for (int a = 3; a + 1 < argc; a += 2) {
    std::ifstream in(argv[a], std::ios::binary);
    if (!in) {
      std::cerr << argv[a] << ": cannot be read\n";
      return 1;
    }
    std::stringstream utf8;
    utf8 << in.rdbuf();
    std::string bytes;
    if (!Convert(utf8.str(), argv[a], bytes)) return 1;
    std::ofstream(folder + "/" + argv[a + 1], std::ios::binary) << bytes;
    code << "    {\"" << argv[a + 1] << "\", std::string_view(\"";
    for (unsigned char c : bytes) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      code << hex;
    }
    code << "\", " << bytes.size() << ")},\n";
    ++count;
  }
  code << "};\nconst int kHelpFileCount = " << count << ";\n\n}  // namespace apps\n";
  std::ofstream(argv[2], std::ios::binary) << code.str();
  return 0;
}
