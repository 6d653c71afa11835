/*
 * Keeps the user codes, the log-in state and the ring of log-in entries. SetUserCode stores a code
 * as a short hash, so LogIn finds its user by hashing the typed code anew for each user who has
 * one. The outcome is held in the loggedIn flag here together with CurrentUser and AccessLock
 * outside, and HasRight decides from the latter two. ApplyAccessLock brings all three back in line
 * with the user table.
 */
#include "cycle/users.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "cycle/interactive_units.h"
#include "platform/kit/datetime.h"
#include "platform/module_state.h"
#include "services/message_boxes.h"
#include "services/variant.h"

namespace cycle {

namespace {

struct UsersState {
  // Needed beside CurrentUser, which is 0 both when the supervisor is logged in and when nobody
  // is.
  bool loggedIn = false;
};
platform::Global<UsersState> users;

const services::VariantText kUnknownCode = {"Unknown user code  Press ESC",
                                            "Codigo desconocido  Puls. ESC"};

bool SameHash(const uint8_t (&a)[8], const uint8_t (&b)[8]) {
  return std::memcmp(a, b, 8) == 0;
}

}  // namespace

void Sha256Prefix(std::string_view bytes, uint8_t (&out)[8]) {
  uint8_t digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  std::memcpy(out, digest, 8);
  sodium_memzero(digest, sizeof digest);
}

// The user number goes into the hash, so the same code gives two users different hashes. Stored
// hashes therefore can't be compared with each other; a code has to be hashed again for each user.
void UserCodeHash(uint16_t user, std::string_view code, uint8_t (&out)[8]) {
  std::string bytes(1, static_cast<char>(user & 0xFF));
  bytes.append(code);
  Sha256Prefix(bytes, out);
  sodium_memzero(bytes.data(), bytes.size());
}

void SetUserCode(services::UserRecord& record, uint16_t user, std::string_view code) {
  if (code.empty()) {
    std::memset(record.CodeHash, 0, sizeof record.CodeHash);
    record.CodeSet = 0;
    return;
  }
  UserCodeHash(user, code, record.CodeHash);
  record.CodeSet = 1;
}

int FindUserByCode(std::string_view code) {
  if (code.empty()) return -1;
  for (uint16_t u = 0; u <= LastUser; ++u) {
    const services::UserRecord& r = services::UserTable[u];
    if (r.CodeSet != 1) continue;
    uint8_t hash[8];
    UserCodeHash(u, code, hash);
    if (SameHash(hash, r.CodeHash)) return u;
  }
  return -1;
}

bool UserCodeTaken(std::string_view code, int exceptUser) {
  return UserCodeTaken(services::UserTable, code, exceptUser);
}

// exceptUser lets a user who is being edited keep the present code without it counting as taken.
bool UserCodeTaken(const services::UserTableType& table, std::string_view code, int exceptUser) {
  for (uint16_t u = 0; u <= LastUser; ++u) {
    if (static_cast<int>(u) == exceptUser || table[u].CodeSet != 1) continue;
    uint8_t hash[8];
    UserCodeHash(u, code, hash);
    if (SameHash(hash, table[u].CodeHash)) return true;
  }
  return false;
}

bool UserCodesExist() {
  for (uint16_t u = 0; u <= LastUser; ++u)
    if (services::UserTable[u].CodeSet == 1) return true;
  return false;
}

bool UserLoggedIn() {
  return users->loggedIn;
}

bool LogIn(std::string_view code) {
  int user = FindUserByCode(code);
  if (user < 0) {
    services::ShowErrorBox(kUnknownCode());
    return false;
  }
  services::CurrentUser = static_cast<uint16_t>(user);
  AccessLock = 0;
  users->loggedIn = true;
  AddIULogEntry(services::CurrentUser, IULogIn);
  return true;
}

void LogOut(uint8_t kind) {
  if (!users->loggedIn) return;
  // The entry must come before CurrentUser is cleared, or it would be logged for user 0.
  AddIULogEntry(services::CurrentUser, kind);
  users->loggedIn = false;
  services::CurrentUser = 0;
  AccessLock = 1;
}

void ApplyAccessLock() {
  if (!UserCodesExist()) {
    users->loggedIn = false;
    services::CurrentUser = 0;
    AccessLock = 0;
  } else if (!users->loggedIn) {
    services::CurrentUser = 0;
    AccessLock = 1;
  }
}

bool HasRight(UserRight right) {
  // The lock has to be tested before the supervisor: with nobody logged in CurrentUser is 0 too,
  // and a locked screen would otherwise grant every right.
  if (AccessLock != 0) return false;
  if (services::CurrentUser == 0) return true;
  const services::UserRecord& r = services::UserTable[services::CurrentUser];
  switch (right) {
    case UserRight::Setup:
      return r.SetupRight != 0;
    case UserRight::Moulds:
      return r.MouldsRight != 0;
    case UserRight::Counters:
      return r.CountersRight != 0;
    case UserRight::Users:
      return r.UsersRight != 0;
  }
  return false;
}

IULogLayout& IULog() {
  if (!services::IULogImage && !services::TakeIULogImage()) services::FatalOutOfMemory();
  return *reinterpret_cast<IULogLayout*>(services::IULogImage);
}

uint16_t IULogNextSlot() {
  uint16_t next = IULog().NextSlot;
  // The stored value is used as an index into Slots, so it is brought into range before use.
  return next < IULogSlots ? next : 0;
}

void AddIULogEntry(uint16_t user, uint8_t kind) {
  IULogLayout& log = IULog();
  uint16_t slot = IULogNextSlot();
  IULogEntry& e = log.Slots[slot];
  e.DayNumber = platform::kit::Today();
  e.SecondsOfDay = platform::kit::CurrentTime();
  e.User = static_cast<uint8_t>(user);
  e.Kind = kind;
  e.Name = services::UserTable[user].Name.view().substr(0, 12);
  // After slot 399 comes (399 + 1) % 400 = 0, so a full ring overwrites its oldest entry.
  log.NextSlot = static_cast<uint16_t>((slot + 1) % IULogSlots);
  services::IULogChanged = 1;
}

}  // namespace cycle
