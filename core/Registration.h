#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace pax {

// What a registry gives back for one registered observer: it unregisters that observer when it
// goes or is reset, so an observer that keeps it as a member can never be called after it went.
// A registration that outlives its registry does nothing when it goes. Move-only.
class Registration {
public:
    Registration() = default;
    // undo runs at most once, and only while the registry that made liveness still exists.
    Registration(std::weak_ptr<const void> liveness, std::function<void()> undo)
        : m_liveness(std::move(liveness)), m_undo(std::move(undo)) {}
    ~Registration() { reset(); }
    Registration(Registration&& other) noexcept { *this = std::move(other); }
    Registration& operator=(Registration&& other) noexcept {
        if (this != &other) {
            reset();
            m_liveness = std::move(other.m_liveness);
            m_undo = std::exchange(other.m_undo, nullptr);
        }
        return *this;
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    // Unregisters now; nothing when already done.
    void reset() {
        if (const auto undo = std::exchange(m_undo, nullptr); undo && !m_liveness.expired()) {
            undo();
        }
    }
    bool isActive() const { return m_undo && !m_liveness.expired(); }

private:
    std::weak_ptr<const void> m_liveness;
    std::function<void()> m_undo;
};

// Held by a registry so the registrations it gives out know whether it still exists. A copy of
// the registry is another registry: it gets a liveness of its own.
class RegistryLiveness {
public:
    RegistryLiveness() = default;
    RegistryLiveness(const RegistryLiveness&) {}
    RegistryLiveness& operator=(const RegistryLiveness&) { return *this; }

    // A registration that runs undo when it goes, while this registry exists.
    Registration make(std::function<void()> undo) const {
        return Registration(m_token, std::move(undo));
    }

private:
    std::shared_ptr<const int> m_token = std::make_shared<const int>(0);
};

} // namespace pax
