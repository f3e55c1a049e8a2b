#pragma once

#include "core/Timer.h"

#include <QWidget>

#include <memory>

class QImage;
class QLabel;

namespace pax {

class keyboardState;

// The About window: the backdrop with the logo and the version. When Alt is held as it opens, a
// credits line scrolls through the strip along the bottom and the logo bounces under gravity.
// A mouse-down closes it; closed, it deletes itself.
class windowAbout : public QWidget {
public:
    static constexpr int kWidth = 394;
    static constexpr int kHeight = 214;
    static constexpr int kTickMs = 20;

    // keys is read once, here. Pictures may be null. timers empty: the event loop's.
    windowAbout(const keyboardState& keys, std::shared_ptr<const QImage> backdrop,
                std::shared_ptr<const QImage> logoPicture, const timerDriverFactory& timers,
                QWidget* parent = nullptr);
    ~windowAbout() override;

    // The label under the logo: "v" and the version text.
    void setVersion(const QString& shortVersion);

    // One step of the animation: the credits one pixel left, the logo one move.
    void Timer1_Action();

    bool animating() const;
    QLabel& version() const { return *m_version; }
    QWidget& logo() const;
    int creditsLeft() const { return m_x; }
    int creditsWidth() const { return m_theStringLength; }
    double horizontalSpeed() const { return m_dx; }
    double verticalSpeed() const { return m_dy; }
    QWidget& creditsStrip() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    class strip;
    class animationTimer;

    void moveLogo();
    int restartLeft() const;

    QLabel* m_version = nullptr;
    QLabel* m_logo = nullptr;
    strip* m_strip = nullptr;
    std::unique_ptr<animationTimer> m_timer;
    int m_x = 0;
    int m_theStringLength = 0;
    QString m_theString;
    double m_dx = 1.0;
    double m_dr = 0.5;
    double m_dy = 1.0;
};

} // namespace pax
