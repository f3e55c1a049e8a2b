/*
 * Turns one entry's fields into calls on the menu service, and can also paint the entry with a
 * QPainter. Setup hands over to SetupCarbon, which first creates or re-labels the item, then sets
 * its properties by position, and last builds a submenu through HCMenu, which sets up its own
 * entries the same way. The entry's own fields stay as they were, except that InhibitNewItem is
 * used up, so the same entry can be set up again at the next build. DrawInto is a separate path
 * that makes no call on the menu service.
 */
#include "controls/ConItem.h"

#include "controls/HCMenu.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace pax {

namespace {

constexpr qsizetype kLongestText = 255;
// Must stay equal to the id HCMenu gives a root menu, because setUpColor recognises the root by
// it.
constexpr qint32 kFirstMenuId = 1000;

bool has(const QString& style, const char* word) {
    return style.contains(QLatin1String(word), Qt::CaseInsensitive);
}

// The words are found anywhere in style, in either case, so "Bold Underline" gives 1 + 4 = 5 and a
// style without a known word gives 0.
quint8 styleBits(const QString& style) {
    quint8 bits = 0;
    if (has(style, "bold")) {
        bits |= 1;
    }
    if (has(style, "italic")) {
        bits |= 2;
    }
    if (has(style, "underline")) {
        bits |= 4;
    }
    if (has(style, "outline")) {
        bits |= 8;
    }
    if (has(style, "shadow")) {
        bits |= 16;
    }
    return bits;
}

bool sameRgb(const QColor& a, const QColor& b) {
    return a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue();
}

// The palette needs a QGuiApplication; with a plain QCoreApplication, or none at all, the cast
// gives null and black is used.
QColor systemTextColor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        return QGuiApplication::palette().color(QPalette::Text);
    }
    return Qt::black;
}

} // namespace

ConItem::ConItem() = default;
ConItem::ConItem(const QString& text) : Text(text) {}

void ConItem::Setup(MenuBackend& backend, MenuBackend::MenuRef menu, qint32 position,
                    qint32& idCounter, QList<std::shared_ptr<HCMenu>>& menuList, bool useHelp,
                    qint32 ownMenuId) {
    SetupCarbon(backend, menu, position, idCounter, menuList, useHelp, ownMenuId);
}

void ConItem::SetupCarbon(MenuBackend& backend, MenuBackend::MenuRef menu, qint32 position,
                          qint32& idCounter, QList<std::shared_ptr<HCMenu>>& menuList, bool useHelp,
                          qint32 ownMenuId) {
    if (!Visible) {
        return;
    }
    const quint16 at = quint16(position);
    // This comes first because the calls below address the item by position, and a new item exists
    // only once its text is appended.
    setUpText(backend, menu, at);
    backend.SetMenuItemIndent(menu, at, quint32(IndentLevel));
    if (Checked) {
        backend.CheckMenuItem(menu, at, true);
        backend.SetItemMark(menu, at, Mark.isEmpty() ? u'\0' : Mark.at(0).unicode());
    }
    setUpIcon(backend, menu, at);
    if (const quint8 bits = styleBits(Style); bits != 0) {
        backend.SetItemStyle(menu, at, bits);
    }
    setUpColor(backend, position, useHelp, ownMenuId);
    if (!Enabled) {
        backend.DisableMenuItem(menu, at);
    }
    if (!IconEnabled && IconID != 0) {
        backend.DisableMenuItemIcon(menu, at);
    } else {
        backend.EnableMenuItemIcon(menu, at);
    }
    if (!Font.isEmpty() && Font.compare(QLatin1String("system"), Qt::CaseInsensitive) != 0) {
        backend.SetMenuItemFontID(menu, at, backend.GetFNum(Font));
    }
    if (!commandKey.isEmpty()) {
        backend.SetItemCmd(menu, at, commandKey.at(0).unicode());
    }
    if (commandKeyModifiers != 0) {
        backend.SetMenuItemModifiers(menu, at, quint8(commandKeyModifiers));
    }
    setUpSubmenu(backend, menu, at, idCounter, menuList);
}

