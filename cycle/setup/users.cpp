/*
 * Turns typed codes into hashes, finds the user a code belongs to, and keeps the login state, the
 * rights check and the ring of log entries. LogIn searches the user table, then sets CurrentUser,
 * AccessLock and loggedIn together; LogOut and ApplyAccessLock must keep the three in step.
 * HasRight relies on the lock and CurrentUser alone, not on loggedIn. Log entries go into the
 * image in memory and raise IULogChanged; no file is written for them here.
 */
#include "cycle/setup/users.h"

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

// Needed beside CurrentUser, which is 0 both for a logged-in supervisor and when nobody is logged
// in.
struct UsersState {
  bool loggedIn = false;
};
platform::Global<UsersState> users;

const services::VariantText kUnknownCode = {"Unknown user code  Press ESC",
                                            "Codigo desconocido  Puls. ESC"};

}  // namespace

void Sha256Prefix(std::string_view bytes, uint8_t (&out)[8]) {
  uint8_t digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  std::memcpy(out, digest, 8);
  sodium_memzero(digest, sizeof digest);
}

// User 3 with code "12" hashes the bytes 03 31 32, so the same code gives another hash for another
// user.
void OldUserCodeHash(uint16_t user, std::string_view code, uint8_t (&out)[8]) {
  std::string bytes(1, static_cast<char>(user & 0xFF));
  bytes.append(code);
  Sha256Prefix(bytes, out);
  sodium_memzero(bytes.data(), bytes.size());
}

void UserCodeHash(uint16_t user, std::string_view code, uint8_t (&out)[8]) {
  static_assert(kUserCodeSaltText.size() + 1 == crypto_pwhash_SALTBYTES);
  unsigned char salt[crypto_pwhash_SALTBYTES];
  std::memcpy(salt, kUserCodeSaltText.data(), kUserCodeSaltText.size());
  // The text's 15 characters and this byte fill the 16-byte salt exactly; changing either makes
  // every stored Argon2id code unmatchable.
  salt[kUserCodeSaltText.size()] = static_cast<unsigned char>(user & 0xFF);
  // The derivation gives no fewer than 16 bytes; the record keeps 8 of them.
  unsigned char key[crypto_pwhash_BYTES_MIN];
  // It fails only when its memory cannot be had.
  if (sodium_init() < 0 ||
      crypto_pwhash(key, sizeof key, code.data(), code.size(), salt, kUserCodeOpsLimit,
                    kUserCodeMemLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
    services::FatalOutOfMemory();
  std::memcpy(out, key, 8);
  sodium_memzero(key, sizeof key);
}

bool HasCode(const services::UserRecord& record) {
  return record.CodeSet == kCodeSetOldForm || record.CodeSet == kCodeSetArgon2id;
}

// The user number enters both hashes, so it must be the record's own index in the table.
bool CodeMatches(const services::UserRecord& record, uint16_t user, std::string_view code) {
  if (!HasCode(record)) return false;
  uint8_t hash[8];
  if (record.CodeSet == kCodeSetOldForm)
    OldUserCodeHash(user, code, hash);
  else
    UserCodeHash(user, code, hash);
  const bool same = sodium_memcmp(hash, record.CodeHash, sizeof hash) == 0;
  sodium_memzero(hash, sizeof hash);
  return same;
}

void SetUserCode(services::UserRecord& record, uint16_t user, std::string_view code) {
  if (code.empty()) {
    std::memset(record.CodeHash, 0, sizeof record.CodeHash);
    record.CodeSet = kCodeSetNone;
    return;
  }
  UserCodeHash(user, code, record.CodeHash);
  record.CodeSet = kCodeSetArgon2id;
}

// The lowest matching number wins. An empty code matches nobody, as SetUserCode stores no hash for
// one.
int FindUserByCode(std::string_view code) {
  if (code.empty()) return -1;
  for (uint16_t u = 0; u <= kLastUser; ++u)
    if (CodeMatches(services::UserTable[u], u, code)) return u;
  return -1;
}

bool UserCodesExist() {
  for (uint16_t u = 0; u <= kLastUser; ++u)
    if (HasCode(services::UserTable[u])) return true;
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
  services::UserRecord& record = services::UserTable[user];
  if (record.CodeSet == kCodeSetOldForm) {
    // The new hash can only be derived here, while the typed code is at hand; the record refers
    // into UserTable, so it changes in place.
    SetUserCode(record, static_cast<uint16_t>(user), code);
    services::WriteUserFile();
  }
  services::CurrentUser = static_cast<uint16_t>(user);
  AccessLock = 0;
  users->loggedIn = true;
  AddIULogEntry(services::CurrentUser, kIULogIn);
  return true;
}

void LogOut(uint8_t kind) {
  if (!users->loggedIn) return;
  // Logged before CurrentUser is cleared, or the entry would name user 0.
  AddIULogEntry(services::CurrentUser, kind);
  users->loggedIn = false;
  services::CurrentUser = 0;
  AccessLock = 1;
}

// With codes present, a user already logged in keeps both CurrentUser and the lock state.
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
  // Must precede the user 0 test: CurrentUser is also 0 while the screens are locked, and would
  // otherwise get every right.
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
  // The image is taken on first use, so callers need no set-up step.
  if (!services::IULogImage && !services::TakeIULogImage()) services::FatalOutOfMemory();
  return *reinterpret_cast<IULogLayout*>(services::IULogImage);
}

uint16_t IULogNextSlot() {
  uint16_t next = IULog().NextSlot;
  return next < kIULogSlots ? next : 0;
}

void AddIULogEntry(uint16_t user, uint8_t kind) {
  IULogLayout& log = IULog();
  uint16_t slot = IULogNextSlot();
  IULogEntry& e = log.Slots[slot];
  e.DayNumber = platform::kit::Today();
  e.SecondsOfDay = platform::kit::CurrentTime();
  e.User = static_cast<uint8_t>(user);
  e.Kind = kind;
  // The user must be a valid table index even for a log-out; longer names are cut to the entry's
  // 12 characters.
  e.Name = services::UserTable[user].Name.view().substr(0, 12);
  // After slot 399 this gives 400 % 400 = 0, so the oldest entry is overwritten next.
  log.NextSlot = static_cast<uint16_t>((slot + 1) % kIULogSlots);
  services::IULogChanged = 1;
}

}  // namespace cycle
