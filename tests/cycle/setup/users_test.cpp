// The users: the hash of their codes on the standard SHA-256 vectors and one stored code
// written out by hand, log-in and log-out with their IU log entries as bytes, the rights a
// screen gets, and the load hook's filter history and lock.
#include "cycle/setup/users.h"

#include <gtest/gtest.h>

#include <string>

#include "cycle/interactive_units.h"
#include "cycle/load_units.h"
#include "platform/dos/dos.h"
#include "platform/pc/key_buffer.h"
#include "services/data_files.h"
#include "tests/support/pc_test.h"

namespace {

using namespace cycle;

std::string Hex(const uint8_t (&b)[8]) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) s += {digits[x >> 4], digits[x & 15]};
  return s;
}

class UsersTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    ASSERT_TRUE(services::TakeIULogImage());
    *services::IULogImage = services::IULogImageType{};
  }
  // User 3 "Hansen" with code "4711" and the moulds right; user 5 "Berg" with no right.
  void TwoUsersWithCodes() {
    services::UserTable[3].Name = "Hansen";
    SetUserCode(services::UserTable[3], 3, "4711");
    services::UserTable[3].MouldsRight = 1;
    services::UserTable[5].Name = "Berg";
    SetUserCode(services::UserTable[5], 5, "0815");
  }
  bool KeysLeft() { return !Pc().keyboard->Waiting().empty(); }
};

TEST(UserCodeHash, StandardVectorsAndTheStoredForms) {
  struct Case {
    std::string bytes;
    const char* prefix;
  };
  for (const Case& c :
       {Case{"", "e3b0c44298fc1c14"}, Case{"abc", "ba7816bf8f01cfea"},
        Case{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "248d6a61d20638b8"}}) {
    uint8_t out[8];
    Sha256Prefix(c.bytes, out);
    EXPECT_EQ(Hex(out), c.prefix) << c.bytes;
  }
  // The old form of user 3's code "4711": SHA-256 of the bytes 03h '4' '7' '1' '1'.
  uint8_t old[8];
  OldUserCodeHash(3, "4711", old);
  EXPECT_EQ(Hex(old), "5a149d230b62f6f5");
  // The stored form: Argon2id, 3 passes over 32 MiB, salt "Bruger.dat code" and 03h, as the
  // reference implementation gives it (argon2 -id -t 3 -m 15 -p 1 -l 16).
  services::UserRecord r{};
  SetUserCode(r, 3, "4711");
  EXPECT_EQ(Hex(r.CodeHash), "c92a36f16e34256e");
  EXPECT_EQ(r.CodeSet, kCodeSetArgon2id);
  EXPECT_TRUE(CodeMatches(r, 3, "4711"));
  EXPECT_FALSE(CodeMatches(r, 3, "4712"));
  // The same code of another user is stored otherwise.
  EXPECT_FALSE(CodeMatches(r, 4, "4711"));
  SetUserCode(r, 3, "");
  EXPECT_EQ(r.CodeSet, kCodeSetNone);
  EXPECT_EQ(Hex(r.CodeHash), "0000000000000000");
}

// "Bruger.dat" with user 3's code in the old form: the log-in takes it once and writes the
// file anew, still 550 bytes, with the stored form; the old bytes then open nothing.
TEST_F(UsersTest, ACodeOfTheOldFormIsTakenOnceAndStoredAnew) {
  services::UserTable[3].Name = "Hansen";
  OldUserCodeHash(3, "4711", services::UserTable[3].CodeHash);
  services::UserTable[3].CodeSet = kCodeSetOldForm;
  services::WriteUserFile();
  std::string file = ReadFile("BRUGER.DAT");
  ASSERT_EQ(file.size(), 550u);
  const uint8_t key = services::UserFileKey();
  auto clear = [key](const std::string& f, int at) { return uint8_t(uint8_t(f[at]) - key); };
  EXPECT_EQ(clear(file, 150 + 8), kCodeSetOldForm);
  LoadHook();
  ASSERT_TRUE(LogIn("4711"));
  EXPECT_EQ(services::CurrentUser, 3);
  file = ReadFile("BRUGER.DAT");
  ASSERT_EQ(file.size(), 550u);
  uint8_t hash[8];
  for (int i = 0; i < 8; ++i) hash[i] = clear(file, 150 + i);
  EXPECT_EQ(Hex(hash), "c92a36f16e34256e");
  EXPECT_EQ(clear(file, 150 + 8), kCodeSetArgon2id);
  EXPECT_EQ(services::UserTable[3].Name, "Hansen");
  // The old form's bytes under the new mark are no code of Hansen's.
  OldUserCodeHash(3, "4711", services::UserTable[3].CodeHash);
  services::UserTable[3].CodeSet = kCodeSetArgon2id;
  LogOut(kIULogOut);
  Pc().keyboard->Push(0x011B);
  EXPECT_FALSE(LogIn("4711"));
}

