#pragma once

#include "core/aHash.h"
#include "settings/startupItemsState.h"
#include "settings/widgets/winStateWindow.h"

#include <QHash>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;

namespace pax {

class notifyParams;
class prefsAppearanceTab;
class Timer;
class windowPrefsContext;

// The Preferences window: per-person notifications and start-up options on Behaviors, the
// roster's look on Appearance. Every edit goes into the pending changes, which only OK applies
// to the main settings, with one save; any other close drops them. Closing deletes it.
class WindowPrefs : public winStateWindow {
public:
    enum group { kBehaviors = 0, kAppearance = 1 };
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 428;
    static inline const QString unknownSound = QStringLiteral("<unknown sound>");
    static inline const QString notifyKeyPrefix = QStringLiteral("notifyStatusChange");

    // Built hidden with its controls filled from the settings; the context must outlive it.
    explicit WindowPrefs(windowPrefsContext& context);
    ~WindowPrefs() override;

    // The open window, or a new one kept in holder.
    static WindowPrefs* shared(QPointer<WindowPrefs>& holder, windowPrefsContext& context);
    // Shows the tab (0 Behaviors, 1 Appearance) and brings the window to the front.
    void openToGroup(qint32 group);

    // --- handlers, by control and event ---------------------------------------------------------
    void ok_but_Action();
    void cancel_but_Action();
    void factory_but_Action();
    void Timer1_Action();
    void notification_pop_Change();
    void icon_chk_Action();
    void sound_chk_Action();
    void sound_pop_Change();
    void volume_sldr_ValueChanged();
    void launch_chk_Action();
    void launchbackground_chk_Action();
    void sortDests_chk_Action();
    void systemTray_chk_Action() {}
    void minimize_chk_Action() {}

    // Copies settings (the main settings or a table of defaults) into the controls and the
    // working copies; pending changes stay.
    void setup(const hash& settings);
    // Shows the chosen person's record; one without a record gets the default one, pending.
    void setupNotification();
    // The shown person's record, just put into the pending changes.
    std::shared_ptr<notifyParams> notifyChanged();
    void setSoundEnableds();
    // Plays the chosen sound at volume; the "<unknown sound>" row goes.
    void setSound(QComboBox& popup, qint32 volume);
    // Selects the row named (letter case ignored), else a first row "<unknown sound>".
    void setupSoundPopUp(QComboBox& popup, const QString& sound);

    // --- what tests and the screenshots reach ---------------------------------------------------
    const aHash& changes() const { return m_changes; }
    // The working copy of a person's record; null when none.
    std::shared_ptr<notifyParams> notifyOf(const QString& person) const;
    QTabWidget* tabs() const { return TabPanel1; }
    prefsAppearanceTab* appearance() const { return m_appearance; }
    QPushButton* okButton() const { return ok_but; }
    QPushButton* cancelButton() const { return cancel_but; }
    QPushButton* factoryButton() const { return factory_but; }
    QComboBox* personPopup() const { return notification_pop; }
    QCheckBox* iconCheck() const { return icon_chk; }
    QCheckBox* soundCheck() const { return sound_chk; }
    QComboBox* soundPopup() const { return sound_pop; }
    QSlider* volumeSlider() const { return volume_sldr; }
    QLabel* volumeLabel(int index) const { return volumeLabels[index]; }
    QCheckBox* sortCheck() const { return sortDests_chk; }
    QCheckBox* launchCheck() const { return launch_chk; }
    QCheckBox* backgroundCheck() const { return launchbackground_chk; }
    QCheckBox* systemTrayCheck() const { return systemTray_chk; }
    QCheckBox* minimizeCheck() const { return minimize_chk; }

protected:
    // True when the stored state is lower than the window itself.
    bool sanityCheck() override;
    void closeEvent(QCloseEvent* event) override;

private:
    class captionTimer;

    void buildWindowControls();
    void buildBehaviors(QWidget& page);
    void buildNotificationControls(QWidget& page);
    void buildStartupControls(QWidget& page);
    void connectHandlers();
    // Places a control of a tab page at window coordinates.
    void placeOnTab(QWidget& control, int left, int top, int width, int height) const;
    void Event_Open();
    void fillPersonPopup();
    // Fits the check box to its caption and puts the pop-up just right of it.
    void setupCheckBoxPopupCombo(QCheckBox& check, QComboBox& popup);
    void loadNotifyRecords(const hash& settings);
    void showStartupOptions(const hash& settings);
    void factoryDefaultsAll();
    void factoryDefaultsOfTab();
    void putBehaviorsDefaults(const hash& defaults);
    QString shownPerson() const;

    windowPrefsContext& m_context;
    aHash m_changes;
    // The working copies of the records, by folded name; each is also the pending value once
    // it is in the pending changes.
    QHash<QString, std::shared_ptr<notifyParams>> m_notify;
    bool settingUpNotification = false;
    bool inSetup = false;
    std::shared_ptr<startupItemsState> m_startupState = std::make_shared<startupItemsState>();
    std::unique_ptr<captionTimer> Timer1;

    QTabWidget* TabPanel1 = nullptr;
    prefsAppearanceTab* m_appearance = nullptr;
    QPushButton* ok_but = nullptr;
    QPushButton* cancel_but = nullptr;
    QPushButton* factory_but = nullptr;
    QComboBox* notification_pop = nullptr;
    QCheckBox* icon_chk = nullptr;
    QCheckBox* sound_chk = nullptr;
    QComboBox* sound_pop = nullptr;
    QSlider* volume_sldr = nullptr;
    QLabel* volumeLabels[3] = {}; // "Volume:", "Soft", "Loud"
    QFrame* Line1 = nullptr;
    QCheckBox* systemTray_chk = nullptr;
    QCheckBox* minimize_chk = nullptr;
    QCheckBox* sortDests_chk = nullptr;
    QCheckBox* launch_chk = nullptr;
    QCheckBox* launchbackground_chk = nullptr;
};

} // namespace pax
