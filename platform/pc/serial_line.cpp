#include "platform/pc/serial_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/pc/host_lock.h"
#include "platform/pc/pc.h"

namespace platform {

namespace {

void MakeRaw(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
}

std::string ErrnoText(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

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

std::unique_ptr<HostLine> HostLine::OpenPty(const std::string& link, std::string& error) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master < 0) {
    error = ErrnoText("pty");
    return nullptr;
  }
  char name[256];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    error = ErrnoText("pty");
    close(master);
    return nullptr;
  }
  int slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (slave < 0) {
    error = ErrnoText(name);
    close(master);
    return nullptr;
  }
  MakeRaw(slave);
  std::unique_ptr<HostLine> line(new HostLine);
  line->fd_ = master;
  line->slaveFd_ = slave;
  line->slavePath_ = name;
  if (!link.empty()) {
    struct stat st {};
    bool free = lstat(link.c_str(), &st) != 0 || S_ISLNK(st.st_mode);
    if (free) {
      unlink(link.c_str());
      if (symlink(name, link.c_str()) == 0)
        line->link_ = link;
      else
        error = "cannot make the link: " + std::string(std::strerror(errno));
    } else {
      error = "a file that is not a symbolic link lies there";
    }
  }
  return line;
}

std::unique_ptr<HostLine> HostLine::OpenDevice(const std::string& path, std::string& error) {
  // Close-on-exec: a program started from this one does not hold the line.
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  if (!isatty(fd)) {
    error = "not a serial device";
    close(fd);
    return nullptr;
  }
  // Two programs on one line would garble each other's telegrams: a device that another
  // program holds is refused.
  std::string holder;
  if (!LockExclusive(fd, holder)) {
    error = "in use by another program" + (holder.empty() ? "" : " (" + holder + ")");
    close(fd);
    return nullptr;
  }
  std::unique_ptr<HostLine> line(new HostLine);
  line->fd_ = fd;
  line->device_ = true;
  line->SetFormat(9600, 0x03);
  return line;
}

HostLine::~HostLine() {
  if (fd_ >= 0) close(fd_);
  if (slaveFd_ >= 0) close(slaveFd_);
  if (!link_.empty()) unlink(link_.c_str());
}

void HostLine::Write(uint8_t value) {
  if (fd_ < 0) return;
  ssize_t n = write(fd_, &value, 1);
  (void)n;  // a full line drops the byte
}

void HostLine::Read(std::vector<Received>& out) {
  if (fd_ < 0) return;
  uint8_t buf[256];
  for (;;) {
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      uint8_t c = buf[i];
      if (!device_) {
        out.push_back({c, 0});
        continue;
      }
      // The device marks errors: FF FF is a data byte FF, FF 00 00 a break, FF 00 x a
      // byte x with a parity or framing error.
      switch (markState_) {
        case 0:
          if (c == 0xFF)
            markState_ = 1;
          else
            out.push_back({c, 0});
          break;
        case 1:
          if (c == 0xFF) {
            out.push_back({0xFF, 0});
            markState_ = 0;
          } else {
            markState_ = 2;
          }
          break;
        default:
          if (c == 0)
            out.push_back({0, kLsrBreak});
          else
            out.push_back({c, kLsrParityError});
          markState_ = 0;
          break;
      }
    }
  }
}

void HostLine::SetFormat(long baud, uint8_t lineControl) {
  if (!device_) return;
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return;
  cfmakeraw(&t);
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | ISTRIP | IXON | IXOFF);
  t.c_iflag |= PARMRK;
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
  static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag |= sizes[lineControl & 3];
  if (lineControl & 0x04) t.c_cflag |= CSTOPB;
  if (lineControl & 0x08) {
    t.c_cflag |= PARENB;
    t.c_iflag |= INPCK;
    bool even = lineControl & 0x10;
    if (lineControl & 0x20) {
      // Stick parity: always 0 with "even" set, always 1 without.
      t.c_cflag |= CMSPAR;
      if (!even) t.c_cflag |= PARODD;
    } else if (!even) {
      t.c_cflag |= PARODD;
    }
  }
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  speed_t speed = NearestSpeed(baud);
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  tcsetattr(fd_, TCSANOW, &t);
}

void HostLine::SetBreak(bool on) {
  if (fd_ < 0 || !device_) return;  // a pty carries no break
  ioctl(fd_, on ? TIOCSBRK : TIOCCBRK);
}

}  // namespace platform
