/*
 * Builds day files in memory; the sample log goes through FuzzPc::WriteFile, so it must be written
 * after the FuzzPc is constructed, whose constructor empties the folder.
 */
#include "fuzz/day_log.h"

#include <cstring>

#include "cycle/shot_log_record.h"
#include "fuzz/fuzz_pc.h"
#include "platform/kit/datetime.h"
#include "viewer/day_files.h"

namespace fuzz {

std::string TodaysDayFile() {
  return "LOG/" + std::string(viewer::DayFileNameOf(platform::kit::Today()).view());
}

void WriteSampleDayLog() {
  std::string bytes;
  // Moulds 1, 2, 1 at 08:00, 08:01 and 08:02; the shot time is off by -0.1, 0 and +0.1.
  for (int i = 0; i < 3; ++i) {
    cycle::ShotLogRecord r{};
    r.RecordDate = platform::kit::Today();
    r.RecordTime = 8 * 3600 + 60 * i;
    r.MouldNumber = uint16_t(1 + i % 2);
    r.MouldName = i % 2 ? "Door" : "Lid";
    r.Set.ShotWeight = platform::Real6(2.0);
    r.Actual.ShotWeight = platform::Real6(2.0 + 0.05 * i);
    r.Set.ShotTime = platform::Real6(1.5);
    r.Actual.ShotTime = platform::Real6(1.4 + 0.1 * i);
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  FuzzPc::WriteFile(TodaysDayFile(), bytes);
}

std::string DayFileOf(std::string_view bytes, bool wholeRecords) {
  std::string file(bytes);
  // The integer division drops a trailing partial record; less than one record gives an empty
  // file.
  if (wholeRecords)
    file.resize(file.size() / sizeof(cycle::ShotLogRecord) * sizeof(cycle::ShotLogRecord));
  return file;
}

}  // namespace fuzz
