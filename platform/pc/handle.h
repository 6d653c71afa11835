// The handle of a registration with an owner of the PC (a clock listener, a port range, a
// memory window): its destructor takes the registration back. It may outlive its owner;
// then it has nothing left to take back.
//
//   platform::SyncListener listener = pc.clock.AddSyncListener([this] { Update(); });
//   platform::BusRegistration ports = pc.bus.RegisterPorts(0x300, 0x317, &device);
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace platform {

// Owner has a Remove(uint64_t id) that the handle may call, and hands out handles over a
// std::shared_ptr<Owner*> that only it holds (so the handle sees when it is gone).
template <class Owner>
class Handle {
 public:
  Handle() = default;
  Handle(std::weak_ptr<Owner*> owner, uint64_t id) : owner_(std::move(owner)), id_(id) {}
  Handle(Handle&& other) noexcept : owner_(std::move(other.owner_)), id_(other.id_) {
    other.owner_.reset();
  }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Release();
      owner_ = std::move(other.owner_);
      id_ = other.id_;
      other.owner_.reset();
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Release(); }

  // Takes the registration back now (the destructor then has nothing left to do).
  void Release() {
    if (auto owner = owner_.lock()) (*owner)->Remove(id_);
    owner_.reset();
  }
  bool Active() const { return !owner_.expired(); }

 private:
  std::weak_ptr<Owner*> owner_;
  uint64_t id_ = 0;
};

}  // namespace platform
