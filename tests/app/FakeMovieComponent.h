/*
 * One object plays both the movie component and the platform that is asked for its version, so a
 * test can combine installed, version and a silent system freely.
 */
#pragma once

#include "app/sounds.h"
#include "platform/platformInfo.h"

namespace pax::testing {

// A movie component installed or not, whose version the system answers to "qtim" as set.
class FakeMovieComponent : public movieComponentInfo, public platformInfo {
public:
    FakeMovieComponent(bool isInstalled, qint32 version, bool answers = true)
        : m_installed(isInstalled), m_version(version), m_answers(answers) {}
    bool installed() const override { return m_installed; }
    const platformInfo& platform() const override { return *this; }
    // Fails with value set to 0 for another selector, when answers is off, or when the version
    // itself is 0.
    bool gestalt(const QString& selector, qint32& value) const override {
        value = selector == QStringLiteral("qtim") && m_answers ? m_version : 0;
        return value != 0;
    }
    QString loginName() const override { return QStringLiteral("ann"); }
    QString fullName() const override { return QStringLiteral("Ann"); }

private:
    bool m_installed;
    qint32 m_version;
    bool m_answers;
};

} // namespace pax::testing
