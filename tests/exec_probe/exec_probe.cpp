// A program for the program-start tests: writes the folder it runs in and each of its
// arguments, one a line, to the file that EXECPROBE_OUT names, and ends with the exit code
// that EXECPROBE_EXIT gives (0 without it).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* out = std::getenv("EXECPROBE_OUT");
  if (out) {
    std::FILE* f = std::fopen(out, "w");
    if (!f) return 120;
    char folder[4096];
    std::fprintf(f, "%s\n", getcwd(folder, sizeof folder) ? folder : "?");
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    // Standard input: what the program would read from it.
    int c = std::getchar();
    std::fprintf(f, "input %s\n", c == EOF ? "empty" : "some");
    std::fclose(f);
  }
  const char* code = std::getenv("EXECPROBE_EXIT");
  return code ? std::atoi(code) : 0;
}
