#include "ui/prefs/prefsAppearanceTab.h"

#include "core/aHash.h"

#include <QComboBox>

namespace pax {

prefsAppearanceTab::prefsAppearanceTab(aHash& changes, QWidget* parent)
    : QWidget(parent), m_changes(changes) {
    m_textStyleSelect = new QComboBox(this);
    m_textStyleSelect->hide();
}

prefsAppearanceTab::~prefsAppearanceTab() = default;

void prefsAppearanceTab::setup(const hash&) {}

void prefsAppearanceTab::factoryDefaults(const hash&) {}

} // namespace pax
