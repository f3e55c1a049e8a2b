#pragma once

namespace pax {

// What the status-choice list needs of the application: rebuilding the Status menu and the main
// window's status pop-up from the list's order once the choices changed.
class HVstatusListClient {
public:
    virtual ~HVstatusListClient() = default;
    virtual void statusMenusSetup() = 0;
};

} // namespace pax
