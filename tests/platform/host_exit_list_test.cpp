// The exit list: every way out runs its steps newest first, each once; a crash runs their
// crash forms and then dies of its signal as it would have.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "platform/host/exit_list.h"

namespace {

using platform::host::AddExitStep;
using platform::host::ExitStep;

std::string ran;

void Note(void* context) {
  ran += static_cast<const char*>(context);
}

void Write(const char* text) {
  ssize_t n = ::write(2, text, std::strlen(text));
  (void)n;
}

// The steps of the ways out that end the process write their text to standard error, the
// crash form (as a crash form may: one write of a fixed text) marked as such.
void Say(void* context) {
  Write(static_cast<const char*>(context));
}
void CrashNote(void* context) {
  Write("crash:");
  Write(static_cast<const char*>(context));
}

TEST(ExitList, StepsRunNewestFirstEachOnceAndGoWithTheirHandles) {
  ran.clear();
  ExitStep a = AddExitStep(Note, nullptr, const_cast<char*>("a"));
  ExitStep b = AddExitStep(Note, nullptr, const_cast<char*>("b"));
  ExitStep c = AddExitStep(Note, nullptr, const_cast<char*>("c"));
  { ExitStep gone = AddExitStep(Note, nullptr, const_cast<char*>("x")); }
  b.RunNow();
  EXPECT_EQ(ran, "b");
  EXPECT_FALSE(b.Listed());
  platform::host::RunExitSteps();
  EXPECT_EQ(ran, "bca");
  platform::host::RunExitSteps();
  a.RunNow();
  EXPECT_EQ(ran, "bca");  // nothing runs twice
  EXPECT_FALSE(c.Listed());
}

TEST(ExitListDeathTest, EveryWayOutRunsTheList) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto twoSteps = [] {
    // Held for the rest of the process, as a backend holds its step.
    static ExitStep* first = new ExitStep(AddExitStep(Say, CrashNote, const_cast<char*>("first;")));
    static ExitStep* second =
        new ExitStep(AddExitStep(Say, CrashNote, const_cast<char*>("second;")));
    (void)first;
    (void)second;
  };
  EXPECT_EXIT(
      {
        twoSteps();
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "^second;first;$");
  EXPECT_DEATH(
      {
        twoSteps();
        std::terminate();
      },
      "second;first;");
  // The terminate handler that stood before the list's runs after the steps.
  EXPECT_DEATH(
      {
        std::set_terminate([] {
          Write("previous;");
          std::abort();
        });
        twoSteps();
        std::terminate();
      },
      "second;first;previous;");
  EXPECT_EXIT(
      {
        twoSteps();
        std::raise(SIGABRT);
      },
      ::testing::KilledBySignal(SIGABRT), "^crash:second;crash:first;$");
}

}  // namespace
