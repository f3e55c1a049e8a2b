/*
 * Builds a white, frameless window and, if the Option key is down at that moment, animates it with
 * a repeating timer. A tick goes from the timer to Timer1_Action, which shifts the text position
 * m_x and moves the logo; the strip reads m_x and the text back from the window when it repaints.
 * Timer and strip hold plain references to the window, which owns them both.
 */
#include "app/windowAbout.h"

#include "app/keyboardState.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace pax {

namespace {

const QString kCredits = QStringLiteral(
    "Paxtell 2 was written by the Brindlecote Software team, with thanks to every workgroup that "
    "tried it first.");

QLabel* pictureCanvas(QWidget* parent, const QRect& geometry,
                      const std::shared_ptr<const QImage>& picture) {
    auto* canvas = new QLabel(parent);
    canvas->setGeometry(geometry);
    if (picture) {
        canvas->setPixmap(QPixmap::fromImage(*picture));
    }
    return canvas;
}

// Painting and measuring both go through this font, so m_theStringLength matches what is drawn and
// the line wraps just after its end has left the strip.
QFont stripFont(QFont font) {
    font.setPixelSize(10);
    return font;
}

} // namespace

// The credits strip: the line drawn at the window's left edge x, on a freshly erased background.
class windowAbout::strip : public QWidget {
public:
    explicit strip(windowAbout& window) : QWidget(&window), m_window(window) {
        setAutoFillBackground(true);
        setEnabled(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(stripFont(font()));
        painter.setPen(Qt::black);
        painter.drawText(m_window.m_x, 10, m_window.m_theString);
    }

private:
    windowAbout& m_window;
};

class windowAbout::animationTimer : public Timer {
public:
    animationTimer(windowAbout& window, const timerDriverFactory& timers)
        : Timer(timers), m_window(window) {}

protected:
    void Event_Action() override { m_window.Timer1_Action(); }

private:
    windowAbout& m_window;
};

windowAbout::windowAbout(const keyboardState& keys, std::shared_ptr<const QImage> backdrop,
                         std::shared_ptr<const QImage> logoPicture,
                         const timerDriverFactory& timers, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    QLabel* backdropCanvas = pictureCanvas(this, QRect(3, 2, 389, 200), backdrop);
    m_version = new QLabel(QStringLiteral("version"), backdropCanvas);
    m_version->setGeometry(285, 181, 83, 21);
    m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_version->setStyleSheet(QStringLiteral("color: black"));
    m_timer = std::make_unique<animationTimer>(*this, timers);
    m_timer->setPeriod(kTickMs);
    m_logo = pictureCanvas(backdropCanvas, QRect(57, 32, 64, 64), logoPicture);
    m_strip = new strip(*this);
    m_strip->setGeometry(3, 200, 389, 14);

    m_theString = kCredits;
    m_theStringLength = QFontMetrics(stripFont(m_strip->font())).horizontalAdvance(m_theString);
    // Needs the strip's geometry set above: 389 + 100 = 489 puts the text 100 pixels past the
    // right edge, so the strip starts blank and stays blank without the animation.
    m_x = restartLeft();
    // Option decides once, as the window opens.
    if (keys.windowOptionKeyDown()) {
        // Started only now, since a tick uses the strip, the logo and the text width.
        m_timer->setMode(Timer::ModeMultiple);
    }
    if (parent) {
        move(parent->geometry().center() - rect().center());
    }
}

// Defaulted here because the unique_ptr needs the full definition of animationTimer, which the
// header only declares.
windowAbout::~windowAbout() = default;

void windowAbout::setVersion(const QString& shortVersion) {
    m_version->setText(QStringLiteral("v") + shortVersion);
}

QWidget& windowAbout::logo() const {
    return *m_logo;
}

QWidget& windowAbout::creditsStrip() const {
    return *m_strip;
}

bool windowAbout::animating() const {
    return m_timer->mode() == Timer::ModeMultiple;
}

int windowAbout::restartLeft() const {
    return m_strip->width() + 100;
}

void windowAbout::Timer1_Action() {
    --m_x;
    m_strip->update();
    if (m_x < -m_theStringLength) {
        m_x = restartLeft();
    }
    moveLogo();
}

// Bounces against the window's edges: the sides keep the speed, the top takes a fifth of it
// and the bottom three tenths; a bounce grown too weak is replaced by a strong one.
void windowAbout::moveLogo() {
    // Positions are whole pixels while the speeds keep their fractions: from y 32 at speed 1 the
    // logo goes to 33, then at 1.5 to 34, the half pixel dropped.
    const int top = static_cast<int>(m_logo->y() + m_dy);
    const int left = static_cast<int>(m_logo->x() + m_dx);
    m_logo->move(left, top);
    if (left < 1 || left + m_logo->width() > kWidth) {
        m_dx = -m_dx;
    }
    m_dy += m_dr;
    // Only an upward speed is turned, or a logo still beyond the edge would be sent back out. A
    // speed of -10 becomes -9.5 with gravity and leaves as 7.6.
    if (top < 1 && m_dy < 0) {
        m_dy = -(m_dy * 0.8);
    }
    if (top + m_logo->height() > kHeight && m_dy > 0) {
        m_dy *= 0.7;
        if (m_dy < 5) {
            m_dy = -20;
        }
        m_dy = -m_dy;
    }
}

void windowAbout::mousePressEvent(QMouseEvent* event) {
    event->ignore();
    close();
}

} // namespace pax
