// What the moulds, counters and users screens share: their colours and rows, the window over
// rows 1..24 with the legend row saved beneath it, the entry form they start from, and the
// mould number asked on the top row of the two per-mould screens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/kit/entry_forms.h"
#include "platform/kit/windows.h"
#include "services/variant.h"

namespace cycle::setup_parts {

inline constexpr uint8_t kWindowAttr = 0x1F, kHeaderAttr = 0x1E, kLabelAttr = 0x1E;
inline constexpr uint8_t kNumberAttr = 0x70, kLegendAttr = 0x30;
inline constexpr int kLegendRow = 25, kNumberRow = 2, kNumberColumn = 12;
// The command the forms end with when the operator leaves (Esc).
inline constexpr char kLeave = 'L';

struct ScreenText {
  services::VariantText text;
  int row, column;
};

// The texts more than one screen shows.
struct SharedTexts {
  services::VariantText mouldsHeader, readOnlyLegend, readOnly;
};
extern const SharedTexts kSharedTexts;

std::string Fit(std::string s, int width);
void DrawTexts(const ScreenText* texts, std::size_t count);
void ShowLegend(std::string_view text);

// The window of a screen over rows 1..24, and the legend row saved beneath it.
class SetupWindow {
 public:
  explicit SetupWindow(std::string_view header);
  ~SetupWindow();
  SetupWindow(const SetupWindow&) = delete;
  SetupWindow& operator=(const SetupWindow&) = delete;

 private:
  platform::kit::WindowPtr window_ = nullptr;
  platform::kit::ScreenSave* legendBeneath_ = nullptr;
};

// A form of the screens' colours that Esc leaves, read-only without the screen's right.
platform::kit::EntryForm NewForm(bool readOnly);

template <class T>
bool Differs(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) != 0;
}

// A screen of one mould at a time: the mould number on the top row, then the mould's form,
// until Esc at the number.
void PerMouldScreen(std::string_view header, const ScreenText& numberLabel,
                    void (*edit)(uint16_t mould));

}  // namespace cycle::setup_parts
