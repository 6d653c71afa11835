// The overlay manager. Everything is resident here, so the overlay file is never needed:
// OvrInit records the file name and succeeds, and the buffer, retry and counter figures are
// the ones the manager would report. Tests make OvrInit or OvrSetBuf fail with a chosen
// result code through the Overlay object (pc().overlay).
//
// Result codes (OvrResult): 0 ok, -1 error, -2 file not found, -3 no memory, -4 I/O error,
// -5 no EMS driver, -6 no EMS memory.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class Pc;

inline constexpr int16_t kOvrOk = 0;
inline constexpr int16_t kOvrError = -1;
inline constexpr int16_t kOvrNotFound = -2;
inline constexpr int16_t kOvrNoMemory = -3;
inline constexpr int16_t kOvrIoError = -4;
inline constexpr int32_t kOvrDefaultBufferSize = 24576;

// The manager's variables.
extern int16_t& OvrResult;
extern uint16_t& OvrTrapCount;  // calls that the manager intercepted
extern uint16_t& OvrLoadCount;  // overlays loaded from the file
extern uint8_t& OvrFileMode;    // DOS open mode of the overlay file

void OvrInit(const std::string& fileName);
// Buffer size in bytes (the default until OvrSetBuf).
int32_t OvrGetBuf();
// A new buffer size; refused (OvrResult -1) before OvrInit and below the default size.
void OvrSetBuf(int32_t size);
void OvrSetRetry(int32_t size);
int32_t OvrGetRetry();
// OvrClearBuf empties the buffer; nothing to do when all is resident.
void OvrClearBuf();

class Overlay {
 public:
  explicit Overlay(Pc& thePc);
  ~Overlay();

  // Tests: the next OvrInit or OvrSetBuf ends with this result code (0 = succeed).
  void FailInit(int16_t result) { failInit_ = result; }
  void FailSetBuf(int16_t result) { failSetBuf_ = result; }
  int16_t InitFailure() const { return failInit_; }
  int16_t SetBufFailure() const { return failSetBuf_; }
  // The name OvrInit was given ("" before it ran), and whether it succeeded.
  std::string FileName() const;
  bool Initialised() const;

 private:
  int16_t failInit_ = 0;
  int16_t failSetBuf_ = 0;
};

}  // namespace platform
