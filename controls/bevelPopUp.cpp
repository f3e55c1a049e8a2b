/*
 * Composes icon, triangle and number into a picture kept until the icon, number or size changes;
 * painting only puts that picture and the fitted caption on a bevel. Setting an icon rebuilds the
 * normal and the darkened picture but not the caption, so a caption set earlier keeps its offset
 * until it is set again or the button is resized. A left press shows the dark picture, waits in
 * the menu, emits the answer and then returns to the normal look.
 */
#include "controls/bevelPopUp.h"

#include <QColor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>

namespace pax {

namespace {

const QString kEllipsis = QStringLiteral("…");

// Alpha is ignored, so a pixel that makeWhiteTransparent has cleared still counts as white and
// darkenedCopy skips it.
bool isWhite(QRgb pixel) {
    return qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255;
}

// White becomes transparent; the colour channels stay, so white is still recognisable.
void makeWhiteTransparent(QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (isWhite(line[x])) {
                line[x] = qRgba(255, 255, 255, 0);
            }
        }
    }
}

QImage whitePicture(int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    return picture;
}

// The same hue and saturation at a lower brightness; white stays white and so transparent.
QImage darkenedCopy(const QImage& source) {
    QImage copy = whitePicture(source.width(), source.height());
    for (int x = 0; x < source.width(); ++x) {
        for (int y = 0; y < source.height(); ++y) {
            const QRgb pixel = source.pixel(x, y);
            if (isWhite(pixel)) {
                continue;
            }
            float hue = 0;
            float saturation = 0;
            float value = 0;
            QColor(pixel).getHsvF(&hue, &saturation, &value);
            // A brightness of 0.9 becomes 0.5. Greys have no hue and carry -1, which fromHsvF
            // accepts.
            copy.setPixel(x, y, QColor::fromHsvF(hue, saturation, value / 1.8f).rgb());
        }
    }
    makeWhiteTransparent(copy);
    return copy;
}

// Five lines, 1, 3, 5, 7 and 9 pixels wide, run from the tip at y0 up to y0 - 4, so the triangle
// points down.
void drawTriangle(QPainter& painter, int x0, int y0) {
    for (int i = 0; i <= 4; ++i) {
        painter.drawLine(x0 - i, y0 - i, x0 + i, y0 - i);
    }
}

void drawNumberAbove(QPainter& painter, qint32 number, int x0, int y0) {
    QFont font = painter.font();
    font.setPointSize(9);
    painter.setFont(font);
    const QString text = QString::number(number);
    const int width = painter.fontMetrics().horizontalAdvance(text);
    // The baseline is 7 above the tip, clear of the triangle's top line at y0 - 4.
    painter.drawText(QPoint(x0 - width / 2, y0 - 7), text);
}

// Characters, not UTF-16 units: a cut never splits a surrogate pair.
QString firstCharacters(const QList<uint>& characters, qsizetype count) {
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                             qMin(count, characters.size()));
}

} // namespace

bevelPopUp::bevelPopUp(QWidget* parent) : QToolButton(parent) {
    ButtonType = 1;
}

void bevelPopUp::setIcon(const QImage& icon) {
    theIcon = icon;
    makePictures();
    QToolButton::setIcon(QIcon(QPixmap::fromImage(shownPicture())));
    update();
}

// A button 100 wide with an icon 16 wide leaves 100 - 15 - 19 = 66. A narrow button can give a
// negative room, for which fittedCaption returns the whole text.
qint32 bevelPopUp::captionRoom() const {
    qint32 room = width() - 15;
    if (!theIcon.isNull()) {
        room -= theIcon.width() + 3;
    }
    return room;
}

void bevelPopUp::setCaption(const QString& text) {
    // A 16 wide icon covers x 4 to 19, as picture and icon are each inset by 2; the caption then
    // starts at 22.
    m_captionDelta = theIcon.isNull() ? 3 : theIcon.width() + 6;
    captionReal = text;
    m_shownCaption = fittedCaption(text, captionRoom());
    setAccessibleName(text);
    repaint();
}

