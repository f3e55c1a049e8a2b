#pragma once

#include <QString>

namespace pax {

// The modal questions of the application; the program asks with message boxes, tests answer
// from a script.
class alertQuestions {
public:
    virtual ~alertQuestions() = default;
    // A note alert with the buttons "Yes" (default) and "No" and no escape; true for "Yes".
    virtual bool askYesNo(const QString& error, const QString& explanation) = 0;
};

// Asks with the program's alert, the program raised first.
class messageBoxQuestions : public alertQuestions {
public:
    bool askYesNo(const QString& error, const QString& explanation) override;
};

} // namespace pax
