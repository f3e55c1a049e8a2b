#pragma once

#include <QString>

namespace pax {

// Where the roster controller writes the count line under the roster ("12 users (5 online)")
// and has the Status menus brought in step: the main window, once the program knows it.
class rosterCountLine {
public:
    virtual ~rosterCountLine() = default;
    virtual void setStatusText(const QString& text) = 0;
    virtual void statusSetMenusChecked() = 0;
};

} // namespace pax
