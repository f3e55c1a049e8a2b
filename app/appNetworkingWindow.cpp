/*
 * Turns the Networking command into one window and lends that window the parts of the program it
 * works on. The returned command shares a context object; calling it passes the guarded window
 * pointer and the context to windowNetworking::shared. The context keeps no store, node or server
 * of its own but asks app at the time of the call, so the answers follow what app holds then.
 */
#include "app/appNetworkingWindow.h"

#include "app/app.h"
#include "controls/SystemAlerts.h"
#include "controls/beeper.h"
#include "net/TQserver.h"
#include "node/TQnode.h"
#include "settings/VKnetworking.h"
#include "ui/admin/windowNetworking.h"
#include "ui/admin/windowNetworkingContext.h"

namespace pax {

namespace {

// The Networking window's one instance and what it reaches of the program.
class appNetworkingWindow : public windowNetworkingContext {
public:
    appNetworkingWindow(app& program,
                        std::function<void(qint32, const QString&, const QString&)> alert,
                        std::shared_ptr<const screenSet> screens)
        : m_app(program), m_alert(std::move(alert)), m_screens(std::move(screens)) {}
    // The window was given this context by reference, so it goes before the members do; if it has
    // already gone, the guarded pointer is null and the delete does nothing.
    ~appNetworkingWindow() override { delete m_window.data(); }

    // Nothing before the start-up has opened the settings.
    void show() {
        // networking() dereferences the store without a test of its own and relies on this one.
        if (m_app.networking() && m_app.winStates()) {
            windowNetworking::shared(m_window, *this);
        }
    }

    VKnetworking& networking() override { return *m_app.networking(); }
    std::shared_ptr<preferences> winStates() override { return m_app.winStates(); }
    std::shared_ptr<const screenSet> screens() override { return m_screens; }
    bool noBonjour() const override { return m_app.server() && m_app.server()->noBonjour(); }
    const TQdestinationList* directory() const override {
        return m_app.node() ? m_app.node()->destinationList() : nullptr;
    }
    bool isAddressInMySubnet(const QString& address) const override {
        return m_app.node() && m_app.node()->isAddressInMySubnet(address);
    }
    void showAlert(qint32 type, const QString& message, const QString& explanation) override {
        if (m_alert) {
            m_alert(type, message, explanation);
        } else {
            SystemAlerts::SystemAlert(type, message, explanation);
        }
    }
    windowIPscanningListSeams scanListSeams() override {
        windowIPscanningListSeams seams;
        // Passed on as it is: an empty function stays empty here, without the fallback of
        // showAlert.
        seams.showAlert = m_alert;
        seams.addressEditor.showAlert = m_alert;
        // Captures the program, not this context, and reads the port when called, so a later
        // change is seen.
        seams.listenPort = [&program = m_app] {
            return program.networking()->get(QStringLiteral("listenPort")).toInteger();
        };
        seams.localAddress = [&program = m_app] {
            return program.server() ? program.server()->getLocalIPaddress() : QString();
        };
        return seams;
    }
    beeper& keyBeeper() override { return applicationBeeper(); }

private:
    app& m_app;
    std::function<void(qint32, const QString&, const QString&)> m_alert;
    std::shared_ptr<const screenSet> m_screens;
    QPointer<windowNetworking> m_window;
};

} // namespace

std::function<void()>
networkingCommand(app& program, std::function<void(qint32, const QString&, const QString&)> alert,
                  std::shared_ptr<const screenSet> screens) {
    // Shared because std::function needs a callable it can copy; the copies then reach the same
    // window.
    auto window =
        std::make_shared<appNetworkingWindow>(program, std::move(alert), std::move(screens));
    return [window] { window->show(); };
}

} // namespace pax
