/*
 * Builds a small notice of fixed size from three labels placed by hand: an explanation, a picture
 * and a label made to look like a link. The link is an ordinary QLabel, so the window watches it
 * through an event filter: a press goes from eventFilter to quickTime_lbl_MouseDown, which builds
 * the page's address from the stored host and passes it to the opener, or to the desktop when
 * there is none. The address is checked at each press, and an unusable host makes the press do
 * nothing.
 */
#include "app/WindowQuickTimeFails.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPixmap>

namespace pax {
namespace {

// The one $ marks where the constructor puts the program's name.
const QString kExplanation = QStringLiteral(
    "In order to use Apple system sounds within $, please upgrade to QuickTime Player version "
    "7.0.3 or better.");

QLabel* placedLabel(QWidget* parent, int left, int top, int width, int height) {
    auto* label = new QLabel(parent);
    label->setGeometry(left, top, width, height);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

WindowQuickTimeFails::WindowQuickTimeFails(std::shared_ptr<const QImage> logo, QString host,
                                           urlOpener opener)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint),
      m_host(std::move(host)), m_opener(std::move(opener)) {
    // A close deletes the window, so it has to be made with new, and a pointer kept to it has to
    // notice the deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setFixedSize(303, 129);

    m_explanation = placedLabel(this, 98, 14, 185, 64);
    m_explanation->setWordWrap(true);
    m_explanation->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QFont explanationFont = m_explanation->font();
    explanationFont.setPixelSize(12);
    m_explanation->setFont(explanationFont);
    QPalette black = m_explanation->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m_explanation->setPalette(black);
    // Works on a copy of the constant and replaces the single character at the position of the $,
    // so the template itself stays unchanged.
    m_explanation->setText(
        QString(kExplanation).replace(kExplanation.indexOf(u'$'), 1, QStringLiteral("Paxtell")));

    m_canvas = placedLabel(this, 20, 14, 66, 64);
    m_canvas->setAutoFillBackground(true);
    m_canvas->setAlignment(Qt::AlignCenter);
    // The picture is fitted into 66 by 64 with its proportions kept: one of 132 by 64 becomes 66
    // by 32, centred in the label. Without a picture the label shows just its background.
    if (logo && !logo->isNull()) {
        m_canvas->setPixmap(QPixmap::fromImage(
            logo->scaled(66, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }

    m_link = placedLabel(this, 20, 90, 180, 19);
    m_link->setText(QStringLiteral("Apple QuickTime Web site"));
    QFont underlined = m_link->font();
    underlined.setUnderline(true);
    m_link->setFont(underlined);
    QPalette linkColour = m_link->palette();
    linkColour.setColor(QPalette::WindowText, QColor(0x0C, 0x01, 0xC3));
    m_link->setPalette(linkColour);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->installEventFilter(this);
}

QUrl WindowQuickTimeFails::downloadPage(const QString& host) {
    if (host.isEmpty()) {
        return QUrl();
    }
    QUrl page;
    page.setScheme(QStringLiteral("https"));
    // Strict mode rejects characters that a host name cannot hold instead of correcting them.
    page.setHost(host, QUrl::StrictMode);
    page.setPath(QStringLiteral("/quicktime/mac.html"));
    // A host that carried a port, a user or a path would not survive as the host alone.
    if (!page.isValid() || page.host().isEmpty() ||
        page.host().compare(host, Qt::CaseInsensitive) != 0) {
        return QUrl();
    }
    return page;
}

bool WindowQuickTimeFails::quickTime_lbl_MouseDown() {
    const QUrl page = downloadPage(m_host);
    if (page.isValid()) {
        // A browser that does not open leaves nothing further to do.
        if (m_opener) {
            m_opener(page);
        } else {
            QDesktopServices::openUrl(page);
        }
    }
    return false;
}

bool WindowQuickTimeFails::eventFilter(QObject* watched, QEvent* event) {
    // Acts on the press, not the release, and for any mouse button.
    if (watched == m_link && event->type() == QEvent::MouseButtonPress) {
        return quickTime_lbl_MouseDown();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pax
