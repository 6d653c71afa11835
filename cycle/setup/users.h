// The users of the setup screens: their codes, log-in and log-out, the rights a screen asks
// for, and the log-in history (the IU log) kept in the IULogImage. Users are 0..10; user 0,
// the supervisor, has every right. While no user has a code nobody logs in: CurrentUser
// stays 0 and AccessLock 0. Once codes exist, the screens are locked (AccessLock 1) until a
// known code is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/pascal/pstring.h"
#include "services/data_files.h"

namespace cycle {

#pragma pack(push, 1)

// One log-in or log-out.
struct IULogEntry {
  uint16_t DayNumber;
  int32_t SecondsOfDay;
  uint8_t User;
  uint8_t Kind;  // kIULogIn, kIULogOut or kIULogOutIdle
  platform::PString<12> Name;
};

// The IULogImage as the log-in history sees it: a ring of 400 entries.
struct IULogLayout {
  uint16_t NextSlot;  // 0..399; a larger value in the file is taken as 0
  IULogEntry Slots[400];
};

#pragma pack(pop)

static_assert(offsetof(IULogEntry, DayNumber) == 0);
static_assert(offsetof(IULogEntry, SecondsOfDay) == 2);
static_assert(offsetof(IULogEntry, User) == 6);
static_assert(offsetof(IULogEntry, Kind) == 7);
static_assert(offsetof(IULogEntry, Name) == 8);
static_assert(sizeof(IULogEntry) == 21);
static_assert(offsetof(IULogLayout, Slots) == 2);
static_assert(sizeof(IULogLayout) == sizeof(services::IULogImageType));

inline constexpr uint8_t kIULogOut = 0;
inline constexpr uint8_t kIULogIn = 1;
inline constexpr uint8_t kIULogOutIdle = 2;
inline constexpr uint16_t kIULogSlots = 400;
inline constexpr uint16_t kLastUser = 10;
inline constexpr std::size_t kMaxCodeLength = 8;

// The right a setup screen asks for.
enum class UserRight : uint8_t { Setup, Moulds, Counters, Users };

// How a UserRecord holds its code (its CodeSet byte): none; the old form, the first 8 bytes
// of SHA-256 over the user number and the code, which a log-in takes once and then stores
// anew; the stored form, 8 bytes of Argon2id over the code.
inline constexpr uint8_t kCodeSetNone = 0;
inline constexpr uint8_t kCodeSetOldForm = 1;
inline constexpr uint8_t kCodeSetArgon2id = 2;

// The cost of one code derivation. A log-in tries the code against every user that has
// one, 11 at most, and must answer within a second; one guess at a copied file costs the
// same per user.
inline constexpr unsigned long long kUserCodeOpsLimit = 3;
inline constexpr std::size_t kUserCodeMemLimit = std::size_t(32) << 20;
// The salt of a user's code: this text of the system, then the user number. The record has
// no room for a salt of its own, and a salt kept in another file would lock every user out
// when "Bruger.dat" is copied without it.
inline constexpr std::string_view kUserCodeSaltText = "Bruger.dat code";

// The first 8 bytes of the SHA-256 hash of the bytes.
void Sha256Prefix(std::string_view bytes, uint8_t (&out)[8]);
// The old form of a user's code: Sha256Prefix of the user number (one byte) followed by the
// code's characters.
void OldUserCodeHash(uint16_t user, std::string_view code, uint8_t (&out)[8]);
// The stored form of a user's code: the first 8 bytes of Argon2id (libsodium's crypto_pwhash
// with the limits above) over the code's characters, salted with kUserCodeSaltText and the
// user number.
void UserCodeHash(uint16_t user, std::string_view code, uint8_t (&out)[8]);
// True when the record holds a code (in either form).
bool HasCode(const services::UserRecord& record);
// True when the record holds this code for the user.
bool CodeMatches(const services::UserRecord& record, uint16_t user, std::string_view code);
// Gives the user the code in the stored form (CodeSet 2); an empty code takes it away.
void SetUserCode(services::UserRecord& record, uint16_t user, std::string_view code);
// The user whose code it is, or -1.
int FindUserByCode(std::string_view code);
// True when any user has a code.
bool UserCodesExist();
// True while a user is logged in by a code.
bool UserLoggedIn();

// A known code logs its user in (CurrentUser, AccessLock 0, an IU log entry) and answers
// true; a code of the old form is then stored anew and "Bruger.dat" written. An unknown code
// shows the error box and answers false.
bool LogIn(std::string_view code);
// Logs the user out (CurrentUser 0, AccessLock 1) with an IU log entry of the kind, when
// somebody is logged in.
void LogOut(uint8_t kind);
// The lock of the screens after every load: set when codes exist and nobody is logged in;
// with no codes CurrentUser and AccessLock are 0.
void ApplyAccessLock();
// True when the current user may change the screens of the right.
bool HasRight(UserRight right);

// Fills the next IU log slot with the user, the kind and the time, and sets IULogChanged.
void AddIULogEntry(uint16_t user, uint8_t kind);
// The IU log as its entries: the image's bytes, no copy.
IULogLayout& IULog();
// The slot the next entry goes to (a stored value above 399 counts as 0).
uint16_t IULogNextSlot();

}  // namespace cycle
