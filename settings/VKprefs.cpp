/*
 * Builds the table of built-in values for the main settings and opens the settings file with it.
 * The constructor calls open, which has getDefaults fill a fresh table and passes that to
 * initialize with the file's name and folder. Two helpers prepare the roster and print header
 * styles.
 */
#include "settings/VKprefs.h"

#include "core/aHash.h"
#include "settings/TextAttributes.h"
#include "settings/startupItemsState.h"

#include <memory>

namespace pax {

namespace {

// Only the colour and underline of a roster style are applied; font, size, bold and italic
// follow the list itself.
std::shared_ptr<TextAttributes> rosterStyle(qint32 size) {
    // The empty font name keeps Geneva, while size replaces the 11 points.
    auto style = std::make_shared<TextAttributes>(QString(), size);
    // Reaches all six flags, colour included, because Unchanged is not Toggle. The four lines
    // below put font, size, bold and italic back to Set, so this call must come before them.
    style->setAllFlags(TextAttributes::Unchanged);
    style->fontFlags = TextAttributes::Set;
    style->sizeFlags = TextAttributes::Set;
    style->boldFlags = TextAttributes::Set;
    style->italicFlags = TextAttributes::Set;
    return style;
}

std::shared_ptr<TextAttributes> printHeaderStyle() {
    // Geneva at 9 points. The flags keep their initial Set, so applying this style also turns bold
    // and italic off.
    auto style = std::make_shared<TextAttributes>(QString(), 9);
    style->theColor = Color{0, 0, 255};
    style->underlined = true;
    return style;
}

} // namespace

VKprefs::VKprefs(const QString& storageFolder) {
    open(storageFolder);
}

void VKprefs::open(const QString& storageFolder) {
    aHash defaults;
    getDefaults(defaults);
    initialize(storageFolder, &defaults, QStringLiteral("preferences"), QStringLiteral("prefs"),
               QStringLiteral("Preferences"));
}

void VKprefs::getDefaults(hash& table) {
    // Each call makes its own record. Style fields are edited directly, so one object shared by
    // both keys could let an edit of one window's style reach the other.
    table.set(QStringLiteral("styleMainWindow"), rosterStyle(11));
    table.set(QStringLiteral("styleFloatingWindow"), rosterStyle(9));
    table.set(QStringLiteral("startupState"), std::make_shared<startupItemsState>(true, true));
    table.set(QStringLiteral("quitOptions"), qint32(1));
    table.set(QStringLiteral("sortlast"), false);
    table.set(QStringLiteral("stylePrintBody"), std::make_shared<TextAttributes>());
    table.set(QStringLiteral("stylePrintHeader"), printHeaderStyle());
    table.set(QStringLiteral("pageSetup"), QString());
    table.set(QStringLiteral("logLevel"), qint32(-1));
    table.set(QStringLiteral("colWwho"), qint32(120));
    table.set(QStringLiteral("colwFolder"), qint32(90));
    table.set(QStringLiteral("colwDate"), qint32(120));
    table.set(QStringLiteral("showFloaterGloabally"), true);
    table.set(QStringLiteral("onlineColor"), Color{0, 0, 0});
    table.set(QStringLiteral("offlineUsers"), Color{170, 170, 170});
    table.set(QStringLiteral("useStatusColoring"), true);
    table.set(QStringLiteral("sendSoundActive"), true);
    table.set(QStringLiteral("sendSound"), QStringLiteral("Vornik Zoom"));
    table.set(QStringLiteral("sendSoundVolume"), qint32(75));
    table.set(QStringLiteral("webSite"), QString()); // no web site until the user sets one
}

} // namespace pax
