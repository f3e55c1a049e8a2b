#pragma once

#include "controls/HCMenu.h"

#include <QImage>
#include <QString>
#include <QToolButton>

#include <memory>

namespace pax {

// A push button that opens its run-time menu just below itself when pressed and reports the
// menu's answer with Change. It shows an icon with a small down-pointing triangle and an optional
// number above it, and a caption cut with "…" to the room beside the icon. While the menu is open
// it shows itself pressed, with a darkened copy of its picture.
class bevelPopUp : public QToolButton {
    Q_OBJECT

public:
    explicit bevelPopUp(QWidget* parent = nullptr);

    // The menu a press opens; the holder sets it and fills its items. Without one a press only
    // raises Change with null.
    std::shared_ptr<HCMenu> Menu;

    // Stores the icon and rebuilds the pictures; the caption stays as it is.
    void setIcon(const QImage& icon);
    const QImage& getIcon() const { return theIcon; }
    // Stores the full text and shows it cut to the room beside the icon.
    void setCaption(const QString& text);
    // The full text, never the cut one.
    const QString& getCaption() const { return captionReal; }
    void refreshIcon();
    // 0 or less draws no number.
    void setSmallNum(qint32 number);
    // Pictures and caption follow the size; also done on every resize.
    void resized();

    qint32 ButtonType = 0;
    // How far the caption starts from the control's left edge.
    qint32 captionDelta() const { return m_captionDelta; }
    // The width the caption may take, from the control's width and the icon.
    qint32 captionRoom() const;
    // The caption as shown.
    const QString& shownCaption() const { return m_shownCaption; }
    const QImage& normalPicture() const { return myIcon; }
    const QImage& dimmedPicture() const { return myIconDimmed; }
    // The picture the control shows now: the dimmed one exactly while its menu is open.
    const QImage& shownPicture() const { return m_pressed ? myIconDimmed : myIcon; }

    // The look while the menu is open (pressed, dimmed picture) or the normal one; a press sets
    // it itself.
    void showPressed(bool pressed);

    QSize sizeHint() const override;

Q_SIGNALS:
    // After the menu has closed: the menu holding the chosen entry, or null.
    void Change(pax::HCMenu* menu);
    // When the control is first shown.
    void Open();
    // At the start of every press, in the control's coordinates.
    void MouseDown(int x, int y);

protected:
    void makePictures();
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    QImage myIcon;
    QImage myIconDimmed;
    QString captionReal;
    qint32 smallNum = 0;
    QImage theIcon;

private:
    QString fittedCaption(const QString& text, qint32 room) const;

    qint32 m_captionDelta = 3;
    QString m_shownCaption;
    bool m_pressed = false;
    bool m_opened = false;
};

} // namespace pax