TEST_F(UsersTest, LogInAndOutFillTheIULogSlots) {
  TwoUsersWithCodes();
  LoadHook();
  EXPECT_EQ(AccessLock, 1);
  ASSERT_TRUE(platform::dos::SetDate(2026, 12, 19));
  ASSERT_TRUE(platform::dos::SetTime(10, 20, 30, 0));
  ASSERT_TRUE(LogIn("4711"));
  EXPECT_EQ(services::CurrentUser, 3);
  EXPECT_EQ(AccessLock, 0);
  EXPECT_EQ(services::IULogChanged, 1);
  const auto* bytes = services::IULogImage->Bytes;
  // Next slot 1; slot 0: day 46373 (B525h), 37230 s (916Eh), user 3, kind 1, "Hansen".
  const std::string slot0 = std::string("\x01\x00", 2) +
                            std::string("\x25\xB5\x6E\x91\x00\x00", 6) + "\x03\x01\x06Hansen" +
                            std::string(6, '\0');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 2 + 21), slot0);

  services::IULogChanged = 0;
  LogOut(kIULogOut);
  EXPECT_EQ(services::CurrentUser, 0);
  EXPECT_EQ(AccessLock, 1);
  EXPECT_EQ(services::IULogChanged, 1);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[2 + 21 + 6], 3);
  EXPECT_EQ(bytes[2 + 21 + 7], kIULogOut);
  // Nobody logged in: neither a log-out nor the idle time adds an entry.
  LogOut(kIULogOut);
  IdleTimeElapsed(1);
  EXPECT_EQ(bytes[0], 2);
}

TEST_F(UsersTest, AnUnknownCodeIsRefusedWithTheErrorBox) {
  TwoUsersWithCodes();
  LoadHook();
  for (const char* code : {"", "4712", "47110"}) {
    Pc().keyboard->Push(0x011B);
    EXPECT_FALSE(LogIn(code)) << code;
    EXPECT_FALSE(KeysLeft()) << "the box waits for Esc";
    EXPECT_EQ(AccessLock, 1);
    EXPECT_EQ(services::CurrentUser, 0);
  }
  EXPECT_EQ(services::IULogChanged, 0);
}

TEST_F(UsersTest, TheIULogRingWrapsAndAStoredSlotAbove399CountsAs0) {
  IULog().NextSlot = 399;
  AddIULogEntry(0, kIULogIn);
  EXPECT_EQ(IULog().NextSlot, 0);
  EXPECT_EQ(IULog().Slots[399].Kind, kIULogIn);
  IULog().NextSlot = 400;
  EXPECT_EQ(IULogNextSlot(), 0);
  AddIULogEntry(0, kIULogOutIdle);
  EXPECT_EQ(IULog().Slots[0].Kind, kIULogOutIdle);
  EXPECT_EQ(IULog().NextSlot, 1);
}

// Codes or none x logged out / logged in with or without the right.
TEST_F(UsersTest, RightsFollowTheCodesAndTheUserLoggedIn) {
  LoadHook();
  EXPECT_EQ(AccessLock, 0);
  for (UserRight r : {UserRight::Setup, UserRight::Moulds, UserRight::Counters, UserRight::Users})
    EXPECT_TRUE(HasRight(r)) << "no codes: everything open";
  TwoUsersWithCodes();
  LoadHook();
  EXPECT_FALSE(HasRight(UserRight::Moulds)) << "codes, logged out";
  ASSERT_TRUE(LogIn("4711"));
  EXPECT_TRUE(HasRight(UserRight::Moulds));
  EXPECT_FALSE(HasRight(UserRight::Setup));
  LoadHook();
  EXPECT_TRUE(HasRight(UserRight::Moulds)) << "a reload keeps the user logged in";
  LogOut(kIULogOut);
  ASSERT_TRUE(LogIn("0815"));
  EXPECT_FALSE(HasRight(UserRight::Moulds));
  // The supervisor with a code has every right once logged in.
  services::UserTable[0].Name = "Supervisor";
  SetUserCode(services::UserTable[0], 0, "1");
  ASSERT_TRUE(LogIn("1"));
  EXPECT_EQ(services::CurrentUser, 0);
  EXPECT_TRUE(HasRight(UserRight::Users));
}

// User 10, the last of the table, alone with a code: the screens are locked until he logs in.
TEST_F(UsersTest, TheLastUserOfTheTableLocksAndLogsInAsAnyOther) {
  services::UserTable[kLastUser].Name = "Nielsen";
  SetUserCode(services::UserTable[kLastUser], kLastUser, "99");
  LoadHook();
  EXPECT_EQ(AccessLock, 1);
  ASSERT_TRUE(LogIn("99"));
  EXPECT_EQ(services::CurrentUser, kLastUser);
  EXPECT_EQ(AccessLock, 0);
}

TEST_F(UsersTest, LoadHookReadsTheFilterHistory) {
  std::string file;
  for (const char* name : {"Hansen", "Berg", "Olsen"}) {
    std::string rec(27, '\0');
    rec[0] = static_cast<char>(std::string(name).size());
    rec.replace(1, std::string(name).size(), name);
    rec[25] = 0x25;
    rec[26] = static_cast<char>(0xB5);
    file += rec;
  }
  WriteFile("FILTER.DAT", file);
  LoadHook();
  EXPECT_EQ(services::FilterHistory[1].UserName, "Hansen");
  EXPECT_EQ(services::FilterHistory[3].UserName, "Olsen");
  EXPECT_EQ(testsupport::Copy(services::FilterHistory[3].Day), 46373);
  // Short or missing: three empty records and no message to wait for.
  for (bool missing : {false, true}) {
    if (missing)
      std::remove((workDir() / "FILTER.DAT").c_str());
    else
      WriteFile("FILTER.DAT", file.substr(0, 80));
    LoadHook();
    EXPECT_EQ(services::FilterHistory[1].UserName.length, 0);
    EXPECT_EQ(testsupport::Copy(services::FilterHistory[3].Day), 0);
    EXPECT_FALSE(KeysLeft());
  }
}

}  // namespace
