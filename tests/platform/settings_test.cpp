// The PC's settings, checked when the PC is built: a value it can use builds it, any other
// is one SettingError naming the setting, the value and what is accepted (for a path, the
// host's reason too), never a value silently ignored, rolled over or a folder made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos/dos.h"
#include "platform/pc/calendar.h"
#include "platform/pc/pc.h"
#include "tests/support/pc_test.h"

namespace {

namespace fs = std::filesystem;

class SettingsTest : public testsupport::PcTest {
 protected:
  // The text of the SettingError of a PC built with the setting, "" when it builds.
  std::string BuildError(const std::string& name, const std::string& value) {
    platform::PcOptions o = Options();
    o.settings[name] = value;
    try {
      platform::Pc built(o);
    } catch (const platform::SettingError& e) {
      return e.what();
    }
    return "";
  }
};

struct BadCase {
  const char* name;
  const char* value;
  const char* problem;   // in the text after the value
  const char* accepted;  // in the text after "accepted: "
};

TEST_F(SettingsTest, ValuesThatCannotBeUsedAreOneErrorEach) {
  const BadCase cases[] = {
      {"START", "garbage", "no such date and time", "yyyy-mm-dd hh:mm:ss"},
      {"START", "2026-13-01 08:00:00", "no such date and time", "yyyy-mm-dd hh:mm:ss"},
      {"START", "2026-02-29 08:00:00", "no such date and time", "yyyy-mm-dd hh:mm:ss"},
      {"START", "2026-03-02 24:00:00", "no such date and time", "yyyy-mm-dd hh:mm:ss"},
      {"START", "2026-03-02", "no such date and time", "yyyy-mm-dd hh:mm:ss"},
      {"START", "1979-12-31 23:59:59", "no such date and time", "1980 to 2099"},
      {"HEAP", "lots", "not a whole number", "from 0 to 655360"},
      {"HEAP", "700000", "out of range", "from 0 to 655360"},
      {"HEAP", "-1", "out of range", "from 0 to 655360"},
      {"FILES", "300", "out of range", "from 8 to 255"},
      {"FILES", "20x", "not a whole number", "from 8 to 255"},
      {"DOS_VERSION", "six", "not a DOS version", "major.minor"},
      {"DOS_VERSION", "6.22.1", "not a DOS version", "major.minor"},
      {"DOS_VERSION", "6.256", "not a DOS version", "major.minor"},
      {"COM1", "telepathy", "not a line it knows", "sim, pty, none"},
      {"COM2", "/dev/null", "not a serial device", "a serial device that can be opened"},
      {"COM1", "/dev/ttyNOSUCHLINE", "No such file or directory", "a serial device"},
      {"COM1_LINK", "plc-line", "only a pty line", "COM1=pty"},
      {"DRIVE_E", "ramdisk", "No such file or directory", "an existing folder, or none"},
      {"DRIVE_D", "/nonexistent/deep/D", "No such file or directory", "an existing folder"},
      {"DRIVE_D", "Config.dat", "Not a directory", "an existing folder"},
      {"PRINTER", "nofolder/LPT1.PRN", "No such file or directory", "a file in an existing folder"},
      {"SCREEN_DUMP", "nofolder/screen.txt", "No such file or directory", "an existing folder"},
      {"SCREEN_ATTR_DUMP", "/nonexistent/attr.txt", "No such file or directory", "existing folder"},
      {"KEYS_END_CODE", "256", "out of range", "from 0 to 255"},
      {"KEY_IDLE_LIMIT", "soon", "not a whole number", "a whole number from 0"},
      {"GRAPH_ADAPTER", "cga", "not an adapter it knows", "vga, ega or none"},
      {"GRAPH_WINDOW", "yes", "neither 0 nor 1", "1 (a graphics window) or 0"},
      {"GRAPH_DUMP", "nofolder/graph.png", "No such file or directory", "an existing folder"},
  };
  WriteFile("Config.dat", "");
  for (const BadCase& c : cases) {
    const std::string text = BuildError(c.name, c.value);
    const std::string head = std::string("PC_") + c.name + "=\"" + c.value + "\": ";
    SCOPED_TRACE(head);
    ASSERT_EQ(text.substr(0, head.size()), head) << text;
    const std::size_t accepted = text.find("; accepted: ");
    ASSERT_NE(accepted, std::string::npos) << text;
    EXPECT_NE(text.substr(0, accepted).find(c.problem), std::string::npos) << text;
    EXPECT_NE(text.find(c.accepted, accepted), std::string::npos) << text;
  }
  // No folder of a refused setting was made on the way.
  EXPECT_FALSE(fs::exists(workDir() / "ramdisk"));
  EXPECT_FALSE(fs::exists("/nonexistent"));
  EXPECT_FALSE(fs::exists(workDir() / "nofolder"));
  // The PC of the test is still the installed one.
  EXPECT_EQ(&platform::pc(), &Pc());
}

TEST_F(SettingsTest, ValuesItCanUseBuildThePc) {
  fs::create_directory(workDir() / "ramdisk");
  fs::create_directory(workDir() / "out");
  const std::pair<const char*, const char*> cases[] = {
      {"START", "2028-02-29 23:59:59"},
      {"START", ""},
      {"HEAP", "0"},
      {"HEAP", "655360"},
      {"HEAP", "0x1000"},
      {"FILES", "8"},
      {"FILES", "255"},
      {"DOS_VERSION", "3.30"},
      {"DOS_VERSION", "4.01"},
      {"COM1", "sim"},
      {"COM1", "none"},
      {"COM2", ""},
      {"DRIVE_D", "none"},
      {"DRIVE_E", "ramdisk"},
      {"DRIVE_F", "None"},
      {"PRINTER", ""},
      {"PRINTER", "out/lp.prn"},
      {"SCREEN_DUMP", "out/s.txt"},
      {"KEYS_END_CODE", "0"},
      {"KEY_IDLE_LIMIT", "0"},
  };
  for (const auto& [name, value] : cases) EXPECT_EQ(BuildError(name, value), "") << name << value;
}

// Two programs on one serial device would garble each other's telegrams: a device that
// another holds (its lock on the opened device) is refused, naming the holder's process;
// once the holder lets go, the device can be had.
TEST_F(SettingsTest, ASerialDeviceInUseIsRefusedWithItsHolder) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string device = ptsname(master);
  {
    platform::PcOptions o = Options();
    o.settings["COM1"] = device;
    platform::Pc holder(o);
    EXPECT_EQ(BuildError("COM2", device),
              "PC_COM2=\"" + device + "\": in use by another program (process " +
                  std::to_string(getpid()) +
                  "); accepted: sim, pty, none, or the path of a serial device that can be "
                  "opened (/dev/ttyUSB0)");
  }
  EXPECT_EQ(BuildError("COM2", device), "");
  close(master);
}

// The start moment is taken as written; no field rolls over into the next.
TEST_F(SettingsTest, StartMomentIsReadExactly) {
  Restart({{"START", "2028-02-29 23:59:59"}});
  platform::DateTime t = platform::DosNow();
  EXPECT_EQ(t.year, 2028);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  for (const char* bad : {"2026-02-29 08:00:00", "2026-04-31 08:00:00", "2026-3-2 08:00:00",
                          " 2026-03-02 08:00:00", "2026-03-02 08:00:60", "2100-01-01 00:00:00"}) {
    platform::DateTime d;
    EXPECT_FALSE(platform::ParseStartMoment(bad, d)) << bad;
  }
}

TEST_F(SettingsTest, OnlyTheDefaultDriveFolderIsMadeAndOnlyThatOne) {
  fs::remove_all(workDir() / "D");
  Restart();
  EXPECT_NE(platform::dos::DiskFree(4), -1);  // D: is made when it is first used
  EXPECT_TRUE(fs::is_directory(workDir() / "D"));
}

}  // namespace
