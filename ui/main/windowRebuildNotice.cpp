/*
 * Shows a small window with a turning wheel while a long job runs in short slices on a local event
 * loop. The notice object creates the window on demand and holds it by a guarded pointer, because
 * the window deletes itself once closed. runSteps does not turn the wheel itself; that happens
 * when ProgressWheelRefresh is called, and the repaint waits for the loop to turn between slices.
 */
#include "ui/main/windowRebuildNotice.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QtMath>

#include <exception>

namespace pax {

namespace {

constexpr int kSpokes = 12;

} // namespace

progressWheel::progressWheel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ProgressWheel1"));
    setFixedSize(16, 16);
}

void progressWheel::advance() {
    ++m_steps;
    update();
}

// The lit spoke is dark and those behind it fade, so the wheel seems to turn clockwise.
void progressWheel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().window());
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal outer = width() / 2.0 - 1;
    const qreal inner = outer / 2.0;
    const QColor ink = palette().windowText().color();
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // Adding 24 keeps the dividend positive: at step 0, spoke 11 gives 13 % 12 = 1, one behind
        // the lit spoke. Opacity then falls from 1.0 at 0 behind to about 0.27 at 11 behind.
        const int behind = (m_steps - spoke + kSpokes * 2) % kSpokes;
        QColor colour = ink;
        colour.setAlphaF(1.0 - behind * 0.8 / kSpokes);
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Subtracting a quarter turn puts spoke 0 at the top; as y grows downwards, larger angles
        // run clockwise.
        const qreal angle = spoke * 2 * M_PI / kSpokes - M_PI / 2;
        const QPointF direction(qCos(angle), qSin(angle));
        painter.drawLine(centre + direction * inner, centre + direction * outer);
    }
}

windowRebuildWindow::windowRebuildWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Rebuilding Messages"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(300, 129);

    auto* blank = new QWidget(this);
    blank->setObjectName(QStringLiteral("Canvas1"));
    blank->setGeometry(20, 14, 79, 73);

    auto* text = new QLabel(QStringLiteral("Rebuilding your \nVornik messages...."), this);
    text->setObjectName(QStringLiteral("StaticText1"));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setGeometry(111, 14, 268, 47);

    m_wheel = new progressWheel(this);
    m_wheel->move(155, 73);
    // Comes last because setWindowFlags hides a widget, and so that the children are shown with
    // it.
    show();
}

void windowRebuildWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Deletion on close is deferred, so the guarded pointer is not null yet; this flag lets
    // window() tell a closed window from a usable one.
    m_closed = true;
}

windowRebuildNotice::~windowRebuildNotice() {
    delete m_window.data();
}

windowRebuildWindow& windowRebuildNotice::window() {
    if (!m_window || m_window->closed()) {
        // The closed window is just let go of here; its delete-on-close attribute disposes of it.
        m_window = new windowRebuildWindow;
    }
    return *m_window;
}

void windowRebuildNotice::Show() {
    window().show();
}

void windowRebuildNotice::ProgressWheelRefresh() {
    window().wheel()->advance();
}

void windowRebuildNotice::Close() {
    window().close();
}

// A step's failure stops the slices and leaves through the caller, as it would without the loop.
void windowRebuildNotice::runSteps(const std::function<bool()>& step) {
    QEventLoop loop;
    QTimer slices;
    slices.setInterval(0);
    std::exception_ptr failure;
    bool more = true;
    QObject::connect(&slices, &QTimer::timeout, &loop, [&] {
        QElapsedTimer slice;
        slice.start();
        try {
            // Time is checked between steps, so a step is never cut short: with steps of 7 ms they
            // start at 0, 7 and 14, and the slice ends at 21.
            while (more && slice.elapsed() < sliceMilliseconds) {
                more = step();
            }
        } catch (...) {
            // An exception must not travel through Qt's event loop, so it is kept here and thrown
            // again after the loop has returned.
            failure = std::current_exception();
            more = false;
        }
        if (!more) {
            slices.stop();
            loop.quit();
        }
    });
    slices.start();
    loop.exec(QEventLoop::ExcludeSocketNotifiers);
    if (failure) {
        std::rethrow_exception(failure);
    }
    // A loop ended from outside (an exit asked for before it ran) leaves the rest undone.
    while (more) {
        more = step();
    }
}

} // namespace pax
