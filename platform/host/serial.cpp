/*
 * Opens pseudo-terminal masters and sets a line's mode through termios: the mode setters read the
 * present settings, alter them and write them back at once. SetLineFormat does its own raw setup,
 * so it needs no MakeRaw before it.
 */
#include "platform/host/serial.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::host {

namespace {

// The strict comparison over an ascending table gives a tie to the slower rate: 28800 lies 9600
// from both 19200 and 38400 and yields B19200.
speed_t NearestSpeed(long baud) {
  static const struct {
    long baud;
    speed_t speed;
  } speeds[] = {{50, B50},       {75, B75},        {110, B110},   {134, B134},     {150, B150},
                {200, B200},     {300, B300},      {600, B600},   {1200, B1200},   {1800, B1800},
                {2400, B2400},   {4800, B4800},    {9600, B9600}, {19200, B19200}, {38400, B38400},
                {57600, B57600}, {115200, B115200}};
  speed_t best = B9600;
  long bestDiff = -1;
  for (auto& s : speeds) {
    long diff = std::labs(s.baud - baud);
    if (bestDiff < 0 || diff < bestDiff) {
      bestDiff = diff;
      best = s.speed;
    }
  }
  return best;
}

}  // namespace

int OpenPtyMaster(std::string& slavePath) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master < 0) return -1;
  char name[256];
  // slavePath is written only after all three calls succeed; otherwise the master is closed here.
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    close(master);
    return -1;
  }
  slavePath = name;
  return master;
}

void MakeRaw(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  // With both at 0 a read returns 0 bytes at once when nothing has arrived.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
}

void SetLineFormat(int fd, long baud, int dataBits, bool twoStopBits, LineParity parity) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | ISTRIP | IXON | IXOFF);
  // cfmakeraw clears PARMRK, so it has to be set after that call.
  t.c_iflag |= PARMRK;
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
  static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  // 7 data bits give index 2, CS7; the mask keeps any other number inside the table.
  t.c_cflag |= sizes[(dataBits - 5) & 3];
  if (twoStopBits) t.c_cflag |= CSTOPB;
  if (parity != LineParity::None) {
    t.c_cflag |= PARENB;
    t.c_iflag |= INPCK;
    // Stick parity: Space always 0, Mark always 1.
    if (parity == LineParity::Mark || parity == LineParity::Space) t.c_cflag |= CMSPAR;
    if (parity == LineParity::Odd || parity == LineParity::Mark) t.c_cflag |= PARODD;
  }
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  speed_t speed = NearestSpeed(baud);
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  tcsetattr(fd, TCSANOW, &t);
}

void SetBreak(int fd, bool on) {
  // A break that was switched on lasts until it is switched off.
  ioctl(fd, on ? TIOCSBRK : TIOCCBRK);
}

}  // namespace platform::host