void ConItem::setUpText(MenuBackend& backend, MenuBackend::MenuRef menu, quint16 at) {
    // The menu service holds at most 255 characters of an item's text.
    const QString text = Text.isEmpty() ? QStringLiteral(" ") : Text.left(kLongestText);
    // Appending takes no position, so the entries must be set up in order 1, 2, 3 for at to name
    // the new item.
    if (!InhibitNewItem) {
        backend.AppendMenuItemText(menu, text);
        return;
    }
    // Cleared here so that the next ordinary build appends an item again.
    InhibitNewItem = false;
    backend.SetMenuItemText(menu, at, text);
}

void ConItem::setUpIcon(MenuBackend& backend, MenuBackend::MenuRef menu, quint16 at) {
    if (IconID == 0) {
        return;
    }
    if (IconType == 0) {
        backend.SetItemIcon(menu, at, qint16(IconID - 256));
    } else if (IconType == 1) {
        backend.SetMenuItemIconHandle(menu, at, 6, quintptr(IconID));
    }
}

void ConItem::setUpColor(MenuBackend& backend, qint32 position, bool useHelp, qint32 ownMenuId) {
    if (!FontColor.isValid() || sameRgb(FontColor, backend.textColor())) {
        return;
    }
    MenuBackend::colorEntry entry;
    entry.menuId = qint16(ownMenuId);
    // In the contextual form the help item and its separator come before the root's entries.
    entry.item = qint16(ownMenuId == kFirstMenuId && useHelp ? position + 2 : position);
    // Multiplying by 257 spreads 0 to 255 exactly over 0 to 65535: 255 * 257 = 65535, and 128
    // becomes 32896.
    entry.red = quint16(FontColor.red() * 257);
    entry.green = quint16(FontColor.green() * 257);
    entry.blue = quint16(FontColor.blue() * 257);
    backend.SetMCEntries(entry);
}

void ConItem::setUpSubmenu(MenuBackend& backend, MenuBackend::MenuRef menu, quint16 at,
                           qint32& idCounter, QList<std::shared_ptr<HCMenu>>& menuList) {
    if (!Hierarchical || !HierMenu) {
        return;
    }
    HierMenu->BuildHierOrder(idCounter);
    // The submenu's list moves into the caller's, level by level, so that one clean-up at the root
    // reaches the whole tree. Emptying HArray also ends the reference a shared submenu holds to
    // itself through its first element.
    menuList.append(HierMenu->HArray);
    HierMenu->HArray.clear();
    backend.SetMenuItemHierarchicalID(menu, at, qint16(HierMenu->LastMenu));
    if (HierSelectable) {
        backend.ChangeMenuItemAttributes(menu, at, 4, 0);
    }
}

QColor ConItem::shownColor(bool enabled) const {
    const QColor base = FontColor.isValid() ? FontColor : systemTextColor();
    if (enabled) {
        return base;
    }
    // Adding 120 lightens each component, capped at 255: black becomes 120, 120, 120, and a
    // component of 200 becomes 255.
    const auto dim = [](int component) { return std::min(component + 120, 255); };
    return QColor(dim(base.red()), dim(base.green()), dim(base.blue()));
}

void ConItem::DrawInto(QPainter& g, qint32 x, qint32 y, qint32 textSize, bool markColumn,
                       bool enabled) {
    QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    system.setPointSize(std::max(textSize, 1));
    g.setFont(system);
    g.setPen(systemTextColor());
    const qint32 markWidth = QFontMetrics(system).horizontalAdvance(Mark) + 5;
    const qint32 height = g.device() != nullptr ? g.device()->height() : 0;
    // Placed by the height of the whole paint device, not of the entry: with y = 0 and a height of
    // 20 it is 20 / 1.4, cut to 14.
    const qint32 baseline = y + qint32(height / 1.4);

    // An icon ID names no picture here, so every entry is drawn as one without an icon.
    qint32 textX = x;
    if (markColumn) {
        if (Checked) {
            g.drawText(x, baseline, Mark);
        }
        // The text moves over whether or not the entry is checked, so checked and unchecked
        // entries with the same Mark line up.
        textX = x + markWidth;
    }
    QFont font = system;
    if (!Font.isEmpty() && Font.compare(QLatin1String("system"), Qt::CaseInsensitive) != 0) {
        font.setFamily(Font);
    }
    font.setBold(has(Style, "bold"));
    font.setItalic(has(Style, "italic"));
    font.setUnderline(has(Style, "underline"));
    g.setFont(font);
    g.setPen(shownColor(enabled));
    g.drawText(textX, baseline, Text);
}

} // namespace pax
