/*
 * Each change first saves the variable's current value, and the destructor undoes the changes from
 * the saved list.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace pax {

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment() {
        // Newest first: a variable taken from A to B and then to C goes back to B and then to A,
        // the value it had at the start.
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            // A null value marks a variable that did not exist, which is removed again.
            if (it->second.isNull()) {
                qunsetenv(it->first.constData());
            } else {
                qputenv(it->first.constData(), it->second);
            }
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const char* name, const QByteArray& value) {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char* name) {
        remember(name);
        qunsetenv(name);
    }

private:
    void remember(const char* name) {
        m_saved.append(
            {QByteArray(name), qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    }

    QList<QPair<QByteArray, QByteArray>> m_saved;
};

} // namespace pax