QString bevelPopUp::fittedCaption(const QString& text, qint32 room) const {
    const QFontMetrics metrics(font());
    if (metrics.horizontalAdvance(text) <= room || metrics.horizontalAdvance(kEllipsis) >= room) {
        return text;
    }
    const QList<uint> characters = text.toUcs4();
    for (qsizetype kept = characters.size(); kept > 0; --kept) {
        const QString candidate = firstCharacters(characters, kept) + kEllipsis;
        if (metrics.horizontalAdvance(candidate) <= room) {
            return candidate;
        }
    }
    // Reached when even one character with the ellipsis is too wide: up to two characters are
    // shown without it.
    return firstCharacters(characters, 2);
}

void bevelPopUp::refreshIcon() {
    if (!theIcon.isNull()) {
        setIcon(theIcon);
    }
}

void bevelPopUp::setSmallNum(qint32 number) {
    smallNum = number;
    refreshIcon();
}

void bevelPopUp::resized() {
    refreshIcon();
    // Fits the full text again, so a widened button regains characters that were cut before.
    setCaption(getCaption());
}

void bevelPopUp::makePictures() {
    if (width() <= 0) {
        return;
    }
    const int w = width() - 4;
    const int h = height() - 4;
    // A button too small for a picture keeps the pictures it had. The 4 subtracted above leave a
    // margin of 2 on each side for the bevel.
    if (w <= 0 || h <= 0) {
        return; // no picture has a size of 0 or less
    }
    QImage picture = whitePicture(w, h);
    {
        // The painter must end with this scope, before the image's pixels are rewritten directly.
        QPainter painter(&picture);
        painter.drawImage(2, h / 2 - theIcon.height() / 2, theIcon);
        const int x0 = w - 6;
        const int y0 = h - 2;
        drawTriangle(painter, x0, y0);
        if (smallNum > 0) {
            drawNumberAbove(painter, smallNum, x0, y0);
        }
    }
    makeWhiteTransparent(picture);
    myIcon = picture;
    myIconDimmed = darkenedCopy(myIcon);
}

void bevelPopUp::showPressed(bool pressed) {
    m_pressed = pressed;
    QToolButton::setIcon(QIcon(QPixmap::fromImage(shownPicture())));
    setDown(pressed);
    repaint();
}

void bevelPopUp::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint at = event->position().toPoint();
    Q_EMIT MouseDown(at.x(), at.y());
    QPointer<bevelPopUp> self(this);
    // The menu may be given a choice that closes the holder; the pointer tells.
    HCMenu* chosen = nullptr;
    if (Menu) {
        showPressed(true);
        const std::shared_ptr<HCMenu> menu = Menu; // stays alive even when the holder swaps it
        const QPoint below = mapToGlobal(QPoint(1, height() + 4));
        // Restores the normal look on each way out of this block, an exception from Open included.
        // If the button was deleted meanwhile, self is null and nothing is touched.
        struct normalAgain {
            QPointer<bevelPopUp>& button;
            ~normalAgain() {
                if (button) {
                    button->showPressed(false);
                }
            }
        } guard{self};
        chosen = menu->Open(below.x(), below.y(), window());
        if (!self) {
            return;
        }
        // The guard is still alive here, so the button looks pressed until the listeners have
        // returned.
        Q_EMIT Change(chosen);
        return;
    }
    Q_EMIT Change(chosen);
}

void bevelPopUp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    const QImage& picture = shownPicture();
    if (!picture.isNull()) {
        // The picture's white areas are transparent, so the bevel drawn first shows through them.
        painter.drawImage(2, 2, picture);
    }
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QRect captionArea(m_captionDelta, 0, width() - m_captionDelta, height());
    painter.drawText(captionArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_shownCaption);
}

void bevelPopUp::resizeEvent(QResizeEvent* event) {
    QToolButton::resizeEvent(event);
    resized();
}

void bevelPopUp::showEvent(QShowEvent* event) {
    QToolButton::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        Q_EMIT Open();
    }
}

QSize bevelPopUp::sizeHint() const {
    const QFontMetrics metrics(font());
    const int iconWidth = theIcon.isNull() ? 0 : theIcon.width() + 3;
    const int iconHeight = theIcon.isNull() ? 0 : theIcon.height();
    // With an icon of 16 and a text of 50 the width is 19 + 50 + 16 = 85, for which captionRoom
    // gives 51: the caption fits uncut with one pixel to spare.
    return {iconWidth + metrics.horizontalAdvance(captionReal) + 15 + 1,
            qMax(iconHeight, metrics.height()) + 8};
}

} // namespace pax
