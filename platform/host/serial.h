// The host's serial lines: pseudo-terminal pairs and serial devices through termios, raw,
// never waiting on a read or a write.
#pragma once

#include <string>

namespace platform::host {

// The master of a new pseudo-terminal pair and the path of its slave; -1 with errno.
int OpenPtyMaster(std::string& slavePath);
// No line editing, no echo, nothing the line discipline acts upon; a read returns at once.
void MakeRaw(int fd);

enum class LineParity { None, Odd, Even, Mark, Space };
// A serial device's rate (the nearest the host has) and character format. A byte received
// with a parity or framing error comes as FF 00 x, a break as FF 00 00, a data byte FF as
// FF FF.
void SetLineFormat(int fd, long baud, int dataBits, bool twoStopBits, LineParity parity);
void SetBreak(int fd, bool on);

}  // namespace platform::host
